// AR(1) surrogate series: the values an AR(1) process of a given
// persistence time takes at a station's times, each surrogate from a
// random stream of its own.
#pragma once

#include <cstdint>

#include "tarven/kinds.h"

namespace tarven {

// The seed of a run's surrogates when none is given.
inline constexpr std::uint64_t kDefaultSeed = 1;

// The most surrogates a station may have.
inline constexpr std::uint64_t kMostSurrogates = 1000000;

// The seed of the random stream of surrogate k of one station and month:
// the run's seed, the variable, the station number, the month and k mixed
// by splitmix64 (Steele, Lea & Flood 2014), so that every surrogate has a
// stream of its own whichever process or thread draws it.
std::uint64_t surrogate_stream(std::uint64_t seed, INT IVAR, INT IDNUM, INT MONTH, INT k);

// Fills x with the n values of a unit-variance AR(1) process of persistence
// time tau at the rising times t: x_1 = z_1 and x_i = a_i x_{i-1} + sqrt(1 -
// a_i^2) z_i with a_i = exp(-(t_i - t_{i-1}) / tau) (0 for tau = 0), the z
// standard normal deviates (Box-Muller) of a std::mt19937_64 seeded by stream.
void ar1_surrogate(std::uint64_t stream, const double* t, int n, double tau, double* x);

}  // namespace tarven
