// CSV source files and the readers of their fields.
#include "import/csv/csv_records.h"

#include <algorithm>
#include <cmath>

#include "import/source/decimal_text.h"
#include "import/source/source_series.h"
#include "import/source/source_text.h"

namespace tarven::import {
namespace {

// True for NA and NaN in any case, the missing-value texts of R and pandas.
bool is_na(std::string_view t) {
  // Setting bit 0x20 turns an upper-case ASCII letter into lower case ('N' 0x4E becomes 'n' 0x6E),
  // so word must be given in lower case.
  auto is = [&](std::string_view word) {
    if (t.size() != word.size()) return false;
    for (std::size_t k = 0; k < t.size(); ++k)
      if ((t[k] | 0x20) != word[k]) return false;
    return true;
  };
  return is("na") || is("nan");
}

// The message of a field that is not a decimal number.
[[noreturn]] void not_a_number(const CsvFile& f, std::size_t r, std::size_t column,
                               std::string_view text, DecimalRead why, const char* range) {
  std::string m = field_at(f, r, column) + ": cannot read " + shown(text) + " as a decimal number";
  if (why == DecimalRead::out_of_range)
    m = field_at(f, r, column) + ": the number " + shown(text) + " is beyond the range of " + range;
  else if (!f.decimal_comma && text.find(',') != std::string_view::npos)
    m += " (a comma-separated file writes its numbers with a decimal point)";
  throw ImportError(m);
}

}  // namespace

CsvFile read_csv_file(const std::string& path, CsvKind kind, char separator,
                      const std::vector<std::string>& month_names) {
  CsvFile f;
  f.path = path;
  f.stream = open_source_file(path);
  std::string bytes;
  // Reads on until a line end has arrived, so that the first line is not cut short; a file without
  // one is read to its end.
  while (read_source_part(f.stream.get(), path, bytes) && bytes.find('\n') == std::string::npos) {
  }
  const std::string_view text = without_byte_order_mark(bytes);
  f.columns = read_csv_header(text, kind, separator, path, month_names);
  f.decimal_comma = f.columns.separator != ',';
  // The header's bytes stay in unread, so the first part parses them again as record 0 and line
  // numbers count from the top of the file.
  f.unread.assign(text);
  return f;
}

namespace {

// The end of the last line of text outside a quoted field (0 for none),
// quotes counted as the codec reads them.
std::size_t last_record_end(std::string_view text) {
  bool in_quotes = false;
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A doubled quote inside a quoted field flips the state twice and so changes nothing. In
    // a,b\n1,"x\ny the second line end lies in quotes, so the result is 4, just past the first.
    if (text[i] == '"') in_quotes = !in_quotes;
    if (text[i] == '\n' && !in_quotes) end = i + 1;
  }
  return end;
}

// Reads the next part of the file, whole records, into f.table; false at
// the end of the file.
bool read_part(CsvFile& f) {
  if (!f.stream && f.unread.empty()) return false;
  std::size_t end = last_record_end(f.unread);
  // While no record is complete, end is 0 and more is read, until one is whole or the file ends.
  while (f.stream && end == 0)
    if (read_source_part(f.stream.get(), f.path, f.unread))
      end = last_record_end(f.unread);
    else
      f.stream.reset();
  // At the end of the file the rest is taken whole, since the last line may lack its line end.
  if (!f.stream) end = f.unread.size();
  // Must come before part_lines is replaced: after a first part of 100 lines, the second has
  // lines_before 100.
  if (!f.first_part) f.lines_before += f.part_lines;
  const std::string_view part = std::string_view(f.unread).substr(0, end);
  f.part_lines = int(std::count(part.begin(), part.end(), '\n'));
  f.table = read_csv(part, f.columns.separator);
  // part is a view into unread, so its bytes are dropped only after they have been counted and
  // parsed.
  f.unread.erase(0, end);
  // Earlier parts are cut outside quotes, so an open quote can only come from the end of the file.
  if (f.table.open_quote)
    throw ImportError(record_at(f, f.table.records.size() - 1) +
                      ": the file ends inside a quoted field (a double quote is not closed)");
  return true;
}

}  // namespace

