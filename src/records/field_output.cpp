#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "records/decimal.h"
#include "records/fields.h"

namespace tarven {
namespace {

// Fills a field for an infinity or a not-a-number; false for a finite value.
bool put_special(std::string& rec, REAL v, int w) {
  if (std::isnan(v)) {
    rec.append(w, '?');
  } else if (std::isinf(v)) {
    rec.append(w, v > 0 ? '+' : '-');
  } else {
    return false;
  }
  return true;
}

// Starts a numeric field of w columns whose body (from the point or the
// first digit on) takes body columns: the blanks, the minus sign and, when
// zero_first allows it and a column is free, a 0 before the point.  False,
// with the field filled with asterisks, when the body does not fit.
bool start_field(std::string& rec, int w, int body, bool minus, bool zero_first) {
  int len = body + (minus ? 1 : 0);
  bool lead0 = zero_first && len < w;
  if (lead0) ++len;
  if (len > w) {
    rec.append(w, '*');
    return false;
  }
  rec.append(w - len, ' ');
  if (minus) rec.push_back('-');
  if (lead0) rec.push_back('0');
  return true;
}

// Writes sign, integer digits, point and d decimals of r right-justified in w
// columns; asterisks when they do not fit.
void put_fixed(std::string& rec, const Rounded& r, bool negative, int w, int d) {
  int nint = r.exp10 > 0 ? r.exp10 : 0;
  if (!start_field(rec, w, nint + 1 + d, negative && !r.all_zero, nint == 0)) return;
  auto digit_at = [&](int i) { return char('0' + (i >= 0 && i < r.n ? r.digit[i] : 0)); };
  for (int k = 0; k < nint; ++k) rec.push_back(digit_at(k));
  rec.push_back('.');
  for (int j = 1; j <= d; ++j) rec.push_back(digit_at(r.exp10 - 1 + j));
}

// The two-digit numbers 00 to 99 as characters.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// Writes units / 10^d with d decimals right-justified in w columns, as
// put_fixed writes the same rounded value: sign, integer digits (a 0 before
// the point when there are none and a column is free), point, decimals;
// asterisks when they do not fit.
void put_units(std::string& rec, std::uint64_t units, bool negative, int w, int d) {
  // At most 18 integer digits, the point, 13 decimals, a 0 and a sign,
  // written from the last decimal backwards.
  char buf[40];
  char* const end = buf + sizeof buf;
  char* p = end;
  std::uint64_t u = units;
  int j = 0;
  for (; j + 2 <= d; j += 2, u /= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (u % 100), 2);
  }
  if (j < d) {
    *--p = char('0' + u % 10);
    u /= 10;
  }
  *--p = '.';
  const bool no_integer_digits = u == 0;
  for (; u >= 100; u /= 100) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * (u % 100), 2);
  }
  if (u >= 10) {
    p -= 2;
    std::memcpy(p, kPairs + 2 * u, 2);
  } else if (u > 0) {
    *--p = char('0' + u);
  }
  const bool minus = negative && units != 0;
  int len = int(end - p) + (minus ? 1 : 0);
  if (no_integer_digits && len < w) {
    *--p = '0';
    ++len;
  }
  if (len > w) {
    rec.append(std::size_t(w), '*');
    return;
  }
  if (minus) *--p = '-';
  rec.append(std::size_t(w - len), ' ');
  rec.append(p, std::size_t(end - p));
}

}  // namespace

void put_I(std::string& rec, INT v, int w) {
  char buf[16];
  long long a = v < 0 ? -(long long)v : v;
  int n = 0;
  do {
    buf[n++] = char('0' + a % 10);
    a /= 10;
  } while (a);
  if (v < 0) buf[n++] = '-';
  if (n > w) {
    rec.append(w, '*');
    return;
  }
  rec.append(w - n, ' ');
  while (n) rec.push_back(buf[--n]);
}

// F w.d of a finite value from its decimal form, rounded by the layouts' rule.
void put_F_decimal(std::string& rec, const Decimal& dec, int w, int d) {
  put_fixed(rec, round_decimal(dec, d, false), dec.negative, w, d);
}

