// The station walk of the periodogram: what every frequency would redo
// identically done once per station, the frequencies spread over threads,
// with the results of the literal walk bit for bit (see the file's
// comments and docs/dev/fast-periodogram.md).
#pragma once

#include <cstdint>

#include "analysis/band_grid.h"
#include "analysis/kernels.h"
#include "tarven/kinds.h"
#include "tarven/types.h"

namespace tarven {

// How often a station walk left the shortcuts to the extended steps: the
// cosines and sines of its observation-frequency pairs given to the long
// double functions, and the frequencies whose running sums were redone.
struct WalkCounts {
  Kernel kernel = Kernel::sse2;
  std::int64_t pairs = 0, open_lanes = 0;
  std::int64_t frequencies = 0, redone_frequencies = 0;
};

// Whether the station walk gives the literal walk's results for these
// inputs and NFREQ frequencies.
LOGICAL station_walk_applies(Ref1<REAL> OBSD, REAL XMISS, Ref1<REAL> TIME, INT NDATA, REAL FAC,
                             REAL TREF, INT NFREQ);

// The number of threads the station walk uses for NFREQ frequencies over
// valid_count valid observations when max_threads threads are allowed.
INT station_walk_threads(INT max_threads, INT NFREQ, INT valid_count);

// Walks the band grid of the series D as the literal walk does, with the
// same results in F, the same console lines and the same values left in
// D.OBSD, D.MASK, AVG, SD, F.WORK and C; only where station_walk_applies.  When counts is given it
// receives the walk's counts.
void station_walk(const BandGrid& grid, SERIES& D, const REAL& XMISS, const GridSettings& G,
                  Ref1<REAL> AVG, Ref1<REAL> SD, SPECTRUM& F, Vec<REAL, 3>& C,
                  WalkCounts* counts = nullptr);

}  // namespace tarven
