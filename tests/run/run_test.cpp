// End to end: the built program in a temporary folder, its console bytes,
// the files it creates and its exit status.
#include <gtest/gtest.h>

#include <filesystem>

#include "run_fixture.h"

namespace tarven::tests {
namespace {

// The program writes this text to the standard error stream, not to the console. It opens with a
// line break, so after an error message it also ends the message's line.
const std::string kNormalEnd = "\r\nExecution terminated : END TARVEN2 PROGRAM\r\n";
// The 0 in this text is not the exit status: the tests that expect this text expect status 1 with
// it.
const std::string kErrorStop = "\r\nExecution terminated : 0\r\n";

// Console echo of the parameter file, as laid out by the free-form rules:
// each text, then each integer right-justified in 11 columns.
std::vector<std::string> echo(const Params& p, const std::vector<std::string>& names) {
  // The parameters are held as text, so the number is parsed and laid out again: "8" becomes ten
  // blanks and an 8, and "-5" nine blanks and -5.
  auto i11 = [](const std::string& v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%11d", std::atoi(v.c_str()));
    return std::string(buf);
  };
  // resize cuts as well as fills, so a text longer than n loses its end, as in a field of fixed
  // width.
  auto pad = [](std::string v, size_t n) {
    v.resize(n, ' ');
    return v;
  };
  // The reals of the default parameter set: zero in the exponent form,
  // others as F16.8.
  auto real = [](const std::string& v) -> std::string {
    // The match is on the spelling, not the value: "0" or "1900" would fall through to the "?"
    // below.
    if (v == "0.0") return "  0.00000000E-01";
    if (v == "1.0") return "      1.00000000";
    if (v == "1900.") return "   1900.00000000";
    if (v == "0.5") return "      0.50000000";
    // No console line holds this mark, so a test that sets a real to another spelling and compares
    // the echo fails until the spelling is added here.
    return "?";
  };
  // The order is part of what is checked, as the tests compare the console as one string. Texts
  // are padded to 8 columns, while the one-letter switches stand as they are.
  std::vector<std::string> e = {
      "IVAR=  " + i11(p.IVAR),
      "VUNITS=" + pad(p.VUNITS, 8),
      "VTIME= " + pad(p.VTIME, 8),
      "NS  =  " + i11(p.NS),
      "NQ  =  " + i11(p.NQ),
      "MFIRST=" + i11(p.MFIRST),
      "MLAST= " + i11(p.MLAST),
      "MONTH= " + i11(p.MONTH),
      "NFIRST=" + i11(p.NFIRST),
      "NLAST= " + i11(p.NLAST),
      "ITIME= " + i11(p.ITIME),
      "NSTA=  " + i11(p.NSTA),
      "SAME=" + p.SAME,
      "IBDBEG=" + i11(p.IBDBEG),
      "IBDEND=" + i11(p.IBDEND),
      "IBDINT=" + i11(p.IBDINT),
      "IPHASE=" + i11(p.IPHASE),
      "NYEARS=" + i11(p.NYEARS),
      "EXPON=" + real(p.EXPON),
      "FACTOR=" + real(p.FACTOR),
      "TREF=" + real(p.TREF),
      "LONG=" + p.LONG,
      "FULL=" + p.FULL,
      "CUTOFF=" + real(p.CUTOFF),
  };
  // The list index starts at 0 and the echoed number at 1. The name follows the number with no gap
  // and is padded to 12 columns, so "D1.DAT" is followed by six blanks.
  for (size_t i = 0; i < names.size(); ++i)
    e.push_back("I=" + i11(std::to_string(i + 1)) + "FILDAT(I)=" + pad(names[i], 12));
  e.push_back("FILHDR=" + pad(p.FILHDR, 30));
  return e;
}

// Joins two lists of console lines. The left one is taken by value, so the caller's list stays as
// it was. A braced list cannot be an operand, which is why callers spell out the vector type.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Eight Januaries, 1951 to 1958: 10 + 2 cos(pi k / 2), mean 10, SD sqrt(2).
std::string eight_years() {
  // The squared deviations from 10 are 4, 0, 4, 0 and so on, 16 in all; 16 / 8 = 2 gives the SD of
  // sqrt(2). The console shows it as 1.41421354, the nearest 32-bit value.
  const double v[] = {12, 10, 8, 10, 12, 10, 8, 10};
  std::string s;
  // February to December hold the same value in each year, so those months have no variance. A
  // test that analyses another month needs data of its own.
  for (int k = 0; k < 8; ++k) s += data_record(1951 + k, {v[k], 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  return s;
}

// A folder with the default parameter file, one station and its data.
struct OneStation {
  TempDir dir;
  Params p;
  OneStation() {
    dir.write("STATIONS.LST", station_record(12345, 1951, 1958, 52.1, 5.2, 2, "DE BILT"));
    dir.write("D1.DAT", eight_years());
  }
  RunResult run(const std::string& input = "") {
    // The parameter file is written here and not in the constructor, so that changes a test makes
    // to p before the call take effect. The station list and the data file stay as the test left
    // them.
    dir.write("TARVEN.NL", p.text());
    return run_tarven(dir, "TARVEN.NL", input);
  }
};

// The console of the station from the scrolling block up to the report name.
std::string station_start(const std::string& name = "T0112345.DFT") {
  // "EADING" without its first letter is what the console shows; the same holds for "HSPC" and "UN
  // DATE" further down. These are expected bytes, not slips to correct.
  return screen() +
         lines({"EADING INPUT DATA FILE:  D1.DAT      ", "OUTPUT FILENAME IS:  " + name});
}

// The reader's console lines for the eight Januaries 1951 to 1958.
std::vector<std::string> reading_1951_to_1958() {
  std::vector<std::string> l;
  for (int k = 0; k < 8; ++k) {
    char buf[80];
    // The second number counts the years read: 1951 goes with 1 and 1958 with 8.
    std::snprintf(buf, sizeof buf, " (RDDAT)  READING DATA:%11d %11d %11d", 1951 + k, k + 1, 1);
    l.push_back(buf);
  }
  return l;
}

// The console of the eight-year station from the series read to the end.
std::string station_rest(const std::string& name = "T0112345.DFT") {
  // The report name comes twice, before the run date and as the last line. A test in which the
  // report gets another name has to pass it here, or both lines differ.
  std::vector<std::string> l =
      reading_1951_to_1958() +
      std::vector<std::string>{"RETURNED FROM RDDAT  - CALLING MASK",
                               "RETURNED FROM MASK  - CALLING AVERAGE",
                               "RETURNED FROM AVG   - CALLING SD",
                               "AVG=     10.00000000",
                               "RETURNED FROM SD   - CALLING PHSPC",
                               "SD=      1.41421354",
                               "HSPC SUBROUTINE CALLED",
                               "RETURNED FROM PHSPC",
                               "REF=1951.00000FAC=   0.00000",
                               "OUTPUT FILENAME IS:  " + name,
                               "UN DATE:  9603051407",
                               "PHASE=    0ITIME=    0MOFST=    1MOLST=    1NFIRST= 1951"};
  // Frequencies k/8 of bands 1 to 3: band, period, frequency.
  return lines(l) + screen() +
         lines({"     1.00000       8.00000       0.12500 ",
                "     2.00000       4.00000       0.25000 ",
                "     3.00000       2.66667       0.37500 ", "OUTPUT FILENAME IS:  " + name});
}

TEST(Run, OneStationTrailReportAndStop) {
  OneStation s;
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNormalEnd);
  // The last line break belongs to none of the helpers and is added by hand. The error stops below
  // end their console in the same way.
  EXPECT_EQ(r.out, lines(echo(s.p, {"D1.DAT"})) + station_start() + station_rest() + "\r\n");
  std::string report = s.dir.read("T0112345.DFT");
  EXPECT_EQ(report.substr(0, 94),
            "   12345     1951     1958     52.1      5.2     2.DE BILT           \r\n"
            "RUN DATE:  9603051407\r\n");
}

// Parameter values that stop the run after the echo of the parameter file and before a report is
// created. Each case changes a fresh default set and gives the one line expected after the echo.
TEST(Run, ParameterTests) {
  struct Case {
    int line;
    std::function<void(Params&)> set;
    // The data file names expected in the echo; none are echoed when NSTA is zero or negative.
    std::vector<std::string> names;
    std::vector<std::string> tail;
  };
  // NSTA of -5 and -11 both name no station, yet -11 gets the message about the unit numbers, so
  // that test takes precedence. The NQ and NYEARS cases share a message that shows both values,
  // which tells them apart.
  const Case kCases[] = {
      {__LINE__,
       [](Params& p) { p.NSTA = "0", p.FILDAT = {}; },
       {},
       {" ***** ERROR *****  (TARVEN):  NO STATIONS SPECIFIED"}},
      {__LINE__,
       [](Params& p) { p.NSTA = "-5", p.FILDAT = {}; },
       {},
       {" ***** ERROR *****  (TARVEN):  NO STATIONS SPECIFIED"}},
      {__LINE__,
       [](Params& p) { p.NSTA = "-11", p.FILDAT = {}; },
       {},
       {" ***** ERROR ***** (TARVEN): LUNIN OR LUNOUT <2         12           1"}},
      {__LINE__,
       [](Params& p) { p.NQ = "0"; },
       {"D1.DAT"},
       {" ***** ERROR ***** (TARVEN): NQ OR NYEARS =0          0           8"}},
      {__LINE__,
       [](Params& p) { p.NYEARS = "0"; },
       {"D1.DAT"},
       {" ***** ERROR ***** (TARVEN): NQ OR NYEARS =0          1           0"}},
      {__LINE__,
       [](Params& p) { p.SAME = "T", p.MFIRST = "3", p.MLAST = "5"; },
       {"D1.DAT"},
       {" ***** ERROR *****  (TARVEN): INITIAL MONTH (          1) OUTSIDE BOUNDS:          3 "
        "          5"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    // A new folder for each case, so that a report left by one case cannot upset the check for its
    // absence in the next.
    OneStation s;
    c.set(s.p);
    RunResult r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kErrorStop);
    EXPECT_EQ(r.out, lines(echo(s.p, c.names) + c.tail) + "\r\n");
    EXPECT_FALSE(std::filesystem::exists(s.dir.path() / "T0112345.DFT"));
  }
}

// A folder with n precipitation stations: station k (1 to n) is number
// 100 + k, its data file Dkkk.DAT holds the eight Januaries 1951-1958
// k + 1, k, k - 1, k, ... (mean k; none is missing, as all are above -1),
// and the parameter file names them all.
struct ManyStations {
  TempDir dir;
  Params p;
  std::vector<std::string> names;
  // Precondition: n is at most 999, as the file names have three digits. The numbers and means
  // differ from station to station, so a report built from the wrong file or list record shows up.
  explicit ManyStations(int n) {
    std::string list;
    for (int k = 1; k <= n; ++k) {
      char name[16];
      std::snprintf(name, sizeof name, "D%03d.DAT", k);
      names.push_back(name);
      list += station_record(100 + k, 1951, 1958, 52.1, 5.2, 2, "STATION " + std::to_string(k));
      const double wave[] = {1, 0, -1, 0, 1, 0, -1, 0};
      std::string d;
      // For station 1 the values run 2, 1, 0, 1, so the lowest value in the folder is 0.
      for (int y = 0; y < 8; ++y) d += data_record(1951 + y, {k + wave[y], 1, 2});
      dir.write(name, d);
    }
    dir.write("STATIONS.LST", list);
    p.IVAR = "2";
    p.VUNITS = "MM";
    p.NSTA = std::to_string(n);
    p.FILDAT = names;
  }
  RunResult run() {
    dir.write("TARVEN.NL", p.text());
    return run_tarven(dir, "TARVEN.NL");
  }
};

// The reports (.DFT files) in a folder.
int reports_in(const TempDir& dir) {
  // The comparison yields 0 or 1, which is added to the count. It is case-sensitive, and a report
  // with blanks before its extension counts too.
  int n = 0;
  for (const auto& f : std::filesystem::directory_iterator(dir.path()))
    n += f.path().extension() == ".DFT";
  return n;
}

TEST(Run, StationLimitIs350) {
  {
    SCOPED_TRACE("351 stations: the run stops before the first station");
    ManyStations s(351);
    RunResult r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, kErrorStop);
    // The limit is tested after the whole echo: all 351 names are on the console before the
    // message.
    EXPECT_EQ(r.out, lines(echo(s.p, s.names) +
                           std::vector<std::string>{
                               " ***** ERROR ***** (TARVEN): MORE THAN 350 STATIONS        351"}) +
                         "\r\n");
    EXPECT_EQ(reports_in(s.dir), 0);
  }
  {
    SCOPED_TRACE("350 stations: every report written");
    ManyStations s(350);
    RunResult r = s.run();
    EXPECT_EQ(r.status, 0);
    // An assertion that ends the test, since after a failed run the loop below would only repeat
    // the failure for hundreds of reports.
    ASSERT_EQ(r.err, kNormalEnd);
    EXPECT_EQ(reports_in(s.dir), 350);
    for (int k = 1; k <= 350; ++k) {
      SCOPED_TRACE(k);
      char name[16], mean[64];
      // The name is R, the month 01 and the station number in five digits: station 1 has number
      // 101 and the report R0100101.DFT.
      std::snprintf(name, sizeof name, "R01%05d.DFT", 100 + k);
      // The mean k in G14.8: eight significant digits, then four blanks.
      const int digits = k < 10 ? 1 : k < 100 ? 2 : 3;
      // Decimals are 8 less the digits before the point: 7 is written " 7.0000000" with seven
      // decimals, 350 is written " 350.00000" with five.
      std::snprintf(mean, sizeof mean, "\"MEAN = \"%10.*f    ", 8 - digits, double(k));
      const std::string report = s.dir.read(name);
      char head[16];
      std::snprintf(head, sizeof head, "%8d", 100 + k);
      EXPECT_EQ(report.substr(0, 8), head);
      // The eight characters of the name and four blanks fill the 12 columns of the field.
      EXPECT_NE(report.find("DATA SOURCE FILE IS  " + s.names[k - 1] + "    \""), std::string::npos)
          << report;
      EXPECT_NE(report.find(mean), std::string::npos) << mean << " in\n" << report;
    }
    // The last station's report is the one a run of that station alone writes.
    TempDir one;
    // The copy keeps the variable, its unit and the ranges, so the two runs differ in the number
    // of stations alone. Anything carried over from the 349 stations before would show as a
    // difference in the report.
    Params q = s.p;
    q.NSTA = "1";
    q.FILDAT = {"D350.DAT"};
    one.write("TARVEN.NL", q.text());
    one.write("D350.DAT", s.dir.read("D350.DAT"));
    one.write("STATIONS.LST", station_record(450, 1951, 1958, 52.1, 5.2, 2, "STATION 350"));
    ASSERT_EQ(run_tarven(one, "TARVEN.NL").status, 0);
    EXPECT_EQ(s.dir.read("R0100450.DFT"), one.read("R0100450.DFT"));
  }
}

TEST(Run, OutOfBoundsMonthIsAcceptedWithoutSame) {
  // The same bounds as in the last case of ParameterTests, which stops the run; here SAME keeps
  // its default.
  OneStation s;
  s.p.MFIRST = "3";
  s.p.MLAST = "5";
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, kNormalEnd);
}

TEST(Run, ZeroSubdivisionsWarnAndEvaluateNoFrequency) {
  OneStation s;
  s.p.IBDINT = "0";
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0);
  std::string trail =
      lines(echo(s.p, {"D1.DAT"}) +
            std::vector<std::string>{" ***** WARNING ***** (TARVEN):IBINT MUST BE > 0"
                                     "          0"}) +
      station_start();
  // Only the start is compared, up to the report name. A console shorter than the trail fails the
  // comparison without an exception, as substr from 0 takes what there is.
  EXPECT_EQ(r.out.substr(0, trail.size()), trail);
  EXPECT_NE(r.out.find("\r\n\r\n\r\nOUTPUT FILENAME IS:  T0112345.DFT\r\n"), std::string::npos)
      << "no frequency line between the scrolling block and the last line";
}

TEST(Run, ExistingReportDialogue) {
  // The name of 12 characters is followed by three zero bytes. They are built by count because a
  // zero byte inside a plain literal would end the text there.
  const std::string exists = " ***** ERROR *****  (TARVEN):  OUTPUT FILE (T0112345.DFT" +
                             std::string(3, '\0') + ") EXISTS.";
  const std::string ask = " ***** ENTER NEW FILE NAME ?? (Y or N)";
  const std::string newname = " NEW OUTPUT FILE NAME WITH NO EXTENDER IS:";
  {
    SCOPED_TRACE("y, then a new name");
    OneStation s;
    // The content serves as a marker: if the run opened this file for writing, "kept" would be
    // gone.
    s.dir.write("T0112345.DFT", "kept");
    RunResult r = s.run("y\nABC\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(s.dir.read("T0112345.DFT"), "kept");
    // The typed name is filled with blanks to eight characters before the extension is added, so
    // the file name itself holds five blanks.
    EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "ABC     .DFT"));
    EXPECT_EQ(r.out,
              lines(echo(s.p, {"D1.DAT"})) + station_start() +
                  lines({exists, ask, " ANS = y  FILENAME=T0112345.DFT" + std::string(3, '\0'),
                         newname, "OUTPUT FILENAME IS:  ABC     .DFT"}) +
                  station_rest("ABC     .DFT") + "\r\n");
  }
  {
    SCOPED_TRACE("Y, a name that exists too, then n");
    OneStation s;
    s.dir.write("T0112345.DFT", "kept");
    s.dir.write("OLD     .DFT", "kept too");
    // A blank after the Y does no harm. The new name is tested like the first one, so the question
    // comes again, and the n ends the run normally with no report and no data line read.
    RunResult r = s.run("Y \nOLD\nn\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, kNormalEnd);
    EXPECT_EQ(s.dir.read("OLD     .DFT"), "kept too");
    const std::string old_exists = " ***** ERROR *****  (TARVEN):  OUTPUT FILE (OLD     .DFT" +
                                   std::string(3, '\0') + ") EXISTS.";
    EXPECT_EQ(r.out,
              lines(echo(s.p, {"D1.DAT"})) + station_start() +
                  lines({exists, ask, " ANS = Y  FILENAME=T0112345.DFT" + std::string(3, '\0'),
                         newname, "OUTPUT FILENAME IS:  OLD     .DFT", old_exists, ask,
                         " ANS = n  FILENAME=OLD     .DFT" + std::string(3, '\0')}) +
                  "\r\n");
  }
  {
    SCOPED_TRACE("a blank before the y is no; end of input is an error");
    OneStation s;
    s.dir.write("T0112345.DFT", "kept");
    // This run has to leave the report in place: the next one asks its question only because the
    // file still exists, and then finds no answer to read.
    EXPECT_EQ(s.run(" y\n").status, 0);
    RunResult eof = s.run("");
    EXPECT_EQ(eof.status, 1);
    EXPECT_NE(eof.err.find("end of file: the console (standard input)"), std::string::npos);
    EXPECT_EQ(s.dir.read("T0112345.DFT"), "kept");
  }
}

TEST(Run, FilesThatAreMissingOrShort) {
  {
    SCOPED_TRACE("no parameter file");
    TempDir dir;
    RunResult r = run_tarven(dir, "");
    EXPECT_EQ(r.status, 1);
    // The run stops before its first console line, so even the closing line break is absent.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err,
              "tarven: cannot open file \"c:\\ZELT\\TARVEN.NL\" for reading: No such file "
              "or directory" +
                  kErrorStop);
  }
  {
    SCOPED_TRACE("the default name in the working folder");
    OneStation s;
    // On this platform a backslash and a colon are ordinary characters in a file name, so this is
    // one file in the test folder and not a path.
    s.dir.write("c:\\ZELT\\TARVEN.NL", s.p.text());
    // Called directly, because s.run() would write TARVEN.NL and name it on the command line, and
    // the default name would not be used.
    RunResult r = run_tarven(s.dir, "");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(std::filesystem::exists(s.dir.path() / "T0112345.DFT"));
  }
  {
    SCOPED_TRACE("no data file");
    OneStation s;
    std::filesystem::remove(s.dir.path() / "D1.DAT");
    RunResult r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tarven: cannot open file \"D1.DAT\" for reading: No such file or directory" +
                         kErrorStop);
    // The console ends before the report name, so the data file is opened before the report is
    // named.
    EXPECT_EQ(r.out, lines(echo(s.p, {"D1.DAT"})) + screen() +
                         lines({"EADING INPUT DATA FILE:  D1.DAT      "}) + "\r\n");
  }
  {
    SCOPED_TRACE("a station list shorter than NSTA");
    OneStation s;
    // The list still has one record. It is read station by station, so the first station is
    // finished before the missing record 2 is noticed.
    s.p.NSTA = "2";
    s.p.FILDAT = {"D1.DAT", "D1.DAT"};
    RunResult r = s.run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tarven: end of file: file \"STATIONS.LST\" has no record 2 (reading "
              "\"(I8,2(5X,I4),2(1X,F8.1),F7.0,A18)\")" +
                  kErrorStop);
    EXPECT_FALSE(s.dir.read("T0112345.DFT").empty()) << "the first station's report is kept";
  }
  {
    SCOPED_TRACE("a parameter file ending before FILHDR");
    OneStation s;
    s.p.NSTA = "3";
    std::string text = s.p.text();
    // The cut leaves the 24 records from IVAR to CUTOFF, so the next read asks for record 25.
    s.dir.write("TARVEN.NL", text.substr(0, text.find("FILDAT")));
    RunResult r = run_tarven(s.dir, "TARVEN.NL");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tarven: end of file: file \"TARVEN.NL\" has no record 25 (reading "
              "\"(7X,A30)\")" +
                  kErrorStop);
  }
}

