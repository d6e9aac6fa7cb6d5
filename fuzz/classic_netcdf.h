// Classic NetCDF files (CDF-1, CDF-2, CDF-5) written byte by byte as the
// format lays them out, so that a fuzz target or a test can give a file any
// header, record count and length it likes without the library's checks:
// the header, then the fixed-size variables in order, then the records
// with each record variable's slice in turn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarven::fuzz {

// The type codes of the format.
enum ClassicType : std::uint32_t {
  kByte = 1,
  kChar = 2,
  kShort = 3,
  kInt = 4,
  kFloat = 5,
  kDouble = 6,
  kUbyte = 7,
  kUshort = 8,
  kUint = 9,
  kInt64 = 10,
  kUint64 = 11,
};

// The bytes of one value of a type.
std::uint64_t classic_type_size(std::uint32_t type);

// Values of a type as the format stores them (big-endian), each number
// converted as a C cast does.
std::string classic_values(std::uint32_t type, const std::vector<double>& values);

struct ClassicAttribute {
  std::string name;
  std::uint32_t type = kChar;
  std::uint64_t count = 0;  // values
  std::string bytes;        // the stored values, unpadded
};

// A text attribute, and a numeric one of the given type.
ClassicAttribute classic_text(const std::string& name, const std::string& text);
ClassicAttribute classic_numbers(const std::string& name, std::uint32_t type,
                                 const std::vector<double>& values);

struct ClassicDimension {
  std::string name;
  std::uint64_t length = 0;  // 0: the record dimension
};

struct ClassicVariable {
  std::string name;
  std::vector<std::uint64_t> dimensions;  // ids, outermost first
  std::uint32_t type = kFloat;
  std::vector<ClassicAttribute> attributes;
  // The stored values, record by record for a record variable; what is
  // missing of the size the dimensions give is written as zeros.
  std::string data;
};

struct ClassicFile {
  int version = 1;  // 1, 2 (64-bit offsets) or 5 (64-bit sizes)
  std::uint64_t records = 0;
  std::vector<ClassicDimension> dimensions;
  std::vector<ClassicAttribute> attributes;
  std::vector<ClassicVariable> variables;
};

// The file's bytes and the length up to the end of its last value: a file
// cut shorter than that is missing data.
struct ClassicBytes {
  std::string bytes;
  std::uint64_t data_end = 0;
};

// Lays the file out; sizes that do not fit the format's fields are
// written cut to them, and data too large to write (above max_bytes) is
// left out, so that the header may declare more than the file holds.
ClassicBytes classic_bytes(const ClassicFile& file, std::uint64_t max_bytes = 1 << 24);

}  // namespace tarven::fuzz
