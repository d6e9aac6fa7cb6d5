// The import's command line read by the table of its format, and its
// generated help.
#include "import/command/import_command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "command_words.h"

namespace tarven::tests {
namespace {

using import::ImportCommand;

// What the command asks for, in a line.
std::string asked(const ImportCommand& c) {
  // Every list item is closed with a semicolon, so the text shows where items end and how many
  // there are: two codes give "missing=-99;-99.9;".
  std::string line = c.format + " files=";
  for (const std::string& f : c.files) line += f + ";";
  // The variable appears as its number: 1 when --variable is absent, 5 for "pres" in the cases
  // below.
  line += " out=" + c.request.out + " ivar=" + std::to_string(c.request.IVAR) + " missing=";
  for (const std::string& m : c.missing) line += m + ";";
  line += " set=";
  for (const auto& [name, value] : c.request.settings) line += name + "=" + value + ";";
  // Only the options of the chosen format are added, so the expected texts stay free of the other
  // formats' fields. A new option must be added here, or its cases cannot see whether it was
  // stored.
  if (c.format == "csv")
    line += " stations=" + c.csv.stations_file +
            " layout=" + (c.csv.layout == import::CsvLayout::wide ? "wide" : "long") +
            " id=" + (c.csv.station_id ? std::to_string(*c.csv.station_id) : "") +
            (c.csv.month_names.empty()
                 ? ""
                 : " months=" + c.csv.month_names.front() + ".." + c.csv.month_names.back());
  if (c.format == "ghcnm")
    line += " inventory=" + c.ghcnm.inventory + (c.ghcnm.keep_flagged ? " keep-flagged" : "") +
            " element=" + c.ghcnm.element;
  if (c.format == "netcdf")
    line += " var=" + c.netcdf.variable + " lat=" + c.netcdf.latitude +
            " lon=" + c.netcdf.longitude + " time=" + c.netcdf.time;
  return line;
}

// Reads the arguments; what they ask for, or the message.
std::string outcome(const std::string& args) {
  // The words are split at blanks, so no argument in these tests can contain one. The object must
  // live through the parse, because argv points into its strings.
  CommandWords words("tarven-import", args);
  ImportCommand c;
  const std::string error = import::parse_import_command(words.argc(), words.argv(), c);
  // An empty error text means success. Both results share one string type, so accepted and refused
  // command lines can stand in the same table.
  return error.empty() ? asked(c) : error;
}

// Besides comparing the two spellings, the test checks its own table against the options of each
// format, so an option with a value cannot be added without a case here.
TEST(ImportCommandLine, EveryValueAfterABlankOrAnEqualsSign) {
  // Each option that takes a value, in a command line of its format, and
  // what the command then asks for.
  struct Case {
    // The option is kept apart from the rest of the command so that the loop can join it to its
    // value in either way. The command must hold whatever else the format requires, such as
    // --inventory for ghcnm, but not the option under test, since most may be given only once.
    std::string option, value, command, asked;
  } const kExpect[] = {
      {"--out", "run", "csv a.csv",
       "csv files=a.csv; out=run ivar=1 missing= set= stations= layout=wide id="},
      {"--variable", "pres", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=5 missing= set= stations= layout=wide id="},
      {"--missing", "-9999", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=1 missing=-9999; set= stations= layout=wide id="},
      {"--set", "NFIRST=1950", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=1 missing= set=NFIRST=1950; stations= layout=wide id="},
      {"--stations", "meta.csv", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=1 missing= set= stations=meta.csv layout=wide id="},
      {"--layout", "long", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=1 missing= set= stations= layout=long id="},
      {"--station-id", "99999999", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=1 missing= set= stations= layout=wide id=99999999"},
      {"--months", "a,b,c,d,e,f,g,h,i,j,k,l", "csv a.csv --out r",
       "csv files=a.csv; out=r ivar=1 missing= set= stations= layout=wide id= months=a..l"},
      {"--inventory", "g.inv", "ghcnm g.dat --out r",
       "ghcnm files=g.dat; out=r ivar=1 missing= set= inventory=g.inv element="},
      {"--element", "TAVG", "ghcnm g.dat --out r --inventory i",
       "ghcnm files=g.dat; out=r ivar=1 missing= set= inventory=i element=TAVG"},
      {"--var", "tas", "netcdf g.nc --out r",
       "netcdf files=g.nc; out=r ivar=1 missing= set= var=tas lat= lon= time="},
      {"--lat", "y", "netcdf g.nc --out r --var v",
       "netcdf files=g.nc; out=r ivar=1 missing= set= var=v lat=y lon= time="},
      {"--lon", "x", "netcdf g.nc --out r --var v",
       "netcdf files=g.nc; out=r ivar=1 missing= set= var=v lat= lon=x time="},
      {"--time", "t", "netcdf g.nc --out r --var v",
       "netcdf files=g.nc; out=r ivar=1 missing= set= var=v lat= lon= time=t"},
  };
  std::set<std::string> covered;
  for (const Case& c : kExpect) {
    covered.insert(c.option);
    SCOPED_TRACE(c.option);
    // For the first row the two lines read "csv a.csv --out run" and "csv a.csv --out=run", and
    // both must ask for the same thing.
    EXPECT_EQ(outcome(c.command + " " + c.option + " " + c.value), c.asked);
    EXPECT_EQ(outcome(c.command + " " + c.option + "=" + c.value), c.asked);
  }
  for (const char* format : {"csv", "ghcnm", "netcdf"}) {
    ImportCommand c;
    // The format's own table is the reference here. Names are looked up without regard to the
    // format, so one case is enough for an option that several formats share.
    for (const OptionRow& row : import::import_options(format, c).rows) {
      // Flags are left out because they have no value to write in two ways; --keep-flagged has its
      // cases in the next test.
      if (row.takes != OptionValue::none) {
        EXPECT_EQ(covered.count(row.name), 1u) << format << " " << row.name;
      }
    }
  }
}

// The accepted rows show that --missing and --set add up in the order given, while a second --out
// or --layout is refused even with the same value. The messages are compared whole, so a change of
// wording must be made here too.
TEST(ImportCommandLine, WhatTheTableOfTheFormatRefusesAndWhatRepeats) {
  struct Case {
    int line;
    // A word that begins with two dashes is not taken as a value: "--out --layout long" reports
    // that --out needs a folder. A single dash is accepted, as in "--missing -99". For --set the
    // value may be empty ("B=") but the name may not ("=1").
    std::string args, outcome;
  } const kExpect[] = {
      {__LINE__, "csv a.csv --out r --missing -99 --missing=-99.9 --set A=1 --set=B=",
       "csv files=a.csv; out=r ivar=1 missing=-99;-99.9; set=A=1;B=; stations= layout=wide id="},
      {__LINE__, "ghcnm --keep-flagged g.dat --inventory=i --out r",
       "ghcnm files=g.dat; out=r ivar=1 missing= set= inventory=i keep-flagged element="},
      // An option of another format names its format.
      {__LINE__, "csv a.csv --out r --inventory i",
       "--inventory is an option of ghcnm, not of csv"},
      {__LINE__, "ghcnm g.dat --out r --var=v", "--var is an option of netcdf, not of ghcnm"},
      {__LINE__, "netcdf g.nc --out r --station-id 3",
       "--station-id is an option of csv, not of netcdf"},
      {__LINE__, "csv a.csv --out r --frob", "unknown option \"--frob\" for csv"},
      {__LINE__, "csv a.csv --out r --frob=1", "unknown option \"--frob=1\" for csv"},
      // Flags, repeats, missing values and values that do not read.
      {__LINE__, "ghcnm g.dat --out r --inventory i --keep-flagged=yes",
       "--keep-flagged takes no value, not \"--keep-flagged=yes\""},
      {__LINE__, "csv a.csv --out r --out s", "--out given more than once"},
      {__LINE__, "csv a.csv --out r --layout long --layout=long", "--layout given more than once"},
      {__LINE__, "csv a.csv --out", "--out needs a folder"},
      {__LINE__, "csv a.csv --out --layout long", "--out needs a folder"},
      {__LINE__, "csv a.csv --out r --variable",
       "--variable needs temp, prec, snow, evnt, pres, "
       "corn or hony"},
      {__LINE__, "csv a.csv --out r --variable tmp",
       "--variable takes temp, prec, snow, evnt, pres, corn or hony, not \"tmp\""},
      {__LINE__, "csv a.csv --out r --layout=tall", "--layout takes wide or long, not \"tall\""},
      {__LINE__, "csv a.csv --out r --station-id 0",
       "--station-id takes a station number from 1 to 99999999, not \"0\""},
      {__LINE__, "csv a.csv --out r --set =1", "--set takes NAME=VALUE"},
      {__LINE__, "csv a.csv --out r --set NFIRST", "--set takes NAME=VALUE"},
      {__LINE__, "csv a.csv --out r --missing", "--missing needs a code"},
      {__LINE__, "csv a.csv --out r --months a,b,c",
       "--months takes twelve column names (January first), not 3"},
      {__LINE__, "csv a.csv --out r --months a,b,,d",
       "--months takes twelve column names separated by commas"},
      {__LINE__, "csv a.csv --out r --months a,b,c,d,e,f,g,h,i,j,k,a",
       "--months names the column \"a\" twice"},
      // The checks of the whole command.
      {__LINE__, "", "a format is needed: csv, ghcnm or netcdf"},
      {__LINE__, "--out r csv a.csv", "unknown format \"--out\" (csv, ghcnm or netcdf)"},
      {__LINE__, "csv a.csv", "--out DIR is needed"},
      {__LINE__, "csv --out r", "no source file given"},
      {__LINE__, "ghcnm a b --out r --inventory i", "ghcnm takes one source file"},
      {__LINE__, "ghcnm g.dat --out r", "ghcnm needs --inventory INV"},
      {__LINE__, "netcdf g.nc --out r", "netcdf needs --var NAME"},
      {__LINE__, "csv a.csv b.csv --out r --station-id 3", "--station-id numbers a single file"},
  };
  for (const Case& c : kExpect) {
    // The arguments are added to the line number because many rows differ in one word only.
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.args);
    EXPECT_EQ(outcome(c.args), c.outcome);
  }
}

// The help is checked against the same option tables that the parser's cases use, so an option
// missing from the text, or listed twice, fails here.
TEST(ImportCommandLine, HelpListsEveryOptionOfEveryFormat) {
  const std::string& help = import::import_usage_text();
  std::set<std::string> names;
  for (const char* format : {"csv", "ghcnm", "netcdf"}) {
    ImportCommand c;
    for (const OptionRow& row : import::import_options(format, c).rows) {
      // An option shared by several formats turns up once per format; insert reports false for a
      // name already seen, and it is skipped.
      if (!names.insert(row.name).second) continue;
      SCOPED_TRACE(row.name);
      // The line break and two blanks tie the match to the start of an entry, so a mention of the
      // option inside another entry's description does not count.
      const std::string label =
          "\n  " + row.name + (row.value_name.empty() ? "" : " " + row.value_name);
      const std::size_t at = help.find(label);
      // Must end the test on failure, because the position is used as an index just below.
      ASSERT_NE(at, std::string::npos);
      // The label has to end at a blank or a line end; otherwise a longer name or value name that
      // merely begins the same way would be accepted.
      EXPECT_TRUE(help[at + label.size()] == ' ' || help[at + label.size()] == '\n');
      // Searching again from one character further on finds a second entry, if there is one.
      EXPECT_EQ(help.find(label, at + 1), std::string::npos) << "listed once";
    }
  }
  // Counts distinct names over the three formats. The first test covers fourteen options with a
  // value, which leaves four that take none. The number has to be raised along with any new
  // option.
  EXPECT_EQ(names.size(), 18u);
  EXPECT_NE(help.find("\nExit status: 0 after an import, 1 after an error, 2 for a bad command "
                      "line.\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tarven::tests
