// Reading and checking the network's inputs before any shard runs.
#include "network/plan/network_input.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/run_stop.h"
#include "network/plan/fingerprint.h"
#include "network/plan/shard_options.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "run/parameter_file.h"
#include "run/report.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

// The records of a text file, and its whole bytes: split at line feeds, a
// carriage return before the line feed dropped, a control-Z at the start
// of a record ending the file.
bool read_lines(const std::string& path, std::vector<std::string>& lines, std::string& bytes,
                std::string& why) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    why = std::strerror(errno);
    return false;
  }
  std::stringstream whole;
  whole << f.rdbuf();
  bytes = whole.str();
  std::istringstream in(bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty() && line[0] == '\x1a') break;
    lines.push_back(line);
  }
  return true;
}

// The absolute form of a path given on the command line.
std::string absolute(const std::string& path) {
  std::error_code ec;
  fs::path a = fs::absolute(path, ec);
  return ec ? path : a.lexically_normal().string();
}

// The report text of a failed read without the program's prefix.
std::string reason(const RunStop& s) {
  std::string r = s.report;
  if (r.rfind("tarven: ", 0) == 0) r.erase(0, 8);
  return r;
}

// The settings of the template that no shard could run with.
void check_template(const Options& o, Network& n) {
  const RUNPARMS& P = n.tpl.settings;
  auto bad = [&](std::string_view setting, const std::string& what) {
    n.problems.push_back("template \"" + o.params + "\", record " +
                         std::to_string(find_setting(setting)->record) + ": " + what);
  };
  if (P.IVAR < 1 || P.IVAR > 7)
    bad("IVAR", "variable code " + std::to_string(P.IVAR) + " is not 1 to 7");
  if (P.NQ == 0) bad("NQ", "NQ is 0");
  if (P.NYEARS == 0) bad("NYEARS", "NYEARS is 0");
  if (P.MONTH < 1 || P.MONTH > 12)
    bad("MONTH", "month " + std::to_string(P.MONTH) + " is not 1 to 12");
  if (P.SAME && (P.MONTH > P.MLAST || P.MONTH < P.MFIRST))
    bad("MONTH", "SAME with MONTH outside MFIRST to MLAST");
  if (P.SAME && P.MLAST > 12) bad("MLAST", "SAME up to month " + std::to_string(P.MLAST));
  if (!P.LONG && shard_preparation(o.shard_options).anomalies)
    bad("LONG", anomalies_need_all_months());
}

// Reads the template's setting records through the parameter file's table.
void read_template(const Options& o, Network& n) {
  std::string why, bytes;
  std::vector<std::string> lines;
  if (!read_lines(o.params, lines, bytes, why)) {
    n.problems.push_back("template \"" + o.params + "\": cannot be read: " + why);
    return;
  }
  n.template_file = fingerprint_of(absolute(o.params), bytes);
  if (lines.size() < std::size_t(kSettingCount)) {
    n.problems.push_back("template \"" + o.params + "\": has " + std::to_string(lines.size()) +
                         " records, the " + std::to_string(kSettingCount) + " settings need " +
                         std::to_string(kSettingCount));
    return;
  }
  lines.resize(kSettingCount);
  read_template_settings(lines, o.params, n.tpl, n.problems);
  check_template(o, n);
}

// Reads the station list, one station per record.
void read_stations(const Options& o, Network& n) {
  static const Layout kStation(kStationLayout);
  std::vector<std::string> lines;
  std::string why, bytes;
  if (!read_lines(o.stations, lines, bytes, why)) {
    n.problems.push_back("station list \"" + o.stations + "\": cannot be read: " + why);
    return;
  }
  n.station_list = fingerprint_of(absolute(o.stations), bytes);
  n.stations.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Station s;
    s.record = lines[i];
    REAL lat = 0, lon = 0, elv = 0;
    Text<18> name;
    try {
      read_records({lines[i]}, kStation, {s.idnum, s.nyfst, s.nylst, lat, lon, elv, name},
                   o.stations, int(i + 1));
    } catch (const RunStop& e) {
      n.problems.push_back("station list: " + reason(e));
    }
    n.stations.push_back(std::move(s));
  }
}

// Reads the data file list, one data file per station, and checks that
// each file can be read.
void read_data_files(const Options& o, Network& n) {
  std::vector<std::string> lines;
  std::string why, bytes;
  if (!read_lines(o.data, lines, bytes, why)) {
    n.problems.push_back("data file list \"" + o.data + "\": cannot be read: " + why);
    return;
  }
  n.data_list = absolute(o.data);
  fs::path base = fs::absolute(fs::path(o.data)).parent_path();
  std::size_t count = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string name = lines[i];
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    if (name.empty()) {
      n.problems.push_back("data file list \"" + o.data + "\", record " + std::to_string(i + 1) +
                           ": empty line");
      continue;
    }
    fs::path p = fs::path(name).is_absolute() ? fs::path(name) : base / name;
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0 || ::access(p.c_str(), R_OK) != 0) {
      n.problems.push_back("data file list \"" + o.data + "\", record " + std::to_string(i + 1) +
                           ": data file \"" + p.string() +
                           "\" cannot be read: " + std::strerror(errno));
    } else if (!S_ISREG(st.st_mode)) {
      n.problems.push_back("data file list \"" + o.data + "\", record " + std::to_string(i + 1) +
                           ": \"" + p.string() + "\" is not a file");
    }
    if (count < n.stations.size()) {
      n.stations[count].data = p.string();
      n.stations[count].stamp = data_stamp(p.string());
    }
    ++count;
  }
  if (count != n.stations.size())
    n.problems.push_back("the station list \"" + o.stations + "\" has " +
                         std::to_string(n.stations.size()) + " records but the data file list \"" +
                         o.data + "\" names " + std::to_string(count) + " files");
}

// Two stations whose reports would have the same name.
void check_report_names(const Options& o, Network& n) {
  // The months are the same for every station, so the first month's
  // names decide.
  std::unordered_map<std::string, std::size_t> first;
  first.reserve(n.stations.size());
  for (std::size_t i = 0; i < n.stations.size(); ++i) {
    std::string name = station_report_name(n.tpl, n.stations[i].idnum, n.tpl.settings.MONTH);
    auto [it, fresh] = first.emplace(name, i);
    if (!fresh)
      n.problems.push_back("station list \"" + o.stations + "\", records " +
                           std::to_string(it->second + 1) + " and " + std::to_string(i + 1) +
                           ": stations " + std::to_string(n.stations[it->second].idnum) + " and " +
                           std::to_string(n.stations[i].idnum) + " would both write " + name);
  }
}

}  // namespace

void read_template_settings(const std::vector<std::string>& lines, const std::string& name,
                            Template& t, std::vector<std::string>& problems) {
  t.lines = lines;
  for (const Setting& s : parameter_settings()) {
    try {
      read_setting_record(s, t.lines[s.record - 1], name, t.settings);
    } catch (const RunStop& e) {
      problems.push_back("template: " + reason(e));
    }
  }
}

Network read_network(const Options& o) {
  Network n;
  read_template(o, n);
  read_stations(o, n);
  read_data_files(o, n);
  check_report_names(o, n);
  return n;
}

}  // namespace tarven::network
