// The fast exact conversions of a float: the 18 significant digits of
// to_decimal and the fixed form of fixed_decimal, with 64- and 128-bit
// integers (docs/dev/decimal-output.md gives the argument); and the rounding of
// a decimal form by the layouts' tie rule.
#include "records/decimal.h"

#include <array>
#include <cmath>
#include <cstring>

namespace tarven {
namespace {

using u64 = std::uint64_t;
using u128 = unsigned __int128;

constexpr u64 kTen17 = 100000000000000000u;
constexpr u64 kTen18 = 1000000000000000000u;

// 10^k for k = 0 to 38, every power of ten below 2^128.
constexpr std::array<u128, 39> kTens = [] {
  std::array<u128, 39> t{};
  t[0] = 1;
  for (std::size_t k = 1; k < t.size(); ++k) t[k] = t[k - 1] * 10;
  return t;
}();

// A float as m x 2^e with m a whole number below 2^24 (zero for a zero).
struct Binary {
  std::uint32_t m;
  int e;
};

// The significand and exponent of |value| read from its bits.
Binary binary_of(REAL value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  const std::uint32_t biased = (bits >> 23) & 0xffu;
  const std::uint32_t fraction = bits & 0x7fffffu;
  if (biased == 0) return {fraction, -149};
  return {fraction | 0x800000u, int(biased) - 150};
}

// Where a fraction lies against one half.
enum class Part { zero, below_half, half, above_half };

// A positive number y as its whole part q and the place of its fraction.
struct Split {
  u64 q;
  Part part;
};

// Powers of five 5^k for k = 0 to kMaxFive in three 64-bit words, least
// significant first (5^66 is below 2^154).
constexpr int kMaxFive = 66;
using Words = std::array<u64, 4>;
constexpr std::array<Words, kMaxFive + 1> kFives = [] {
  std::array<Words, kMaxFive + 1> f{};
  f[0] = {1, 0, 0, 0};
  for (int k = 1; k <= kMaxFive; ++k) {
    u128 carry = 0;
    for (int i = 0; i < 4; ++i) {
      u128 p = u128(f[k - 1][i]) * 5 + carry;
      f[k][i] = u64(p);
      carry = p >> 64;
    }
  }
  return f;
}();

// Bit b of the four-word number w.
bool bit_of(const Words& w, int b) { return (w[b / 64] >> (b % 64)) & 1u; }

// True when a bit of w below bit b is set.
bool any_below(const Words& w, int b) {
  for (int i = 0; i < b / 64; ++i)
    if (w[i]) return true;
  return b % 64 != 0 && (w[b / 64] & ((u64(1) << (b % 64)) - 1)) != 0;
}

// m x 2^e x 10^k split into its whole part and fraction, for a k that makes
// the whole part less than 2^64.
Split scaled(Binary b, int k) {
  if (k < 0) {
    // m x 2^e x 10^k = (m x 2^e) / 10^-k, where m x 2^e is a whole number
    // below 2^128 (k < 0 only for values of 10^18 and more, so e > 0).
    const u128 whole = u128(b.m) << b.e;
    const u128 ten = kTens[std::size_t(-k)];
    const u128 r = whole % ten;
    const u128 half = ten / 2;
    return {u64(whole / ten), r == 0      ? Part::zero
                              : r < half  ? Part::below_half
                              : r == half ? Part::half
                                          : Part::above_half};
  }
  // m x 5^k, a whole number below 2^24 x 2^154, shifted by e + k bits.
  Words p{};
  u128 carry = 0;
  for (int i = 0; i < 4; ++i) {
    u128 t = u128(kFives[std::size_t(k)][i]) * b.m + carry;
    p[i] = u64(t);
    carry = t >> 64;
  }
  const int shift = -(b.e + k);
  if (shift <= 0) return {p[0] << -shift, Part::zero};
  const int i = shift / 64, s = shift % 64;
  u64 q = p[i] >> s;
  if (s != 0 && i < 3) q |= p[i + 1] << (64 - s);
  const bool half_bit = bit_of(p, shift - 1), lower = any_below(p, shift - 1);
  return {q, half_bit ? (lower ? Part::above_half : Part::half)
                      : (lower ? Part::below_half : Part::zero)};
}

// The whole part and fraction of y / 10 from those of y.
Split tenth(Split y) {
  const u64 r = y.q % 10;
  Part part = r > 5   ? Part::above_half
              : r < 5 ? (r == 0 && y.part == Part::zero ? Part::zero : Part::below_half)
                      : (y.part == Part::zero ? Part::half : Part::above_half);
  return {y.q / 10, part};
}

}  // namespace

// The 18 significant digits of |value| from y = |value| x 10^k in [10^17, 10^18).
Decimal to_decimal(REAL value) {
  Decimal d;
  d.negative = std::signbit(value);
  const Binary b = binary_of(value);
  if (b.m == 0) return d;

  // |value| lies in [2^(t-1), 2^t) with t = e + bit length of m, so its
  // decimal exponent K (|value| in [10^(K-1), 10^K)) is guess or guess + 1:
  // floor(n x 78913 / 2^18) is floor(n log10 2) for |n| <= 1650.
  const int t = b.e + 32 - __builtin_clz(b.m);
  const int guess = (((t - 1) * 78913) >> 18) + 1;
  // y = |value| x 10^(18 - guess) lies in [10^17, 10^19).
  int k = 18 - guess;
  Split y = scaled(b, k);
  if (y.q >= kTen18) {
    y = tenth(y);
    --k;
  }
  // Round half to even at the 18th digit.
  u64 q = y.q;
  if (y.part == Part::above_half || (y.part == Part::half && (q & 1))) ++q;
  d.exp10 = 18 - k;
  // The carry to 10^18 needs a float less than 5 x 10^-19 (relatively) below
  // a power of ten; the nearest comes 1.8 x 10^-10 below, so no float takes
  // it, yet it is kept for completeness.
  if (q == kTen18) {
    q = kTen17;
    ++d.exp10;
  }
  d.dropped_nonzero = y.part != Part::zero;
  for (int i = 17; i >= 0; --i) {
    d.digit[i] = char(q % 10);
    q /= 10;
  }
  d.n = 18;
  while (d.n > 0 && d.digit[d.n - 1] == 0) --d.n;
  return d;
}

// |value| x 10^d rounded once: up only when the remainder exceeds one half.
FixedDecimal fixed_decimal(REAL value, int d) {
  FixedDecimal f;
  f.negative = std::signbit(value);
  const Binary b = binary_of(value);
  if (b.m == 0) return f;
  // |value| x 10^d = m x 10^d x 2^e with m x 10^d below 2^24 x 10^13 < 2^68.
  const u128 p = u128(b.m) * kTens[std::size_t(d)];
  u128 units = 0;
  if (b.e >= 0) {
    // A whole number; from e = 60 on it is at least 2^60 > 10^18.
    if (b.e >= 60) {
      f.beyond = true;
      return f;
    }
    units = p << b.e;
  } else {
    // p / 2^s rounded: up when the remainder exceeds half of 2^s.  From
    // s = 69 on, p < 2^68 is below half of 2^s and the result is zero.
    const int s = -b.e;
    if (s > 68) return f;
    const u128 rem = p & ((u128(1) << s) - 1);
    units = (p >> s) + (rem > (u128(1) << (s - 1)) ? 1 : 0);
  }
  if (units >= kTen18) {
    f.beyond = true;
  } else {
    f.units = u64(units);
  }
  return f;
}

// d rounded to places decimals or significant digits by the layouts' tie rule.
Rounded round_decimal(const Decimal& d, int places, bool significant) {
  Rounded r;
  // Number of digits kept, counted from the first significant digit.
  int keep = significant ? places : d.exp10 + places;
  r.exp10 = d.exp10;
  if (keep <= 0 || d.n == 0) {
    // Nothing significant survives: the first dropped digit is an implied
    // zero (or the rounding digit is the first digit, below 10^-places).
    if (keep == 0 && d.n > 0) {
      bool later = d.n > 1 || d.dropped_nonzero;
      if (d.digit[0] > 5 || (d.digit[0] == 5 && later)) {
        r.digit[0] = 1;
        r.n = 1;
        r.exp10 = d.exp10 + 1;
        r.all_zero = false;
      }
    }
    return r;
  }
  r.n = keep < 64 ? keep : 64;
  for (int i = 0; i < r.n; ++i) r.digit[i] = i < d.n ? d.digit[i] : 0;
  if (keep < d.n) {
    bool later = d.dropped_nonzero;
    for (int i = keep + 1; i < d.n; ++i) later = later || d.digit[i] != 0;
    char next = d.digit[keep];
    if (next > 5 || (next == 5 && later)) {
      int i = r.n - 1;
      while (i >= 0 && r.digit[i] == 9) r.digit[i--] = 0;
      if (i >= 0) {
        ++r.digit[i];
      } else {
        // 0.999.. rounded up to 1.000..: one more integer digit.
        r.digit[0] = 1;
        for (int k = 1; k < r.n; ++k) r.digit[k] = 0;
        if (!significant && r.n < 64) r.digit[r.n++] = 0;
        ++r.exp10;
      }
    }
  }
  for (int i = 0; i < r.n; ++i) r.all_zero = r.all_zero && r.digit[i] == 0;
  return r;
}

}  // namespace tarven
