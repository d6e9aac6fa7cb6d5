// Corrections for many tests: Sidak's correction and Benjamini-Hochberg
// q-values.
#include "significance/false_discovery.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <numeric>

#include "tarven/kinds.h"

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

double sidak_p_value(double p, double tests) {
  if (std::isnan(p) || std::isnan(tests) || tests < 1) return kNaN;
  if (p >= 1) return 1;
  if (p <= 0) return 0;
  return double(-std::expm1(XREAL(tests) * std::log1p(-XREAL(p))));
}

double sidak_of_smallest(const std::vector<double>& p) {
  double smallest = kNaN;
  int tests = 0;
  for (double v : p) {
    if (std::isnan(v)) continue;
    ++tests;
    if (std::isnan(smallest) || v < smallest) smallest = v;
  }
  return tests == 0 ? kNaN : sidak_p_value(smallest, tests);
}

std::vector<double> q_values(const std::vector<double>& p) {
  std::vector<double> q(p.size(), kNaN);
  std::vector<std::size_t> rank;
  for (std::size_t i = 0; i < p.size(); ++i)
    if (!std::isnan(p[i])) rank.push_back(i);
  std::stable_sort(rank.begin(), rank.end(),
                   [&p](std::size_t a, std::size_t b) { return p[a] < p[b]; });
  const XREAL m = XREAL(rank.size());
  XREAL running = 1;
  for (std::size_t j = rank.size(); j-- > 0;) {
    running = std::min(running, m * XREAL(p[rank[j]]) / XREAL(j + 1));
    q[rank[j]] = double(running);
  }
  return q;
}

}  // namespace tarven
