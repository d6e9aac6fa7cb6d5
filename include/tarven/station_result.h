// What one station and month of a run gave: the record its report heading
// and the files written besides its report (tables, summary line, picture,
// red-noise test) read.
#pragma once

#include <string_view>

#include "tarven/types.h"

namespace tarven {

// What one station and month of a run gave.  The spectrum is absent for a
// station skipped for too small a variance.
struct StationResult {
  std::string_view report;  // the report's file name
  const RUNPARMS& P;
  const STATION& S;
  const SERIES& D;
  const SPECTRUM* F = nullptr;  // the periodogram, or nullptr when skipped
  REAL SNS = 0;                 // the frequency scale of the run
  REAL FAC = 0;                 // the station's phase offset
  bool FREQ_SHOWN = false;      // FREQ holds the frequencies as the report shows them
  INT NFIRST = 0, NLAST = 0;    // the station's years as the report shows them
  Text<7> MLABEL{};             // the period label of the report heading
  REAL AVG = 0, SD = 0;         // mean and standard deviation of the selected entries
  double removed_share = 0;     // the share of their variance the run's preparation removed
};

}  // namespace tarven
