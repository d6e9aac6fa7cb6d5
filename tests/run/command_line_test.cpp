// The command line of tarven read by its table of options, its generated
// help, and the exit status of a bad command line of every program.
#include "run/command_line.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>

#include "command_words.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

// What a command line asks of a run, in a line.
std::string run_asked(const CommandLine& c) {
  const ExtraOutputs& e = c.extras;
  return "file=" + c.parameter_file + (e.csv ? " csv" : "") + (e.plot ? " plot" : "") +
         " axis=" + std::to_string(int(e.plot_axis)) +
         " scale=" + std::to_string(int(e.plot_r_square)) +
         " format=" + std::to_string(int(e.plot_format)) + " summary=" + e.summary +
         (e.red_noise ? " red-noise" : "") + " mc=" + std::to_string(e.monte_carlo) +
         " seed=" + std::to_string(e.seed) + (e.overview ? " overview" : "") +
         (c.limits.values == large_station_limits().values ? " large" : "") +
         (c.check ? " check" : "") + (e.fdr ? " fdr" : "") +
         (e.preparation.any() ? " prepared=" + preparation_name(e.preparation) : "") +
         (e.out.empty() ? "" : " out=" + e.out);
}

// Reads the arguments; what they ask of a run, or the exit status and the
// message.
std::string outcome(const std::string& args) {
  CommandWords words("tarven", args);
  CommandLine c;
  CommandLineFault fault;
  const int status = parse_command_line(words.argc(), words.argv(), c, fault);
  if (status == -1) return run_asked(c);
  return std::to_string(status) + ": " + fault.message;
}

TEST(CommandLine, EveryValueAfterABlankOrAnEqualsSign) {
  // Each option that takes a value, with a value and the options it goes
  // with, and what the run is then asked (the enumerators' places: the
  // period axis 2, the log scale 1, png 1).
  struct Case {
    std::string option, value, with, asked;
  } const kExpect[] = {
      {"--summary", "s.csv", "",
       "file=c:\\ZELT\\TARVEN.NL axis=0 scale=0 format=0 summary=s.csv "
       "mc=0 seed=1"},
      {"--monte-carlo", "17", "--csv",
       "file=c:\\ZELT\\TARVEN.NL csv axis=0 scale=0 format=0 "
       "summary= red-noise mc=17 seed=1"},
      {"--seed", "18446744073709551615", "--csv --monte-carlo 3",
       "file=c:\\ZELT\\TARVEN.NL csv axis=0 scale=0 format=0 summary= red-noise mc=3 "
       "seed=18446744073709551615"},
      {"--plot-axis", "period", "--plot",
       "file=c:\\ZELT\\TARVEN.NL plot axis=2 scale=0 format=0 "
       "summary= mc=0 seed=1"},
      {"--plot-r-square", "log", "--plot",
       "file=c:\\ZELT\\TARVEN.NL plot axis=0 scale=1 "
       "format=0 summary= mc=0 seed=1"},
      {"--plot-format", "png", "--plot",
       "file=c:\\ZELT\\TARVEN.NL plot axis=0 scale=0 format=1 "
       "summary= mc=0 seed=1"},
      {"--detrend", "quadratic", "--anomalies",
       "file=c:\\ZELT\\TARVEN.NL axis=0 scale=0 format=0 summary= mc=0 seed=1 "
       "prepared=anomalies+quadratic"},
      {"--out", "o/", "--summary s.csv",
       "file=c:\\ZELT\\TARVEN.NL axis=0 scale=0 format=0 summary=o/s.csv mc=0 seed=1 out=o"},
      {"--check", "A.NL", "--large",
       "file=A.NL axis=0 scale=0 format=0 summary= mc=0 seed=1 "
       "large check"},
  };
  std::set<std::string> covered;
  for (const Case& c : kExpect) {
    covered.insert(c.option);
    SCOPED_TRACE(c.option);
    EXPECT_EQ(outcome(c.with + " " + c.option + " " + c.value), c.asked);
    EXPECT_EQ(outcome(c.with + " " + c.option + "=" + c.value), c.asked);
  }
  CommandLine c;
  std::string check_file;
  for (const OptionRow& row : command_line_options(c, check_file).rows) {
    if (row.takes != OptionValue::none) {
      EXPECT_EQ(covered.count(row.name), 1u) << row.name;
    }
  }
}

