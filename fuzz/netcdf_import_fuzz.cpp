// libFuzzer entry point: the NetCDF importer.
#include <cstddef>
#include <cstdint>

#include "harness.h"

// Runs one input of the target; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarven::fuzz::netcdf_import({reinterpret_cast<const char*>(data), size});
  return 0;
}
