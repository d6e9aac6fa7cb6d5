// Reading the program's CSV files in the tests: the program's own reader,
// with the line ends the tables promise (CR LF after every record) checked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tables/csv.h"

namespace tarven::tests {

// The records of CSV text, each a list of fields with their quoting undone;
// every record must end with CR LF.
inline std::vector<std::vector<std::string>> parse_csv(const std::string& text) {
  CsvTable t = read_csv(text);
  EXPECT_EQ(t.lf_ends, 0) << "records ended by a LF without CR";
  EXPECT_EQ(t.stray_cr, 0) << "CRs without LF";
  EXPECT_FALSE(t.unterminated) << "the last record has no CR LF";
  EXPECT_FALSE(t.open_quote) << "the text ends inside a quoted field";
  return t.records;
}

}  // namespace tarven::tests
