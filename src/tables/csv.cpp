// CSV text, written and read.
#include "tables/csv.h"

#include <charconv>
#include <cmath>

namespace tarven {
namespace {

// The shortest round-trip text of a finite or non-finite value of type T.
template <class T>
std::string shortest(T v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

}  // namespace

std::string csv_number(REAL v) { return shortest(v); }

std::string csv_number(double v) { return shortest(v); }

std::string csv_text(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

const char* csv_truth(bool b) { return b ? "true" : "false"; }

CsvRecord& CsvRecord::field(std::string_view text) {
  if (!first_) text_ += ',';
  first_ = false;
  text_ += text;
  return *this;
}

CsvRecord& CsvRecord::empty(int n) {
  for (int k = 0; k < n; ++k) field("");
  return *this;
}

CsvTable read_csv(std::string_view text, char separator) {
  CsvTable t;
  std::vector<std::string> record;
  std::string field;
  bool in_quotes = false;
  bool started = false;  // the current record has a character
  int line = 1;          // the line of the character read
  int record_line = 1;   // the line on which the current record started
  auto end_record = [&] {
    record.push_back(std::move(field));
    field.clear();
    t.records.push_back(std::move(record));
    t.record_lines.push_back(record_line);
    record.clear();
    started = false;
    record_line = line;
  };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        in_quotes = false;
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      in_quotes = true;
      started = true;
    } else if (c == separator) {
      record.push_back(std::move(field));
      field.clear();
      started = true;
    } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++t.crlf_ends;
      ++i;
      ++line;
      end_record();
    } else if (c == '\n') {
      ++t.lf_ends;
      ++line;
      end_record();
    } else {
      if (c == '\r') ++t.stray_cr;
      field += c;
      started = true;
    }
  }
  t.open_quote = in_quotes;
  if (started || in_quotes) {
    t.unterminated = true;
    end_record();
  }
  return t;
}

std::vector<std::string> csv_fields(std::string_view line) {
  CsvTable t = read_csv(line);
  if (t.records.empty()) return {std::string()};
  return std::move(t.records.front());
}

}  // namespace tarven
