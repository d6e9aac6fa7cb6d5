// A CSV source file read into records under its header, and the readers of
// its fields, whose messages name the file, the line and the field.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import/csv/csv_header.h"
#include "tables/csv.h"

namespace tarven::import {

// One CSV file: its path as given, its header's columns and its records
// (the header is record 0).
struct CsvFile {
  std::string path;
  CsvColumns columns;
  tarven::CsvTable table;
  // A semicolon or tab file may write its numbers with a decimal comma;
  // in a comma file a comma inside a number is an error.
  bool decimal_comma = false;
};

// Reads the file at path as a table of the kind (separator as for
// read_csv_header); an unreadable file, a header that does not name the
// columns or text that ends inside a quoted field is an ImportError.
CsvFile read_csv_file(const std::string& path, CsvKind kind, char separator);

// True for a record of an empty line (one empty field), which is skipped.
bool is_blank_record(const std::vector<std::string>& record);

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

// A number of the station metadata (degrees, metres): NaN for an empty
// field, NA or NaN, else the double nearest to its decimal text.
double metadata_number(const CsvFile& f, std::size_t r, std::size_t column);

}  // namespace tarven::import
