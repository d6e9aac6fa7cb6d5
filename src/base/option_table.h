// The options of a program's command line as one table, and the one reader
// of every command line: each row names an option, the name of its value,
// its help and what reads the value into its target; the table reads the
// arguments and writes the list of options of the help text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarven {

// The exit status of every program after a command line it does not take.
inline constexpr int kBadCommandLine = 2;

// Reads an option's value into its target: the empty string when the value
// reads, else what the option needs, as its message goes on after the
// option's name (needs svg, png or pdf, not "gif").  A flag's reader is
// called with the empty value.
using OptionReader = std::function<std::string(const std::string& value)>;

// How an option takes its value.
enum class OptionValue {
  none,         // a flag: --csv; --csv=V is refused
  needed,       // --summary FILE or --summary=FILE
  joined_only,  // a flag, or with its value as --check=FILE
};

// One option of a command line.
struct OptionRow {
  std::string name;               // --summary
  std::string value_name;         // FILE, as the help names it; empty for a flag
  std::string help;               // what it does, one paragraph
  OptionReader read;              // its value into its target; empty: nothing to read
  std::string needs = "a value";  // what a missing value is told to be
  OptionValue takes = OptionValue::needed;
  bool repeats = false;                     // may be given more than once
  bool value_may_look_like_option = false;  // --sbatch-arg --time=10: the value after
                                            // the blank may start with '-'
};

// The rows of a command line and the words of its messages.
struct OptionTable {
  std::vector<OptionRow> rows;
  std::string option_word = "option ";  // before an option's name in a message
  std::string unknown_words = "unknown option";

  // The row named name, or nullptr.
  const OptionRow* find(std::string_view name) const;
};

// An option as the command line gives it.
struct OptionGiven {
  std::string name;                // the row's name
  std::vector<std::string> words;  // as written: {"--seed=5"} or {"--seed", "5"}
};

// What a command line holds, read by its table.
struct OptionsRead {
  std::vector<std::string> positionals;  // the arguments that are no option, in order
  std::vector<OptionGiven> options;      // the options given, in order

  // Whether the option name was given.
  bool given(std::string_view name) const;
};

// The first argument of a command line that its table does not take.
struct OptionFault {
  std::string message;   // what is wrong, without the program's name
  bool unknown = false;  // the argument names no option of the table
  std::string argument;  // the argument at fault
};

// Whether an argument reads as an option rather than a value: a '-' and
// more ("-" alone is a value, the standard input or output).
bool looks_like_option(std::string_view argument);

// Whether one of the arguments argv[1..] asks for the help text (--help, -h).
bool help_asked(int argc, char** argv);

// Whether one of the arguments argv[1..] is the option name.
bool option_asked(int argc, char** argv, std::string_view name);

// Reads the arguments argv[first..] by the table: each option's value
// through its row's reader, the others into read.positionals; false with
// the first fault when an argument does not read.
bool read_options(const OptionTable& table, int first, int argc, char** argv, OptionsRead& read,
                  OptionFault& fault);

// The list of the table's options for a help text: each option with its
// value's name, its help beside it from column on (below it when the name
// reaches that far), broken into lines of at most 78 characters; every
// line starts with indent blanks.
std::string option_help(const std::vector<OptionRow>& rows, std::size_t indent, std::size_t column);

// Readers of the common kinds of value.

// A flag: sets target.
OptionReader set_flag(bool& target);

// A text: into target.
OptionReader take_text(std::string& target);

// A text of a list given once or more: appended to target.
OptionReader add_text(std::vector<std::string>& target);

// A whole number from lo to hi written in decimal digits alone, into
// target; a value out of that range needs "WORDS from LO to HI, not "V"".
OptionReader take_whole_number(std::uint64_t& target, std::uint64_t lo, std::uint64_t hi,
                               std::string words);
OptionReader take_whole_number(int& target, int lo, int hi, std::string words);

// A value that named recognises (it sets its target); any other needs
// "WORDS, not "V"".
OptionReader take_named(std::function<bool(const std::string&)> named, std::string words);

// One of the names of choices, which sets target to its value; any other
// value needs "VERB a, b or c, not "V"".
template <typename T>
OptionReader take_choice(T& target, std::vector<std::pair<std::string, T>> choices,
                         std::string verb);

// The names of choices as a message lists them: "a, b or c".
std::string choice_list(const std::vector<std::string>& names);

// Reads a whole number from lo to hi written in decimal digits alone.
bool whole_number(const std::string& text, std::uint64_t lo, std::uint64_t hi,
                  std::uint64_t& value);

template <typename T>
OptionReader take_choice(T& target, std::vector<std::pair<std::string, T>> choices,
                         std::string verb) {
  std::vector<std::string> names;
  for (const auto& choice : choices) names.push_back(choice.first);
  const std::string words = verb + " " + choice_list(names);
  return take_named(
      [&target, choices](const std::string& value) {
        for (const auto& [name, choice] : choices)
          if (value == name) {
            target = choice;
            return true;
          }
        return false;
      },
      words);
}

}  // namespace tarven