// The station list and data files of a two-station run: station 1 holds
// the eight years of eight_years(), station 2 the years given.
void two_stations(OneStation& s, int first2, int last2, const std::vector<double>& january2) {
  // Replaces the list of the constructor; D1.DAT stays as it is. january2 must hold a value for
  // each year from first2 to last2, ten for 1940 to 1949, as the index is not checked. February is
  // January plus 4.
  s.dir.write("STATIONS.LST", station_record(12345, 1951, 1958, 52.1, 5.2, 2, "DE BILT") +
                                  station_record(777, first2, last2, 50.0, 4.0, 10, "UKKEL"));
  std::string d;
  for (int y = first2; y <= last2; ++y)
    d += data_record(
        y, {january2[y - first2], january2[y - first2] + 4, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  s.dir.write("D2.DAT", d);
  s.p.NSTA = "2";
  s.p.FILDAT = {"D1.DAT", "D2.DAT"};
}

TEST(Run, StationWithoutVarianceIsSkippedWithAnEmptyReport) {
  OneStation s;
  // The constant station comes first, so that the complete console of DE BILT after it shows that
  // the run goes on unharmed.
  s.dir.write("STATIONS.LST", station_record(555, 1951, 1958, 1, 1, 1, "FLAT") +
                                  station_record(12345, 1951, 1958, 52.1, 5.2, 2, "DE BILT"));
  std::string flat;
  for (int y = 1951; y <= 1958; ++y) flat += data_record(y, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5});
  s.dir.write("FLAT.DAT", flat);
  s.p.NSTA = "2";
  s.p.FILDAT = {"FLAT.DAT", "D1.DAT"};
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0);
  // After the SD the trail breaks off with the message: no spectrum, no run date and no frequency
  // lines for this station.
  std::vector<std::string> l =
      reading_1951_to_1958() +
      std::vector<std::string>{
          "RETURNED FROM RDDAT  - CALLING MASK",
          "RETURNED FROM MASK  - CALLING AVERAGE",
          "RETURNED FROM AVG   - CALLING SD",
          "AVG=      5.00000000",
          "RETURNED FROM SD   - CALLING PHSPC",
          "SD=  0.00000000E-01",
          " ***** ERROR ***** (TARVEN): VARIANCE TOO             SMALL; DFT NOT EVALUATED  "
          "0.00000000E-01"};
  EXPECT_EQ(r.out, lines(echo(s.p, {"FLAT.DAT", "D1.DAT"})) + screen() +
                       lines({"EADING INPUT DATA FILE:  FLAT.DAT    ",
                              "OUTPUT FILENAME IS:  T0100555.DFT"}) +
                       lines(l) + station_start() + station_rest() + "\r\n");
  // The report name is on the console before the data are read, and the file stays empty because
  // the heading is not written for a skipped station.
  EXPECT_EQ(s.dir.read("T0100555.DFT"), "");
  EXPECT_FALSE(s.dir.read("T0112345.DFT").empty());
}

