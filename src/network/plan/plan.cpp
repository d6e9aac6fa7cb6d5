// The plan of a network run: names, the run date, and its shards.
#include "network/plan/plan.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "network/plan/shard_names.h"
#include "network/plan/shard_options.h"

namespace tarven::network {

namespace fs = std::filesystem;

// The five digits are a minimum width: 7 gives 00007, while 123456 keeps all its six digits.
std::string shard_name(int number) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05d", number);
  return buf;
}

fs::path shard_folder(const fs::path& out, int number) {
  return out / "shards" / shard_name(number);
}

long long run_epoch() {
  const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
  // A variable that is set but empty counts as not set, so the clock is used then too.
  return epoch && *epoch ? std::atoll(epoch) : (long long)std::time(nullptr);
}

std::string tarven_beside_me() {
  std::error_code ec;
  // With ec given, a failed read throws nothing and leaves self empty; the result is then the bare
  // name "tarven" without a folder.
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return (self.parent_path() / "tarven").string();
}

void cut_into_shards(Plan& p) {
  const std::vector<Station>& stations = p.network.stations;
  const std::vector<int> months = report_months(p.network.tpl);
  // At least 1, since a step of 0 would keep the loop below from ever moving on.
  const std::size_t size = std::size_t(std::max(1, p.shard_size));
  const std::vector<std::string> beside_report = beside_report_extensions(p.tarven_options);
  p.shards.clear();
  for (std::size_t first = 0; first < stations.size(); first += size) {
    Shard sh;
    sh.number = int(p.shards.size() + 1);
    sh.first = first;
    // The last shard takes what remains: 25 stations at size 10 make shards of 10, 10 and 5, with
    // first at 0, 10 and 20.
    sh.count = std::min(stations.size() - first, size);
    sh.dir = shard_folder(p.out, sh.number);
    std::vector<std::string> paths;
    for (std::size_t i = first; i < first + sh.count; ++i) {
      paths.push_back(stations[i].data);
      // One report for each station and month, in station order, while paths gets one entry a
      // station.
      for (int month : months)
        sh.reports.push_back(station_report_name(p.network.tpl, stations[i].idnum, month));
    }
    const std::vector<std::string> names = data_link_names(paths, p.overview, beside_report);
    // names comes back in the order of paths, so the same index joins a link to its file.
    for (std::size_t i = 0; i < names.size(); ++i) sh.links.push_back({names[i], paths[i]});
    p.shards.push_back(std::move(sh));
  }
}

}  // namespace tarven::network
