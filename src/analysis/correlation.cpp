// Correlation of two series over their common valid observations.
#include "analysis/correlation.h"

#include <cmath>

#include "base/run_stop.h"
#include "input/observation_mask.h"
#include "records/units.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"

namespace tarven {

// Product-moment correlation CORR of X and Y with its probable error PERR,
// the means and population standard deviations of both series over the pairs
// used; with USEMSK true every pair with a value not below XMISS is first
// made missing (XFILL) in both series.
void GETCOR(const REAL& XMISS, const INT& NDATA, const LOGICAL& USEMSK, Ref1<REAL> X, Ref1<REAL> Y,
            Ref1<LOGICAL> MASKX, Ref1<LOGICAL> MASKY, INT& NPAIR, REAL& AVGX, REAL& AVGY, REAL& SDX,
            REAL& SDY, REAL& CORR, REAL& PERR) {
  NPAIR = 0;
  CORR = 0.0f;
  if (USEMSK) {
    const REAL XFILL = make_xfill(XMISS);
    // Pairwise screening: a pair with either value missing is missing in both.
    for (INT I = 1; I <= NDATA; ++I) {
      if (Y(I) >= XMISS || X(I) >= XMISS) {
        X(I) = XFILL;
        Y(I) = XFILL;
      }
    }
    INT NCOUNT = 0;
    GETMSK(X, NDATA, XMISS, USEMSK, MASKX, NCOUNT);
    GETMN(X, MASKX, NDATA, USEMSK, AVGX);
    GETSD(X, MASKX, NDATA, USEMSK, AVGX, SDX);
    GETMSK(Y, NDATA, XMISS, USEMSK, MASKY, NCOUNT);
    GETMN(Y, MASKY, NDATA, USEMSK, AVGY);
    GETSD(Y, MASKY, NDATA, USEMSK, AVGY, SDY);
    for (INT I = 1; I <= NDATA; ++I) {
      if (MASKX(I)) {
        NPAIR = NPAIR + 1;
        CORR = static_cast<REAL>((XREAL(Y(I)) - XREAL(AVGY)) * (XREAL(X(I)) - XREAL(AVGX)) +
                                 XREAL(CORR));
      }
    }
  } else {
    GETMSK(X, NDATA, XMISS, USEMSK, MASKX, NPAIR);
    GETMN(X, MASKX, NDATA, USEMSK, AVGX);
    GETSD(X, MASKX, NDATA, USEMSK, AVGX, SDX);
    GETMSK(Y, NDATA, XMISS, USEMSK, MASKY, NPAIR);
    GETMN(Y, MASKY, NDATA, USEMSK, AVGY);
    GETSD(Y, MASKY, NDATA, USEMSK, AVGY, SDY);
    for (INT I = 1; I <= NDATA; ++I) {
      CORR = static_cast<REAL>((XREAL(Y(I)) - XREAL(AVGY)) * (XREAL(X(I)) - XREAL(AVGX)) +
                               XREAL(CORR));
    }
    NPAIR = NDATA;
  }

  if (NPAIR < 2) {
    free_write({" ***** ERROR ***** (GETCOR): LESS THAN 2 VALUES"});
    stop();
  }
  const XREAL R = ((XREAL(CORR) / XREAL(SDX)) / XREAL(SDY)) / XREAL(NPAIR);
  CORR = static_cast<REAL>(R);
  const REAL PEFAC = 0.6745f;
  const REAL PNUM = static_cast<REAL>(XREAL(PEFAC) * (1.0L - R * R));
  const REAL RNPAIR = static_cast<REAL>(NPAIR);
  PERR = static_cast<REAL>(XREAL(PNUM) / std::sqrt(XREAL(RNPAIR)));
}

}  // namespace tarven
