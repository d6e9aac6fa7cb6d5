// Julian day numbers and the phase-reference offset of a station.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Julian day number of day ID of month IM of year IY (Gregorian calendar).
void JULDATE(const INT& ID, const INT& IM, const INT& IY, INT& JD);

// FAC: time from 0 January 1900 to the middle of month MFIRST of IYEAR, in
// years (in months when ITIME is 1); 0 unless IPHASE is 1.
void PHSPC(const INT& LUNOUT, const INT& IPHASE, const INT& ITIME, const INT& MFIRST,
           const INT& MLAST, const INT& IYEAR, REAL& FAC);

}  // namespace tarven
