// Selection flags of the stored observations.
#include "input/observation_mask.h"

namespace tarven {

// Flags every one of the first NDATA observations not above XMISS (starting
// from all flags set when USEMSK is true, from the flags as they are when it
// is false) and counts the flagged ones in NSEL.
void GETMSK(Ref1<REAL> OBSD, const INT& NDATA, const REAL& XMISS, const LOGICAL& USEMSK,
            Ref1<LOGICAL> MASK, INT& NSEL) {
  if (USEMSK) {
    for (INT K = 1; K <= NDATA; ++K) MASK(K) = true;
  }
  NSEL = 0;
  for (INT K = 1; K <= NDATA; ++K) {
    if (!MASK(K)) continue;
    if (OBSD(K) > XMISS) {
      MASK(K) = false;
    } else {
      NSEL = NSEL + 1;
    }
  }
}

}  // namespace tarven
