// Selection flags of the stored observations.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Flags every observation not above XMISS (starting from all flags set when
// USEMSK is true) and counts the flagged ones in NSEL.
void GETMSK(Ref1<REAL> OBSD, const INT& NDATA, const REAL& XMISS, const LOGICAL& USEMSK,
            Ref1<LOGICAL> MASK, INT& NSEL);

}  // namespace tarven