TEST(Run, EachStationStartsFromTheParameterRanges) {
  // Station 1 starts in 1951 and has eight years; station 2 starts earlier
  // and ends before station 1's last year.  With NYEARS < 0 the band range
  // is clamped to each station's own NDATA / 2.
  OneStation s;
  // Ten years give 10 / 2 = 5 bands and the eight years of station 1 give 4. With IBDEND at 5, a
  // limit kept from station 1 would show as 4 in the second report.
  two_stations(s, 1940, 1949, {1, 3, 2, 5, 4, 7, 6, 9, 8, 11});
  s.p.NYEARS = "-1";
  s.p.IBDEND = "5";
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0) << r.err;
  std::string second = s.dir.read("T0100777.DFT");
  EXPECT_NE(second.find("\"(S)\" 1940-1949  ( 10 NON-MISSING"), std::string::npos) << second;
  EXPECT_NE(second.find("NO. OF FREQ. EVALUATED=\"    5"), std::string::npos) << second;
  EXPECT_NE(r.out.find("NFIRST= 1940"), std::string::npos);
  std::string first = s.dir.read("T0112345.DFT");
  EXPECT_NE(first.find("NO. OF FREQ. EVALUATED=\"    4"), std::string::npos) << first;
}

TEST(Run, SameRepeatsEveryStationForEachMonth) {
  OneStation s;
  two_stations(s, 1951, 1958, {1, 3, 2, 5, 4, 7, 6, 9});
  std::string d1;
  // January and February both vary here. The February of eight_years() is constant, so its station
  // would be skipped and its report empty, against the check below.
  for (int k = 0; k < 8; ++k) d1 += data_record(1951 + k, {10.0 + k % 3, 20.0 - k % 2});
  s.dir.write("D1.DAT", d1);
  s.p.SAME = "T";
  s.p.MLAST = "2";
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0) << r.err;
  // The two digits after the T are the month: two months and two stations make four reports.
  for (const char* name : {"T0112345.DFT", "T0100777.DFT", "T0212345.DFT", "T0200777.DFT"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(s.dir.read(name).empty());
  }
  // February of station 2 is read from its own file again, from the start.
  EXPECT_NE(s.dir.read("T0200777.DFT").find("\"FEB       TEMP\""), std::string::npos);
  // The January values add up to 37, so their mean is 4.625; February is 4 higher, 8.625.
  EXPECT_NE(s.dir.read("T0200777.DFT").find("\"MEAN = \" 8.6250000    "), std::string::npos);
  // The further pass starts at the first header record without scrolling.
  EXPECT_NE(r.out.find("OUTPUT FILENAME IS:  T0100777.DFT\r\nEADING INPUT DATA FILE:  D1.DAT"),
            std::string::npos);
}

