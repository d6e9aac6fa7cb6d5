// The stations of a CSV import, and the long files (station, date, value).
#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "import/csv/csv_station_set.h"
#include "import/source/cf_time.h"
#include "import/source/decimal_text.h"
#include "import/source/source_text.h"

namespace tarven::import {
namespace {

bool is_digits(std::string_view t) {
  return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A date YYYY-MM or YYYY-MM-DD as written; day 0 when the day is not given.
struct WrittenDate {
  std::int32_t year = 0;
  int month = 0, day = 0;
};

// The date of a text YYYY-MM or YYYY-MM-DD (year from 1, month 1-12, day
// 1-31); none for any other text.
std::optional<WrittenDate> written_date(std::string_view t) {
  if (t.size() != 7 && t.size() != 10) return std::nullopt;
  if (!is_digits(t.substr(0, 4)) || t[4] != '-' || !is_digits(t.substr(5, 2))) return std::nullopt;
  WrittenDate d;
  d.year = std::stoi(std::string(t.substr(0, 4)));
  d.month = std::stoi(std::string(t.substr(5, 2)));
  if (d.year < 1 || d.month < 1 || d.month > 12) return std::nullopt;
  if (t.size() == 10) {
    if (t[7] != '-' || !is_digits(t.substr(8, 2))) return std::nullopt;
    d.day = std::stoi(std::string(t.substr(8, 2)));
    if (d.day < 1 || d.day > 31) return std::nullopt;
  }
  return d;
}

// The number of days of the month of a date in the Gregorian calendar.
int days_in_month(const WrittenDate& d) {
  const CalendarDate first{d.year, d.month, 1};
  const CalendarDate next{d.month == 12 ? d.year + 1 : d.year, d.month % 12 + 1, 1};
  return int(day_number(next, Calendar::proleptic_gregorian) -
             day_number(first, Calendar::proleptic_gregorian));
}

// The year and month of the date field of record r: YYYY-MM, or YYYY-MM-DD
// with a day of the Gregorian calendar (the day is not used); any other
// text is an ImportError naming file, line, field and text.
std::pair<std::int32_t, int> year_and_month(const CsvFile& f, std::size_t r) {
  const std::size_t column = *f.columns.date;
  const std::string_view t = field_text(f, r, column);
  const std::optional<WrittenDate> d = written_date(t);
  if (!d)
    throw ImportError(field_at(f, r, column) + ": expected a date YYYY-MM or YYYY-MM-DD, found " +
                      shown(t));
  if (d->day > 0 && d->day > days_in_month(*d))
    throw ImportError(field_at(f, r, column) + ": " + shown(t) +
                      " is not a day of the calendar: " + month_name(d->month) + " " +
                      std::to_string(d->year) + " has " + std::to_string(days_in_month(*d)) +
                      " days (write YYYY-MM for the dates of another calendar)");
  return {d->year, d->month};
}

// The month of the month field of record r: a whole number 1-12 ("01"
// too), else an ImportError naming file, line, field and text.
int month_field(const CsvFile& f, std::size_t r) {
  const std::size_t column = *f.columns.month_number;
  const std::string_view t = field_text(f, r, column);
  const std::optional<std::int32_t> month = t.size() <= 2 ? whole_number(t) : std::nullopt;
  if (!month || *month < 1 || *month > 12)
    throw ImportError(field_at(f, r, column) + ": expected a month (a whole number 1-12), found " +
                      shown(t));
  return *month;
}

// A month for a message: "1901-01".
std::string year_month(std::int32_t year, int month) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d", int(year), month);
  return text;
}

}  // namespace

SourceStation& CsvStationSet::station(const std::string& id) {
  auto [it, added] = index_.try_emplace(id, stations_.size());
  if (added) {
    stations_.emplace_back();
    stations_.back().id = id;
  }
  return stations_[it->second];
}

SourceStation& CsvStationSet::station_of_record(const CsvFile& f, std::size_t r) {
  const std::size_t column = *f.columns.station;
  const std::string_view t = field_text(f, r, column);
  if (t.empty()) throw ImportError(field_at(f, r, column) + ": the station field is empty");
  SourceStation& s = station(std::string(t));
  if (is_plain_decimal(t)) {
    const std::optional<std::int32_t> number = whole_number(t);
    if (!number)
      throw ImportError(field_at(f, r, column) + ": the station number " + shown(t) +
                        " is not a whole number from 0 to 2147483647");
    s.number = *number;
  }
  return s;
}

std::vector<SourceStation> CsvStationSet::take() {
  index_.clear();
  return std::move(stations_);
}

std::size_t CsvLongReader::read(CsvFile& f, const MissingCodes& missing, CsvStationSet& stations) {
  if (files_.size() > UINT16_MAX) throw ImportError("more than 65536 long files are given");
  const auto file = std::uint16_t(files_.size());
  files_.push_back(SourceOrigin::file(f.path));
  const bool dated = f.columns.date.has_value();
  return for_each_record(f, [&](std::size_t r) {
    check_field_count(f, r);
    const SourceStation& s = stations.station_of_record(f, r);
    const auto [year, month] =
        dated ? year_and_month(f, r) : std::pair{year_field(f, r), month_field(f, r)};
    const std::optional<float> value = monthly_value(f, r, *f.columns.value, missing);
    Year& y = years_[s.id][year];
    const int line = record_line(f, r);
    if (y.line[month - 1])
      throw ImportError(
          "station " + shown(s.id) + ", month " + year_month(year, month) +
          " has two values: " + file_line(*files_[y.file[month - 1]], y.line[month - 1]) + " and " +
          file_line(f.path, line));
    y.line[month - 1] = line;
    y.file[month - 1] = file;
    y.value[month - 1] = value;
  });
}

void CsvLongReader::finish(CsvStationSet& stations) {
  for (auto it = years_.begin(); it != years_.end(); it = years_.erase(it)) {
    SourceStation& s = stations.station(it->first);
    s.years.reserve(s.years.size() + it->second.size());
    for (const auto& [year, y] : it->second) {
      SourceYear& out = s.years.emplace_back();
      out.year = year;
      out.value = y.value;
      // The lines of the file of the year's first value.
      std::size_t file = 0;
      int first = 0, last = 0;
      for (int m = 0; m < 12; ++m) {
        if (!y.line[m]) continue;
        if (!first) file = y.file[m], first = last = y.line[m];
        if (y.file[m] == file) first = std::min(first, y.line[m]), last = std::max(last, y.line[m]);
      }
      out.origin = SourceOrigin(files_[file], first, last);
    }
  }
  files_.clear();
}

}  // namespace tarven::import
