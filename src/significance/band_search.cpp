// The a-posteriori test against red noise without surrogates.
#include "significance/band_search.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "significance/false_discovery.h"

namespace tarven {

double effective_bands(INT NFREQ, double spacing, double p) {
  if (NFREQ <= 1) return 1;
  const XREAL s = spacing > 0 && spacing < 1 ? 1 / XREAL(spacing) : 1;
  const XREAL c = kFourierBandShare;
  const XREAL z = p > 0 ? -std::log(XREAL(p)) : 0;
  const XREAL g_inf = std::max(c, std::sqrt(std::acos(XREAL(-1)) * z / 3));
  const XREAL bands = XREAL(NFREQ) / s * (g_inf - (g_inf - c) / s);
  return double(std::max(XREAL(1), bands));
}

double band_search_p_value(double p, INT NFREQ, double spacing) {
  if (std::isnan(p) || NFREQ < 1) return std::numeric_limits<double>::quiet_NaN();
  return sidak_p_value(p, effective_bands(NFREQ, spacing, p));
}

double band_spacing(const REAL* BAND, INT NFREQ) {
  if (NFREQ < 2) return 1;
  return double((XREAL(BAND[NFREQ - 1]) - XREAL(BAND[0])) / XREAL(NFREQ - 1));
}

}  // namespace tarven
