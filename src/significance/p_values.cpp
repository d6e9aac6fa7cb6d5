// Probabilities of the harmonic fit: the F-test of one band, its
// continuation against an AR(1) background, and Fisher's exact test of the
// largest R-square.
#include "significance/p_values.h"

#include <quadmath.h>

#include <cmath>
#include <limits>

namespace tarven {
namespace {

using Quad = __float128;

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Unit roundoff of the 113-bit significand.
const Quad kQuadEps = ldexpq(1, -113);

// Largest absolute error estimate of the alternating sum that is accepted;
// ten times below the absolute accuracy promised.
const Quad kAbsTarget = 1e-13;

// Largest relative error estimate that is accepted; ten times below the
// relative accuracy promised for small p-values.
const Quad kRelTarget = 1e-10;

// A term below this share of the partial sum, once the terms fall, ends the sum.
const Quad kNegligible = 1e-30;

// The upper bound (1 - (1 - x)^(m - 1))^m of P(g <= x): the spacings of m
// uniform shares of a whole are negatively associated, so the chance that
// all stay at or below x is at most the product of their single chances.
Quad all_at_most_bound(Quad x, INT M) {
  const Quad one_share = -expm1q(Quad(M - 1) * log1pq(-x));
  return expq(Quad(M) * logq(one_share));
}

}  // namespace

double f_test_p_value(REAL RSQ, INT NSEL) {
  const long long V = (long long)NSEL - 3;
  if (V <= 0 || std::isnan(RSQ)) return kNaN;
  if (RSQ >= 1) return 0;
  if (RSQ <= 0) return 1;
  return double(std::exp(XREAL(V) / 2 * std::log1p(-XREAL(RSQ))));
}

double ar1_p_value(REAL RSQ, INT NSEL, double ratio) {
  const long long V = (long long)NSEL - 3;
  if (V <= 0 || std::isnan(RSQ) || !(ratio > 0) || std::isinf(ratio)) return kNaN;
  if (RSQ >= 1) return 0;
  if (RSQ <= 0) return 1;
  // log(1 + u / r) = log1p((r - 1)(1 - R)) - log r - log1p(-R): for r = 1
  // the first two terms vanish exactly and what is left is the F-test's.
  const XREAL R = RSQ, r = ratio;
  const XREAL log_ratio = std::log1p((r - 1) * (1 - R)) - std::log(r);
  return double(std::exp(XREAL(V) / 2 * (std::log1p(-R) - log_ratio)));
}

double ar1_level(double p, INT NSEL, double ratio) {
  const long long V = (long long)NSEL - 3;
  if (V <= 0 || !(p > 0 && p < 1) || !(ratio > 0) || std::isinf(ratio)) return kNaN;
  const XREAL u = XREAL(ratio) * std::expm1(-2 * std::log(XREAL(p)) / XREAL(V));
  return double(u / (1 + u));
}

double fisher_p_value(REAL X, INT M) {
  if (std::isnan(X) || M < 2) return kNaN;
  if (X >= 1) return 0;
  const Quad x = X;
  // The largest of M shares of a whole is at least 1/M.
  if (x * Quad(M) <= 1) return 1;

  // The terms C(M, j) (1 - j x)^(M - 1) rise to one top and then fall (their
  // logarithm is concave in j), so once they fall below a negligible share
  // of the partial sum the rest of the alternating sum is smaller still.
  // Each term carries a relative rounding error of at most (2|y| + 2j + 2) eps
  // (y the exponent, 2j roundings of the running binomial) and the J
  // additions add J eps times the sum of the terms' sizes.
  Quad sum = 0, weighted = 0, sizes = 0, tail = 0, previous = 0;
  INT J = 0;
  Quad binomial = 1;
  for (INT j = 1; j <= M; ++j) {
    const Quad jx = Quad(j) * x;  // exact: 24 + 31 bits
    if (jx >= 1) break;
    binomial = binomial * Quad(M - j + 1) / Quad(j);
    const Quad y = Quad(M - 1) * log1pq(-jx);
    const Quad term = binomial * expq(y);
    sum += (j % 2 == 1) ? term : -term;
    weighted += term * (2 * fabsq(y) + Quad(2 * j + 2));
    sizes += term;
    J = j;
    if (j > 1 && term < previous && term <= kNegligible * fabsq(sum)) {
      tail = term;
      break;
    }
    previous = term;
  }
  const Quad error = 2 * kQuadEps * (weighted + Quad(J) * sizes) + tail;
  if (error <= kAbsTarget && error <= kRelTarget * fabsq(sum)) {
    if (sum < 0) return 0;
    if (sum > 1) return 1;
    return double(sum);
  }
  // The sum has cancelled too far: p is then within the bound of 1.
  if (all_at_most_bound(x, M) <= kAbsTarget) return 1;
  return kNaN;
}

}  // namespace tarven
