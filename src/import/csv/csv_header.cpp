// Header lines of the CSV sources.
#include "import/csv/csv_header.h"

#include <algorithm>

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
    if (name == "year") return &c.year;
    if (name == "month") return &c.month_number;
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

// The message start of column k.
std::string column_at(std::size_t k) { return ", column " + std::to_string(k + 1); }

// True for the first column of R's write.csv and pandas' to_csv row names
// (the index), headed by an empty field: it is not read.
bool is_row_name_column(const std::vector<std::string>& fields, std::size_t k) {
  return k == 0 && fields.size() > 1 && fields[0].empty();
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A wide header's columns by their names: year, station and month names
// or numbers.
HeaderReading by_names(const std::vector<std::string>& fields, CsvKind kind) {
  HeaderReading r;
  r.columns.names = fields;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (is_row_name_column(fields, k)) continue;
    std::optional<std::size_t>* slot = slot_of(r.columns, kind, lower(fields[k]));
    if (!slot) {
      r.problem = column_at(k) + ": the header " + shown(fields[k]) +
                  " names no column of this table (" + expected_names(kind) + ")";
      return r;
    }
    if (slot->has_value()) {
      r.problem = column_at(k) + ": the header " + shown(fields[k]) + " names the same column as " +
                  shown(fields[**slot]) + " in column " + std::to_string(**slot + 1);
      return r;
    }
    *slot = k;
  }
  return r;
}

// A header field numbered by the last run of digits in it, with text
// before or after: "m01" is "m" and 1, "month_3" is "month_" and 3.
struct NumberedName {
  std::size_t begin = 0, end = 0;  // the digits' bytes
  std::string family;              // the text around the digits, lower case
  int number = 0;
};

std::optional<NumberedName> numbered_name(const std::string& field) {
  const std::string l = lower(field);
  const std::size_t last = l.find_last_of("0123456789");
  if (last == std::string::npos) return std::nullopt;
  NumberedName n;
  n.end = last + 1;
  n.begin = last;
  while (n.begin > 0 && is_digit(l[n.begin - 1])) --n.begin;
  if (n.begin == 0 && n.end == l.size()) return std::nullopt;  // a plain number names a month
  n.family = l.substr(0, n.begin) + '\x1f' + l.substr(n.end);
  n.number = n.end - n.begin > 2 ? 99 : std::stoi(l.substr(n.begin, n.end - n.begin));
  return n;
}

// The wide header's month columns as the family of numbered names that
// holds a 1 ("m1".."m12", "M01".."M12", "X1".."X12", "month_1"...), each
// number 1-12 once; none when no family holds a 1.
std::optional<HeaderReading> by_numbered_family(const std::vector<std::string>& fields) {
  std::vector<std::optional<NumberedName>> named(fields.size());
  std::string family;
  std::size_t one = 0;  // the column of the family's 1
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string l = lower(fields[k]);
    if (l == "year" || l == "station" || is_row_name_column(fields, k)) continue;
    named[k] = numbered_name(fields[k]);
    if (named[k] && named[k]->number == 1 && family.empty()) family = named[k]->family, one = k;
  }
  if (family.empty()) return std::nullopt;
  HeaderReading r;
  CsvColumns& c = r.columns;
  c.names = fields;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string l = lower(fields[k]);
    if (is_row_name_column(fields, k)) continue;
    std::optional<std::size_t>* slot =
        l == "year"      ? &c.year
        : l == "station" ? &c.station
        : named[k] && named[k]->family == family
            ? (named[k]->number >= 1 && named[k]->number <= 12 ? &c.month[named[k]->number - 1]
                                                               : nullptr)
            : nullptr;
    if (!slot && named[k] && named[k]->family == family) {
      r.problem = column_at(k) + ": the header " + shown(fields[k]) +
                  " numbers no month (1-12) of the month columns " + shown(fields[one]) + ", ...";
      return r;
    }
    if (!slot) {
      r.problem = column_at(k) + ": the header " + shown(fields[k]) +
                  " names no column of this table (year, station, or the month columns " +
                  shown(fields[one]) + ", ...)";
      return r;
    }
    if (slot->has_value()) {
      r.problem = column_at(k) + ": the header " + shown(fields[k]) + " names the same column as " +
                  shown(fields[**slot]) + " in column " + std::to_string(**slot + 1);
      return r;
    }
    *slot = k;
  }
  // The name a month's column would have, written as the first month's is.
  const std::string& first = fields[one];
  const NumberedName& n = *named[one];
  auto name_of = [&](int m) {
    std::string digits = std::to_string(m);
    if (n.end - n.begin == 2 && digits.size() == 1) digits = "0" + digits;
    return first.substr(0, n.begin) + digits + first.substr(n.end);
  };
  std::string absent;
  for (int m = 0; m < 12; ++m)
    if (!c.month[m]) absent += (absent.empty() ? "" : ", ") + shown(name_of(m + 1));
  if (!absent.empty()) {
    r.problem = ": the header has the month columns " + shown(name_of(1)) + ".." +
                shown(name_of(12)) + " without " + absent + " (or name the twelve with --months)";
    return r;
  }
  c.reading = "month columns " + fields[*c.month[0]] + ".." + fields[*c.month[11]];
  return r;
}

