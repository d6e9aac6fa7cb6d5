// The exact decimal expansion of a float through a base-10^9 big integer:
// the yardstick the fast conversion of decimal.cpp is checked against.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "records/decimal.h"

namespace tarven {
namespace {

// A non-negative integer in base 10^9, least significant limb first; large
// enough for 2^24 x 5^149 and 2^24 x 2^104.
struct BigDec {
  static constexpr std::uint32_t kBase = 1000000000u;
  std::uint32_t limb[16];
  int n = 0;

  explicit BigDec(std::uint32_t v) {
    limb[0] = v % kBase;
    limb[1] = v / kBase;
    n = limb[1] ? 2 : 1;
  }
  void mul(std::uint32_t f) {
    std::uint64_t carry = 0;
    for (int i = 0; i < n; ++i) {
      std::uint64_t p = std::uint64_t(limb[i]) * f + carry;
      limb[i] = std::uint32_t(p % kBase);
      carry = p / kBase;
    }
    while (carry) {
      limb[n++] = std::uint32_t(carry % kBase);
      carry /= kBase;
    }
  }
  // Writes the decimal digits, most significant first; returns their count.
  int digits(char* out) const {
    int len = 0;
    std::uint32_t top = limb[n - 1];
    char tmp[10];
    int t = 0;
    do {
      tmp[t++] = char(top % 10);
      top /= 10;
    } while (top);
    while (t) out[len++] = tmp[--t];
    for (int i = n - 2; i >= 0; --i) {
      std::uint32_t v = limb[i];
      for (int k = 8; k >= 0; --k) {
        out[len + k] = char(v % 10);
        v /= 10;
      }
      len += 9;
    }
    return len;
  }
};

}  // namespace

// The 18 significant digits of |value| from every digit of its expansion.
Decimal big_integer_decimal(REAL value) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;

  // |value| = m x 2^e with m a 24-bit integer.
  int e2 = 0;
  float frac = std::frexp(std::fabs(value), &e2);
  std::uint32_t m = std::uint32_t(std::ldexp(frac, 24));
  int e = e2 - 24;
  while (m % 2 == 0) {
    m /= 2;
    ++e;
  }

  BigDec big(m);
  int scale10 = 0;  // |value| = big x 10^scale10
  if (e >= 0) {
    for (int k = e; k > 0; k -= 29) big.mul(1u << (k < 29 ? k : 29));
  } else {
    for (int k = -e; k > 0; k -= 13) {
      std::uint32_t p = 1;
      for (int j = 0; j < (k < 13 ? k : 13); ++j) p *= 5;
      big.mul(p);
    }
    scale10 = e;
  }

  char all[160];
  int len = big.digits(all);
  d.exp10 = len + scale10;

  int keep = len < 18 ? len : 18;
  std::memcpy(d.digit, all, keep);
  d.n = keep;
  if (len > 18) {
    bool beyond = false;
    for (int i = 19; i < len; ++i) beyond = beyond || all[i] != 0;
    d.dropped_nonzero = all[18] != 0 || beyond;
    bool up = all[18] > 5 || (all[18] == 5 && (beyond || (d.digit[17] & 1)));
    if (up) {
      int i = 17;
      while (i >= 0 && d.digit[i] == 9) d.digit[i--] = 0;
      if (i >= 0) {
        ++d.digit[i];
      } else {
        d.digit[0] = 1;
        ++d.exp10;
      }
    }
  }
  while (d.n > 0 && d.digit[d.n - 1] == 0) --d.n;
  return d;
}

}  // namespace tarven
