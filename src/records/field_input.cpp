#include <cerrno>
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "records/fields.h"

namespace tarven {
namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The field with every blank removed.
std::string squeeze(std::string_view field) {
  std::string s;
  for (char c : field)
    if (!is_blank(c)) s.push_back(c);
  return s;
}

}  // namespace

bool get_I(std::string_view field, INT& v, std::string& why) {
  std::string s = squeeze(field);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  if (i == s.size() && !s.empty()) {
    why = "an integer (a sign needs digits)";
    return false;
  }
  long long a = 0;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) {
      why = "an integer";
      return false;
    }
    a = a * 10 + (s[i] - '0');
    if (a > 2147483648LL) {
      why = "an integer in the 32-bit range";
      return false;
    }
  }
  if (negative) a = -a;
  if (a > 2147483647LL) {
    why = "an integer in the 32-bit range";
    return false;
  }
  v = INT(a);
  return true;
}

bool get_F(std::string_view field, int d, REAL& v, std::string& why) {
  why = "a real number";
  std::string s = squeeze(field);
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';

  // Mantissa: up to 18 significant digits kept, the rest dropped.
  std::uint64_t mant = 0;
  int kept = 0;
  long long scale = 0;  // value = mant x 10^scale x 10^exponent
  bool point = false, any = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c == '.') {
      if (point) return false;
      point = true;
    } else if (is_digit(c)) {
      any = true;
      if (kept == 0 && c == '0') {
        if (point) --scale;
      } else if (kept < 18) {
        mant = mant * 10 + std::uint64_t(c - '0');
        ++kept;
        if (point) --scale;
      } else if (!point) {
        ++scale;
      }
    } else {
      break;
    }
  }
  if (!s.empty() && !any) return false;
  if (!point) scale -= d;

  // Exponent: E or D (either case) with an optional sign, or a sign alone.
  long long exponent = 0;
  if (i < s.size()) {
    char c = s[i];
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
      ++i;
    } else if (c != '+' && c != '-') {
      return false;
    }
    bool eneg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) eneg = s[i++] == '-';
    if (i == s.size()) return false;
    for (; i < s.size(); ++i) {
      if (!is_digit(s[i])) return false;
      if (exponent < 100000) exponent = exponent * 10 + (s[i] - '0');
    }
    if (eneg) exponent = -exponent;
  }

  // One correct rounding from the decimal value to the nearest float.  A
  // mantissa below 2^24 is a float, and so is 10^k for k up to 10 (5^10 <
  // 2^24): one IEEE float product or quotient of the two is that rounding.
  // Other values go through strtof.
  const long long power = scale + exponent;
  if (mant < (std::uint64_t(1) << 24) && power >= -10 && power <= 10) {
    static_assert(FLT_EVAL_METHOD == 0, "float arithmetic rounds to float");
    static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f,
                                             1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    const float m = static_cast<float>(mant);
    const float r = power >= 0 ? m * kPowersOfTen[power] : m / kPowersOfTen[-power];
    v = negative ? -r : r;
    return true;
  }
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%llue%lld", negative ? "-" : "", (unsigned long long)mant,
                scale + exponent);
  errno = 0;
  v = std::strtof(buf, nullptr);
  return true;
}

bool get_L(std::string_view field, LOGICAL& v, std::string& why) {
  why = "a logical value (T or F)";
  std::size_t i = 0;
  while (i < field.size() && is_blank(field[i])) ++i;
  if (i < field.size() && field[i] == '.') ++i;
  if (i == field.size()) return false;
  char c = field[i];
  if (c == 'T' || c == 't') {
    v = true;
  } else if (c == 'F' || c == 'f') {
    v = false;
  } else {
    return false;
  }
  return true;
}

void get_A(std::string_view field, char* dest, int n) {
  int w = int(field.size());
  if (w < n) {
    std::memcpy(dest, field.data(), w);
    std::memset(dest + w, ' ', n - w);
  } else {
    std::memcpy(dest, field.data() + (w - n), n);
  }
}

}  // namespace tarven
