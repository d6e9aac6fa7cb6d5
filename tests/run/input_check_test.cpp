// The input check (tarven --check) of the parameter file: every likely
// mistake of its records is found and named by file, record and setting;
// good inputs and the shipped examples pass clean; the check writes nothing,
// a plain run of the same folder runs as before, and its command line.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "input_check_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

TEST(InputCheck, GoodInputsPassCleanAndRun) {
  TempDir dir;
  RunResult r = run_folder(dir, good_folder(), "--check TARVEN.NL");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, kClean);
  RunResult run = run_tarven(dir, "TARVEN.NL");
  EXPECT_EQ(run.status, 0) << run.err;
}

TEST(InputCheck, EveryMistakeOfTheParameterFileIsFoundAndNamed) {
  const Mistake kMistakes[] = {
      // The parameter file's columns: NFIRST one column right reads columns
      // 8-12 "  195" and leaves the "1" in column 13 (the narrowing to the
      // station's first year 1951 hides it from the series).
      {__LINE__,
       "NFIRST one column too far right",
       [](Folder& f) { f.p.NFIRST = "  1951"; },
       "TARVEN.NL",
       "record 9 (NFIRST)",
       {"\"  195\" is read from columns 8-12 but column 13 holds \"1\"", "reads as 195",
        "(1951 if moved 1 column to the left)", "fix: write the value within columns 8-12"},
       1},
      // A real field F6.4 without a point: 1900 x 10^-4 = 0.19, 5 x 10^-4 = 0.0005.
      {__LINE__,
       "TREF without a decimal point",
       [](Folder& f) { f.p.TREF = "1900"; },
       "TARVEN.NL",
       "record 21 (TREF)",
       {"\"1900\" has no decimal point and reads as 0.19", "write \"1900.\""},
       1},
      {__LINE__,
       "CUTOFF without a decimal point",
       [](Folder& f) { f.p.CUTOFF = "5"; },
       "TARVEN.NL",
       "record 24 (CUTOFF)",
       {"reads as 0.0005", "write \"5.\""},
       1},
      // A text of 11 characters in the 8 columns 8-15.
      {__LINE__,
       "a unit text too long",
       [](Folder& f) { f.p.VUNITS = "DEG CELSIUS"; },
       "TARVEN.NL",
       "record 2 (VUNITS)",
       {"columns 16-18 hold \"IUS\"", "reads as \"DEG CELS\"", "shorten the text"},
       1},
      {__LINE__,
       "a logical value one column past its field",
       [](Folder& f) { f.p.LONG = "     T"; },
       "TARVEN.NL",
       "record 22 (LONG)",
       {"column 13 holds \"T\"", "cannot read \"     \" as a logical value",
        "(T if moved 1 column to the left)"},
       1},
      {__LINE__,
       "letters in an integer field",
       [](Folder& f) { f.p.NYEARS = "8a"; },
       "TARVEN.NL",
       "record 18 (NYEARS)",
       {"cannot read \"8a\" as an integer"},
       1},
      // The run stops at a value it refuses.
      {__LINE__,
       "a variable code outside 1-7",
       [](Folder& f) { f.p.IVAR = "8"; },
       "TARVEN.NL",
       "record 1 (IVAR)",
       {"IVAR is 8, not a variable code 1-7"},
       1},
      {__LINE__,
       "a month outside 1-12",
       [](Folder& f) { f.p.MONTH = "13"; },
       "TARVEN.NL",
       "record 8 (MONTH)",
       {"MONTH is 13"},
       1},
      {__LINE__,
       "NQ zero",
       [](Folder& f) { f.p.NQ = "0"; },
       "TARVEN.NL",
       "record 5 (NQ)",
       {"NQ is 0"},
       1},
      {__LINE__,
       "no frequency per band",
       [](Folder& f) { f.p.IBDINT = "0"; },
       "TARVEN.NL",
       "record 16 (IBDINT)",
       {"IBDINT is 0"},
       1},
      // NFIRST after NLAST: and no record of the data file reaches 1980.
      {__LINE__,
       "NFIRST after NLAST",
       [](Folder& f) { f.p.NFIRST = "1980"; },
       "TARVEN.NL",
       "record 9 (NFIRST)",
       {"NFIRST 1980 is after NLAST 1970"},
       2},
      // The station count against the name records.
      {__LINE__,
       "NSTA larger than the names given",
       [](Folder& f) { f.p.NSTA = "2"; },
       "TARVEN.NL",
       "record 12 (NSTA)",
       {"NSTA is 2 but record 25 holds 1 data file name before the station list name (record 26)",
        "set NSTA to 1"},
       1},
      {__LINE__,
       "NSTA smaller than the names given",
       [](Folder& f) {
         f.p.FILDAT = {"D1.DAT", "D2.DAT"};
         f.files["D2.DAT"] = f.files["D1.DAT"];
         f.files["STATIONS.LST"] += station_record(777, 1951, 1970, 50.0, 4.0, 10, "UKKEL");
       },
       "TARVEN.NL",
       "record 12 (NSTA)",
       {"NSTA is 1 but records 25-26 hold 2 data file names",
        "the run takes record 26 as the station list name"},
       1},
      {__LINE__,
       "the parameter file ending in the settings",
       [](Folder& f) { f.files["TARVEN.NL"] = first_records(f.p.text(), 20); },
       "TARVEN.NL",
       "record 21 (TREF)",
       {"the file ends after record 20"},
       1},
      {__LINE__,
       "the parameter file ending after the settings",
       [](Folder& f) { f.files["TARVEN.NL"] = first_records(f.p.text(), 24); },
       "TARVEN.NL",
       "record 25 (FILHDR)",
       {"ends after the 24 settings"},
       1},
      // File names: cut to 12 characters, starting with a blank, missing.
      {__LINE__,
       "a data file name of 16 characters",
       [](Folder& f) { f.p.FILDAT = {"LONGERNAME01.DAT"}; },
       "TARVEN.NL",
       "record 25 (FILDAT 1)",
       {"columns 20-23 hold \".DAT\"", "the run opens the file \"LONGERNAME01\""},
       2},
      {__LINE__,
       "a data file name starting with a blank",
       [](Folder& f) { f.p.FILDAT = {" D1.DAT"}; },
       "TARVEN.NL",
       "record 25 (FILDAT 1)",
       {"the name starts with a blank", "the run opens the file \" D1.DAT\""},
       2},
      {__LINE__,
       "a data file that does not exist",
       [](Folder& f) { f.p.FILDAT = {"NOPE.DAT"}; },
       "TARVEN.NL",
       "record 25 (FILDAT 1)",
       {"cannot open file \"NOPE.DAT\" for reading: No such file or directory"},
       1},
      {__LINE__,
       "a station list that does not exist",
       [](Folder& f) { f.p.FILHDR = "NOPE.LST"; },
       "TARVEN.NL",
       "record 26 (FILHDR)",
       {"cannot open file \"NOPE.LST\" for reading"},
       1},
  };
  expect_found(kMistakes);
}

