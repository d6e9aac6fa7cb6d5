// Header lines of the CSV sources.
#include "import/csv/csv_header.h"

#include "import/source/source_series.h"
#include "import/source/source_text.h"
#include "tables/csv.h"

namespace tarven::import {
namespace {

constexpr const char* kMonthNames[12] = {"january",   "february", "march",    "april",
                                         "may",       "june",     "july",     "august",
                                         "september", "october",  "november", "december"};

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return l;
}

// The header split by one separator, and what it names or why not.
struct HeaderReading {
  CsvColumns columns;
  std::string problem;  // empty when the header names the expected columns, else ", column 3: ..."
};

// A named column's slot in the columns.
std::optional<std::size_t>* slot_of(CsvColumns& c, CsvKind kind, const std::string& name) {
  if (name == "station") return &c.station;
  if (kind == CsvKind::wide) {
    if (name == "year") return &c.year;
    const int m = month_of_header(name);
    return m ? &c.month[m - 1] : nullptr;
  }
  if (kind == CsvKind::long_form) {
    if (name == "date") return &c.date;
    if (name == "value") return &c.value;
    return nullptr;
  }
  if (name == "name") return &c.name;
  if (name == "latitude" || name == "lat") return &c.latitude;
  if (name == "longitude" || name == "lon") return &c.longitude;
  if (name == "elevation" || name == "elev") return &c.elevation;
  return nullptr;
}

// What the columns of a kind may be called, for a message.
const char* expected_names(CsvKind kind) {
  switch (kind) {
    case CsvKind::wide:
      return "year, station, or a month: 1-12, Jan-Dec or January-December in any case";
    case CsvKind::long_form: return "station, date, value";
    case CsvKind::stations: return "station, name, latitude, longitude, elevation";
  }
  return "";
}

// The columns the fields name, or the first problem with them.
HeaderReading name_columns(std::vector<std::string> fields, CsvKind kind, char separator) {
  HeaderReading r;
  r.columns.separator = separator;
  for (std::string& f : fields) f = std::string(trimmed(f));
  r.columns.names = fields;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string column = ", column " + std::to_string(k + 1);
    // R's write.csv and pandas' to_csv head the row names (the index) with
    // an empty field: that first column is not read.
    if (fields[k].empty() && k == 0 && fields.size() > 1) continue;
    std::optional<std::size_t>* slot = slot_of(r.columns, kind, lower(fields[k]));
    if (!slot) {
      r.problem = column + ": the header " + shown(fields[k]) + " names no column of this table (" +
                  expected_names(kind) + ")";
      return r;
    }
    if (slot->has_value()) {
      r.problem = column + ": the header " + shown(fields[k]) + " names the same column as " +
                  shown(fields[**slot]) + " in column " + std::to_string(**slot + 1);
      return r;
    }
    *slot = k;
  }
  const CsvColumns& c = r.columns;
  std::string absent;
  auto need = [&](const std::optional<std::size_t>& slot, const std::string& what) {
    if (!slot) absent += (absent.empty() ? "" : ", ") + what;
  };
  if (kind == CsvKind::wide) {
    need(c.year, "year");
    for (int m = 0; m < 12; ++m) {
      std::string name = kMonthNames[m];
      name[0] = static_cast<char>(name[0] - 'a' + 'A');
      need(c.month[m], name);
    }
  } else if (kind == CsvKind::long_form) {
    need(c.station, "station");
    need(c.date, "date");
    need(c.value, "value");
  } else {
    need(c.station, "station");
  }
  if (!absent.empty()) r.problem = ": the header has no column for " + absent;
  return r;
}

// The fields of the first record of text split by separator.
std::vector<std::string> header_fields(std::string_view text, char separator) {
  const std::size_t end = text.find('\n');
  tarven::CsvTable table =
      read_csv(text.substr(0, end == std::string_view::npos ? end : end + 1), separator);
  if (table.records.empty()) return {};
  return table.records.front();
}

}  // namespace

int month_of_header(std::string_view name) {
  std::string l = lower(trimmed(name));
  if (l.size() >= 2 && l[0] == 'x' && l[1] >= '0' && l[1] <= '9') l.erase(0, 1);
  if (!l.empty() && l.size() <= 2 && l.find_first_not_of("0123456789") == std::string::npos) {
    const int m = std::stoi(l);
    return m >= 1 && m <= 12 ? m : 0;
  }
  for (int m = 0; m < 12; ++m)
    if (l == kMonthNames[m] || l == std::string_view(kMonthNames[m], 3)) return m + 1;
  return l == "sept" ? 9 : 0;
}

CsvColumns read_csv_header(std::string_view text, CsvKind kind, char separator,
                           const std::string& file) {
  const std::string at = file_line(file, 1);
  if (text.empty()) throw ImportError(at + ": the file is empty; a header line was expected");
  const std::string candidates = separator ? std::string(1, separator) : std::string(",;\t");
  std::optional<HeaderReading> best;  // the failed reading with the most fields
  for (char s : candidates) {
    HeaderReading r = name_columns(header_fields(text, s), kind, s);
    if (r.problem.empty()) return r.columns;
    if (!best || r.columns.names.size() > best->columns.names.size()) best = std::move(r);
  }
  if (!separator && best->columns.names.size() <= 1)
    throw ImportError(at + ": neither a comma, a semicolon nor a tab splits the header " +
                      shown(best->columns.names.empty() ? "" : best->columns.names[0]) +
                      " into the columns " + expected_names(kind));
  throw ImportError(at + best->problem);
}

}  // namespace tarven::import
