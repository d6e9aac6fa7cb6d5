// Monte Carlo levels against red noise: AR(1) surrogates of a station with
// its persistence, variance, times and missing values, each run through
// the station's periodogram, spread over worker processes.
#pragma once

#include <cstdint>
#include <vector>

#include "significance/ar1_background.h"
#include "significance/ar1_persistence.h"
#include "tarven/types.h"

namespace tarven {

// The largest band statistic u / ratio over the bands, u = RSQ / (1 - RSQ)
// (infinite for RSQ >= 1): the band that stands out most from the AR(1)
// background, the one of the smallest ar1_p_value.  Bands whose RSQ or
// ratio is not a number take no part; band is 0-based, -1 for none.
struct PeakOverBackground {
  double statistic = 0;
  int band = -1;
};

// The peak of the R-squares RSQ (0-based, one per ratio) over the bands'
// background ratios.
PeakOverBackground peak_over_background(const REAL* RSQ, const std::vector<double>& ratio);

// What the surrogates of one station and month are made from.
struct SurrogateSource {
  const SERIES& D;                  // the station's series after its periodogram
  const RUNPARMS& P;                // the grid: NYEARS, IBDINT, IBDBEG, IBDEND, TREF
  REAL FAC = 0;                     // the station's phase offset
  REAL SNS = 0;                     // the frequency scale
  INT NFREQ = 0;                    // the station's frequencies
  double tau = 0;                   // the station's persistence time
  double sd = 0;                    // the standard deviation of the surrogates' values
  std::vector<INT> selected;        // the positions (1-based) of the selected entries
  std::vector<double> times;        // their times
  const Ar1Fit& fit;                // the persistence fit at those times
  const Ar1Background& background;  // the bands' background at those times
  std::uint64_t seed = 0;           // the run's seed; with IVAR, IDNUM, MONTH the streams
  INT IVAR = 0, IDNUM = 0, MONTH = 0;
};

// What the surrogates give: per band the share of surrogates whose R-square
// is at least the station's and the 95% and 99% levels (the ceil(0.95 N)-th
// and ceil(0.99 N)-th smallest of the N surrogates' R-squares); and the
// share of surrogates whose peak_over_background, each with its own
// persistence fitted as the station's was, is at least the station's.
struct MonteCarloLevels {
  std::vector<double> p_value, level_95, level_99;
  double max_p_value = 0;
};

// How the surrogates are spread: over worker processes, the run's way (its
// console, environment and signals stay as they are), or one after the
// other in this process, their periodograms' console lines on the console,
// for a caller that has sent it elsewhere (the tests).  Both give the same.
enum class SurrogateSpread { worker_processes, this_process };

// Runs N surrogates of the station (surrogate k from its own stream, so
// that the results are the same for every number of worker processes) and
// compares them with the station's R-squares RSQ (0-based, NFREQ of them)
// and its peak statistic.
MonteCarloLevels monte_carlo(const SurrogateSource& s, const REAL* RSQ, double peak_statistic,
                             int N, SurrogateSpread spread = SurrogateSpread::worker_processes);

}  // namespace tarven
