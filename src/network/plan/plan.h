// The plan of a network run: the checked network (template, stations, data
// files and the fingerprint of the inputs), its shards and the program they
// run, kept in DIR/network.conf so that a later run can resume it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "network/plan/network.h"
#include "tarven/constants.h"

namespace tarven::network {

// A data file as a shard reads it: the name of its link in the shard folder
// and the file it points to.
struct DataLink {
  std::string name, path;
};

// One shard: its folder and the stations it holds.
struct Shard {
  int number = 0;  // from 1
  std::size_t first = 0, count = 0;
  std::filesystem::path dir;
  std::vector<std::string> reports;  // expected report names
  std::vector<DataLink> links;       // one per station, in order
  bool done = false;
  std::string failure;     // why this run could not start the shard, when it could not
  std::string unrecorded;  // why the end of this run of the shard could not be recorded
};

// The state of a network run kept in DIR/network.conf.
struct Plan {
  std::filesystem::path out;
  std::string tarven;
  long long epoch = 0;
  bool slurm = false;
  bool netcdf = false;                      // the merge also writes summary.nc
  std::string grid_file;                    // the grid file of summary.nc; empty: the station form
  std::vector<std::string> tarven_options;  // given to every shard's tarven (--large)
  bool overview = false;  // the shards write peak tables; the merge DIR/peaks.csv, DIR/index.html
  int shard_size = MAXSTA;
  Network network;  // the template, the stations and the inputs' fingerprint
  std::vector<Shard> shards;
};

// The name of the plan's file in the output folder.
inline constexpr const char* kPlanFile = "network.conf";

// The name of a shard's folder: its number in five digits (00001).
std::string shard_name(int number);

// The folder of shard number in the output folder out.
std::filesystem::path shard_folder(const std::filesystem::path& out, int number);

// The epoch of the shards' run date: SOURCE_DATE_EPOCH when set, else now.
long long run_epoch();

// The tarven program beside this one.
std::string tarven_beside_me();

// Cuts the plan's network into shards of at most shard_size stations: their
// folders, report names and data links.
void cut_into_shards(Plan& p);

// Writes the plan as DIR/network.conf, replacing an earlier one in one
// step; a failure throws WriteError.
void save_plan(const Plan& p);

// What reading the plan of a folder found.
enum class PlanState { none, read, damaged };

// Reads the plan of an earlier run from DIR/network.conf and cuts it into
// its shards; none when there is no plan, damaged (with the reason in why)
// when it does not read whole.
PlanState load_plan(const std::filesystem::path& out, Plan& p, std::string& why);

}  // namespace tarven::network
