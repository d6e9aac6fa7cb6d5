// Station series from CSV files: the wide files (year and twelve months),
// the long ones through CsvLongReader, the metadata joined at the end.
#include "import/csv/csv_source.h"

#include <algorithm>
#include <filesystem>
#include <unordered_map>

#include "import/csv/csv_metadata.h"
#include "import/csv/csv_records.h"
#include "import/csv/csv_station_set.h"
#include "import/source/decimal_text.h"
#include "import/source/source_text.h"

namespace tarven::import {
namespace {

// Checks that no station number is given for a file with a station column.
void check_no_station_id(const CsvFile& f, const CsvOptions& options) {
  if (options.station_id && f.columns.station)
    throw ImportError(file_line(f.path, 1) +
                      ": a station number is given for a file of one station, but this file has "
                      "a station column " +
                      shown(f.columns.names[*f.columns.station]));
}

// Reads the records of a wide file into the stations: the station of its
// station column, else the station named after the file (numbered
// station_id when given; file_of_name tells which file named a station so,
// and two files of one name are an error).
std::size_t read_wide(CsvFile& f, const CsvOptions& options, const MissingCodes& missing,
                      CsvStationSet& stations,
                      std::unordered_map<std::string, std::string>& file_of_name) {
  const CsvColumns& c = f.columns;
  check_no_station_id(f, options);
  SourceStation* file_station = nullptr;
  if (!c.station) {
    const std::string id = std::filesystem::path(f.path).stem().string();
    auto [it, added] = file_of_name.try_emplace(id, f.path);
    if (!added)
      throw ImportError(it->second + " and " + f.path + " are both station " + shown(id) +
                        " (a station of a file without a station column is named after the file)");
    file_station = &stations.station(id);
    if (options.station_id) file_station->number = options.station_id;
  }
  const SourceOrigin::File file = SourceOrigin::file(f.path);
  return for_each_record(f, [&](std::size_t r) {
    check_field_count(f, r);
    SourceStation& s = file_station ? *file_station : stations.station_of_record(f, r);
    SourceYear& y = s.years.emplace_back();
    y.year = year_field(f, r);
    for (int m = 0; m < 12; ++m) y.value[m] = monthly_value(f, r, *c.month[m], missing);
    y.origin = SourceOrigin(file, record_line(f, r));
  });
}

// Sorts every station's years (their room fitted to them); a year given
// twice is an ImportError naming both lines.
void sort_years(std::vector<SourceStation>& stations) {
  for (SourceStation& s : stations) {
    s.years.shrink_to_fit();
    std::stable_sort(s.years.begin(), s.years.end(),
                     [](const SourceYear& a, const SourceYear& b) { return a.year < b.year; });
    for (std::size_t k = 1; k < s.years.size(); ++k)
      if (s.years[k].year == s.years[k - 1].year)
        throw ImportError("station " + shown(s.id) + ", year " + std::to_string(s.years[k].year) +
                          " is given twice: " + s.years[k - 1].origin + " and " +
                          s.years[k].origin);
  }
}

}  // namespace

SourceSet read_csv_sources(const std::vector<std::string>& files, const CsvOptions& options) {
  if (files.empty()) throw ImportError("no CSV file given");
  if (options.station_id && files.size() != 1)
    throw ImportError("a station number is given for a single file, but " +
                      std::to_string(files.size()) + " files are given");
  const char s = options.separator;
  if (s != 0 && s != ',' && s != ';' && s != '\t')
    throw ImportError("the separator " + shown(std::string(1, s)) +
                      " is not a comma, a semicolon or a tab");
  const MissingCodes missing(options.missing_codes);
  CsvStationSet stations;
  CsvLongReader long_reader;
  std::unordered_map<std::string, std::string> file_of_name;
  const bool wide = options.layout == CsvLayout::wide;
  SourceSet set;
  for (const std::string& path : files) {
    CsvFile f = read_csv_file(path, wide ? CsvKind::wide : CsvKind::long_form, s,
                              wide ? options.month_names : std::vector<std::string>());
    const std::string& reading = f.columns.reading;
    if (!reading.empty() && set.reading.find(reading) == std::string::npos)
      set.reading += (set.reading.empty() ? "" : "; ") + reading;
    std::size_t records = 0;
    if (wide) {
      records = read_wide(f, options, missing, stations, file_of_name);
    } else {
      check_no_station_id(f, options);
      records = long_reader.read(f, missing, stations);
    }
    if (records == 0)
      throw ImportError(path + ": the file has no line of values after its header line");
  }
  long_reader.finish(stations);
  set.stations = stations.take();
  sort_years(set.stations);
  if (!options.stations_file.empty()) join_station_metadata(set.stations, options.stations_file, s);
  return set;
}

}  // namespace tarven::import
