// The Slurm commands the network calls and the batch script.
#include "network/slurm/slurm_commands.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>
#include <sstream>

#include "network/files/stop_signals.h"
#include "network/files/text_files.h"
#include "network/plan/shard_options.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

// Shell quoting for the batch script.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// The arguments of a shard's run as further words of a shell command: its
// own files and --overview as they are, the options given through quoted.
std::string shard_words(const Plan& p) {
  std::string words = " TARVEN.NL --summary summary.csv";
  if (p.overview) words += " --overview";
  for (const std::string& o : p.tarven_options) words += " " + quote(o);
  return words;
}

// The further words of the batch script's removal of an earlier attempt's
// files: the peak table and page with the overview, and the files beside
// the reports.
std::string earlier_extras(const Plan& p) {
  std::string words = p.overview ? " peaks.csv index.html" : "";
  for (const std::string& e : beside_report_extensions(p.tarven_options)) words += " *" + e;
  return words;
}

// The first line of a command's error output, else its exit status.
std::string command_failure(const std::string& name, const CommandResult& r) {
  std::string first = r.err.substr(0, r.err.find('\n'));
  if (first.empty()) first = r.out.substr(0, r.out.find('\n'));
  if (first.empty()) first = "exit status " + std::to_string(r.status);
  return name + ": " + first;
}

}  // namespace

CommandResult run_command(const std::vector<std::string>& args) {
  CommandResult r;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0) return r;
  if (pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]), ::close(out[1]);
    return r;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    restore_default_signals();
    const int in = ::open("/dev/null", O_RDONLY);
    ::dup2(in, 0), ::dup2(out[1], 1), ::dup2(err[1], 2);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
  }
  ::close(out[1]), ::close(err[1]);
  if (pid < 0) {
    ::close(out[0]), ::close(err[0]);
    return r;
  }
  struct pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&r.out, &r.err};
  for (int open = 2; open > 0;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int k = 0; k < 2; ++k) {
      if (fds[k].fd < 0 || !fds[k].revents) continue;
      char buf[4096];
      const ssize_t n = ::read(fds[k].fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      } else {
        into[k]->append(buf, std::size_t(n));
      }
    }
  }
  for (const pollfd& f : fds)
    if (f.fd >= 0) ::close(f.fd);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

fs::path write_batch_script(const Plan& p) {
  fs::path script = p.out / "tarven-network.sbatch";
  std::string s =
      "#!/bin/bash\n"
      "# One task of a job array runs one shard: its number is the task id plus\n"
      "# the offset given as the script's first argument.\n"
      "#SBATCH --job-name=tarven-network\n"
      "#SBATCH --output=/dev/null\n"
      "shard=$(printf '%05d' \"$((SLURM_ARRAY_TASK_ID + ${1:-0}))\")\n"
      "cd " +
      quote((p.out / "shards").string()) +
      "/\"$shard\" || exit 1\n"
      "rm -f console.txt stderr.txt exit_status exit_status.tmp summary.csv *.DFT" +
      earlier_extras(p) +
      "\n"
      "set -o noclobber\n"
      "TARVEN_THREADS=1 SOURCE_DATE_EPOCH=" +
      std::to_string(p.epoch) + " " + quote(p.tarven) + shard_words(p) +
      " </dev/null >console.txt 2>stderr.txt\n"
      "echo $? > exit_status.tmp && mv -f exit_status.tmp exit_status\n";
  write_file(script, s, 0744);
  return script;
}

JobState job_state(const std::vector<std::string>& ids, std::string& why) {
  if (ids.empty()) return JobState::finished;
  // Every job of this user in any state: a finished job leaves the list
  // after a while, and squeue -j fails for a job it no longer knows.
  const CommandResult r = run_command({"squeue", "--noheader", "--states=all",
                                       "--user=" + std::to_string(::getuid()), "--format=%F %T"});
  if (r.status != 0) {
    why = command_failure("squeue", r);
    return JobState::unknown;
  }
  static const std::set<std::string> kEnded = {
      "BOOT_FAIL", "CANCELLED",     "COMPLETED", "DEADLINE", "FAILED",      "NODE_FAIL",
      "PREEMPTED", "OUT_OF_MEMORY", "REVOKED",   "TIMEOUT",  "SPECIAL_EXIT"};
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    std::string id, state;
    fields >> id >> state;
    if (std::find(ids.begin(), ids.end(), id) != ids.end() && !kEnded.count(state))
      return JobState::active;
  }
  return JobState::finished;
}

}  // namespace tarven::network
