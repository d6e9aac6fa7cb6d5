// The output folder of a network command: its lock and its plan.
#include "network/command/output_folder.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "network/files/stop_signals.h"
#include "network/files/text_files.h"
#include "network/plan/dry_run.h"
#include "network/plan/fingerprint.h"
#include "network/plan/input_warnings.h"
#include "network/plan/network_input.h"
#include "network/plan/shard_options.h"
#include "network/summary/network_page.h"
#include "network/summary/summary_netcdf.h"
#include "run/input_finding.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

// What a driver stopped before its plan was written leaves in the folder:
// the lock file and temporary files of the lock and of the plan.
bool left_before_plan(const std::string& name) {
  return name == ".lock" || name.rfind(".lock.tmp-", 0) == 0 ||
         name.rfind(std::string(kPlanFile) + ".tmp-", 0) == 0;
}

// A name that a driver writes in its output folder, or a temporary file of
// one.
bool driver_name(const std::string& name) {
  static const char* const kNames[] = {kPlanFile,     "shards",     "reports",
                                       "summary.csv", "summary.nc", "tarven-network.sbatch",
                                       "slurm_job",   "peaks.csv",  kNetworkPage};
  const std::string base = name.substr(0, name.find(".tmp-"));
  for (const char* n : kNames)
    if (base == n) return true;
  return left_before_plan(name);
}

// The names in the folder dir.
std::vector<std::string> folder_names(const fs::path& dir) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    ::closedir(d);
  }
  return names;
}

// Removes the temporary files that a driver stopped while it wrote one of
// its files left in the folder; only the driver holding the lock writes
// there, but another may be taking the lock: its lock file, locked until it
// has the name or gives up, stays.
void remove_unfinished_files(const fs::path& dir) {
  for (const std::string& n : folder_names(dir))
    if (n.find(".tmp-") != std::string::npos && driver_name(n) &&
        !(n.rfind(".lock.tmp-", 0) == 0 && locked_by_another((dir / n).string())))
      ::unlink((dir / n).c_str());
}

// Prints the problems of a network's inputs; returns the exit status 1.
int no_run(const std::vector<std::string>& problems) {
  for (const std::string& pr : problems) std::fprintf(stderr, "%s\n", pr.c_str());
  std::fprintf(stderr, "tarven-network: %s; nothing was run\n",
               counted(problems.size(), "problem").c_str());
  return 1;
}

// The shard size of the network: --shard-size, or about four shards a job.
int chosen_shard_size(const Options& o, const Network& n) {
  if (o.shard_size > 0) return o.shard_size;
  const int jobs = o.jobs > 0 ? o.jobs : int(std::max(1u, std::thread::hardware_concurrency()));
  return default_shard_size(n.stations.size(), jobs);
}

// Reads and checks the network of the inputs given, with the grid file of
// summary.nc when it is asked for.
Network checked_network(const Options& o, Plan& p) {
  Network n = read_network(o);
  if (o.netcdf) {
    p.netcdf = true;
    p.grid_file = grid_file_beside(o.stations);
    if (!p.grid_file.empty()) check_grid_file(p.grid_file, n, n.problems);
  }
  return n;
}

// Checks the inputs of a new run and writes its plan first of all; the exit
// status when the command ends here.
std::optional<int> start_new_run(const Options& o, Plan& p) {
  Network n = checked_network(o, p);
  if (!n.problems.empty()) return no_run(n.problems);
  print_warnings(input_warnings(o, n, o.jobs));
  if (stop_signal()) {
    std::fprintf(stderr,
                 "tarven-network: interrupted by %s before the plan was written; "
                 "nothing was run\n",
                 stop_signal_name(stop_signal()));
    return 1;
  }
  p.tarven_options = shard_tarven_options(o);
  p.overview = o.overview;
  p.epoch = run_epoch();
  p.tarven = tarven_beside_me();
  p.slurm = o.slurm;
  p.shard_size = chosen_shard_size(o, n);
  p.network = std::move(n);
  cut_into_shards(p);
  save_plan(p);
  return std::nullopt;
}

// The options of a list, each with its value, in sorted order.
std::vector<std::string> option_set(const std::vector<std::string>& options) {
  std::vector<std::string> set;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const ShardOption* so = find_shard_option(options[i]);
    std::string option = options[i];
    if (so && so->takes_value() && option == so->name && i + 1 < options.size())
      option += " " + options[++i];
    set.push_back(option);
  }
  std::sort(set.begin(), set.end());
  return set;
}

// True when two lists hold the same options with the same values, in any
// order.
bool same_options(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  return option_set(a) == option_set(b);
}

