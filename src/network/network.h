// The network driver: a station network of any size cut into shards, each
// shard an ordinary run of tarven in a folder of its own, run as local
// processes or as a Slurm job array, and the results gathered in one folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarven::network {

// What the command line asks for.
struct Options {
  std::string params, stations, data, out;
  int shard_size = 350;
  int jobs = 0;  // 0: the number of cores
  bool slurm = false, wait = false, resume = false, dry_run = false;
  std::vector<std::string> sbatch_args;
};

// One station of the network: its record of the station list, as read, and
// its data file.
struct Station {
  std::string record;  // the station list record, without its line end
  std::int32_t idnum = 0, nyfst = 0, nylst = 0;
  std::string data;  // the data file, as an absolute path
};

// The settings of the template parameter file that the driver needs.
struct Template {
  std::vector<std::string> lines;  // records 1 to 24 as read, without line ends
  std::int32_t ivar = 0, month = 0, mlast = 0, nfirst = 0, nlast = 0, nyears = 0;
  std::int32_t ibdbeg = 0, ibdend = 0, ibdint = 0;
  bool same = false, all_months = false;
};

// The checked network: template, stations and the problems found.
struct Network {
  Template tpl;
  std::vector<Station> stations;
  std::vector<std::string> problems;  // one line each: file, record, what is wrong
};

// Reads and checks the template, the station list and the data file list;
// every problem found is listed, none stops the reading.
Network read_network(const Options& o);

// The months a run of the template writes reports for.
std::vector<int> report_months(const Template& t);

// The report file name of a station for a month (T0112345.DFT).
std::string report_name(const Template& t, std::int32_t idnum, int month);

// The estimated work of a station: observations times frequencies, over all
// months.
std::int64_t estimated_pairs(const Template& t, const Station& s);

// The parameter file of a shard: the template's 24 settings with the
// shard's station count, then its data file names and station list name.
std::string shard_parameters(const Template& t, const std::vector<std::string>& names);

// The name under which a shard's n-th station reads its data file: the
// file's own name when a parameter file can hold it (12 characters, no
// blank) and no other station of the shard has it, else D00001.DAT and so on.
std::string data_link_name(const std::string& path, int n, const std::vector<std::string>& taken);

// Runs the network command; returns the exit status.
int network_main(int argc, char** argv);

}  // namespace tarven::network
