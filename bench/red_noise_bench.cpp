// The red-noise test of a 600-value station with 600 frequencies (600
// whole years of AR(1) values of rho 0.6, none missing): the
// persistence and the AR(1) background alone, and with 1000 Monte Carlo
// surrogates in worker processes on one core and on all cores (wall time:
// the surrogates run in other processes).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>

#include "analysis/periodogram.h"
#include "base/thread_count.h"
#include "input/observation_mask.h"
#include "records/units.h"
#include "significance/red_noise.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven {
namespace {

// The station, analysed as a run does it (the console sent nowhere while
// its periodogram writes its lines).
struct Station {
  RUNPARMS P;
  STATION S;
  SERIES D;
  std::unique_ptr<SPECTRUM> F = std::make_unique<SPECTRUM>();
  Vec<REAL, 3> AVG{}, SD{};
  Station() {
    std::mt19937_64 g(600);
    std::normal_distribution<double> z;
    D.NDATA = 600;
    double level = 0;
    for (INT i = 1; i <= D.NDATA; ++i) {
      level = 0.6 * level + 0.8 * z(g);
      D.TIME(i) = REAL(1400 + i);
      D.OBSD(i) = REAL(10 + 3 * level);
    }
    const LOGICAL on = true;
    GETMSK(D.OBSD, D.NDATA, XMISS, on, D.MASK, D.NSEL);
    GETMN(D.OBSD, D.MASK, D.NDATA, on, AVG(1));
    GETSD(D.OBSD, D.MASK, D.NDATA, on, AVG(1), SD(1));
    // Bands 0 to 300 of the 600-year base period, two frequencies a band:
    // 600 frequencies.
    P.IVAR = 1;
    P.MONTH = 1;
    P.NYEARS = 600;
    P.IBDBEG = 0;
    P.IBDEND = 300;
    P.IBDINT = 2;
    P.TREF = 1401;
    S.IDNUM = 600;
    GridSettings G{.NYEARS = P.NYEARS,
                   .FAC = 0,
                   .TREF = P.TREF,
                   .IBDINT = P.IBDINT,
                   .IBDBEG = P.IBDBEG,
                   .IBDEND = P.IBDEND,
                   .SNS = 1};
    std::FILE* sink = std::fopen("/dev/null", "w");
    set_console(sink, stdin);
    periodogram(PeriodWalk::fastest, 0, D, XMISS, G, AVG, SD, *F);
    set_console(stdout, stdin);
    std::fclose(sink);
  }
  StationResult result() const {
    return {
        .report = "", .P = P, .S = S, .D = D, .F = F.get(), .SNS = 1, .AVG = AVG(1), .SD = SD(1)};
  }
};

// The red-noise results with N surrogates; threads is the TARVEN_THREADS
// setting ("" leaves it unset: all cores).
void run_red_noise(benchmark::State& state, int N, const char* threads) {
  if (*threads) {
    setenv("TARVEN_THREADS", threads, 1);
  } else {
    unsetenv("TARVEN_THREADS");
  }
  static const Station station;
  for (auto _ : state) {
    const RedNoise rn = red_noise(station.result(), N, 1);
    benchmark::DoNotOptimize(rn.mc_max_p_value);
  }
  state.counters["values"] = station.D.NSEL;
  state.counters["frequencies"] = station.F->NFREQ;
  state.counters["surrogates"] = N;
  state.counters["threads"] = thread_count();
  unsetenv("TARVEN_THREADS");
}

void BM_RedNoise_600x600(benchmark::State& state) { run_red_noise(state, 0, "1"); }
void BM_MonteCarlo_600x600_1000_OneThread(benchmark::State& state) {
  run_red_noise(state, 1000, "1");
}
void BM_MonteCarlo_600x600_1000_AllCores(benchmark::State& state) {
  run_red_noise(state, 1000, "");
}

BENCHMARK(BM_RedNoise_600x600)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonteCarlo_600x600_1000_OneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MonteCarlo_600x600_1000_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace tarven
