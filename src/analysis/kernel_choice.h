// The kernels of the station walk, by the instruction set each uses, and
// the choice among them: the widest the machine runs, or the one
// TARVEN_KERNEL names.
#pragma once

namespace tarven {

// The station walk's kernels: SSE2 (every x86-64), AVX2 with FMA, AVX-512
// (F, DQ, VL).  All give the same bits; they differ in how many frequencies they
// evaluate side by side.
enum class Kernel { sse2 = 0, avx2 = 1, avx512 = 2 };

// The number of frequencies a kernel evaluates side by side: 2, 4 or 8.
int kernel_lanes(Kernel kernel);

// The kernel's name as TARVEN_KERNEL spells it: sse2, avx2 or avx512.
const char* kernel_name(Kernel kernel);

// The widest kernel this machine and its operating system run.
Kernel best_kernel();

// The kernel a setting asks for ("sse2", "avx2" or "avx512"), never wider
// than best; best when the setting is absent (null), empty or another word.
Kernel kernel_setting(const char* setting, Kernel best);

// The kernel of the station walk: the environment variable TARVEN_KERNEL by
// kernel_setting, the widest the machine runs by default.
Kernel kernel_choice();

}  // namespace tarven
