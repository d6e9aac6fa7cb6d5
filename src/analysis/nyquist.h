// Amplitude and phase of the Nyquist band's one-term fit.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// Turns the signed coefficient AMP into |AMP| and the phase PHA that the
// fitted term has with the time origin shifted by FAC.
void NYQIST(const REAL& FAC, REAL& AMP, REAL& PHA);

}  // namespace tarven
