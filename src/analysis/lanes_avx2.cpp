// The station walk's kernel for AVX2 with FMA, four frequencies side by side.
// Every function of this file inside the target region (GCC's target
// pragma, or clang's attribute pragma) is compiled for that instruction
// set and is called only when the table of kernels (kernels.h) picks
// it, so the program keeps running on a machine without it; no code here runs at start-up,
// and only the entry points are shared with other files (the lane code is
// in anonymous namespaces).
// Everything the lane code includes comes first, outside the target region.
#include <immintrin.h>

#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"
#include "analysis/lanes.h"
#include "analysis/station_sums.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2,fma"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2,fma")
#endif
#include "analysis/lanes_avx2.h"
// The order matters: the lane type, then the code that uses it.
#include "analysis/lane_trig.h"
#include "analysis/lane_walk.h"

namespace tarven::lanes {

namespace {

void cos_sin_avx2(int count, const double* xh, const double* xl, const double* a, double angle_rel,
                  REAL* cos, REAL* sin, unsigned char* open) {
  cos_sin_arrays<Avx2>(count, xh, xl, a, angle_rel, cos, sin, open);
}

void evaluate_group_avx2(const StationLanes& s, LaneGroup& g) { evaluate_group<Avx2>(s, g); }

void running_sums_avx2(const StationLanes& s, LaneGroup& g) { second_pass<Avx2>(s, g); }

}  // namespace

extern const KernelEntryPoints avx2_entry_points = {cos_sin_avx2, evaluate_group_avx2,
                                                    running_sums_avx2};

}  // namespace tarven::lanes

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
