// The periodogram on a short and on a full-size station series, console line
// per frequency included (the console goes to /dev/null).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <memory>

#include "analysis/periodogram.h"
#include "input/observation_mask.h"
#include "layout/record_layout.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven {
namespace {

// NDATA observations a year apart; the grid runs from band 0 to the Nyquist
// band NDATA/2 with IBDINT frequencies per band: NDATA/2 * IBDINT in all.
void run_period(benchmark::State& state, INT ndata, INT ibdint) {
  std::FILE* sink = std::fopen("/dev/null", "w");
  set_console(sink, stdin);
  auto s = std::make_unique<SERIES>();
  auto sp = std::make_unique<SPECTRUM>();
  s->NDATA = ndata;
  for (INT i = 1; i <= ndata; ++i) {
    s->TIME(i) = REAL(1900 + i);
    s->OBSD(i) = REAL(10.0L + 3.0L * std::cos(0.7L * i) + XREAL((i * 37) % 11) / 7.0L);
  }
  const LOGICAL on = true;
  GETMSK(s->OBSD, s->NDATA, XMISS, on, s->MASK, s->NSEL);
  Vec<REAL, 3> AVG{}, SD{};
  const INT LUNOUT = 20, NYEARS = ndata;
  const REAL FAC = 51.041752f, TREF = REAL(1900 + ndata / 2), SNS = 1.0f;
  for (auto _ : state) {
    INT IBDBEG = 0, IBDEND = ndata / 2;
    PERIOD(LUNOUT, s->OBSD, XMISS, s->MASK, s->TIME, s->NDATA, s->NSEL, NYEARS, FAC, TREF, ibdint,
           IBDBEG, IBDEND, SNS, AVG, SD, sp->BAND, sp->FREQ, sp->AMP, sp->PHA, sp->RSQ, sp->FRATIO,
           sp->WORK, sp->NFREQ);
    benchmark::DoNotOptimize(sp->RSQ(sp->NFREQ));
  }
  state.counters["frequencies"] = sp->NFREQ;
  set_console(stdout, stdin);
  std::fclose(sink);
}

// 100 values, 500 frequencies.
void BM_Period_100x500(benchmark::State& state) { run_period(state, 100, 10); }
// 1200 values, 12000 frequencies.
void BM_Period_1200x12000(benchmark::State& state) { run_period(state, 1200, 20); }

BENCHMARK(BM_Period_100x500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Period_1200x12000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarven
