// The fingerprint of a network's inputs.
#include "network/plan/fingerprint.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace tarven::network {
namespace {

// The first change between two whole input files, or "".
std::string file_change(const char* what, const FileFingerprint& then, const FileFingerprint& now) {
  if (then.bytes == now.bytes && then.hash == now.hash) return "";
  std::string line =
      std::string("the ") + what + " \"" + now.path + "\" is not the one of the plan";
  if (then.path != now.path) line += " (\"" + then.path + "\")";
  line += ": " + std::to_string(then.bytes) + " bytes then, " + std::to_string(now.bytes) +
          " bytes now";
  if (then.bytes == now.bytes) line += ", other bytes";
  return line;
}

}  // namespace

std::uint64_t fnv1a(std::string_view bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

FileFingerprint fingerprint_of(const std::string& path, std::string_view bytes) {
  return {path, bytes.size(), fnv1a(bytes)};
}

DataStamp data_stamp(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  return {std::int64_t(st.st_size),
          std::int64_t(st.st_mtim.tv_sec) * 1000000000 + std::int64_t(st.st_mtim.tv_nsec)};
}

std::string describe_stamp(const DataStamp& s) {
  if (s.size < 0) return "not readable";
  const std::time_t sec = std::time_t(s.mtime_ns / 1000000000);
  std::tm local{};
  char when[64] = "";
  if (localtime_r(&sec, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
  char ns[16];
  std::snprintf(ns, sizeof ns, ".%09lld", (long long)(s.mtime_ns % 1000000000));
  return std::to_string(s.size) + " bytes, modified " + when + ns;
}

std::vector<std::string> input_changes(const Network& planned, int planned_shard_size,
                                       const Network& given, int given_shard_size) {
  std::vector<std::string> changes;
  for (const std::string& c :
       {file_change("template", planned.template_file, given.template_file),
        file_change("station list", planned.station_list, given.station_list)})
    if (!c.empty()) changes.push_back(c);
  const std::size_t then = planned.stations.size(), now = given.stations.size();
  std::string files;
  for (std::size_t k = 0; k < std::min(then, now) && files.empty(); ++k)
    if (planned.stations[k].data != given.stations[k].data)
      files = "record " + std::to_string(k + 1) + " names \"" + given.stations[k].data +
              "\", the plan \"" + planned.stations[k].data + "\"";
  if (files.empty() && then != now)
    files = std::to_string(now) + " files, the plan " + std::to_string(then);
  if (!files.empty())
    changes.push_back("the data file list \"" + given.data_list +
                      "\" names other files than the plan: " + files);
  if (given_shard_size > 0 && given_shard_size != planned_shard_size)
    changes.push_back("--shard-size " + std::to_string(given_shard_size) +
                      " is not the plan's shard size " + std::to_string(planned_shard_size));
  return changes;
}

}  // namespace tarven::network