// The wide header's month columns as the twelve columns after the year
// column (or after the row names' column of a header without one), their
// names not read; none when twelve columns do not follow it.
std::optional<HeaderReading> by_position(const std::vector<std::string>& fields) {
  HeaderReading r;
  CsvColumns& c = r.columns;
  c.names = fields;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string l = lower(fields[k]);
    if (l == "station" && !c.station && !c.year) c.station = k;
    if (l == "year" && !c.year) c.year = k;
  }
  if (!c.year && is_row_name_column(fields, 0)) c.year = 0;
  if (!c.year || fields.size() - *c.year != 13) return std::nullopt;
  for (std::size_t k = 0; k < *c.year; ++k)
    if (k != c.station && !is_row_name_column(fields, k)) return std::nullopt;
  for (int m = 0; m < 12; ++m) c.month[m] = *c.year + 1 + m;
  c.reading = "month columns by position: columns " + std::to_string(*c.year + 2) + "-" +
              std::to_string(*c.year + 13);
  return r;
}

// A first line of a year and twelve more fields: a wide file without a
// header, its months by position.
std::optional<HeaderReading> without_header(const std::vector<std::string>& fields) {
  const std::string& year = fields.empty() ? std::string() : fields[0];
  if (fields.size() != 13 || year.empty() || year.size() > 4 ||
      !std::all_of(year.begin(), year.end(), is_digit))
    return std::nullopt;
  HeaderReading r;
  CsvColumns& c = r.columns;
  c.names.assign(13, "");
  c.headerless = true;
  c.year = 0;
  for (int m = 0; m < 12; ++m) c.month[m] = 1 + m;
  c.reading = "no header line: a year column and twelve month columns by position";
  return r;
}

// The wide header's month columns named by --months (January first); the
// header's other columns but year and station are not read.
HeaderReading by_month_list(const std::vector<std::string>& fields,
                            const std::vector<std::string>& month_names) {
  HeaderReading r;
  CsvColumns& c = r.columns;
  c.names = fields;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::string l = lower(fields[k]);
    std::optional<std::size_t>* slot = nullptr;
    for (std::size_t m = 0; m < month_names.size() && m < 12; ++m)
      if (l == lower(trimmed(month_names[m]))) slot = &c.month[m];
    if (!slot && l == "year") slot = &c.year;
    if (!slot && l == "station") slot = &c.station;
    if (!slot) continue;
    if (slot->has_value()) {
      r.problem = column_at(k) + ": the header " + shown(fields[k]) + " names the same column as " +
                  shown(fields[**slot]) + " in column " + std::to_string(**slot + 1);
      return r;
    }
    *slot = k;
  }
  std::string absent;
  for (int m = 0; m < 12; ++m)
    if (!c.month[m])
      absent += (absent.empty() ? "" : ", ") + shown(trimmed(month_names[std::size_t(m)]));
  if (!absent.empty()) {
    r.problem = ": the header has no column " + absent + " (a month column of --months)";
    return r;
  }
  c.reading = "month columns " + fields[*c.month[0]] + ".." + fields[*c.month[11]] + " (--months)";
  return r;
}

// The wide header's columns: by --months, by names, by a numbered family,
// by position, or no header at all; the problem of the names when none fits.
HeaderReading wide_columns(const std::vector<std::string>& fields,
                           const std::vector<std::string>& month_names) {
  if (!month_names.empty()) return by_month_list(fields, month_names);
  HeaderReading named = by_names(fields, CsvKind::wide);
  if (named.problem.empty()) return named;
  if (std::optional<HeaderReading> r = without_header(fields)) return *r;
  bool month_named = false;
  for (std::size_t k = 0; k < fields.size(); ++k)
    if (!is_row_name_column(fields, k) && month_of_header(fields[k])) month_named = true;
  if (month_named) return named;
  if (std::optional<HeaderReading> r = by_numbered_family(fields)) return *r;
  if (std::optional<HeaderReading> r = by_position(fields)) return *r;
  return named;
}

// The columns the fields name, or the first problem with them.
HeaderReading name_columns(std::vector<std::string> fields, CsvKind kind, char separator,
                           const std::vector<std::string>& month_names) {
  for (std::string& f : fields) f = std::string(trimmed(f));
  HeaderReading r =
      kind == CsvKind::wide ? wide_columns(fields, month_names) : by_names(fields, kind);
  r.columns.separator = separator;
  if (!r.problem.empty()) return r;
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
    if (c.date && (c.year || c.month_number))
      r.problem = column_at(c.year ? *c.year : *c.month_number) +
                  ": the header has a date column and a " + (c.year ? "year" : "month") +
                  " column (a long file gives either a date or a year and a month)";
    if (c.date || !(c.year || c.month_number)) {
      need(c.date, "date");
    } else {
      need(c.year, "year");
      need(c.month_number, "month");
      r.columns.reading = "long form: station, year, month, value";
    }
    need(c.value, "value");
  } else {
    need(c.station, "station");
  }
  if (!absent.empty() && r.problem.empty()) r.problem = ": the header has no column for " + absent;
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
                           const std::string& file, const std::vector<std::string>& month_names) {
  const std::string at = file_line(file, 1);
  if (text.empty()) throw ImportError(at + ": the file is empty; a header line was expected");
  const std::string candidates = separator ? std::string(1, separator) : std::string(",;\t");
  std::optional<HeaderReading> best;  // the failed reading with the most fields
  for (char s : candidates) {
    HeaderReading r = name_columns(header_fields(text, s), kind, s, month_names);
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
