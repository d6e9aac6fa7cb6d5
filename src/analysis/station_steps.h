// A station's steps before its periodogram: the observation mask, the mean
// and standard deviation of the selected values, and the variance test.
#pragma once

#include "prepare/prepare_series.h"
#include "tarven/types.h"

namespace tarven {

// A station whose standard deviation is at most this is not analysed
// (VARIANCE TOO SMALL); the text is how findings and messages show it.
inline constexpr REAL kMinimumDeviation = 1.0E-5f;
inline constexpr const char* kMinimumDeviationText = "1.0E-5";

// How a station's steps go: the run's, with its console trail, stopping
// when fewer than two values are selected (as GETMN and GETSD do); or
// quietly, leaving fewer than two values to the caller.
enum class StepsTrail { run, quiet };

// What a station's steps give besides D's MASK and NSEL.
struct StationSteps {
  bool measured = false;    // AVG and SD taken (at least two values selected)
  REAL AVG = 0;             // mean of the selected values (GETMN)
  REAL SD = 0;              // and their standard deviation (GETSD)
  bool too_small = false;   // SD at most kMinimumDeviation: no periodogram
  PreparedSeries prepared;  // what the preparation took out of the selected values
};

// What a station's selected series is prepared with before its mean and
// standard deviation: the run's preparation, and whether the series holds
// all months (LONG).
struct SeriesPreparation {
  Preparation asked;
  LOGICAL LONG = false;
};

// Masks D's values missing above XMISS (D.MASK, D.NSEL), prepares the
// selected values as prep asks (prepare_series), then takes the mean and
// standard deviation of the selected values and tests the latter against
// kMinimumDeviation.
StationSteps station_steps(SERIES& D, StepsTrail trail, const SeriesPreparation& prep = {});

}  // namespace tarven
