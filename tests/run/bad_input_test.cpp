// End to end: every kind of bad input ends the run with a clear message and
// exit status 1, and the reports of the stations finished before it stay
// exactly as a run without the bad input writes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "run_fixture.h"

namespace tarven::tests {
namespace {

const std::string kErrorStop = "\r\nExecution terminated : 0\r\n";
const std::string kFirstReport = "T0112345.DFT";
const std::string kSecondReport = "T0100777.DFT";

// Everything a run reads: the parameter file, the other files, folders that
// stand in the way of a report, and the console input.
struct Inputs {
  Params p;
  std::map<std::string, std::string> files;
  std::vector<std::string> folders;
  std::string console;
  std::string args = "TARVEN.NL";
};

// Eight Januaries of station 1 (1951-1958) and ten of station 2 (1951-1960),
// both with a spread of values, two reports of three bands each.
Inputs two_stations() {
  Inputs in;
  in.p.NSTA = "2";
  in.p.FILDAT = {"D1.DAT", "D2.DAT"};
  in.files["STATIONS.LST"] = station_record(12345, 1951, 1958, 52.1, 5.2, 2, "DE BILT") +
                             station_record(777, 1951, 1960, 50.0, 4.0, 10, "UKKEL");
  const double first[] = {12, 10, 8, 10, 12, 10, 8, 10};
  for (int k = 0; k < 8; ++k)
    in.files["D1.DAT"] += data_record(1951 + k, {first[k], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  const double second[] = {1, 3, 2, 5, 4, 7, 6, 9, 8, 11};
  for (int k = 0; k < 10; ++k)
    in.files["D2.DAT"] += data_record(1951 + k, {second[k], 6, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  return in;
}

// Writes the inputs into dir and runs the program there.
RunResult run_in(const TempDir& dir, const Inputs& in) {
  dir.write("TARVEN.NL", in.p.text());
  for (const auto& [name, bytes] : in.files) dir.write(name, bytes);
  for (const std::string& f : in.folders) std::filesystem::create_directory(dir.path() / f);
  return run_tarven(dir, in.args, in.console);
}

// The same inputs with the first station alone and nothing in the way: the
// run that the first station's report must match.
Inputs first_station_alone(Inputs in) {
  in.p.NSTA = "1";
  in.p.FILDAT.resize(1);
  in.folders.clear();
  in.console.clear();
  return in;
}

// The last line the console shows, without the final line break.
std::string last_console_line(std::string out) {
  if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0) out.resize(out.size() - 2);
  std::size_t k = out.rfind("\r\n");
  return k == std::string::npos ? out : out.substr(k + 2);
}

// Replaces the columns first..last (counted from 1) of line n (from 1) of text.
std::string replace_columns(std::string text, int n, int first, const std::string& with) {
  std::size_t start = 0;
  for (int k = 1; k < n; ++k) start = text.find('\n', start) + 1;
  text.replace(start + first - 1, with.size(), with);
  return text;
}

// The first n lines of text.
std::string first_lines(const std::string& text, int n) {
  std::size_t end = 0;
  for (int k = 0; k < n; ++k) end = text.find('\n', end) + 1;
  return text.substr(0, end);
}

TEST(BadInput, TheTablesGoodRunWritesBothReports) {
  TempDir dir;
  RunResult r = run_in(dir, two_stations());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(dir.read(kFirstReport).rfind("   12345     1951     1958     52.1", 0), 0u);
  EXPECT_EQ(dir.read(kSecondReport).rfind("     777     1951     1960     50.0", 0), 0u);
}

// What is left of the reports after the failure.
enum class Left {
  Nothing,     // no report holds anything (the run stopped before a station ended)
  FirstIntact  // the first station's report is byte for byte that of a good run
};

struct Row {
  int line;
  const char* what;
  std::function<void(Inputs&)> spoil;
  // The report on the standard error stream before the stop line; empty for
  // a routine's own error line on the console alone.
  std::string err;
  // The console's last line when a routine writes its own error line there;
  // empty when the record layer's report alone tells the failure.
  std::string console;
  Left left;
};

TEST(BadInput, EveryFailureEndsWithItsMessageAndStatusOne) {
  const std::string station_layout = "(I8,2(5X,I4),2(1X,F8.1),F7.0,A18)";
  const Row kRows[] = {
      // The parameter file.
      {__LINE__, "missing parameter file", [](Inputs& in) { in.args = "NOPE.NL"; },
       "tarven: cannot open file \"NOPE.NL\" for reading: No such file or directory", "",
       Left::Nothing},
      {__LINE__, "parameter file ending early (after record 20)",
       [](Inputs& in) {
         in.args = "SHORT.NL";
         in.files["SHORT.NL"] = first_lines(in.p.text(), 20);
       },
       "tarven: end of file: file \"SHORT.NL\" has no record 21 (reading \"(7X,F6.4)\")", "",
       Left::Nothing},
      {__LINE__, "letters in a numeric field (NYEARS, record 18)",
       [](Inputs& in) { in.p.NYEARS = "8a"; },
       "tarven: cannot read \"8a\" as an integer, I5, columns 8-12 of record 18 of file "
       "\"TARVEN.NL\"",
       "", Left::Nothing},
      {__LINE__, "a blank logical field (SAME, record 13)", [](Inputs& in) { in.p.SAME = "     "; },
       "tarven: cannot read \"     \" as a logical value (T or F), L5, columns 8-12 of record 13 "
       "of file \"TARVEN.NL\"",
       "", Left::Nothing},
      {__LINE__, "too many stations (351 names given)",
       [](Inputs& in) {
         in.p.NSTA = "351";
         in.p.FILDAT.assign(351, "D1.DAT");
       },
       "", " ***** ERROR ***** (TARVEN): MORE THAN 350 STATIONS        351", Left::Nothing},
      {__LINE__, "a huge NSTA with a short parameter file: the names are missing",
       [](Inputs& in) {
         in.p.NSTA = "99999";
         in.p.FILDAT.clear();
         in.files["SHORT.NL"] = first_lines(in.p.text(), 24);
         in.args = "SHORT.NL";
       },
       "tarven: end of file: file \"SHORT.NL\" has no record 25 (reading \"(7X,A30)\")", "",
       Left::Nothing},
      // Values out of their range, refused by the station reader.
      {__LINE__, "a variable code outside 1-7", [](Inputs& in) { in.p.IVAR = "8"; }, "",
       " ***** ERROR ***** (RDDAT): VARIABLE NOT IN 1-7 (          8)", Left::Nothing},
      {__LINE__, "a month outside 1-12", [](Inputs& in) { in.p.MONTH = "13"; }, "",
       " ***** ERROR ***** (RDDAT): MONTHS ARE NOT IN 1-         12 (         13          13)",
       Left::Nothing},
      // The station list.
      {__LINE__, "missing station list", [](Inputs& in) { in.p.FILHDR = "NOLIST.LST"; },
       "tarven: cannot open file \"NOLIST.LST\" for reading: No such file or directory", "",
       Left::Nothing},
      {__LINE__, "short station list (one record for two stations)",
       [](Inputs& in) { in.files["STATIONS.LST"] = first_lines(in.files["STATIONS.LST"], 1); },
       "tarven: end of file: file \"STATIONS.LST\" has no record 2 (reading \"" + station_layout +
           "\")",
       "", Left::FirstIntact},
      {__LINE__, "letters in a numeric field of the station list (LAT of record 2)",
       [](Inputs& in) {
         in.files["STATIONS.LST"] = replace_columns(in.files["STATIONS.LST"], 2, 28, "    5O.0");
       },
       "tarven: cannot read \"    5O.0\" as a real number, F8.1, columns 28-35 of record 2 of "
       "file \"STATIONS.LST\"",
       "", Left::FirstIntact},
      // The second station's data file.
      {__LINE__, "missing data file", [](Inputs& in) { in.p.FILDAT[1] = "NOD2.DAT"; },
       "tarven: cannot open file \"NOD2.DAT\" for reading: No such file or directory", "",
       Left::FirstIntact},
      {__LINE__, "a data file that is a folder",
       [](Inputs& in) {
         in.p.FILDAT[1] = "D2";
         in.folders = {"D2"};
       },
       "tarven: cannot read file \"D2\": Is a directory", "", Left::FirstIntact},
      {__LINE__, "a data file without an end", [](Inputs& in) { in.p.FILDAT[1] = "/dev/zero"; },
       "tarven: cannot read file \"/dev/zero\": it holds more than 64 MiB", "", Left::FirstIntact},
      {__LINE__, "letters in a numeric field of a data file (February of record 3)",
       [](Inputs& in) {
         in.files["D2.DAT"] = replace_columns(in.files["D2.DAT"], 3, 18, "     1.5x");
       },
       "tarven: cannot read \"     1.5x\" as a real number, F9.1, columns 18-26 of record 3 of "
       "file \"D2.DAT\"",
       "", Left::FirstIntact},
      {__LINE__, "a data file ending before NLAST (1955 of 1960)",
       [](Inputs& in) { in.files["D2.DAT"] = first_lines(in.files["D2.DAT"], 5); },
       "tarven: end of file: file \"D2.DAT\" has no record 6 (reading \"(I8,12(F9.1))\")", "",
       Left::FirstIntact},
      {__LINE__, "too many values: 1201 records of 1951, all below NLAST",
       [](Inputs& in) {
         std::string rec = data_record(1951, {1, 2, 3});
         in.files["D2.DAT"].clear();
         for (int k = 0; k < 1201; ++k) in.files["D2.DAT"] += rec;
       },
       "tarven: station 777 (file \"D2.DAT\") has more than 1200 values from year 1951 on; the "
       "run takes at most 1200 values per station: narrow NFIRST-NLAST, or run with --large",
       " ***** ERROR ***** (RDDAT): MORE THAN 1200 VALUES       1951", Left::FirstIntact},
      // 3000 frequencies per band with a huge IBDEND, lowered to NDATA / 2:
      // (4 - 1) x 3000 + 1 = 9001 for station 1, (5 - 1) x 3000 + 1 = 12001
      // for station 2.
      {__LINE__, "too many frequencies",
       [](Inputs& in) {
         in.p.NYEARS = "-1";
         in.p.IBDEND = "99999";
         in.p.IBDINT = "3000";
       },
       "", " ***** ERROR ***** (PERIOD): MORE THAN 12000 FREQUENCIES      12001",
       Left::FirstIntact},
      // The second station's report name: the existing-file dialogue, whose
      // console input ends.
      {__LINE__, "a report name that cannot be created (a folder of that name)",
       [](Inputs& in) { in.folders = {kSecondReport}; },
       "tarven: end of file: the console (standard input) has no record 1 (reading \"(A3)\")", "",
       Left::FirstIntact},
      {__LINE__, "a new report name that cannot be created either (no such folder)",
       [](Inputs& in) {
         in.folders = {kSecondReport};
         in.console = "y\nNO/SUCH/\n";
       },
       // Why the typed name cannot be created is told before the question.
       "tarven: cannot create file \"NO/SUCH/.DFT\": No such file or directory\r\n"
       "tarven: end of file: the console (standard input) has no record 3 (reading \"(A3)\")",
       "", Left::FirstIntact},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(std::to_string(row.line) + ": " + row.what);
    Inputs in = two_stations();
    row.spoil(in);
    TempDir dir;
    RunResult r = run_in(dir, in);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, row.err + kErrorStop);
    if (!row.console.empty()) {
      EXPECT_EQ(last_console_line(r.out), row.console);
    }

    if (row.left == Left::Nothing) {
      for (const auto& f : std::filesystem::directory_iterator(dir.path())) {
        if (f.path().extension() == ".DFT") {
          EXPECT_EQ(std::filesystem::file_size(f.path()), 0u) << f.path();
        }
      }
      continue;
    }
    TempDir good;
    RunResult g = run_in(good, first_station_alone(in));
    ASSERT_EQ(g.status, 0) << g.err;
    const std::string want = good.read(kFirstReport);
    ASSERT_EQ(want.rfind("   12345     1951     1958     52.1", 0), 0u) << want;
    EXPECT_EQ(dir.read(kFirstReport), want);
    for (const std::string& f : in.folders)
      EXPECT_TRUE(std::filesystem::is_directory(dir.path() / f)) << f;
  }
}

}  // namespace
}  // namespace tarven::tests
