// The plan of a dry run.
#include "network/plan/dry_run.h"

#include <algorithm>
#include <cstdio>

#include "network/plan/plan.h"
#include "run/input_finding.h"

namespace tarven::network {

void print_dry_run(const Network& n, int shard_size) {
  std::int64_t pairs = 0;
  for (const Station& s : n.stations) pairs += estimated_pairs(n.tpl, s);
  std::size_t size = std::size_t(shard_size);
  std::size_t shards = (n.stations.size() + size - 1) / size;
  std::printf("%s in %s of at most %s\n", counted(n.stations.size(), "station").c_str(),
              counted(shards, "shard").c_str(), counted(size, "station").c_str());
  std::printf("%zu reports, estimated work %lld observation-frequency pairs\n",
              n.stations.size() * report_months(n.tpl).size(), (long long)pairs);
  for (std::size_t k = 0; k < shards; ++k) {
    std::size_t first = k * size;
    std::size_t count = std::min(n.stations.size() - first, size);
    std::int64_t w = 0;
    for (std::size_t i = first; i < first + count; ++i) w += estimated_pairs(n.tpl, n.stations[i]);
    std::printf("shard %s: stations %zu to %zu, %lld pairs\n", shard_name(int(k + 1)).c_str(),
                first + 1, first + count, (long long)w);
  }
}

}  // namespace tarven::network
