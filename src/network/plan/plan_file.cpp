// The plan's file, DIR/network.conf: written whole in one step, and read
// back only when whole.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "network/files/text_files.h"
#include "network/plan/fingerprint.h"
#include "network/plan/network_input.h"
#include "network/plan/plan.h"
#include "run/parameter_file.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

constexpr const char* kFormat = "format=tarven-network plan 2";

// A text as one field of a line: backslash, tab, carriage return and line
// feed written as \\, \t, \r and \n.
std::string escape(const std::string& s) {
  std::string e;
  for (char c : s) {
    switch (c) {
      case '\\': e += "\\\\"; break;
      case '\t': e += "\\t"; break;
      case '\r': e += "\\r"; break;
      case '\n': e += "\\n"; break;
      default: e += c;
    }
  }
  return e;
}

// The text of an escaped field.
std::string unescape(const std::string& e) {
  std::string s;
  for (std::size_t i = 0; i < e.size(); ++i) {
    if (e[i] != '\\' || i + 1 == e.size()) {
      s += e[i];
      continue;
    }
    const char c = e[++i];
    s += c == 't' ? '\t' : c == 'r' ? '\r' : c == 'n' ? '\n' : c;
  }
  return s;
}

// The fields of a line, split at tabs.
std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> f;
  std::size_t at = 0;
  for (;;) {
    const std::size_t tab = line.find('\t', at);
    f.push_back(unescape(line.substr(at, tab - at)));
    if (tab == std::string::npos) return f;
    at = tab + 1;
  }
}

// A 64-bit number as 16 hexadecimal digits.
std::string hex(std::uint64_t v) {
  char buf[24];
  std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
  return buf;
}

// A whole input file as a line's fields: path, bytes, hash.
std::string file_fields(const FileFingerprint& f) {
  return escape(f.path) + "\t" + std::to_string(f.bytes) + "\t" + hex(f.hash);
}

// Reads a whole input file's fields; false when they do not read.
bool read_file_fields(const std::string& v, FileFingerprint& f) {
  const std::vector<std::string> x = fields(v);
  if (x.size() != 3) return false;
  f.path = x[0];
  f.bytes = std::strtoull(x[1].c_str(), nullptr, 10);
  f.hash = std::strtoull(x[2].c_str(), nullptr, 16);
  return true;
}

// Reads one station line's fields; false when they do not read.
bool read_station(const std::string& v, Station& s) {
  const std::vector<std::string> x = fields(v);
  if (x.size() != 7) return false;
  s.idnum = std::int32_t(std::atol(x[0].c_str()));
  s.nyfst = std::int32_t(std::atol(x[1].c_str()));
  s.nylst = std::int32_t(std::atol(x[2].c_str()));
  s.stamp.size = std::strtoll(x[3].c_str(), nullptr, 10);
  s.stamp.mtime_ns = std::strtoll(x[4].c_str(), nullptr, 10);
  s.data = x[5];
  s.record = x[6];
  return true;
}

