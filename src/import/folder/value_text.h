// The text of a monthly value in a data file, chosen so that the series
// reader gives back exactly the source's 32-bit value.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tarven/kinds.h"

namespace tarven::import {

// The value a series reader stores for the field value DATIN read from a
// data file, before any power: FACTOR x DATIN in extended precision,
// rounded to REAL.
REAL stored_value(REAL FACTOR, REAL DATIN);

// Why a value cannot be written: " is at or above the missing limit 99 of
// TEMP: it would be read as missing", ...
struct ValueProblem {
  std::string what;
};

// The field text (right-justified in the field's width) for variable IVAR
// that the series reader reads as DATIN with stored_value(FACTOR, DATIN)
// equal to source; or the problem: the field would be read as missing, it
// does not fit the field's columns, or no text of that width gives the
// value back exactly.
struct ValueText {
  std::string text;
  std::optional<ValueProblem> problem;
};
ValueText value_text(REAL source, INT IVAR, REAL FACTOR);

// What to do when some of a station's values cannot be written with IVAR
// and FACTOR: another variable whose missing limit and field take all of
// them, or a power of ten as FACTOR that does ("import with --variable pres
// (...), or scale them: --set FACTOR=10 ...").
std::string value_remedy(const std::vector<REAL>& values, INT IVAR, REAL FACTOR);

// The field text of a missing value of variable IVAR (a value beyond its
// missing limit).
std::string missing_text(INT IVAR);

// The variable's label (TEMP ...) for messages.
std::string variable_name(INT IVAR);

}  // namespace tarven::import
