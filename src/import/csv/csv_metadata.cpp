// Station metadata from a CSV file joined to the stations read.
#include "import/csv/csv_metadata.h"

#include <cmath>
#include <unordered_map>

#include "import/csv/csv_records.h"
#include "import/source/source_text.h"

namespace tarven::import {
namespace {

// A metadata number of record r that must lie within the range (or be NaN).
double number_within(const CsvFile& f, std::size_t r, const std::optional<std::size_t>& column,
                     const PositionRange& range) {
  // A column the header lacks gives NaN, the same result as an empty field or NA.
  if (!column) return std::nan("");
  const double v = metadata_number(f, r, *column);
  // NaN is tested first because it fails both comparisons and would otherwise be refused; both
  // ends of the range are accepted.
  if (std::isnan(v) || (v >= range.low && v <= range.high)) return v;
  throw ImportError(field_at(f, r, *column) + ": " + shown(field_text(f, r, *column)) +
                    " is not within " + csv_number(range.low) + " to " + csv_number(range.high));
}

}  // namespace

void join_station_metadata(std::vector<SourceStation>& stations, const std::string& path,
                           char separator) {
  CsvFile f = read_csv_file(path, CsvKind::stations, separator);
  const CsvColumns& c = f.columns;
  struct Row {
    std::string record;  // where the row is, for a message
    std::string name;
    double latitude, longitude, elevation;
  };
  // The whole file is read and checked into rows before the first station is changed, so an
  // ImportError from any row leaves the stations as they were.
  std::unordered_map<std::string, Row> rows;  // by station identifier
  for_each_record(f, [&](std::size_t r) {
    check_field_count(f, r);
    const std::string id(field_text(f, r, *c.station));
    if (id.empty()) throw ImportError(field_at(f, r, *c.station) + ": the station field is empty");
    // The place is kept as text because f.table holds one part at a time, and a second row of the
    // station may turn up in a later part.
    Row row{record_at(f, r), c.name ? std::string(field_text(f, r, *c.name)) : std::string(),
            number_within(f, r, c.latitude, kLatitudes),
            number_within(f, r, c.longitude, kLongitudes),
            number_within(f, r, c.elevation, kElevations)};
    auto [it, added] = rows.try_emplace(id, std::move(row));
    if (!added)
      throw ImportError("station " + shown(id) + " has two rows: " + it->second.record + " and " +
                        record_at(f, r));
  });
  for (SourceStation& s : stations) {
    auto it = rows.find(s.id);
    if (it == rows.end()) continue;
    // A row replaces all four values: without a name column the name becomes empty, and without a
    // latitude column the latitude becomes NaN, even when the station had them before.
    s.name = it->second.name;
    s.latitude = it->second.latitude;
    s.longitude = it->second.longitude;
    s.elevation = it->second.elevation;
  }
}

}  // namespace tarven::import
