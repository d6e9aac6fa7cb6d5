// The preparation of a station's selected series before its periodogram:
// the seasonal cycle of a series of all months and a polynomial trend in
// time, removed from the selected values in place.
#pragma once

#include "prepare/preparation.h"
#include "tarven/types.h"

namespace tarven {

// What the preparation of one series took out.
struct PreparedSeries {
  bool prepared = false;     // a preparation was asked for and made
  double removed_share = 0;  // the share of the selected values' variance it removed
};

// Removes from D's selected values (MASK true, NSEL of them; missing ones
// stay as they are) what p asks for: with p.anomalies and LONG (entries
// 12 apart are one calendar month), each calendar month's mean over its
// selected values; with p.trend, the least-squares polynomial of its degree
// in TIME (centred and scaled, solved in extended precision). Both together
// are one least-squares fit of the calendar months present and the
// polynomial, so that the months do not take the trend's rise within each
// year. The values are rounded to REAL where they are stored. Without LONG
// the anomalies change nothing: a series of one month has one mean, which
// the periodogram removes anyway.
PreparedSeries prepare_series(SERIES& D, LOGICAL LONG, const Preparation& p);

// The shares of the variance of D's selected values that a linear trend in
// TIME and, with LONG, the seasonal cycle (each calendar month's mean) take
// alone; D is left as it is. A share is 0 when it cannot be taken.
struct VarianceShares {
  double trend = 0;
  double seasonal = 0;
};
VarianceShares variance_shares(const SERIES& D, LOGICAL LONG);

}  // namespace tarven
