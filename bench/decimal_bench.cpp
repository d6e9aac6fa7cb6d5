// The record layer's number writing: a band table row of the report
// (F14.4,2F13.7,4(F13.5)) written to a report file, the whole table so on
// one thread and on all cores (write_rows), a console line per
// frequency (3(F13.5,1X)) written to the console (sent to /dev/null), the
// same row laid out in memory, and single fields of the heading's and the
// console's forms (G14.8, the free-form real).  The values are those of the
// largest station's band table: 1200 values, 12000 frequencies.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "records/free_form.h"
#include "records/layout.h"
#include "records/record_rows.h"
#include "records/units.h"
#include "tarven/kinds.h"

namespace tarven {
namespace {

constexpr int kRows = 12000;

// One band table row: the values a report row of the largest station holds.
struct Row {
  REAL band, freq, per, rsq, amp, pha, fratio;
};

// The rows of a 1200-value station at 20 frequencies a band: band k/20,
// frequency k/24000 cycles a month, its period, and fit values of the sizes
// a periodogram gives (R-square below 0.05, amplitudes of a few units,
// phases within half a cycle, F-ratios of a few units up to a hundred).
const std::vector<Row>& rows() {
  static const std::vector<Row> r = [] {
    std::vector<Row> v;
    for (int k = 1; k <= kRows; ++k) {
      XREAL t = XREAL(k);
      Row row{};
      row.band = REAL(t / 20);
      row.freq = REAL(t / 24000);
      row.per = REAL(XREAL(1) / XREAL(row.freq));
      row.rsq = REAL(0.025L * (1 + std::sin(0.37L * t)) * (1 + std::cos(0.011L * t)) / 2);
      row.amp = REAL(3.5L * std::fabs(std::sin(0.013L * t)) + 0.01L * (k % 97));
      row.pha = REAL(0.5L * std::sin(1.7L * t));
      row.fratio = REAL(60.0L * row.rsq / (1 - row.rsq) + 0.001L * (k % 13));
      v.push_back(row);
    }
    return v;
  }();
  return r;
}

// The layout of a band table row.
const Layout& row_layout() {
  static const Layout kRow("(F14.4,2F13.7,4(F13.5))");
  return kRow;
}

// Times write_table(LUNOUT) writing the band table into a report file,
// which is then closed (named) and removed; the time per row is the
// counter per_row.
template <class WriteTable>
void time_report_table(benchmark::State& state, WriteTable write_table) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tarven_decimal_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string name = (dir / "T0104711.DFT").string();
  const INT LUNOUT = 20;
  for (auto _ : state) {
    if (!open_new(LUNOUT, name)) {
      state.SkipWithError("cannot create the report file");
      break;
    }
    write_table(LUNOUT);
    close(LUNOUT);
    std::filesystem::remove(name);
  }
  std::filesystem::remove_all(dir);
  state.counters["per_row"] = benchmark::Counter(
      kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// A report's band table, every row written as it is formatted.
void BM_ReportRow(benchmark::State& state) {
  time_report_table(state, [](INT LUNOUT) {
    for (const Row& r : rows())
      write(LUNOUT, row_layout(), {r.band, r.freq, r.per, r.rsq, r.amp, r.pha, r.fratio});
  });
}

// The report's band table as the run writes it: the rows formatted on
// state.range(0) threads (write_rows) and written in order.
void BM_ReportRowsOnThreads(benchmark::State& state) {
  const INT threads = static_cast<INT>(state.range(0));
  time_report_table(state, [threads](INT LUNOUT) {
    write_rows(LUNOUT, kRows, threads, [](INT k, RecordBlock& block) {
      const Row& r = rows()[std::size_t(k - 1)];
      block.add(row_layout(), {r.band, r.freq, r.per, r.rsq, r.amp, r.pha, r.fratio});
    });
  });
}

// The console's line per frequency, every one of the 12000 written to the
// console (sent to /dev/null); the time per line is the counter per_line.
void BM_ConsoleLine(benchmark::State& state) {
  static const Layout kLine("(3(F13.5,1X))");
  std::FILE* sink = std::fopen("/dev/null", "w");
  set_console(sink, stdin);
  for (auto _ : state) {
    for (const Row& r : rows()) write(CONSOLE, kLine, {r.band, r.per, r.freq});
  }
  end_console();
  set_console(stdout, stdin);
  std::fclose(sink);
  state.counters["per_line"] = benchmark::Counter(
      kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The band table row laid out in memory, without a file: the conversion and
// the record alone.
void BM_RowInMemory(benchmark::State& state) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Row& r : rows()) {
      std::vector<std::string> rec =
          format_records(row_layout(), {r.band, r.freq, r.per, r.rsq, r.amp, r.pha, r.fratio});
      bytes += rec[0].size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["per_row"] = benchmark::Counter(
      kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One field of each form, over the amplitudes and periods of the rows:
// F13.5, G14.8 (the heading's mean and standard deviation) and the free-form
// real of the console; the time per field is the counter per_field.
void BM_Field(benchmark::State& state, int form) {
  std::size_t bytes = 0;
  for (auto _ : state) {
    for (const Row& r : rows()) {
      REAL v = r.amp * r.per;
      std::string s = form == 0   ? write_F(v, 13, 5)
                      : form == 1 ? write_G(v, 14, 8)
                                  : free_form_record({"AVG=", v});
      bytes += s.size();
    }
  }
  benchmark::DoNotOptimize(bytes);
  state.counters["per_field"] = benchmark::Counter(
      kRows, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void BM_Field_F13_5(benchmark::State& state) { BM_Field(state, 0); }
void BM_Field_G14_8(benchmark::State& state) { BM_Field(state, 1); }
void BM_Field_FreeForm(benchmark::State& state) { BM_Field(state, 2); }

BENCHMARK(BM_ReportRow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportRowsOnThreads)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(int(std::thread::hardware_concurrency()))
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConsoleLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowInMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Field_F13_5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Field_G14_8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Field_FreeForm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tarven
