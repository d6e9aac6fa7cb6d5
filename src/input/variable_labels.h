// Labels of the variable and the period for the report heading.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Sets VLABEL to the variable's label and MLABEL to the period label of the
// month codes MONTH to MONTH2; stops the run for a variable outside 1 to 7.
void SETNAM(const INT& IVAR, const INT& MONTH, const INT& MONTH2, Text<7>& MLABEL, Text<4>& VLABEL);

// The variable label of IVAR (TEMP ...), blank for a code outside 1 to 7.
Text<4> variable_label(const INT& IVAR);

}  // namespace tarven
