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

// The latitude and longitude a station list holds for a station whose
// position is not known: outside every place on the Earth (latitudes are
// -90 to 90, longitudes -180 to 360), it fits the F8.1 fields as "   999.0".
// The summary leaves such a field empty and the page draws no mark for it.
inline constexpr REAL kUnknownPosition = 999.0f;

// Whether a station list's latitude or longitude is a known one.
inline bool known_position(REAL LAT_OR_LON) { return LAT_OR_LON != kUnknownPosition; }

// Capacities of the run's fixed arrays.
inline constexpr int NMAX = 1200;
inline constexpr int MAXFRQ = 12000;
inline constexpr int MAXSTA = 350;

}  // namespace tarven
