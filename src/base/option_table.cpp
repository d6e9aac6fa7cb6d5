// The one reader of every command line, and the list of options of the
// help texts, from a table of options.
#include "base/option_table.h"

#include <algorithm>

#include "base/quoted_text.h"

namespace tarven {

namespace {

// The longest line of a help text.
constexpr std::size_t kHelpWidth = 78;

// The value of the option row given as argument a at argv[i]: after its
// '=' or, for an option that needs one, the next argument (i moved onto
// it); false with the fault when the value is missing or not allowed.
bool option_value(const OptionTable& table, const OptionRow& row, const std::string& a, int& i,
                  int argc, char** argv, std::string& value, OptionFault& fault) {
  const std::string named = table.option_word + row.name;
  // Only the first '=' separates name and value, so a joined value may hold more of them:
  // --sbatch-arg=--time=10 gives "--time=10".
  const std::size_t equals = a.find('=');
  if (equals != std::string::npos && row.takes == OptionValue::none) {
    fault = {named + " takes no value, not " + quoted(a), false, a};
    return false;
  }
  if (equals != std::string::npos) {
    value = a.substr(equals + 1);
  } else if (row.takes == OptionValue::needed) {
    // The bound is tested before argv[i + 1] is looked at. A next argument such as -5 is refused
    // as a value unless the row allows it, while --seed=-5 passes, since the joined form never
    // comes here.
    const bool next_is_value =
        i + 1 < argc && (row.value_may_look_like_option || !looks_like_option(argv[i + 1]));
    // Moving i makes the loop in read_options skip the value instead of reading it as a
    // positional.
    if (next_is_value) value = argv[++i];
  }
  // Catches --summary=, an empty next argument and a missing one alike. A joined_only option
  // without '=' passes, and its reader gets the empty value.
  if (value.empty() && (equals != std::string::npos || row.takes == OptionValue::needed)) {
    fault = {named + " needs " + row.needs, false, a};
    return false;
  }
  return true;
}

// The words of text broken into lines of at most width characters (a
// longer word stands alone on its line).
std::vector<std::string> broken_lines(const std::string& text, std::size_t width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    // The last word has no blank after it; capping npos at the text's size lets at pass the end,
    // where npos + 1 would wrap to 0 and start the text again.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string word = text.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    // The 1 is the joining blank: at width 10, "alpha" and "beta" share a line (5 + 1 + 4),
    // "alpha" and "gamma" do not.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

const OptionRow* OptionTable::find(std::string_view name) const {
  for (const OptionRow& row : rows)
    if (row.name == name) return &row;
  return nullptr;
}

bool OptionsRead::given(std::string_view name) const {
  return std::any_of(options.begin(), options.end(),
                     [name](const OptionGiven& o) { return o.name == name; });
}

bool looks_like_option(std::string_view argument) {
  return argument.size() > 1 && argument[0] == '-';
}

bool help_asked(int argc, char** argv) {
  return option_asked(argc, argv, "--help") || option_asked(argc, argv, "-h");
}

// Compares whole arguments without the table, so name is also found where it stands as another
// option's value, but not in the form name=V.
bool option_asked(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

bool read_options(const OptionTable& table, int first, int argc, char** argv, OptionsRead& read,
                  OptionFault& fault) {
  for (int i = first; i < argc; ++i) {
    const std::string a = argv[i];
    if (!looks_like_option(a)) {
      read.positionals.push_back(a);
      continue;
    }
    const OptionRow* row = table.find(std::string_view(a).substr(0, a.find('=')));
    if (!row) {
      fault = {table.unknown_words + " " + quoted(a), true, a};
      return false;
    }
    // Kept because option_value may move i; the words recorded below run from here to i, both
    // included.
    const int at = i;
    std::string value;
    if (!option_value(table, *row, a, i, argc, argv, value, fault)) return false;
    // Tested before the reader runs, so a refused repetition leaves the target with the first
    // value.
    if (!row->repeats && read.given(row->name)) {
      fault = {table.option_word + row->name + " given more than once", false, a};
      return false;
    }
    // Targets are set as the arguments are read, so those of earlier options keep their new values
    // when a later argument fails.
    const std::string needs = row->read ? row->read(value) : std::string();
    if (!needs.empty()) {
      fault = {table.option_word + row->name + " " + needs, false, a};
      return false;
    }
    read.options.push_back({row->name, std::vector<std::string>(argv + at, argv + i + 1)});
  }
  return true;
}

std::string option_help(const std::vector<OptionRow>& rows, std::size_t indent,
                        std::size_t column) {
  const std::string margin(column, ' ');
  std::string help;
  for (const OptionRow& row : rows) {
    std::string line = std::string(indent, ' ') + row.name;
    if (!row.value_name.empty()) line += " " + row.value_name;
    // At least one blank must part name and help: with column 20, a name part of 19 characters
    // keeps its help beside it, one of 20 gets a line of its own.
    if (line.size() >= column) {
      help += line + "\n";
      line = margin;
    }
    line.resize(column, ' ');
    // The difference is unsigned, so column must stay below kHelpWidth.
    const std::vector<std::string> text = broken_lines(row.help, kHelpWidth - column);
    if (text.empty()) help += line.substr(0, line.find_last_not_of(' ') + 1) + "\n";
    for (const std::string& piece : text) {
      help += line + piece + "\n";
      line = margin;
    }
  }
  return help;
}

OptionReader set_flag(bool& target) {
  // The reader holds a reference, here and in the readers below, so the target must outlive the
  // table row that keeps it.
  return [&target](const std::string&) {
    target = true;
    return std::string();
  };
}

OptionReader take_text(std::string& target) {
  return [&target](const std::string& value) {
    target = value;
    return std::string();
  };
}

OptionReader add_text(std::vector<std::string>& target) {
  return [&target](const std::string& value) {
    target.push_back(value);
    return std::string();
  };
}

OptionReader take_whole_number(std::uint64_t& target, std::uint64_t lo, std::uint64_t hi,
                               std::string words) {
  const std::string range = words + " from " + std::to_string(lo) + " to " + std::to_string(hi);
  return [&target, lo, hi, range](const std::string& value) {
    if (whole_number(value, lo, hi, target)) return std::string();
    return range + ", not " + quoted(value);
  };
}

OptionReader take_whole_number(int& target, int lo, int hi, std::string words) {
  const std::string range = words + " from " + std::to_string(lo) + " to " + std::to_string(hi);
  return [&target, lo, hi, range](const std::string& value) {
    std::uint64_t n = 0;
    // The bounds are compared as unsigned 64-bit numbers, so lo must not be negative; hi being an
    // int, an accepted n fits the target.
    if (!whole_number(value, std::uint64_t(lo), std::uint64_t(hi), n))
      return range + ", not " + quoted(value);
    target = int(n);
    return std::string();
  };
}

OptionReader take_named(std::function<bool(const std::string&)> named, std::string words) {
  return [named = std::move(named), words = std::move(words)](const std::string& value) {
    if (named(value)) return std::string();
    return words + ", not " + quoted(value);
  };
}

std::string choice_list(const std::vector<std::string>& names) {
  std::string list;
  for (std::size_t k = 0; k < names.size(); ++k)
    list += (k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + names[k];
  return list;
}

bool whole_number(const std::string& text, std::uint64_t lo, std::uint64_t hi,
                  std::uint64_t& value) {
  // The largest 64-bit value has 20 digits; leading zeros count towards this limit too.
  if (text.empty() || text.size() > 20) return false;
  std::uint64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    const std::uint64_t digit = std::uint64_t(c - '0');
    // Tests v * 10 + digit > hi without computing it, so nothing overflows. With hi 64 and v 6,
    // digit 4 passes (60 / 10 = 6) and digit 5 is refused (59 / 10 = 5). The first test keeps hi -
    // digit from wrapping.
    if (digit > hi || v > (hi - digit) / 10) return false;
    v = v * 10 + digit;
  }
  // The lower bound has to wait for the last digit, as the leading digits of a valid number may
  // lie below it. The caller's value is written only on success.
  if (v < lo) return false;
  value = v;
  return true;
}

}  // namespace tarven
