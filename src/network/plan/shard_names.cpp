// The names in a shard folder.
#include "network/plan/shard_names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

namespace tarven::network {
namespace {

// The name in lower case.
std::string lower(std::string_view name) {
  std::string s(name);
  // The cast matters for bytes above 127: tolower is undefined for a negative char.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// True when s ends with the suffix.
bool ends_with(const std::string& s, std::string_view suffix) {
  return s.size() >= suffix.size() &&
         s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

bool shard_file_name(std::string_view name, bool overview,
                     const std::vector<std::string>& beside_report) {
  static const char* const kFiles[] = {"tarven.nl",   "stations.lst", "console.txt", "stderr.txt",
                                       "exit_status", "summary.csv",  "runner.pid",  "reports.txt"};
  const std::string s = lower(name);
  // An empty name is refused like a reserved one, so no caller can use it for a link.
  if (s.empty() || s[0] == '.') return true;
  for (const char* f : kFiles)
    if (s == f) return true;
  if (overview && s == "index.html") return true;
  for (const char* ext : {".dft", ".csv", ".svg"})
    if (ends_with(s, ext)) return true;
  // These extensions can come from an option's value as typed, so they are lowered to match s.
  for (const std::string& ext : beside_report)
    if (ends_with(s, lower(ext))) return true;
  // Temporary names are matched anywhere in the name, not just at its end: a.tmp1 is reserved too.
  return s.find(".incomplete-") != std::string::npos || s.find(".tmp") != std::string::npos;
}

std::vector<std::string> data_link_names(const std::vector<std::string>& paths, bool overview,
                                         const std::vector<std::string>& beside_report) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    std::string own = std::filesystem::path(paths[i]).filename().string();
    // taken holds lower-case names, so Rain.dat and RAIN.DAT in one shard count as the same name
    // and the second station gets a numbered one.
    const bool fits = !own.empty() && own.size() <= 12 &&
                      own.find_first_of(" \t") == std::string::npos &&
                      !shard_file_name(own, overview, beside_report) && !taken.count(lower(own));
    if (!fits) {
      char buf[32];
      // Counting starts at the station's place and goes up past names in use: if the first
      // station's own file is D00003.DAT, a third station needing a number gets D00004.DAT. The
      // loop ends because taken is finite.
      for (std::size_t n = i + 1;; ++n) {
        std::snprintf(buf, sizeof buf, "D%05zu.DAT", n);
        if (!taken.count(lower(buf))) break;
      }
      own = buf;
    }
    // Recorded for own and numbered names alike, before the next station is looked at; earlier
    // stations therefore have first claim on a name.
    taken.insert(lower(own));
    names.push_back(own);
  }
  return names;
}

}  // namespace tarven::network
