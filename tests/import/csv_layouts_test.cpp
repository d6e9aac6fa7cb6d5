// The CSV layouts of the import as R, pandas and spreadsheets write them:
// month columns by name, by a numbered family, by position or by
// --months, files without a header line, long files of a year and a month
// column; each read to the values of the source and said in the reading.
#include <gtest/gtest.h>

#include "import/csv/csv_source.h"
#include "import_test_support.h"

namespace tarven::tests {
namespace {

using import::CsvLayout;
using import::CsvOptions;
using import::SourceSet;

// Twelve monthly texts and the expected values of a year.
const std::array<const char*, 12> kMonths = {"-1.5", "0.25", "3",  "7.1", "11.8", "15",
                                             "16.9", "16.4", "NA", "9.1", "4.3",  "0.1"};
const std::array<const char*, 12> kValues = {"-1.5", "0.25", "3",     "7.1", "11.8", "15",
                                             "16.9", "16.4", nullptr, "9.1", "4.3",  "0.1"};

// The values of kMonths joined by commas.
std::string month_values() {
  std::string t;
  for (const char* v : kMonths) t += std::string(",") + v;
  return t;
}

// "P1S,P2S,...,P12S" with the numbers two digits wide when padded.
std::string numbered(const std::string& prefix, const std::string& suffix, bool padded = false) {
  std::string t;
  for (int m = 1; m <= 12; ++m)
    t += (m > 1 ? "," : "") + prefix + (padded && m < 10 ? "0" : "") + std::to_string(m) + suffix;
  return t;
}

// Reads one file of the text, with the options.
SourceSet read_one(const TempDir& dir, const std::string& text, CsvOptions options = {}) {
  dir.write("w.csv", text);
  return import::read_csv_sources({dir.file("w.csv")}, options);
}

TEST(CsvLayouts, WideMonthColumnsAreFoundAndTheReadingSaid) {
  const std::string row = "1951" + month_values() + "\n";
  struct Case {
    std::string name, text;
    std::vector<std::string> months;  // --months
    std::string reading;
  } kCases[] = {
      {"R write.csv, year,m1..m12",
       "year," + numbered("m", "") + "\n" + row,
       {},
       "month columns m1..m12"},
      {"R write.csv with row names",
       "\"\",\"year\"," + numbered("\"m", "\"") + "\n\"1\"," + row,
       {},
       "month columns m1..m12"},
      {"R matrix X1..X12 (read by name as today)",
       "year," + numbered("X", "") + "\n" + row,
       {},
       ""},
      {"pandas Year,Jan..Dec",
       "Year,Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov,Dec\n" + row,
       {},
       ""},
      {"M01..M12", "YEAR," + numbered("M", "", true) + "\n" + row, {}, "month columns M01..M12"},
      {"month_1.. with a suffix",
       "year," + numbered("month_", "_mean") + "\n" + row,
       {},
       "month columns month_1_mean..month_12_mean"},
      {"positional, named otherwise",
       "year,V2,V3,V4,V5,V6,V7,V8,V9,V10,V11,V12,V13\n" + row,
       {},
       "month columns by position: columns 2-13"},
      {"positional, pandas index unnamed", "", {}, ""},
      {"positional, no header line",
       row,
       {},
       "no header line: a year column and twelve month columns by position"},
      {"--months",
       "year,janv,fevr,mars,avr,mai,juin,juil,aout,sept,oct,nov,dec,annuel\n" + row + ",20",
       {"janv", "fevr", "mars", "avr", "mai", "juin", "juil", "aout", "sept", "oct", "nov", "dec"},
       "month columns janv..dec (--months)"},
  };
  // The pandas index case: an unnamed first column holds the year and
  // twelve columns named otherwise follow.
  kCases[7].text = ",a,b,c,d,e,f,g,h,i,j,k,l\n" + row;
  kCases[7].reading = "month columns by position: columns 2-13";
  // --months ignores the annual column: its field is read as the header has it.
  kCases[9].text = "year,janv,fevr,mars,avr,mai,juin,juil,aout,sept,oct,nov,dec,annuel\n1951" +
                   month_values() + ",20\n";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    CsvOptions options;
    options.month_names = c.months;
    const SourceSet set = read_one(dir, c.text, options);
    ASSERT_EQ(set.stations.size(), 1u);
    ASSERT_EQ(set.stations[0].years.size(), 1u);
    expect_year(set.stations[0].years[0], 1951, kValues);
    EXPECT_EQ(set.reading, c.reading);
  }
}

TEST(CsvLayouts, LongFilesOfAYearAndAMonthColumn) {
  TempDir dir;
  CsvOptions options;
  options.layout = CsvLayout::long_form;
  const SourceSet set = read_one(dir,
                                 "Station,YEAR,Month,Value\n"
                                 "A,1951,1,-1.5\n"
                                 "A,1951,02,0.25\n"
                                 "B,1950,12,NA\n"
                                 "A,1950,12,3.5\n",
                                 options);
  EXPECT_EQ(set.reading, "long form: station, year, month, value");
  ASSERT_EQ(set.stations.size(), 2u);
  const import::SourceStation& a = set.stations[0];
  ASSERT_EQ(a.years.size(), 2u);
  expect_year(a.years[0], 1950,
              {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, "3.5"});
  expect_year(a.years[1], 1951,
              {"-1.5", "0.25", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr});
  EXPECT_EQ(a.years[1].origin, dir.file("w.csv") + ", lines 2-3");
  EXPECT_EQ(set.stations[1].years.size(), 1u);
}

TEST(CsvLayouts, MonthColumnsThatDoNotFitAreRefusedWithFileLineAndColumn) {
  std::string eleven = "year," + numbered("m", "");
  eleven.erase(eleven.find(",m7"), 3);
  std::string twice = "year," + numbered("m", "");
  twice.replace(twice.find("m4"), 2, "m03");
  std::string thirteen = "year," + numbered("m", "");
  thirteen.replace(thirteen.find("m12"), 3, "m13");
  struct Case {
    std::string text;
    CsvLayout layout;
    std::vector<std::string> months;
    std::string message;
  } kCases[] = {
      {eleven + "\n",
       CsvLayout::wide,
       {},
       "w.csv, line 1: the header has the month columns \"m1\"..\"m12\" without \"m7\" (or name "
       "the twelve "
       "with --months)"},
      {twice + "\n",
       CsvLayout::wide,
       {},
       "w.csv, line 1, column 5: the header \"m03\" names the same column as \"m3\" in column 4"},
      {thirteen + "\n",
       CsvLayout::wide,
       {},
       "w.csv, line 1, column 13: the header \"m13\" numbers no month (1-12) of the month "
       "columns \"m1\", ..."},
      {"year,a,b\n",
       CsvLayout::wide,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l"},
       "w.csv, line 1: the header has no column \"c\", \"d\", \"e\", \"f\", \"g\", \"h\", \"i\", "
       "\"j\", \"k\", \"l\" (a month column of --months)"},
      {"station,year,month,value\nA,1951,13,1\n",
       CsvLayout::long_form,
       {},
       "w.csv, line 2, field \"month\": expected a month (a whole number 1-12), found \"13\""},
      {"station,year,month,value\nA,1951,1,1\nA,1951,01,2\n",
       CsvLayout::long_form,
       {},
       "station \"A\", month 1951-01 has two values: w.csv, line 2 and w.csv, line 3"},
      {"station,date,year,value\n",
       CsvLayout::long_form,
       {},
       "w.csv, line 1, column 3: the header has a date column and a year column (a long file "
       "gives either a date or a year and a month)"},
      {"station,year,value\n",
       CsvLayout::long_form,
       {},
       "w.csv, line 1: the header has no column for month"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    CsvOptions options;
    options.layout = c.layout;
    options.month_names = c.months;
    EXPECT_EQ(import_error(dir, [&] { read_one(dir, c.text, options); }), c.message);
  }
}

// A file larger than one part of the reader, records and a quoted field
// across the parts' seams: every line number and value as in a small file.
TEST(CsvLayouts, AFileReadInPartsKeepsItsLinesAndValues) {
  std::string text = "station,date,value\n";
  const int kRecords = 12 * 8000;  // years 1000-8999, about 2.2 MB: parts of 1 MiB
  for (int k = 0; k < kRecords; ++k) {
    const int year = 1000 + k / 12, month = k % 12 + 1;
    char line[96];
    std::snprintf(line, sizeof line, "\"S%d\nX\",%04d-%02d,%d.5\n", k / 12 % 7, year, month,
                  k % 97);
    text += line;
  }
  TempDir dir;
  CsvOptions options;
  options.layout = CsvLayout::long_form;
  const SourceSet set = read_one(dir, text, options);
  ASSERT_EQ(set.stations.size(), 7u);
  std::size_t years = 0;
  for (const import::SourceStation& s : set.stations) years += s.years.size();
  EXPECT_EQ(years, std::size_t(kRecords / 12));  // a year's twelve months at one station
  // Record k starts on line 2 + 2k (its station field holds a line break);
  // the last year is records k - 11 to k.
  const int k = kRecords - 1;
  const import::SourceStation& s = set.stations[std::size_t(k / 12 % 7)];
  EXPECT_EQ(s.id, "S" + std::to_string(k / 12 % 7) + "\nX");
  EXPECT_EQ(s.years.back().year, 1000 + k / 12);
  EXPECT_EQ(s.years.back().value[std::size_t(k % 12)], float(k % 97) + 0.5f);
  EXPECT_EQ(s.years.back().origin, dir.file("w.csv") + ", lines " +
                                       std::to_string(2 + 2 * (k - 11)) + "-" +
                                       std::to_string(2 + 2 * k));
}

}  // namespace
}  // namespace tarven::tests
