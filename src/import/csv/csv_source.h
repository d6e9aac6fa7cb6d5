// Station series from CSV files as R's write.csv and pandas' to_csv write
// them: wide (a year column and twelve month columns) or long
// (station,date,value).
//
// Every file starts with a header line.  Its fields (quoted or not, blanks
// around them and case ignored) name the columns:
// - wide: "year", twelve month columns and optionally "station"; a month is
//   its number 1-12 (also "01" and R's "X1"), its English name or the
//   name's first three letters ("Sept" too);
// - long: "station", "date" (YYYY-MM or YYYY-MM-DD, the day not used) and
//   "value";
// - the station metadata file: "station" and any of "name", "latitude"
//   ("lat"), "longitude" ("lon"), "elevation" ("elev").
// An empty first header field (R's and pandas' row names) leaves its
// column unread; any other column is an error.  The separator is the one
// of comma, semicolon and tab that splits the header into such columns.
// The text may start with a UTF-8 byte-order mark, lines may end in CR LF
// or LF, and fields are quoted as RFC 4180 quotes them.
//
// A value is missing when its field is empty, NA or NaN (in any case) or
// one of the missing codes (compared as text, and a code that is a decimal
// number also by value: "-999" matches "-999.0").  Any other value must be
// a plain decimal number (-12.3, 1e3, .5) and reads as the float nearest to
// it.  In a semicolon or tab file a number may have a decimal comma instead
// of its point ("12,5", as R's write.csv2 and spreadsheets of many locales
// write); in a comma file a comma inside a number is an error.
//
// A wide file without a station column is one station, identified by the
// file's name without folder and extension; it takes the number station_id
// when that is given (for a single file only).  A station field that is a
// decimal number is also the station's number and must be a whole number.
// Years rise in the result; a year (or in a long file a month) given twice
// for a station, also in two files, is an error naming both lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "import/source/source_series.h"

namespace tarven::import {

enum class CsvLayout { wide, long_form };

// How to read the CSV files.
struct CsvOptions {
  CsvLayout layout = CsvLayout::wide;
  std::optional<std::int32_t> station_id;  // the number of a single-station file
  std::vector<std::string> missing_codes;  // texts that mean missing besides NA and empty
  std::string stations_file;  // station metadata (station,name,latitude,...); empty for none
  // The names of a wide file's twelve month columns, January first, when
  // the header's names do not tell them; empty to find them.
  std::vector<std::string> month_names;
  // The separator of every file read (',', ';' or '\t'); 0: for each file,
  // the one that splits its header line into the expected columns.
  char separator = 0;
};

// Reads the files into stations; a line or field that does not parse is an
// ImportError naming the file, the line and the field.
SourceSet read_csv_sources(const std::vector<std::string>& files, const CsvOptions& options);

}  // namespace tarven::import
