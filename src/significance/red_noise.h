// Significance against red noise for one station and month: the
// persistence of its selected series, the AR(1) background of every band
// with its p-value, and on request the Monte Carlo levels.
#pragma once

#include <cstdint>
#include <vector>

#include "significance/ar1_persistence.h"
#include "significance/monte_carlo.h"
#include "tarven/station_result.h"

namespace tarven {

// The red-noise results of an analysed station, per band 0 .. NFREQ - 1.
struct RedNoise {
  Ar1Persistence persistence;      // the fit (not-a-number when it cannot be made)
  double rho = 0;                  // the lag-one autocorrelation of neighbouring entries
  std::vector<double> ratio;       // expected R-square over that of white noise
  std::vector<double> background;  // ar1_background: ratio / M, M = NDATA / 2
  std::vector<double> p_value;     // ar1_p_value
  std::vector<double> level_95;    // the R-square of ar1_p_value 0.05
  int peak_band = -1;              // the band of the smallest ar1_p_value, -1 for none
  double peak_statistic = 0;       // its RSQ / (1 - RSQ) / ratio
  double max_p_value = 0;          // ar1_max_p_value: the a-posteriori test of the whole grid
  bool monte_carlo = false;        // whether the Monte Carlo levels below were computed
  std::vector<double> mc_p_value, mc_level_95, mc_level_99;
  double mc_max_p_value = 0;
};

// Whether the persistence of rn ran into its limit: the corrected estimate
// kept at kMaxPersistence, as a trend or a seasonal cycle left in a series
// makes it.
inline bool ar1_clamped(const RedNoise& rn) { return rn.persistence.corrected >= kMaxPersistence; }

// The red-noise results of the analysed station of r (r.F given), with N
// Monte Carlo surrogates from the run's seed when N > 0, spread as asked.
RedNoise red_noise(const StationResult& r, int N, std::uint64_t seed,
                   SurrogateSpread spread = SurrogateSpread::worker_processes);

}  // namespace tarven
