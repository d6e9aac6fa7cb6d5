// The run folder of an import: what lands in DIR, every value read back by
// the run's own reader, the reports of a run of the folder checked against
// an independent fit, values the run would misread stopped with what to do,
// settings written as they read back, and nothing left behind on a stop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <random>

#include "csv_reader.h"
#include "import/folder/run_folder.h"
#include "netcdf_fixture.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;
using import::ImportError;
using import::RunFolderRequest;
using import::SourceSet;
using import::SourceStation;
using import::SourceYear;

// A station of the given years whose month m of year y holds value(y, m),
// or nothing where value gives NaN.
template <class Value>
SourceStation station(const std::string& id, int first, int last, Value value) {
  SourceStation s;
  s.id = id;
  s.name = "PLACE " + id;
  s.latitude = 47.25;
  s.longitude = 8.5;
  s.elevation = 556;
  for (int y = first; y <= last; ++y) {
    SourceYear year;
    year.year = y;
    for (int m = 0; m < 12; ++m) {
      const float v = value(y, m);
      if (!std::isnan(v)) year.value[std::size_t(m)] = v;
    }
    s.years.push_back(year);
  }
  return s;
}

// Writes the folder out in dir for the source; the ImportError's message
// when it stops ("" after a folder was written).
std::string import_into(const TempDir& dir, const SourceSet& source, INT IVAR = 1,
                        std::vector<std::pair<std::string, std::string>> settings = {}) {
  RunFolderRequest r;
  r.out = dir.file("out");
  r.IVAR = IVAR;
  r.settings = std::move(settings);
  r.source = "test source";
  try {
    import::write_run_folder(source, r);
  } catch (const ImportError& e) {
    return e.what();
  }
  return "";
}

// Runs tarven in the folder and checks its reports with tests/checks/check_report.py.
void run_and_check(const TempDir& dir) {
  const std::string out = dir.file("out");
  const std::string cmd =
      "cd '" + out + "' && '" TARVEN_BIN "' TARVEN.NL </dev/null >console.txt 2>stderr.txt";
  const int rc = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << dir.read("out/stderr.txt");
  const std::string check = "python3 '" TARVEN_SOURCE_DIR "/tests/checks/check_report.py' '" + out +
                            "' '" + out + "' >'" + out + "/check.txt' 2>&1";
  const int crc = std::system(check.c_str());
  EXPECT_TRUE(WIFEXITED(crc) && WEXITSTATUS(crc) == 0) << dir.read("out/check.txt");
}

TEST(ImportRunFolder, FolderHoldsEveryFileAndReadsBackExactly) {
  TempDir dir;
  SourceSet source;
  // Hundredths of a degree as GHCN-M gives them, a gap year and missing
  // months; and a station without any value, which is left out.
  std::mt19937 g(7);
  std::uniform_int_distribution<int> hundredths(-3000, 3500);
  source.stations.push_back(station("A1", 1951, 1990, [&](int y, int m) {
    if ((y * 12 + m) % 29 == 0 || y == 1960) return NAN;
    return std::strtof(std::to_string(hundredths(g) / 100.0).c_str(), nullptr);
  }));
  source.stations.push_back(station(
      "B2", 1961, 1995, [](int y, int m) { return float(10 + 8 * std::sin(0.3 * y) + m * 0.1); }));
  source.stations.push_back(station("C3", 1970, 1971, [](int, int) { return NAN; }));
  ASSERT_EQ(import_into(dir, source), "");
  for (const char* f :
       {"TARVEN.NL", "STATIONS.LST", "FILES.TXT", "stations.csv", "S0000001.DAT", "S0000002.DAT"})
    EXPECT_TRUE(fs::exists(dir.path() / "out" / f)) << f;
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "S0000003.DAT"));
  EXPECT_EQ(dir.read("out/FILES.TXT"), "S0000001.DAT\nS0000002.DAT\n");
  // The station list "(I8,2(5X,I4),2(1X,F8.1),F7.0,A18)": numbers in order,
  // the years with a value, the position (47.25 to one decimal, the tie
  // of the float 47.25 rounding down) and the name without its identifier.
  EXPECT_EQ(dir.read("out/STATIONS.LST"),
            "       1     1951     1990     47.2      8.5   556.PLACE A1          \r\n"
            "       2     1961     1995     47.2      8.5   556.PLACE B2          \r\n");
  // The parameter file runs both stations over all their years.
  const std::string nl = dir.read("out/TARVEN.NL");
  EXPECT_NE(nl.find("NFIRST= 1951\r\nNLAST=  1995\r\n"), std::string::npos) << nl;
  EXPECT_NE(nl.find("NSTA=      2\r\n"), std::string::npos) << nl;
  EXPECT_NE(nl.find("FILDAT S0000001.DAT\r\nFILDAT S0000002.DAT\r\nFILHDR STATIONS.LST\r\n"),
            std::string::npos);
  const auto mapping = parse_csv(dir.read("out/stations.csv"));
  ASSERT_EQ(mapping.size(), 3u);
  EXPECT_EQ(mapping[1][0], "1");
  EXPECT_EQ(mapping[1][1], "A1");
  EXPECT_EQ(mapping[1][3], "47.25");
  // A1: 40 years, 1960 wholly missing and every 29th month.
  int missing = 12;
  for (int y = 1951; y <= 1990; ++y)
    for (int m = 0; m < 12; ++m) missing += y != 1960 && (y * 12 + m) % 29 == 0;
  EXPECT_EQ(mapping[1][9], std::to_string(missing));
  EXPECT_EQ(mapping[1][8], std::to_string(40 * 12 - missing));
  run_and_check(dir);
}

