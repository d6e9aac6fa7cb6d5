// The yardstick of the fast decimal conversions: the field writers on the
// big-integer expansion of a float (big_integer_decimal) rounded by the
// layouts' rule (round_decimal); the floats the checks walk; and the output
// descriptors of the layouts.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "records/decimal.h"
#include "records/fields.h"
#include "records/free_form.h"

namespace tarven::tests {

// The float of the bit pattern bits.
inline REAL float_of(std::uint32_t bits) {
  REAL v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The bit pattern of the float v.
inline std::uint32_t bits_of(REAL v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return bits;
}

// F w.d of a finite v through the big-integer expansion.
inline std::string reference_F(REAL v, int w, int d) {
  std::string s;
  put_F_decimal(s, big_integer_decimal(v), w, d);
  return s;
}

// G w.d of a finite v through the big-integer expansion.
inline std::string reference_G(REAL v, int w, int d) {
  std::string s;
  put_G_decimal(s, big_integer_decimal(v), w, d);
  return s;
}

// The free-form record of a finite v alone through the big-integer
// expansion: F16.8 for 0.1 <= |v| < 10^6, else nine significant digits.
inline std::string reference_free_record(REAL v) {
  std::string s = " ";
  REAL a = std::fabs(v);
  if (a >= 0.1f && a < 1000000.0f) {
    s += reference_F(v, 16, 8);
  } else {
    put_free_exponent(s, big_integer_decimal(v));
  }
  return s;
}

// The value round_decimal(dec, d, false) stands for, in units of 10^-d; none
// when it is 10^18 units or more.
inline std::optional<std::uint64_t> reference_units(const Decimal& dec, int d) {
  Rounded r = round_decimal(dec, d, false);
  if (r.all_zero) return 0;
  const int places = r.exp10 + d;  // digits down to the units' place
  if (places > 18) return std::nullopt;
  std::uint64_t u = 0;
  for (int i = 0; i < places; ++i) u = u * 10 + std::uint64_t(i < r.n ? r.digit[i] : 0);
  return u;
}

// The output descriptors of the system's layouts, F w.d and G w.d (free-form
// reals are the third writer).
struct Descriptor {
  char op;  // 'F' or 'G'
  int w, d;
};
inline constexpr Descriptor kLayoutDescriptors[] = {
    {'F', 14, 4},
    {'F', 13, 7},
    {'F', 13, 5},
    {'F', 8, 1},
    {'F', 7, 0},
    {'F', 11, 1},
    {'F', 10, 8},
    {'F', 10, 5},
    {'G', 14, 8},
    // Beyond the layouts: fields about 20 columns wide, where 10^18 units
    // begin to fit, wider ones, the most decimals of the fixed path and the
    // general path after it.
    {'F', 19, 2},
    {'F', 20, 2},
    {'F', 21, 3},
    {'F', 25, 1},
    {'F', 40, 9},
    {'F', 33, 13},
    {'F', 40, 14},
    {'F', 60, 20},
    {'G', 20, 12},
};

// The field of descriptor c for v, as the record layer writes it.
inline std::string written(const Descriptor& c, REAL v) {
  return c.op == 'F' ? write_F(v, c.w, c.d) : write_G(v, c.w, c.d);
}

// The same field through the big-integer expansion.
inline std::string reference(const Descriptor& c, REAL v) {
  return c.op == 'F' ? reference_F(v, c.w, c.d) : reference_G(v, c.w, c.d);
}

// A sample of the finite floats of both signs: a stride over every bit
// pattern, random patterns, the floats of few significant bits at every
// exponent, both ends of every binade, the neighbours of the powers of ten,
// and zeros, the smallest and the largest.
inline std::vector<REAL> sample_floats(std::uint32_t stride, int random_count, unsigned seed) {
  std::vector<REAL> v;
  auto add = [&](std::uint32_t bits) {
    REAL x = float_of(bits);
    if (std::isfinite(x)) v.push_back(x);
  };
  for (std::uint64_t b = 0; b < 0x7f800000u; b += stride) add(std::uint32_t(b));
  std::mt19937 gen(seed);
  for (int i = 0; i < random_count; ++i) add(std::uint32_t(gen()));
  for (std::uint32_t e = 0; e < 255; ++e) {
    for (std::uint32_t top = 0; top < 128; ++top) {
      add((e << 23) | (top << 16));        // seven leading fraction bits
      add((e << 23) | top);                // seven trailing fraction bits
      add((e << 23) | (0x7fffffu - top));  // a binade's top end
    }
  }
  for (int k = -45; k <= 38; ++k) {
    std::uint32_t near = bits_of(REAL(std::pow(10.0L, k)));
    for (std::uint32_t j = 0; j < 9; ++j) add(near - 4 + j);
  }
  for (std::uint32_t b : {0u, 1u, 2u, 0x7fffffu, 0x800000u, 0x7f7fffffu, 0x3f800000u}) add(b);
  const std::size_t positive = v.size();
  for (std::size_t i = 0; i < positive; i += 3) v.push_back(-v[i]);
  v.push_back(-0.0f);
  return v;
}

}  // namespace tarven::tests
