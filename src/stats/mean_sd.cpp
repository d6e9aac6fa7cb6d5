// Mean and population standard deviation over the selected observations.
#include "stats/mean_sd.h"

#include <cmath>

#include "base/run_stop.h"
#include "records/units.h"

namespace tarven {

// Mean of the flagged values (of every value when USEMSK is false); AVG is
// the 32-bit running sum; stops the run when no value counts.
void GETMN(Ref1<REAL> OBSD, Ref1<LOGICAL> MASK, const INT& NDATA, const LOGICAL& USEMSK,
           REAL& AVG) {
  INT N = 0;
  AVG = 0.0f;
  if (USEMSK) {
    for (INT I = 1; I <= NDATA; ++I) {
      if (MASK(I)) {
        N = N + 1;
        AVG = static_cast<REAL>(XREAL(OBSD(I)) + XREAL(AVG));
      }
    }
  } else {
    for (INT I = 1; I <= NDATA; ++I) {
      AVG = static_cast<REAL>(XREAL(OBSD(I)) + XREAL(AVG));
    }
    N = NDATA;
  }
  if (N < 1) {
    free_write({" ***** ERROR ***** (GETMN): NO DATA VALUES"});
    stop();
  }
  AVG = static_cast<REAL>(XREAL(AVG) / XREAL(N));
}

// Population standard deviation about the given AVG; SD is the 32-bit running
// sum of the extended squared differences; stops the run with fewer than two
// values.
void GETSD(Ref1<REAL> OBSD, Ref1<LOGICAL> MASK, const INT& NDATA, const LOGICAL& USEMSK,
           const REAL& AVG, REAL& SD) {
  INT N = 0;
  SD = 0.0f;
  if (USEMSK) {
    for (INT I = 1; I <= NDATA; ++I) {
      if (MASK(I)) {
        N = N + 1;
        const XREAL DIFF = XREAL(OBSD(I)) - XREAL(AVG);
        SD = static_cast<REAL>(DIFF * DIFF + XREAL(SD));
      }
    }
  } else {
    for (INT I = 1; I <= NDATA; ++I) {
      const XREAL DIFF = XREAL(OBSD(I)) - XREAL(AVG);
      SD = static_cast<REAL>(DIFF * DIFF + XREAL(SD));
    }
    N = NDATA;
  }
  if (N < 2) {
    free_write({" ***** ERROR ***** (GETSD): LESS THAN 2 VALUES"});
    stop();
  }
  const REAL VAR = static_cast<REAL>(XREAL(SD) / XREAL(N));
  SD = static_cast<REAL>(std::sqrt(XREAL(VAR)));
}

}  // namespace tarven
