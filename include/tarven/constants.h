// The missing-value code and the value stored for a missing observation.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// A stored value above XMISS is never selected.
inline constexpr REAL XMISS = 99999.0f;

// XMISS + XMISS/1000 formed at extended precision and stored: 100099.0.
inline REAL make_xfill(REAL xmiss) {
  return static_cast<REAL>(XREAL(xmiss) + XREAL(xmiss) / XREAL(1000));
}
inline const REAL XFILL = make_xfill(XMISS);

// Capacities of the run's fixed arrays.
inline constexpr int NMAX = 1200;
inline constexpr int MAXFRQ = 12000;
inline constexpr int MAXSTA = 350;

}  // namespace tarven
