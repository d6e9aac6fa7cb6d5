// The station walk's kernel for SSE2, two frequencies side by side: the
// baseline, which every x86-64 machine runs.
#include "analysis/lanes_sse2.h"

#include <emmintrin.h>

#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"
#include "analysis/lanes.h"
#include "analysis/station_sums.h"
// The order matters: the lane type, then the code that uses it.
#include "analysis/lane_trig.h"
#include "analysis/lane_walk.h"

namespace tarven::lanes {

namespace {

void cos_sin_sse2(int count, const double* xh, const double* xl, const double* a, double angle_rel,
                  REAL* cos, REAL* sin, unsigned char* open) {
  cos_sin_arrays<Sse2>(count, xh, xl, a, angle_rel, cos, sin, open);
}

void evaluate_group_sse2(const StationLanes& s, LaneGroup& g) { evaluate_group<Sse2>(s, g); }

void running_sums_sse2(const StationLanes& s, LaneGroup& g) { second_pass<Sse2>(s, g); }

}  // namespace

extern const KernelEntryPoints sse2_entry_points = {cos_sin_sse2, evaluate_group_sse2,
                                                    running_sums_sse2};

}  // namespace tarven::lanes
