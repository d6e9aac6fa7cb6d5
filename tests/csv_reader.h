// Reading CSV text in the tests: RFC 4180 fields, records ended by CR LF.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarven::testing {

// The records of CSV text, each a list of fields with their quoting undone;
// every record must end with CR LF.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  std::vector<std::vector<std::string>> rows;
  std::vector<std::string> row;
  std::string field;
  bool quoted = false, in_quotes = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_quotes) {
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        ++i;
      } else if (c == '"') {
        in_quotes = false;
      } else {
        field += c;
      }
    } else if (c == '"' && field.empty() && !quoted) {
      in_quotes = quoted = true;
    } else if (c == ',') {
      row.push_back(field);
      field.clear();
      quoted = false;
    } else if (c == '\r') {
      EXPECT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a CR without LF at " << i;
      row.push_back(field);
      rows.push_back(row);
      row.clear();
      field.clear();
      quoted = false;
      ++i;
    } else {
      EXPECT_NE(c, '\n') << "a LF without CR at " << i;
      field += c;
    }
  }
  EXPECT_TRUE(field.empty() && row.empty() && !in_quotes) << "the last record has no CR LF";
  return rows;
}

}  // namespace tarven::testing
