// The CSV reader of the import: files as R's write.csv, pandas' to_csv and
// spreadsheets write them, wide and long, with station metadata; the
// decimal texts read to the nearest float; the CSV codec's separator and
// record lines; and the messages of bad files.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "import/csv/csv_header.h"
#include "import/csv/csv_source.h"
#include "import/source/decimal_text.h"
#include "import_test_support.h"
#include "tables/csv.h"

namespace tarven::tests {
namespace {

using import::CsvLayout;
using import::CsvOptions;
using import::SourceSet;

// Writes the files into dir and reads those named, in order.
SourceSet read_csv_in(const TempDir& dir,
                      const std::vector<std::pair<std::string, std::string>>& files,
                      CsvOptions options = {}) {
  // options.stations_file comes in as a bare name out of files. That file is written into dir like
  // the others but kept out of paths, so it is read as metadata and not as a data file.
  std::vector<std::string> paths;
  for (const auto& [name, text] : files) {
    dir.write(name, text);
    // The comparison is between bare names, so it has to run before stations_file is turned into a
    // full path below. After that step no name would match, and the metadata file would be read as
    // data too.
    if (name != options.stations_file) paths.push_back(dir.file(name));
  }
  // options is a by-value copy, so the caller's options keep the bare name and can be passed to a
  // second call.
  if (!options.stations_file.empty()) options.stations_file = dir.file(options.stations_file);
  return import::read_csv_sources(paths, options);
}

TEST(CsvCodec, SplitsBySeparatorAndTellsTheLineOfEveryRecord) {
  // The second record's quoted field spans lines 2 and 3; the third starts on 4.
  const tarven::CsvTable t = read_csv("a;b\r\n\"x\ny;z\";c\n\nd;\"e\"\"\"\n", ';');
  const std::vector<std::vector<std::string>> records = {
      {"a", "b"}, {"x\ny;z", "c"}, {""}, {"d", "e\""}};
  EXPECT_EQ(t.records, records);
  // One line number for each record, in the same order: the quoted line break makes the second
  // record two lines long, so the numbers go from 2 to 4. Counting records instead of lines would
  // give 3 there.
  EXPECT_EQ(t.record_lines, (std::vector<int>{1, 2, 4, 5}));
  // The default separator is still the comma alone.
  EXPECT_EQ(read_csv("a;b,c\n").records, (std::vector<std::vector<std::string>>{{"a;b", "c"}}));
}

// A text passes only if the whole of it is a plain decimal number. Hexadecimal, "inf", "nan" and
// leading blanks, all of which strtof accepts, are refused here, so the reader cannot simply hand
// the text to strtof.
TEST(DecimalText, ReadsPlainDecimalsToTheNearestFloat) {
  struct Case {
    int line;
    const char* text;
    // True also lets a comma stand as the decimal mark. The same text "1,5" gives 1.5 with it and
    // not_decimal without it, while "1.2,3" is refused even with it, because a number has one
    // mark.
    bool decimal_comma;
    import::DecimalRead read;
    float exact;  // the float the text must give (when read is ok)
  };
  using import::DecimalRead;
  // The two refusals differ: out_of_range is a well-formed number too large for a float, such as
  // 1e39 against a greatest float of about 3.4e38, and not_decimal is a text of the wrong form. A
  // number too small for a float is no refusal: 1e-50 is read as 0.
  const Case kExpect[] = {
      {__LINE__, "-12.3", false, DecimalRead::ok, -12.3f},
      {__LINE__, "1e3", false, DecimalRead::ok, 1000.0f},
      {__LINE__, ".5", false, DecimalRead::ok, 0.5f},
      {__LINE__, "5.", false, DecimalRead::ok, 5.0f},
      {__LINE__, "+0.1", false, DecimalRead::ok, 0.1f},
      {__LINE__, "-0", false, DecimalRead::ok, -0.0f},
      // 2^24 + 1 lies halfway between two floats: the even one is nearest.
      {__LINE__, "16777217", false, DecimalRead::ok, 16777216.0f},
      {__LINE__, "3.4028235e38", false, DecimalRead::ok, FLT_MAX},
      {__LINE__, "1e-50", false, DecimalRead::ok, 0.0f},  // below the least subnormal
      {__LINE__, "1,5", true, DecimalRead::ok, 1.5f},
      {__LINE__, "1E+2", true, DecimalRead::ok, 100.0f},
      {__LINE__, "1e39", false, DecimalRead::out_of_range, 0},
      {__LINE__, "1,5", false, DecimalRead::not_decimal, 0},
      {__LINE__, "0x1p3", false, DecimalRead::not_decimal, 0},
      {__LINE__, "inf", false, DecimalRead::not_decimal, 0},
      {__LINE__, "nan", false, DecimalRead::not_decimal, 0},
      {__LINE__, "1.2.3", false, DecimalRead::not_decimal, 0},
      {__LINE__, "1.2,3", true, DecimalRead::not_decimal, 0},
      {__LINE__, "", false, DecimalRead::not_decimal, 0},
      {__LINE__, "-", false, DecimalRead::not_decimal, 0},
      {__LINE__, ".", false, DecimalRead::not_decimal, 0},
      {__LINE__, "e5", false, DecimalRead::not_decimal, 0},
      {__LINE__, "1e", false, DecimalRead::not_decimal, 0},
      {__LINE__, " 1", false, DecimalRead::not_decimal, 0},
      {__LINE__, "1 000", false, DecimalRead::not_decimal, 0},
      {__LINE__, "+-1", false, DecimalRead::not_decimal, 0},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.text);
    // 7 is none of the expected values, so a read that reports ok without storing a number fails
    // the comparisons below.
    float v = 7;
    EXPECT_EQ(import::read_decimal(c.text, c.decimal_comma, v), c.read);
    // For a refused text only the result code is checked; what v holds then is left open.
    if (c.read != DecimalRead::ok) continue;
    // Bits are compared because == takes -0.0 and 0.0 as equal, and "-0" has to keep its sign.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(c.exact));
    // A second reference taken from the text itself, so that the result does not rest on the
    // literal in the table alone.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(v), std::bit_cast<std::uint32_t>(strtof_of(c.text)));
  }
}

TEST(CsvHeader, NamesMonthsByNumberNameAndAbbreviation) {
  // 0 means that the header is no month. One or two digits pass, also after an X in either case,
  // which R puts before column names that begin with a digit. English names pass in full or cut to
  // three letters, with "Sept" besides, in any case and with blanks around them. "001" has a digit
  // too many, and "Jann" is neither the short nor the full form.
  const std::pair<const char*, int> kExpect[] = {
      {"1", 1},   {"01", 1},      {"12", 12},   {"X7", 7},   {"x12", 12}, {"Jan", 1},
      {"JAN", 1}, {"january", 1}, {" Feb ", 2}, {"Sept", 9}, {"sep", 9},  {"December", 12},
      {"13", 0},  {"0", 0},       {"Jann", 0},  {"Ja", 0},   {"X", 0},    {"", 0},
      {"001", 0}, {"month1", 0},  {"Mai", 0}};
  for (const auto& [name, month] : kExpect) {
    SCOPED_TRACE(name);
    EXPECT_EQ(import::month_of_header(name), month);
  }
}

const std::string kRWide =
    "\"\",\"year\",\"Jan\",\"Feb\",\"Mar\",\"Apr\",\"May\",\"Jun\",\"Jul\",\"Aug\",\"Sep\","
    "\"Oct\",\"Nov\",\"Dec\"\n"
    "\"1\",1901,-1.2,0.5,3.25,7.1,11.8,15,16.9,16.4,13.2,9.1,4.3,NA\n"
    "\"2\",1902,-2.1,NA,2.7,6.9,12.4,14.8,17.3,16,12.9,8.8,3.7,0.1\n";

TEST(CsvWide, ReadsWhatRWritesWithRowNamesAndNa) {
  TempDir dir;
  const SourceSet set = read_csv_in(dir, {{"north.csv", kRWide}});
  ASSERT_EQ(set.stations.size(), 1u);
  const import::SourceStation& s = set.stations[0];
  // Without a station column the id is the file's name less its extension. The number, the
  // position and the name stay unset, since neither the file nor the options give them.
  EXPECT_EQ(s.id, "north");
  EXPECT_FALSE(s.number.has_value());
  EXPECT_TRUE(std::isnan(s.latitude));
  EXPECT_EQ(s.name, "");
  ASSERT_EQ(s.years.size(), 2u);
  // The expected values are given as texts, January first, with nullptr for a month without a
  // value.
  expect_year(
      s.years[0], 1901,
      {"-1.2", "0.5", "3.25", "7.1", "11.8", "15", "16.9", "16.4", "13.2", "9.1", "4.3", nullptr});
  expect_year(
      s.years[1], 1902,
      {"-2.1", nullptr, "2.7", "6.9", "12.4", "14.8", "17.3", "16", "12.9", "8.8", "3.7", "0.1"});
  EXPECT_EQ(s.years[0].value[0], -1.2f);
  EXPECT_EQ(s.years[1].value[11], 0.1f);
  EXPECT_EQ(s.years[1].origin, dir.file("north.csv") + ", line 3");
}

TEST(CsvWide, ReadsPandasSemicolonAndTabFiles) {
  struct Case {
    int line;
    std::string what, text;
    // Texts that mean "no value" in this file, besides the empty field, NA and NaN, which count as
    // missing without being listed. A code is written with a decimal point even for a file with
    // decimal commas: "-99.9" matches the field "-99,9".
    std::vector<std::string> missing_codes;
    std::array<const char*, 12> first_year;
  };
  // The options name no separator, so the reader has to find it from the file. The byte-order mark
  // must not stick to "Year", or the year column would not be recognised. In the semicolon file
  // 16.4 stands among decimal commas and is still read, so that file may use either mark.
  const Case kCases[] = {
      {__LINE__,
       "pandas to_csv: index column, empty fields for NaN, 15.0",
       ",year,jan,feb,mar,apr,may,jun,jul,aug,sep,oct,nov,dec\n"
       "0,1901,-1.2,0.5,,7.1,11.8,15.0,16.9,16.4,13.2,9.1,4.3,\n",
       {},
       {"-1.2", "0.5", nullptr, "7.1", "11.8", "15.0", "16.9", "16.4", "13.2", "9.1", "4.3",
        nullptr}},
      {__LINE__,
       "semicolons, decimal commas, a byte-order mark, CR LF, a missing code",
       "\xEF\xBB\xBFYear;1;2;3;4;5;6;7;8;9;10;11;12\r\n"
       "1901;-1,2;0,5;3,25;7,1;11,8;15;16,9;16.4;13,2;9,1;4,3;-99,9\r\n",
       {"-99.9"},
       {"-1,2", "0,5", "3,25", "7,1", "11,8", "15", "16,9", "16.4", "13,2", "9,1", "4,3", nullptr}},
      {__LINE__,
       "tabs, month names in capitals, quoted fields, exponents",
       "YEAR\tJANUARY\tFEBRUARY\tMARCH\tAPRIL\tMAY\tJUNE\tJULY\tAUGUST\tSEPTEMBER\tOCTOBER\t"
       "NOVEMBER\tDECEMBER\n"
       "1901\t1e1\t.5\t\"-3\"\tNaN\t-0.0\t1E-2\t2\t3\t4\t5\t6\t-999\n",
       {"-999"},
       {"1e1", ".5", "-3", nullptr, "-0.0", "1E-2", "2", "3", "4", "5", "6", nullptr}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.what);
    TempDir dir;
    CsvOptions options;
    options.missing_codes = c.missing_codes;
    const SourceSet set = read_csv_in(dir, {{"s.csv", c.text}}, options);
    ASSERT_EQ(set.stations.size(), 1u);
    ASSERT_EQ(set.stations[0].years.size(), 1u);
    expect_year(set.stations[0].years[0], 1901, c.first_year);
  }
}

TEST(CsvWide, NumbersOneFileByStationIdAndNamesFilesAfterTheirStem) {
  TempDir dir;
  CsvOptions options;
  // station_id sets the number only; the id is still taken from the file name.
  options.station_id = 6260;
  const SourceSet one = read_csv_in(dir, {{"t1.csv", kRWide}}, options);
  ASSERT_EQ(one.stations.size(), 1u);
  EXPECT_EQ(one.stations[0].id, "t1");
  EXPECT_EQ(one.stations[0].number, 6260);
  // The stations come in the order in which the files are given, "b" before "a", and not sorted by
  // name.
  const SourceSet two = read_csv_in(dir, {{"b.csv", kRWide}, {"a.csv", kRWide}});
  ASSERT_EQ(two.stations.size(), 2u);
  EXPECT_EQ(two.stations[0].id, "b");
  EXPECT_EQ(two.stations[1].id, "a");
  EXPECT_FALSE(two.stations[0].number.has_value());
}

TEST(CsvWide, ReadsStationsOfAStationColumnWithTheirMetadata) {
  TempDir dir;
  // The rows of 6260 stand on both sides of another station's row and 1902 comes before 1901, so
  // the reader has to gather a station's rows from the whole file and sort its years.
  const std::string data =
      "station,year,jan,feb,mar,apr,may,jun,jul,aug,sep,oct,nov,dec\n"
      "6260,1902,1,2,3,4,5,6,7,8,9,10,11,12\n"
      "DE BILT,1901,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2\n"
      "6260,1901,-1,-2,-3,-4,-5,-6,-7,-8,-9,-10,-11,-12\n";
  // The metadata in a file of its own separator and decimal commas; a row
  // of a station without data is not used.
  const std::string metadata =
      "Station;Name;Lat;Lon;Elev\n"
      "9999;NOWHERE;0;0;0\n"
      "6260;\"NORTHFIELD; EAST\";52,1;-5,25;NA\n";
  CsvOptions options;
  options.stations_file = "stations.csv";
  // Both files go into one list; read_csv_in tells them apart by options.stations_file.
  const SourceSet set = read_csv_in(dir, {{"net.csv", data}, {"stations.csv", metadata}}, options);
  ASSERT_EQ(set.stations.size(), 2u);
  const import::SourceStation& a = set.stations[0];
  EXPECT_EQ(a.id, "6260");
  // An id that is a whole number also becomes the station's number. "DE BILT" below is a valid id
  // but gives none.
  EXPECT_EQ(a.number, 6260);
  EXPECT_EQ(a.name, "NORTHFIELD; EAST");
  // Compared as a double: 52.1 rounded to a float first would not equal this literal.
  EXPECT_EQ(a.latitude, 52.1);
  EXPECT_EQ(a.longitude, -5.25);
  // NA in one metadata field leaves only that field unknown; the latitude and longitude of the
  // same row are kept.
  EXPECT_TRUE(std::isnan(a.elevation));
  ASSERT_EQ(a.years.size(), 2u);
  expect_year(a.years[0], 1901,
              {"-1", "-2", "-3", "-4", "-5", "-6", "-7", "-8", "-9", "-10", "-11", "-12"});
  expect_year(a.years[1], 1902, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
  const import::SourceStation& b = set.stations[1];
  EXPECT_EQ(b.id, "DE BILT");
  EXPECT_FALSE(b.number.has_value());
  // A station without a metadata row is no error: its name stays empty and its position NaN.
  EXPECT_EQ(b.name, "");
  EXPECT_TRUE(std::isnan(b.latitude));
  ASSERT_EQ(b.years.size(), 1u);
  EXPECT_EQ(b.years[0].value[9], 1.0f);
}

TEST(CsvLong, ReadsMonthsOfYyyyMmAndYyyyMmDdDatesIntoRisingYears) {
  TempDir dir;
  // The day of a date plays no part in the result: 1901-02-15 stands for February and 1901-03-01
  // for March. The last line belongs to S1 again and to an earlier year, so the years have to be
  // put in order after reading.
  const std::string data =
      ",station,date,value\n"
      "0,S1,1901-01,1.5\n"
      "1,S1,1901-02-15,NA\n"
      "2,S1,1901-03-01,-0.25\n"
      "3,S2,1950-12,3\n"
      "4,S1,1900-07,2\n";
  CsvOptions options;
  // Wide is what the tests above read without setting a layout; long files need this option.
  options.layout = CsvLayout::long_form;
  const SourceSet set = read_csv_in(dir, {{"long.csv", data}}, options);
  ASSERT_EQ(set.stations.size(), 2u);
  const import::SourceStation& s1 = set.stations[0];
  EXPECT_EQ(s1.id, "S1");
  ASSERT_EQ(s1.years.size(), 2u);
  expect_year(s1.years[0], 1900,
              {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, "2", nullptr, nullptr, nullptr,
               nullptr, nullptr});
  expect_year(s1.years[1], 1901,
              {"1.5", nullptr, "-0.25", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
               nullptr, nullptr, nullptr});
  EXPECT_EQ(s1.years[1].value[2], -0.25f);
  EXPECT_EQ(s1.years[0].origin, dir.file("long.csv") + ", line 6");
  EXPECT_EQ(s1.years[1].origin, dir.file("long.csv") + ", lines 2-4");
  ASSERT_EQ(set.stations[1].years.size(), 1u);
  EXPECT_EQ(set.stations[1].years[0].year, 1950);
  EXPECT_EQ(set.stations[1].years[0].value[11], 3.0f);
}

TEST(CsvLong, ADayItsMonthLacksIsRefused) {
  // The message of a date on line 3 of l.csv whose day its month lacks.
  const auto not_a_day = [](const std::string& date, const std::string& why) {
    // Only the date and the reason vary; the file, line and field are fixed by the file that the
    // loop below builds.
    return "l.csv, line 3, field \"date\": \"" + date + "\" is not a day of the calendar: " + why +
           " (write YYYY-MM for the dates of another calendar)";
  };
  // Gregorian months: 2000 is a leap year (divisible by 400), 1900 is not
  // (divisible by 100), 1904 is (by 4).
  const struct {
    int line;
    // "no error" is what import_error gives when the read goes through. Day 00 gets the message
    // about the form of a date, not the one about the calendar, since no month has such a day.
    std::string date, message;
  } kExpect[] = {
      {__LINE__, "2000-02-29", "no error"},
      {__LINE__, "1904-02-29", "no error"},
      {__LINE__, "1901-12-31", "no error"},
      {__LINE__, "1901-02-30", not_a_day("1901-02-30", "February 1901 has 28 days")},
      {__LINE__, "1900-02-29", not_a_day("1900-02-29", "February 1900 has 28 days")},
      {__LINE__, "2000-02-30", not_a_day("2000-02-30", "February 2000 has 29 days")},
      {__LINE__, "1901-04-31", not_a_day("1901-04-31", "April 1901 has 30 days")},
      {__LINE__, "1901-06-00",
       "l.csv, line 3, field \"date\": expected a date YYYY-MM or YYYY-MM-DD, found "
       "\"1901-06-00\""},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.date);
    TempDir dir;
    CsvOptions options;
    options.layout = CsvLayout::long_form;
    const std::string file = "station,date,value\nS1,1901-01,1\nS1," + c.date + ",2\n";
    EXPECT_EQ(import_error(dir, [&] { read_csv_in(dir, {{"l.csv", file}}, options); }), c.message);
  }
}

// A header of year and the twelve month numbers, and one line of values.
std::string wide(const std::string& first_line) {
  // A caller that needs a station column writes "station," before the result. That extends the
  // header line only, so the station itself has to be the first field of first_line.
  return "year,1,2,3,4,5,6,7,8,9,10,11,12\n" + first_line + "\n";
}

TEST(CsvBadInput, NamesFileLineFieldAndWhatWasFound) {
  struct Case {
    int line;
    std::vector<std::pair<std::string, std::string>> files;
    CsvLayout layout;
    std::string message;
  };
  const std::string kLong = "station,date,value\n";
  // Eleven values, to follow a year and one value under test: 13 fields, as many as the header
  // has. Where the tested value is the second, substr(2) drops ",1" and leaves ten. "1901,1,5"
  // with all eleven gives the 14 fields of the decimal comma case.
  const std::string kRow = ",1,2,3,4,5,6,7,8,9,10,11";
  // Each file has one error, so the message does not depend on which check runs first. In the
  // duplicate month case the second value is NA and its date has a day: a missing value still
  // counts as given, and both date forms name the same month.
  const Case kCases[] = {
      {__LINE__,
       {{"w.csv", wide("1901,0x1p3" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2, field \"1\": cannot read \"0x1p3\" as a decimal number"},
      {__LINE__,
       {{"w.csv", wide("1901,1,inf" + kRow.substr(2))}},
       CsvLayout::wide,
       "w.csv, line 2, field \"2\": cannot read \"inf\" as a decimal number"},
      {__LINE__,
       {{"w.csv", wide("1901,\"1,5\"" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2, field \"1\": cannot read \"1,5\" as a decimal number (a comma-separated "
       "file writes its numbers with a decimal point)"},
      {__LINE__,
       {{"w.csv", wide("1901,1,5" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2: 14 fields, the header has 13 (a number with a decimal comma in a "
       "comma-separated file?)"},
      {__LINE__,
       {{"w.csv", wide("1901,1e39" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2, field \"1\": the number \"1e39\" is beyond the range of a 32-bit float"},
      {__LINE__,
       {{"w.csv", wide("19x1,0" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2, field \"year\": expected a year (a whole number 1-9999), found \"19x1\""},
      {__LINE__,
       {{"w.csv", wide("1901,0" + kRow) + "1901,0" + kRow + "\n"}},
       CsvLayout::wide,
       "station \"w\", year 1901 is given twice: w.csv, line 2 and w.csv, line 3"},
      {__LINE__,
       {{"w.csv", "year,1,2,3,4,5,6,7,8,9,10,11\n"}},
       CsvLayout::wide,
       "w.csv, line 1: the header has no column for December"},
      {__LINE__,
       {{"w.csv", "Year,Jann,Feb\n"}},
       CsvLayout::wide,
       "w.csv, line 1, column 2: the header \"Jann\" names no column of this table (year, "
       "station, or a month: 1-12, Jan-Dec or January-December in any case)"},
      {__LINE__,
       {{"w.csv", "year,Jan,feb,January\n"}},
       CsvLayout::wide,
       "w.csv, line 1, column 4: the header \"January\" names the same column as \"Jan\" in "
       "column 2"},
      {__LINE__,
       {{"w.csv", "year jan feb\n"}},
       CsvLayout::wide,
       "w.csv, line 1: neither a comma, a semicolon nor a tab splits the header \"year jan "
       "feb\" into the columns year, station, or a month: 1-12, Jan-Dec or January-December in "
       "any case"},
      {__LINE__,
       {{"w.csv", "year,1,2,3,4,5,6,7,8,9,10,11,12\n"}},
       CsvLayout::wide,
       "w.csv: the file has no line of values after its header line"},
      {__LINE__,
       {{"w.csv", "station," + wide("12.5,1901,0" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2, field \"station\": the station number \"12.5\" is not a whole number "
       "from 0 to 2147483647"},
      {__LINE__,
       {{"w.csv", wide("1901,\"0" + kRow)}},
       CsvLayout::wide,
       "w.csv, line 2: the file ends inside a quoted field (a double quote is not closed)"},
      {__LINE__,
       {{"l.csv", kLong + "S1,1901/01,3\n"}},
       CsvLayout::long_form,
       "l.csv, line 2, field \"date\": expected a date YYYY-MM or YYYY-MM-DD, found \"1901/01\""},
      {__LINE__,
       {{"l.csv", kLong + "S1,1901-13,3\n"}},
       CsvLayout::long_form,
       "l.csv, line 2, field \"date\": expected a date YYYY-MM or YYYY-MM-DD, found \"1901-13\""},
      {__LINE__,
       {{"l.csv", kLong + "S1,1901-01-32,3\n"}},
       CsvLayout::long_form,
       "l.csv, line 2, field \"date\": expected a date YYYY-MM or YYYY-MM-DD, found "
       "\"1901-01-32\""},
      {__LINE__,
       {{"l.csv", kLong + "S1,1901-01,3\nS1,1901-02,3\nS1,1901-01-31,NA\n"}},
       CsvLayout::long_form,
       "station \"S1\", month 1901-01 has two values: l.csv, line 2 and l.csv, line 4"},
      {__LINE__,
       {{"a.csv", kLong + "S1,1901-01,3\n"}, {"b.csv", kLong + "S1,1901-01,4\n"}},
       CsvLayout::long_form,
       "station \"S1\", month 1901-01 has two values: a.csv, line 2 and b.csv, line 2"},
      {__LINE__,
       {{"l.csv", "station,date\n"}},
       CsvLayout::long_form,
       "l.csv, line 1: the header has no column for value"},
      {__LINE__,
       {{"l.csv", kLong + ",1901-01,3\n"}},
       CsvLayout::long_form,
       "l.csv, line 2, field \"station\": the station field is empty"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    CsvOptions options;
    options.layout = c.layout;
    // The whole message is compared, so a change of its wording in the reader has to be made here
    // as well.
    EXPECT_EQ(import_error(dir, [&] { read_csv_in(dir, c.files, options); }), c.message);
  }
}

TEST(CsvBadInput, NamesTheMetadataLineAndTheOptionsInConflict) {
  // Valid data for station A, so that in the loop below only the metadata can cause the error. The
  // values 0 to 11 fill the twelve months.
  const std::string data = "station," + wide("A,1901,0,1,2,3,4,5,6,7,8,9,10,11");
  struct Case {
    int line;
    std::string metadata;
    std::string message;
  };
  const Case kCases[] = {
      {__LINE__, "station,latitude\nA,91\n",
       "m.csv, line 2, field \"latitude\": \"91\" is not within -90 to 90"},
      {__LINE__, "station,name,elevation\nA,X,12m\n",
       "m.csv, line 2, field \"elevation\": cannot read \"12m\" as a decimal number"},
      {__LINE__, "station,name,elevation\nA,X,12345678\n",
       "m.csv, line 2, field \"elevation\": \"12345678\" is not within -500 to 9000"},
      {__LINE__, "station,longitude\nA,-180.5\n",
       "m.csv, line 2, field \"longitude\": \"-180.5\" is not within -180 to 360"},
      {__LINE__, "station,name\nA,X\n\nA,Y\n",
       "station \"A\" has two rows: m.csv, line 2 and m.csv, line 4"},
      {__LINE__, "name,latitude\nX,1\n", "m.csv, line 1: the header has no column for station"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    CsvOptions options;
    options.stations_file = "m.csv";
    EXPECT_EQ(import_error(dir,
                           [&] {
                             read_csv_in(dir, {{"w.csv", data}, {"m.csv", c.metadata}}, options);
                           }),
              c.message);
  }
  TempDir dir;
  CsvOptions options;
  // Stays set for the next three checks, each of which gives it together with input that it cannot
  // apply to.
  options.station_id = 7;
  EXPECT_EQ(import_error(dir,
                         [&] {
                           read_csv_in(dir, {{"a.csv", kRWide}, {"b.csv", kRWide}}, options);
                         }),
            "a station number is given for a single file, but 2 files are given");
  // The file holds one station only, yet the number is refused: the station column decides, not
  // how many stations it names.
  EXPECT_EQ(import_error(dir,
                         [&] {
                           read_csv_in(dir, {{"w.csv", data}}, options);
                         }),
            "w.csv, line 1: a station number is given for a file of one station, but this file "
            "has a station column \"station\"");
  // The same conflict in the long layout, which has to give the same message as the wide one.
  options.layout = CsvLayout::long_form;
  EXPECT_EQ(
      import_error(dir,
                   [&] {
                     read_csv_in(dir, {{"l.csv", "station,date,value\nA,1901-01,1\n"}}, options);
                   }),
      "l.csv, line 1: a station number is given for a file of one station, but this file "
      "has a station column \"station\"");
  // Called without options, because the station number still set above would stop two files with
  // another message. The two names differ only in their extension, which is not part of the id, so
  // both files would become station "x".
  EXPECT_EQ(import_error(dir,
                         [&] {
                           read_csv_in(dir, {{"x.csv", kRWide}, {"x.txt", kRWide}});
                         }),
            "x.csv and x.txt are both station \"x\" (a station of a file without a station "
            "column is named after the file)");
}

}  // namespace
}  // namespace tarven::tests
