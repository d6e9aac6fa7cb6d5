// The test against red noise of a series handed over from Python: its
// periodogram by the run's steps, then the persistence, the AR(1)
// background, its p-values and on request the Monte Carlo levels, as a
// run with --red-noise or --monte-carlo gives them for a station.
#pragma once

#include <cstdint>
#include <limits>

#include "periodogram_call.h"

namespace tarven {

// What picks the surrogates' random streams, as in a run: the run's seed,
// the variable IVAR, the station number IDNUM and MONTH; and how many
// surrogates (0: no Monte Carlo levels).
struct SurrogateSettings {
  int count = 0;
  std::uint64_t seed = 0;
  INT IVAR = 0, IDNUM = 0, MONTH = 0;
};

// Where the band table's red-noise columns go: NFREQ entries each; the
// Monte Carlo ones only with surrogates.
struct RedNoiseOut {
  double* ar1_background;
  double* ar1_p_value;
  double* mc_p_value;
  double* mc_level_95;
  double* mc_level_99;
};

// The summary's red-noise fields of the series (not-a-number where the
// summary leaves a field empty or writes nan).
struct RedNoiseSummary {
  static constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  double ar1_rho = kNaN;
  double ar1_tau = kNaN;
  double ar1_p_value = kNaN;      // of the band of the largest R-square
  double mc_max_p_value = kNaN;   // with surrogates
  double ar1_max_p_value = kNaN;  // the a-posteriori test of the whole grid
  REAL mc_max_period = std::numeric_limits<REAL>::quiet_NaN();
  bool ar1_clamped = false;  // the persistence ran into its limit kMaxPersistence
};

// The series' periodogram into spectrum and outcome (as
// series_periodogram gives them) and its red-noise columns into columns,
// and the summary's fields, with the surrogates spread over
// worker processes (as many as s.threads, 0: thread_count(), allows);
// throws std::invalid_argument for a series the run would not analyse,
// std::runtime_error for a stop of the run (surrogates beyond the memory
// limit, a worker process that fails).
RedNoiseSummary series_red_noise(const float* values, const float* times, const CallSettings& s,
                                 const CallGrid& g, const SurrogateSettings& surrogates,
                                 const SpectrumOut& spectrum, const RedNoiseOut& columns,
                                 SeriesOutcome& outcome);

}  // namespace tarven
