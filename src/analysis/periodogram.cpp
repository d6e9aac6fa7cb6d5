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

void periodogram(PeriodWalk walk, const INT& LUNOUT, Ref1<REAL> OBSD, const REAL& XMISS,
                 Ref1<LOGICAL> MASK, Ref1<REAL> TIME, const INT& NDATA, const INT& NSEL,
                 const INT& NYEARS, const REAL& FAC, const REAL& TREF, const INT& IBDINT,
                 INT& IBDBEG, INT& IBDEND, const REAL& SNS, Ref1<REAL> AVG, Ref1<REAL> SD,
                 Ref1<REAL> BAND, Ref1<REAL> FREQ, Ref1<REAL> AMP, Ref1<REAL> PHA, Ref1<REAL> RSQ,
                 Ref1<REAL> FRATIO, Ref1<REAL> WORK, INT& NFREQ, INT frequency_limit) {
  (void)LUNOUT;
  (void)SNS;

  // Set-up: base period, band range, and the count of the grid checked
  // before any frequency is evaluated.
  NFREQ = 0;
  const BandGrid grid = band_grid(NYEARS, NDATA, IBDINT, IBDBEG, IBDEND);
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
  if (walk == PeriodWalk::fastest &&
      station_walk_applies(OBSD, XMISS, TIME, NDATA, FAC, TREF, static_cast<INT>(grid.NCOUNT))) {
    station_walk(grid, OBSD, XMISS, MASK, TIME, NDATA, NSEL, FAC, TREF, IBDINT, IBDBEG, IBDEND, AVG,
                 SD, BAND, FREQ, AMP, PHA, RSQ, FRATIO, WORK, NFREQ, C);
  } else {
    literal_walk(grid, OBSD, XMISS, MASK, TIME, NDATA, NSEL, FAC, TREF, IBDINT, IBDBEG, IBDEND, AVG,
                 SD, BAND, FREQ, AMP, PHA, RSQ, FRATIO, WORK, NFREQ, C);
  }

  // Nyquist band: one-term fit on the cosine series built without FAC.
  if (!grid.ODD && IBDEND == grid.NBANDS && NFREQ > 0) {
    const INT IFREQ = NFREQ;
    fit_nyquist_band(C(1), SD(1), SD(2), FAC, AMP(IFREQ), RSQ(IFREQ), PHA(IFREQ));
  }
}

void PERIOD(const INT& LUNOUT, Ref1<REAL> OBSD, const REAL& XMISS, Ref1<LOGICAL> MASK,
            Ref1<REAL> TIME, const INT& NDATA, const INT& NSEL, const INT& NYEARS, const REAL& FAC,
            const REAL& TREF, const INT& IBDINT, INT& IBDBEG, INT& IBDEND, const REAL& SNS,
            Ref1<REAL> AVG, Ref1<REAL> SD, Ref1<REAL> BAND, Ref1<REAL> FREQ, Ref1<REAL> AMP,
            Ref1<REAL> PHA, Ref1<REAL> RSQ, Ref1<REAL> FRATIO, Ref1<REAL> WORK, INT& NFREQ) {
  periodogram(PeriodWalk::fastest, LUNOUT, OBSD, XMISS, MASK, TIME, NDATA, NSEL, NYEARS, FAC, TREF,
              IBDINT, IBDBEG, IBDEND, SNS, AVG, SD, BAND, FREQ, AMP, PHA, RSQ, FRATIO, WORK, NFREQ);
}

}  // namespace tarven
