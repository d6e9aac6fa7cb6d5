// The literal walk of the periodogram: every frequency by its steps.
#pragma once

#include "analysis/band_grid.h"
#include "tarven/kinds.h"
#include "tarven/types.h"

namespace tarven {

// Walks the band grid of the series D one frequency after the other: the
// console line, the cosine and sine series from the long double functions in
// F.WORK, the three correlations of GETCOR and the fit into F; leaves in C
// the correlations and in AVG and SD the statistics of the last frequency.
void literal_walk(const BandGrid& grid, SERIES& D, const REAL& XMISS, const GridSettings& G,
                  Ref1<REAL> AVG, Ref1<REAL> SD, SPECTRUM& F, Vec<REAL, 3>& C);

}  // namespace tarven
