// The shard folders: laying out, cleaning and collecting.
#include "network/shards/shard_folders.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "base/thread_count.h"
#include "base/thread_team.h"
#include "input/file_names.h"
#include "network/files/folder_lock.h"
#include "network/files/text_files.h"
#include "network/plan/shard_options.h"
#include "run/parameter_file.h"
#include "tables/csv.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

// Writes one shard's folder: its parameter file, station list and links to
// its data files, each only when the folder does not hold it already.
void lay_out_shard(const Plan& p, const Shard& sh) {
  make_folder(sh.dir);
  std::string list;
  std::vector<std::string> names;
  for (std::size_t i = 0; i < sh.count; ++i) {
    list += p.network.stations[sh.first + i].record + "\r\n";
    names.push_back(sh.links[i].name);
    write_link(sh.dir / sh.links[i].name, sh.links[i].path);
  }
  write_file_if_changed(sh.dir / "TARVEN.NL", shard_parameters(p.network.tpl, names));
  write_file_if_changed(sh.dir / "STATIONS.LST", list);
}

// The names in a folder that hold ".incomplete-" or ".tmp-": files a run
// was stopped in the middle of.
std::vector<std::string> unfinished_files(const fs::path& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (!d) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n.find(".incomplete-") != std::string::npos || n.find(".tmp-") != std::string::npos)
      names.push_back(n);
  }
  ::closedir(d);
  return names;
}

// A line without the carriage return of its CR LF line end.
std::string trimmed_line(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// True when p is a regular file (not a link).
bool regular_file(const fs::path& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The files a finished shard gives to DIR/reports: its reports and, for
// each row of its summary that is of an analysed station, the files its
// options write beside that report; false when a row names no report of
// the shard.
bool gathered_files(const Plan& p, const Shard& s, const std::string& summary,
                    std::vector<std::string>& files) {
  files = s.reports;
  const std::vector<std::string> extensions = beside_report_extensions(p.tarven_options);
  if (extensions.empty()) return true;
  std::istringstream in(summary);
  std::string line;
  std::getline(in, line);
  const std::vector<std::string> header = csv_fields(trimmed_line(line));
  const auto column = [&](const char* name) {
    return std::size_t(std::find(header.begin(), header.end(), name) - header.begin());
  };
  const std::size_t station = column("station"), month = column("month"), status = column("status");
  const std::size_t need = std::max({station, month, status}) + 1;
  if (need > header.size()) return false;
  while (std::getline(in, line)) {
    const std::vector<std::string> f = csv_fields(trimmed_line(line));
    if (f.size() < need) return false;
    if (f[status] != "analysed") continue;
    // An analysis of all months (an empty month) takes its report's name
    // from the template's month.
    const int report_month =
        f[month].empty() ? p.network.tpl.settings.MONTH : std::atoi(f[month].c_str());
    const std::string report = station_report_name(
        p.network.tpl, std::int32_t(std::atol(f[station].c_str())), report_month);
    if (std::find(s.reports.begin(), s.reports.end(), report) == s.reports.end()) return false;
    for (const std::string& e : extensions) files.push_back(beside_report(report, e));
  }
  return true;
}

}  // namespace

std::string shard_parameters(const Template& t, const std::vector<std::string>& names) {
  static const int kStationCountRecord = find_setting("NSTA")->record;
  int count = int(names.size());
  std::string s;
  for (int r = 1; r <= kSettingCount; ++r) {
    std::string line = t.lines[r - 1];
    if (r == kStationCountRecord) {
      // The station count in columns 8-12; the label and anything after
      // the field stay as the template has them.
      line.resize(std::max<std::size_t>(line.size(), 12), ' ');
      char buf[8];
      std::snprintf(buf, sizeof buf, "%5d", count);
      line.replace(7, 5, buf);
    }
    s += line + "\r\n";
  }
  for (const std::string& name : names) s += "FILDAT " + name + "\r\n";
  s += "FILHDR STATIONS.LST\r\n";
  return s;
}

void lay_out_shards(const Plan& p, const std::vector<Shard*>& shards) {
  if (shards.empty()) return;
  make_folder(p.out / "shards");
  make_folder(p.out / "reports");
  parallel_for(shards.size(), int(thread_count()),
               [&](std::size_t k) { lay_out_shard(p, *shards[k]); });
}

bool clean_shard(const Plan& p, const Shard& s, std::string& why) {
  std::vector<fs::path> gone;
  for (const char* f : {"console.txt", "stderr.txt", "exit_status", "summary.csv"})
    gone.push_back(s.dir / f);
  if (p.overview)
    for (const char* f : {"peaks.csv", "index.html"}) gone.push_back(s.dir / f);
  const std::vector<std::string> extensions = beside_report_extensions(p.tarven_options);
  for (const std::string& r : s.reports) {
    std::vector<std::string> names = {r};
    for (const std::string& e : extensions) names.push_back(beside_report(r, e));
    for (const std::string& n : names) {
      gone.push_back(s.dir / n);
      gone.push_back(p.out / "reports" / n);
    }
  }
  for (const std::string& n : unfinished_files(s.dir)) gone.push_back(s.dir / n);
  for (const fs::path& f : gone) {
    std::string reason;
    if (remove_entry(f, reason)) continue;
    why = "cannot remove \"" + (f.parent_path() == s.dir ? f.filename().string() : f.string()) +
          "\" before the shard runs: " + reason;
    return false;
  }
  return true;
}

int recorded_status(const Shard& s) {
  const std::string text = read_file(s.dir / "exit_status");
  char* end = nullptr;
  const long status = std::strtol(text.c_str(), &end, 10);
  if (text.empty() || end == text.c_str() || (*end != '\n' && *end != '\0')) return -1;
  return int(status);
}

bool collect_reports(const Plan& p, const Shard& s) {
  if (recorded_status(s) != 0) return false;
  const std::string summary = read_file(s.dir / "summary.csv");
  if (std::size_t(std::count(summary.begin(), summary.end(), '\n')) != s.reports.size() + 1)
    return false;
  if (p.overview && !regular_file(s.dir / "peaks.csv")) return false;
  std::vector<std::string> files;
  if (!gathered_files(p, s, summary, files)) return false;
  // The whole set is in place, in the shard or gathered already, before
  // any of it moves: a shard never leaves half of its files gathered.
  const fs::path reports = p.out / "reports";
  for (const std::string& f : files)
    if (!regular_file(s.dir / f) && !regular_file(reports / f)) return false;
  for (const std::string& f : files) {
    const fs::path from = s.dir / f, to = reports / f;
    if (regular_file(from) && ::rename(from.c_str(), to.c_str()) != 0) return false;
    if (!regular_file(to)) return false;
  }
  // The shard's own page links the reports where they were.
  if (p.overview) ::unlink((s.dir / "index.html").c_str());
  return true;
}

}  // namespace tarven::network
