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
  long_form,  // station, date, value; or station, year, month, value
  stations,   // station metadata: station, name, latitude, longitude, elevation
};

// The columns a header names (indices into a record; none when absent).
struct CsvColumns {
  char separator = ',';
  std::vector<std::string> names;  // the header's fields, blanks trimmed
  std::optional<std::size_t> station, year, date, value;
  std::optional<std::size_t> month_number;             // a long file's month column
  std::array<std::optional<std::size_t>, 12> month{};  // January first
  std::optional<std::size_t> name, latitude, longitude, elevation;
  // The first line is a record of values, not a header (a wide file of a
  // year and twelve months by position).
  bool headerless = false;
  // How the columns were found when not by their usual names, for the
  // import's summary line ("month columns m1..m12"); empty otherwise.
  std::string reading;
};

// The month (1-12) a wide header names: a number 1-12 (also "01", and R's
// "X1"), or an English month name or its three-letter abbreviation (also
// "Sept"), in any case; 0 for any other text.
int month_of_header(std::string_view name);

// Reads the header, the first record of text (byte-order mark removed), of
// a table of the kind; separator is ',', ';' or '\t', or 0 to take the one
// of those that splits the header into the expected columns.  A wide
// header's month columns are the twelve month_names when given (January
// first), else those named by month, those of one family numbered 1-12
// ("m1".."m12", "M01".."M12", "month_1"...), else the twelve columns after
// the year column; a first line of a year and twelve values is no header.
// A header that no separator splits so is an ImportError naming file,
// line and column.
CsvColumns read_csv_header(std::string_view text, CsvKind kind, char separator,
                           const std::string& file,
                           const std::vector<std::string>& month_names = {});

}  // namespace tarven::import
