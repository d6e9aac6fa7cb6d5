// The reader of a command line by its table of options, and the list of
// options of a help text.
#include "base/option_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "command_words.h"

namespace tarven::tests {
namespace {

// The targets of a small table of every kind of option.
struct Targets {
  // An option that is absent leaves its target as it stands here. A count of 0 therefore means not
  // read, since the row of --count takes 1 to 5 only.
  std::string name, file, dash;
  int count = 0;
  bool flag = false;
  std::vector<std::string> list;

  // The readers in the rows write into the fields of this object, so it must outlive the table.
  // After the reader, a row gives the words for a missing value, how the option takes a value,
  // whether it may repeat and whether its value may start with a dash. Rows that end earlier, such
  // as --name, need a value, may not repeat and refuse a value like -x after a blank.
  OptionTable table() {
    OptionTable t;
    t.rows = {
        {"--name", "NAME", "a name", take_text(name), "a name"},
        {"--count", "N", "a count", take_whole_number(count, 1, 5, "needs a count"), "a count"},
        {"--flag", "", "a flag", set_flag(flag), "", OptionValue::none},
        {"--list", "ITEM", "an item", add_text(list), "an item", OptionValue::needed, true},
        {"--dash", "ARG", "an argument", take_text(dash), "an argument", OptionValue::needed, false,
         true},
        {"--file", "FILE", "a file", take_text(file), "a file", OptionValue::joined_only},
    };
    return t;
  }

