// The GHCN-M reader of the import on the data file and inventory named by
// TARVEN_GHCNM_DATA and TARVEN_GHCNM_INVENTORY (bench/import_bench.sh
// writes a network of them with tools/make_ghcnm.py and sets both).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "import/ghcnm/ghcnm_source.h"

namespace tarven {
namespace {

// Reads the whole file once per iteration; the counters give its stations,
// years (lines read) and lines per second.
void read_ghcnm_file(benchmark::State& state) {
  const char* data = std::getenv("TARVEN_GHCNM_DATA");
  const char* inventory = std::getenv("TARVEN_GHCNM_INVENTORY");
  if (!data) {
    state.SkipWithError("TARVEN_GHCNM_DATA names no data file");
    return;
  }
  import::GhcnmOptions options;
  options.inventory = inventory ? inventory : "";
  std::size_t stations = 0, years = 0;
  for (auto _ : state) {
    const import::SourceSet set = import::read_ghcnm(data, options);
    stations = set.stations.size();
    years = 0;
    for (const import::SourceStation& s : set.stations) years += s.years.size();
    benchmark::DoNotOptimize(set.stations.data());
  }
  state.counters["stations"] = static_cast<double>(stations);
  state.counters["years"] = static_cast<double>(years);
  state.counters["years_per_second"] =
      benchmark::Counter(static_cast<double>(years), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(read_ghcnm_file)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace tarven
