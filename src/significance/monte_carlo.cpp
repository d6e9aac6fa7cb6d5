// Monte Carlo levels against red noise: AR(1) surrogates through the
// station's periodogram in worker processes, then the shares and levels.
#include "significance/monte_carlo.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "analysis/band_grid.h"
#include "analysis/periodogram.h"
#include "base/run_stop.h"
#include "base/thread_count.h"
#include "significance/ar1_surrogates.h"
#include "significance/worker_processes.h"
#include "tarven/constants.h"

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Products of a value and a frequency that make one worker's share worth
// starting a process for (a few milliseconds of periodogram; starting one
// takes well under one).
constexpr double kProductsPerWorker = 5.0e5;

// The most memory the surrogates' R-squares may take.
constexpr double kMostBytes = 4294967296.0;  // 4 GiB

// The largest value a surrogate takes: below the missing-value code, so
// that it is selected as the station's value there was.
const REAL kLargestValue = std::nextafter(XMISS, 0.0f);

// Values rising, not-a-number ones first (as the smallest).
bool rising(double a, double b) {
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}

// The rank ceil(share N) of a level among N values, 1 to N.
std::size_t level_rank(double share, int N) {
  const std::size_t rank = std::size_t(std::ceil(share * N - 1e-9));
  return rank < 1 ? 1 : rank > std::size_t(N) ? std::size_t(N) : rank;
}

// One worker's scratch: a series and a spectrum of the station's size.
struct Scratch {
  SERIES D;
  SPECTRUM F;
  std::vector<double> x, values;
  Scratch(const SERIES& station, INT NFREQ)
      : D(station), F(NFREQ > 0 ? NFREQ : 1, station.OBSD.size()) {}
};

// Surrogate k: its values at the selected entries, its periodogram into
// rsq (NFREQ values) and its peak statistic with its own persistence.
double run_surrogate(const SurrogateSource& s, Scratch& w, INT k, float* rsq) {
  const std::size_t n = s.selected.size();
  w.x.resize(n);
  w.values.resize(n);
  ar1_surrogate(surrogate_stream(s.seed, s.IVAR, s.IDNUM, s.MONTH, k), s.times.data(), int(n),
                s.tau, w.x.data());
  for (INT I = 1; I <= s.D.NDATA; ++I) w.D.OBSD(I) = s.D.OBSD(I);
  for (std::size_t j = 0; j < n; ++j) {
    REAL v = REAL(s.sd * w.x[j]);
    if (!(v < kLargestValue)) v = kLargestValue;
    w.D.OBSD(s.selected[j]) = v;
    w.values[j] = double(v);
  }
  GridSettings G = grid_settings(s.P, s.FAC, s.SNS);
  Vec<REAL, 3> AVG{}, SD{};
  const INT LUNOUT = 0;
  periodogram(PeriodWalk::fastest, LUNOUT, w.D, XMISS, G, AVG, SD, w.F, s.NFREQ);
  const INT NFREQ = w.F.NFREQ;
  if (NFREQ != s.NFREQ) fail("a surrogate's periodogram has another band grid");
  for (INT f = 1; f <= NFREQ; ++f) rsq[f - 1] = w.F.RSQ(f);
  const Ar1Persistence p = s.fit(w.values.data());
  return peak_over_background(w.F.RSQ.v, s.background.ratios(p.tau)).statistic;
}

}  // namespace

PeakOverBackground peak_over_background(const REAL* RSQ, const std::vector<double>& ratio) {
  PeakOverBackground best;
  for (std::size_t k = 0; k < ratio.size(); ++k) {
    const double R = RSQ[k], r = ratio[k];
    if (std::isnan(R) || std::isnan(r)) continue;
    const double u = R >= 1 ? std::numeric_limits<double>::infinity() : R / (1 - R);
    const double v = u / r;
    if (best.band < 0 || v > best.statistic) {
      best.statistic = v;
      best.band = int(k);
    }
  }
  return best;
}

MonteCarloLevels monte_carlo(const SurrogateSource& s, const REAL* RSQ, double peak_statistic,
                             int N, SurrogateSpread spread) {
  MonteCarloLevels out;
  const std::size_t bands = std::size_t(s.NFREQ > 0 ? s.NFREQ : 0);
  out.p_value.assign(bands, kNaN);
  out.level_95.assign(bands, kNaN);
  out.level_99.assign(bands, kNaN);
  out.max_p_value = kNaN;
  if (N < 1 || bands == 0 || s.selected.empty()) return out;

  // The shared results: per surrogate its peak statistic, then its
  // R-squares.
  const std::size_t stat_bytes = sizeof(double) * std::size_t(N);
  if (double(N) * (sizeof(double) + sizeof(float) * double(bands)) > kMostBytes)
    fail("cannot hold the Monte Carlo surrogates: " + std::to_string(N) + " surrogates of " +
         std::to_string(bands) + " frequencies take more than 4 GiB; ask for fewer");
  SharedBlock block(stat_bytes + sizeof(float) * std::size_t(N) * bands,
                    "the Monte Carlo surrogates");
  double* stat = static_cast<double*>(block.data());
  float* rsq = reinterpret_cast<float*>(static_cast<char*>(block.data()) + stat_bytes);

  const double products = double(N) * double(bands) * double(s.selected.size());
  int workers = int(std::min<double>(double(thread_count()), 1 + products / kProductsPerWorker));
  workers = std::max(1, std::min(workers, N));
  auto work = [&](int w, int count) {
    Scratch scratch(s.D, s.NFREQ);
    for (int k = w; k < N; k += count)
      stat[k] = run_surrogate(s, scratch, INT(k), rsq + std::size_t(k) * bands);
  };
  if (spread == SurrogateSpread::this_process) {
    work(0, 1);
  } else {
    run_in_worker_processes(workers, work, "the Monte Carlo surrogates");
  }

  std::vector<double> column(static_cast<std::size_t>(N));
  const std::size_t r99 = level_rank(0.99, N), r95 = level_rank(0.95, N);
  for (std::size_t b = 0; b < bands; ++b) {
    int reached = 0;
    for (int k = 0; k < N; ++k) {
      column[std::size_t(k)] = rsq[std::size_t(k) * bands + b];
      if (column[std::size_t(k)] >= RSQ[b]) ++reached;
    }
    if (!std::isnan(RSQ[b])) out.p_value[b] = double(reached) / N;
    // The 99% level first; the 95% level is then among the values below it.
    const auto at99 = column.begin() + std::ptrdiff_t(r99 - 1);
    const auto at95 = column.begin() + std::ptrdiff_t(r95 - 1);
    std::nth_element(column.begin(), at99, column.end(), rising);
    std::nth_element(column.begin(), at95, at99 + 1, rising);
    out.level_99[b] = *at99;
    out.level_95[b] = *at95;
  }
  if (!std::isnan(peak_statistic)) {
    int reached = 0;
    for (int k = 0; k < N; ++k)
      if (stat[k] >= peak_statistic) ++reached;
    out.max_p_value = double(reached) / N;
  }
  return out;
}

}  // namespace tarven
