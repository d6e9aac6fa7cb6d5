// The files of one imported station: its number, its data file made and
// read back, its station list record and its mapping line.
#include "import/folder/station_files.h"

#include <cmath>
#include <cstring>
#include <unordered_set>

#include "base/run_stop.h"
#include "import/folder/value_text.h"
#include "import/source/source_text.h"
#include "input/series_reader.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "run/report.h"
#include "tables/csv.h"
#include "tarven/constants.h"

namespace tarven::import {
namespace {

// True when text is a whole number from 1 to 99999999 (an I8 station number).
bool station_number_text(const std::string& text, INT& n) {
  if (text.empty() || text.size() > 8) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  n = INT(std::stol(text));
  return n >= 1;
}

// "station 12 (USW00094728)" for messages.
std::string station_label(INT number, const SourceStation& s) {
  return "station " + std::to_string(number) + " (" + escaped(s.id) + ")";
}

// The name of a station in the station list: the source's name (a grid
// cell's is its position), else its identifier; each control character a
// blank, cut to the 18 bytes of the field at a character boundary.  The
// identifier is the mapping file's (stations.csv), beside the station
// number.  A name that is not UTF-8 text is an ImportError.
std::string station_list_name(INT number, const SourceStation& s) {
  const std::string full = s.name.empty() ? s.id : s.name;
  std::string name;
  bool cut = false;  // a character did not fit: the name ends before it
  for (std::size_t k = 0; k < full.size();) {
    const std::size_t length = utf8_character(full, k);
    if (length == 0)
      throw ImportError(station_label(number, s) + ": the name " + shown(full) +
                        " is not UTF-8 text (byte " + std::to_string(k + 1) +
                        "); save the source as UTF-8");
    const bool control =
        (length == 1 && (static_cast<unsigned char>(full[k]) < 0x20 || full[k] == '\x7F')) ||
        is_c1_control(full, k);
    cut = cut || name.size() + (control ? 1 : length) > std::size_t(Text<18>::size());
    if (!cut)
      name.append(control ? std::string_view(" ") : std::string_view(full).substr(k, length));
    k += length;
  }
  return name;
}

// Refuses a position outside its range: the station list holds places on
// the Earth (an unknown position, NaN, is left blank).
void check_position(INT number, const SourceStation& s, double v, const PositionRange& range) {
  if (std::isnan(v) || (v >= range.low && v <= range.high)) return;
  throw ImportError(station_label(number, s) + ": the " + range.what + " " + csv_number(v) +
                    " is not within " + csv_number(range.low) + " to " + csv_number(range.high) +
                    " " + range.unit + ", what the station list holds");
}

// The station's record of year, or nullptr when it has none; next walks
// the station's rising years along with rising calls.
const SourceYear* year_in(const SourceStation& s, INT year, std::size_t& next) {
  while (next < s.years.size() && s.years[next].year < year) ++next;
  return next < s.years.size() && s.years[next].year == year ? &s.years[next] : nullptr;
}

// Every value of a station.
std::vector<REAL> station_values(const SourceStation& s) {
  std::vector<REAL> values;
  for (const SourceYear& y : s.years)
    for (const auto& v : y.value)
      if (v) values.push_back(*v);
  return values;
}

}  // namespace

// The station numbers: those the source gives, else the identifiers when
// they are all station numbers, else 1, 2, ... in the source's order; the
// report names (the five lowest digits) must differ.
std::vector<INT> station_numbers(const std::vector<const SourceStation*>& stations) {
  std::vector<INT> numbers;
  bool given = true, ids = true;
  for (const SourceStation* s : stations) {
    given = given && s->number.has_value();
    INT n = 0;
    ids = ids && station_number_text(s->id, n);
  }
  for (std::size_t k = 0; k < stations.size(); ++k) {
    INT n = INT(k + 1);
    if (given)
      n = *stations[k]->number;
    else if (ids)
      station_number_text(stations[k]->id, n);
    numbers.push_back(n);
  }
  if ((given || ids)) {
    std::unordered_set<INT> digits;
    bool distinct = true;
    for (INT n : numbers)
      distinct = distinct && n >= 1 && n <= 99999999 && digits.insert(n % 100000).second;
    if (distinct) return numbers;
    for (std::size_t k = 0; k < numbers.size(); ++k) numbers[k] = INT(k + 1);
  }
  if (numbers.size() > 99999)
    throw ImportError(std::to_string(numbers.size()) +
                      " stations: a report name holds five digits of the station number, so "
                      "more than 99999 stations would give reports of the same name; import "
                      "them in parts");
  return numbers;
}

// The first and last year of a station with a value.
bool value_years(const SourceStation& s, INT& first, INT& last) {
  bool any = false;
  for (const SourceYear& y : s.years) {
    bool has = false;
    for (const auto& v : y.value) has = has || v.has_value();
    if (!has) continue;
    if (!any) first = y.year;
    last = y.year;
    any = true;
  }
  return any;
}

// The data file of one station: a record per year from its first to its
// last year with a value; months without one hold the missing marker.
std::string data_file_text(const SourceStation& s, INT number, INT first, INT last,
                           const RUNPARMS& P, RunFolderSummary& summary) {
  const Layout& layout = data_record_layout(P.IVAR);
  std::string text;
  std::size_t next = 0;
  for (INT year = first; year <= last; ++year) {
    const SourceYear* y = year_in(s, year, next);
    std::string record;
    int month = 0;
    for (const Layout::Step& step : layout.steps()) {
      if (step.op == Layout::Skip) {
        record.append(std::size_t(step.w), ' ');
      } else if (record.empty()) {
        record = write_I(year, step.w);
      } else {
        const std::optional<float>& v = y ? y->value[std::size_t(month)] : std::optional<float>();
        if (!v) {
          record += missing_text(P.IVAR);
          ++summary.missing;
        } else {
          ValueText t = value_text(*v, P.IVAR, P.FACTOR);
          if (t.problem)
            throw ImportError(station_label(number, s) + ", " + std::to_string(year) + " " +
                              month_name(month + 1) +
                              (y->origin.empty() ? "" : " (" + y->origin + ")") + ": the value " +
                              csv_number(*v) + t.problem->what + "; " +
                              value_remedy(station_values(s), P.IVAR, P.FACTOR));
          if (P.EXPON > 0.001f && *v < 0)
            throw ImportError(station_label(number, s) + ", " + std::to_string(year) + " " +
                              month_name(month + 1) + ": the value " + csv_number(*v) +
                              " is negative and EXPON " + csv_number(P.EXPON) +
                              " raises it to a power; leave EXPON at 0");
          record += t.text;
          ++summary.values;
        }
        ++month;
      }
    }
    text += record + "\r\n";
  }
  return text;
}

// Reads the data file's text back record by record through the data
// layout, as the series reader does (the field as read, missing when the
// variable's limit says so, else FACTOR x value stored as a REAL, before any
// power), and compares every value with the source's.
void read_back(const std::string& text, const SourceStation& s, INT number, INT first, INT last,
               const RUNPARMS& P) {
  const Layout& layout = data_record_layout(P.IVAR);
  std::vector<std::string> records;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find("\r\n", pos);
    records.push_back(text.substr(pos, end - pos));
    pos = end + 2;
  }
  if (records.size() != std::size_t(last - first + 1))
    throw ImportError("the data file of " + station_label(number, s) + " holds " +
                      std::to_string(records.size()) + " records, not " +
                      std::to_string(last - first + 1));
  std::size_t next = 0;
  for (INT year = first; year <= last; ++year) {
    INT IYEAR = 0;
    Vec<REAL, 12> DATIN{};
    Vec<INT, 12> IDATN{};
    const std::vector<std::string> record = {records[std::size_t(year - first)]};
    try {
      if (P.IVAR == 4) {
        read_records(record, layout,
                     {IYEAR, IDATN(1), IDATN(2), IDATN(3), IDATN(4), IDATN(5), IDATN(6), IDATN(7),
                      IDATN(8), IDATN(9), IDATN(10), IDATN(11), IDATN(12)});
        for (INT M = 1; M <= 12; ++M) DATIN(M) = REAL(IDATN(M));
      } else {
        read_records(record, layout,
                     {IYEAR, DATIN(1), DATIN(2), DATIN(3), DATIN(4), DATIN(5), DATIN(6), DATIN(7),
                      DATIN(8), DATIN(9), DATIN(10), DATIN(11), DATIN(12)});
      }
    } catch (const RunStop& stop) {
      throw ImportError("the data file of " + station_label(number, s) +
                        " does not read back: " + stop.report);
    }
    const SourceYear* y = year_in(s, year, next);
    for (int m = 0; m < 12; ++m) {
      const std::optional<float>& v = y ? y->value[std::size_t(m)] : std::optional<float>();
      const REAL got = MISSNG(P.IVAR, DATIN(m + 1)) ? XFILL : stored_value(P.FACTOR, DATIN(m + 1));
      const REAL want = v ? *v : XFILL;
      if (IYEAR != year || std::memcmp(&want, &got, sizeof want) != 0)
        throw ImportError("the data file of " + station_label(number, s) + " reads back " +
                          csv_number(got) + " for " + std::to_string(IYEAR) + " " +
                          month_name(m + 1) + " instead of " + csv_number(want) + " for " +
                          std::to_string(year));
    }
  }
}

