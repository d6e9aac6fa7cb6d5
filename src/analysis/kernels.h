// The kernels of the station walk, by the instruction set each uses: one
// table of their entry points, and the choice among them, made once per
// process (the widest the machine runs, or the one TARVEN_KERNEL names).
#pragma once

#include <vector>

#include "analysis/lanes.h"
#include "tarven/kinds.h"

namespace tarven {

// The station walk's kernels: SSE2 (every x86-64), AVX2 with FMA, AVX-512
// (F, DQ, VL), narrowest first.  All give the same bits; they differ in how
// many frequencies they evaluate side by side.
enum class Kernel { sse2 = 0, avx2 = 1, avx512 = 2 };

// One kernel: its name as TARVEN_KERNEL spells it, its lanes, whether the
// machine runs it, and its entry points (lanes_*.cpp).
struct KernelEntry {
  Kernel kernel;
  const char* name;
  int lanes;
  bool (*runs_here)();
  const lanes::KernelEntryPoints* entry_points;
};

// The table's entry of a kernel.
const KernelEntry& kernel_entry(Kernel kernel);

// The number of frequencies a kernel evaluates side by side: 2, 4 or 8.
int kernel_lanes(Kernel kernel);

// The kernel's name as TARVEN_KERNEL spells it: sse2, avx2 or avx512.
const char* kernel_name(Kernel kernel);

// The widest kernel this machine and its operating system run.
Kernel best_kernel();

// Every kernel this machine runs, narrowest first.
std::vector<Kernel> machine_kernels();

// The kernel a setting asks for ("sse2", "avx2" or "avx512"), never wider
// than best; best when the setting is absent (null), empty or another word.
Kernel kernel_setting(const char* setting, Kernel best);

// The kernel of the station walk: the one a KernelOverride sets on the
// calling thread, else the process's, which the environment variable
// TARVEN_KERNEL chooses by kernel_setting when it is first asked for (the
// widest the machine runs by default).
Kernel kernel_choice();

// While it lives, kernel_choice gives kernel (never wider than the machine
// runs) on the calling thread; the choice before comes back after.
class KernelOverride {
 public:
  explicit KernelOverride(Kernel kernel);
  ~KernelOverride();
  KernelOverride(const KernelOverride&) = delete;
  KernelOverride& operator=(const KernelOverride&) = delete;

 private:
  const Kernel* previous_;
  Kernel kernel_;
};

}  // namespace tarven
