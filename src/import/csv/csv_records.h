// A CSV source file read into records under its header, and the readers of
// its fields, whose messages name the file, the line and the field.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv/csv_header.h"
#include "tables/csv.h"

namespace tarven::import {

// One CSV file, read a part at a time: its path as given, its header's
// columns and the records of the part read last (the header is record 0 of
// the first part unless the file has none).
struct CsvFile {
  std::string path;
  CsvColumns columns;
  tarven::CsvTable table;
  int lines_before = 0;  // the lines of the file before the part in table
  int part_lines = 0;    // the lines of the part in table
  // A semicolon or tab file may write its numbers with a decimal comma;
  // in a comma file a comma inside a number is an error.
  bool decimal_comma = false;
  std::shared_ptr<std::FILE> stream;  // the rest of the file
  std::string unread;                 // bytes read that end inside a record
  bool first_part = true;
};

// Opens the file at path as a table of the kind (separator and month_names
// as for read_csv_header) and reads its first part; an unreadable file or a
// header that does not name the columns is an ImportError.
CsvFile read_csv_file(const std::string& path, CsvKind kind, char separator,
                      const std::vector<std::string>& month_names = {});

// Calls read(r) for every record r of values of the file, part by part,
// the header and empty lines left out; returns how many there were.  Text
// that ends inside a quoted field, or that cannot be read, is an
// ImportError.
std::size_t for_each_record(CsvFile& f, const std::function<void(std::size_t)>& read);

// True for a record of an empty line (one empty field), which is skipped.
bool is_blank_record(const std::vector<std::string>& record);

// The line of the file on which record r starts.
int record_line(const CsvFile& f, std::size_t r);

// The start of a message about record r: "a.csv, line 12".
std::string record_at(const CsvFile& f, std::size_t r);

// The start of a message about a field of record r: "a.csv, line 12, field \"Jan\""
// (the column's number when its header is empty).
std::string field_at(const CsvFile& f, std::size_t r, std::size_t column);

// Checks that record r has as many fields as the header.
void check_field_count(const CsvFile& f, std::size_t r);

// The field of record r in column, blanks trimmed.
std::string_view field_text(const CsvFile& f, std::size_t r, std::size_t column);

// The texts that mean a missing value besides NA, NaN and an empty field;
// a code that is a decimal number also matches every text of its value.
class MissingCodes {
 public:
  explicit MissingCodes(const std::vector<std::string>& codes);
  // True when text (blanks trimmed) is one of the codes.
  bool matches(std::string_view text, std::optional<float> value) const;

 private:
  std::vector<std::string> texts_;
  std::vector<float> values_;
};

// The monthly value of a field: missing for an empty field, NA, NaN (in any
// case) or a missing code, else the float nearest to its decimal text; any
// other text is an ImportError naming file, line, field and text.
std::optional<float> monthly_value(const CsvFile& f, std::size_t r, std::size_t column,
                                   const MissingCodes& missing);

// The year of the year field of record r: a whole number 1-9999, else an
// ImportError naming file, line, field and text.
std::int32_t year_field(const CsvFile& f, std::size_t r);

// A number of the station metadata (degrees, metres): NaN for an empty
// field, NA or NaN, else the double nearest to its decimal text.
double metadata_number(const CsvFile& f, std::size_t r, std::size_t column);

}  // namespace tarven::import
