// The band grid of the periodogram.
#include "analysis/band_grid.h"

#include "records/layout.h"
#include "records/units.h"

namespace tarven {

GridSettings grid_settings(const RUNPARMS& P, REAL FAC, REAL SNS) {
  return {.NYEARS = P.NYEARS,
          .FAC = FAC,
          .TREF = P.TREF,
          .IBDINT = P.IBDINT,
          .IBDBEG = P.IBDBEG,
          .IBDEND = P.IBDEND,
          .SNS = SNS};
}

BandGrid band_grid(const INT& NYEARS, const INT& NDATA, const INT& IBDINT, INT& IBDBEG,
                   INT& IBDEND) {
  BandGrid grid;
  if (NYEARS > 0) {
    grid.NBANDS = NYEARS / 2;
    grid.ODD = (NYEARS % 2) != 0;
    grid.NDIV = NYEARS;
  } else {
    grid.NBANDS = NDATA / 2;
    grid.ODD = (NDATA % 2) != 0;
    grid.NDIV = NDATA;
  }
  if (IBDEND > grid.NBANDS) IBDEND = grid.NBANDS;
  if (IBDBEG < 0) IBDBEG = 0;
  if (IBDBEG > IBDEND) IBDBEG = IBDEND;
  grid.NCOUNT = grid_count(IBDBEG, IBDEND, IBDINT);
  return grid;
}

std::int64_t grid_count(INT IBDBEG, INT IBDEND, INT IBDINT) {
  if (IBDINT <= 0 || IBDBEG > IBDEND) return 0;
  std::int64_t n = (std::int64_t(IBDEND) - std::int64_t(IBDBEG)) * std::int64_t(IBDINT) + 1;
  if (IBDBEG <= 0 && 0 <= IBDEND) n = n - 1;
  return n;
}

void start_frequency(INT IBAND, INT IBD, INT IBDINT, INT NDIV, INT NDATA, INT& NFREQ,
                     Ref1<REAL> FREQ, Ref1<REAL> BAND) {
  NFREQ = NFREQ + 1;
  const INT IFREQ = NFREQ;
  FREQ(IFREQ) = static_cast<REAL>((XREAL(IBD - 1) / XREAL(IBDINT) + XREAL(IBAND)) / XREAL(NDIV));
  BAND(IFREQ) = static_cast<REAL>(XREAL(NDATA) * XREAL(FREQ(IFREQ)));
}

void write_frequency_line(REAL BAND, REAL FREQ) {
  static const Layout kLine("(3(F13.5,1X))");
  const REAL PER = static_cast<REAL>(1.0L / XREAL(FREQ));
  write(CONSOLE, kLine, {BAND, PER, FREQ});
}

}  // namespace tarven
