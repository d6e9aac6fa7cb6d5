// The persistence of a series with gaps: the first-order autoregressive
// (AR(1)) model with the time-dependent coefficient exp(-dt / tau), fitted
// by least squares on the actual times and corrected for the bias that the
// series length gives the estimate.
//
// The model (Robinson 1977; Mudelsee 2002, "TAUEST", Computers &
// Geosciences 28, 69-72) of values x_i at rising times t_i, i = 1 .. n, is
//     x_i = exp(-(t_i - t_{i-1}) / tau) x_{i-1} + e_i,
// tau >= 0 the persistence time.  With d the mean spacing (t_n - t_1)/(n - 1)
// and a = exp(-d / tau), the coefficient of lag i is a^(d_i), d_i = (t_i -
// t_{i-1}) / d.  The estimate minimises S(a) = sum over i = 2 .. n of
// (y_i - a^(d_i) y_{i-1})^2 for the values y less their mean, over
// -kMaxPersistence <= a <= kMaxPersistence, where a^(d_i) means sign(a)
// |a|^(d_i) for a < 0: an anti-persistent continuation that lets the
// estimate of a series without persistence fall on either side of zero, so
// that the bias correction can centre it there.  For evenly spaced values S
// is the quadratic whose minimum is sum y_i y_{i-1} / sum y_{i-1}^2.
//
// The least-squares estimate with an estimated mean is biased low by about
// (1 + 3a) / n for n values (Marriott & Pope 1954; Kendall 1954), and the
// corrected estimate is a' = (n a + 1) / (n - 3), applied to the coefficient
// a of the mean spacing as TAUEST does; a' is then kept within 0 (no
// persistence: white noise) and kMaxPersistence.
#pragma once

#include <vector>

namespace tarven {

// The largest coefficient a of the mean spacing the estimate takes.
inline constexpr double kMaxPersistence = 0.9999;

// The persistence of one series.  All values are not-a-number when the
// series has fewer than four values or no time between its first and last.
struct Ar1Persistence {
  double fitted = 0;        // the least-squares a of the mean spacing, before the correction
  double corrected = 0;     // a' after the bias correction, 0 to kMaxPersistence
  double tau = 0;           // the persistence time -spacing / ln a', 0 for a' = 0
  double mean_spacing = 0;  // d, the mean time between neighbouring values
};

// The least-squares fit of one set of times to any values at them: the lags
// are grouped by their length once, so that each fit costs one pass over
// the values and a search over a few terms.
class Ar1Fit {
 public:
  // The fit for the n rising times t.
  Ar1Fit(const double* t, int n);

  // The persistence of the values x at the times, bias-corrected.
  Ar1Persistence operator()(const double* x) const;

 private:
  int n_ = 0;
  double mean_spacing_ = 0;
  std::vector<int> lag_group_;        // per lag i = 1 .. n-1: its group
  std::vector<double> group_length_;  // per group: d_i in mean spacings
};

// The persistence of the n values x at the rising times t.
Ar1Persistence estimate_ar1_persistence(const double* t, const double* x, int n);

// The lag-one autocorrelation exp(-spacing / tau) of a persistence time:
// 0 for tau = 0, not-a-number for a not-a-number tau.
double ar1_correlation(double tau, double spacing);

}  // namespace tarven
