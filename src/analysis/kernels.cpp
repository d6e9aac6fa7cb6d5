// The table of the station walk's kernels and the choice among them.
#include "analysis/kernels.h"

#include <cstdlib>
#include <string_view>

namespace tarven {

namespace lanes {
// Each kernel's entry points, defined in its lanes_*.cpp.
extern const KernelEntryPoints sse2_entry_points;
extern const KernelEntryPoints avx2_entry_points;
extern const KernelEntryPoints avx512_entry_points;
}  // namespace lanes

namespace {

// GCC's feature test reads CPUID and, for AVX and AVX-512, also XCR0, so a
// feature counts only when the operating system saves its registers.
bool sse2_runs_here() { return true; }

bool avx2_runs_here() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool avx512_runs_here() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq") &&
         __builtin_cpu_supports("avx512vl");
}

// Every kernel, in the order of the enumeration.
constexpr KernelEntry kKernels[] = {
    {Kernel::sse2, "sse2", 2, sse2_runs_here, &lanes::sse2_entry_points},
    {Kernel::avx2, "avx2", 4, avx2_runs_here, &lanes::avx2_entry_points},
    {Kernel::avx512, "avx512", 8, avx512_runs_here, &lanes::avx512_entry_points},
};

// The kernel a KernelOverride sets on this thread, or null.
thread_local const Kernel* thread_kernel = nullptr;

Kernel narrower(Kernel a, Kernel b) { return static_cast<int>(a) < static_cast<int>(b) ? a : b; }

}  // namespace

const KernelEntry& kernel_entry(Kernel kernel) { return kKernels[static_cast<int>(kernel)]; }

int kernel_lanes(Kernel kernel) { return kernel_entry(kernel).lanes; }

const char* kernel_name(Kernel kernel) { return kernel_entry(kernel).name; }

Kernel best_kernel() {
  static const Kernel best = [] {
    Kernel widest = Kernel::sse2;
    for (const KernelEntry& k : kKernels) {
      if (k.runs_here()) widest = k.kernel;
    }
    return widest;
  }();
  return best;
}

std::vector<Kernel> machine_kernels() {
  std::vector<Kernel> kernels;
  for (const KernelEntry& k : kKernels) {
    if (narrower(k.kernel, best_kernel()) == k.kernel) kernels.push_back(k.kernel);
  }
  return kernels;
}

Kernel kernel_setting(const char* setting, Kernel best) {
  if (setting == nullptr) return best;
  const std::string_view text(setting);
  for (const KernelEntry& k : kKernels) {
    if (text == k.name) return narrower(k.kernel, best);
  }
  return best;
}

Kernel kernel_choice() {
  if (thread_kernel != nullptr) return *thread_kernel;
  static const Kernel process_kernel = kernel_setting(std::getenv("TARVEN_KERNEL"), best_kernel());
  return process_kernel;
}

KernelOverride::KernelOverride(Kernel kernel)
    : previous_(thread_kernel), kernel_(narrower(kernel, best_kernel())) {
  thread_kernel = &kernel_;
}

KernelOverride::~KernelOverride() { thread_kernel = previous_; }

}  // namespace tarven
