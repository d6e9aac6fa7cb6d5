// The station walk's steps in extended precision, for the lanes the
// kernels' shortcuts leave open: one cosine or sine, and the running sums
// of one frequency.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// The cosine of ARGX = ((u_hi + u_lo) * FREQ) * TP (when bit 0 of which is
// set) and the sine of ARG = (REAL)ARGX (when bit 1 is set), by the long
// double functions, as the literal walk forms them.
void settle_open_lane(double u_hi, double u_lo, REAL FREQ, unsigned which, REAL& cos, REAL& sin);

// The five running sums of one frequency continued over n valid
// observations from the values sums holds (zeros at the first
// observation) by the extended expressions of GETSD (cosine, sine) and
// GETCOR (observations-cosine, observations-sine, cosine-sine), in index
// order, each rounded to REAL after every addition; the k-th cosine and
// sine are cos[k * stride] and sin[k * stride].
void extended_sums(int n, const REAL* value, REAL avg1, const REAL* cos, const REAL* sin,
                   int stride, REAL avg2, REAL avg3, REAL sums[5]);

}  // namespace tarven
