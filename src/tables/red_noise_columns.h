// The red-noise columns of the band table and of the run summary.
#pragma once

#include <string>
#include <vector>

#include "significance/red_noise.h"
#include "tables/tables.h"

namespace tarven {

// The band table's columns of the red-noise results rn: ar1_background and
// ar1_p_value, then mc_p_value, mc_level_95 and mc_level_99 when the Monte
// Carlo levels were computed.
AppendedColumns red_noise_band_columns(const RedNoise& rn);

// The names of the summary's red-noise columns: ar1_rho, ar1_tau and
// ar1_p_value, then mc_max_p_value and mc_max_period with monte_carlo, then
// ar1_clamped (whether the persistence ran into its limit kMaxPersistence)
// and ar1_max_p_value.
std::vector<std::string> red_noise_summary_names(bool monte_carlo);

// The summary's red-noise fields of an analysed station (rn and F given):
// its persistence, the ar1_p_value of the band of the largest R-square, and
// with the Monte Carlo levels the share mc_max_p_value and the period of
// the band of the smallest ar1_p_value, and the a-posteriori ar1_max_p_value
// of the whole grid; empty fields for a station without
// them (skipped, or no band with an R-square).
std::vector<std::string> red_noise_summary_fields(const RedNoise* rn, const SPECTRUM* F,
                                                  const REAL& SNS, bool FREQ_SHOWN,
                                                  bool monte_carlo);

}  // namespace tarven
