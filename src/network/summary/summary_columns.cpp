// The columns of the merged summary and summary.csv read back.
#include "network/summary/summary_columns.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "network/files/text_files.h"
#include "tables/csv.h"
#include "tables/tables.h"

namespace tarven::network {
namespace {

using K = ColumnKind;

// The variable labels in the order of their codes 1-7 (IVAR).
const char* const kVariableLabels[] = {"TEMP", "PREC", "SNOW", "EVNT", "PRES", "CORN", "HONY"};

// The status texts in the order of their codes 1-2.
const char* const kStatusTexts[] = {"analysed", "skipped: variance too small"};

[[noreturn]] void bad_field(const SummaryTable& t, std::size_t row, std::size_t column,
                            const std::string& expected) {
  throw std::runtime_error("file \"" + t.file.string() + "\", line " +
                           std::to_string(t.lines[row]) + ", column " + t.columns[column].name +
                           ": expected " + expected + ", found \"" + t.rows[row][column] + "\"");
}

// A number of type T that is the whole field; nothing when it is not.
template <class T>
std::optional<T> whole_number(std::string_view s) {
  // from_chars stops at the first character it cannot use, so the field counts only when the end
  // pointer has reached its last character. As an integer "12" gives 12, while "12.5", "12 " and
  // an empty field give nothing. A number outside the range of T sets ec and gives nothing either.
  T v{};
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

// The table is built on the first call and shared by all later ones, so the returned reference
// stays valid. read_summary looks columns up here by name, and the kind given here decides both
// how field_value reads a field and which NetCDF type its variable gets. The first
// kOwnSummaryColumns entries, station to significant_95, are the ones without an option.
const std::vector<SummaryColumn>& known_summary_columns() {
  static const std::vector<SummaryColumn> kColumns = {
      {"station", K::integer, true, "station number", "", ""},
      {"name", K::text, true, "station name", "", ""},
      {"latitude", K::real, true, "latitude of the station", "degrees_north", "latitude"},
      {"longitude", K::real, true, "longitude of the station", "degrees_east", "longitude"},
      {"elevation", K::real, true, "elevation of the station", "m", "surface_altitude"},
      {"variable", K::variable_label, false, "variable analysed (IVAR)", "", ""},
      {"month", K::integer, false, "month of the run", "", ""},
      {"entries", K::integer, false, "number of values", "1", ""},
      {"selected", K::integer, false, "number of values used (not missing)", "1", ""},
      {"mean", K::real, false, "mean of the values", "", ""},
      {"sd", K::real, false, "standard deviation of the values", "", ""},
      {"status", K::status, false, "whether the station was analysed", "", ""},
      {"frequency", K::real, false,
       "frequency of the band with the largest R-square (cycles per time unit x NS/NQ)", "", ""},
      {"period", K::real, false, "period of the band with the largest R-square (time units)", "",
       ""},
      {"r_square", K::real, false, "largest R-square", "1", ""},
      {"amplitude", K::real, false, "amplitude of the band with the largest R-square", "", ""},
      {"phase", K::real, false, "phase of the band with the largest R-square, in cycles", "1", ""},
      {"f_p_value", K::double_real, false, "F-test p-value of the band with the largest R-square",
       "1", ""},
      {"fisher_p_value", K::double_real, false, "Fisher's p-value of the largest R-square", "1",
       ""},
      {"significant_99", K::truth, false, "largest R-square reaches the 99% a-posteriori limit", "",
       ""},
      {"significant_95", K::truth, false, "largest R-square reaches the 95% a-posteriori limit", "",
       ""},
      // With --red-noise, then with --monte-carlo.
      {"ar1_rho", K::double_real, false,
       "lag-one autocorrelation of neighbouring entries of the fitted AR(1) persistence", "1", ""},
      {"ar1_tau", K::double_real, false, "persistence time of the fitted AR(1) model (time units)",
       "", ""},
      {"ar1_p_value", K::double_real, false,
       "AR(1) p-value of the R-square of the band with the largest R-square", "1", ""},
      {"mc_max_p_value", K::double_real, false,
       "Monte Carlo p-value of the band that stands out most from its AR(1) background", "1", ""},
      {"mc_max_period", K::real, false,
       "period of the band that stands out most from its AR(1) background (time units)", "", ""},
      {"ar1_clamped", K::truth, false,
       "fitted AR(1) persistence ran into its limit 0.9999 (a trend or seasonal cycle left in)", "",
       ""},
      {"ar1_max_p_value", K::double_real, false,
       "a-posteriori AR(1) p-value of the band that stands out most from its background", "1", ""},
      // With --detrend or --anomalies.
      {"prepared", K::text, false,
       "what was removed from the series before the periodogram (anomalies, linear, quadratic)", "",
       ""},
      {"removed_share", K::double_real, false,
       "share of the variance of the values that the preparation removed", "1", ""},
      // With --fdr.
      {"fisher_station_p_value", K::double_real, true,
       "Fisher's p-value of the station, its months combined (Sidak)", "1", ""},
      {"fisher_q_value", K::double_real, true,
       "Benjamini-Hochberg q-value of fisher_station_p_value over the stations", "1", ""},
      {"ar1_max_station_p_value", K::double_real, true,
       "a-posteriori AR(1) p-value of the station, its months combined (Sidak)", "1", ""},
      {"ar1_max_q_value", K::double_real, true,
       "Benjamini-Hochberg q-value of ar1_max_station_p_value over the stations", "1", ""},
  };
  return kColumns;
}

SummaryColumn column_from_fields(const std::string& name, const std::vector<std::string>& fields) {
  // Each guess starts as true and is dropped by the first field that contradicts it. Empty fields
  // are skipped and contradict nothing, so any records whether there was a field to judge by at
  // all.
  bool any = false, truths = true, numbers = true, floats = true;
  for (const std::string& f : fields) {
    if (f.empty()) continue;
    any = true;
    truths = truths && (f == "true" || f == "false");
    // The field is read twice to see whether 32 bits are enough. "0.5" is the same number as float
    // and as double and keeps floats true; "0.1" is not, and makes the column a double one.
    // "1e300" does not fit a float, so x is empty. NaN never equals itself and needs its own test.
    const std::optional<double> d = whole_number<double>(f);
    const std::optional<float> x = whole_number<float>(f);
    numbers = numbers && d;
    // A float holds the number exactly: the field may be a REAL's.
    floats = floats && d && x && (double(*x) == *d || (std::isnan(*x) && std::isnan(*d)));
  }
  // The length is tested first because for a shorter name size() - 7 would wrap around to a huge
  // position and compare would throw.
  const bool p_value = name.size() >= 7 && name.compare(name.size() - 7, 7, "p_value") == 0;
  ColumnKind kind = K::double_real;
  // The order of the tests matters. Without any, a column of empty fields would pass as truth
  // flags; with it such a column becomes real, or stays double_real when its name ends in p_value.
  // Fields of true and false are not numbers, so truth has to be settled before text.
  if (any && truths)
    kind = K::truth;
  else if (!numbers)
    kind = K::text;
  else if (floats && !p_value)
    kind = K::real;
  // The name doubles as the long name, and the column is taken to vary by month, as nothing in its
  // fields is checked to show otherwise.
  return {name, kind, false, name, "", ""};
}

// The default stands for the three flag kinds, truth, variable_label and status, which are stored
// as bytes.
nc_type column_type(ColumnKind kind) {
  switch (kind) {
    case K::integer: return NC_INT;
    case K::real: return NC_FLOAT;
    case K::double_real: return NC_DOUBLE;
    case K::text: return NC_CHAR;
    default: return NC_BYTE;
  }
}

// These codes have to agree with the ones field_value returns, and flag_meanings has to give one
// word for each of them in the same order.
std::vector<double> flag_values(ColumnKind kind) {
  switch (kind) {
    case K::truth: return {0, 1};
    case K::status: return {1, 2};
    case K::variable_label: return {1, 2, 3, 4, 5, 6, 7};
    default: return {};
  }
}

std::string flag_meanings(ColumnKind kind) {
  switch (kind) {
    case K::truth: return "false true";
    // CF separates the meanings by blanks, so the status text is joined with underscores to count
    // as one word for code 2.
    case K::status: return "analysed skipped_variance_too_small";
    case K::variable_label: return "TEMP PREC SNOW EVNT PRES CORN HONY";
    default: return "";
  }
}

SummaryTable read_summary(const std::filesystem::path& file) {
  SummaryTable t;
  t.file = file;
  CsvTable csv = read_csv(read_file(file));
  std::string own = kSummaryHeader;
  while (!own.empty() && (own.back() == '\n' || own.back() == '\r')) own.pop_back();
  const std::vector<std::string> own_names = csv_fields(own);
  // The size test comes before std::equal, which reads as many fields of the header as own_names
  // holds. Only the beginning is compared, so further columns may follow.
  if (csv.records.empty() || csv.records[0].size() < own_names.size() ||
      !std::equal(own_names.begin(), own_names.end(), csv.records[0].begin()))
    throw std::runtime_error("file \"" + file.string() +
                             "\", line 1: expected a header that begins \"" + own + "\"");
  const std::vector<std::string>& header = csv.records[0];
  // A quoted name may hold no line break (the summary writes none), so
  // record k is line k + 1.
  for (std::size_t r = 1; r < csv.records.size(); ++r) {
    // Later code indexes a row by any column of the header without a check, so a row of another
    // length must not get into the table.
    if (csv.records[r].size() != header.size())
      throw std::runtime_error("file \"" + file.string() + "\", line " + std::to_string(r + 1) +
                               ": expected " + std::to_string(header.size()) + " fields, found " +
                               std::to_string(csv.records[r].size()));
    // Moving the records out is harmless to header, which refers to record 0, while this loop
    // starts at record 1.
    t.rows.push_back(std::move(csv.records[r]));
    t.lines.push_back(r + 1);
  }
  const std::vector<SummaryColumn>& known = known_summary_columns();
  for (std::size_t c = 0; c < header.size(); ++c) {
    const std::string& name = header[c];
    // Only the columns before c are searched, so it is the second of two equal names that stops
    // the reading. Unique names matter because column_index returns the first match.
    if (std::find(header.begin(), header.begin() + std::ptrdiff_t(c), name) !=
        header.begin() + std::ptrdiff_t(c))
      throw std::runtime_error("file \"" + file.string() + "\", line 1: column \"" + name +
                               "\" given twice");
    auto k = std::find_if(known.begin(), known.end(),
                          [&](const SummaryColumn& kc) { return kc.name == name; });
    // A known column takes its description from the table without a look at its fields; one that
    // does not fit its kind is found only when field_value reads it.
    if (k != known.end()) {
      t.columns.push_back(*k);
      continue;
    }
    // The kind of an unknown column depends on its fields in all rows, which is why the rows are
    // read before the columns are described.
    std::vector<std::string> fields;
    for (const std::vector<std::string>& row : t.rows) fields.push_back(row[c]);
    t.columns.push_back(column_from_fields(name, fields));
  }
  return t;
}

std::size_t column_index(const SummaryTable& t, const char* name) {
  for (std::size_t k = 0; k < t.columns.size(); ++k)
    if (t.columns[k].name == name) return k;
  // An absent name is a logic_error, a mistake of the calling code, unlike the runtime_error that
  // reports bad input.
  throw std::logic_error(std::string("no summary column ") + name);
}

std::optional<double> field_value(const SummaryTable& t, std::size_t row, std::size_t column) {
  const std::string& s = t.rows[row][column];
  // Tested before the kind, so an empty field is a missing value in every column and not an error,
  // even in a text column.
  if (s.empty()) return std::nullopt;
  // Each case returns a value or ends in bad_field, so none falls through to the next; only text
  // breaks out, to the logic_error below.
  switch (t.columns[column].kind) {
    case K::integer:
      // A number beyond 32 bits fails here as well. Those that pass are held exactly by the double
      // that is returned.
      if (std::optional<std::int32_t> v = whole_number<std::int32_t>(s)) return *v;
      bad_field(t, row, column, "a whole number");
    case K::real:
      // Read as a float and not as a double, so that the widened value becomes the same float
      // again when put_values narrows it.
      if (std::optional<float> v = whole_number<float>(s)) return *v;
      bad_field(t, row, column, "a number");
    case K::double_real:
      if (std::optional<double> v = whole_number<double>(s)) return *v;
      bad_field(t, row, column, "a number");
    case K::truth:
      if (s == "true" || s == "false") return s == "true" ? 1 : 0;
      bad_field(t, row, column, "true or false");
    case K::variable_label:
      // The code is the place in the list counted from 1: "SNOW" stands third and gives 3, as in
      // flag_values.
      for (int code = 1; code <= 7; ++code)
        if (s == kVariableLabels[code - 1]) return code;
      bad_field(t, row, column, "a variable label (TEMP ... HONY)");
    case K::status:
      for (int code = 1; code <= 2; ++code)
        if (s == kStatusTexts[code - 1]) return code;
      bad_field(t, row, column, "\"analysed\" or \"skipped: variance too small\"");
    case K::text: break;
  }
  throw std::logic_error("a text column has no number");
}

std::int32_t row_station(const SummaryTable& t, std::size_t row) {
  std::optional<double> v = field_value(t, row, column_index(t, "station"));
  // A row must name its station, so the empty field that field_value lets through is an error
  // here.
  if (!v) bad_field(t, row, column_index(t, "station"), "a station number");
  return std::int32_t(*v);
}

int row_month(const SummaryTable& t, std::size_t row) {
  const std::size_t c = column_index(t, "month");
  // An empty field means all months and is settled before the range test. A written 0 fails that
  // test, so kAllMonths can only come from an empty field.
  if (t.rows[row][c].empty()) return kAllMonths;
  std::optional<double> v = field_value(t, row, c);
  if (!v || *v < 1 || *v > 12) bad_field(t, row, c, "a month from 1 to 12, or none for all months");
  return int(*v);
}

}  // namespace tarven::network
