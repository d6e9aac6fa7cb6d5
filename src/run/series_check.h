// The input check of one station's data file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "prepare/preparation.h"
#include "run/input_finding.h"
#include "run/run_driver.h"
#include "tarven/types.h"

namespace tarven {

// The share of a station's values that may be missing before the check
// lists it: more than kMissingPercent percent of its values, counted in
// whole values rounded to the nearest (5% of 51 values is 2.55, so 3 missing
// values pass and 4 do not; of 21 values 1 passes and 2 do not).
inline constexpr int kMissingPercent = 5;

// How far below its missing limit a value the run takes lies close to it,
// for the variables missing at or above their limit (TEMP 98.0 up to 99.0):
// one unit of the value, ten steps of the data files' one decimal. For the
// variables missing at or below their limit (PREC, SNOW, EVNT), the values
// between the limit -1.0 and 0 (negative ones the run takes) lie close.
inline constexpr REAL kNearLimit = 1.0f;

// The share of a station's variance, in percent, from which the check lists
// a linear trend or (for a series of all months) the seasonal cycle left in
// the series the run analyses. A component that large dominates the
// periodogram's lowest or annual bands, lowers the R-square of every other
// band by as much and raises the fitted AR(1) persistence. Noise alone
// gives a linear trend about 1/n of the variance of n values and the
// monthly means about 11/n: a fifth lies far above both for the 50 years
// and more of a climate series (for white noise of 50 values a trend share
// of 20% has a chance of about 1e-3).
inline constexpr int kLargeSharePercent = 20;

// Lists what looks wrong in station S's data file (its records, of the file
// named file) under the settings P, reading it as a run would: a file that
// misses the run's years or ends before the last one, a field that does not
// read, records shorter than their layout or with characters outside its
// fields, more values than a station may have, a negative value under
// EXPON, too many missing values, values close to the missing limit, a
// series of too small a variance, a linear trend or seasonal cycle of at
// least kLargeSharePercent of the variance that prep does not remove, and a
// band grid of too many frequencies (the most values and frequencies those
// of limits, as in a run with them).
void check_station_series(const std::vector<std::string>& records, std::string_view file,
                          const RUNPARMS& P, const STATION& S, Findings& out,
                          const StationLimits& limits = {}, const Preparation& prep = {});

}  // namespace tarven
