// The harmonic periodogram evaluated literally, frequency by frequency.
#include "reference/periodogram_reference.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "analysis/correlation.h"
#include "analysis/nyquist.h"
#include "layout/record_layout.h"

namespace tarven {

namespace {

// 2*pi rounded to the nearest 32-bit float.
constexpr REAL TWOPI = 6.2831854820251465f;

// Four-quadrant arctangent of Y/X in (-pi, pi] that treats a zero argument
// as +0 whatever its sign: two zeros give 0, a zero Y with X < 0 gives +pi.
XREAL ATAN2(XREAL Y, XREAL X) {
  if (Y == 0.0L) Y = 0.0L;
  if (X == 0.0L) X = 0.0L;
  return std::atan2(Y, X);
}

// Number of frequencies of the grid walk over bands IBDBEG..IBDEND with
// IBDINT frequencies per band: the last band gives one, band 0 one fewer.
std::int64_t grid_count(INT IBDBEG, INT IBDEND, INT IBDINT) {
  if (IBDINT <= 0 || IBDBEG > IBDEND) return 0;
  std::int64_t n = (std::int64_t(IBDEND) - std::int64_t(IBDBEG)) * std::int64_t(IBDINT) + 1;
  if (IBDBEG <= 0 && 0 <= IBDEND) n = n - 1;
  return n;
}

}  // namespace

// PERIOD as its steps read: for every frequency the console line, the
// cosine and sine series from the long double functions, three GETCOR
// calls and the fit; the same arguments and effects as PERIOD.
void PERIOD_REFERENCE(const INT& LUNOUT, Ref1<REAL> OBSD, const REAL& XMISS, Ref1<LOGICAL> MASK,
                      Ref1<REAL> TIME, const INT& NDATA, const INT& NSEL, const INT& NYEARS,
                      const REAL& FAC, const REAL& TREF, const INT& IBDINT, INT& IBDBEG,
                      INT& IBDEND, const REAL& SNS, Ref1<REAL> AVG, Ref1<REAL> SD,
                      Ref1<REAL> BAND, Ref1<REAL> FREQ, Ref1<REAL> AMP, Ref1<REAL> PHA,
                      Ref1<REAL> RSQ, Ref1<REAL> FRATIO, Ref1<REAL> WORK, INT& NFREQ) {
  (void)LUNOUT;
  (void)SNS;
  static const Layout kLine("(3(F13.5,1X))");
  static const LOGICAL USEMSK = true;

  // Set-up: base period, band range, working values.
  NFREQ = 0;
  INT NBANDS = 0;
  LOGICAL ODD = false;
  INT NDIV = 0;
  if (NYEARS > 0) {
    NBANDS = NYEARS / 2;
    ODD = (NYEARS % 2) != 0;
    NDIV = NYEARS;
  } else {
    NBANDS = NDATA / 2;
    ODD = (NDATA % 2) != 0;
    NDIV = NDATA;
  }
  if (IBDEND > NBANDS) IBDEND = NBANDS;
  if (IBDBEG < 0) IBDBEG = 0;
  if (IBDBEG > IBDEND) IBDBEG = IBDEND;

  const std::int64_t NCOUNT = grid_count(IBDBEG, IBDEND, IBDINT);
  if (NCOUNT > 12000) {
    const INT NSHOW = NCOUNT > std::numeric_limits<INT>::max() ? std::numeric_limits<INT>::max()
                                                                : static_cast<INT>(NCOUNT);
    free_write({" ***** ERROR ***** (PERIOD): MORE THAN 12000 FREQUENCIES", NSHOW});
    stop();
  }

  REAL FACW = FAC;
  const REAL FNSEL3 = static_cast<REAL>(NSEL - 3);
  Vec<REAL, 3> C = {{0.0f, 0.0f, 0.0f}};
  Ref1<REAL> WCOS(&WORK(1));
  Ref1<REAL> WSIN(&WORK(NDATA + 1));
  const XREAL TP = XREAL(TWOPI);

  // Grid walk.
  for (INT IBAND = IBDBEG; IBAND <= IBDEND; ++IBAND) {
    for (INT IBD = 1; IBD <= IBDINT; ++IBD) {
      if (IBD > 1 && IBAND == IBDEND) break;
      if (IBD == 1 && IBAND == 0) continue;
      if (!ODD && IBAND == NBANDS) FACW = 0.0f;

      // Evaluation of one frequency.
      NFREQ = NFREQ + 1;
      const INT IFREQ = NFREQ;
      FREQ(IFREQ) = static_cast<REAL>((XREAL(IBD - 1) / XREAL(IBDINT) + XREAL(IBAND)) / XREAL(NDIV));
      BAND(IFREQ) = static_cast<REAL>(XREAL(NDATA) * XREAL(FREQ(IFREQ)));
      const REAL PER = static_cast<REAL>(1.0L / XREAL(FREQ(IFREQ)));
      write(CONSOLE, kLine, {BAND(IFREQ), PER, FREQ(IFREQ)});

      for (INT IDATA = 1; IDATA <= NDATA; ++IDATA) {
        const XREAL ARGX = ((XREAL(TIME(IDATA)) - XREAL(TREF)) + XREAL(FACW)) * XREAL(FREQ(IFREQ)) * TP;
        const REAL ARG = static_cast<REAL>(ARGX);
        WORK(IDATA) = static_cast<REAL>(std::cos(ARGX));
        WORK(NDATA + IDATA) = static_cast<REAL>(std::sin(XREAL(ARG)));
      }

      INT NPAIR = 0;
      REAL PERR = 0.0f;
      GETCOR(XMISS, NDATA, USEMSK, OBSD, WCOS, MASK, MASK, NPAIR, AVG(1), AVG(2), SD(1), SD(2),
             C(1), PERR);
      GETCOR(XMISS, NDATA, USEMSK, OBSD, WSIN, MASK, MASK, NPAIR, AVG(1), AVG(3), SD(1), SD(3),
             C(2), PERR);
      GETCOR(XMISS, NDATA, USEMSK, WCOS, WSIN, MASK, MASK, NPAIR, AVG(2), AVG(3), SD(2), SD(3),
             C(3), PERR);

      const XREAL C1 = C(1), C2 = C(2), C3 = C(3);
      const XREAL DENX = 1.0L - C3 * C3;
      const REAL DEN = static_cast<REAL>(DENX);
      const XREAL CAPAX = -((C3 * C2 - C1) * XREAL(SD(1))) / (DENX * XREAL(SD(2)));
      const REAL CAPA = static_cast<REAL>(CAPAX);
      const XREAL CAPBX = ((C3 * C1 - C2) * XREAL(SD(1))) / (XREAL(DEN) * XREAL(SD(3)));
      const REAL CAPB = static_cast<REAL>(CAPBX);
      RSQ(IFREQ) = static_cast<REAL>(-(((2.0L * C1) * C2) * C3 - (C1 * C1 + C2 * C2)) / XREAL(DEN));
      const REAL SUMSQ = static_cast<REAL>(CAPAX * CAPAX + CAPBX * CAPBX);
      AMP(IFREQ) = static_cast<REAL>(std::sqrt(XREAL(SUMSQ)));
      PHA(IFREQ) = static_cast<REAL>(ATAN2(XREAL(CAPB), XREAL(CAPA)) / TP);
      FRATIO(IFREQ) = static_cast<REAL>((XREAL(RSQ(IFREQ)) * XREAL(FNSEL3)) /
                                        ((1.0L - XREAL(RSQ(IFREQ))) * 2.0L));
    }
  }

  // Nyquist band: one-term fit on the cosine series built without FAC.
  if (!ODD && IBDEND == NBANDS && NFREQ > 0) {
    const INT IFREQ = NFREQ;
    AMP(IFREQ) = static_cast<REAL>((XREAL(C(1)) / XREAL(SD(2))) * XREAL(SD(1)));
    RSQ(IFREQ) = static_cast<REAL>(XREAL(C(1)) * XREAL(C(1)));
    NYQIST(FAC, AMP(IFREQ), PHA(IFREQ));
  }
}

}  // namespace tarven
