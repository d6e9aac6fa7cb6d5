// Amplitude and phase of the Nyquist band's one-term fit.
#include "analysis/nyquist.h"

#include <cmath>

namespace tarven {

// Makes the signed coefficient AMP non-negative and gives the phase PHA (in
// cycles, -0.5 to 0.5) of the term AMP*cos(2*pi*(0.5*(t-TREF+FAC)+PHA)).
void NYQIST(const REAL& FAC, REAL& AMP, REAL& PHA) {
  const REAL H = static_cast<REAL>(XREAL(FAC) / 2.0L);
  if (AMP >= 0.0f) {
    PHA = static_cast<REAL>(std::trunc(XREAL(H)) - XREAL(H));
  } else {
    PHA = static_cast<REAL>(std::trunc(XREAL(H)) - (XREAL(H) - 0.5L));
  }
  AMP = std::fabs(AMP);
  // Rounding to the nearest whole number, halves away from zero.
  PHA = static_cast<REAL>(XREAL(PHA) - std::round(XREAL(PHA)));
}

}  // namespace tarven
