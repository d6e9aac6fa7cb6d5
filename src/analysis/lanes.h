// What the station walk hands to its kernels and what they give back: the
// valid observations' terms of a station, a group of frequencies side by
// side with its results, and the form of a kernel's entry points.
#pragma once

#include "tarven/kinds.h"

namespace tarven::lanes {

// The most frequencies a kernel evaluates side by side.
inline constexpr int kMaxLanes = 8;

// The relative width of a running sum's interval that the argument proves
// (docs/dev/fast-periodogram.md); a wider one only decides fewer steps.
inline constexpr double kSumWidth = 0x1p-50;

// The terms of a station's valid observations k = 0 to valid_count - 1.
struct StationLanes {
  int valid_count = 0;
  REAL avg1 = 0.0f;              // AVG(1)
  const REAL* value = nullptr;   // the valid observations
  const double* dobs = nullptr;  // value - AVG(1) rounded to double
  // U = (TIME - TREF) + working FAC as the exact pair hi + lo, and hi as the
  // halves hi1 + hi2 of at most 26 bits each; [0] with FAC, [1] with 0.
  const double* u_hi[2] = {nullptr, nullptr};
  const double* u_hi1[2] = {nullptr, nullptr};
  const double* u_hi2[2] = {nullptr, nullptr};
  const double* u_lo[2] = {nullptr, nullptr};
};

// A group of frequencies evaluated side by side, one per lane, with its
// results.
struct LaneGroup {
  int offsets = 0;               // 0: the offsets with FAC; 1: without
  REAL FREQ[kMaxLanes] = {};     // the lanes' frequencies
  double sum_width = kSumWidth;  // never narrower than kSumWidth
  int used = kMaxLanes;          // lanes from used on repeat a frequency: results unused
  // Scratch of the caller: cos_sin holds 2 * lanes * valid_count REALs, the
  // others valid_count entries each.
  REAL* cos_sin = nullptr;
  int* open_index = nullptr;
  unsigned* open_bits = nullptr;
  // Results: per observation k, cos_sin[2 * lanes * k + j] is the cosine and
  // cos_sin[2 * lanes * k + lanes + j] the sine of lane j; the means AVG(2)
  // and AVG(3); the running sums of GETSD (cosine, sine) and of GETCOR
  // (observations-cosine, observations-sine, cosine-sine) before their last
  // steps.
  REAL avg2[kMaxLanes] = {}, avg3[kMaxLanes] = {};
  REAL sums[5][kMaxLanes] = {};
  // Counts: cosines and sines the shortcut left to the long double
  // functions, and lanes whose running sums were redone in extended
  // precision.
  long open_lanes = 0;
  int redone_lanes = 0;
};

// The entry points of one kernel (lanes_sse2.cpp, lanes_avx2.cpp,
// lanes_avx512.cpp), which the table of kernels names (kernels.h).
struct KernelEntryPoints {
  // The cosine and sine shortcut on arrays (fast_trig.h's cos_sin_lanes).
  void (*cos_sin)(int count, const double* xh, const double* xl, const double* a, double angle_rel,
                  REAL* cos, REAL* sin, unsigned char* open);
  // Evaluates the group's 2, 4 or 8 frequencies over the station's valid
  // observations, with the literal walk's bits.
  void (*evaluate_group)(const StationLanes& s, LaneGroup& g);
  // The running sums alone, from the series and means the group holds (the
  // second half of evaluate_group).
  void (*running_sums)(const StationLanes& s, LaneGroup& g);
};

}  // namespace tarven::lanes
