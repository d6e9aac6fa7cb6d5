// Exact decimal digits of a 32-bit float, rounded to 18 significant digits.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// |value| = 0.D(0)D(1)...D(n-1) x 10^exp10, with D(0) non-zero (n = 0 for
// zero).  The digits are the exact decimal expansion rounded to nearest at 18
// significant digits; dropped_nonzero tells whether that rounding dropped
// non-zero digits.
struct Decimal {
  char digit[18];  // values 0 to 9, not characters
  int n = 0;
  int exp10 = 0;
  bool dropped_nonzero = false;
  bool negative = false;
};

// The decimal form of a finite float.
Decimal to_decimal(REAL value);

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

}  // namespace tarven
