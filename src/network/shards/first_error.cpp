// The first error of a failed shard.
#include "network/shards/first_error.h"

#include <filesystem>
#include <sstream>

namespace tarven::network {
namespace {

// The lines of a trail, without carriage returns.
std::vector<std::string> trail_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The line as the table shows it: no zero bytes, data files by their paths.
std::string shown(std::string line, const std::vector<DataLink>& links) {
  std::erase(line, '\0');
  for (const DataLink& l : links) {
    if (std::filesystem::path(l.path).filename() == l.name) continue;
    const std::string quoted = "\"" + l.name + "\"";
    for (std::size_t at = 0; (at = line.find(quoted, at)) != std::string::npos;) {
      line.replace(at, quoted.size(), "\"" + l.path + "\"");
      at += l.path.size() + 2;
    }
  }
  return line;
}

}  // namespace

std::string first_error_line(const std::string& console, const std::string& err,
                             const std::vector<DataLink>& links) {
  static const std::string kPrefix = "tarven: ";
  static const std::string kConsoleEnd = "end of file: the console (standard input)";
  std::string console_end;
  for (std::string line : trail_lines(err)) {
    if (line.empty() || line.rfind("Execution terminated", 0) == 0) continue;
    if (line.rfind(kPrefix, 0) == 0) line.erase(0, kPrefix.size());
    if (line.rfind(kConsoleEnd, 0) == 0) {
      if (console_end.empty()) console_end = line;
      continue;
    }
    return shown(line, links);
  }
  // A station skipped for too small a variance is no error of the run.
  for (const std::string& line : trail_lines(console))
    if (line.find("***** ERROR") != std::string::npos &&
        line.find("VARIANCE TOO") == std::string::npos)
      return shown(line.substr(line.find_first_not_of(' ')), links);
  return shown(console_end, links);
}

}  // namespace tarven::network
