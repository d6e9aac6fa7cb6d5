// Mean and population standard deviation over the selected observations.
#include "stats/mean_sd.h"

#include <cmath>

#include "base/run_stop.h"
#include "records/units.h"

namespace tarven {
namespace {

// Calls add(OBSD(I)) for the flagged values in order (for every value when
// USEMSK is false) and returns how many there were.
template <class Add>
INT add_selected(Ref1<REAL> OBSD, Ref1<LOGICAL> MASK, const INT& NDATA, const LOGICAL& USEMSK,
                 Add add) {
  if (!USEMSK) {
    for (INT I = 1; I <= NDATA; ++I) add(OBSD(I));
    return NDATA;
  }
  INT N = 0;
  for (INT I = 1; I <= NDATA; ++I) {
    if (MASK(I)) {
      N = N + 1;
      add(OBSD(I));
    }
  }
  return N;
}

}  // namespace

// Mean of the flagged values (of every value when USEMSK is false); AVG is
// the 32-bit running sum; stops the run when no value counts.
void GETMN(Ref1<REAL> OBSD, Ref1<LOGICAL> MASK, const INT& NDATA, const LOGICAL& USEMSK,
           REAL& AVG) {
  AVG = 0.0f;
  const INT N = add_selected(OBSD, MASK, NDATA, USEMSK, [&AVG](const REAL& V) {
    AVG = static_cast<REAL>(XREAL(V) + XREAL(AVG));
  });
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
  SD = 0.0f;
  const INT N = add_selected(OBSD, MASK, NDATA, USEMSK, [&SD, &AVG](const REAL& V) {
    const XREAL DIFF = XREAL(V) - XREAL(AVG);
    SD = static_cast<REAL>(DIFF * DIFF + XREAL(SD));
  });
  if (N < 2) {
    free_write({" ***** ERROR ***** (GETSD): LESS THAN 2 VALUES"});
    stop();
  }
  const REAL VAR = static_cast<REAL>(XREAL(SD) / XREAL(N));
  SD = static_cast<REAL>(std::sqrt(XREAL(VAR)));
}

}  // namespace tarven