// The words of a list of options, for a message.
std::string option_words(const std::vector<std::string>& options, bool overview) {
  std::string words;
  for (const std::string& w : options) words += (words.empty() ? "" : " ") + w;
  if (overview && std::find(options.begin(), options.end(), "--plot") == options.end())
    words += words.empty() ? "--overview" : " --overview";
  return words.empty() ? "no options" : words;
}

// Checks the shard options given with --resume against the plan's, which
// the shards done have run with; the exit status when they are not the
// plan's.  A plan whose options tarven refuses (written before they were
// checked) has no shard that ran with them: options given take their
// place in p (replaced set), and without options it goes no further.
std::optional<int> check_resumed_options(const Options& o, Plan& p, bool& replaced) {
  const std::vector<std::string> given = shard_tarven_options(o);
  const bool none_given = given.empty() && !o.overview;
  if (!none_given && same_options(given, p.tarven_options) && o.overview == p.overview)
    return std::nullopt;
  const std::string refused = refused_shard_options(p.overview, p.tarven_options);
  if (!refused.empty() && none_given) {
    std::fprintf(stderr,
                 "tarven-network: the shards of the plan of \"%s\" run with %s, which tarven "
                 "refuses: %s; nothing was run (resume with the options mended)\n",
                 o.out.c_str(), option_words(p.tarven_options, p.overview).c_str(),
                 refused.c_str());
    return 1;
  }
  if (!refused.empty()) {
    std::fprintf(stderr,
                 "tarven-network: the shards of the plan of \"%s\" run with %s, which tarven "
                 "refuses (%s), so no shard has run with them: they run with %s\n",
                 o.out.c_str(), option_words(p.tarven_options, p.overview).c_str(), refused.c_str(),
                 option_words(given, o.overview).c_str());
    p.tarven_options = given;
    p.overview = o.overview;
    replaced = true;
    return std::nullopt;
  }
  if (none_given) return std::nullopt;
  std::fprintf(stderr,
               "tarven-network: the shards of the plan of \"%s\" run with %s, not with %s; "
               "nothing was run (run other options in a new folder, or resume without them)\n",
               o.out.c_str(), option_words(p.tarven_options, p.overview).c_str(),
               option_words(given, o.overview).c_str());
  return 1;
}

// Checks the inputs given with --resume against the plan; the exit status
// when they are not the plan's network.
std::optional<int> check_resumed_inputs(const Options& o, const Plan& p) {
  Network n = read_network(o);
  if (!n.problems.empty()) return no_run(n.problems);
  const std::vector<std::string> changes = input_changes(p.network, p.shard_size, n, o.shard_size);
  if (changes.empty()) return std::nullopt;
  for (const std::string& c : changes) std::fprintf(stderr, "tarven-network: %s\n", c.c_str());
  std::fprintf(stderr,
               "tarven-network: the network given is not the one of the plan of \"%s\"; nothing "
               "was run (run a changed network in a new folder)\n",
               o.out.c_str());
  return 1;
}

// What keeps the output folder out (absolute; given as given) from being a
// folder or being made: the deepest of it and its parents that is there,
// when that is a link to nothing or not a folder; "" when it can be one.
std::string output_folder_problem(const fs::path& out, const std::string& given) {
  for (fs::path q = out;; q = q.parent_path()) {
    struct stat st {};
    if (::lstat(q.c_str(), &st) != 0) {
      if (q == q.parent_path()) return "";
      continue;
    }
    const std::string where =
        q == out ? "the output folder \"" + given + "\" is "
                 : "the output folder \"" + given + "\" cannot be made: \"" + q.string() + "\" is ";
    std::error_code ec;
    if (S_ISLNK(st.st_mode) && !fs::exists(q, ec))
      return where + "a link to nothing (\"" + fs::read_symlink(q, ec).string() +
             "\" does not exist); make the folder it names, or give another --out";
    if (!fs::is_directory(q, ec)) return where + "a file, not a folder";
    return "";
  }
}

// A folder this command made, removed again with its lock file unless the
// plan was written.
struct MadeFolder {
  const fs::path& dir;
  FolderLock& lock;
  bool remove = false;
  ~MadeFolder() {
    if (!remove) return;
    lock.release_and_remove();
    ::rmdir(dir.c_str());
  }
};

// Tells that the output folder holds files and no --resume was given.
int folder_not_empty(const Options& o) {
  std::fprintf(stderr,
               "tarven-network: the output folder \"%s\" is not empty (use --resume to go on "
               "with it)\n",
               o.out.c_str());
  return 1;
}

