// AR(1) surrogate series at a station's times, each from its own stream.
#include "significance/ar1_surrogates.h"

#include <cmath>
#include <random>

namespace tarven {
namespace {

// One step of splitmix64: the next state's output for the state x.
std::uint64_t splitmix64(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// A uniform deviate in [0, 1) from the top 53 bits of one draw.
double uniform(std::mt19937_64& g) { return double(g() >> 11) * 0x1.0p-53; }

}  // namespace

std::uint64_t surrogate_stream(std::uint64_t seed, INT IVAR, INT IDNUM, INT MONTH, INT k) {
  std::uint64_t h = splitmix64(seed);
  for (INT part : {IVAR, IDNUM, MONTH, k}) h = splitmix64(h ^ std::uint64_t(std::uint32_t(part)));
  return h;
}

void ar1_surrogate(std::uint64_t stream, const double* t, int n, double tau, double* x) {
  std::mt19937_64 g(stream);
  const double two_pi = 2 * std::acos(-1.0);
  double spare = 0;
  bool have_spare = false;
  auto normal = [&] {
    if (have_spare) {
      have_spare = false;
      return spare;
    }
    const double u1 = 1 - uniform(g), u2 = uniform(g);  // u1 in (0, 1]
    const double radius = std::sqrt(-2 * std::log(u1));
    spare = radius * std::sin(two_pi * u2);
    have_spare = true;
    return radius * std::cos(two_pi * u2);
  };
  for (int i = 0; i < n; ++i) {
    const double z = normal();
    if (i == 0) {
      x[i] = z;
      continue;
    }
    const double dt = t[i] - t[i - 1] > 0 ? t[i] - t[i - 1] : 0;
    const double a = tau > 0 ? std::exp(-dt / tau) : 0;
    x[i] = a * x[i - 1] + std::sqrt(1 - a * a) * z;
  }
}

}  // namespace tarven
