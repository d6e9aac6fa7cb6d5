// The station's steps with a preparation on a series read from the
// standard input, for the independent check of the prepared values
// (tests/checks/prepare_check.py):
//
//     tarven_prepared_values LONG TREND ANOMALIES < series
//
// LONG and ANOMALIES are 0 or 1, TREND none, linear or quadratic; each input
// line holds a time and a value ("nan" for a missing one). Writes each
// entry's value after the steps (nan for a missing one, nine significant
// digits: a float read back exactly), then the line "share" and the share
// of the variance removed.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "analysis/station_steps.h"
#include "tarven/constants.h"

using namespace tarven;

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tarven_prepared_values LONG TREND ANOMALIES < series\n");
    return 2;
  }
  SeriesPreparation prep;
  prep.LONG = std::strcmp(argv[1], "1") == 0;
  prep.asked.anomalies = std::strcmp(argv[3], "1") == 0;
  if (std::strcmp(argv[2], "linear") == 0) prep.asked.trend = Trend::linear;
  if (std::strcmp(argv[2], "quadratic") == 0) prep.asked.trend = Trend::quadratic;
  std::vector<float> time, value;
  char text[64];
  float t = 0;
  while (std::scanf("%f %63s", &t, text) == 2) {
    time.push_back(t);
    value.push_back(std::strcmp(text, "nan") == 0 ? XFILL : std::strtof(text, nullptr));
  }
  SERIES D(int(time.size()) > NMAX ? int(time.size()) : NMAX);
  D.NDATA = INT(time.size());
  for (INT k = 1; k <= D.NDATA; ++k) {
    D.TIME(k) = time[std::size_t(k - 1)];
    D.OBSD(k) = value[std::size_t(k - 1)];
  }
  const StationSteps s = station_steps(D, StepsTrail::quiet, prep);
  for (INT k = 1; k <= D.NDATA; ++k) {
    if (D.MASK(k))
      std::printf("%.9g\n", double(D.OBSD(k)));
    else
      std::printf("nan\n");
  }
  std::printf("share %.17g\n", s.prepared.removed_share);
  return 0;
}