std::size_t for_each_record(CsvFile& f, const std::function<void(std::size_t)>& read) {
  std::size_t count = 0;
  while (read_part(f)) {
    const std::size_t first = f.first_part && !f.columns.headerless ? 1 : 0;
    // Cleared before the next read_part, which adds this part's lines to lines_before only when it
    // is false.
    f.first_part = false;
    for (std::size_t r = first; r < f.table.records.size(); ++r) {
      if (is_blank_record(f.table.records[r])) continue;
      ++count;
      // The index r and a view from field_text hold only until the next part replaces f.table.
      read(r);
    }
  }
  return count;
}

bool is_blank_record(const std::vector<std::string>& record) {
  return record.size() == 1 && trimmed(record[0]).empty();
}

int record_line(const CsvFile& f, std::size_t r) {
  return f.lines_before + f.table.record_lines[r];
}

std::string record_at(const CsvFile& f, std::size_t r) {
  return file_line(f.path, record_line(f, r));
}

std::string field_at(const CsvFile& f, std::size_t r, std::size_t column) {
  const std::string& name = f.columns.names[column];
  return record_at(f, r) +
         (name.empty() ? ", column " + std::to_string(column + 1) : ", field " + shown(name));
}

void check_field_count(const CsvFile& f, std::size_t r) {
  // Equal counts make the column indices taken from the header valid for field_text, which does
  // not check them.
  const std::size_t n = f.table.records[r].size(), want = f.columns.names.size();
  if (n == want) return;
  std::string m = record_at(f, r) + ": " + std::to_string(n) + (n == 1 ? " field" : " fields") +
                  ", the header has " + std::to_string(want);
  if (n > want && f.columns.separator == ',')
    m += " (a number with a decimal comma in a comma-separated file?)";
  throw ImportError(m);
}

std::string_view field_text(const CsvFile& f, std::size_t r, std::size_t column) {
  return trimmed(f.table.records[r][column]);
}

MissingCodes::MissingCodes(const std::vector<std::string>& codes) {
  for (const std::string& c : codes) {
    const std::string_view t = trimmed(c);
    texts_.emplace_back(t);
    float v;
    // The codes belong to no single file, so a decimal comma is allowed whatever the separator. A
    // code that is no number is matched as text only.
    if (read_decimal(t, true, v) == DecimalRead::ok) values_.push_back(v);
  }
}

bool MissingCodes::matches(std::string_view text, std::optional<float> value) const {
  for (const std::string& t : texts_)
    if (t == text) return true;
  if (value)
    for (float v : values_)
      if (v == *value) return true;
  return false;
}

std::optional<float> monthly_value(const CsvFile& f, std::size_t r, std::size_t column,
                                   const MissingCodes& missing) {
  const std::string_view t = field_text(f, r, column);
  // The codes are compared as text before the number is read, because a code that is a word would
  // be refused by read_decimal.
  if (t.empty() || is_na(t) || missing.matches(t, std::nullopt)) return std::nullopt;
  float v;
  const DecimalRead read = read_decimal(t, f.decimal_comma, v);
  if (read != DecimalRead::ok) not_a_number(f, r, column, t, read, "a 32-bit float");
  // The second comparison is by value: with the code "-999" the field "-999.0" differs as text but
  // is equal as a float.
  if (missing.matches(t, v)) return std::nullopt;
  return v;
}

std::int32_t year_field(const CsvFile& f, std::size_t r) {
  const std::size_t column = *f.columns.year;
  const std::string_view t = field_text(f, r, column);
  const std::optional<std::int32_t> year = whole_number(t);
  if (!year || *year < 1 || *year > 9999)
    throw ImportError(field_at(f, r, column) + ": expected a year (a whole number 1-9999), found " +
                      shown(t));
  return *year;
}

double metadata_number(const CsvFile& f, std::size_t r, std::size_t column) {
  const std::string_view t = field_text(f, r, column);
  // The missing codes are not applied here: a field -999 stays a number.
  if (t.empty() || is_na(t)) return std::nan("");
  double v;
  const DecimalRead read = read_decimal(t, f.decimal_comma, v);
  if (read != DecimalRead::ok) not_a_number(f, r, column, t, read, "a double");
  return v;
}

}  // namespace tarven::import