// Reads the plan's text into p; the reason it does not read whole, or "".
std::string read_plan_text(const std::string& text, Plan& p) {
  const std::size_t end = text.rfind("\nend=");
  if (text.empty()) return "it is empty";
  if (text.rfind(std::string(kFormat) + "\n", 0) != 0)
    return "its first line is not \"" + std::string(kFormat) + "\"";
  if (end == std::string::npos || text.back() != '\n' ||
      text.find('\n', end + 1) != text.size() - 1)
    return "it ends before its last line";
  if (text.substr(end + 5, text.size() - end - 6) != hex(fnv1a(text.substr(0, end + 1))))
    return "its bytes do not match the check sum of its last line";
  std::istringstream in(text.substr(0, end + 1));
  std::string line;
  std::size_t stations = 0;
  bool have_stations = false;
  Network& n = p.network;
  std::vector<std::string> settings;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) return "a line without \"=\": \"" + line + "\"";
    const std::string k = line.substr(0, eq), v = line.substr(eq + 1);
    bool ok = true;
    if (k == "tarven") p.tarven = unescape(v);
    if (k == "epoch") p.epoch = std::atoll(v.c_str());
    if (k == "slurm") p.slurm = v == "1";
    if (k == "shard_size") p.shard_size = std::atoi(v.c_str());
    if (k == "netcdf") p.netcdf = v == "1";
    if (k == "grid") p.grid_file = unescape(v);
    if (k == "tarven_option") p.tarven_options.push_back(unescape(v));
    if (k == "overview") p.overview = v == "1";
    if (k == "template") ok = read_file_fields(v, n.template_file);
    if (k == "station_list") ok = read_file_fields(v, n.station_list);
    if (k == "data_list") n.data_list = unescape(v);
    if (k == "setting") settings.push_back(unescape(v));
    if (k == "stations") stations = std::strtoul(v.c_str(), nullptr, 10), have_stations = true;
    if (k == "station") {
      n.stations.emplace_back();
      ok = read_station(v, n.stations.back());
    }
    if (!ok) return "line \"" + line + "\" does not read";
  }
  if (p.tarven.empty() || p.shard_size < 1 || !have_stations)
    return "it lacks the program, the shard size or the station count";
  if (n.stations.size() != stations)
    return "it holds " + std::to_string(n.stations.size()) + " of the " + std::to_string(stations) +
           " stations it names";
  if (settings.size() != std::size_t(kSettingCount))
    return "it holds " + std::to_string(settings.size()) + " of the " +
           std::to_string(kSettingCount) + " settings of the template";
  std::vector<std::string> problems;
  read_template_settings(settings, n.template_file.path, n.tpl, problems);
  if (!problems.empty()) return "its settings do not read: " + problems.front();
  return "";
}

}  // namespace

void save_plan(const Plan& p) {
  const Network& n = p.network;
  std::string s = std::string(kFormat) + "\ntarven=" + escape(p.tarven) +
                  "\nepoch=" + std::to_string(p.epoch) + "\nslurm=" + (p.slurm ? "1" : "0") +
                  "\nshard_size=" + std::to_string(p.shard_size) + "\n";
  // Written only for a run that asked for summary.nc.
  if (p.netcdf)
    s += "netcdf=1\n" + (p.grid_file.empty() ? "" : "grid=" + escape(p.grid_file) + "\n");
  // Written only for a run that passes options to tarven.
  for (const std::string& option : p.tarven_options) s += "tarven_option=" + escape(option) + "\n";
  // Written only for a run that asked for the peak table and the page.
  if (p.overview) s += "overview=1\n";
  s += "template=" + file_fields(n.template_file) + "\n";
  s += "station_list=" + file_fields(n.station_list) + "\n";
  s += "data_list=" + escape(n.data_list) + "\n";
  for (const std::string& line : n.tpl.lines) s += "setting=" + escape(line) + "\n";
  s += "stations=" + std::to_string(n.stations.size()) + "\n";
  for (const Station& st : n.stations)
    s += "station=" + std::to_string(st.idnum) + "\t" + std::to_string(st.nyfst) + "\t" +
         std::to_string(st.nylst) + "\t" + std::to_string(st.stamp.size) + "\t" +
         std::to_string(st.stamp.mtime_ns) + "\t" + escape(st.data) + "\t" + escape(st.record) +
         "\n";
  s += "end=" + hex(fnv1a(s)) + "\n";
  write_file(p.out / kPlanFile, s);
}

PlanState load_plan(const fs::path& out, Plan& p, std::string& why) {
  std::string text;
  if (!read_whole(out / kPlanFile, text, why)) {
    if (errno == ENOENT) return PlanState::none;
    why = "it cannot be read: " + why;
    return PlanState::damaged;
  }
  p.out = out;
  why = read_plan_text(text, p);
  if (!why.empty()) return PlanState::damaged;
  cut_into_shards(p);
  return PlanState::read;
}

}  // namespace tarven::network
