// The data files changed since the plan, found at a resume.
#include "network/shards/changed_data.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "network/files/text_files.h"
#include "network/plan/fingerprint.h"
#include "network/shards/shard_folders.h"

namespace tarven::network {

std::vector<bool> rerun_changed_data(Plan& p) {
  std::vector<bool> changed(p.shards.size(), false);
  bool any = false;
  for (std::size_t k = 0; k < p.shards.size(); ++k) {
    const Shard& s = p.shards[k];
    // Whether the shard has results, of the files as they were.
    const bool finished = recorded_status(s) == 0;
    std::vector<std::pair<std::size_t, DataStamp>> now;
    for (std::size_t i = s.first; i < s.first + s.count; ++i) {
      const Station& st = p.network.stations[i];
      const DataStamp stamp = data_stamp(st.data);
      if (stamp == st.stamp) continue;
      std::fprintf(stderr,
                   "tarven-network: warning: data file \"%s\" of station %d (shard %s) has changed "
                   "since the plan: %s then, %s now; %s\n",
                   st.data.c_str(), int(st.idnum), shard_name(s.number).c_str(),
                   describe_stamp(st.stamp).c_str(), describe_stamp(stamp).c_str(),
                   finished ? "the shard ran with the file as it was and runs again with the "
                              "file as it is now"
                            : "the shard runs with the file as it is now");
      now.push_back({i, stamp});
    }
    if (now.empty()) continue;
    changed[k] = true;
    std::string why;
    if (!remove_entry(s.dir / "exit_status", why)) continue;
    for (const auto& [i, stamp] : now) p.network.stations[i].stamp = stamp;
    any = true;
  }
  if (any) save_plan(p);
  return changed;
}

}  // namespace tarven::network
