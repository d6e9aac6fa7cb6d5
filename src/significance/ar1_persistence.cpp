// The persistence of a series with gaps: least squares on the AR(1) model
// with the coefficient exp(-dt / tau), bias-corrected (see the header).
#include "significance/ar1_persistence.h"

#include <cmath>
#include <limits>
#include <map>

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Intervals of the coarse search over a; the golden-section search then
// narrows the best interval pair to kTolerance.
constexpr int kGridIntervals = 400;
constexpr double kTolerance = 1e-13;

// The sums of one group of lags of equal length d (in mean spacings):
// B = sum y_i y_{i-1} and C = sum y_{i-1}^2.
struct LagSums {
  double d = 1, B = 0, C = 0;
};

// The coefficient a^d, continued as sign(a) |a|^d below 0.
double coefficient(double a, double d) {
  if (d == 1) return a;
  if (a == 0) return 0;
  return a > 0 ? std::exp(d * std::log(a)) : -std::exp(d * std::log(-a));
}

// S(a) less its constant part sum y_i^2: sum over the groups of
// C c^2 - 2 B c with c = a^d.
double squares(const std::vector<LagSums>& groups, double a) {
  double s = 0;
  for (const LagSums& g : groups) {
    const double c = coefficient(a, g.d);
    s += g.C * c * c - 2 * g.B * c;
  }
  return s;
}

// The a of least squares within -kMaxPersistence .. kMaxPersistence.
double least_squares(const std::vector<LagSums>& groups) {
  double C = 0;
  for (const LagSums& g : groups) C += g.C;
  if (!(C > 0)) return 0;    // constant values: nothing to fit
  if (groups.size() == 1) {  // evenly spaced: the quadratic's minimum
    const double a = groups[0].B / groups[0].C;
    return std::fmax(-kMaxPersistence, std::fmin(kMaxPersistence, a));
  }
  // The coarse search, then golden sections of the interval pair around
  // the best point of the grid.
  const double step = 2 * kMaxPersistence / kGridIntervals;
  int best = 0;
  double best_s = squares(groups, -kMaxPersistence);
  for (int i = 1; i <= kGridIntervals; ++i) {
    const double s = squares(groups, -kMaxPersistence + i * step);
    if (s < best_s) {
      best = i;
      best_s = s;
    }
  }
  double lo = -kMaxPersistence + (best > 0 ? best - 1 : 0) * step;
  double hi = -kMaxPersistence + (best < kGridIntervals ? best + 1 : kGridIntervals) * step;
  const double r = (std::sqrt(5.0) - 1) / 2;
  double x1 = hi - r * (hi - lo), x2 = lo + r * (hi - lo);
  double s1 = squares(groups, x1), s2 = squares(groups, x2);
  while (hi - lo > kTolerance) {
    if (s1 <= s2) {
      hi = x2;
      x2 = x1;
      s2 = s1;
      x1 = hi - r * (hi - lo);
      s1 = squares(groups, x1);
    } else {
      lo = x1;
      x1 = x2;
      s1 = s2;
      x2 = lo + r * (hi - lo);
      s2 = squares(groups, x2);
    }
  }
  const double a = (lo + hi) / 2;
  // The ends of the range are candidates too.
  double pick = a, pick_s = squares(groups, a);
  for (double e : {-kMaxPersistence, kMaxPersistence}) {
    const double s = squares(groups, e);
    if (s < pick_s) {
      pick = e;
      pick_s = s;
    }
  }
  return pick;
}

}  // namespace

Ar1Fit::Ar1Fit(const double* t, int n) : n_(n) {
  if (n < 4) return;
  mean_spacing_ = (t[n - 1] - t[0]) / (n - 1);
  if (!(mean_spacing_ > 0) || !std::isfinite(mean_spacing_)) return;
  std::map<double, int> groups;
  lag_group_.resize(std::size_t(n));
  for (int i = 1; i < n; ++i) {
    const double dt = t[i] - t[i - 1] > 0 ? t[i] - t[i - 1] : 0;
    auto [it, fresh] = groups.try_emplace(dt, int(groups.size()));
    if (fresh) group_length_.push_back(dt / mean_spacing_);
    lag_group_[std::size_t(i)] = it->second;
  }
  // One length only: the values are evenly spaced, one mean spacing apart.
  if (group_length_.size() == 1) group_length_[0] = 1;
}

Ar1Persistence Ar1Fit::operator()(const double* x) const {
  if (group_length_.empty()) return {kNaN, kNaN, kNaN, kNaN};
  Ar1Persistence p;
  double mean = 0;
  for (int i = 0; i < n_; ++i) mean += x[i];
  mean /= n_;
  std::vector<LagSums> sums(group_length_.size());
  for (std::size_t g = 0; g < sums.size(); ++g) sums[g].d = group_length_[g];
  for (int i = 1; i < n_; ++i) {
    LagSums& g = sums[std::size_t(lag_group_[std::size_t(i)])];
    const double y0 = x[i - 1] - mean, y1 = x[i] - mean;
    g.B += y1 * y0;
    g.C += y0 * y0;
  }
  p.mean_spacing = mean_spacing_;
  p.fitted = least_squares(sums);
  const double n = n_;
  p.corrected = std::fmax(0.0, std::fmin(kMaxPersistence, (n * p.fitted + 1) / (n - 3)));
  p.tau = p.corrected > 0 ? -mean_spacing_ / std::log(p.corrected) : 0;
  return p;
}

Ar1Persistence estimate_ar1_persistence(const double* t, const double* x, int n) {
  return Ar1Fit(t, n)(x);
}

double ar1_correlation(double tau, double spacing) {
  if (std::isnan(tau)) return kNaN;
  if (tau == 0) return 0;
  return std::exp(-spacing / tau);
}

}  // namespace tarven
