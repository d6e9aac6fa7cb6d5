// The harmonic periodogram evaluated literally, frequency by frequency: the
// yardstick against which the production periodogram is compared.
#pragma once

#include "tarven/kinds.h"

namespace tarven {

// PERIOD as its steps read: for every frequency the console line, the
// cosine and sine series from the long double functions, three GETCOR
// calls and the fit; the same arguments and effects as PERIOD.
void PERIOD_REFERENCE(const INT& LUNOUT, Ref1<REAL> OBSD, const REAL& XMISS, Ref1<LOGICAL> MASK,
                      Ref1<REAL> TIME, const INT& NDATA, const INT& NSEL, const INT& NYEARS,
                      const REAL& FAC, const REAL& TREF, const INT& IBDINT, INT& IBDBEG,
                      INT& IBDEND, const REAL& SNS, Ref1<REAL> AVG, Ref1<REAL> SD,
                      Ref1<REAL> BAND, Ref1<REAL> FREQ, Ref1<REAL> AMP, Ref1<REAL> PHA,
                      Ref1<REAL> RSQ, Ref1<REAL> FRATIO, Ref1<REAL> WORK, INT& NFREQ);

}  // namespace tarven
