// The fast decimal conversions against two yardsticks: the big-integer
// expansion with the layouts' rounding (every digit, the rounding and the
// dropped-digits flag, and every byte of every descriptor the layouts use),
// and the C library's exact conversion of the same value as a double; exact
// halves built as k / 2^m at every rounding place.  tarven_decimal_check
// runs the same comparisons on every float.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "decimal_reference.h"
#include "records/free_form.h"

namespace tarven {
namespace {

using tests::bits_of;
using tests::Descriptor;
using tests::sample_floats;

// The digits of a decimal form as text, for failure messages.
std::string shown(const Decimal& d) {
  std::string s = d.negative ? "-0." : "0.";
  for (int i = 0; i < d.n; ++i) s.push_back(char('0' + d.digit[i]));
  return s + "E" + std::to_string(d.exp10) + (d.dropped_nonzero ? " (dropped)" : "");
}

// Whether two decimal forms are the same digits, exponent and flags.
bool same(const Decimal& a, const Decimal& b) {
  if (a.n != b.n || a.exp10 != b.exp10 || a.dropped_nonzero != b.dropped_nonzero ||
      a.negative != b.negative)
    return false;
  for (int i = 0; i < a.n; ++i)
    if (a.digit[i] != b.digit[i]) return false;
  return true;
}

// F w.d of x as the C library's exact conversion writes it, in the layouts'
// style: no minus before a zero, no 0 before the point in a full field,
// asterisks when it does not fit.  Valid below 10^18 units.
std::string c_library_F(long double x, int w, int d) {
  char buf[512];
  std::snprintf(buf, sizeof buf, "%#.*Lf", d, x);
  std::string s = buf;
  if (s[0] == '-' && s.find_first_of("123456789") == std::string::npos) s.erase(0, 1);
  if (int(s.size()) > w && s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (int(s.size()) > w && s.rfind("-0.", 0) == 0) s.erase(1, 1);
  if (int(s.size()) > w) return std::string(std::size_t(w), '*');
  return std::string(std::size_t(w) - s.size(), ' ') + s;
}

// The exponent form of G w.d (0.ddd...E+xx) of x from the C library's
// d-digit exponent form d.dd...E+xx.
std::string c_library_G_exponent(long double x, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*LE", d - 1, std::fabs(x));
  std::string s = buf;
  const std::size_t e = s.find('E');
  const int exponent = std::stoi(s.substr(e + 1)) + 1;
  std::string digits = s.substr(0, 1) + s.substr(2, e - 2);
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
  std::string f = (std::signbit(x) ? "-." : ".") + digits + tail;
  if (int(f.size()) < w) f.insert(f[0] == '-' ? 1 : 0, "0");
  return std::string(std::size_t(w) - f.size(), ' ') + f;
}

TEST(FastDecimal, SameFormAsTheBigIntegerOnASample) {
  const std::vector<REAL> sample = sample_floats(1031, 500000, 20240611);
  ASSERT_GT(sample.size(), 2500000u);
  for (REAL v : sample) {
    const Decimal fast = to_decimal(v), big = big_integer_decimal(v);
    ASSERT_TRUE(same(fast, big)) << "bits " << std::hex << bits_of(v) << ": " << shown(fast)
                                 << " against " << shown(big);
  }
}

// %.17E rounds the exact value to 18 significant digits, an exact half to
// even; %.120E shows every digit of a float, so the dropped ones too.
TEST(FastDecimal, EighteenDigitsAsTheCLibraryRoundsThem) {
  std::vector<REAL> sample = sample_floats(65521, 30000, 7);
  // Exact halves at the 18th digit: j / 2^q with 10^(K-1) <= v < 10^K and
  // q = 19 - K, so that v x 10^(18 - K) = j x 5^(18 - K) / 2.
  int halves = 0;
  for (int K = -8; K <= 3; ++K) {
    for (std::uint32_t j = 1; j < (1u << 24); j = j < 4096 ? j + 2 : j * 3 + 2) {
      const REAL v = std::ldexp(REAL(j), -(19 - K));
      if (v >= std::pow(10.0L, K - 1) && v < std::pow(10.0L, K)) {
        sample.push_back(v);
        ++halves;
      }
    }
  }
  EXPECT_GT(halves, 2000);
  for (REAL v : sample) {
    SCOPED_TRACE(::testing::Message() << "bits " << std::hex << bits_of(v));
    const Decimal d = to_decimal(v);
    if (v == 0) {
      EXPECT_EQ(d.n, 0);
      continue;
    }
    char buf[200];
    std::snprintf(buf, sizeof buf, "%.17E", std::fabs(double(v)));
    const std::string want = buf;  // D.DDDDDDDDDDDDDDDDDE+XX
    std::string digits(18, '0');
    for (int i = 0; i < d.n; ++i) digits[std::size_t(i)] = char('0' + d.digit[i]);
    EXPECT_EQ(digits, want.substr(0, 1) + want.substr(2, 17));
    EXPECT_EQ(d.exp10 - 1, std::stoi(want.substr(20)));
    std::snprintf(buf, sizeof buf, "%.120E", std::fabs(double(v)));
    const std::string all = std::string(buf).substr(0, std::string(buf).find('E'));
    EXPECT_EQ(d.dropped_nonzero, all.find_first_not_of('0', 19) != std::string::npos);
  }
}

TEST(FixedDecimal, SameUnitsAsTheBigIntegerOnASample) {
  const std::vector<REAL> sample = sample_floats(4099, 200000, 99);
  ASSERT_GT(sample.size(), 900000u);
  for (REAL v : sample) {
    const Decimal big = big_integer_decimal(v);
    for (int d = 0; d <= kFixedMaxDecimals; ++d) {
      const FixedDecimal f = fixed_decimal(v, d);
      const std::optional<std::uint64_t> want = tests::reference_units(big, d);
      ASSERT_EQ(f.beyond, !want.has_value()) << "bits " << std::hex << bits_of(v) << " d " << d;
      if (want) {
        ASSERT_EQ(f.units, *want) << "bits " << std::hex << bits_of(v) << std::dec << " d " << d;
      }
      ASSERT_EQ(f.negative, big.negative);
    }
  }
}

TEST(FieldOutput, LayoutDescriptorsWriteWhatTheBigIntegerWrites) {
  const std::vector<REAL> sample = sample_floats(16381, 100000, 5);
  ASSERT_GT(sample.size(), 400000u);
  for (REAL v : sample) {
    SCOPED_TRACE(::testing::Message() << "bits " << std::hex << bits_of(v));
    for (const Descriptor& c : tests::kLayoutDescriptors) {
      ASSERT_EQ(tests::written(c, v), tests::reference(c, v)) << c.op << c.w << "." << c.d;
    }
    ASSERT_EQ(free_form_record({v}), tests::reference_free_record(v));
  }
}

// Exact halves at d decimals are the floats j / 2^(d+1) with j odd: then
// v x 10^d = j x 5^d / 2.  They round toward zero, to (j x 5^d - 1) / 2
// units; the floats beside them are no halves and round to nearest.
TEST(FieldOutput, ExactHalvesRoundTowardZero) {
  struct Case {
    int w, d;
  } const kFields[] = {{7, 0},  {8, 1},  {11, 1}, {14, 4}, {13, 5}, {10, 5},
                       {13, 7}, {10, 8}, {16, 8}, {25, 9}, {30, 13}};
  std::mt19937 gen(3);
  int checked = 0;
  for (const Case& c : kFields) {
    SCOPED_TRACE(::testing::Message() << "F" << c.w << "." << c.d);
    std::vector<std::uint32_t> odd;
    for (std::uint32_t j = 1; j < 8192; j += 2) odd.push_back(j);
    for (int i = 0; i < 4000; ++i) odd.push_back((gen() & 0xffffffu) | 1u);
    std::uint64_t five = 1;
    for (int i = 0; i < c.d; ++i) five *= 5;
    for (std::uint32_t j : odd) {
      for (REAL sign : {1.0f, -1.0f}) {
        const REAL v = sign * std::ldexp(REAL(j), -(c.d + 1));
        SCOPED_TRACE(::testing::Message() << "j " << j << " value " << v);
        const FixedDecimal f = fixed_decimal(v, c.d);
        ASSERT_FALSE(f.beyond);
        ASSERT_EQ(f.units, (j * five - 1) / 2);
        // The long double just below the half in magnitude rounds the same
        // way (its step, below 2^-63 v, is far below half a unit).
        const std::string want = c_library_F(std::nextafter(XREAL(v), 0.0L), c.w, c.d);
        ASSERT_EQ(write_F(v, c.w, c.d), want);
        ASSERT_EQ(tests::reference_F(v, c.w, c.d), want);
        for (REAL beside : {std::nextafter(v, 0.0f), std::nextafter(v, 2 * v)}) {
          ASSERT_EQ(write_F(beside, c.w, c.d), c_library_F(beside, c.w, c.d));
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 150000);
}

// Exact halves at p significant digits: j / 2^q with v in [10^(K-1), 10^K)
// and q = p + 1 - K, so that v x 10^(p - K) = j x 5^(p - K) / 2.  G14.8
// writes 8 digits in its exponent form (K < 0 here), the free-form real 9
// (K < 0, and K = 7 for values from 10^6 on); both round them toward zero.
TEST(FieldOutput, ExactHalvesOfSignificantDigitsRoundTowardZero) {
  struct Case {
    int p, K;
  } const kPlaces[] = {{8, -1}, {8, -2}, {8, -3}, {9, -1}, {9, -2}, {9, -3}, {9, -4}, {9, 7}};
  int checked = 0;
  for (const Case& c : kPlaces) {
    SCOPED_TRACE(::testing::Message() << c.p << " digits, exponent " << c.K);
    for (std::uint32_t j = 1; j < (1u << 24); j += j < 100000 ? 2 : 1998) {
      const REAL v = std::ldexp(REAL(j), -(c.p + 1 - c.K));
      if (!(v >= std::pow(10.0L, c.K - 1) && v < std::pow(10.0L, c.K))) continue;
      for (REAL x : {v, -v}) {
        SCOPED_TRACE(::testing::Message() << "j " << j << " value " << x);
        const XREAL below = std::nextafter(XREAL(x), 0.0L);
        if (c.p == 8) {
          ASSERT_EQ(write_G(x, 14, 8), c_library_G_exponent(below, 14, 8));
          ASSERT_EQ(write_G(x, 14, 8), tests::reference_G(x, 14, 8));
        } else {
          char buf[32];
          std::snprintf(buf, sizeof buf, " %16.8LE", below);
          ASSERT_EQ(free_form_record({x}), buf);
          ASSERT_EQ(free_form_record({x}), tests::reference_free_record(x));
        }
        ++checked;
      }
    }
  }
  EXPECT_GT(checked, 8000);
}

// Fields where the two roundings show: the 18th digit's half to even, and
// the one float whose 18-digit form is an exact half at 9 significant
// digits although its exact value lies below the half.
TEST(FieldOutput, TheEighteenDigitRoundingShows) {
  struct Case {
    int line;
    std::string got, want;
  } const kExpect[] = {
      // 262145 / 2^18 = 1.000003814697265625: 18 digits end in 2|5, an exact
      // half, and stay at the even 2.
      {__LINE__, write_F(262145.0f / 262144.0f, 30, 17), "           1.00000381469726562"},
      // 262147 / 2^18 = 1.000011444091796875: 7|5 goes up to the even 8.
      {__LINE__, write_F(262147.0f / 262144.0f, 30, 17), "           1.00001144409179688"},
      // Bits 0cf38bfc are 3.7524328149999999973679...E-31: its 19th digit 7
      // rounds the 18 digits up to 3.75243281500000000, a 5 with dropped
      // digits after the 9th, which rounds up to 3.75243282 (once rounded
      // the exact value would give 3.75243281).  At 8 digits 1|4 stays.
      {__LINE__, free_form_record({tests::float_of(0x0cf38bfcu)}), "   3.75243282E-31"},
      {__LINE__, free_form_record({-tests::float_of(0x0cf38bfcu)}), "  -3.75243282E-31"},
      {__LINE__, write_G(tests::float_of(0x0cf38bfcu), 14, 8), "0.37524328E-30"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(c.got, c.want);
  }
}

// Away from exact halves every layout field is the exactly rounded value, as
// the C library's exact conversion of the same double writes it.
TEST(FieldOutput, LayoutDescriptorsAgreeWithTheCLibraryAwayFromHalves) {
  const std::vector<REAL> sample = sample_floats(131071, 50000, 11);
  for (REAL v : sample) {
    SCOPED_TRACE(::testing::Message() << "bits " << std::hex << bits_of(v));
    for (const Descriptor& c : tests::kLayoutDescriptors) {
      if (c.op != 'F' || c.w >= 20) continue;
      // An exact half: 2 v 10^d is an odd whole number.
      const long double twice = std::fabs(XREAL(v)) * 2 * std::pow(10.0L, c.d);
      if (twice < 1e18L && twice == std::floor(twice) && std::fmod(twice, 2.0L) == 1) continue;
      ASSERT_EQ(write_F(v, c.w, c.d), c_library_F(v, c.w, c.d)) << "F" << c.w << "." << c.d;
    }
  }
}

}  // namespace
}  // namespace tarven
