// The network command's options read by its table, and its generated help.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "command_words.h"
#include "network/plan/options.h"
#include "network/plan/shard_options.h"

namespace tarven::tests {
namespace {

// What the options ask for, in a line.
std::string asked(const network::Options& o) {
  // Strings and numbers are printed even when not given, as an empty text or 0, while a flag adds
  // its word only when set. A flag set by mistake therefore breaks the comparison as surely as one
  // that is missing.
  std::string line = "params=" + o.params + " stations=" + o.stations + " data=" + o.data +
                     " out=" + o.out + " shard-size=" + std::to_string(o.shard_size) +
                     " jobs=" + std::to_string(o.jobs) + (o.slurm ? " slurm" : "") +
                     (o.wait ? " wait" : "") + (o.resume ? " resume" : "") +
                     (o.dry_run ? " dry-run" : "") + (o.large ? " large" : "") +
                     (o.overview ? " overview" : "") + (o.netcdf ? " netcdf" : "") + " sbatch=";
  // A semicolon closes each argument, so the text shows where one ends: "--seed;7;" is two
  // arguments, "--seed=7;" is one.
  for (const std::string& a : o.sbatch_args) line += a + ";";
  line += " shards=";
  for (const std::string& a : o.shard_options) line += a + ";";
  return line;
}

// Reads the arguments; what they ask for, or the message.
std::string outcome(const std::string& args) {
  CommandWords words("tarven-network", args);
  network::Options o;
  std::string error;
  // Message and result come back through the same string, so a case expecting success that is
  // refused fails with the parser's own message in view.
  if (!network::parse_options(words.argc(), words.argv(), o, error)) return error;
  return asked(o);
}

// The blank at the end lets a case append its options directly. A case that gives one of these
// three itself must spell out the other two instead, since a repeat is refused.
const std::string kInputs = "--params t --stations s --data d ";

TEST(NetworkOptions, EveryValueAfterABlankOrAnEqualsSign) {
  // Each option of the network that takes a value, its value, the options
  // it goes with and what is then asked; the options given through to the
  // shards as written.
  struct Case {
    // The words of "with" go before the option on the command line, which is why the option under
    // test ends the shards= list in the expected text.
    std::string option, value, with, asked;
  } const kExpect[] = {
      {"--params", "p.nl", "--out o --stations s --data d",
       "params=p.nl stations=s data=d out=o shard-size=0 jobs=0 sbatch= shards="},
      {"--stations", "l", "--out o --params t --data d",
       "params=t stations=l data=d out=o shard-size=0 jobs=0 sbatch= shards="},
      {"--data", "f", "--out o --params t --stations s",
       "params=t stations=s data=f out=o shard-size=0 jobs=0 sbatch= shards="},
      {"--out", "-", kInputs,
       "params=t stations=s data=d out=- shard-size=0 jobs=0 sbatch= shards="},
      {"--shard-size", "350", kInputs + "--out o",
       "params=t stations=s data=d out=o shard-size=350 jobs=0 sbatch= shards="},
      {"--jobs", "4096", kInputs + "--out o",
       "params=t stations=s data=d out=o shard-size=0 jobs=4096 sbatch= shards="},
      {"--sbatch-arg", "--time=10", kInputs + "--out o --slurm",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 slurm sbatch=--time=10; shards="},
      {"--monte-carlo", "5", kInputs + "--out o --red-noise --csv",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 sbatch= shards=--red-noise;--csv;"
       "--monte-carlo;5;"},
      {"--seed", "7", kInputs + "--out o --red-noise --csv --monte-carlo=5",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 sbatch= shards=--red-noise;--csv;"
       "--monte-carlo=5;--seed;7;"},
      {"--plot-axis", "period", kInputs + "--out o --plot",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 overview sbatch= shards=--plot;"
       "--plot-axis;period;"},
      {"--plot-r-square", "log", kInputs + "--out o --plot",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 overview sbatch= shards=--plot;"
       "--plot-r-square;log;"},
      {"--plot-format", "png", kInputs + "--out o --plot",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 overview sbatch= shards=--plot;"
       "--plot-format;png;"},
      {"--detrend", "linear", kInputs + "--out o --anomalies",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 sbatch= shards=--anomalies;"
       "--detrend;linear;"},
  };
  // Filled from the cases and held against the table at the end, so a new option that takes a
  // value fails here until it has a case.
  std::set<std::string> covered;
  for (const Case& c : kExpect) {
    covered.insert(c.option);
    SCOPED_TRACE(c.option);
    EXPECT_EQ(outcome(c.with + " " + c.option + " " + c.value), c.asked);
    // The same value joined; a shard's option is given through as written.
    std::string joined = c.asked;
    // Only an option passed on to the shards leaves this pair in the text: "--detrend;linear;"
    // becomes "--detrend=linear;". For one the network keeps, such as --jobs, the pair is absent
    // and both spellings must give the same text.
    const std::string apart = c.option + ";" + c.value + ";";
    // Without this test, replace() would be given npos and throw.
    if (joined.find(apart) != std::string::npos)
      joined.replace(joined.find(apart), apart.size(), c.option + "=" + c.value + ";");
    // For --sbatch-arg the value has an equals sign of its own: "--sbatch-arg=--time=10" must
    // split at the first one and leave "--time=10".
    EXPECT_EQ(outcome(c.with + " " + c.option + "=" + c.value), joined);
  }
  network::Options o;
  for (const OptionRow& row : network::network_options(o).rows) {
    // Options without a value have no two spellings to compare, so they need no case above.
    if (row.takes != OptionValue::none) {
      EXPECT_EQ(covered.count(row.name), 1u) << row.name;
    }
  }
}

// The first case is the one accepted: --sbatch-arg may repeat, keeps its order and takes a value
// that starts with a dash, whereas --out followed by --resume counts as having no value. The
// others must give exactly the message shown, so rewording one in the parser means changing it
// here too.
TEST(NetworkOptions, WhatTheTableRefusesAndWhatRepeats) {
  struct Case {
    // The source line of the case, put in the trace so that a failure points to its row.
    int line;
    std::string args, outcome;
  } const kExpect[] = {
      {__LINE__, kInputs + "--out o --slurm --sbatch-arg -p --sbatch-arg=--time=10",
       "params=t stations=s data=d out=o shard-size=0 jobs=0 slurm sbatch=-p;--time=10; shards="},
      {__LINE__, kInputs + "--out o --out p", "--out given more than once"},
      {__LINE__, kInputs + "--out o --jobs 2 --jobs=2", "--jobs given more than once"},
      {__LINE__, kInputs + "--out o --resume --resume", "--resume given more than once"},
      {__LINE__, kInputs + "--out o --slurm=yes", "--slurm takes no value, not \"--slurm=yes\""},
      {__LINE__, kInputs + "--out o --csv=1", "--csv takes no value, not \"--csv=1\""},
      {__LINE__, kInputs + "--out", "--out needs a value"},
      {__LINE__, kInputs + "--out=", "--out needs a value"},
      {__LINE__, kInputs + "--out --resume", "--out needs a value"},
      {__LINE__, kInputs + "--out o --sbatch-arg", "--sbatch-arg needs a value"},
      {__LINE__, kInputs + "--out o --jobs=0",
       "--jobs takes a whole number from 1 to 4096, not "
       "\"0\""},
      {__LINE__, kInputs + "--out o --shard-size 351",
       "--shard-size takes a whole number from 1 to 350, not \"351\""},
      {__LINE__, kInputs + "--out o --jobs +4",
       "--jobs takes a whole number from 1 to 4096, not "
       "\"+4\""},
      {__LINE__, kInputs + "--out o extra", "unknown argument \"extra\""},
      {__LINE__, kInputs + "--out o --params=x", "--params given more than once"},
      {__LINE__, kInputs + "--out o --frob=1", "unknown argument \"--frob=1\""},
      {__LINE__, kInputs + "--out o --wait", "--wait and --sbatch-arg go with --slurm"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.args);
    EXPECT_EQ(outcome(c.args), c.outcome);
  }
}

TEST(NetworkOptions, HelpListsEveryOptionOfTheTableAndEveryShardOption) {
  const std::string& help = network::help_text();
  network::Options o;
  const OptionTable table = network::network_options(o);
  // The shards' options must be rows of the same table, which lets the loop below check their help
  // as well.
  for (const network::ShardOption& so : network::kShardOptions)
    EXPECT_NE(table.find(so.name), nullptr) << so.name;
  for (const OptionRow& row : table.rows) {
    SCOPED_TRACE(row.name);
    // The line break in front ties the match to the start of a help line, so a mention of the
    // option within a sentence does not count.
    const std::string label =
        "\n" + row.name + (row.value_name.empty() ? "" : " " + row.value_name);
    const std::size_t at = help.find(label);
    // Stops the test here, because the next check uses the position as an index.
    ASSERT_NE(at, std::string::npos);
    // Rules out a longer name: "--plot" also matches the start of "--plot-axis". Only the first
    // match is looked at, so the shorter name has to come first in the help.
    EXPECT_TRUE(help[at + label.size()] == ' ' || help[at + label.size()] == '\n');
  }
  // Searching backwards from position 0 can match only at the very start, so this asks that the
  // usage text begins with these words.
  EXPECT_EQ(network::usage_text().rfind("usage: tarven-network --params TEMPLATE", 0), 0u);
  // The line break inside the phrase fixes where the help wraps, so refilling that paragraph
  // changes this check.
  EXPECT_NE(help.find("2 for a bad command\nline.\n"), std::string::npos);
}

}  // namespace
}  // namespace tarven::tests
