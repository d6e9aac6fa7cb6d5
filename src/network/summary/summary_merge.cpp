// The merged tables of a network run.
#include "network/summary/summary_merge.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "network/files/text_files.h"
#include "tables/csv.h"

namespace tarven::network {

namespace fs = std::filesystem;

namespace {

// Merges the file name of the finished shards into DIR/name: the first
// shard's header, then the lines ordered by the place of their station
// (the first column) in the network and by their month (the column
// "month"), lines of the same station and month as the shard has them;
// the lines end in LF.
void merge_station_tables(const Plan& p, const char* name) {
  std::string header, body;
  for (const Shard& s : p.shards) {
    if (!s.done) continue;
    std::map<std::int32_t, std::size_t> position;
    for (std::size_t i = 0; i < s.count && s.first + i < p.network.stations.size(); ++i)
      position.emplace(p.network.stations[s.first + i].idnum, i);
    std::istringstream f(read_file(s.dir / name));
    std::string line;
    bool first = true;
    std::size_t month_column = std::string::npos;
    std::vector<std::pair<std::pair<std::size_t, int>, std::string>> rows;
    while (std::getline(f, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (first) {
        if (header.empty()) header = line;
        const std::vector<std::string> names = csv_fields(line);
        month_column = std::size_t(std::find(names.begin(), names.end(), "month") - names.begin());
        first = false;
        continue;
      }
      std::vector<std::string> fields = csv_fields(line);
      std::int32_t id = fields.empty() ? 0 : std::atoi(fields[0].c_str());
      int month = fields.size() > month_column ? std::atoi(fields[month_column].c_str()) : 0;
      auto pos = position.find(id);
      rows.push_back({{pos == position.end() ? s.count : pos->second, month}, line});
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& r : rows) body += r.second + "\n";
  }
  write_file(p.out / name, header.empty() ? "" : header + "\n" + body);
}

}  // namespace

void merge_summaries(const Plan& p) { merge_station_tables(p, "summary.csv"); }

void merge_peak_tables(const Plan& p) { merge_station_tables(p, "peaks.csv"); }

}  // namespace tarven::network
