// The command line of the network command and its usage text.
#include "network/plan/options.h"

#include <cstdlib>
#include <set>

#include "network/plan/shard_options.h"

namespace tarven::network {

const std::string& usage_text() {
  static const std::string kMax = std::to_string(MAXSTA);
  static const std::string kUsage =
      "usage: tarven-network --params TEMPLATE --stations LIST --data FILES --out DIR\n"
      "                      [--shard-size N] [--jobs N] [--slurm [--sbatch-arg ARG]... [--wait]]\n"
      "                      [--resume] [--dry-run]\n"
      "       tarven-network --out DIR --resume\n"
      "       tarven-network --help | --version\n"
      "\n"
      "Runs tarven over a station network of any size: the stations are cut into\n"
      "shards of at most N stations (at most " +
      kMax +
      "), each run by tarven in its own\n"
      "folder DIR/shards/NNNNN/, the reports gathered in DIR/reports/ and the\n"
      "shards' summaries merged into DIR/summary.csv.\n"
      "\n"
      "--params TEMPLATE   a parameter file whose settings apply to every station\n"
      "--stations LIST     the station list, any number of records\n"
      "--data FILES        one data file name per line, the n-th for the n-th station\n"
      "                    (relative names are taken from the folder of FILES)\n"
      "--out DIR           the output folder (empty or new, unless --resume)\n"
      "--shard-size N      stations per shard, 1 to " +
      kMax +
      " (default: about four shards a job,\n"
      "                    at most " +
      kMax +
      ")\n"
      "--jobs N            shards run at once on this machine (default: the cores)\n"
      "--slurm             run the shards as a Slurm job array (sbatch)\n"
      "--sbatch-arg ARG    an argument passed to sbatch (partition, account, time)\n"
      "--wait              with --slurm: wait for the job array, then merge\n"
      "--resume            run or submit only the shards not yet done, then merge\n"
      "--dry-run           check, shard and print the plan without running anything\n"
      "--version           print the version and exit\n"
      "\n"
      "Exit status: 0 when every shard finished, 1 otherwise.\n";
  return kUsage;
}

const std::string& help_text() {
  static const std::string kHelp = [] {
    std::string help = usage_text();
    const std::string after =
        "--dry-run           check, shard and print the plan without running anything\n";
    help.insert(help.find(after) + after.size(),
                "--netcdf            also write DIR/summary.nc (on the grid of LIST's grid.nc)\n"
                "--csv, --plot       given to every shard's tarven: beside each report in\n"
                "                    DIR/reports/, its band table (.csv) and its picture (.svg)\n"
                "--plot-axis AXIS, --plot-r-square SCALE, --plot-format FORMAT\n"
                "                    given to every shard's tarven with --plot (see tarven\n"
                "                    --help); the pictures in DIR/reports/ take the format's\n"
                "                    extension\n"
                "--overview          DIR/peaks.csv (every listed peak of every station and\n"
                "                    month, from the shards' peak tables) and, after each\n"
                "                    merge, DIR/index.html (the network's page; its pictures\n"
                "                    with --plot, which implies --overview)\n"
                "--red-noise, --monte-carlo N, --seed S\n"
                "                    given to every shard's tarven: the merged summary gets\n"
                "                    its red-noise columns\n"
                "--detrend TREND, --anomalies\n"
                "                    given to every shard's tarven: a linear or quadratic\n"
                "                    trend, and each calendar month's mean, removed from\n"
                "                    every series first; the merged summary gets the columns\n"
                "                    prepared and removed_share\n"
                "--large             run every shard with tarven --large (stations of more\n"
                "                    than 1200 values or 12000 frequencies)\n");
    return help;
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

bool asked_for(int argc, char** argv, const char* option) {
  for (int i = 1; i < argc; ++i)
    if (std::string(argv[i]) == option) return true;
  return false;
}

std::vector<std::string> shard_tarven_options(const Options& o) {
  std::vector<std::string> options;
  if (o.large) options.push_back("--large");
  options.insert(options.end(), o.shard_options.begin(), o.shard_options.end());
  return options;
}

namespace {

// The arguments of a command line, read one after the other; error takes
// what is wrong with the first that does not read.
struct ArgumentReader {
  int argc;
  char** argv;
  std::string& error;

  // The value after argument i into dest, i moved onto it; false when there is none.
  bool value(int& i, std::string& dest) {
    if (i + 1 >= argc) {
      error = std::string(argv[i]) + " needs a value";
      return false;
    }
    dest = argv[++i];
    return true;
  }

  // The whole number from lo to hi after argument i into dest, i moved onto it.
  bool number(int& i, int& dest, int lo, int hi) {
    std::string v;
    if (!value(i, v)) return false;
    char* end = nullptr;
    long n = std::strtol(v.c_str(), &end, 10);
    if (v.empty() || *end || n < lo || n > hi) {
      error = std::string(argv[i - 1]) + " takes a whole number from " + std::to_string(lo) +
              " to " + std::to_string(hi) + ", not \"" + v + "\"";
      return false;
    }
    dest = int(n);
    return true;
  }
};

// Reads argument i into o when it is one of the network command's own
// options, and says whether it is; ok turns false when its value does not read.
bool read_network_option(ArgumentReader& r, int& i, Options& o, bool& ok) {
  const std::string a = r.argv[i];
  if (a == "--params")
    ok = r.value(i, o.params);
  else if (a == "--stations")
    ok = r.value(i, o.stations);
  else if (a == "--data")
    ok = r.value(i, o.data);
  else if (a == "--out")
    ok = r.value(i, o.out);
  else if (a == "--shard-size")
    ok = r.number(i, o.shard_size, 1, MAXSTA);
  else if (a == "--jobs")
    ok = r.number(i, o.jobs, 1, 4096);
  else if (a == "--sbatch-arg") {
    std::string v;
    ok = r.value(i, v);
    o.sbatch_args.push_back(v);
  } else if (a == "--slurm")
    o.slurm = true;
  else if (a == "--wait")
    o.wait = true;
  else if (a == "--resume")
    o.resume = true;
  else if (a == "--dry-run")
    o.dry_run = true;
  else if (a == "--netcdf")
    o.netcdf = true;
  else if (a == "--large")
    o.large = true;
  else if (a == "--overview")
    o.overview = true;
  else
    return false;
  return true;
}

// Reads argument i, the shard option so, with its value into the options
// given to every shard's tarven as given, which checks the value; false
// when it was given before or its value is missing.
bool read_shard_option(ArgumentReader& r, int& i, const ShardOption& so,
                       std::set<std::string>& given, Options& o) {
  const std::string a = r.argv[i];
  if (!given.insert(so.name).second) {
    r.error = std::string(so.name) + " given more than once";
    return false;
  }
  o.shard_options.push_back(a);
  bool ok = true;
  if (so.takes_value && a == so.name) {
    // A value is not an option, as tarven reads it.
    if (i + 1 < r.argc && r.argv[i + 1][0] == '-' && r.argv[i + 1][1] != 0) {
      r.error = a + " needs a value";
      return false;
    }
    std::string v;
    ok = r.value(i, v);
    o.shard_options.push_back(v);
  }
  if (a == "--plot") o.overview = true;
  return ok;
}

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
  ArgumentReader reader{argc, argv, error};
  std::set<std::string> given;  // the shard options given
  for (int i = 1; i < argc; ++i) {
    bool ok = true;
    if (read_network_option(reader, i, o, ok)) {
      if (!ok) return false;
    } else if (const ShardOption* so = find_shard_option(argv[i])) {
      if (!read_shard_option(reader, i, *so, given, o)) return false;
    } else {
      error = "unknown argument \"" + std::string(argv[i]) + "\"";
      return false;
    }
  }
  return options_agree(o, error);
}

}  // namespace tarven::network
