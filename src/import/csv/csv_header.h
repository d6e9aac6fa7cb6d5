// The header line of a CSV source: which column holds what, and the
// separator that splits the header into those columns.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarven::import {

// The kinds of CSV table the import reads.
enum class CsvKind {
  wide,       // year and twelve month columns, optionally station
  long_form,  // station, date, value
  stations,   // station metadata: station, name, latitude, longitude, elevation
};

// The columns a header names (indices into a record; none when absent).
struct CsvColumns {
  char separator = ',';
  std::vector<std::string> names;  // the header's fields, blanks trimmed
  std::optional<std::size_t> station, year, date, value;
  std::array<std::optional<std::size_t>, 12> month{};  // January first
  std::optional<std::size_t> name, latitude, longitude, elevation;
};

// The month (1-12) a wide header names: a number 1-12 (also "01", and R's
// "X1"), or an English month name or its three-letter abbreviation (also
// "Sept"), in any case; 0 for any other text.
int month_of_header(std::string_view name);

// Reads the header, the first record of text (byte-order mark removed), of
// a table of the kind; separator is ',', ';' or '\t', or 0 to take the one
// of those that splits the header into the expected columns.  A header that
// no separator splits so is an ImportError naming file, line and column.
CsvColumns read_csv_header(std::string_view text, CsvKind kind, char separator,
                           const std::string& file);

}  // namespace tarven::import
