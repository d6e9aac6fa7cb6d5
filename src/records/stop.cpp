// The end of a run: what a stop writes, and the closing of its files.
#include "records/stop.h"

#include <string>

#include "records/units.h"

namespace tarven {

int finish(const RunStop& s, std::FILE* err) {
  close_all_units();
  // The console's last bytes first: a console that cannot take them ends
  // the run as an error.
  const std::string lost = end_console();
  std::string report = s.report;
  if (!lost.empty()) report += (report.empty() ? "" : "\r\n") + lost;
  const bool normal = s.with_text && lost.empty();
  std::string line = report + "\r\nExecution terminated : " + (normal ? s.text : "0") + "\r\n";
  std::fwrite(line.data(), 1, line.size(), err);
  std::fflush(err);
  return normal ? 0 : 1;
}

}  // namespace tarven
