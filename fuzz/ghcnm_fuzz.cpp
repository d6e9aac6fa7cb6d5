// libFuzzer entry point: the GHCN-M reader.
#include <cstddef>
#include <cstdint>

#include "harness.h"

// Runs one input of the target; always returns 0.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarven::fuzz::ghcnm({reinterpret_cast<const char*>(data), size});
  return 0;
}
