// What the reading of one NetCDF source may take: memory and time, each
// with a default that fits real large files and an environment variable
// that gives more (TARVEN_IMPORT_MEMORY in MiB, TARVEN_IMPORT_SECONDS).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tarven::import {

// The most memory in bytes that the values of one NetCDF source may take:
// TARVEN_IMPORT_MEMORY (MiB), else half the machine's memory; a value
// that is not a whole number of MiB above 0 is an ImportError.
std::uint64_t reader_memory_limit();

// The most seconds that the reading of a file of that many bytes may take:
// TARVEN_IMPORT_SECONDS, else 120 s and one more for every 4 MiB of the
// file; a value that is not a whole number above 0 is an ImportError.
std::uint64_t reader_time_limit(std::uint64_t file_bytes);

// The number of values of a variable of those dimension lengths; a
// product that overflows, or values of value_bytes each that need more
// than reader_memory_limit(), is an ImportError "file "FILE": WHAT
// (dimension lengths): ...".
std::size_t checked_value_count(const std::vector<std::size_t>& lengths, std::size_t value_bytes,
                                const std::string& file, const std::string& what);

// "4 x 180 x 360", for messages.
std::string lengths_text(const std::vector<std::size_t>& lengths);

}  // namespace tarven::import
