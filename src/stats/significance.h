// Fisher's significance limits for the largest harmonic R-square.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Fisher's limits for NDATA entries: the a-posteriori limits P and the
// a-priori limits Q at the 99%, 95% and 90% levels (elements 1 to 3) and the
// white-noise R-square W, as the significance section shows them.
void FISHLM(const INT& NDATA, Vec<REAL, 3>& P, Vec<REAL, 3>& Q, REAL& W);

// Writes the six records of the significance section to the report on LUNOUT.
void FISHHD(const INT& LUNOUT, const INT& NDATA);

}  // namespace tarven
