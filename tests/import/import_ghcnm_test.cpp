// The GHCN-M reader of the import: data lines built from the format's data
// table (ID 1-11, YEAR 12-15, ELEMENT 16-19, then per month VALUE in five
// columns and DMFLAG, QCFLAG, DSFLAG in one each), inventories of both
// layouts, quality-control flags, the choice of element, and the messages
// of bad files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "import/ghcnm/ghcnm_source.h"
#include "import_test_support.h"

namespace tarven::tests {
namespace {

using import::GhcnmOptions;
using import::SourceSet;

// One month of a data line: VALUE and the flags DMFLAG, QCFLAG, DSFLAG.
struct Month {
  int value = 0;
  const char* flags = "   ";
};

// A data line: the identifier, year and element, then each month's value
// right-justified in five columns and its three flags.
std::string ghcnm_line(const std::string& id, int year, const std::string& element,
                       const std::array<Month, 12>& months) {
  char year_text[8];
  std::snprintf(year_text, sizeof year_text, "%4d", year);
  std::string line = id + year_text + element;
  for (const Month& m : months) {
    char value[8];
    std::snprintf(value, sizeof value, "%5d", m.value);
    line += std::string(value) + m.flags;
  }
  EXPECT_EQ(line.size(), 115u);
  return line + "\n";
}

// Twelve months of the same value, no flags.
std::array<Month, 12> all(int value) {
  std::array<Month, 12> m;
  for (Month& x : m) x.value = value;
  return m;
}

// The months of the first line of the tests: flags of every kind, -9999.
const std::array<Month, 12> kFlagged = {{{-142, "  k"},
                                         {1234, " OE"},
                                         {-9999, "   "},
                                         {-5, "a D"},
                                         {99999, "   "},
                                         {-9998, "  G"},
                                         {0, " D "},
                                         {1, "   "},
                                         {-1, "   "},
                                         {250, "   "},
                                         {-9999, " O "},
                                         {2117, "   "}}};

// An inventory line of version 4: ID, LATITUDE 13-20, LONGITUDE 22-30,
// STNELEV 32-37, NAME from 39 (the lines end after the name).
const std::string kInventoryV4 = "ACW00011604  57.7667   11.8667   18.0 SAVE\n";

// An inventory line of version 3: the same five columns, NAME filling
// 39-68, then GRELEV 70-73, POPCLS 74, POPSIZ 75-79, TOPO 80-81, STVEG
// 82-83, STLOC 84-85, OCNDIS 86-87, AIRSTN 88, TOWNDIS 89-90, GRVEG 91-106,
// POPCSS 107.
std::string inventory_v3() {
  char name[31];
  std::snprintf(name, sizeof name, "%-30s", "SKIKDA");
  const std::string line = std::string("10160355000  36.9300    6.9500    7.0 ") + name + " " +
                           "  18" + "U" + "  107" + "HI" + "xx" + "CO" + " 1" + "A" + " 5" +
                           "WARM CROPS      " + "C";
  EXPECT_EQ(line.size(), 107u);
  return line + "\n";
}

// Writes the files into dir and reads the data file with the inventory.
SourceSet read_in(const TempDir& dir, const std::string& data, const std::string& inventory,
                  GhcnmOptions options = {}) {
  dir.write("g.dat", data);
  dir.write("g.inv", inventory);
  options.inventory = dir.file("g.inv");
  return import::read_ghcnm(dir.file("g.dat"), options);
}

TEST(GhcnmData, TheLineBuilderKeepsThePublishedColumns) {
  // The first four months typed out column by column: VALUE1 in 20-24,
  // DMFLAG1 25, QCFLAG1 26, DSFLAG1 27, VALUE2 in 28-32, QCFLAG2 34.
  const std::string typed = std::string("ACW00011604") + "1961" + "TAVG" + " -142" + "  k" +
                            " 1234" + " OE" + "-9999" + "   " + "   -5" + "a D";
  const std::string line = ghcnm_line("ACW00011604", 1961, "TAVG", kFlagged);
  EXPECT_EQ(line.substr(0, typed.size()), typed);
  EXPECT_EQ(line.substr(19, 5), " -142");
  EXPECT_EQ(line[33], 'O');
  EXPECT_EQ(line.substr(107, 8), " 2117   ");
}

TEST(GhcnmData, ReadsHundredthsDropsQualityFlaggedValuesAndCountsThem) {
  TempDir dir;
  const SourceSet set =
      read_in(dir, ghcnm_line("ACW00011604", 1961, "TAVG", kFlagged), kInventoryV4);
  ASSERT_EQ(set.stations.size(), 1u);
  const import::SourceStation& s = set.stations[0];
  EXPECT_EQ(s.id, "ACW00011604");
  EXPECT_EQ(s.dropped_flagged, 2);  // 1234 (O) and 0 (D); the flagged -9999 was missing anyway
  EXPECT_EQ(set.units, "DEG C");
  ASSERT_EQ(s.years.size(), 1u);
  expect_year(s.years[0], 1961,
              {"-1.42", nullptr, nullptr, "-0.05", "999.99", "-99.98", nullptr, "0.01", "-0.01",
               "2.50", nullptr, "21.17"});
  EXPECT_EQ(s.years[0].value[0], -1.42f);
  EXPECT_EQ(s.years[0].value[3], -0.05f);
  EXPECT_EQ(s.years[0].value[11], 21.17f);
  EXPECT_EQ(s.years[0].origin, dir.file("g.dat") + ", line 1");

  GhcnmOptions keep;
  keep.keep_flagged = true;
  const SourceSet kept =
      read_in(dir, ghcnm_line("ACW00011604", 1961, "TAVG", kFlagged), kInventoryV4, keep);
  EXPECT_EQ(kept.stations[0].dropped_flagged, 0);
  expect_year(kept.stations[0].years[0], 1961,
              {"-1.42", "12.34", nullptr, "-0.05", "999.99", "-99.98", "0", "0.01", "-0.01", "2.50",
               nullptr, "21.17"});
  EXPECT_EQ(kept.stations[0].years[0].value[1], 12.34f);

  GhcnmOptions codes;
  codes.missing_codes = {"99999", " -1"};
  const SourceSet coded =
      read_in(dir, ghcnm_line("ACW00011604", 1961, "TAVG", kFlagged), kInventoryV4, codes);
  EXPECT_FALSE(coded.stations[0].years[0].value[4].has_value());
  EXPECT_FALSE(coded.stations[0].years[0].value[8].has_value());
  EXPECT_TRUE(coded.stations[0].years[0].value[7].has_value());
}

TEST(GhcnmData, KeepsTheDataOrderOfStationsAndSortsTheirYears) {
  TempDir dir;
  const std::string data = ghcnm_line("ACW00011604", 1962, "TAVG", all(100)) +
                           ghcnm_line("ACW00011604", 1961, "TAVG", all(200)) + "\r\n" +
                           ghcnm_line("10160355000", 1880, "TAVG", all(-1)) +
                           ghcnm_line("ACW00011604", 1963, "TAVG", all(300));
  const SourceSet set = read_in(dir, data, kInventoryV4 + inventory_v3());
  ASSERT_EQ(set.stations.size(), 2u);
  const import::SourceStation& a = set.stations[0];
  EXPECT_EQ(a.id, "ACW00011604");
  ASSERT_EQ(a.years.size(), 3u);
  EXPECT_EQ(a.years[0].year, 1961);
  EXPECT_EQ(a.years[0].value[0], 2.0f);
  EXPECT_EQ(a.years[0].origin, dir.file("g.dat") + ", line 2");
  EXPECT_EQ(a.years[2].year, 1963);
  EXPECT_EQ(a.years[2].origin, dir.file("g.dat") + ", line 5");
  EXPECT_EQ(a.name, "SAVE");
  EXPECT_EQ(a.latitude, 57.7667);
  EXPECT_EQ(a.longitude, 11.8667);
  EXPECT_EQ(a.elevation, 18.0);
  const import::SourceStation& b = set.stations[1];
  EXPECT_EQ(b.id, "10160355000");
  EXPECT_EQ(b.name, "SKIKDA");
  EXPECT_EQ(b.latitude, 36.93);
  EXPECT_EQ(b.longitude, 6.95);
  EXPECT_EQ(b.elevation, 7.0);
  EXPECT_EQ(b.years[0].value[5], -0.01f);
}

TEST(GhcnmInventory, AnUnknownElevationIsNaN) {
  for (const char* elevation : {"-999.9", "-999.0", "9999.0"}) {
    SCOPED_TRACE(elevation);
    TempDir dir;
    char line[64];
    std::snprintf(line, sizeof line, "ACW00011604  57.7667   11.8667 %6s SAVE\n", elevation);
    const SourceSet set = read_in(dir, ghcnm_line("ACW00011604", 1961, "TAVG", all(1)), line);
    EXPECT_TRUE(std::isnan(set.stations[0].elevation));
    EXPECT_EQ(set.stations[0].latitude, 57.7667);
  }
}

TEST(GhcnmData, ReadsTheElementAskedForOrTheFilesOnlyOne) {
  TempDir dir;
  const std::string data = ghcnm_line("ACW00011604", 1961, "TAVG", all(100)) +
                           ghcnm_line("ACW00011604", 1961, "TMAX", all(900)) +
                           ghcnm_line("ACW00011604", 1962, "TMAX", all(950));
  for (const char* element : {"TMAX", "tmax"}) {
    SCOPED_TRACE(element);
    GhcnmOptions options;
    options.element = element;
    const SourceSet set = read_in(dir, data, kInventoryV4, options);
    ASSERT_EQ(set.stations[0].years.size(), 2u);
    EXPECT_EQ(set.stations[0].years[0].value[0], 9.0f);
    EXPECT_EQ(set.stations[0].years[1].value[0], 9.5f);
  }
  const SourceSet only =
      read_in(dir, ghcnm_line("ACW00011604", 1961, "TMIN", all(-5)), kInventoryV4);
  EXPECT_EQ(only.stations[0].years[0].value[0], -0.05f);
  // Without an inventory the stations have no metadata.
  dir.write("g.dat", ghcnm_line("ACW00011604", 1961, "PRCP", all(5)));
  const SourceSet bare = import::read_ghcnm(dir.file("g.dat"), {});
  EXPECT_TRUE(std::isnan(bare.stations[0].latitude));
  EXPECT_EQ(bare.stations[0].name, "");
  EXPECT_EQ(bare.units, "");
}

TEST(GhcnmBadInput, NamesFileLineColumnsAndWhatWasFound) {
  const std::string good = ghcnm_line("ACW00011604", 1961, "TAVG", all(100));
  std::string bad_year = good, bad_value = good, bad_id = good;
  bad_year.replace(11, 4, "19x5");
  bad_value.replace(35, 5, "12a45");
  bad_id.replace(10, 1, "-");
  std::string lat_text = kInventoryV4, lat_range = kInventoryV4;
  lat_text.replace(12, 8, " 57.77x7");
  lat_range.replace(12, 8, "  95.000");
  struct Case {
    int line;
    std::string data, inventory, element, message;
  };
  const Case kCases[] = {
      {__LINE__, bad_year, kInventoryV4, "",
       "g.dat, line 1, columns 12-15 (YEAR): expected a four-digit year, found \"19x5\""},
      {__LINE__, good + good.substr(0, 80) + "\n", kInventoryV4, "",
       "g.dat, line 2: the line has 80 characters; a data line has 115: ID 1-11, YEAR 12-15, "
       "ELEMENT 16-19 and twelve times VALUE, DMFLAG, QCFLAG, DSFLAG (20-115)"},
      {__LINE__, "ACW0001160\n", kInventoryV4, "",
       "g.dat, line 1: the line has 10 characters; a data line has 115: ID 1-11, YEAR 12-15, "
       "ELEMENT 16-19 and twelve times VALUE, DMFLAG, QCFLAG, DSFLAG (20-115)"},
      {__LINE__, bad_value, kInventoryV4, "",
       "g.dat, line 1, columns 36-40 (VALUE3): expected a whole number (-9999 missing), found "
       "\"12a45\""},
      {__LINE__, bad_id, kInventoryV4, "",
       "g.dat, line 1, columns 1-11 (ID): expected 11 letters and digits, found \"ACW0001160-\""},
      {__LINE__, good.substr(0, 115) + "xyz\n", kInventoryV4, "",
       "g.dat, line 1, columns 116-118: a data line ends at column 115, found \"xyz\""},
      {__LINE__, good + good, kInventoryV4, "",
       "station \"ACW00011604\", year 1961 is given twice: g.dat, line 1 and g.dat, line 2"},
      {__LINE__, good + ghcnm_line("USW00094728", 1961, "TAVG", all(1)), kInventoryV4, "",
       "g.inv has no line for 1 station of g.dat: USW00094728 (g.dat, line 2)"},
      {__LINE__, good + ghcnm_line("ACW00011604", 1961, "TMAX", all(1)), kInventoryV4, "",
       "g.dat holds several elements: TAVG (from line 1), TMAX (from line 2); name the element "
       "to read"},
      {__LINE__, good, kInventoryV4, "PRCP",
       "g.dat has no line of element \"PRCP\"; it holds TAVG (from line 1)"},
      {__LINE__, "\n  \n", kInventoryV4, "", "g.dat: the file has no data line"},
      {__LINE__, good, lat_text, "",
       "g.inv, line 1, columns 13-20 (LATITUDE): expected a decimal number, found \" 57.77x7\""},
      {__LINE__, good, lat_range, "",
       "g.inv, line 1, columns 13-20 (LATITUDE): \"95.000\" is not within -90 to 90"},
      {__LINE__, good, "ACW00011604  57.7667   11.8\n", "",
       "g.inv, line 1: the line has 27 characters; an inventory line holds ID 1-11, LATITUDE "
       "13-20, LONGITUDE 22-30, STNELEV 32-37 and NAME 39-68"},
      {__LINE__, good, kInventoryV4 + kInventoryV4, "",
       "station \"ACW00011604\" is in the inventory twice: g.inv, line 1 and line 2"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    GhcnmOptions options;
    options.element = c.element;
    EXPECT_EQ(import_error(dir, [&] { read_in(dir, c.data, c.inventory, options); }), c.message);
  }
}

TEST(GhcnmBadInput, ALineThatDoesNotParseStopsTheImportWhateverTheElement) {
  // Each bad line follows a good one of TAVG; it stops the import with its
  // file, line and field whether the element is named, named otherwise, or
  // left to the file.
  const std::string good = ghcnm_line("ACW00011604", 1961, "TAVG", all(100));
  const std::string next = ghcnm_line("ACW00011604", 1962, "TAVG", all(100));
  // The line one column to the right (a character too many before the
  // year, the last blank dropped): the element reads "2TAV".
  const std::string shifted = "ACW00011604" + next.substr(10, 104) + "\n";
  std::string year_zero = next, other_element = ghcnm_line("ACW00011604", 1961, "TMAX", all(1));
  year_zero.replace(11, 4, "0000");
  other_element.replace(27, 5, " 1x34");
  const struct {
    int line;
    std::string bad, message;
  } kExpect[] = {
      {__LINE__, shifted,
       "g.dat, line 2, columns 16-19 (ELEMENT): expected four letters and digits, the first a "
       "letter (TAVG, TMAX, PRCP), found \"2TAV\""},
      {__LINE__, year_zero,
       "g.dat, line 2, columns 12-15 (YEAR): expected a year from 0001 to 9999, found \"0000\""},
      {__LINE__, other_element,
       "g.dat, line 2, columns 28-32 (VALUE2): expected a whole number (-9999 missing), found "
       "\" 1x34\""},
      {__LINE__, next.substr(0, 60) + "\n",
       "g.dat, line 2: the line has 60 characters; a data line has 115: ID 1-11, YEAR 12-15, "
       "ELEMENT 16-19 and twelve times VALUE, DMFLAG, QCFLAG, DSFLAG (20-115)"},
  };
  for (const auto& c : kExpect) {
    for (const char* element : {"TAVG", "tmax", ""}) {
      SCOPED_TRACE(std::to_string(c.line) + " --element " + element);
      TempDir dir;
      GhcnmOptions options;
      options.element = element;
      EXPECT_EQ(import_error(dir, [&] { read_in(dir, good + c.bad, kInventoryV4, options); }),
                c.message);
    }
  }
}

}  // namespace
}  // namespace tarven::tests
