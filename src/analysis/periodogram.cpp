// The harmonic periodogram: the grid set-up, one of the two walks over the
// frequencies, and the Nyquist band's one-term fit.
//
// The literal walk follows the steps frequency by frequency.  The station
// walk does once per station what every frequency would redo identically
// and spreads the frequencies over threads; it is taken only where it
// provably gives the same bits (station_walk_applies).  The literal walk
// serves the other stations: too few valid observations, where the run
// stops at the first frequency; non-finite or huge values; an XMISS not
// above 1; no frequency at all.
#include "analysis/periodogram.h"

#include <limits>
#include <string>

#include "analysis/band_grid.h"
#include "analysis/literal_walk.h"
#include "analysis/nyquist.h"
#include "analysis/station_walk.h"
#include "base/run_stop.h"
#include "records/units.h"

namespace tarven {

void periodogram(PeriodWalk walk, const INT& LUNOUT, SERIES& D, const REAL& XMISS, GridSettings& G,
                 Ref1<REAL> AVG, Ref1<REAL> SD, SPECTRUM& F, INT frequency_limit) {
  (void)LUNOUT;

  // Set-up: base period, band range, and the count of the grid checked
  // before any frequency is evaluated.
  F.NFREQ = 0;
  const BandGrid grid = band_grid(G.NYEARS, D.NDATA, G.IBDINT, G.IBDBEG, G.IBDEND);
  if (grid.NCOUNT > frequency_limit) {
    const INT NSHOW = grid.NCOUNT > std::numeric_limits<INT>::max()
                          ? std::numeric_limits<INT>::max()
                          : static_cast<INT>(grid.NCOUNT);
    const std::string text = " ***** ERROR ***** (PERIOD): MORE THAN " +
                             std::to_string(frequency_limit) + " FREQUENCIES";
    free_write({std::string_view(text), NSHOW});
    stop();
  }

  Vec<REAL, 3> C = {{0.0f, 0.0f, 0.0f}};
  if (walk == PeriodWalk::fastest && station_walk_applies(D.OBSD, XMISS, D.TIME, D.NDATA, G.FAC,
                                                          G.TREF, static_cast<INT>(grid.NCOUNT))) {
    station_walk(grid, D, XMISS, G, AVG, SD, F, C);
  } else {
    literal_walk(grid, D, XMISS, G, AVG, SD, F, C);
  }

  // Nyquist band: one-term fit on the cosine series built without FAC.
  if (!grid.ODD && G.IBDEND == grid.NBANDS && F.NFREQ > 0) {
    const INT IFREQ = F.NFREQ;
    fit_nyquist_band(C(1), SD(1), SD(2), G.FAC, F.AMP(IFREQ), F.RSQ(IFREQ), F.PHA(IFREQ));
  }
}

void PERIOD(const INT& LUNOUT, SERIES& D, const REAL& XMISS, GridSettings& G, Ref1<REAL> AVG,
            Ref1<REAL> SD, SPECTRUM& F) {
  periodogram(PeriodWalk::fastest, LUNOUT, D, XMISS, G, AVG, SD, F);
}

}  // namespace tarven
