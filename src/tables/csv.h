// CSV text, written and read: the one codec of the tables, the run summary,
// the network's merged summary and the tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tarven/kinds.h"

namespace tarven {

// The shortest text that reads back to the same 32-bit value; inf, -inf, nan.
std::string csv_number(REAL v);

// The shortest text that reads back to the same double; inf, -inf, nan.
std::string csv_number(double v);

// A text field: as it is, or enclosed in double quotes (inner ones doubled)
// when it holds a comma, a double quote or a line break.
std::string csv_text(std::string_view s);

// "true" or "false".
const char* csv_truth(bool b);

// One record of fields, written in order and separated by commas.
class CsvRecord {
 public:
  // Appends a field that is already CSV text (a number, a quoted text).
  CsvRecord& field(std::string_view text);
  // Appends n empty fields.
  CsvRecord& empty(int n = 1);
  // The record so far, without a line end.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  bool first_ = true;
};

// CSV text split into records of fields, RFC 4180 quoting undone: a quoted
// field may hold separators, doubled double quotes and line breaks.  Records
// end at LF or CR LF; the line ends are told apart so that a caller can ask
// for one kind.
struct CsvTable {
  std::vector<std::vector<std::string>> records;
  // The line (counted from 1, every LF ending one) on which each record
  // starts; a record whose quoted field holds line breaks spans several.
  std::vector<int> record_lines;
  int crlf_ends = 0;          // records ended by CR LF
  int lf_ends = 0;            // records ended by a LF alone
  bool unterminated = false;  // the last record has no line end
  bool open_quote = false;    // the text ends inside a quoted field
  int stray_cr = 0;           // CRs outside quotes not followed by LF
};

// Splits text into its records and fields separated by separator (a comma,
// or for example a semicolon or a tab); an empty text has no record.
CsvTable read_csv(std::string_view text, char separator = ',');

// The fields of a single record (a line without its line end).
std::vector<std::string> csv_fields(std::string_view line);

}  // namespace tarven
