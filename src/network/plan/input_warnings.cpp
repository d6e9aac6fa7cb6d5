// The input check of a network, as warnings.
#include "network/plan/input_warnings.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "base/thread_count.h"
#include "base/thread_team.h"
#include "network/plan/shard_options.h"
#include "records/units.h"
#include "run/series_check.h"
#include "run/setting_check.h"
#include "run/station_check.h"

namespace tarven::network {
namespace {

// The findings of one station: its station list record and its data file.
Findings station_warnings(const Options& o, const Station& s, std::size_t index, const RUNPARMS& P,
                          const Preparation& prep) {
  Findings out;
  STATION S;
  if (!check_station_record(s.record, int(index + 1), o.stations, P, S, out)) return out;
  std::vector<std::string> records;
  try {
    records = read_file_records(s.data);
  } catch (const RunStop& e) {
    out.push_back({o.data, record_place(int(index + 1)), stop_reason(e) + ": the shard stops there",
                   "name a data file that can be read"});
    return out;
  }
  check_station_series(records, s.data, P, S, out,
                       o.large ? large_station_limits() : StationLimits{}, prep);
  return out;
}

}  // namespace

Findings input_warnings(const Options& o, const Network& n, int jobs) {
  Findings out;
  RUNPARMS P;
  if (check_setting_records(n.tpl.lines, o.params, P, out) == SettingsRead::complete)
    check_setting_values(P, o.params, out);
  const Preparation prep = shard_preparation(o.shard_options);

  // The stations in blocks taken by the threads in turn, each block's
  // findings kept in its place so that they come out in network order.
  const std::size_t block = 256;
  const std::size_t blocks = (n.stations.size() + block - 1) / block;
  std::vector<Findings> found(blocks);
  parallel_for(blocks, jobs > 0 ? jobs : int(thread_count()), [&](std::size_t b) {
    const std::size_t end = std::min(n.stations.size(), (b + 1) * block);
    for (std::size_t i = b * block; i < end; ++i) {
      Findings f = station_warnings(o, n.stations[i], i, P, prep);
      found[b].insert(found[b].end(), f.begin(), f.end());
    }
  });
  for (Findings& f : found) out.insert(out.end(), f.begin(), f.end());
  return out;
}

void print_warnings(const Findings& warnings) {
  if (warnings.empty()) return;
  print_findings(stderr, warnings, "tarven-network: warning: ");
  std::fprintf(stderr, "tarven-network: %zu %s; %s\n", warnings.size(),
               warnings.size() == 1 ? "warning" : "warnings",
               "a warning does not stop the network");
}

}  // namespace tarven::network
