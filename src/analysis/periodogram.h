// The harmonic periodogram over the band grid.
#pragma once

#include "analysis/band_grid.h"
#include "tarven/constants.h"
#include "tarven/kinds.h"
#include "tarven/types.h"

namespace tarven {

// How the periodogram walks its frequencies: by the fastest walk that
// gives the literal walk's results for the station, or by the literal walk
// itself.  Both give the same results, console lines and lasting effects.
enum class PeriodWalk { fastest, literal };

// Fits one cosine wave at every frequency (IBAND + (IBD-1)/IBDINT)/NDIV of
// the band grid G over the series D and stores BAND, FREQ, RSQ, AMP, PHA and
// FRATIO per frequency in F, the Nyquist band by a one-term fit; clamps
// G.IBDBEG and G.IBDEND in place; stops the run when the grid holds more than frequency_limit
// frequencies (12000 in a run; more in one that asks for larger stations,
// whose arrays must hold that many).  The fastest walk may spread the
// frequencies over threads (TARVEN_THREADS, see thread_count).
void periodogram(PeriodWalk walk, const INT& LUNOUT, SERIES& D, const REAL& XMISS, GridSettings& G,
                 Ref1<REAL> AVG, Ref1<REAL> SD, SPECTRUM& F, INT frequency_limit = MAXFRQ);

// The periodogram of the run, by the fastest walk.
void PERIOD(const INT& LUNOUT, SERIES& D, const REAL& XMISS, GridSettings& G, Ref1<REAL> AVG,
            Ref1<REAL> SD, SPECTRUM& F);

}  // namespace tarven
