// The AR(1) background of a band grid: white noise, the expected share of
// a band against the trace written out with the covariance matrix, the
// Nyquist band, and the AR(1) spectrum of a series without gaps.
#include "significance/ar1_background.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tarven {
namespace {

const double kPi = std::acos(-1.0);

// The years 1901 .. 1900 + n without the missing ones.
std::vector<double> years(int n, const std::vector<int>& missing) {
  std::vector<double> t;
  for (int i = 1; i <= n; ++i) {
    bool gone = false;
    for (int m : missing) gone = gone || m == i;
    if (!gone) t.push_back(1900 + i);
  }
  return t;
}

// (2 / dim) E[x' P x] for the covariance exp(-|t_i - t_j| / tau), P the
// projection on the centred cosine and sine of frequency f: with X their
// centred columns, trace((X'X)^-1 X' Sigma X) by the 2x2 inverse, or for a
// sine that vanishes at the times c' Sigma c / c'c doubled.
double dense_level(const std::vector<double>& t, double tau, double f) {
  const std::size_t n = t.size();
  std::vector<double> c(n), s(n);
  double mc = 0, ms = 0;
  for (std::size_t i = 0; i < n; ++i) {
    c[i] = std::cos(2 * kPi * f * t[i]);
    s[i] = std::sin(2 * kPi * f * t[i]);
    mc += c[i] / double(n);
    ms += s[i] / double(n);
  }
  for (std::size_t i = 0; i < n; ++i) c[i] -= mc, s[i] -= ms;
  auto sigma = [&](std::size_t i, std::size_t j) {
    return tau > 0 ? std::exp(-std::fabs(t[i] - t[j]) / tau) : (i == j ? 1.0 : 0.0);
  };
  double cc = 0, ss = 0, cs = 0, ScSc = 0, SsSs = 0, ScSs = 0;
  for (std::size_t i = 0; i < n; ++i) {
    cc += c[i] * c[i], ss += s[i] * s[i], cs += c[i] * s[i];
    for (std::size_t j = 0; j < n; ++j) {
      const double v = sigma(i, j);
      ScSc += c[i] * v * c[j], SsSs += s[i] * v * s[j], ScSs += c[i] * v * s[j];
    }
  }
  if (ss < 1e-9 * double(n)) return 2 * ScSc / cc;
  const double det = cc * ss - cs * cs;
  return (ss * ScSc - 2 * cs * ScSs + cc * SsSs) / det;
}

TEST(Ar1Background, WhiteNoiseIsOneAtEveryBand) {
  const std::vector<double> t = years(40, {3, 4, 20});
  std::vector<double> f;
  for (int k = 1; k <= 20; ++k) f.push_back(k / 40.0);  // up to the Nyquist band
  const std::vector<double> r = Ar1Background(t, f, 40).ratios(0);
  for (double v : r) EXPECT_EQ(v, 1.0);
  // Every other year: the Nyquist wave is constant at the times, no band.
  const std::vector<double> even = {1902, 1904, 1906, 1908, 1910, 1912};
  const std::vector<double> nyquist = Ar1Background(even, {0.5, 0.25}, 12).ratios(0);
  EXPECT_TRUE(std::isnan(nyquist[0]));
  EXPECT_EQ(nyquist[1], 1.0);
}

TEST(Ar1Background, IsTheExpectedShareOverItsMeanAtTheFourierBands) {
  struct Case {
    int n;
    std::vector<int> missing;
    double tau;
    std::vector<double> bands;  // BAND values
  } const kCases[] = {
      {30, {}, 2.0, {0.5, 1, 3.5, 7, 15}},
      {30, {2, 3, 11, 12, 13, 29}, 2.0, {1, 2, 7.25, 14, 15}},
      {41, {5, 6, 7, 8}, 0.7, {1, 10, 20, 20.5}},
      {24, {1, 24}, 40.0, {0.25, 1, 12}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "n=" << c.n << " tau=" << c.tau);
    const std::vector<double> t = years(c.n, c.missing);
    std::vector<double> f;
    for (double b : c.bands) f.push_back(b / c.n);
    double mean = 0;
    for (int j = 1; j <= c.n / 2; ++j) mean += dense_level(t, c.tau, double(j) / c.n);
    mean /= c.n / 2;
    for (bool keep : {false, true}) {
      const std::vector<double> r = Ar1Background(t, f, c.n, keep).ratios(c.tau);
      ASSERT_EQ(r.size(), f.size());
      for (std::size_t k = 0; k < f.size(); ++k)
        EXPECT_NEAR(r[k], dense_level(t, c.tau, f[k]) / mean, 1e-10) << "band " << c.bands[k];
    }
  }
}

TEST(Ar1Background, WithoutGapsFollowsTheAr1Spectrum) {
  // 400 whole years, rho = exp(-1 / tau): the expected shares follow
  // (1 - rho^2) / (1 - 2 rho cos(2 pi f) + rho^2) over its mean at the
  // Fourier bands, up to the end effects of a finite series (the mean
  // removed, the series' start): within 2% for rho 0.6 away from the
  // lowest bands.
  const int n = 400;
  const double tau = -1 / std::log(0.6), rho = 0.6;
  const std::vector<double> t = years(n, {});
  std::vector<double> f;
  for (int k = 1; k <= n / 2; ++k) f.push_back(double(k) / n);
  const std::vector<double> r = Ar1Background(t, f, n).ratios(tau);
  auto spectrum = [&](double x) {
    return (1 - rho * rho) / (1 - 2 * rho * std::cos(2 * kPi * x) + rho * rho);
  };
  double mean = 0;
  for (double x : f) mean += spectrum(x) / double(f.size());
  double mean_ratio = 0;
  for (std::size_t k = 0; k < f.size(); ++k) {
    mean_ratio += r[k] / double(f.size());
    if (k >= 4) {
      EXPECT_NEAR(r[k], spectrum(f[k]) / mean, 0.02 * spectrum(f[k]) / mean) << k + 1;
    }
  }
  EXPECT_NEAR(mean_ratio, 1.0, 1e-12);
}

}  // namespace
}  // namespace tarven
