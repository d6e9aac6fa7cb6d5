// Fisher's significance limits for the largest harmonic R-square.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Writes the six records of the significance section to the report on LUNOUT.
void FISHHD(const INT& LUNOUT, const INT& NDATA);

}  // namespace tarven