  // What was read, in a line.
  std::string read_as_line(const OptionsRead& read) const {
    // The order of the parts here is fixed by the expected strings of the tests, which are
    // compared whole.
    std::string line = "name=" + name + " count=" + std::to_string(count) +
                       " flag=" + (flag ? "1" : "0") + " dash=" + dash + " file=" + file + " list=";
    // A semicolon after each item shows where it ends, so that "a;b;" cannot be mistaken for one
    // item.
    for (const std::string& item : list) line += item + ";";
    line += " positionals=";
    for (const std::string& p : read.positionals) line += p + ";";
    line += " words=";
    // The words are shown as they were given: "--name x" leaves two words, "--name;x;", and
    // "--name=x" one, "--name=x;".
    for (const OptionGiven& o : read.options)
      for (const std::string& w : o.words) line += w + ";";
    return line;
  }
};

// Reads the arguments by the table of t; the message of the fault, or
// "read: " and what was read.
std::string outcome(const std::string& args, bool unknown_expected = false) {
  Targets t;
  CommandWords words("program", args);
  OptionsRead read;
  OptionFault fault;
  // Reading starts at argument 1, after the program's name. A success gets the prefix "read: ",
  // which no expected message has, so a line wrongly accepted cannot pass for a refusal.
  if (read_options(t.table(), 1, words.argc(), words.argv(), read, fault))
    return "read: " + t.read_as_line(read);
  // Checked for every refusal: a known option with a bad value must not be reported as unknown,
  // nor the reverse.
  EXPECT_EQ(fault.unknown, unknown_expected);
  return fault.message;
}

// The first equals sign ends the name, so --name=a=b gives the value a=b. A positional does not
// end the options, and a "-" that no option takes is itself a positional.
TEST(OptionTable, ReadsEveryKindOfOption) {
  // Everything before the positionals when no target was written: a bare --file is listed among
  // the words but stores nothing, and in "--file f" the f becomes a positional.
  const std::string kNone = "name= count=0 flag=0 dash= file= list= ";
  struct Case {
    // The line of the row in this source, put into the trace so that a failing case can be found.
    int line;
    std::string args;
    std::string read;
  } const kExpect[] = {
      // A value after a blank or an equals sign; "-" alone is a value.
      {__LINE__, "--name x",
       "name=x count=0 flag=0 dash= file= list= positionals= words=--name;x;"},
      {__LINE__, "--name=x",
       "name=x count=0 flag=0 dash= file= list= positionals= words=--name=x;"},
      {__LINE__, "--name=a=b",
       "name=a=b count=0 flag=0 dash= file= list= positionals= words=--name=a=b;"},
      {__LINE__, "--name - a - b",
       "name=- count=0 flag=0 dash= file= list= positionals=a;-;b; words=--name;-;"},
      {__LINE__, "--count 5 --flag",
       "name= count=5 flag=1 dash= file= list= positionals= words=--count;5;--flag;"},
      {__LINE__, "--count=1",
       "name= count=1 flag=0 dash= file= list= positionals= words=--count=1;"},
      // A value may start with a dash where its row says so.
      {__LINE__, "--dash --x=1",
       "name= count=0 flag=0 dash=--x=1 file= list= positionals= words=--dash;--x=1;"},
      {__LINE__, "--dash -9",
       "name= count=0 flag=0 dash=-9 file= list= positionals= words=--dash;-9;"},
      // A row that may repeat.
      {__LINE__, "--list a --list=b --list c",
       "name= count=0 flag=0 dash= file= list=a;b;c; positionals= "
       "words=--list;a;--list=b;--list;c;"},
      // An option that takes its value only after an equals sign.
      {__LINE__, "--file", kNone + "positionals= words=--file;"},
      {__LINE__, "--file f", kNone + "positionals=f; words=--file;"},
      {__LINE__, "--file=f",
       "name= count=0 flag=0 dash= file=f list= positionals= words=--file=f;"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.args);
    EXPECT_EQ(outcome(c.args), "read: " + c.read);
  }
}

// The kind of refusal decides the message. "--count -1" is a missing value, because -1 looks like
// an option, so its message has no range; "--count 0" is a value outside the range and names it. A
// repeat is refused even with the same value, and a bare --file counts as given.
TEST(OptionTable, RefusesWhatDoesNotRead) {
  // 2 dashes and 60 letters make 62 characters; the message quotes the first 40 and then gives the
  // full length.
  const std::string kLong = "--" + std::string(60, 'x');
  struct Case {
    int line;
    std::string args;
    std::string message;
  } const kExpect[] = {
      // A value after a blank that looks like an option.
      {__LINE__, "--name -x", "option --name needs a name"},
      {__LINE__, "--name --flag", "option --name needs a name"},
      {__LINE__, "--count -1", "option --count needs a count"},
      // Missing values.
      {__LINE__, "--name", "option --name needs a name"},
      {__LINE__, "--name=", "option --name needs a name"},
      {__LINE__, "--dash", "option --dash needs an argument"},
      {__LINE__, "--file=", "option --file needs a file"},
      // Values that do not read.
      {__LINE__, "--count 0", "option --count needs a count from 1 to 5, not \"0\""},
      {__LINE__, "--count=7", "option --count needs a count from 1 to 5, not \"7\""},
      {__LINE__, "--count 3x", "option --count needs a count from 1 to 5, not \"3x\""},
      // A flag takes no value.
      {__LINE__, "--flag=1", "option --flag takes no value, not \"--flag=1\""},
      {__LINE__, "--flag=", "option --flag takes no value, not \"--flag=\""},
      // An option given again, unless its row may repeat.
      {__LINE__, "--flag --flag", "option --flag given more than once"},
      {__LINE__, "--name a --name=b", "option --name given more than once"},
      {__LINE__, "--count 2 --count 2", "option --count given more than once"},
      {__LINE__, "--file --file=f", "option --file given more than once"},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(std::to_string(c.line) + ": " + c.args);
    EXPECT_EQ(outcome(c.args), c.message);
  }
  // Unknown options, quoted (a long one cut).
  const struct {
    std::string args, message;
  } kUnknown[] = {
      {"--names", "unknown option \"--names\""},
      {"--nam=x", "unknown option \"--nam=x\""},
      {"-n", "unknown option \"-n\""},
      {"a " + kLong, "unknown option \"" + kLong.substr(0, 40) + "\"... (62 characters)"},
  };
  for (const auto& c : kUnknown) {
    SCOPED_TRACE(c.args);
    EXPECT_EQ(outcome(c.args, true), c.message);
  }
}

TEST(OptionTable, TheWordsOfItsMessagesAndTheFirstArgumentRead) {
  Targets t;
  OptionTable table = t.table();
  table.option_word = "";
  table.unknown_words = "unknown argument";
  CommandWords words("program", "csv --name --flag");
  OptionsRead read;
  OptionFault fault;
  // Starting at 2 skips the program's name and "csv".
  EXPECT_FALSE(read_options(table, 2, words.argc(), words.argv(), read, fault));
  EXPECT_EQ(fault.message, "--name needs a name");
  CommandWords unknown("program", "csv x --frob");
  // Clears what the first call left, so that the positionals below come from the second call
  // alone.
  read = {};
  EXPECT_FALSE(read_options(table, 2, unknown.argc(), unknown.argv(), read, fault));
  EXPECT_EQ(fault.message, "unknown argument \"--frob\"");
  EXPECT_EQ(fault.argument, "--frob");
  // What was read before the fault stays in the result: x was stored before --frob was refused.
  EXPECT_EQ(read.positionals, std::vector<std::string>{"x"}) << "csv, before the first, is no "
                                                                "argument of the table";
}

TEST(OptionTable, HelpListsEachOptionWithItsHelpBesideOrBelowIt) {
  // The help needs no reader, so the rows leave it null.
  const std::vector<OptionRow> rows = {
      {"--a", "", "short.", nullptr},
      {"--bee", "FILE",
       "one two three four five six seven eight nine ten eleven twelve thirteen fourteen "
       "fifteen",
       nullptr},
      {"--a-long-name", "VALUE", "below the name.", nullptr},
      {"--bare", "", "", nullptr},
  };
  // Column 16 leaves 62 characters a line: "one" to "twelve" are 62 with
  // their blanks (3+3+5+4+4+3+5+5+4+3+6+6 letters and 11 blanks), a line of
  // 78; "thirteen" starts the next.
  EXPECT_EQ(option_help(rows, 0, 16),
            "--a             short.\n"
            "--bee FILE      one two three four five six seven eight nine ten eleven twelve\n"
            "                thirteen fourteen fifteen\n"
            "--a-long-name VALUE\n"
            "                below the name.\n"
            "--bare\n");
  // The column counts from the start of the line, indent included: 2 blanks, "--a" and 7 more
  // blanks make 12. The long name ends past column 12, so its help goes on the next line.
  EXPECT_EQ(option_help({rows[0], rows[2]}, 2, 12),
            "  --a       short.\n"
            "  --a-long-name VALUE\n"
            "            below the name.\n");
}

TEST(OptionTable, ChoicesAndTheirList) {
  enum class Shade { light, dark };
  Shade shade = Shade::light;
  const OptionReader read =
      take_choice(shade, {{"light", Shade::light}, {"dark", Shade::dark}}, "takes");
  // A reader answers with the text of the fault, or with nothing when it has stored the value.
  EXPECT_EQ(read("dark"), "");
  EXPECT_EQ(shade, Shade::dark);
  EXPECT_EQ(read("grey"), "takes light or dark, not \"grey\"");
  // A refused word leaves the target as it was, here at the dark stored before.
  EXPECT_EQ(shade, Shade::dark);
  EXPECT_EQ(choice_list({"a"}), "a");
  EXPECT_EQ(choice_list({"a", "b", "c"}), "a, b or c");
}

// The second number is one above the largest 64-bit value. Unchecked arithmetic would wrap it to
// 0, which lies within its range, so the overflow itself must be noticed. Likewise "+5" and " 5"
// are refused for their first character, as 5 is within 0 to 9, while a leading zero is accepted.
TEST(OptionTable, WholeNumbersToTheTopOfTheirRange) {
  struct Case {
    const char* text;
    std::uint64_t lo, hi;
    bool reads;
  } const kExpect[] = {
      {"18446744073709551615", 0, UINT64_MAX, true},
      {"18446744073709551616", 0, UINT64_MAX, false},
      {"5", 1, 5, true},
      {"6", 1, 5, false},
      {"9", 1, 5, false},
      {"0", 1, 5, false},
      {"05", 1, 5, true},
      {"", 0, 5, false},
      {"+5", 0, 9, false},
      {" 5", 0, 9, false},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(c.text);
    std::uint64_t v = 99;
    EXPECT_EQ(whole_number(c.text, c.lo, c.hi, v), c.reads);
  }
}

}  // namespace
}  // namespace tarven::tests