TEST(ImportRunFolder, ValuesTheRunWouldMisreadStopTheImport) {
  const struct {
    int line;
    INT IVAR;
    float value;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string expected;  // words the message holds
  } kExpect[] = {
      {__LINE__, 1, 123.4f, {}, "the value 123.4 is at or above the missing limit 99 of TEMP"},
      {__LINE__, 1, 123.4f, {}, "--variable pres"},
      {__LINE__, 1, 123.4f, {}, "--set FACTOR=10"},
      {__LINE__, 1, 99.0f, {}, "at or above the missing limit 99 of TEMP"},
      {__LINE__, 2, -5.0f, {}, "at or below the missing limit -1 of PREC"},
      {__LINE__, 2, -5.0f, {}, "--variable temp"},
      {__LINE__, 5, 123456.0f, {}, "is at or above the missing limit 9999.9 of PRES"},
      {__LINE__, 6, 123456.0f, {}, "is not below the missing-value code 99999"},
      {__LINE__, 4, 2.5f, {}, "is not a whole count"},
      {__LINE__, 6, 0.0001234567f, {}, "has no text of 9 columns"},
      {__LINE__, 1, 12.5f, {{"FACTOR", "0.1"}}, "(written as 125 = value/FACTOR) is at or above"},
      {__LINE__, 1, -4.0f, {{"EXPON", "0.5"}}, "is negative and EXPON 0.5"},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    SourceSet source;
    source.stations.push_back(station(
        "X9", 2000, 2003, [&](int y, int m) { return y == 2002 && m == 6 ? c.value : 1.0f; }));
    const std::string message = import_into(dir, source, c.IVAR, c.settings);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_NE(message.find("station 1 (X9), 2002 July"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << "a stopped import leaves no folder";
  }
}

TEST(ImportRunFolder, ScaledValuesReadBackExactly) {
  // Monthly sunspot numbers (one decimal, up to 250) do not fit TEMP, whose
  // values of 99 or more are missing; PRES takes them as they are.  Not
  // every such float is 10 times a float, so FACTOR 10 is not offered.
  TempDir dir;
  SourceSet source;
  source.stations.push_back(station("SUN", 1900, 1960, [](int y, int m) {
    return std::strtof(std::to_string(((y * 37 + m * 11) % 2500) / 10.0).c_str(), nullptr);
  }));
  const std::string message = import_into(dir, source);
  EXPECT_NE(message.find("import with --variable pres"), std::string::npos) << message;
  ASSERT_EQ(import_into(dir, source, 5, {{"SAME", "F"}, {"MONTH", "3"}}), "");
  run_and_check(dir);
  // Whole counts up to 250 as TEMP: FACTOR 10 gives every one back.
  TempDir scaled;
  SourceSet counts;
  counts.stations.push_back(
      station("CNT", 1900, 1960, [](int y, int m) { return float((y * 37 + m * 11) % 251); }));
  const std::string offer = import_into(scaled, counts);
  EXPECT_NE(offer.find("--set FACTOR=10 "), std::string::npos) << offer;
  ASSERT_EQ(import_into(scaled, counts, 1, {{"FACTOR", "10"}, {"SAME", "F"}, {"MONTH", "3"}}), "");
  const std::string nl = scaled.read("out/TARVEN.NL");
  EXPECT_NE(nl.find("FACTOR=10.0\r\n"), std::string::npos) << nl;
  run_and_check(scaled);
}

TEST(ImportRunFolder, SettingsAreWrittenAsTheyReadBack) {
  TempDir dir;
  SourceSet source;
  source.stations.push_back(
      station("S", 1950, 1959, [](int y, int m) { return float(y % 7 + m); }));
  // A real value is always written with its point: TREF 1900 would else
  // read as 0.19, CUTOFF 5 as 0.0005.
  ASSERT_EQ(import_into(dir, source, 1,
                        {{"TREF", "1900"},
                         {"CUTOFF", "0.05"},
                         {"IPHASE", "2"},
                         {"LONG", "T"},
                         {"VTIME", "MONTHS"},
                         {"FULL", "F"}}),
            "");
  const std::string nl = dir.read("out/TARVEN.NL");
  for (const char* line : {"TREF=  1900.0\r\n", "CUTOFF=0.05\r\n", "IPHASE=    2\r\n",
                           "LONG=      T\r\n", "VTIME= MONTHS  \r\n", "FULL=      F\r\n"})
    EXPECT_NE(nl.find(line), std::string::npos) << line << " in\n" << nl;
  run_and_check(dir);
}

// The station list's records of a one-station import of s; the
// ImportError's message when it stops.
std::string station_list_of(const SourceStation& s) {
  TempDir dir;
  SourceSet source;
  source.stations.push_back(s);
  const std::string message = import_into(dir, source);
  return message.empty() ? dir.read("out/STATIONS.LST") : message;
}

TEST(ImportRunFolder, NamesAreCutAtCharacterBoundariesWithoutControlCharacters) {
  // The name field is columns 52-69, 18 bytes: the identifier, a blank and
  // the name, cut before the character that does not fit whole, blanks
  // after it; each control character (C0, DEL, C1) becomes one blank.
  const struct {
    int line;
    std::string id, name, field;
  } kExpect[] = {
      // The name alone, without its identifier: 18 bytes fill the field.
      {__LINE__, "7", "Sankt P\u00f6lten S\u00fcd", "Sankt P\u00f6lten S\u00fcd"},
      // "ü" takes bytes 18-19: 17 bytes and a blank.
      {__LINE__, "7", "Sankt P\u00f6lten S\u00fcd!", "Sankt P\u00f6lten S\u00fcd"},
      {__LINE__, "7", "Sankt-P\u00f6lten-Stx\u00fc", "Sankt-P\u00f6lten-Stx "},
      // Three bytes each: "町" takes bytes 17-19, 16 bytes are left.
      {__LINE__, "JP", "\u6771\u4eac \u5927\u624b\u753a\u753a",
       "\u6771\u4eac \u5927\u624b\u753a  "},
      {__LINE__, "E1", std::string("Bad\x1B[31mRed\0!", 13), "Bad [31mRed !     "},
      {__LINE__, "C1", "Tab\tDel\x7FNel\u0085.", "Tab Del Nel .     "},
      {__LINE__,
       "\x1B"
       "A",
       "", " A                "},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    SourceStation s = station(c.id, 1950, 1951, [](int, int m) { return float(m); });
    s.name = c.name;
    ASSERT_EQ(c.field.size(), 18u);
    const std::string list = station_list_of(s);
    ASSERT_EQ(list.size(), 71u) << list;
    EXPECT_EQ(list.substr(51), c.field + "\r\n");
  }
  SourceStation latin1 = station("BR1", 1950, 1951, [](int, int m) { return float(m); });
  latin1.name = "S\xE3o Paulo";
  EXPECT_EQ(station_list_of(latin1),
            "station 1 (BR1): the name \"S\\xE3o Paulo\" is not UTF-8 text (byte 2); save the "
            "source as UTF-8");
}

TEST(ImportRunFolder, PositionsOffTheEarthAreRefused) {
  const auto at = [](double latitude, double longitude, double elevation) {
    SourceStation s = station("X9", 1950, 1951, [](int, int m) { return float(m); });
    s.latitude = latitude;
    s.longitude = longitude;
    s.elevation = elevation;
    return station_list_of(s);
  };
  const std::string kStation = "station 1 (X9): the ";
  const std::string kHolds = ", what the station list holds";
  const struct {
    int line;
    double latitude, longitude, elevation;
    std::string expected;
  } kExpect[] = {
      // The limits themselves, and unknown positions, are written.
      {__LINE__, 90, 360, 9000,
       "       1     1950     1951     90.0    360.0  9000.PLACE X9          \r\n"},
      {__LINE__, -90, -180, -500,
       "       1     1950     1951    -90.0   -180.0  -500.PLACE X9          \r\n"},
      // Unknown: the marker 999.0 of an unknown latitude and longitude, a
      // blank elevation.
      {__LINE__, NAN, NAN, NAN,
       "       1     1950     1951    999.0    999.0" + std::string(7, ' ') +
           "PLACE X9          \r\n"},
      {__LINE__, NAN, 8, 5,
       "       1     1950     1951    999.0      8.0     5.PLACE X9          \r\n"},
      {__LINE__, 47, 12345678, 5,
       kStation + "longitude 12345678 is not within -180 to 360 degrees east" + kHolds},
      {__LINE__, 47, 8, 12345678,
       kStation + "elevation 12345678 is not within -500 to 9000 metres" + kHolds},
      {__LINE__, -90.5, 8, 5,
       kStation + "latitude -90.5 is not within -90 to 90 degrees north" + kHolds},
      {__LINE__, 47, -180.25, 5,
       kStation + "longitude -180.25 is not within -180 to 360 degrees east" + kHolds},
      {__LINE__, 47, 8, -501,
       kStation + "elevation -501 is not within -500 to 9000 metres" + kHolds},
      {__LINE__, 47, 8, INFINITY,
       kStation + "elevation inf is not within -500 to 9000 metres" + kHolds},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(at(c.latitude, c.longitude, c.elevation), c.expected);
  }
  // A grid's longitude goes through the same check.
  NcGrid g;
  g.lon = {12345678};
  TempDir dir;
  EXPECT_EQ(import_into(dir, read_grid(g)),
            "station 1 (cell 0,0): the longitude 12345678 is not within -180 to 360 degrees east" +
                kHolds);
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
}

TEST(ImportRunFolder, BadSettingsAndFoldersStopWithTheirReason) {
  SourceSet source;
  source.stations.push_back(station("S", 1950, 1959, [](int, int m) { return float(m); }));
  const struct {
    int line;
    std::vector<std::pair<std::string, std::string>> settings;
    std::string expected;
  } kExpect[] = {
      {__LINE__, {{"NQ", "0"}}, "NQ is 0"},
      {__LINE__, {{"NYEARS", "0"}}, "NYEARS is 0"},
      {__LINE__, {{"MONTH", "13"}}, "MONTH 13 is not 1 to 12"},
      {__LINE__, {{"MFIRST", "3"}}, "MONTH 1 is outside MFIRST-MLAST 3-12"},
      {__LINE__, {{"IBDINT", "0"}}, "IBDINT 0 gives no frequency"},
      {__LINE__, {{"NSTA", "4"}}, "the station count is the number of stations imported"},
      {__LINE__, {{"IVAR", "2"}}, "--variable"},
      {__LINE__, {{"NFRIST", "1950"}}, "no setting is named NFRIST"},
      {__LINE__, {{"NFIRST", "1950.5"}}, "a whole number"},
      {__LINE__, {{"TREF", "19x"}}, "a decimal number is expected"},
      {__LINE__, {{"SAME", "yes"}}, "T or F is expected"},
      {__LINE__, {{"VUNITS", "DEGREES CELSIUS"}}, "at most 8 characters"},
      {__LINE__, {{"NLAST", "123456"}}, "a whole number from -9999 to 99999"},
      {__LINE__, {{"FACTOR", "0.000012345"}}, "no text of 6 columns"},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string message = import_into(dir, source, 1, c.settings);
    EXPECT_NE(message.find(c.expected), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir.path() / "out"));
  }
  // An existing folder is never written into.
  TempDir dir;
  fs::create_directory(dir.path() / "out");
  dir.write("out/keep.txt", "mine");
  const std::string message = import_into(dir, source);
  EXPECT_NE(message.find("cannot create the folder"), std::string::npos) << message;
  EXPECT_EQ(dir.read("out/keep.txt"), "mine");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path() / "out"), fs::directory_iterator()), 1);
}

