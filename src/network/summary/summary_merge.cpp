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
#include "tables/fdr_columns.h"

namespace tarven::network {

namespace fs = std::filesystem;

namespace {

// Merges the file name of the finished shards into DIR/name: the first
// shard's header, then the lines ordered by the place of their station
// (the first column) in the network and by their month (the column
// "month"), lines of the same station and month as the shard has them;
// the lines end in LF.
std::string merged_station_table(const Plan& p, const char* name) {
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
  return header.empty() ? "" : header + "\n" + body;
}

// Whether a merged table's header holds the corrections for many tests
// (the shards ran with --fdr).
bool corrected(const std::string& table) {
  return has_fdr_columns(csv_fields(std::string_view(table).substr(0, table.find('\n'))));
}

}  // namespace

// The corrections are those of the merged rows, whatever the shards' own
// were, so that a network gives the same ones however its shards ran.
void merge_summaries(const Plan& p) {
  std::string summary = merged_station_table(p, "summary.csv");
  if (corrected(summary)) summary = with_fdr_columns(summary, "", "\n").summary;
  write_file(p.out / "summary.csv", summary);
}

void merge_peak_tables(const Plan& p) {
  std::string peaks = merged_station_table(p, "peaks.csv");
  if (corrected(peaks))
    peaks = with_fdr_columns(read_file(p.out / "summary.csv"), peaks, "\n").peaks;
  write_file(p.out / "peaks.csv", peaks);
}

}  // namespace tarven::network