// F w.d of any float: the fixed path for d <= kFixedMaxDecimals, else (and for
// 10^18 units and more in a field of 20 columns or more) the decimal form.
void put_F(std::string& rec, REAL v, int w, int d) {
  if (put_special(rec, v, w)) return;
  if (d <= kFixedMaxDecimals) {
    FixedDecimal f = fixed_decimal(v, d);
    if (!f.beyond) {
      put_units(rec, f.units, f.negative, w, d);
      return;
    }
    // 10^18 units or more: the integer digits alone take 19 - d columns, the
    // field at least 20.
    if (w < 20) {
      rec.append(w, '*');
      return;
    }
  }
  put_F_decimal(rec, to_decimal(v), w, d);
}

// G w.d of a finite value from its decimal form: fixed with four blanks after
// it for a decimal exponent of 0 to d, otherwise the exponent form.
void put_G_decimal(std::string& rec, const Decimal& dec, int w, int d) {
  int e = dec.exp10;
  if (dec.n > 0 && e >= 0 && e <= d) {
    put_fixed(rec, round_decimal(dec, d - e, false), dec.negative, w - 4, d - e);
    rec.append(4, ' ');
    return;
  }
  // Exponent form 0.ddd...E+xx, the value being 0.ddd... x 10^exponent.
  Rounded r = round_decimal(dec, d, true);
  int exponent = dec.n > 0 ? r.exp10 : 0;
  bool minus = dec.negative && !r.all_zero;
  std::string tail;
  int a = std::abs(exponent);
  if (a <= 99) {
    tail = exponent < 0 ? "E-" : "E+";
    tail.push_back(char('0' + a / 10));
    tail.push_back(char('0' + a % 10));
  } else {
    tail = exponent < 0 ? "-" : "+";
    tail.push_back(char('0' + a / 100));
    tail.push_back(char('0' + a / 10 % 10));
    tail.push_back(char('0' + a % 10));
  }
  if (!start_field(rec, w, 1 + d + int(tail.size()), minus, true)) return;
  rec.push_back('.');
  for (int i = 0; i < d; ++i) rec.push_back(char('0' + (i < r.n ? r.digit[i] : 0)));
  rec += tail;
}

// G w.d of any float.
void put_G(std::string& rec, REAL v, int w, int d) {
  if (put_special(rec, v, w)) return;
  put_G_decimal(rec, to_decimal(v), w, d);
}

void put_A(std::string& rec, std::string_view s, int w) {
  int n = int(s.size());
  if (w > n) {
    rec.append(w - n, ' ');
    rec.append(s);
  } else {
    rec.append(s.substr(0, w));
  }
}

void put_L(std::string& rec, LOGICAL v, int w) {
  rec.append(w - 1, ' ');
  rec.push_back(v ? 'T' : 'F');
}

// The free-form real's exponent form of a finite value from its decimal form.
void put_free_exponent(std::string& rec, const Decimal& dec) {
  const int w = 16;
  Rounded r = round_decimal(dec, 9, true);
  int exponent = (dec.n > 0 ? r.exp10 : 0) - 1;
  bool minus = dec.negative && !r.all_zero;
  std::string s;
  if (minus) s.push_back('-');
  s.push_back(char('0' + (r.n > 0 ? r.digit[0] : 0)));
  s.push_back('.');
  for (int i = 1; i < 9; ++i) s.push_back(char('0' + (i < r.n ? r.digit[i] : 0)));
  s += exponent < 0 ? "E-" : "E+";
  int e = std::abs(exponent);
  s.push_back(char('0' + e / 10));
  s.push_back(char('0' + e % 10));
  rec.append(w - int(s.size()), ' ');
  rec += s;
}

// The free-form real of any float.
void put_free_real(std::string& rec, REAL v) {
  const int w = 16;
  if (put_special(rec, v, w)) return;
  REAL a = std::fabs(v);
  if (a >= 0.1f && a < 1000000.0f) {
    put_F(rec, v, w, 8);
    return;
  }
  // d.dddddddd E+xx: nine significant digits, exponent one below 0.ddd form.
  put_free_exponent(rec, to_decimal(v));
}

}  // namespace tarven
