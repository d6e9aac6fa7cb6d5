// Significance against red noise for one station and month.
#include "significance/red_noise.h"

#include <cmath>
#include <limits>

#include "significance/ar1_background.h"
#include "significance/band_search.h"
#include "significance/monte_carlo.h"
#include "significance/p_values.h"

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

RedNoise red_noise(const StationResult& r, int N, std::uint64_t seed, SurrogateSpread spread) {
  const SERIES& D = r.D;
  const SPECTRUM& F = *r.F;
  RedNoise out;
  const std::size_t bands = std::size_t(F.NFREQ > 0 ? F.NFREQ : 0);

  // The selected series: its entries' positions, times and values.
  std::vector<INT> selected;
  std::vector<double> t, x;
  for (INT I = 1; I <= D.NDATA; ++I) {
    if (!D.MASK(I)) continue;
    selected.push_back(I);
    t.push_back(D.TIME(I));
    x.push_back(D.OBSD(I));
  }
  const Ar1Fit fit(t.data(), int(t.size()));
  out.persistence = fit(x.data());
  const double spacing =
      D.NDATA >= 2 ? (double(D.TIME(D.NDATA)) - double(D.TIME(1))) / (D.NDATA - 1) : kNaN;
  out.rho = ar1_correlation(out.persistence.tau, spacing);

  // The bands' frequencies in cycles per time unit: BAND / NDATA.
  std::vector<double> frequency(bands);
  for (std::size_t k = 0; k < bands; ++k) frequency[k] = double(F.BAND(INT(k) + 1)) / D.NDATA;
  const Ar1Background background(t, frequency, D.NDATA, N > 0);
  out.ratio = background.ratios(out.persistence.tau);
  const int M = background.fourier_bands();
  for (std::size_t k = 0; k < bands; ++k) {
    const double ratio = out.ratio[k];
    out.background.push_back(M > 0 ? ratio / M : kNaN);
    out.p_value.push_back(ar1_p_value(F.RSQ(INT(k) + 1), D.NSEL, ratio));
    out.level_95.push_back(ar1_level(0.05, D.NSEL, ratio));
  }
  const PeakOverBackground peak = peak_over_background(F.RSQ.v, out.ratio);
  out.peak_band = peak.band;
  out.peak_statistic = peak.band >= 0 ? peak.statistic : kNaN;
  out.max_p_value = peak.band >= 0 ? band_search_p_value(out.p_value[std::size_t(peak.band)],
                                                         F.NFREQ, band_spacing(F.BAND.v, F.NFREQ))
                                   : kNaN;
  if (N <= 0) return out;

  out.monte_carlo = true;
  if (std::isnan(out.persistence.tau)) {
    out.mc_p_value.assign(bands, kNaN);
    out.mc_level_95.assign(bands, kNaN);
    out.mc_level_99.assign(bands, kNaN);
    out.mc_max_p_value = kNaN;
    return out;
  }
  const SurrogateSource source{.D = D,
                               .P = r.P,
                               .FAC = r.FAC,
                               .SNS = r.SNS,
                               .NFREQ = F.NFREQ,
                               .tau = out.persistence.tau,
                               .sd = r.SD,
                               .selected = selected,
                               .times = t,
                               .fit = fit,
                               .background = background,
                               .seed = seed,
                               .IVAR = r.P.IVAR,
                               .IDNUM = r.S.IDNUM,
                               .MONTH = r.P.MONTH};
  const MonteCarloLevels mc = monte_carlo(source, F.RSQ.v, out.peak_statistic, N, spread);
  out.mc_p_value = mc.p_value;
  out.mc_level_95 = mc.level_95;
  out.mc_level_99 = mc.level_99;
  out.mc_max_p_value = mc.max_p_value;
  return out;
}

}  // namespace tarven
