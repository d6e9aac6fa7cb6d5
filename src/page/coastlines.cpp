// The coastlines of the overview page's map, from PLplot's map data.
#include "page/coastlines.h"

#include <plplot.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "picture/plplot_loading.h"

namespace tarven {
namespace {

using Line = std::vector<std::pair<double, double>>;

// The lines that the map transform has been handed while plmap reads.
std::vector<Line>& lines_read() {
  static std::vector<Line> lines;
  return lines;
}

// PLplot's map transform: keeps the line's longitudes and latitudes and
// leaves them as they are (the page projects them itself).
void keep_line(PLINT n, PLFLT* x, PLFLT* y) {
  Line line;
  for (PLINT i = 0; i < n; ++i) line.emplace_back(x[i], y[i]);
  lines_read().push_back(std::move(line));
}

// Whether an operation of PLplot was aborted while reading.
bool& aborted() {
  static bool a = false;
  return a;
}

// PLplot's handler of an aborted operation (a missing map file): notes it.
void on_abort(const char*) { aborted() = true; }

// A coordinate with at most two decimals, without trailing zeros.
std::string coordinate(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", v);
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (s == "-0") s = "0";
  return s;
}

}  // namespace

std::string coastline_path() {
  // The map is read through the SVG device (which the pictures need)
  // into memory that is thrown away.
  if (!plplot_has_device("svg")) return "";
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* mem = open_memstream(&bytes, &size);
  if (!mem) return "";
  lines_read().clear();
  aborted() = false;
  plsabort(on_abort);
  plsdev("svg");
  plsfile(mem);  // PLplot closes it at plend
  plinit();
  plenv(-180, 180, -90, 90, 0, -2);
  plmap(keep_line, "globe", -180, 180, -90, 90);
  plend();
  std::free(bytes);
  std::vector<Line> lines = std::move(lines_read());
  lines_read().clear();
  if (aborted()) return "";

  // Each run of finite points without a jump across the date line is one
  // subpath; a run of a single point draws nothing and is left out.
  std::string d;
  std::vector<std::string> run;
  auto flush = [&] {
    if (run.size() >= 2) {
      d += "M" + run[0] + "L" + run[1];
      for (std::size_t i = 2; i < run.size(); ++i) d += " " + run[i];
    }
    run.clear();
  };
  for (const Line& line : lines) {
    double last_lon = 0;
    for (const auto& [lon, lat] : line) {
      if (!std::isfinite(lon) || !std::isfinite(lat)) {
        flush();
        continue;
      }
      if (!run.empty() && std::fabs(lon - last_lon) > 180) flush();
      std::string point = coordinate(lon) + " " + coordinate(-lat);
      if (run.empty() || point != run.back()) run.push_back(std::move(point));
      last_lon = lon;
    }
    flush();
  }
  return d;
}

}  // namespace tarven
