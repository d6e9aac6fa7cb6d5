// The persistence of a series with gaps: the least-squares coefficient
// against its closed form and a brute-force search, the bias correction,
// and the edges (too few values, anti-persistence, a trend).
// tests/checks/red_noise_check.py checks the estimates of simulated AR(1) series
// of known persistence against numpy.
#include "significance/ar1_persistence.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarven {
namespace {

// A series with some persistence and no structure: a smoothed sequence of
// the fractional parts of k * golden ratio.
std::vector<double> wiggly(int n, double smooth) {
  std::vector<double> x(static_cast<std::size_t>(n));
  double level = 0;
  for (int k = 0; k < n; ++k) {
    const double u = std::fmod(k * 0.6180339887498949, 1.0) - 0.5;
    level = smooth * level + u;
    x[std::size_t(k)] = 3 + level;
  }
  return x;
}

// sum y_i y_{i-1} / sum y_{i-1}^2 of the values less their mean.
double lag_one_least_squares(const std::vector<double>& x) {
  double mean = 0;
  for (double v : x) mean += v;
  mean /= double(x.size());
  double num = 0, den = 0;
  for (std::size_t i = 1; i < x.size(); ++i) {
    num += (x[i] - mean) * (x[i - 1] - mean);
    den += (x[i - 1] - mean) * (x[i - 1] - mean);
  }
  return num / den;
}

TEST(Ar1Persistence, EvenlySpacedIsTheClosedFormCorrected) {
  struct Case {
    int n;
    double smooth, spacing;
  } const kCases[] = {{20, 0.0, 1}, {100, 0.5, 1}, {100, 0.9, 1}, {600, 0.7, 12}, {37, 0.3, 0.25}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " smooth=" << c.smooth);
    const std::vector<double> x = wiggly(c.n, c.smooth);
    std::vector<double> t;
    for (int i = 0; i < c.n; ++i) t.push_back(1901 * c.spacing + i * c.spacing);
    const Ar1Persistence p = estimate_ar1_persistence(t.data(), x.data(), c.n);
    const double a = lag_one_least_squares(x);
    EXPECT_NEAR(p.fitted, a, 1e-12);
    // (n a + 1) / (n - 3), within 0 and the largest coefficient.
    const double want = std::fmax(0.0, std::fmin(kMaxPersistence, (c.n * a + 1) / (c.n - 3)));
    EXPECT_NEAR(p.corrected, want, 1e-12);
    EXPECT_NEAR(p.mean_spacing, c.spacing, 1e-9 * c.spacing);
    if (want > 0) {
      EXPECT_NEAR(p.tau, -c.spacing / std::log(want), 1e-9 * p.tau);
      EXPECT_NEAR(ar1_correlation(p.tau, c.spacing), want, 1e-12);
    }
  }
}

// S(a) = sum (y_i - c_i y_{i-1})^2 with c_i = sign(a) |a|^(d_i), written out.
double squares(const std::vector<double>& t, const std::vector<double>& x, double a) {
  const std::size_t n = x.size();
  double mean = 0;
  for (double v : x) mean += v;
  mean /= double(n);
  const double spacing = (t[n - 1] - t[0]) / double(n - 1);
  double s = 0;
  for (std::size_t i = 1; i < n; ++i) {
    const double d = (t[i] - t[i - 1]) / spacing;
    const double c = a >= 0 ? std::pow(a, d) : -std::pow(-a, d);
    const double e = (x[i] - mean) - c * (x[i - 1] - mean);
    s += e * e;
  }
  return s;
}

TEST(Ar1Persistence, WithGapsIsTheLeastSquaresMinimum) {
  // Whole years with some missing, and uneven times (a record of samples).
  struct Case {
    double smooth;
    std::vector<int> missing;
    bool uneven;
  } const kCases[] = {
      {0.6, {3, 4, 5, 17, 40, 41, 77}, false},
      {0.0, {1, 2, 9, 10, 11, 12, 50}, false},
      {0.9, {}, true},
      {-0.5, {20, 21}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "smooth=" << c.smooth);
    const std::vector<double> all = wiggly(90, c.smooth);
    std::vector<double> t, x;
    for (int i = 0; i < 90; ++i) {
      bool gone = false;
      for (int m : c.missing) gone = gone || m == i;
      if (gone) continue;
      t.push_back(c.uneven ? i + 0.45 * std::sin(1.7 * i) : 1950 + i);
      x.push_back(all[std::size_t(i)]);
    }
    const Ar1Persistence p = estimate_ar1_persistence(t.data(), x.data(), int(x.size()));
    // A search of its own: every 2e-5 over the range, then every 1e-8 around.
    double best = -kMaxPersistence, best_s = squares(t, x, best);
    for (double a = -kMaxPersistence; a <= kMaxPersistence; a += 2e-5) {
      const double s = squares(t, x, a);
      if (s < best_s) best = a, best_s = s;
    }
    for (double a = best - 2e-5; a <= best + 2e-5; a += 1e-8) {
      const double s = squares(t, x, a);
      if (s < best_s) best = a, best_s = s;
    }
    EXPECT_NEAR(p.fitted, best, 1e-6);
    EXPECT_LE(squares(t, x, p.fitted), best_s * (1 + 1e-12));
    const double n = double(x.size());
    EXPECT_NEAR(p.corrected, std::fmax(0.0, std::fmin(kMaxPersistence, (n * best + 1) / (n - 3))),
                2e-6);
  }
}

TEST(Ar1Persistence, Edges) {
  const double nan = std::nan("");
  struct Case {
    const char* what;
    std::vector<double> t, x;
    double corrected;  // nan: not a number
  } const kCases[] = {
      {"three values", {1, 2, 3}, {1, 2, 1}, nan},
      {"no time between first and last", {5, 5, 5, 5, 5}, {1, 2, 1, 2, 3}, nan},
      // Alternating values: a = -1 up to the mean's effect, far below -1/n.
      {"anti-persistent", {1, 2, 3, 4, 5, 6, 7, 8}, {1, -1, 1, -1, 1, -1, 1, -1}, 0},
      // A straight line: the least-squares a is near 1 and the correction
      // passes the largest coefficient.
      {"a trend",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
       kMaxPersistence},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const Ar1Persistence p = estimate_ar1_persistence(c.t.data(), c.x.data(), int(c.x.size()));
    if (std::isnan(c.corrected)) {
      EXPECT_TRUE(std::isnan(p.corrected));
      EXPECT_TRUE(std::isnan(p.tau));
      continue;
    }
    EXPECT_EQ(p.corrected, c.corrected);
    if (c.corrected == 0) {
      EXPECT_EQ(p.tau, 0.0);
    }
  }
  EXPECT_EQ(ar1_correlation(0, 1), 0.0);
  EXPECT_EQ(ar1_correlation(2, 1), std::exp(-0.5));
  EXPECT_TRUE(std::isnan(ar1_correlation(nan, 1)));
}

}  // namespace
}  // namespace tarven
