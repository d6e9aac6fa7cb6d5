// Decimal texts read to the nearest float or double.
#include "import/source/decimal_text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

namespace tarven::import {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Calls read(buffer) on a NUL-terminated copy of text with a comma made a
// point; the copy is on the stack unless the text is long.
template <class T, class Read>
DecimalRead read_with(std::string_view text, bool decimal_comma, T& value, Read read) {
  // Checking the form first keeps out what strtof and strtod would accept, such as hexadecimal,
  // inf, nan and leading blanks. value is written only when the result is ok.
  if (!is_plain_decimal(text, decimal_comma)) return DecimalRead::not_decimal;
  char small[64];
  std::string large;
  char* buf = small;
  // Up to 63 characters fit with the closing NUL; 64 or more go to the string.
  if (text.size() >= sizeof small) {
    large.resize(text.size());
    buf = large.data();
  }
  // A comma can be present only when decimal_comma allowed it, as the check above refuses it
  // otherwise.
  for (std::size_t k = 0; k < text.size(); ++k) buf[k] = text[k] == ',' ? '.' : text[k];
  buf[text.size()] = '\0';
  errno = 0;
  char* end = nullptr;
  const T v = read(buf, &end);
  // Words for infinity were refused above, so an infinite result means overflow: 1e39 is out of
  // range as a float but fine as a double.
  if (std::isinf(v)) return DecimalRead::out_of_range;
  value = v;
  return DecimalRead::ok;
}

}  // namespace

bool is_plain_decimal(std::string_view text, bool decimal_comma) {
  std::size_t k = 0;
  const std::size_t n = text.size();
  if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
  // Digits on both sides of the point share one count, so "5." and ".5" pass and "." fails.
  int digits = 0;
  while (k < n && is_digit(text[k])) ++k, ++digits;
  if (k < n && (text[k] == '.' || (decimal_comma && text[k] == ','))) {
    ++k;
    while (k < n && is_digit(text[k])) ++k, ++digits;
  }
  if (digits == 0) return false;
  if (k < n && (text[k] == 'e' || text[k] == 'E')) {
    ++k;
    if (k < n && (text[k] == '+' || text[k] == '-')) ++k;
    int exponent_digits = 0;
    while (k < n && is_digit(text[k])) ++k, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return k == n;
}

DecimalRead read_decimal(std::string_view text, bool decimal_comma, float& value) {
  // Reads straight to float, since going through double would round twice and could miss the
  // nearest float.
  return read_with(text, decimal_comma, value,
                   [](const char* s, char** end) { return std::strtof(s, end); });
}

DecimalRead read_decimal(std::string_view text, bool decimal_comma, double& value) {
  return read_with(text, decimal_comma, value,
                   [](const char* s, char** end) { return std::strtod(s, end); });
}

std::optional<std::int32_t> whole_number(std::string_view text) {
  std::size_t k = 0;
  std::int64_t v = 0;
  while (k < text.size() && is_digit(text[k])) {
    v = v * 10 + (text[k] - '0');
    // Testing after each digit keeps v far below the 64-bit limit, however long the text is.
    if (v > INT32_MAX) return std::nullopt;
    ++k;
  }
  // A sign or a leading point ends the loop with no digit read, so "-5" and ".0" give nothing.
  if (k == 0) return std::nullopt;
  if (k < text.size() && text[k] == '.') {
    ++k;
    while (k < text.size() && text[k] == '0') ++k;
  }
  if (k != text.size()) return std::nullopt;
  return static_cast<std::int32_t>(v);
}

}  // namespace tarven::import
