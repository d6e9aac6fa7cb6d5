// The choice of the station walk's kernel.
#include "analysis/kernel_choice.h"

#include <cstdlib>
#include <string_view>

namespace tarven {

int kernel_lanes(Kernel kernel) {
  switch (kernel) {
    case Kernel::avx512: return 8;
    case Kernel::avx2: return 4;
    default: return 2;
  }
}

const char* kernel_name(Kernel kernel) {
  switch (kernel) {
    case Kernel::avx512: return "avx512";
    case Kernel::avx2: return "avx2";
    default: return "sse2";
  }
}

// GCC's feature test reads CPUID and, for AVX and AVX-512, also XCR0, so a
// feature counts only when the operating system saves its registers.
Kernel best_kernel() {
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
      __builtin_cpu_supports("avx512vl"))
    return Kernel::avx512;
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma")) return Kernel::avx2;
  return Kernel::sse2;
}

Kernel kernel_setting(const char* setting, Kernel best) {
  if (setting == nullptr) return best;
  const std::string_view text(setting);
  Kernel asked = best;
  if (text == "sse2") {
    asked = Kernel::sse2;
  } else if (text == "avx2") {
    asked = Kernel::avx2;
  } else if (text == "avx512") {
    asked = Kernel::avx512;
  }
  return static_cast<int>(asked) < static_cast<int>(best) ? asked : best;
}

Kernel kernel_choice() { return kernel_setting(std::getenv("TARVEN_KERNEL"), best_kernel()); }

}  // namespace tarven
