// Decimal numbers as the text sources write them (-12.3, 1e3, .5), read to
// the nearest 32-bit float or double, and whole numbers (years, station
// numbers).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarven::import {

// What reading a decimal text gave.
enum class DecimalRead {
  ok,            // the value is the float (double) nearest to the text
  not_decimal,   // the text is not a plain decimal number
  out_of_range,  // a plain decimal number beyond the largest finite value
};

// True when text is a plain decimal number: an optional sign, digits with
// at most one decimal point and at least one digit, and an optional
// exponent (e or E, an optional sign, digits).  With decimal_comma a comma
// may stand in for the point.  No blanks, no hexadecimal, inf or nan.
bool is_plain_decimal(std::string_view text, bool decimal_comma = false);

// Reads a plain decimal text into the nearest float (std::strtof; a value
// too small for a float's range reads as the nearest float, zero or
// subnormal).
DecimalRead read_decimal(std::string_view text, bool decimal_comma, float& value);

// Reads a plain decimal text into the nearest double (std::strtod).
DecimalRead read_decimal(std::string_view text, bool decimal_comma, double& value);

// The whole number of a text of decimal digits, optionally followed by a
// point and zeros only ("1901", "1901.0"); none for any other text or one
// beyond 32 bits.
std::optional<std::int32_t> whole_number(std::string_view text);

}  // namespace tarven::import
