// The literal walk of the periodogram: for every frequency the console
// line, the cosine and sine series, three GETCOR calls and the fit.  It is
// the walk for the stations the station walk cannot guarantee, and the
// yardstick of the station walk's differential tests.
#include "analysis/literal_walk.h"

#include <cmath>

#include "analysis/correlation.h"
#include "analysis/harmonic_fit.h"

namespace tarven {

void literal_walk(const BandGrid& grid, SERIES& D, const REAL& XMISS, const GridSettings& G,
                  Ref1<REAL> AVG, Ref1<REAL> SD, SPECTRUM& F, Vec<REAL, 3>& C) {
  static const LOGICAL USEMSK = true;
  const INT NDATA = D.NDATA;
  const REAL FNSEL3 = static_cast<REAL>(D.NSEL - 3);
  Ref1<REAL> WCOS(&F.WORK(1));
  Ref1<REAL> WSIN(&F.WORK(NDATA + 1));
  walk_grid(grid, G.IBDBEG, G.IBDEND, G.IBDINT, G.FAC, [&](INT IBAND, INT IBD, REAL FACW, LOGICAL) {
    start_frequency(IBAND, IBD, G.IBDINT, grid.NDIV, NDATA, F.NFREQ, F.FREQ, F.BAND);
    const INT IFREQ = F.NFREQ;
    write_frequency_line(F.BAND(IFREQ), F.FREQ(IFREQ));

    // The cosine of the extended angle and the sine of the stored one.
    for (INT IDATA = 1; IDATA <= NDATA; ++IDATA) {
      const XREAL ARGX =
          ((XREAL(D.TIME(IDATA)) - XREAL(G.TREF)) + XREAL(FACW)) * XREAL(F.FREQ(IFREQ)) * TP;
      const REAL ARG = static_cast<REAL>(ARGX);
      F.WORK(IDATA) = static_cast<REAL>(std::cos(ARGX));
      F.WORK(NDATA + IDATA) = static_cast<REAL>(std::sin(XREAL(ARG)));
    }

    // Observations-cosine, observations-sine, cosine-sine.
    INT NPAIR = 0;
    REAL PERR = 0.0f;
    GETCOR(XMISS, NDATA, USEMSK, D.OBSD, WCOS, D.MASK, D.MASK, NPAIR, AVG(1), AVG(2), SD(1), SD(2),
           C(1), PERR);
    GETCOR(XMISS, NDATA, USEMSK, D.OBSD, WSIN, D.MASK, D.MASK, NPAIR, AVG(1), AVG(3), SD(1), SD(3),
           C(2), PERR);
    GETCOR(XMISS, NDATA, USEMSK, WCOS, WSIN, D.MASK, D.MASK, NPAIR, AVG(2), AVG(3), SD(2), SD(3),
           C(3), PERR);
    const Vec<REAL, 3> SDV = {{SD(1), SD(2), SD(3)}};
    fit_cosine_term(C, SDV, FNSEL3, F.RSQ(IFREQ), F.AMP(IFREQ), F.PHA(IFREQ), F.FRATIO(IFREQ));
  });
}

}  // namespace tarven
