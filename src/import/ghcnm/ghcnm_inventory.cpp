// GHCN-M station inventories.
#include "import/ghcnm/ghcnm_inventory.h"

#include <cmath>
#include <cstring>

#include "import/source/decimal_text.h"
#include "import/source/source_series.h"
#include "import/source/source_text.h"

namespace tarven::import {
namespace {

bool is_alnum(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The columns first..last (from 1) of line, as far as the line reaches.
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  // A line that ends before column first gives an empty text, where substr would throw; one that
  // ends inside the range gives what it has. With NAME 39-68, a 50-character line yields columns
  // 39-50.
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

// A number of columns first..last of an inventory line, within low..high.
double inventory_number(std::string_view line, std::size_t first, std::size_t last,
                        const char* field, double low, double high, const std::string& at) {
  const std::string_view text = columns(line, first, last);
  double v;
  const std::string where =
      at + ", columns " + std::to_string(first) + "-" + std::to_string(last) + " (" + field + ")";
  if (read_decimal(trimmed(text), false, v) != DecimalRead::ok)
    throw ImportError(where + ": expected a decimal number, found " + shown(text));
  // The test is negated so that a NaN, for which both comparisons are false, is refused as well.
  if (!(v >= low && v <= high))
    throw ImportError(where + ": " + shown(trimmed(text)) + " is not within " +
                      std::to_string(static_cast<int>(low)) + " to " +
                      std::to_string(static_cast<int>(high)));
  return v;
}

}  // namespace

std::unordered_map<std::string, GhcnmInventoryStation> read_ghcnm_inventory(
    const std::string& path) {
  const std::string bytes = read_source_file(path);
  std::unordered_map<std::string, GhcnmInventoryStation> stations;
  std::string_view rest = bytes;
  // Blank lines are skipped but still counted, so n stays the line's number in the file.
  for (int n = 1; !rest.empty(); ++n) {
    std::size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    // Without a final newline the rest is taken whole, which ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (trimmed(line).empty()) continue;
    const std::string at = file_line(path, n);
    // Column 37 ends STNELEV, so past this check every field but NAME is complete.
    if (line.size() < 37)
      throw ImportError(at + ": the line has " + std::to_string(line.size()) +
                        " characters; an inventory line holds ID 1-11, LATITUDE 13-20, "
                        "LONGITUDE 22-30, STNELEV 32-37 and NAME 39-68");
    const std::string_view id = columns(line, 1, 11);
    for (char c : id)
      if (!is_alnum(c))
        throw ImportError(at + ", columns 1-11 (ID): expected 11 letters and digits, found " +
                          shown(id));
    GhcnmInventoryStation s;
    s.line = n;
    s.latitude = inventory_number(line, 13, 20, "LATITUDE", -90, 90, at);
    s.longitude = inventory_number(line, 22, 30, "LONGITUDE", -180, 180, at);
    // The wide range lets the marks for an unknown elevation through to the next line, and its
    // ends still fit the int casts of the range message.
    s.elevation = inventory_number(line, 32, 37, "STNELEV", -1e9, 1e9, at);
    if (s.elevation <= -999 || s.elevation >= 9999) s.elevation = std::nan("");
    // Empty when the line stops before column 39; station_list_name then falls back to the
    // identifier.
    s.name = std::string(trimmed(columns(line, 39, 68)));
    // The key is a copy, since id only views bytes, which ends with this call. For a known
    // identifier try_emplace keeps the first entry, whose line the message names.
    auto [it, added] = stations.try_emplace(std::string(id), std::move(s));
    if (!added)
      throw ImportError("station " + shown(id) + " is in the inventory twice: " +
                        file_line(path, it->second.line) + " and line " + std::to_string(n));
  }
  return stations;
}

}  // namespace tarven::import