// Runs tarven in the imported folder with args; its status, and the
// standard error stream's text in err.
int run_in_folder(const TempDir& dir, const std::string& args, std::string& err) {
  const std::string out = dir.file("out");
  const std::string cmd =
      "cd '" + out + "' && '" TARVEN_BIN "' " + args + " </dev/null >console.txt 2>stderr.txt";
  const int rc = std::system(cmd.c_str());
  err = dir.read("out/stderr.txt");
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

TEST(ImportRunFolder, AnAllMonthsImportIsOneAnalysisAndCutoffIsTheBandsFiveCentLevel) {
  // 1950-1959: one value a year gives 10 values, 1 - 0.05^(2/7) = 0.575109
  // rounded up to 0.5752; all months give 120, 1 - 0.05^(2/117) = 0.049920
  // rounded up to 0.0500 (the field writes 0.05).
  SourceSet source;
  source.stations.push_back(
      station("S", 1950, 1959, [](int y, int m) { return float((y * 7 + m * 3) % 11); }));
  const struct {
    int line;
    std::vector<std::pair<std::string, std::string>> settings;
    const char *same, *cutoff, *vtime;
  } kExpect[] = {
      // The time unit of a series is its step: a year, or a month with LONG.
      {__LINE__, {}, "SAME=      T\r\n", "CUTOFF=0.5752\r\n", "VTIME= YEARS   \r\n"},
      {__LINE__, {{"LONG", "T"}}, "SAME=      F\r\n", "CUTOFF=0.05\r\n", "VTIME= MONTHS  \r\n"},
      {__LINE__,
       {{"LONG", "T"}, {"SAME", "T"}},
       "SAME=      T\r\n",
       "CUTOFF=0.05\r\n",
       "VTIME= MONTHS  \r\n"},
      {__LINE__,
       {{"LONG", "T"}, {"VTIME", "DAYS"}},
       "SAME=      F\r\n",
       "CUTOFF=0.05\r\n",
       "VTIME= DAYS    \r\n"},
      {__LINE__, {{"CUTOFF", "0.2"}}, "SAME=      T\r\n", "CUTOFF=0.2\r\n", "VTIME= YEARS   \r\n"},
      {__LINE__,
       {{"CUTOFF", "0"}, {"LONG", "T"}},
       "SAME=      F\r\n",
       "CUTOFF=0.0\r\n",
       "VTIME= MONTHS  \r\n"},
      // 1952-1959 of all months: 96 values, 1 - 0.05^(2/93) = 0.062393.
      {__LINE__,
       {{"NFIRST", "1952"}, {"LONG", "T"}},
       "SAME=      F\r\n",
       "CUTOFF=0.0624\r\n",
       "VTIME= MONTHS  \r\n"},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    ASSERT_EQ(import_into(dir, source, 1, c.settings), "");
    const std::string nl = dir.read("out/TARVEN.NL");
    EXPECT_NE(nl.find(c.same), std::string::npos) << nl;
    EXPECT_NE(nl.find(c.cutoff), std::string::npos) << nl;
    EXPECT_NE(nl.find(c.vtime), std::string::npos) << nl;
  }
  // The run of an all-months import: one summary line, without a month.
  TempDir dir;
  ASSERT_EQ(import_into(dir, source, 1, {{"LONG", "T"}}), "");
  std::string err;
  ASSERT_EQ(run_in_folder(dir, "TARVEN.NL --summary s.csv", err), 0) << err;
  const std::vector<std::vector<std::string>> rows = parse_csv(dir.read("out/s.csv"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][6], "month");
  EXPECT_EQ(rows[1][6], "");
}

TEST(ImportRunFolder, AStationWithoutAPositionStaysWithoutOne) {
  SourceSet source;
  const auto values = [](int y, int m) { return float((y * 5 + m) % 7); };
  source.stations.push_back(station("11", 1950, 1959, values));
  source.stations.push_back(station("12", 1950, 1959, values));
  source.stations.back().latitude = NAN;
  source.stations.back().longitude = NAN;
  source.stations.back().elevation = NAN;
  TempDir dir;
  ASSERT_EQ(import_into(dir, source, 1, {{"SAME", "F"}}), "");
  const std::vector<std::vector<std::string>> mapping = parse_csv(dir.read("out/stations.csv"));
  ASSERT_EQ(mapping.size(), 3u);
  EXPECT_EQ(mapping[2][1], "12");
  EXPECT_EQ((std::vector<std::string>(mapping[2].begin() + 3, mapping[2].begin() + 6)),
            (std::vector<std::string>{"", "", ""}));
  std::string err;
  ASSERT_EQ(run_in_folder(dir, "TARVEN.NL --summary s.csv", err), 0) << err;
  const std::vector<std::vector<std::string>> rows = parse_csv(dir.read("out/s.csv"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ((std::vector<std::string>(rows[1].begin(), rows[1].begin() + 5)),
            (std::vector<std::string>{"11", "PLACE 11", "47.2", "8.5", "556"}));
  EXPECT_EQ((std::vector<std::string>(rows[2].begin(), rows[2].begin() + 5)),
            (std::vector<std::string>{"12", "PLACE 12", "", "", "0"}));
  EXPECT_NE(dir.read("out/T0100012.DFT").find("\"LAT =\"   999.0 \"LON =\"   999.0"),
            std::string::npos);
}

}  // namespace
}  // namespace tarven::tests