TEST(InputCheck, TwoMistakesAreBothListedInFileOrder) {
  Folder f = good_folder();
  f.p.TREF = "1900";
  f.files["D1.DAT"] = data_years(1951, 1965);
  TempDir dir;
  RunResult r = run_folder(dir, f, "--check TARVEN.NL");
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> lines = lines_of(r.out);
  ASSERT_EQ(lines.size(), 2u) << r.out;
  EXPECT_EQ(lines[0].rfind("TARVEN.NL, record 21 (TREF): ", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("D1.DAT, record 15 (station 12345): ", 0), 0u) << lines[1];
  EXPECT_EQ(r.err, "tarven --check: 2 findings in the inputs of TARVEN.NL\n");
}

TEST(InputCheck, ShippedExamplesPassClean) {
  for (const char* example : {"temperature", "precipitation", "all_months"}) {
    SCOPED_TRACE(example);
    TempDir dir;
    for (const auto& e : fs::directory_iterator(fs::path(TARVEN_SOURCE_DIR) / "examples" / example))
      if (e.is_regular_file()) fs::copy_file(e.path(), dir.path() / e.path().filename());
    // A series of all months carries its seasonal cycle: the check names
    // it, and passes clean with the option that removes it.
    const bool all_months = std::string(example) == "all_months";
    RunResult r =
        run_tarven(dir, all_months ? "--check --anomalies TARVEN.NL" : "--check TARVEN.NL");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, kClean);
    if (all_months) {
      r = run_tarven(dir, "--check TARVEN.NL");
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out,
                "M1.DAT, records 1-30 (station 6344): the seasonal cycle (each calendar month's "
                "mean) takes 96.6% of the variance of the values the run takes: it dominates the "
                "periodogram's annual bands and the AR(1) persistence; fix: run with --anomalies "
                "to remove each calendar month's mean first\n");
    }
  }
}

// The names of the files in dir.
std::set<std::string> files_in(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path())) names.insert(e.path().filename());
  return names;
}

TEST(InputCheck, WritesNothingAndAPlainRunOfTheSameFolderStillRuns) {
  Folder f = good_folder();
  f.p.TREF = "1900";  // reads as 0.19: a mistake the run does not stop at
  TempDir dir;
  run_folder(dir, f, "--version");
  const std::set<std::string> before = files_in(dir);
  RunResult check = run_tarven(dir, "--check TARVEN.NL");
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(files_in(dir), before);
  // Nothing of the console trail: one line per finding, no carriage return.
  EXPECT_EQ(check.out.find('\r'), std::string::npos) << check.out;
  EXPECT_EQ(lines_of(check.out).size(), 1u) << check.out;

  RunResult run = run_tarven(dir, "TARVEN.NL");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "\r\nExecution terminated : END TARVEN2 PROGRAM\r\n");
  EXPECT_EQ(dir.read("T0112345.DFT").rfind("   12345     1951     1970     52.1", 0), 0u);
}

TEST(InputCheck, AParameterFileThatCannotBeReadGivesTheRecordLayersMessage) {
  TempDir dir;
  RunResult r = run_tarven(dir, "--check NOPE.NL");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "tarven: cannot open file \"NOPE.NL\" for reading: No such file or directory\n");
}

