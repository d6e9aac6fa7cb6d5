// A NetCDF source read in a process of its own: the NetCDF and HDF5
// libraries can crash, loop or ask for absurd memory on a damaged file,
// and none of that may end or hang the import without a word.
#pragma once

#include <string>

#include "import/netcdf/netcdf_source.h"

namespace tarven::import {

// False in a build under a sanitizer (address, memory or thread), which
// reserves terabytes of address space: the reader process's memory is not
// limited there, so a runaway allocation is a failed reader process.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kReaderMemoryLimited = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer) || \
    __has_feature(thread_sanitizer)
inline constexpr bool kReaderMemoryLimited = false;
#else
inline constexpr bool kReaderMemoryLimited = true;
#endif
#else
inline constexpr bool kReaderMemoryLimited = true;
#endif

// read_netcdf, with the library's part (read_grid_values) done in a child
// process whose values (and the stations of the station form) come back
// through a pipe.  The child may take the
// memory of the sizes its file's header declares and a margin (the
// library's own header reading 1 GiB), and the time reader_time_limit()
// gives for the file's size; its signals stay blocked, and it is killed
// when the import ends.  A crash, a limit reached or a read that does not
// end in time is an ImportError naming the file and what happened; SIGINT,
// SIGTERM or SIGHUP while it reads end it and are an ImportError
// "interrupted by SIG...".
//
// For the tests, TARVEN_TEST_NETCDF_READER=hang, crash or allocate makes
// the child hang (after writing "reader process PID hangs" to the standard
// error stream), crash or ask for 2 TiB of memory in place of reading.
SourceSet read_netcdf_in_reader_process(const std::string& file, const NetcdfOptions& options);

}  // namespace tarven::import
