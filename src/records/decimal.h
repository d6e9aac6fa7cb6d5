// Exact decimal digits of a 32-bit float: rounded to 18 significant digits,
// or to a fixed number of decimals by the tie rule of the layouts.
// docs/dev/decimal-output.md shows why the integer arithmetic is exact.
#pragma once

#include <cstdint>

#include "tarven/kinds.h"

namespace tarven {

// |value| = 0.D(0)D(1)...D(n-1) x 10^exp10, with D(0) non-zero (n = 0 for
// zero).  The digits are the exact decimal expansion rounded to nearest at 18
// significant digits (an exact half to an even 18th digit); dropped_nonzero
// tells whether that rounding dropped non-zero digits.
struct Decimal {
  char digit[18];  // values 0 to 9, not characters
  int n = 0;
  int exp10 = 0;
  bool dropped_nonzero = false;
  bool negative = false;
};

// The decimal form of a finite float, computed with 64- and 128-bit integers.
Decimal to_decimal(REAL value);

// The same decimal form computed from the float's whole decimal expansion
// held in a big integer: the yardstick of to_decimal.
Decimal big_integer_decimal(REAL value);

// A fixed-point rendering of d: the digits kept after rounding to `places`
// digits after the decimal point (or, with significant = true, to `places`
// significant digits), rounded by the tie rule of the layouts: a following 5
// rounds up only when a later digit (or a dropped one) is non-zero.
struct Rounded {
  char digit[64];  // most significant first, values 0 to 9
  int n = 0;       // number of digits
  int exp10 = 0;   // the value is 0.digits x 10^exp10
  bool all_zero = true;
};
Rounded round_decimal(const Decimal& d, int places, bool significant);

// The most decimals fixed_decimal takes.
inline constexpr int kFixedMaxDecimals = 13;

// |value| x 10^d rounded to a whole number of units, as
// round_decimal(to_decimal(value), d, false) rounds it: a remainder above one
// half rounds up, an exact half and less round down.
struct FixedDecimal {
  std::uint64_t units = 0;  // meaningful when beyond is false
  bool beyond = false;      // the rounded value is 10^18 units or more
  bool negative = false;    // the sign bit of value
};

// The fixed form of a finite float with d decimals, 0 <= d <= kFixedMaxDecimals,
// computed with 64- and 128-bit integers.
FixedDecimal fixed_decimal(REAL value, int d);

}  // namespace tarven
