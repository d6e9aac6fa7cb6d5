// The shards run as Slurm job arrays.
#include "network/slurm/slurm.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "network/files/stop_signals.h"
#include "network/files/text_files.h"
#include "network/shards/shard_folders.h"
#include "network/slurm/slurm_arrays.h"
#include "network/slurm/slurm_commands.h"

namespace tarven::network {
namespace {

// The job ids recorded in DIR/slurm_job, one a line.
std::vector<std::string> recorded_jobs(const Plan& p) {
  std::istringstream in(read_file(p.out / "slurm_job"));
  std::vector<std::string> ids;
  for (std::string id; std::getline(in, id);)
    if (!id.empty()) ids.push_back(id);
  return ids;
}

// The jobs as the console names them: "job 123", "jobs 123, 124".
std::string jobs_text(const std::vector<std::string>& ids) {
  std::string s = ids.size() == 1 ? "job " : "jobs ";
  for (std::size_t k = 0; k < ids.size(); ++k) s += (k ? ", " : "") + ids[k];
  return s;
}

// The cluster's MaxArraySize, from scontrol (Slurm's default when it cannot
// tell).
int cluster_max_array_size() {
  const CommandResult r = run_command({"scontrol", "show", "config"});
  return max_array_size(r.status == 0 ? r.out : std::string());
}

// Waits until none of the jobs is in the queue any more, asking squeue at
// growing intervals; Interrupted on a stop signal, Merge when squeue keeps
// failing.
SlurmOutcome wait_for_jobs(const std::vector<std::string>& ids, const Options& o) {
  int pause_ms = 1000, failures = 0;
  for (;;) {
    if (!pause_unless_stopped(pause_ms)) {
      std::fprintf(stderr,
                   "tarven-network: interrupted by %s; the Slurm %s %s on; when %s finished: "
                   "tarven-network --out %s --resume\n",
                   stop_signal_name(stop_signal()), jobs_text(ids).c_str(),
                   ids.size() == 1 ? "goes" : "go", ids.size() == 1 ? "it has" : "they have",
                   o.out.c_str());
      return SlurmOutcome::Interrupted;
    }
    std::string why;
    const JobState state = job_state(ids, why);
    if (state == JobState::finished) return SlurmOutcome::Merge;
    if (state == JobState::active) failures = 0;
    if (state == JobState::unknown && ++failures >= 10) {
      std::fprintf(stderr,
                   "tarven-network: cannot tell whether the Slurm %s %s still running (%s); "
                   "stopped waiting; merging what has finished\n",
                   jobs_text(ids).c_str(), ids.size() == 1 ? "is" : "are", why.c_str());
      return SlurmOutcome::Merge;
    }
    pause_ms = std::min(pause_ms * 2, 15000);
  }
}

}  // namespace

SlurmOutcome run_on_slurm(const Plan& p, const std::vector<Shard*>& shards, const Options& o) {
  std::vector<Shard*> todo = shards;
  if (todo.empty()) return SlurmOutcome::Merge;
  const std::vector<std::string> earlier = recorded_jobs(p);
  std::string why;
  switch (job_state(earlier, why)) {
    case JobState::active: {
      const bool one = earlier.size() == 1;
      if (!o.wait) {
        std::fprintf(stderr, "the Slurm %s %s still running; merging what has finished\n",
                     jobs_text(earlier).c_str(), one ? "is" : "are");
        return SlurmOutcome::Merge;
      }
      // With --wait the earlier jobs are waited for (a driver that waited
      // for them may have been killed), then what they left undone goes in
      // new jobs.
      std::fprintf(stderr, "the Slurm %s %s still running; waiting for %s\n",
                   jobs_text(earlier).c_str(), one ? "is" : "are", one ? "it" : "them");
      const SlurmOutcome waited = wait_for_jobs(earlier, o);
      if (waited != SlurmOutcome::Merge) return waited;
      for (Shard* s : todo) s->done = collect_reports(p, *s);
      // Nothing is submitted again while a job may still run.
      if (job_state(earlier, why) != JobState::finished) return SlurmOutcome::Merge;
      std::erase_if(todo, [](const Shard* s) { return s->done; });
      if (todo.empty()) return SlurmOutcome::Merge;
      break;
    }
    case JobState::unknown:
      // A job that may still run is never submitted a second time.
      std::fprintf(stderr,
                   "tarven-network: cannot tell whether the Slurm %s %s still running (%s); "
                   "nothing is submitted again; merging what has finished\n",
                   jobs_text(earlier).c_str(), earlier.size() == 1 ? "is" : "are", why.c_str());
      return SlurmOutcome::Merge;
    case JobState::finished: break;
  }
  lay_out_shards(p, todo);
  const std::filesystem::path script = write_batch_script(p);
  std::vector<int> numbers;
  for (Shard* s : todo)
    if (clean_shard(p, *s, s->failure)) numbers.push_back(s->number);
  std::vector<std::string> ids;
  for (const ArraySubmission& a : array_submissions(numbers, cluster_max_array_size())) {
    std::vector<std::string> args = {"sbatch", "--parsable", "--array=" + a.indices};
    args.insert(args.end(), o.sbatch_args.begin(), o.sbatch_args.end());
    args.push_back(script.string());
    args.push_back(std::to_string(a.offset));
    const CommandResult r = run_command(args);
    std::fputs(r.err.c_str(), stderr);
    const std::string id = r.out.substr(0, r.out.find_first_of(";\n"));
    if (r.status != 0 || id.empty()) {
      std::fprintf(stderr, "tarven-network: sbatch gave no job id\n");
      return SlurmOutcome::NoJobId;
    }
    ids.push_back(id);
    // Recorded at once, so that a later run finds the job even when this
    // one is stopped while it waits.
    write_file(p.out / "slurm_job", [&] {
      std::string text;
      for (const std::string& i : ids) text += i + "\n";
      return text;
    }());
    std::printf("submitted job %s: %zu shards\n", id.c_str(), a.shards);
    std::fflush(stdout);
  }
  if (ids.empty()) return SlurmOutcome::Merge;
  if (!o.wait) {
    std::printf("when %s finished: tarven-network --out %s --resume\n",
                ids.size() == 1 ? "it has" : "they have", o.out.c_str());
    return SlurmOutcome::Submitted;
  }
  const SlurmOutcome waited = wait_for_jobs(ids, o);
  if (waited != SlurmOutcome::Merge) return waited;
  for (Shard* s : todo) s->done = collect_reports(p, *s);
  return SlurmOutcome::Merge;
}

}  // namespace tarven::network
