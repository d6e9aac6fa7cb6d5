// The columns of the corrections for many tests.
#include "tables/fdr_columns.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "significance/false_discovery.h"
#include "tables/csv.h"

namespace tarven {
namespace {

// The tests that get corrections: the column of a row's p-value and the
// stem of its correction columns.
struct CorrectedTest {
  const char* p_column;
  const char* stem;
};
constexpr CorrectedTest kTests[] = {{"fisher_p_value", "fisher"}, {"ar1_max_p_value", "ar1_max"}};

// The position of name among columns, or columns.size().
std::size_t position(const std::vector<std::string>& columns, std::string_view name) {
  return std::size_t(std::find(columns.begin(), columns.end(), name) - columns.begin());
}

// The lines of a text whose lines end in eol, without their ends.
std::vector<std::string> lines_of(std::string_view text, std::string_view eol) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find(eol);
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + eol.size());
  }
  return lines;
}

// A p-value field as a double: not-a-number for an empty field or one that
// is no number.
double p_of(const std::string& field) {
  if (field.empty()) return std::numeric_limits<double>::quiet_NaN();
  char* end = nullptr;
  const double v = std::strtod(field.c_str(), &end);
  return end == field.c_str() + field.size() ? v : std::numeric_limits<double>::quiet_NaN();
}

// The fields of a line as CSV text again, the first count of them.
std::string joined(const std::vector<std::string>& fields, std::size_t count) {
  CsvRecord r;
  for (std::size_t i = 0; i < count && i < fields.size(); ++i) r.field(csv_text(fields[i]));
  return r.text();
}

// The header and lines of a table with the correction columns cut off.
struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};
Table table_without(std::string_view text, std::string_view eol,
                    const std::vector<std::string>& cut) {
  Table t;
  const std::vector<std::string> lines = lines_of(text, eol);
  if (lines.empty()) return t;
  t.columns = csv_fields(lines[0]);
  std::size_t keep = t.columns.size();
  for (const std::string& name : cut) keep = std::min(keep, position(t.columns, name));
  t.columns.resize(keep);
  for (std::size_t l = 1; l < lines.size(); ++l) {
    std::vector<std::string> fields = csv_fields(lines[l]);
    fields.resize(keep);
    t.rows.push_back(std::move(fields));
  }
  return t;
}

// The names of every correction column a table may hold.
std::vector<std::string> all_correction_names() {
  std::vector<std::string> names;
  for (const CorrectedTest& t : kTests) {
    names.push_back(std::string(t.stem) + "_station_p_value");
    names.push_back(std::string(t.stem) + "_q_value");
  }
  return names;
}

}  // namespace

std::vector<std::string> fdr_summary_names(const std::vector<std::string>& columns) {
  std::vector<std::string> names;
  for (const CorrectedTest& t : kTests) {
    if (position(columns, t.p_column) == columns.size()) continue;
    names.push_back(std::string(t.stem) + "_station_p_value");
    names.push_back(std::string(t.stem) + "_q_value");
  }
  return names;
}

bool has_fdr_columns(const std::vector<std::string>& columns) {
  return position(columns, "fisher_q_value") < columns.size();
}

CorrectedTables with_fdr_columns(std::string_view summary, std::string_view peaks,
                                 std::string_view eol) {
  const std::vector<std::string> cut = all_correction_names();
  const Table s = table_without(summary, eol, cut);
  CorrectedTables out;
  if (s.columns.empty()) return out;

  // The stations in the order of their first row.
  std::map<std::string, std::size_t> station_index;
  std::vector<std::size_t> station_of_row;
  for (const auto& row : s.rows) {
    const std::string key = row.empty() ? "" : row[0];
    station_of_row.push_back(station_index.emplace(key, station_index.size()).first->second);
  }
  const std::size_t stations = station_index.size();

  // Per test: each station's combined p-value and its q-value, as CSV text.
  std::vector<std::string> names;
  std::vector<std::vector<std::string>> station_p, station_q;
  for (const CorrectedTest& t : kTests) {
    const std::size_t c = position(s.columns, t.p_column);
    if (c == s.columns.size()) continue;
    std::vector<std::vector<double>> months(stations);
    for (std::size_t r = 0; r < s.rows.size(); ++r)
      months[station_of_row[r]].push_back(p_of(s.rows[r][c]));
    std::vector<double> p(stations);
    for (std::size_t k = 0; k < stations; ++k) p[k] = sidak_of_smallest(months[k]);
    const std::vector<double> q = q_values(p);
    std::vector<std::string> p_text, q_text;
    for (std::size_t k = 0; k < stations; ++k) {
      p_text.push_back(std::isnan(p[k]) ? "" : csv_number(p[k]));
      q_text.push_back(std::isnan(q[k]) ? "" : csv_number(q[k]));
    }
    names.push_back(std::string(t.stem) + "_station_p_value");
    names.push_back(std::string(t.stem) + "_q_value");
    station_p.push_back(std::move(p_text));
    station_q.push_back(std::move(q_text));
  }

  const std::string end(eol);
  CsvRecord head;
  head.field(joined(s.columns, s.columns.size()));
  for (const std::string& n : names) head.field(n);
  out.summary = head.text() + end;
  for (std::size_t r = 0; r < s.rows.size(); ++r) {
    CsvRecord line;
    line.field(joined(s.rows[r], s.columns.size()));
    for (std::size_t t = 0; t < station_p.size(); ++t)
      line.field(station_p[t][station_of_row[r]]).field(station_q[t][station_of_row[r]]);
    out.summary += line.text() + end;
  }

  if (peaks.empty()) return out;
  const Table pk = table_without(peaks, eol, cut);
  CsvRecord peak_head;
  peak_head.field(joined(pk.columns, pk.columns.size()));
  for (std::size_t t = 1; t < names.size(); t += 2) peak_head.field(names[t]);
  out.peaks = peak_head.text() + end;
  for (const auto& row : pk.rows) {
    CsvRecord line;
    line.field(joined(row, pk.columns.size()));
    const auto k = station_index.find(row.empty() ? "" : row[0]);
    for (std::size_t t = 0; t < station_q.size(); ++t)
      line.field(k == station_index.end() ? "" : station_q[t][k->second]);
    out.peaks += line.text() + end;
  }
  return out;
}

}  // namespace tarven
