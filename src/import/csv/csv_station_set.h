// The stations of a CSV import as its files are read: found by identifier,
// kept in the order of their first appearance.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "import/csv/csv_records.h"
#include "import/source/source_series.h"

namespace tarven::import {

// Stations by identifier, in the order first seen.
class CsvStationSet {
 public:
  // The station of the identifier, added at the end when new.
  SourceStation& station(const std::string& id);
  // The station named by the station field of record r (its identifier the
  // field's text; a field that is a decimal number is also the station's
  // number and must be a whole number).
  SourceStation& station_of_record(const CsvFile& f, std::size_t r);
  // The stations, in order; the set is left empty.
  std::vector<SourceStation> take();

 private:
  std::vector<SourceStation> stations_;
  std::unordered_map<std::string, std::size_t> index_;
};

// Reads the records of a long file (station, date, value or station,
// year, month, value) into the stations' years; two values for one station
// and month, also across files, are an ImportError naming both lines.
class CsvLongReader {
 public:
  // Returns the number of records of values read.
  std::size_t read(CsvFile& f, const MissingCodes& missing, CsvStationSet& stations);
  // Puts the years read into the stations, rising.
  void finish(CsvStationSet& stations);

 private:
  // A year's values with the file (an index into files_) and line of each
  // month's record (line 0: no record for the month).
  struct Year {
    std::array<std::optional<float>, 12> value{};
    std::array<std::int32_t, 12> line{};
    std::array<std::uint16_t, 12> file{};
  };
  std::vector<SourceOrigin::File> files_;
  // By station identifier, the years read (a map: rising).
  std::unordered_map<std::string, std::map<std::int32_t, Year>> years_;
};

}  // namespace tarven::import
