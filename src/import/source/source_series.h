// What an importer reads from a source before it becomes a run folder: the
// stations with their monthly values as the source gives them.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarven::import {

// A source that cannot be read as the format describes: the message names
// the file, the line (or variable) and the field, what was expected and
// what was found.
struct ImportError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Where a year came from, for messages: a line or lines of a file
// ("file.csv, line 12", "file.csv, lines 3-14", the file's name held once
// for all its years), or any other text ("file.nc, variable tas, ...").
class SourceOrigin {
 public:
  using File = std::shared_ptr<const std::string>;
  // The name of a file whose lines are origins.
  static File file(const std::string& path) { return std::make_shared<const std::string>(path); }

  SourceOrigin() = default;
  SourceOrigin(std::string text) : what_(file(text)) {}  // NOLINT(google-explicit-constructor)
  SourceOrigin(const char* text) : what_(file(text)) {}  // NOLINT(google-explicit-constructor)
  SourceOrigin(File file, std::int32_t first_line, std::int32_t last_line = 0)
      : what_(std::move(file)), first_(first_line), last_(last_line) {}

  bool empty() const { return !what_ || (first_ == 0 && what_->empty()); }
  std::string text() const {
    if (!what_) return "";
    if (first_ == 0) return *what_;
    if (last_ == 0 || last_ == first_) return *what_ + ", line " + std::to_string(first_);
    return *what_ + ", lines " + std::to_string(first_) + "-" + std::to_string(last_);
  }
  operator std::string() const { return text(); }  // NOLINT(google-explicit-constructor)
  // Where a piece of the text starts, as std::string::find.
  std::size_t find(const std::string& piece) const { return text().find(piece); }

 private:
  File what_;
  std::int32_t first_ = 0, last_ = 0;
};

inline std::string operator+(const std::string& a, const SourceOrigin& b) { return a + b.text(); }
inline std::string operator+(const SourceOrigin& a, const std::string& b) { return a.text() + b; }
inline std::string operator+(const char* a, const SourceOrigin& b) { return a + b.text(); }
inline std::string operator+(const SourceOrigin& a, const char* b) { return a.text() + b; }
inline bool operator==(const SourceOrigin& a, const std::string& b) { return a.text() == b; }
inline std::ostream& operator<<(std::ostream& out, const SourceOrigin& o) {
  return out << o.text();
}

// The twelve monthly values of one year of a station.  A value is the
// 32-bit float nearest to the source's number (for a decimal text, the
// correctly rounded value of that text); an absent one is missing.
struct SourceYear {
  std::int32_t year = 0;
  std::array<std::optional<float>, 12> value{};
  // Where the year came from, for messages: "file.csv, line 12".
  SourceOrigin origin;
};

// The positions a station list holds, those of places on the Earth, each
// well within its field (F8.1, F8.1, F7.0): latitudes -90 to 90 degrees
// north; longitudes -180 to 360 degrees east, for both the -180..180 and
// the 0..360 convention; elevations -500 m (below the shore of the Dead Sea,
// the lowest dry land at about -430 m) to 9000 m (above the summit of
// Everest, 8849 m).
struct PositionRange {
  const char* what;
  double low, high;
  const char* unit;
};
inline constexpr PositionRange kLatitudes{"latitude", -90, 90, "degrees north"};
inline constexpr PositionRange kLongitudes{"longitude", -180, 360, "degrees east"};
inline constexpr PositionRange kElevations{"elevation", -500, 9000, "metres"};

// One station of the source.
struct SourceStation {
  std::string id;    // the source's identifier (a GHCN identifier, a CSV station field, a cell)
  std::string name;  // empty when the source has none
  double latitude = std::nan("");      // degrees north; NaN when unknown
  double longitude = std::nan("");     // degrees east; NaN when unknown
  double elevation = std::nan("");     // metres; NaN when unknown
  std::optional<std::int32_t> number;  // a station number the source gives (CSV), if any
  std::vector<SourceYear> years;       // rising, each year once
  int dropped_flagged = 0;             // values left out for a quality-control flag
  // The cell of a gridded source: indices into SourceGrid's axes.
  std::optional<std::size_t> grid_y, grid_x;
};

// The latitude and longitude axes of a gridded source (NetCDF), so that
// results can be put back on the grid.
struct SourceGrid {
  std::string latitude_name, longitude_name;  // the coordinate variables' names
  std::vector<double> latitude, longitude;    // the axes, in the file's order
};

// Everything one import read.
struct SourceSet {
  std::vector<SourceStation> stations;  // in the source's order
  std::optional<SourceGrid> grid;       // for a gridded source
  std::string units;                    // the values' unit, when the source says it
  std::size_t cells_all_missing = 0;    // grid cells left out: no value at all
  std::vector<std::string> notes;       // texts of the source changed to fit, for the output
  // How the columns were found when not by their usual names, for the
  // summary line ("month columns m1..m12"); empty otherwise.
  std::string reading;
};

}  // namespace tarven::import
