// The shards of a Slurm submission as job arrays.
#include "network/slurm/slurm_arrays.h"

#include <cstdlib>
#include <sstream>

namespace tarven::network {
namespace {

// The ranges of ascending numbers, one string each ("7-9", "3").
std::vector<std::string> ranges(const std::vector<int>& ascending) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < ascending.size();) {
    std::size_t j = i;
    while (j + 1 < ascending.size() && ascending[j + 1] == ascending[j] + 1) ++j;
    out.push_back(j == i ? std::to_string(ascending[i])
                         : std::to_string(ascending[i]) + "-" + std::to_string(ascending[j]));
    i = j + 1;
  }
  return out;
}

}  // namespace

int max_array_size(const std::string& scontrol_config) {
  // A number after the text "at" in the line, or 0.
  auto number_after = [](const std::string& line, std::size_t at) -> long {
    char* end = nullptr;
    const long v = std::strtol(line.c_str() + at, &end, 10);
    return end != line.c_str() + at && v > 0 ? v : 0;
  };
  long size = 0, tasks = 0;
  std::istringstream in(scontrol_config);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (line.rfind("MaxArraySize", 0) == 0 && !size) size = number_after(line, eq + 1);
    if (line.rfind("SchedulerParameters", 0) == 0) {
      static const std::string kTasks = "max_array_tasks=";
      const std::size_t at = line.find(kTasks, eq);
      if (at != std::string::npos) tasks = number_after(line, at + kTasks.size());
    }
  }
  if (!size) size = 1001;
  // max_array_tasks tasks an array: ids 1 to max_array_tasks.
  if (tasks && tasks + 1 < size) size = tasks + 1;
  return int(size);
}

std::string index_ranges(const std::vector<int>& ascending) {
  std::string s;
  for (const std::string& r : ranges(ascending)) s += (s.empty() ? "" : ",") + r;
  return s;
}

std::vector<ArraySubmission> array_submissions(const std::vector<int>& shards, int max_array_size,
                                               std::size_t max_chars) {
  // Task ids 1 to MaxArraySize - 1 per array; a cluster that allows only
  // task 0 gets one array per shard.
  const int block = max_array_size >= 2 ? max_array_size - 1 : 0;
  std::vector<ArraySubmission> out;
  for (std::size_t i = 0; i < shards.size();) {
    const int offset = block ? (shards[i] - 1) / block * block : shards[i];
    std::vector<int> tasks;
    for (; i < shards.size() && (block ? (shards[i] - 1) / block * block : shards[i]) == offset;
         ++i)
      tasks.push_back(shards[i] - offset);
    const std::vector<std::string> r = ranges(tasks);
    for (std::size_t k = 0; k < r.size(); ++k) {
      if (out.empty() || out.back().offset != offset || k == 0 ||
          out.back().indices.size() + 1 + r[k].size() > max_chars) {
        out.push_back({r[k], offset, 0});
      } else {
        out.back().indices += "," + r[k];
      }
      // The tasks of this range: from its first to its last number.
      const std::size_t dash = r[k].find('-');
      const int lo = std::atoi(r[k].c_str());
      const int hi = dash == std::string::npos ? lo : std::atoi(r[k].c_str() + dash + 1);
      out.back().shards += std::size_t(hi - lo + 1);
    }
  }
  return out;
}

}  // namespace tarven::network
