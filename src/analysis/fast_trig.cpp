// Cosine and sine rounded to REAL through the proved double shortcut, with
// the long double functions as the fallback.
#include "analysis/fast_trig.h"

#include <cmath>

namespace tarven::fast_trig {

// (REAL)cosl(X) by the long double function.
REAL cos_fallback(XREAL X) { return static_cast<REAL>(std::cos(X)); }

// (REAL)sinl(A) by the long double function; sinl(+-0) is +-0 exactly (C
// Annex F), so a zero angle needs no call.
REAL sin_fallback(REAL A) {
  if (A == 0.0f) return A;
  return static_cast<REAL>(std::sin(XREAL(A)));
}

// (REAL)cosl(X), by the shortcut where it is proved, else by cosl.
REAL cos_real(XREAL X) {
  alignas(16) double XA[2] = {0.0, 0.0};
  double XL = 0.0;
  split(X, XA[0], XL);
  REAL CS[2];
  if (cos_sin_pair(XA, &XL, CS) & 1) CS[0] = cos_fallback(X);
  return CS[0];
}

// (REAL)sinl(A), by the shortcut where it is proved, else by sinl.
REAL sin_real(REAL A) {
  alignas(16) const double XA[2] = {0.0, double(A)};
  const double XL = 0.0;
  REAL CS[2];
  if (cos_sin_pair(XA, &XL, CS) & 2) CS[1] = sin_fallback(A);
  return CS[1];
}

}  // namespace tarven::fast_trig
