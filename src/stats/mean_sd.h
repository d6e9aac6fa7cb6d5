// Mean and population standard deviation over the selected observations.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Mean of OBSD(1..NDATA) over the flagged entries (every entry when USEMSK is
// false), with a 32-bit running sum; stops the run when no value counts.
void GETMN(Ref1<REAL> OBSD, Ref1<LOGICAL> MASK, const INT& NDATA, const LOGICAL& USEMSK, REAL& AVG);

// Population standard deviation about AVG, with a 32-bit running sum of the
// extended squared differences; stops the run with fewer than two values.
void GETSD(Ref1<REAL> OBSD, Ref1<LOGICAL> MASK, const INT& NDATA, const LOGICAL& USEMSK,
           const REAL& AVG, REAL& SD);

}  // namespace tarven
