// The peak list: bands whose R-square is a local peak at or above the cut-off.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Writes the row of every qualifying peak, then the count line, on LUNOUT.
void FINDPK(const REAL& CUTOFF, Ref1<REAL> RSQ, Ref1<REAL> BAND, Ref1<REAL> FREQ, const REAL& SNS,
            const INT& NFREQ, Ref1<REAL> AMP, Ref1<REAL> PHA, Ref1<REAL> FRATIO,
            const INT& LUNOUT);

}  // namespace tarven
