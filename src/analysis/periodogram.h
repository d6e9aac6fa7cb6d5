// The harmonic periodogram over the band grid.
#pragma once

#include <cstdint>

#include "tarven/kinds.h"

namespace tarven {

// The number of frequencies of the grid walk over the (clamped) bands IBDBEG
// to IBDEND with IBDINT frequencies per band: the last band gives one, band
// 0 one fewer.
std::int64_t grid_count(INT IBDBEG, INT IBDEND, INT IBDINT);

// Fits one cosine wave at every frequency of the band grid and stores BAND,
// FREQ, RSQ, AMP, PHA and FRATIO; clamps IBDBEG and IBDEND in place.  The
// frequencies may be spread over threads (TARVEN_THREADS, see
// thread_count); the results, the console lines and every lasting effect
// are those of the frequencies taken one after the other.
void PERIOD(const INT& LUNOUT, Ref1<REAL> OBSD, const REAL& XMISS, Ref1<LOGICAL> MASK,
            Ref1<REAL> TIME, const INT& NDATA, const INT& NSEL, const INT& NYEARS,
            const REAL& FAC, const REAL& TREF, const INT& IBDINT, INT& IBDBEG, INT& IBDEND,
            const REAL& SNS, Ref1<REAL> AVG, Ref1<REAL> SD, Ref1<REAL> BAND, Ref1<REAL> FREQ,
            Ref1<REAL> AMP, Ref1<REAL> PHA, Ref1<REAL> RSQ, Ref1<REAL> FRATIO, Ref1<REAL> WORK,
            INT& NFREQ);

// Whether PERIOD takes its station walk (work shared by all frequencies done
// once, frequencies spread over threads) for these inputs and NFREQ
// frequencies, rather than the literal walk; both give the same results.
LOGICAL station_walk_applies(Ref1<REAL> OBSD, REAL XMISS, Ref1<REAL> TIME, INT NDATA, REAL FAC,
                             REAL TREF, INT NFREQ);

// The number of threads the station walk uses for NFREQ frequencies over
// NVALID valid observations when NTHR threads are allowed.
INT station_walk_threads(INT NTHR, INT NFREQ, INT NVALID);

}  // namespace tarven
