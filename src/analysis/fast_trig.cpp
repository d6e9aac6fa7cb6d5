// Cosine and sine rounded to REAL through the proved double shortcut of the
// chosen kernel, with the long double functions as the fallback.
#include "analysis/fast_trig.h"

#include <cmath>

#include "analysis/lanes.h"

namespace tarven::fast_trig {

// The kernel's lanes, through the table of kernels.
void cos_sin_lanes(Kernel kernel, int count, const double* xh, const double* xl, const double* a,
                   double angle_rel, REAL* cos, REAL* sin, unsigned char* open) {
  kernel_entry(kernel).entry_points->cos_sin(count, xh, xl, a, angle_rel, cos, sin, open);
}

// (REAL)cosl(x) by the long double function.
REAL cos_fallback(XREAL x) { return static_cast<REAL>(std::cos(x)); }

// (REAL)sinl(a) by the long double function; sinl(+-0) is +-0 exactly (C
// Annex F), so a zero angle needs no call.
REAL sin_fallback(REAL a) {
  if (a == 0.0f) return a;
  return static_cast<REAL>(std::sin(XREAL(a)));
}

// (REAL)cosl(x), by the kernel's shortcut where it is proved, else by cosl
// (the sine lane, of a zero angle, is not used).
REAL cos_real(XREAL x, Kernel kernel) {
  double hi = 0.0, lo = 0.0;
  split(x, hi, lo);
  const double a = 0.0;
  REAL c = 0.0f, s = 0.0f;
  unsigned char open = 0;
  cos_sin_lanes(kernel, 1, &hi, &lo, &a, 0.0, &c, &s, &open);
  return (open & 1) ? cos_fallback(x) : c;
}

// (REAL)sinl(a), by the kernel's shortcut where it is proved, else by sinl.
REAL sin_real(REAL a, Kernel kernel) {
  const double hi = a, lo = 0.0;
  REAL c = 0.0f, s = 0.0f;
  unsigned char open = 0;
  cos_sin_lanes(kernel, 1, &hi, &lo, &hi, 0.0, &c, &s, &open);
  return (open & 2) ? sin_fallback(a) : s;
}

}  // namespace tarven::fast_trig
