// The command line of the network command and its usage text.
#include "network/plan/options.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/quoted_text.h"
#include "network/plan/shard_options.h"

namespace tarven::network {
namespace {

// The help column of the list of options.
constexpr std::size_t kHelpColumn = 20;

// The usage lines.
const std::string& synopsis() {
  static const std::string kSynopsis =
      "usage: tarven-network --params TEMPLATE --stations LIST --data FILES --out DIR\n"
      "                      [--shard-size N] [--jobs N] [--slurm [--sbatch-arg ARG]... [--wait]]\n"
      "                      [--resume] [--dry-run] [--netcdf] [--overview] [--large]\n"
      "                      [--csv] [--plot [--plot-axis AXIS] [--plot-r-square SCALE]\n"
      "                      [--plot-format FORMAT]] [--red-noise [--monte-carlo N [--seed S]]]\n"
      "       tarven-network --out DIR --resume\n"
      "       tarven-network --help | --version\n";
  return kSynopsis;
}

// The last paragraph of the usage and help texts.
const char* const kExitStatus =
    "Exit status: 0 when every shard finished, 1 otherwise, 2 for a bad command\n"
    "line.\n";

// The network command's own options, read into o.
std::vector<OptionRow> own_options(Options& o) {
  const std::string most = std::to_string(MAXSTA);
  const auto flag = [](const char* name, const char* help, bool& target) {
    return OptionRow{name, "", help, set_flag(target), "", OptionValue::none};
  };
  return {
      {"--params", "TEMPLATE", "a parameter file whose settings apply to every station",
       take_text(o.params)},
      {"--stations", "LIST", "the station list, any number of records", take_text(o.stations)},
      {"--data", "FILES",
       "one data file name per line, the n-th for the n-th station (relative names are taken "
       "from the folder of FILES)",
       take_text(o.data)},
      {"--out", "DIR", "the output folder (empty or new, unless --resume)", take_text(o.out)},
      {"--shard-size", "N",
       "stations per shard, 1 to " + most + " (default: about four shards a job, at most " + most +
           ")",
       take_whole_number(o.shard_size, 1, MAXSTA, "takes a whole number")},
      {"--jobs", "N", "shards run at once on this machine (default: the cores)",
       take_whole_number(o.jobs, 1, 4096, "takes a whole number")},
      flag("--slurm", "run the shards as a Slurm job array (sbatch)", o.slurm),
      {"--sbatch-arg", "ARG",
       "an argument passed to sbatch (partition, account, time), one for each --sbatch-arg; it "
       "may start with a dash (--sbatch-arg --time=10)",
       add_text(o.sbatch_args), "a value", OptionValue::needed, true, true},
      flag("--wait", "with --slurm: wait for the job array, then merge", o.wait),
      flag("--resume", "run or submit only the shards not yet done, then merge", o.resume),
      flag("--dry-run", "check, shard and print the plan without running anything", o.dry_run),
      flag("--netcdf", "also write DIR/summary.nc (on the grid of LIST's grid.nc)", o.netcdf),
  };
}

// The options given through to every shard's tarven (kShardOptions), read
// into o: --plot implies --overview; tarven checks their values.
std::vector<OptionRow> given_through_options(Options& o) {
  std::vector<OptionRow> rows;
  for (const ShardOption& so : kShardOptions) {
    OptionRow row{so.name, so.takes_value() ? so.value_name : "", so.help, nullptr};
    if (!so.takes_value()) row.takes = OptionValue::none;
    if (row.name == "--plot") row.read = set_flag(o.overview);
    rows.push_back(std::move(row));
  }
  return rows;
}

// The options of the output and the shards' limits, read into o.
std::vector<OptionRow> output_options(Options& o) {
  return {
      {"--overview", "",
       "DIR/peaks.csv (every listed peak of every station and month, from the shards' peak "
       "tables) and, after each merge, DIR/index.html (the network's page; its pictures with "
       "--plot, which implies --overview)",
       set_flag(o.overview), "", OptionValue::none},
      {"--large", "",
       "run every shard with tarven --large (stations of more than 1200 values or 12000 "
       "frequencies)",
       set_flag(o.large), "", OptionValue::none},
      {"--help", "", "print this text and exit", nullptr, "", OptionValue::none},
      {"--version", "", "print the version and exit", nullptr, "", OptionValue::none},
  };
}

}  // namespace

OptionTable network_options(Options& o) {
  OptionTable table;
  table.option_word = "";
  table.unknown_words = "unknown argument";
  for (std::vector<OptionRow> part : {own_options(o), given_through_options(o), output_options(o)})
    for (OptionRow& row : part) table.rows.push_back(std::move(row));
  return table;
}

const std::string& usage_text() {
  static const std::string kUsage =
      synopsis() + "\ntarven-network --help tells what each option does.\n\n" + kExitStatus;
  return kUsage;
}

const std::string& help_text() {
  static const std::string kHelp = [] {
    Options o;
    return synopsis() +
           "\n"
           "Runs tarven over a station network of any size: the stations are cut into\n"
           "shards of at most N stations (at most " +
           std::to_string(MAXSTA) +
           "), each run by tarven in its own\n"
           "folder DIR/shards/NNNNN/, the reports gathered in DIR/reports/ and the\n"
           "shards' summaries merged into DIR/summary.csv.\n"
           "\n" +
           option_help(network_options(o).rows, 0, kHelpColumn) +
           "\n"
           "Each value follows its option after a blank or an equals sign (--jobs 4 or\n"
           "--jobs=4).\n"
           "\n" +
           kExitStatus;
  }();
  return kHelp;
}

int default_shard_size(std::size_t stations, int jobs) {
  // Four shards a job keep every job busy to the end of a network whose
  // stations differ in length; a shard holds at most MAXSTA stations.
  const std::size_t shards = std::size_t(std::max(jobs, 1)) * 4;
  const std::size_t size = (stations + shards - 1) / shards;
  return int(std::clamp<std::size_t>(size, 1, std::size_t(MAXSTA)));
}

std::vector<std::string> shard_tarven_options(const Options& o) {
  std::vector<std::string> options;
  if (o.large) options.push_back("--large");
  options.insert(options.end(), o.shard_options.begin(), o.shard_options.end());
  return options;
}

namespace {

// Whether the options read go together: an output folder, the three inputs
// unless a network is resumed without them, Slurm's options with --slurm,
// and shard options that tarven runs with; else error says why not.
bool options_agree(const Options& o, std::string& error) {
  if (o.out.empty()) {
    error = "--out DIR is needed";
    return false;
  }
  bool have_inputs = !o.params.empty() || !o.stations.empty() || !o.data.empty();
  if (!(o.resume && !have_inputs) && (o.params.empty() || o.stations.empty() || o.data.empty())) {
    error = "--params, --stations and --data are needed";
    return false;
  }
  if ((o.wait || !o.sbatch_args.empty()) && !o.slurm) {
    error = "--wait and --sbatch-arg go with --slurm";
    return false;
  }
  // Options no shard could run with never reach a plan.
  const std::string refused = refused_shard_options(o.overview, shard_tarven_options(o));
  if (!refused.empty()) {
    error = "tarven refuses the shards' options: " + refused;
    return false;
  }
  return true;
}

}  // namespace

bool parse_options(int argc, char** argv, Options& o, std::string& error) {
  const OptionTable table = network_options(o);
  OptionsRead read;
  OptionFault fault;
  if (!read_options(table, 1, argc, argv, read, fault)) {
    error = fault.message;
    return false;
  }
  if (!read.positionals.empty()) {
    error = table.unknown_words + " " + quoted(read.positionals.front());
    return false;
  }
  // The options given through to the shards, as written.
  for (const OptionGiven& given : read.options)
    if (find_shard_option(given.name))
      o.shard_options.insert(o.shard_options.end(), given.words.begin(), given.words.end());
  return options_agree(o, error);
}

}  // namespace tarven::network
