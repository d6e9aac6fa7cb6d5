// The station walk's kernel for AVX-512 (F, DQ, VL), eight frequencies side
// by side.
// Every function of this file inside the target region (GCC's target
// pragma, or clang's attribute pragma) is compiled for that instruction
// set and is called only when the table of kernels (kernels.h) picks
// it, so the program keeps running on a machine without it; no code here runs at start-up,
// and only the entry points are shared with other files (the lane code is
// in anonymous namespaces).
// GCC 12's AVX-512 intrinsics pass an undefined vector as the unused merge
// operand, which its own uninitialised-value warnings flag once inlined (GCC
// bug 105593); nothing here reads such a value.  The warnings point into
// the compiler's header, so they are silenced before it is included.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// Everything the lane code includes comes first, outside the target region.
#include <immintrin.h>

#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"
#include "analysis/lanes.h"
#include "analysis/station_sums.h"

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx512f,avx512dq,avx512vl"))), \
                             apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx512f,avx512dq,avx512vl")
#endif
#include "analysis/lanes_avx512.h"
// The order matters: the lane type, then the code that uses it.
#include "analysis/lane_trig.h"
#include "analysis/lane_walk.h"

namespace tarven::lanes {

namespace {

void cos_sin_avx512(int count, const double* xh, const double* xl, const double* a,
                    double angle_rel, REAL* cos, REAL* sin, unsigned char* open) {
  cos_sin_arrays<Avx512>(count, xh, xl, a, angle_rel, cos, sin, open);
}

void evaluate_group_avx512(const StationLanes& s, LaneGroup& g) { evaluate_group<Avx512>(s, g); }

void running_sums_avx512(const StationLanes& s, LaneGroup& g) { second_pass<Avx512>(s, g); }

}  // namespace

extern const KernelEntryPoints avx512_entry_points = {cos_sin_avx512, evaluate_group_avx512,
                                                      running_sums_avx512};

}  // namespace tarven::lanes

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
