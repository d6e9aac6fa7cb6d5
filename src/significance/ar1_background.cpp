// The AR(1) background of a band grid at the station's times (see the
// header for the expected share of a band and its ratio to white noise).
#include "significance/ar1_background.h"

#include <cmath>
#include <limits>

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kTwoPi = 2 * std::acos(-1.0);

// A vector whose square norm after the projections is below this share of
// n is taken as lying in the span already (a sine at the Nyquist band of
// whole-numbered times is zero up to rounding; a true wave keeps about n/2).
constexpr double kRankShare = 1e-9;

// Removes from v its components along the mean and along the unit vector
// u (when given), twice for accuracy; returns the square norm left.
double orthogonalise(std::vector<double>& v, const std::vector<double>* u) {
  const std::size_t n = v.size();
  for (int pass = 0; pass < 2; ++pass) {
    double mean = 0;
    for (double x : v) mean += x;
    mean /= double(n);
    for (double& x : v) x -= mean;
    if (u) {
      double dot = 0;
      for (std::size_t i = 0; i < n; ++i) dot += v[i] * (*u)[i];
      for (std::size_t i = 0; i < n; ++i) v[i] -= dot * (*u)[i];
    }
  }
  double norm = 0;
  for (double x : v) norm += x * x;
  return norm;
}

}  // namespace

Ar1Background::Ar1Background(std::vector<double> t, std::vector<double> band_frequency, int NDATA,
                             bool keep_bases)
    : t_(std::move(t)), bands_(std::move(band_frequency)) {
  for (int j = 1; j <= NDATA / 2; ++j) fourier_.push_back(double(j) / double(NDATA));
  const std::size_t values = (bands_.size() + fourier_.size()) * 2 * t_.size();
  if (keep_bases && values <= kMaxKeptValues) {
    kept_ = true;
    for (double f : bands_) kept_bands_.push_back(basis(f));
    for (double f : fourier_) kept_fourier_.push_back(basis(f));
  }
}

Ar1Background::Basis Ar1Background::basis(double f) const {
  const std::size_t n = t_.size();
  Basis b;
  if (n < 2 || !std::isfinite(f)) return b;
  std::vector<double> c(n), s(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double angle = kTwoPi * f * (t_[i] - t_[0]);
    c[i] = std::cos(angle);
    s[i] = std::sin(angle);
  }
  std::vector<std::vector<double>> kept;
  for (std::vector<double>* v : {&c, &s}) {
    const double norm = orthogonalise(*v, kept.empty() ? nullptr : &kept[0]);
    if (!(norm > kRankShare * double(n))) continue;
    const double scale = 1 / std::sqrt(norm);
    for (double& x : *v) x *= scale;
    kept.push_back(*v);
  }
  b.dim = int(kept.size());
  b.q.assign(2 * n, 0.0);
  for (std::size_t v = 0; v < kept.size(); ++v)
    for (std::size_t i = 0; i < n; ++i) b.q[2 * i + v] = kept[v][i];
  return b;
}

const Ar1Background::Basis& Ar1Background::basis_of(const std::vector<Basis>& kept,
                                                    const std::vector<double>& frequency,
                                                    std::size_t k, Basis& scratch) const {
  if (kept_) return kept[k];
  scratch = basis(frequency[k]);
  return scratch;
}

// The levels (2 / dim) sum of q' Sigma q of C bases side by side, by the
// one-pass recursion over the decay factors exp(-(t_i - t_{i-1}) / tau):
// the recursions are independent, so the processor overlaps them, and each
// is the same sum in the same order as alone (the second vector of a
// one-term band is zero).
template <int C>
void Ar1Background::block_levels(const Basis* const* b, const std::vector<double>& decay,
                                 double* out) const {
  const std::size_t n = t_.size();
  const double* q[C];
  double F[2 * C], s[2 * C];
  for (int j = 0; j < C; ++j) {
    q[j] = b[j]->q.data();
    for (int v = 0; v < 2; ++v) {
      F[2 * j + v] = q[j][v];
      s[2 * j + v] = q[j][v] * q[j][v];
    }
  }
  for (std::size_t i = 1; i < n; ++i) {
    const double e = decay[i];
#pragma GCC unroll 8
    for (int c = 0; c < 2 * C; ++c) {
      const double x = q[c / 2][2 * i + std::size_t(c % 2)];
      s[c] += x * (x + 2 * e * F[c]);
      F[c] = x + e * F[c];
    }
  }
  for (int j = 0; j < C; ++j)
    out[j] = b[j]->dim == 0 ? kNaN : (2.0 / b[j]->dim) * (s[2 * j] + s[2 * j + 1]);
}

std::vector<double> Ar1Background::levels(const std::vector<Basis>& kept,
                                          const std::vector<double>& frequency,
                                          const std::vector<double>& decay) const {
  constexpr int kBlock = 4;
  std::vector<double> out(frequency.size());
  Basis scratch[kBlock];
  const Basis* block[kBlock];
  std::size_t k = 0;
  for (; k + kBlock <= frequency.size(); k += kBlock) {
    for (int j = 0; j < kBlock; ++j) block[j] = &basis_of(kept, frequency, k + j, scratch[j]);
    block_levels<kBlock>(block, decay, &out[k]);
  }
  for (; k < frequency.size(); ++k) {
    block[0] = &basis_of(kept, frequency, k, scratch[0]);
    block_levels<1>(block, decay, &out[k]);
  }
  return out;
}

std::vector<double> Ar1Background::ratios(double tau) const {
  std::vector<double> r(bands_.size(), kNaN);
  if (std::isnan(tau) || t_.size() < 2) return r;
  Basis scratch;
  if (tau == 0) {  // white noise: every band that has a wave is at 1
    for (std::size_t k = 0; k < bands_.size(); ++k)
      if (basis_of(kept_bands_, bands_, k, scratch).dim > 0) r[k] = 1;
    return r;
  }
  std::vector<double> decay(t_.size(), 0.0);
  for (std::size_t i = 1; i < t_.size(); ++i) decay[i] = std::exp(-(t_[i] - t_[i - 1]) / tau);
  double sum = 0;
  int count = 0;
  for (double b : levels(kept_fourier_, fourier_, decay)) {
    if (std::isnan(b)) continue;
    sum += b;
    ++count;
  }
  if (count == 0) return r;
  const double mean = sum / count;
  const std::vector<double> level = levels(kept_bands_, bands_, decay);
  for (std::size_t k = 0; k < bands_.size(); ++k) r[k] = level[k] / mean;
  return r;
}

}  // namespace tarven
