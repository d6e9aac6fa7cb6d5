// The periodogram on a short and on a full-size station series, console line
// per frequency included (the console goes to /dev/null): the literal
// walk, and the fastest walk on one thread and on all cores, by the widest
// kernel the machine runs and by each kernel.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "analysis/kernels.h"
#include "analysis/periodogram.h"
#include "base/thread_count.h"
#include "bench_station.h"
#include "records/units.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven {
namespace {

// NDATA observations a year apart; the grid runs from band 0 to the Nyquist
// band NDATA/2 with IBDINT frequencies per band: NDATA/2 * IBDINT in all.
// THREADS is the TARVEN_THREADS setting ("" leaves it unset: all cores),
// KERNEL a kernel's name as TARVEN_KERNEL spells it ("": the process's
// choice, the widest unless TARVEN_KERNEL says otherwise).
void run_period(benchmark::State& state, PeriodWalk walk, INT ndata, INT ibdint,
                const char* threads, const char* kernel = "") {
  std::optional<KernelOverride> chosen;
  if (*kernel) {
    if (static_cast<int>(kernel_setting(kernel, best_kernel())) !=
        static_cast<int>(kernel_setting(kernel, Kernel::avx512))) {
      state.SkipWithError("this machine lacks the kernel");
      return;
    }
    chosen.emplace(kernel_setting(kernel, Kernel::avx512));
  }
  if (*threads) {
    setenv("TARVEN_THREADS", threads, 1);
  } else {
    unsetenv("TARVEN_THREADS");
  }
  std::FILE* sink = std::fopen("/dev/null", "w");
  set_console(sink, stdin);
  const auto s = bench_series(ndata);
  auto sp = std::make_unique<SPECTRUM>();
  Vec<REAL, 3> AVG{}, SD{};
  const INT LUNOUT = 20, NYEARS = ndata;
  const REAL FAC = 51.041752f, TREF = REAL(1900 + ndata / 2), SNS = 1.0f;
  for (auto _ : state) {
    GridSettings G{.NYEARS = NYEARS,
                   .FAC = FAC,
                   .TREF = TREF,
                   .IBDINT = ibdint,
                   .IBDBEG = 0,
                   .IBDEND = ndata / 2,
                   .SNS = SNS};
    periodogram(walk, LUNOUT, *s, XMISS, G, AVG, SD, *sp);
    benchmark::DoNotOptimize(sp->RSQ(sp->NFREQ));
  }
  state.counters["frequencies"] = sp->NFREQ;
  state.counters["threads"] = walk == PeriodWalk::fastest ? thread_count() : 1;
  set_console(stdout, stdin);
  std::fclose(sink);
  unsetenv("TARVEN_THREADS");
}

// 100 values, 500 frequencies.
void BM_LiteralWalk_100x500(benchmark::State& state) {
  run_period(state, PeriodWalk::literal, 100, 10, "1");
}
void BM_Period_100x500_OneThread(benchmark::State& state) {
  run_period(state, PeriodWalk::fastest, 100, 10, "1");
}
void BM_Period_100x500_AllCores(benchmark::State& state) {
  run_period(state, PeriodWalk::fastest, 100, 10, "");
}
// 1200 values, 12000 frequencies.
void BM_LiteralWalk_1200x12000(benchmark::State& state) {
  run_period(state, PeriodWalk::literal, 1200, 20, "1");
}
void BM_Period_1200x12000_OneThread(benchmark::State& state) {
  run_period(state, PeriodWalk::fastest, 1200, 20, "1");
}
void BM_Period_1200x12000_AllCores(benchmark::State& state) {
  run_period(state, PeriodWalk::fastest, 1200, 20, "");
}

// 1200 values, 12000 frequencies, by each kernel.
void BM_Period_1200x12000_OneThread_Kernel(benchmark::State& state, const char* kernel) {
  run_period(state, PeriodWalk::fastest, 1200, 20, "1", kernel);
}
void BM_Period_1200x12000_AllCores_Kernel(benchmark::State& state, const char* kernel) {
  run_period(state, PeriodWalk::fastest, 1200, 20, "", kernel);
}

BENCHMARK(BM_LiteralWalk_100x500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Period_100x500_OneThread)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Period_100x500_AllCores)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_LiteralWalk_1200x12000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Period_1200x12000_OneThread)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Period_1200x12000_AllCores)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_Period_1200x12000_OneThread_Kernel, sse2, "sse2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Period_1200x12000_OneThread_Kernel, avx2, "avx2")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Period_1200x12000_OneThread_Kernel, avx512, "avx512")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Period_1200x12000_AllCores_Kernel, sse2, "sse2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Period_1200x12000_AllCores_Kernel, avx2, "avx2")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(BM_Period_1200x12000_AllCores_Kernel, avx512, "avx512")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace tarven
