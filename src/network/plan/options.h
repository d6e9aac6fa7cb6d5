// The command line of the network command and its usage text.
#pragma once

#include <string>
#include <vector>

#include "base/option_table.h"
#include "tarven/constants.h"

namespace tarven::network {

// What the command line asks for.
struct Options {
  std::string params, stations, data, out;
  int shard_size = 0;  // 0: not given, chosen from the network's size and the jobs
  int jobs = 0;        // 0: the number of cores
  bool slurm = false, wait = false, resume = false, dry_run = false;
  bool large = false;                      // tarven's --large for every shard
  std::vector<std::string> shard_options;  // kShardOptions as given, for every shard
  bool overview = false;                   // DIR/peaks.csv and DIR/index.html (also with --plot)
  bool netcdf = false;                     // also DIR/summary.nc
  std::vector<std::string> sbatch_args;
};

// The options of the command line, read into o; the options given through
// to every shard's tarven are rows of kShardOptions.
OptionTable network_options(Options& o);

// The usage text, as a command line that does not read shows it.
const std::string& usage_text();

// The usage text with every option, as --help prints it.
const std::string& help_text();

// The shard size of a network of that many stations run jobs at a time:
// about four shards a job, at least 1 and at most MAXSTA stations a shard.
int default_shard_size(std::size_t stations, int jobs);

// The options of every shard's tarven that the command line gives: --large
// first, then the shard options as given.
std::vector<std::string> shard_tarven_options(const Options& o);

// Reads the arguments into o; false with the reason in error when they do
// not make a command (the options for the shards among them: tarven's own
// check of its command line).
bool parse_options(int argc, char** argv, Options& o, std::string& error);

}  // namespace tarven::network
