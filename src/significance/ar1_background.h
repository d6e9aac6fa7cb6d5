// The AR(1) background of a band grid: per band, the R-square that the
// band's fitted wave takes on average from an AR(1) series at the
// station's own times (gaps included), relative to white noise.
//
// For values x at times t_1 < ... < t_n from a stationary AR(1) process of
// persistence time tau (covariance exp(-|t_i - t_j| / tau) of unit
// variance), the band's fit of a cosine and a sine of frequency f with a
// mean takes the share Q = x' P x of the centred sum of squares, P the
// projection on the centred span of the two waves.  With q an orthonormal
// basis of that span (two vectors, or one where the sine vanishes at the
// times, as at the Nyquist band of whole-numbered times), E[Q] = sum of
// q' Sigma q, which the recursion F_i = q_i + exp(-(t_i - t_{i-1}) / tau)
// F_{i-1} gives in one pass:
//     q' Sigma q = sum q_i^2 + 2 sum q_i exp(-(t_i - t_{i-1}) / tau) F_{i-1}.
// The band's level is b = (2 / dim) E[Q]: per two degrees of freedom, so a
// one-term band continues the curve; white noise gives every band b = 2.
// The ratio of a band is b over the mean of b over the Fourier bands j /
// NDATA (j = 1 .. NDATA/2): 1 for every band of white noise, and the mean
// over the Fourier bands is 1 for every persistence.  For an evenly spaced
// series without gaps it is close to the AR(1) spectrum (1 - rho^2) / (1 -
// 2 rho cos(2 pi f) + rho^2) over its mean; with gaps it also carries what
// the gaps spread from one frequency to the others.
#pragma once

#include <vector>

namespace tarven {

class Ar1Background {
 public:
  // The background of bands at the frequencies band_frequency (cycles per
  // time unit) for values at the n rising times t, of a series of NDATA
  // entries; keep_bases holds the bands' bases for repeated calls of
  // ratios (when they take at most kMaxKeptValues values).
  Ar1Background(std::vector<double> t, std::vector<double> band_frequency, int NDATA,
                bool keep_bases = false);

  // Per band, its ratio for the persistence time tau (0: white noise, every
  // ratio exactly 1); not-a-number for a band whose waves are constant at
  // the times, and for all bands when tau > 0 and no Fourier band has a
  // ratio.
  std::vector<double> ratios(double tau) const;

  // The number of Fourier bands, M = NDATA / 2.
  int fourier_bands() const { return int(fourier_.size()); }

  // The most values the kept bases may take (128 MiB of doubles).
  static constexpr std::size_t kMaxKeptValues = std::size_t(1) << 24;

 private:
  // The orthonormal basis of one band: dim vectors of n values, the two
  // interleaved (value i of vector v at [2 i + v]).
  struct Basis {
    int dim = 0;
    std::vector<double> q;
  };
  // The basis of the wave of frequency f at the times.
  Basis basis(double f) const;
  // The basis of band k of frequency: the kept one, or one made in scratch.
  const Basis& basis_of(const std::vector<Basis>& kept, const std::vector<double>& frequency,
                        std::size_t k, Basis& scratch) const;
  // The levels (2 / dim) sum of q' Sigma q of the C bases b for the decay
  // factors, into out.
  template <int C>
  void block_levels(const Basis* const* b, const std::vector<double>& decay, double* out) const;
  // The levels of the bands of frequency (their kept bases or new ones).
  std::vector<double> levels(const std::vector<Basis>& kept, const std::vector<double>& frequency,
                             const std::vector<double>& decay) const;

  std::vector<double> t_;
  std::vector<double> bands_, fourier_;           // frequencies
  std::vector<Basis> kept_bands_, kept_fourier_;  // when kept
  bool kept_ = false;
};

}  // namespace tarven