TEST(CommandLine, WhatTheTableRefuses) {
  // The messages of the cross-option checks and of values that do not read
  // are in the tests of the options' outputs; these are the table's own.
  struct Case {
    int line;
    std::string args, outcome;
  } const kExpect[] = {
      {__LINE__, "--csv=yes", "2: option --csv takes no value, not \"--csv=yes\""},
      {__LINE__, "--large=1 A.NL", "2: option --large takes no value, not \"--large=1\""},
      {__LINE__, "--csv --csv", "2: option --csv given more than once"},
      {__LINE__, "--large A.NL --large", "2: option --large given more than once"},
      {__LINE__, "--check=A.NL --check", "2: option --check given more than once"},
      {__LINE__, "--csv --summary -s.csv", "2: option --summary needs a file name"},
      {__LINE__, "--csv --seed -1 --monte-carlo 2", "2: option --seed needs a seed"},
      {__LINE__, "--plot --plot-format", "2: option --plot-format needs svg, png or pdf"},
      {__LINE__, "-x", "2: unknown option \"-x\""},
      {__LINE__, "--csv --frobnicate=12", "2: unknown option \"--frobnicate=12\""},
      // "-" alone is a value, and a parameter file.
      {__LINE__, "--summary - -", "file=- axis=0 scale=0 format=0 summary=- mc=0 seed=1"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.args);
    EXPECT_EQ(outcome(c.args), c.outcome);
  }
}

TEST(CommandLine, HelpListsEveryOptionOfTheTable) {
  TempDir dir;
  const RunResult help = run_tarven(dir, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage_text());
  CommandLine c;
  std::string check_file;
  const OptionTable table = command_line_options(c, check_file);
  EXPECT_GE(table.rows.size(), 14u);
  for (const OptionRow& row : table.rows) {
    SCOPED_TRACE(row.name);
    const std::string label =
        "\n" + row.name + (row.value_name.empty() ? "" : " " + row.value_name);
    const std::size_t at = help.out.find(label);
    ASSERT_NE(at, std::string::npos);
    EXPECT_TRUE(help.out[at + label.size()] == ' ' || help.out[at + label.size()] == '\n');
    // The help's first words follow.
    EXPECT_NE(help.out.find(row.help.substr(0, row.help.find(' ')), at + label.size()),
              std::string::npos);
  }
}

// Every program exits with status 2 for a command line it does not take,
// after the reason and its usage on the standard error stream, and writes
// nothing.
TEST(CommandLine, EveryProgramExitsTwoForABadCommandLine) {
  struct Case {
    int line;
    std::string command, first_line;
  } const kExpect[] = {
      {__LINE__, "'" TARVEN_BIN "' --frobnicate", "tarven: unknown option \"--frobnicate\""},
      {__LINE__, "'" TARVEN_BIN "' --csv=1 A.NL",
       "tarven: option --csv takes no value, not "
       "\"--csv=1\""},
      {__LINE__, "'" TARVEN_BIN "' --seed 2 A.NL", "tarven: option --seed needs --monte-carlo"},
      {__LINE__, "'" TARVEN_NETWORK_BIN "' --frobnicate",
       "tarven-network: unknown argument \"--frobnicate\""},
      {__LINE__, "'" TARVEN_NETWORK_BIN "' --params p --stations s --data d",
       "tarven-network: --out DIR is needed"},
      {__LINE__, "'" TARVEN_NETWORK_BIN "' --out=o --params p --stations s --data d --seed 3",
       "tarven-network: tarven refuses the shards' options: option --seed needs --monte-carlo"},
      {__LINE__, "'" TARVEN_IMPORT_BIN "' csv a.csv --frobnicate",
       "tarven-import: unknown option \"--frobnicate\" for csv"},
      {__LINE__, "'" TARVEN_IMPORT_BIN "' xls a.xls --out run",
       "tarven-import: unknown format \"xls\" (csv, ghcnm or netcdf)"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    const std::string cmd =
        "cd '" + dir.path().string() + "' && " + c.command + " </dev/null >.stdout 2>.stderr";
    const int rc = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 2) << rc;
    const std::string err = dir.read(".stderr");
    EXPECT_EQ(err.substr(0, err.find('\n')), c.first_line);
    EXPECT_NE(err.find("\n\nusage: "), std::string::npos) << err;
    EXPECT_EQ(dir.read(".stdout"), "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2)
        << "no file but the two streams";
  }
}

}  // namespace
}  // namespace tarven::tests