// The station list record of a station: an unknown latitude or longitude
// holds the marker kUnknownPosition, an unknown elevation is left blank.
std::string station_record(INT number, INT first, INT last, const SourceStation& s) {
  static const Layout kStation(kStationLayout);
  check_position(number, s, s.latitude, kLatitudes);
  check_position(number, s, s.longitude, kLongitudes);
  check_position(number, s, s.elevation, kElevations);
  const std::string name = station_list_name(number, s);
  const double position[3] = {s.latitude, s.longitude, s.elevation};
  const REAL LAT = std::isfinite(position[0]) ? REAL(position[0]) : kUnknownPosition;
  const REAL LON = std::isfinite(position[1]) ? REAL(position[1]) : kUnknownPosition;
  const REAL ELV = std::isfinite(position[2]) ? REAL(position[2]) : 0.0f;
  const Text<18> STNAME(name);
  std::string record =
      format_records(kStation, {number, first, last, LAT, LON, ELV, STNAME}).front();
  // Blank the field of an unknown elevation: the data item 6.
  std::size_t column = 0;
  int item = 0;
  for (const Layout::Step& step : kStation.steps()) {
    if (step.op != Layout::Skip && step.op != Layout::Lit && step.op != Layout::Slash) {
      if (item == 5 && !std::isfinite(position[2]))
        record.replace(column, std::size_t(step.w), std::size_t(step.w), ' ');
      ++item;
    }
    column += std::size_t(step.w);
  }
  return record;
}

// The mapping line of a station.
std::string mapping_line(INT number, const SourceStation& s, INT first, INT last,
                         std::size_t values, std::size_t missing, const std::string& file) {
  auto position = [](double v) { return std::isfinite(v) ? csv_number(v) : std::string(); };
  CsvRecord r;
  r.field(std::to_string(number))
      .field(csv_text(s.id))
      .field(csv_text(s.name))
      .field(position(s.latitude))
      .field(position(s.longitude))
      .field(position(s.elevation))
      .field(std::to_string(first))
      .field(std::to_string(last))
      .field(std::to_string(values))
      .field(std::to_string(missing))
      .field(std::to_string(s.dropped_flagged))
      .field(file)
      .field(s.grid_y ? std::to_string(*s.grid_y) : "")
      .field(s.grid_x ? std::to_string(*s.grid_x) : "");
  return r.text() + "\r\n";
}

}  // namespace tarven::import
