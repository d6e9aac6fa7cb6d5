// The station walk's steps in extended precision for the lanes the kernels
// leave open.
#include "analysis/station_sums.h"

#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"

namespace tarven {

void settle_open_lane(double u_hi, double u_lo, REAL FREQ, unsigned which, REAL& cos, REAL& sin) {
  const XREAL ARGX = (XREAL(u_hi) + XREAL(u_lo)) * XREAL(FREQ) * TP;
  const REAL ARG = static_cast<REAL>(ARGX);
  if (which & 1u) cos = fast_trig::cos_fallback(ARGX);
  if (which & 2u) sin = fast_trig::sin_fallback(ARG);
}

void extended_sums(int n, const REAL* value, REAL avg1, const REAL* cos, const REAL* sin,
                   int stride, REAL avg2, REAL avg3, REAL sums[5]) {
  REAL sd2 = sums[0], sd3 = sums[1], corr1 = sums[2], corr2 = sums[3], corr3 = sums[4];
  for (int k = 0; k < n; ++k) {
    const XREAL dobs = XREAL(value[k]) - XREAL(avg1);
    const XREAL dcos = XREAL(cos[k * stride]) - XREAL(avg2);
    const XREAL dsin = XREAL(sin[k * stride]) - XREAL(avg3);
    sd2 = static_cast<REAL>(dcos * dcos + XREAL(sd2));
    sd3 = static_cast<REAL>(dsin * dsin + XREAL(sd3));
    corr1 = static_cast<REAL>(dcos * dobs + XREAL(corr1));
    corr2 = static_cast<REAL>(dsin * dobs + XREAL(corr2));
    corr3 = static_cast<REAL>(dsin * dcos + XREAL(corr3));
  }
  sums[0] = sd2;
  sums[1] = sd3;
  sums[2] = corr1;
  sums[3] = corr2;
  sums[4] = corr3;
}

}  // namespace tarven