TEST(Run, AReportThatCannotBeWrittenWholeIsAnError) {
  // A file size limit of 1 KiB (with its signal ignored, so writes fail
  // with an error instead) keeps the report from reaching the disk whole.
  OneStation s;
  s.p.IBDEND = "4";
  s.dir.write("TARVEN.NL", s.p.text());
  // The ignored signal and the size limit are both inherited through exec, so they hold for the
  // program itself. The console goes to /dev/null, where the limit does not apply, so the report
  // is what fails.
  std::string cmd = "cd '" + s.dir.path().string() +
                    "' && SOURCE_DATE_EPOCH=826034820 TZ=UTC bash -c \"trap '' XFSZ; ulimit -f 1; "
                    "exec '" TARVEN_BIN "' TARVEN.NL\" </dev/null >/dev/null 2>.stderr";
  int rc = std::system(cmd.c_str());
  // system() returns a wait status, not the exit code. Testing WIFEXITED first makes an end by a
  // signal fail the test.
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
  EXPECT_EQ(s.dir.read(".stderr"),
            "tarven: cannot write file \"T0112345.DFT\": File too large" + kErrorStop);
}

// A console that cannot be written is an error stop, told on the standard
// error stream: /dev/full takes nothing, and a file size limit of 4 KiB
// (its signal ignored, so that writes fail) cuts the trail of 301
// frequency lines (about 12 KB) while the report of no peaks stays short.
// The program's other writes to the standard output fail as clearly.
TEST(Run, AConsoleThatCannotBeWrittenIsAnError) {
  const std::string kRunStop = "\r\nExecution terminated : 0\r\n";
  struct Case {
    int line;
    std::string command;  // the shell command after the run folder's parameter file is written
    std::string err;
  } const kCases[] = {
      {__LINE__, "'" TARVEN_BIN "' TARVEN.NL >/dev/full",
       "tarven: cannot write the console (standard output): No space left on device" + kRunStop},
      {__LINE__,
       "bash -c \"trap '' XFSZ; ulimit -f 4; exec '" TARVEN_BIN "' TARVEN.NL >console.txt\"",
       "tarven: cannot write the console (standard output): File too large" + kRunStop},
      {__LINE__, "'" TARVEN_BIN "' --check TARVEN.NL >/dev/full",
       "tarven --check: cannot write the standard output: No space left on device\n"},
      {__LINE__, "'" TARVEN_BIN "' --version >/dev/full",
       "tarven: cannot write the standard output: No space left on device\n"},
      {__LINE__, "'" TARVEN_BIN "' --help >/dev/full",
       "tarven: cannot write the standard output: No space left on device\n"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    OneStation s;
    s.p.IBDEND = "4";
    // From band 1 to band 4 in steps of 1/100 there are 3 * 100 + 1 = 301 frequencies, one console
    // line each.
    s.p.IBDINT = "100";
    s.p.FULL = "F";
    // R-square is at most 1, so no peak reaches this cutoff and the report holds no rows.
    s.p.CUTOFF = "2.0";
    s.p.TREF = "1900";  // a finding of the check: no decimal point
    s.dir.write("TARVEN.NL", s.p.text());
    const std::string cmd = "cd '" + s.dir.path().string() +
                            "' && SOURCE_DATE_EPOCH=826034820 TZ=UTC " + c.command +
                            " </dev/null 2>.stderr";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
    // A run adds the stop text to its message, while --check, --version and --help end with a bare
    // line feed. The exit status is 1 in both groups.
    EXPECT_EQ(s.dir.read(".stderr"), c.err);
  }
}

TEST(Run, BareLineFeedParameterFile) {
  OneStation s;
  s.p.eol = "\n";
  RunResult r = s.run();
  EXPECT_EQ(r.status, 0);
  // The line ends of the parameter file do not reach the console, which keeps CR LF and the bytes
  // of the first test.
  EXPECT_EQ(r.out, lines(echo(s.p, {"D1.DAT"})) + station_start() + station_rest() + "\r\n");
}

TEST(Run, CommandLine) {
  TempDir dir;
  RunResult help = run_tarven(dir, "--help");
  EXPECT_EQ(help.status, 0);
  // rfind with position 0 can match only at the start, so this tests for a prefix without
  // searching the rest of the help.
  EXPECT_EQ(help.out.rfind(
                "usage: tarven [--csv] [--plot] [--summary FILE] [--large] [PARAMETER-FILE]", 0),
            0u);
  RunResult bad = run_tarven(dir, "--frobnicate");
  // A wrong command line gives 2, where a run that stops on an error gives 1.
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.err.rfind("tarven: unknown option \"--frobnicate\"\n\nusage: tarven", 0), 0u);
  EXPECT_EQ(run_tarven(dir, "A.NL B.NL").status, 2);
}

