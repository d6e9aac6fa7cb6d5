// The test against red noise of a series handed over from Python.
#include "red_noise_call.h"

#include <stdexcept>
#include <string>

#include "base/run_stop.h"
#include "base/thread_count.h"
#include "records/units.h"
#include "run/extra_outputs.h"
#include "significance/red_noise.h"
#include "tables/tables.h"
#include "tarven/types.h"

namespace tarven {

RedNoiseSummary series_red_noise(const float* values, const float* times, const CallSettings& s,
                                 const CallGrid& g, const SurrogateSettings& surrogates,
                                 const SpectrumOut& spectrum, const RedNoiseOut& columns,
                                 SeriesOutcome& outcome) {
  ThreadCountOverride threads(s.threads >= 1 ? s.threads : thread_count());
  SeriesWork w(g);
  outcome = analyse_series(values, times, s, g, w, spectrum);
  if (!outcome.skipped.empty()) throw std::invalid_argument(outcome.skipped);

  // The station as a run holds it: the grid's settings, the numbers that
  // pick the streams, the frequency scale NS/NQ = 1.
  RUNPARMS P;
  P.IVAR = surrogates.IVAR;
  P.MONTH = surrogates.MONTH;
  P.NYEARS = s.NYEARS;
  P.IBDBEG = s.IBDBEG;
  P.IBDEND = s.IBDEND;
  P.IBDINT = s.IBDINT;
  P.TREF = s.TREF;
  STATION S;
  S.IDNUM = surrogates.IDNUM;
  const StationResult r{.report = "",
                        .P = P,
                        .S = S,
                        .D = w.D,
                        .F = &w.F,
                        .SNS = 1.0f,
                        .FAC = s.FAC,
                        .FREQ_SHOWN = false,
                        .AVG = outcome.AVG,
                        .SD = outcome.SD};
  RedNoise rn;
  {
    ConsoleDiversion console;
    try {
      rn = red_noise(r, surrogates.count, surrogates.seed);
    } catch (const RunStop& stop) {
      // The run's message without the program's name in front.
      std::string text = stop.report.empty() ? "the red-noise test stopped" : stop.report;
      if (text.rfind("tarven: ", 0) == 0) text.erase(0, 8);
      throw std::runtime_error(text);
    }
  }

  for (INT k = 0; k < g.NFREQ; ++k) {
    const std::size_t b = std::size_t(k);
    columns.ar1_background[k] = rn.background[b];
    columns.ar1_p_value[k] = rn.p_value[b];
    if (rn.monte_carlo) {
      columns.mc_p_value[k] = rn.mc_p_value[b];
      columns.mc_level_95[k] = rn.mc_level_95[b];
      columns.mc_level_99[k] = rn.mc_level_99[b];
    }
  }
  // The summary's fields, empty (here NaN) without a band of an R-square.
  RedNoiseSummary summary;
  const INT top = largest_band(w.F);
  if (top == 0) return summary;
  summary.ar1_rho = rn.rho;
  summary.ar1_tau = rn.persistence.tau;
  summary.ar1_p_value = rn.p_value[std::size_t(top - 1)];
  summary.ar1_clamped = ar1_clamped(rn);
  summary.ar1_max_p_value = rn.max_p_value;
  if (rn.monte_carlo) {
    summary.mc_max_p_value = rn.mc_max_p_value;
    if (rn.peak_band >= 0) summary.mc_max_period = spectrum.PERIOD[rn.peak_band];
  }
  return summary;
}

}  // namespace tarven