TEST(InputCheck, CommandLine) {
  struct Case {
    int line;
    std::string args;
    std::string error;  // the message before the usage text
  } const kCases[] = {
      {__LINE__, "--check", "tarven: option --check needs a parameter file"},
      {__LINE__, "--check=", "tarven: option --check needs a parameter file"},
      {__LINE__, "--check A.NL B.NL", "tarven: more than one parameter file given"},
      {__LINE__, "--check A.NL --csv",
       "tarven: option --check runs nothing: it takes no --csv, --plot, --summary, --red-noise "
       "or --monte-carlo"},
      {__LINE__, "--monte-carlo 5 --check A.NL",
       "tarven: option --check runs nothing: it takes no --csv, --plot, --summary, --red-noise "
       "or --monte-carlo"},
      {__LINE__, "--check A.NL --red-noise",
       "tarven: option --check runs nothing: it takes no --csv, --plot, --summary, --red-noise "
       "or --monte-carlo"},
      {__LINE__, "--check A.NL --check B.NL", "tarven: option --check given more than once"},
      {__LINE__, "--check --large", "tarven: option --check needs a parameter file"},
      {__LINE__, "--large --check A.NL B.NL", "tarven: more than one parameter file given"},
  };
  TempDir dir;
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.args);
    RunResult r = run_tarven(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind(c.error + "\n\nusage: tarven", 0), 0u) << r.err;
  }
  RunResult help = run_tarven(dir, "--help");
  EXPECT_NE(help.out.find("\n--check FILE    "), std::string::npos) << help.out;
  // The check of a folder given with --check=FILE.
  Folder f = good_folder();
  f.p.TREF = "1900";
  RunResult r = run_folder(dir, f, "--check=TARVEN.NL");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out.rfind("TARVEN.NL, record 21 (TREF): ", 0), 0u) << r.out;
}

// The check reads as the run with the same options, wherever --check and
// --large stand: a station of 101 years of all months (1212 values) and a
// grid of 9 x 1500 + 1 = 13501 frequencies pass the limits of --large
// (120000 values, 1000000 frequencies) and stop a run without it.
TEST(InputCheck, ReadsAsTheRunWithTheSameOptionsInAnyOrder) {
  struct Station {
    const char* what;
    std::function<void(Folder&)> change;
    std::string finding;  // what the check says without --large
  } const kStations[] = {
      {"1212 values",
       [](Folder& f) {
         f.p.LONG = "T";
         f.p.NLAST = "2051";
         f.files["STATIONS.LST"] = station_record(12345, 1951, 2051, 52.1, 5.2, 2, "DE BILT");
         f.files["D1.DAT"] = data_years(1951, 2051);
       },
       "D1.DAT, record 101 (station 12345): the run takes at most 1200 values per station and "
       "year 2051 would pass the limit: the run stops with MORE THAN 1200 VALUES; fix: narrow "
       "NFIRST-NLAST to at most 100 years, or analyse one month (LONG = F), or run with "
       "--large"},
      {"13501 frequencies",
       [](Folder& f) {
         f.p.NYEARS = "-1";
         f.p.IBDINT = "1500";
       },
       "D1.DAT, records 1-20 (station 12345): the band grid of this station has 13501 "
       "frequencies (bands 1-10, IBDINT 1500 per band), more than the 12000 the run takes: the "
       "run stops with MORE THAN 12000 FREQUENCIES; fix: lower IBDEND or IBDINT, or run with "
       "--large"},
  };
  const char* const kLargeOrders[] = {
      "--check --large TARVEN.NL", "--large --check TARVEN.NL", "--check TARVEN.NL --large",
      "TARVEN.NL --check --large", "--check=TARVEN.NL --large", "--large --check=TARVEN.NL",
      "TARVEN.NL --large --check",
  };
  for (const Station& s : kStations) {
    SCOPED_TRACE(s.what);
    Folder f = good_folder();
    s.change(f);
    TempDir dir;
    // The fixture's months are a fixed ramp, a seasonal cycle the check
    // lists unless the run removes it.
    const std::string removed = f.p.LONG == "T" ? " --anomalies" : "";
    for (const char* args : {"--check TARVEN.NL", "TARVEN.NL --check"}) {
      SCOPED_TRACE(args);
      RunResult r = run_folder(dir, f, args + removed);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, s.finding + "\n");
      EXPECT_EQ(r.err, "tarven --check: 1 finding in the inputs of TARVEN.NL\n");
    }
    for (const char* args : kLargeOrders) {
      SCOPED_TRACE(args);
      RunResult r = run_folder(dir, f, args + removed);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, kClean);
    }
    // The runs agree: without --large the run stops, with it the run ends.
    EXPECT_EQ(run_tarven(dir, "TARVEN.NL").status, 1);
    TempDir large_run;
    RunResult large = run_folder(large_run, f, "--large TARVEN.NL");
    EXPECT_EQ(large.status, 0) << large.err;
  }
}

}  // namespace
}  // namespace tarven::tests
