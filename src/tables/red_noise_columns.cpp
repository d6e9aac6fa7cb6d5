// The red-noise columns of the band table and of the run summary.
#include "tables/red_noise_columns.h"

#include <cmath>

#include "tables/csv.h"

namespace tarven {

AppendedColumns red_noise_band_columns(const RedNoise& rn) {
  AppendedColumns c;
  c.names = {"ar1_background", "ar1_p_value"};
  if (rn.monte_carlo)
    for (const char* name : {"mc_p_value", "mc_level_95", "mc_level_99"}) c.names.push_back(name);
  c.fields = [&rn](INT k, CsvRecord& row) {
    const std::size_t b = std::size_t(k - 1);
    row.field(csv_number(rn.background[b])).field(csv_number(rn.p_value[b]));
    if (rn.monte_carlo)
      row.field(csv_number(rn.mc_p_value[b]))
          .field(csv_number(rn.mc_level_95[b]))
          .field(csv_number(rn.mc_level_99[b]));
  };
  return c;
}

std::vector<std::string> red_noise_summary_names(bool monte_carlo) {
  std::vector<std::string> names = {"ar1_rho", "ar1_tau", "ar1_p_value"};
  if (monte_carlo) names.insert(names.end(), {"mc_max_p_value", "mc_max_period"});
  names.insert(names.end(), {"ar1_clamped", "ar1_max_p_value"});
  return names;
}

std::vector<std::string> red_noise_summary_fields(const RedNoise* rn, const SPECTRUM* F,
                                                  const REAL& SNS, bool FREQ_SHOWN,
                                                  bool monte_carlo) {
  std::vector<std::string> fields(red_noise_summary_names(monte_carlo).size());
  const INT top = F ? largest_band(*F) : 0;
  if (!rn || top == 0) return fields;
  fields[0] = csv_number(rn->rho);
  fields[1] = csv_number(rn->persistence.tau);
  fields[2] = csv_number(rn->p_value[std::size_t(top - 1)]);
  if (monte_carlo) {
    fields[3] = csv_number(rn->mc_max_p_value);
    if (rn->peak_band >= 0) {
      const REAL f = shown_frequency(*F, INT(rn->peak_band) + 1, SNS, FREQ_SHOWN);
      fields[4] = csv_number(REAL(XREAL(1) / XREAL(f)));
    }
  }
  const std::size_t last = fields.size() - 1;
  if (!std::isnan(rn->persistence.corrected)) fields[last - 1] = csv_truth(ar1_clamped(*rn));
  fields[last] = csv_number(rn->max_p_value);
  return fields;
}

}  // namespace tarven
