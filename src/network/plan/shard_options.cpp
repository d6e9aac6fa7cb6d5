// The options of tarven that the network gives to every shard's run.
#include "network/plan/shard_options.h"

#include "run/command_line.h"

namespace tarven::network {

const ShardOption* find_shard_option(std::string_view a) {
  for (const ShardOption& o : kShardOptions) {
    const std::string_view name = o.name;
    if (a == name) return &o;
    // For --seed=7 the name has 6 characters, the argument 8, and the character at index 6 is '='.
    // At least one character must follow the '=', so "--seed=" matches no row, and neither does a
    // flag written with a value.
    if (o.takes_value() && a.size() > name.size() + 1 && a.substr(0, name.size()) == name &&
        a[name.size()] == '=')
      return &o;
  }
  return nullptr;
}

namespace {

// The value given with the shard option name (--plot-format png or
// --plot-format=png), or the empty string.
std::string value_given(const std::vector<std::string>& options, const std::string& name) {
  for (std::size_t i = 0; i < options.size(); ++i) {
    // The first occurrence wins. A name that stands last has no value after it and falls through
    // to the next test, which it fails.
    if (options[i] == name && i + 1 < options.size()) return options[i + 1];
    if (options[i].rfind(name + "=", 0) == 0) return options[i].substr(name.size() + 1);
  }
  return "";
}

}  // namespace

std::vector<std::string> beside_report_extensions(const std::vector<std::string>& options) {
  std::vector<std::string> extensions;
  for (const ShardOption& o : kShardOptions) {
    if (!o.beside_report) continue;
    for (const std::string& given : options)
      if (given == o.name) {
        // With --plot --plot-format png the entry is ".png"; with --plot alone it is ".svg".
        // --plot-format without --plot adds nothing, as its own row has no beside_report.
        const std::string value =
            o.extension_option ? value_given(options, o.extension_option) : "";
        extensions.push_back(value.empty() ? o.beside_report : "." + value);
        // A flag given twice still adds its extension once.
        break;
      }
  }
  return extensions;
}

std::vector<std::string> shard_arguments(bool overview, const std::vector<std::string>& options) {
  // shard_file_name reserves both file names (in lower case), which keeps data links off them; a
  // name changed here has to change there as well.
  std::vector<std::string> args = {"TARVEN.NL", "--summary", "summary.csv"};
  if (overview) args.push_back("--overview");
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

namespace {

// tarven's reading of a shard's command line into c; 1 with fault when it
// refuses it.
int read_shard_command_line(bool overview, const std::vector<std::string>& options, CommandLine& c,
                            CommandLineFault& fault) {
  // The first element stands for the program name, as in the argv of main.
  std::vector<std::string> args = {"tarven"};
  for (const std::string& a : shard_arguments(overview, options)) args.push_back(a);
  // argv points into the strings of args, so it is filled only once args is complete: a later
  // push_back could move the strings and leave the pointers dangling.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return parse_command_line(int(argv.size()), argv.data(), c, fault);
}

}  // namespace

Preparation shard_preparation(const std::vector<std::string>& options) {
  CommandLine c;
  CommandLineFault fault;
  // The returned status is not looked at here; refused_shard_options is where a refusal is
  // reported. The preparation is read with overview off.
  read_shard_command_line(false, options, c, fault);
  return c.extras.preparation;
}

std::string refused_shard_options(bool overview, const std::vector<std::string>& options) {
  CommandLine c;
  CommandLineFault fault;
  // Only a status above 0 counts as a refusal and hands back the parser's message.
  return read_shard_command_line(overview, options, c, fault) > 0 ? fault.message : "";
}

}  // namespace tarven::network
