// The peak list: bands whose R-square is a local peak at or above the cut-off.
#include "stats/peak_list.h"

#include <vector>

#include "records/layout.h"
#include "records/record_rows.h"
#include "records/units.h"
#include "tarven/constants.h"

namespace tarven {

// Fills IPEAK(1..NPEAK) with every band of 1 to NFREQ whose R-square is a
// local peak (a single band, or a plateau of two) and at least CUTOFF, in
// band order; no band past NFREQ is read.
void LISTPK(const REAL& CUTOFF, Ref1<REAL> RSQ, const INT& NFREQ, Ref1<INT> IPEAK, INT& NPEAK) {
  const INT N = NFREQ;
  NPEAK = 0;

  // Reports band K: lists it when its R-square reaches the cut-off.
  auto REPORT = [&](const INT K) {
    if (!(RSQ(K) >= CUTOFF)) return;
    NPEAK = NPEAK + 1;
    IPEAK(NPEAK) = K;
  };
  // The step between bands K-1 and K: positive when band K-1 is the higher.
  auto STEP = [&](const INT K) { return REAL(XREAL(RSQ(K - 1)) - XREAL(RSQ(K))); };

  if (N == 1) {
    // A single band has no neighbour: it is the peak.
    REPORT(1);
  } else if (N >= 2) {
    // Start of the sequence; before the first pass there is no previous step.
    REAL P = 0;
    REAL D = STEP(2);
    INT I = 2;
    if (D > 0) {
      REPORT(1);
    } else if (D == 0) {
      if (N >= 3) {
        D = STEP(3);
        if (D > 0) {
          REPORT(1);
          REPORT(2);
        }
      } else {
        // Two equal bands make up the whole sequence: a plateau at both ends.
        REPORT(1);
        REPORT(2);
      }
      I = 3;
    }

    // Scan: a strict rise followed by a fall is a single peak; a strict rise
    // to two equal bands followed by a strict fall is a plateau peak.
    while (I < N) {
      I = I + 1;
      P = D;
      D = STEP(I);
      if (D >= 0 && P < 0) {
        if (D > 0) {
          REPORT(I - 1);
        } else if (I < N) {
          I = I + 1;
          D = STEP(I);
          if (D > 0) {
            REPORT(I - 2);
            REPORT(I - 1);
          }
        }
      }
    }

    // End of the sequence: a last band above its neighbour, or a plateau of
    // the last two bands reached by a strict rise.
    if (D < 0) {
      REPORT(N);
    } else if (P < 0 && D == 0) {
      REPORT(N - 1);
      REPORT(N);
    }
  }
}

// Writes to the report on LUNOUT the row of every band that LISTPK lists for
// CUTOFF, in band order, then the count line; FREQ is left unscaled.
void FINDPK(const REAL& CUTOFF, Ref1<REAL> RSQ, Ref1<REAL> BAND, Ref1<REAL> FREQ, const REAL& SNS,
            const INT& NFREQ, Ref1<REAL> AMP, Ref1<REAL> PHA, Ref1<REAL> FRATIO, const INT& LUNOUT,
            INT row_threads) {
  static const Layout kRow("(F14.4,2F13.7,4(F13.5))");
  static const Layout kCount("(' NO. OF DISPLAYED PEAKS: ',I5,5X,'CUTOFF R^2:',F13.5)");
  std::vector<INT> listed(std::size_t(NFREQ > 0 ? NFREQ : 0) + 1);
  const Ref1<INT> IPEAK(listed.data());
  INT NPEAK = 0;
  LISTPK(CUTOFF, RSQ, NFREQ, IPEAK, NPEAK);

  write_rows(LUNOUT, NPEAK, row_threads, [&](INT L, RecordBlock& rows) {
    const INT K = IPEAK(L);
    const REAL SFREQ = REAL(XREAL(SNS) * XREAL(FREQ(K)));
    const REAL PERIOD = REAL(XREAL(1) / XREAL(SFREQ));
    rows.add(kRow, {BAND(K), SFREQ, PERIOD, RSQ(K), AMP(K), PHA(K), FRATIO(K)});
  });
  write(LUNOUT, kCount, {NPEAK, CUTOFF});
}

}  // namespace tarven