// Both programs name themselves, the project's version and the commit they
// were built from, and nothing else.
TEST(Run, VersionOfEveryProgram) {
  TempDir dir;
  for (const char* program : {TARVEN_BIN, TARVEN_NETWORK_BIN}) {
    SCOPED_TRACE(program);
    // The expected name comes from the path of the built file, so renaming a program changes the
    // text it has to print.
    const std::string name = std::filesystem::path(program).filename().string();
    // The shell opens this file for the redirection, so it has to exist before the command runs.
    dir.write(".stdin", "");
    const std::string cmd = "cd '" + dir.path().string() + "' && '" + program +
                            "' --version <.stdin >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
    const std::string out = dir.read(".stdout");
    const std::string head = name + " " TARVEN_VERSION " (commit ";
    EXPECT_EQ(out.rfind(head, 0), 0u) << out;
    // More than two characters after the head means at least one for the commit before the closing
    // ")" and line feed. Ending the test here also keeps the substr below within the text.
    ASSERT_GT(out.size(), head.size() + 2) << out;
    EXPECT_EQ(out.substr(out.size() - 2), ")\n") << out;
    // The first line feed is also the last character, so the output is a single line.
    EXPECT_EQ(out.find('\n'), out.size() - 1) << out;
    EXPECT_EQ(dir.read(".stderr"), "");
  }
}

}  // namespace
}  // namespace tarven::tests
