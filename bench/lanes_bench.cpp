// The station walk's steps one at a time, per kernel, on the largest
// station (1200 yearly values, frequencies in twentieths of a band): the
// cosine and sine shortcut, the running sums, a whole group of
// frequencies, and the extended steps they replace; and the share of the
// walk's pairs and frequencies the shortcuts leave to the extended steps.
// Times are per observation-frequency pair.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "analysis/band_grid.h"
#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"
#include "analysis/kernels.h"
#include "analysis/lane_station.h"
#include "analysis/lanes.h"
#include "analysis/station_sums.h"
#include "analysis/station_walk.h"
#include "bench_station.h"
#include "records/units.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven {
namespace {

constexpr int kValues = 1200;

// The benchmark station's valid observations prepared for the kernels, as
// the station walk prepares them: the years from first_time on.
struct BenchStation {
  lanes::PreparedStation terms;
  lanes::StationLanes view;
  BenchStation(REAL first_time, REAL TREF, REAL fac) {
    const REAL FAC[2] = {fac, 0.0f};
    const REAL avg1 = 11.4f;
    for (int i = 1; i <= kValues; ++i)
      terms.add(bench_value(i), first_time + REAL(i - 1), TREF, FAC, avg1);
    view = terms.view(avg1);
  }
};

const BenchStation& station() {
  static const BenchStation s(1901.0f, 2500.0f, 51.041752f);
  return s;
}

// The same values as 1200 months 10,000 years after the phase origin: at
// the high bands of such a series the angles reach 2^17 to 2^19 radians.
const BenchStation& far_station() {
  static const BenchStation s(120001.0f, 1.0f, 0.0f);
  return s;
}

// A group of the kernel's lanes from frequency k on, with its scratch.
lanes::GroupScratch bench_group(int lanes, int k) {
  lanes::GroupScratch b(lanes, kValues);
  for (int j = 0; j < lanes; ++j)
    b.group.FREQ[j] = static_cast<REAL>(XREAL(k + j) / XREAL(20 * kValues));
  return b;
}

// Skips the benchmark on a machine without the kernel.
bool lacks(benchmark::State& state, Kernel kernel) {
  if (static_cast<int>(kernel) <= static_cast<int>(best_kernel())) return false;
  state.SkipWithError("this machine lacks the kernel");
  return true;
}

void evaluate_group(Kernel kernel, lanes::LaneGroup& g) {
  kernel_entry(kernel).entry_points->evaluate_group(station().view, g);
}

void running_sums(Kernel kernel, lanes::LaneGroup& g) {
  kernel_entry(kernel).entry_points->running_sums(station().view, g);
}

// Per pair: items are observation-frequency pairs.
void per_pair(benchmark::State& state, long pairs_per_iteration) {
  state.SetItemsProcessed(state.iterations() * pairs_per_iteration);
  state.counters["ns_per_pair"] = benchmark::Counter(
      double(state.iterations() * pairs_per_iteration),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}

// The cosine and sine of 1200 observations at the kernel's lanes of
// frequencies, angles as the walk forms them (the double pair and the
// REAL angle).
void BM_Trig(benchmark::State& state, Kernel kernel) {
  if (lacks(state, kernel)) return;
  const int lanes = kernel_lanes(kernel);
  const BenchStation& s = station();
  const int n = kValues * lanes;
  std::vector<double> xh(n), xl(n), a(n);
  for (int k = 0; k < kValues; ++k) {
    for (int j = 0; j < lanes; ++j) {
      const XREAL FREQ = XREAL(static_cast<REAL>(XREAL(9001 + j) / XREAL(20 * kValues)));
      const XREAL ARGX = (XREAL(s.terms.u_hi[0][k]) + XREAL(s.terms.u_lo[0][k])) * FREQ * TP;
      fast_trig::split(ARGX, xh[k * lanes + j], xl[k * lanes + j]);
      a[k * lanes + j] = double(static_cast<REAL>(ARGX));
    }
  }
  std::vector<REAL> c(n), sn(n);
  std::vector<unsigned char> open(n);
  for (auto _ : state) {
    fast_trig::cos_sin_lanes(kernel, n, xh.data(), xl.data(), a.data(), 0x1p-62, c.data(),
                             sn.data(), open.data());
    benchmark::DoNotOptimize(c.data());
  }
  per_pair(state, n);
}

// The same angles by the long double functions.
void BM_TrigLongDouble(benchmark::State& state) {
  const BenchStation& s = station();
  std::vector<XREAL> x(kValues);
  for (int k = 0; k < kValues; ++k) {
    const XREAL FREQ = XREAL(static_cast<REAL>(XREAL(9001) / XREAL(20 * kValues)));
    x[k] = (XREAL(s.terms.u_hi[0][k]) + XREAL(s.terms.u_lo[0][k])) * FREQ * TP;
  }
  std::vector<REAL> c(kValues), sn(kValues);
  for (auto _ : state) {
    for (int k = 0; k < kValues; ++k) {
      c[k] = fast_trig::cos_fallback(x[k]);
      sn[k] = fast_trig::sin_fallback(static_cast<REAL>(x[k]));
    }
    benchmark::DoNotOptimize(c.data());
  }
  per_pair(state, kValues);
}

// The five running sums of one group (its series from a first pass).
void BM_Sums(benchmark::State& state, Kernel kernel) {
  if (lacks(state, kernel)) return;
  const int lanes = kernel_lanes(kernel);
  lanes::GroupScratch b = bench_group(lanes, 9001);
  evaluate_group(kernel, b.group);
  for (auto _ : state) {
    running_sums(kernel, b.group);
    benchmark::DoNotOptimize(b.group.sums[0][0]);
  }
  per_pair(state, long(lanes) * kValues);
}

// The five running sums of one frequency by the extended expressions.
void BM_SumsExtended(benchmark::State& state) {
  lanes::GroupScratch b = bench_group(2, 9001);
  evaluate_group(Kernel::sse2, b.group);
  const BenchStation& s = station();
  for (auto _ : state) {
    REAL sums[5] = {};
    extended_sums(kValues, s.terms.value.data(), s.view.avg1, b.cos_sin.data(),
                  b.cos_sin.data() + 2, 4, b.group.avg2[0], b.group.avg3[0], sums);
    benchmark::DoNotOptimize(sums[0]);
  }
  per_pair(state, kValues);
}

// A whole group: angles, cosines and sines, means and running sums.
void BM_Group(benchmark::State& state, Kernel kernel) {
  if (lacks(state, kernel)) return;
  const int lanes = kernel_lanes(kernel);
  lanes::GroupScratch b = bench_group(lanes, 9001);
  for (auto _ : state) {
    evaluate_group(kernel, b.group);
    benchmark::DoNotOptimize(b.group.sums[0][0]);
  }
  per_pair(state, long(lanes) * kValues);
}

// A whole group at a high band of the far station: frequencies near 0.46
// cycles a month.
void BM_GroupHighBand(benchmark::State& state, Kernel kernel) {
  if (lacks(state, kernel)) return;
  const int lanes = kernel_lanes(kernel);
  lanes::GroupScratch b(lanes, kValues);
  for (int j = 0; j < lanes; ++j) b.group.FREQ[j] = static_cast<REAL>(XREAL(11001 + j) / 24000.0L);
  for (auto _ : state) {
    b.group.open_lanes = 0;
    b.group.redone_lanes = 0;
    kernel_entry(kernel).entry_points->evaluate_group(far_station().view, b.group);
    benchmark::DoNotOptimize(b.group.sums[0][0]);
  }
  state.counters["open_per_million"] =
      1e6 * double(b.group.open_lanes) / double(2 * long(lanes) * kValues);
  per_pair(state, long(lanes) * kValues);
}

// The share of the largest station's cosines and sines the shortcut leaves
// open, and of its frequencies whose sums are redone (one walk, console
// to /dev/null).
void BM_FallbackShares(benchmark::State& state, Kernel kernel) {
  if (lacks(state, kernel)) return;
  std::FILE* sink = std::fopen("/dev/null", "w");
  set_console(sink, stdin);
  KernelOverride chosen(kernel);
  setenv("TARVEN_THREADS", "1", 1);
  const auto s = bench_series(kValues);
  auto sp = std::make_unique<SPECTRUM>();
  WalkCounts counts;
  for (auto _ : state) {
    GridSettings G{.NYEARS = kValues,
                   .FAC = 51.041752f,
                   .TREF = REAL(1900 + kValues / 2),
                   .IBDINT = 20,
                   .IBDBEG = 0,
                   .IBDEND = kValues / 2,
                   .SNS = 1.0f};
    const BandGrid grid = band_grid(G.NYEARS, s->NDATA, G.IBDINT, G.IBDBEG, G.IBDEND);
    Vec<REAL, 3> AVG{}, SD{}, C{};
    sp->NFREQ = 0;
    station_walk(grid, *s, XMISS, G, AVG, SD, *sp, C, &counts);
  }
  state.counters["open_per_million"] = 1e6 * double(counts.open_lanes) / double(2 * counts.pairs);
  state.counters["redone_percent"] =
      100.0 * double(counts.redone_frequencies) / double(counts.frequencies);
  unsetenv("TARVEN_THREADS");
  set_console(stdout, stdin);
  std::fclose(sink);
}

BENCHMARK_CAPTURE(BM_Trig, sse2, Kernel::sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Trig, avx2, Kernel::avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Trig, avx512, Kernel::avx512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TrigLongDouble)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sums, sse2, Kernel::sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sums, avx2, Kernel::avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Sums, avx512, Kernel::avx512)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SumsExtended)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Group, sse2, Kernel::sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Group, avx2, Kernel::avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_Group, avx512, Kernel::avx512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroupHighBand, sse2, Kernel::sse2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroupHighBand, avx2, Kernel::avx2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_GroupHighBand, avx512, Kernel::avx512)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_FallbackShares, sse2, Kernel::sse2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FallbackShares, avx2, Kernel::avx2)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FallbackShares, avx512, Kernel::avx512)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarven
