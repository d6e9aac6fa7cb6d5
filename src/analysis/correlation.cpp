// Correlation of two series over their common valid observations.
#include "analysis/correlation.h"

#include <cmath>

#include "base/run_stop.h"
#include "input/observation_mask.h"
#include "records/units.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"

namespace tarven {
namespace {

// The mask (COUNT the values it selects), mean and standard deviation of
// one series of the pair.
void series_moments(Ref1<REAL> V, const INT& NDATA, const REAL& XMISS, const LOGICAL& USEMSK,
                    Ref1<LOGICAL> MASK, INT& COUNT, REAL& AVG, REAL& SD) {
  GETMSK(V, NDATA, XMISS, USEMSK, MASK, COUNT);
  GETMN(V, MASK, NDATA, USEMSK, AVG);
  GETSD(V, MASK, NDATA, USEMSK, AVG, SD);
}

// The sum of the products of the deviations with the pair (X, Y) added.
REAL add_product(const REAL& SUM, const REAL& X, const REAL& Y, const REAL& AVGX,
                 const REAL& AVGY) {
  return static_cast<REAL>((XREAL(Y) - XREAL(AVGY)) * (XREAL(X) - XREAL(AVGX)) + XREAL(SUM));
}

}  // namespace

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
    series_moments(X, NDATA, XMISS, USEMSK, MASKX, NCOUNT, AVGX, SDX);
    series_moments(Y, NDATA, XMISS, USEMSK, MASKY, NCOUNT, AVGY, SDY);
    for (INT I = 1; I <= NDATA; ++I) {
      if (MASKX(I)) {
        NPAIR = NPAIR + 1;
        CORR = add_product(CORR, X(I), Y(I), AVGX, AVGY);
      }
    }
  } else {
    series_moments(X, NDATA, XMISS, USEMSK, MASKX, NPAIR, AVGX, SDX);
    series_moments(Y, NDATA, XMISS, USEMSK, MASKY, NPAIR, AVGY, SDY);
    for (INT I = 1; I <= NDATA; ++I) CORR = add_product(CORR, X(I), Y(I), AVGX, AVGY);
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
