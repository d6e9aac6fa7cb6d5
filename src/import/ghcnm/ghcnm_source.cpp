// GHCN-M data files.  A data line, as the format's data table gives it (the
// same in version 4 and the three-flag layout of version 3), 115 columns:
//   ID 1-11, YEAR 12-15, ELEMENT 16-19, then for each month m = 1..12
//   VALUEm (five columns, -9999 missing), DMFLAGm, QCFLAGm, DSFLAGm (one
//   column each): VALUE1 20-24, DMFLAG1 25, QCFLAG1 26, DSFLAG1 27, ...,
//   VALUE12 108-112, DMFLAG12 113, QCFLAG12 114, DSFLAG12 115.
// A temperature VALUE is in hundredths of a degree Celsius.
#include "import/ghcnm/ghcnm_source.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "import/ghcnm/ghcnm_inventory.h"
#include "import/source/source_text.h"

namespace tarven::import {
namespace {

constexpr std::size_t kLineColumns = 115;
constexpr int kLowestValue = -9999, kHighestValue = 99999;  // what five columns can hold
constexpr int kMissingValue = -9999;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The float nearest to v/100 for every v a VALUE can hold: std::strtof of
// the decimal text of v/100 ("12.34", "-0.05"), made once.
const std::vector<float>& hundredths() {
  static const std::vector<float> table = [] {
    std::vector<float> t(kHighestValue - kLowestValue + 1);
    for (int v = kLowestValue; v <= kHighestValue; ++v) {
      char text[16];
      const int a = v < 0 ? -v : v;
      std::snprintf(text, sizeof text, "%s%d.%02d", v < 0 ? "-" : "", a / 100, a % 100);
      t[v - kLowestValue] = std::strtof(text, nullptr);
    }
    return t;
  }();
  return table;
}

// The start of a message about columns first..last (from 1) of a line.
std::string columns_at(const std::string& at, std::size_t first, std::size_t last,
                       const std::string& field) {
  return at + ", columns " + std::to_string(first) +
         (last > first ? "-" + std::to_string(last) : "") + " (" + field + ")";
}

// The integer of a VALUE field: blanks, an optional minus sign, digits.
bool read_value_field(std::string_view f, int& v, bool& negative) {
  std::size_t k = 0;
  while (k < f.size() && f[k] == ' ') ++k;
  negative = k < f.size() && f[k] == '-';
  if (negative) ++k;
  if (k == f.size()) return false;
  int a = 0;
  for (; k < f.size(); ++k) {
    if (!is_digit(f[k])) return false;
    a = a * 10 + (f[k] - '0');
  }
  v = negative ? -a : a;
  return true;
}

// The next line of text from pos (its end excluded, a CR before it too).
std::string_view next_line(std::string_view text, std::size_t& pos) {
  const char* start = text.data() + pos;
  const void* nl = std::memchr(start, '\n', text.size() - pos);
  const std::size_t len = nl ? static_cast<const char*>(nl) - start : text.size() - pos;
  pos += nl ? len + 1 : len;
  std::string_view line(start, len);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

// True for an ELEMENT field: four letters and digits, the first a letter.
bool is_element(std::string_view e) {
  const auto is_letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  return e.size() == 4 && is_letter(e[0]) && std::all_of(e.begin(), e.end(), is_alnum);
}

// The fields of one data line, each checked.
struct DataLine {
  std::string_view id, element;
  std::int32_t year = 0;
  std::array<std::string_view, 12> text{};  // each VALUE field as written
  std::array<int, 12> value{};
  std::array<bool, 12> negative{};  // a VALUE written with a minus sign ("-0")
  std::array<char, 12> qcflag{};
};

// Reads the data lines into stations: every line that is not blank is
// checked field by field whatever its element, and the lines of the element
// read are kept.
class DataLines {
 public:
  DataLines(const std::string& file, const GhcnmOptions& options)
      : file_(file), options_(options), table_(hundredths()) {
    for (const std::string& c : options.missing_codes) codes_.emplace_back(trimmed(c));
    for (char c : options.element)
      asked_ += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }

  // Reads every line of text (blank lines skipped); the element read is the
  // one asked for, else the file's only one.
  void read(std::string_view text) {
    std::size_t pos = 0;
    index_.reserve(text.size() / (kLineColumns * 40) + 16);
    for (int n = 1; pos < text.size(); ++n) {
      const std::string_view line = next_line(text, pos);
      if (trimmed(line).empty()) continue;
      const DataLine d = parse_line(line, n);
      if (found_.empty() || d.element != found_[last_element_].first) note_element(d.element, n);
      const bool wanted = asked_.empty() ? found_.size() == 1 : d.element == asked_;
      if (wanted) keep(d, n);
    }
    std::string list;
    for (const auto& [e, line] : found_)
      list += (list.empty() ? "" : ", ") + e + " (from line " + std::to_string(line) + ")";
    if (found_.empty()) throw ImportError(file_ + ": the file has no data line");
    if (asked_.empty() && found_.size() > 1)
      throw ImportError(file_ + " holds several elements: " + list + "; name the element to read");
    if (!asked_.empty() && stations_.empty())
      throw ImportError(file_ + " has no line of element " + shown(options_.element) +
                        "; it holds " + list);
  }

  // The element read.
  const std::string& element() const { return asked_.empty() ? found_.front().first : asked_; }

  // The stations read, in the order of their first line.
  std::vector<SourceStation>& stations() { return stations_; }

 private:
  // The fields of data line n; an ImportError names the first that does
  // not read.
  DataLine parse_line(std::string_view line, int n) const {
    if (line.size() < kLineColumns)
      throw ImportError(file_line(file_, n) + ": the line has " + std::to_string(line.size()) +
                        " characters; a data line has 115: ID 1-11, YEAR 12-15, ELEMENT 16-19 "
                        "and twelve times VALUE, DMFLAG, QCFLAG, DSFLAG (20-115)");
    if (!trimmed(line.substr(kLineColumns)).empty())
      throw ImportError(file_line(file_, n) + ", columns 116-" + std::to_string(line.size()) +
                        ": a data line ends at column 115, found " +
                        shown(line.substr(kLineColumns)));
    DataLine d;
    d.id = line.substr(0, 11);
    if (!std::all_of(d.id.begin(), d.id.end(), is_alnum))
      throw ImportError(columns_at(file_line(file_, n), 1, 11, "ID") +
                        ": expected 11 letters and digits, found " + shown(d.id));
    const std::string_view year = line.substr(11, 4);
    if (!std::all_of(year.begin(), year.end(), is_digit))
      throw ImportError(columns_at(file_line(file_, n), 12, 15, "YEAR") +
                        ": expected a four-digit year, found " + shown(year));
    d.year =
        (year[0] - '0') * 1000 + (year[1] - '0') * 100 + (year[2] - '0') * 10 + (year[3] - '0');
    if (d.year == 0)
      throw ImportError(columns_at(file_line(file_, n), 12, 15, "YEAR") +
                        ": expected a year from 0001 to 9999, found " + shown(year));
    d.element = line.substr(15, 4);
    if (!is_element(d.element))
      throw ImportError(columns_at(file_line(file_, n), 16, 19, "ELEMENT") +
                        ": expected four letters and digits, the first a letter (TAVG, TMAX, "
                        "PRCP), found " +
                        shown(d.element));
    for (std::size_t m = 0; m < 12; ++m) {
      const std::size_t first = 19 + 8 * m;  // from 0
      const std::string_view field = d.text[m] = line.substr(first, 5);
      if (!read_value_field(field, d.value[m], d.negative[m]))
        throw ImportError(
            columns_at(file_line(file_, n), first + 1, first + 5, "VALUE" + std::to_string(m + 1)) +
            ": expected a whole number (-9999 missing), found " + shown(field));
      d.qcflag[m] = line[first + 6];
    }
    return d;
  }

  // Adds the element of line n to those found, unless it is among them.
  void note_element(std::string_view e, int n) {
    for (std::size_t k = 0; k < found_.size(); ++k)
      if (found_[k].first == e) {
        last_element_ = k;
        return;
      }
    found_.emplace_back(std::string(e), n);
    last_element_ = found_.size() - 1;
  }

  // Keeps data line n as a year of its station.
  void keep(const DataLine& d, int n) {
    SourceStation& s = station(d.id);
    SourceYear y;
    y.year = d.year;
    for (std::size_t m = 0; m < 12; ++m) y.value[m] = month_value(d, m, s);
    y.origin = file_line(file_, n);
    s.years.push_back(std::move(y));
  }

  // The value of month m (0-11) of a line; missing for -9999, a missing
  // code, or a quality-control flag unless those are kept.
  std::optional<float> month_value(const DataLine& d, std::size_t m, SourceStation& s) {
    const int v = d.value[m];
    if (v == kMissingValue) return std::nullopt;
    for (const std::string& c : codes_)
      if (c == trimmed(d.text[m])) return std::nullopt;
    if (d.qcflag[m] != ' ' && !options_.keep_flagged) {
      ++s.dropped_flagged;
      return std::nullopt;
    }
    if (v == 0 && d.negative[m]) return -0.0f;
    return table_[v - kLowestValue];
  }

  // The station of the identifier, added at the end when new.
  SourceStation& station(std::string_view id) {
    if (last_ < stations_.size() && id == stations_[last_].id) return stations_[last_];
    auto [it, added] = index_.try_emplace(id, stations_.size());
    if (added) {
      stations_.emplace_back();
      stations_.back().id = std::string(id);
    }
    last_ = it->second;
    return stations_[last_];
  }

  const std::string& file_;
  const GhcnmOptions& options_;
  const std::vector<float>& table_;
  std::vector<std::string> codes_;
  std::string asked_;                               // the element asked for, in capitals
  std::vector<std::pair<std::string, int>> found_;  // the elements, each with its first line
  std::size_t last_element_ = 0;                    // the element of the line before
  std::vector<SourceStation> stations_;
  std::unordered_map<std::string_view, std::size_t> index_;  // views into the file's text
  std::size_t last_ = static_cast<std::size_t>(-1);
};

// Sorts every station's years; a year on two lines is an ImportError
// naming both.
void sort_years(std::vector<SourceStation>& stations) {
  auto by_year = [](const SourceYear& a, const SourceYear& b) { return a.year < b.year; };
  for (SourceStation& s : stations) {
    if (!std::is_sorted(s.years.begin(), s.years.end(), by_year))
      std::stable_sort(s.years.begin(), s.years.end(), by_year);
    for (std::size_t k = 1; k < s.years.size(); ++k)
      if (s.years[k].year == s.years[k - 1].year)
        throw ImportError("station " + shown(s.id) + ", year " + std::to_string(s.years[k].year) +
                          " is given twice: " + s.years[k - 1].origin + " and " +
                          s.years[k].origin);
  }
}

// Gives every station its inventory line's name and position; a station
// the inventory lacks is an ImportError naming it (and up to nine more).
void join_inventory(std::vector<SourceStation>& stations, const std::string& path,
                    const std::string& data_file) {
  const auto inventory = read_ghcnm_inventory(path);
  std::string lacking;
  std::size_t count = 0;
  for (SourceStation& s : stations) {
    auto it = inventory.find(s.id);
    if (it == inventory.end()) {
      if (++count <= 10)
        lacking += (lacking.empty() ? "" : ", ") + s.id + " (" + s.years.front().origin + ")";
      continue;
    }
    s.name = it->second.name;
    s.latitude = it->second.latitude;
    s.longitude = it->second.longitude;
    s.elevation = it->second.elevation;
  }
  if (count)
    throw ImportError(path + " has no line for " + std::to_string(count) +
                      (count == 1 ? " station" : " stations") + " of " + data_file + ": " +
                      lacking + (count > 10 ? ", ..." : ""));
}

}  // namespace

SourceSet read_ghcnm(const std::string& data_file, const GhcnmOptions& options) {
  const std::string bytes = read_source_file(data_file);
  DataLines lines(data_file, options);
  lines.read(bytes);
  const std::string element = lines.element();
  SourceSet set;
  set.stations = std::move(lines.stations());
  sort_years(set.stations);
  if (!options.inventory.empty()) join_inventory(set.stations, options.inventory, data_file);
  if (element == "TAVG" || element == "TMAX" || element == "TMIN") set.units = "DEG C";
  return set;
}

}  // namespace tarven::import
