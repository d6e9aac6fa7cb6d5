// A station's steps before its periodogram: mask, mean, standard deviation
// and the variance test, quiet (--check, Python) and with the run's trail.
#include "analysis/station_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/run_stop.h"
#include "tarven/constants.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

// A series of the given values, XFILL standing for a missing one.
SERIES series_of(const std::vector<REAL>& values) {
  SERIES D;
  D.NDATA = INT(values.size());
  for (INT I = 1; I <= D.NDATA; ++I) D.OBSD(I) = values[I - 1];
  return D;
}

TEST(StationSteps, MeanDeviationAndVarianceTest) {
  // Halving a float is exact, so {0, 2E-5f} has the mean 1.0E-5f and the
  // population deviation sqrt((m*m + m*m) / 2) = m, the minimum itself.
  const REAL twice_minimum = 2.0E-5f;
  struct Case {
    const char* what;
    std::vector<REAL> values;
    INT NSEL;
    bool measured;
    REAL AVG, SD;
    bool too_small;
  };
  const Case kCases[] = {
      // Deviations -3 -1 -1 -1 0 0 2 4 about 5: squares 32 over 8 values.
      {"a missing value left out", {2, 4, XFILL, 4, 4, 5, 5, 7, 9}, 8, true, 5.0f, 2.0f, false},
      {"constant values", {3, 3, XFILL, 3}, 3, true, 3.0f, 0.0f, true},
      {"deviation at the minimum",
       {0, twice_minimum},
       2,
       true,
       kMinimumDeviation,
       kMinimumDeviation,
       true},
      {"deviation twice the minimum",
       {0, 2 * twice_minimum},
       2,
       true,
       twice_minimum,
       twice_minimum,
       false},
      {"one value selected", {XFILL, 6, XFILL}, 1, false, 0, 0, false},
      {"no value selected", {XFILL, XFILL}, 0, false, 0, 0, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture con;
    SERIES D = series_of(c.values);
    const StationSteps s = station_steps(D, StepsTrail::quiet);
    EXPECT_EQ(D.NSEL, c.NSEL);
    for (INT I = 1; I <= D.NDATA; ++I) EXPECT_EQ(D.MASK(I), D.OBSD(I) != XFILL) << I;
    EXPECT_EQ(s.measured, c.measured);
    EXPECT_EQ(s.AVG, c.AVG);
    EXPECT_EQ(s.SD, c.SD);
    EXPECT_EQ(s.too_small, c.too_small);
    EXPECT_EQ(con.text(), "");
  }
}

TEST(StationSteps, RunTrailAndStopAtTooFewValues) {
  {
    ConsoleCapture con;
    SERIES D = series_of({1, XFILL, 3});
    const StationSteps s = station_steps(D, StepsTrail::run);
    EXPECT_TRUE(s.measured);
    EXPECT_EQ(s.AVG, 2.0f);
    const std::string text = con.text();
    std::size_t at = 0;
    for (const char* line :
         {"RETURNED FROM MASK  - CALLING AVERAGE", "RETURNED FROM AVG   - CALLING SD",
          "AVG=", "RETURNED FROM SD   - CALLING PHSPC", "SD="}) {
      SCOPED_TRACE(line);
      at = text.find(line, at);
      ASSERT_NE(at, std::string::npos) << text;
    }
  }
  for (const std::vector<REAL>& values : {std::vector<REAL>{XFILL}, std::vector<REAL>{XFILL, 4}}) {
    SCOPED_TRACE(values.size());
    ConsoleCapture con;
    SERIES D = series_of(values);
    EXPECT_THROW(station_steps(D, StepsTrail::run), RunStop);
  }
}

}  // namespace
}  // namespace tarven