// A dry run: checks the inputs and prints the warnings and the shards a run
// would have, touching no folder; returns the exit status.
int dry_run(const Options& o, Plan& p) {
  if (o.params.empty()) {
    std::fprintf(stderr, "tarven-network: --dry-run needs --params, --stations and --data\n");
    return 1;
  }
  Network n = checked_network(o, p);
  if (!n.problems.empty()) return no_run(n.problems);
  print_warnings(input_warnings(o, n, o.jobs));
  print_dry_run(n, chosen_shard_size(o, n));
  return 0;
}

// Makes the output folder if it is not there (made then says so) and takes
// its lock; an exit status when either cannot be done.
std::optional<int> make_and_lock_folder(const Plan& p, FolderLock& lock, MadeFolder& made) {
  std::error_code ec;
  if (!fs::exists(p.out, ec)) {
    fs::create_directories(p.out);
    made.remove = true;
  }
  std::string why;
  if (!lock.take(p.out, why)) {
    std::fprintf(stderr, "tarven-network: %s\n", why.c_str());
    return 1;
  }
  return std::nullopt;
}

// Goes on with the network of the plan read from the folder when --resume
// asks for it and its options and inputs agree, the unfinished files
// removed and the plan cut again for replaced options; else an exit status.
std::optional<int> resume_planned_network(const Options& o, Plan& p, bool& resumed) {
  if (!o.resume) return folder_not_empty(o);
  bool replaced = false;
  if (std::optional<int> status = check_resumed_options(o, p, replaced)) return status;
  if (!o.params.empty())
    if (std::optional<int> status = check_resumed_inputs(o, p)) return status;
  remove_unfinished_files(p.out);
  if (replaced) {
    // The shards' data links keep clear of the names the options write.
    cut_into_shards(p);
    save_plan(p);
  }
  resumed = true;
  return std::nullopt;
}

// Starts a new network in a folder without a plan, also for --resume of a
// folder that a driver left before its plan was written: the folder holds
// nothing else, the inputs are given; returns start_new_run's answer or an
// exit status.
std::optional<int> start_in_folder_without_plan(const Options& o, Plan& p) {
  std::vector<std::string> others, foreign;
  for (const std::string& n : folder_names(p.out)) {
    if (!left_before_plan(n)) others.push_back(n);
    if (!driver_name(n)) foreign.push_back(n);
  }
  if (!o.resume && !others.empty()) return folder_not_empty(o);
  if (o.params.empty()) {
    std::fprintf(stderr,
                 "tarven-network: \"%s\" holds no network to resume (no plan \"%s\"); give "
                 "--params, --stations and --data to start it afresh\n",
                 o.out.c_str(), kPlanFile);
    return 1;
  }
  if (!foreign.empty()) {
    std::fprintf(stderr,
                 "tarven-network: \"%s\" holds no plan \"%s\" but files that no network writes "
                 "(\"%s\"); nothing was run\n",
                 o.out.c_str(), kPlanFile, foreign.front().c_str());
    return 1;
  }
  remove_unfinished_files(p.out);
  return start_new_run(o, p);
}

}  // namespace

void take_resume_options(const Options& o, Plan& p) {
  if (o.slurm) p.slurm = true;
  if (o.netcdf && !p.netcdf) {
    // summary.nc asked for only now: the grid file beside a station list given again.
    p.netcdf = true;
    if (!o.stations.empty()) p.grid_file = grid_file_beside(o.stations);
  }
}

std::optional<int> open_output_folder(const Options& o, FolderLock& lock, Plan& p, bool& resumed) {
  if (o.dry_run) return dry_run(o, p);
  const std::string problem = output_folder_problem(p.out, o.out);
  if (!problem.empty()) {
    std::fprintf(stderr, "tarven-network: %s\n", problem.c_str());
    return 1;
  }
  MadeFolder made{p.out, lock};
  if (std::optional<int> status = make_and_lock_folder(p, lock, made)) return status;
  std::string why;
  switch (load_plan(p.out, p, why)) {
    case PlanState::damaged:
      std::fprintf(stderr,
                   "tarven-network: the plan \"%s\" does not read whole: %s; nothing was run\n",
                   (p.out / kPlanFile).c_str(), why.c_str());
      return 1;
    case PlanState::read: return resume_planned_network(o, p, resumed);
    case PlanState::none: break;
  }
  std::optional<int> status = start_in_folder_without_plan(o, p);
  if (!status) made.remove = false;
  return status;
}

}  // namespace tarven::network
