// Cosine and sine rounded to REAL, bit for bit as the long double library
// functions give them after rounding: a double evaluation with a proved
// error bound, accepted only where both ends of its error interval round to
// the same REAL, else the long double function.  The kernels (SSE2, AVX2,
// AVX-512) evaluate it on lanes (lane_trig.h); the proof of the bound is in
// docs/dev/fast-periodogram.md.
#pragma once

#include "analysis/kernels.h"
#include "tarven/kinds.h"

namespace tarven::fast_trig {

// The constants of the reduction and of the polynomials (see the proof).
inline constexpr double kInvPio2 = 0x1.45f306dc9c883p-1;
inline constexpr double kShift = 0x1.8p52;
inline constexpr double kP1 = 0x1.921fb544p+0;   // 31 significant bits
inline constexpr double kP2 = 0x1.0b4611a6p-34;  // 32 significant bits
inline constexpr double kP3 = 0x1.3198a2e037073p-69;
inline constexpr double kRange = 0x1p20;
inline constexpr double kSineReach = 0x1.b3p-1;  // 0.849609375: the sine's reduced angle
inline constexpr double kRelWidth = 0x1p-46;
inline constexpr double kAbsWidth = 0x1p-84;    // the sine's absolute width
inline constexpr double kAngleWidth = 0x1p-80;  // the cosine's, relative to |XH|
// Taylor coefficients (-1)^k/(2k+1)! and (-1)^k/(2k)!, k = 1 to 7, each the
// double nearest to the exact value.
inline constexpr double kS[7] = {
    -0x1.5555555555555p-3,  0x1.1111111111111p-7,  -0x1.a01a01a01a01ap-13, 0x1.71de3a556c734p-19,
    -0x1.ae64567f544e4p-26, 0x1.6124613a86d09p-33, -0x1.ae7f3e733b81fp-41};
inline constexpr double kC[7] = {
    -0x1.0000000000000p-1,  0x1.5555555555555p-5,  -0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-16,
    -0x1.27e4fb7789f5cp-22, 0x1.1eed8eff8d898p-29, -0x1.93974a8c07c9dp-37};

// By the given kernel, lanes j = 0 to count - 1: cos[j] the REAL cosine of
// the angle X_j = xh[j] + xl[j] (|xl[j]| <= 2^-52 |xh[j]|; X_j may differ
// from the sum by angle_rel * |xh[j]|) and sin[j] the REAL sine of the REAL
// angle a[j]; open[j] has bit 0 set when the cosine could not be proved,
// bit 1 when the sine could not (that result is then meaningless).
void cos_sin_lanes(Kernel kernel, int count, const double* xh, const double* xl, const double* a,
                   double angle_rel, REAL* cos, REAL* sin, unsigned char* open);

// (REAL)cosl(x), by the kernel's shortcut where it is proved, else by cosl.
REAL cos_real(XREAL x, Kernel kernel);

// (REAL)sinl(a), by the kernel's shortcut where it is proved, else by sinl.
REAL sin_real(REAL a, Kernel kernel);

// (REAL)cosl(x) by the long double function.
REAL cos_fallback(XREAL x);

// (REAL)sinl(a) by the long double function.
REAL sin_fallback(REAL a);

// The parts hi + lo = x of a long double angle: hi the double nearest to x,
// lo the exact rest.
inline void split(XREAL x, double& hi, double& lo) {
  hi = static_cast<double>(x);
  lo = static_cast<double>(x - XREAL(hi));
}

// The halves hi + lo = x of a double, hi of 26 significant bits and lo of
// at most 26 bits and a sign (Veltkamp's splitting; exact below 2^995).
inline void halves(double x, double& hi, double& lo) {
  const double c = 134217729.0 * x;
  hi = c - (c - x);
  lo = x - hi;
}

}  // namespace tarven::fast_trig
