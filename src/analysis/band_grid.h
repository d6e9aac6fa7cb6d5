// The band grid of the periodogram: base period, clamped band range, the
// frequencies in walk order and the console line of each.
#pragma once

#include <cstdint>

#include "tarven/kinds.h"
#include "tarven/types.h"

namespace tarven {

// The settings of a station's band grid and time base that the
// periodogram reads: the base period NYEARS, the phase offset FAC, the
// fiducial point TREF, the frequencies per band IBDINT, the band range
// IBDBEG..IBDEND (which the periodogram clamps in place) and the run's
// frequency scale SNS.
struct GridSettings {
  INT NYEARS = 0;
  REAL FAC = 0;
  REAL TREF = 0;
  INT IBDINT = 0;
  INT IBDBEG = 0;
  INT IBDEND = 0;
  REAL SNS = 0;
};

// The grid settings of a run's station: the parameter file's base period,
// fiducial point, frequencies per band and band range, with the station's
// phase offset FAC and the run's frequency scale SNS.
GridSettings grid_settings(const RUNPARMS& P, REAL FAC, REAL SNS);

// The base period and the size of a station's band grid.
struct BandGrid {
  INT NBANDS = 0;           // the Nyquist band: half the base period
  LOGICAL ODD = false;      // the base period is odd (there is no Nyquist band)
  INT NDIV = 0;             // the base period: NYEARS, or NDATA when NYEARS <= 0
  std::int64_t NCOUNT = 0;  // the number of frequencies of the walk
};

// Sets up the grid of a station of NDATA entries: the base period from
// NYEARS, IBDEND lowered to the Nyquist band, IBDBEG raised to 0 and lowered
// to IBDEND, and the number of frequencies of the clamped grid.
BandGrid band_grid(const INT& NYEARS, const INT& NDATA, const INT& IBDINT, INT& IBDBEG,
                   INT& IBDEND);

// The number of frequencies of the grid walk over bands IBDBEG..IBDEND with
// IBDINT frequencies per band: the last band gives one, band 0 one fewer.
std::int64_t grid_count(INT IBDBEG, INT IBDEND, INT IBDINT);

// Walks the clamped band grid in rising frequency and hands every
// frequency's IBAND and IBD to visit, with the working FAC (FAC, and 0 from
// the Nyquist band on) and whether that working FAC has been dropped to 0.
template <class Visit>
void walk_grid(const BandGrid& grid, INT IBDBEG, INT IBDEND, INT IBDINT, REAL FAC, Visit&& visit) {
  REAL FACW = FAC;
  LOGICAL fac_dropped = false;
  for (INT IBAND = IBDBEG; IBAND <= IBDEND; ++IBAND) {
    for (INT IBD = 1; IBD <= IBDINT; ++IBD) {
      if (IBD > 1 && IBAND == IBDEND) break;
      if (IBD == 1 && IBAND == 0) continue;
      if (!grid.ODD && IBAND == grid.NBANDS) {
        FACW = 0.0f;
        fac_dropped = true;
      }
      visit(IBAND, IBD, FACW, fac_dropped);
    }
  }
}

// Starts the next frequency of the walk: NFREQ counts it, and its FREQ
// (IBAND + (IBD - 1)/IBDINT)/NDIV and BAND NDATA x FREQ are stored.
void start_frequency(INT IBAND, INT IBD, INT IBDINT, INT NDIV, INT NDATA, INT& NFREQ,
                     Ref1<REAL> FREQ, Ref1<REAL> BAND);

// Writes the console line of one frequency: band, period and frequency.
void write_frequency_line(REAL BAND, REAL FREQ);

}  // namespace tarven
