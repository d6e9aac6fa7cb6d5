// The run of one shard on this machine.
#include "network/shards/shard_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "network/files/folder_lock.h"
#include "network/files/stop_signals.h"
#include "network/files/text_files.h"
#include "network/plan/shard_options.h"
#include "network/shards/shard_folders.h"

namespace tarven::network {
namespace {

// Creates the file name of the shard folder dir anew, never through a
// link; its descriptor (closed on exec) or -1 with the reason in why.
int create_trail(const std::filesystem::path& dir, const char* name, std::string& why) {
  const int fd =
      ::open((dir / name).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) why = std::string("cannot create file \"") + name + "\": " + system_reason(errno);
  return fd;
}

// Writes a line to fd, for a process that is about to end.
void tell(int fd, const std::string& line) {
  ssize_t ignored = ::write(fd, line.data(), line.size());
  (void)ignored;
}

// Runs tarven in the shard folder with the trails out and err; never returns.
[[noreturn]] void exec_tarven(const Plan& p, const Shard& s, int in, int out, int err) {
  restore_default_signals();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  if (::chdir(s.dir.c_str()) != 0) {
    tell(err, "tarven-network: cannot enter the shard folder \"" + s.dir.string() +
                  "\": " + system_reason(errno) + "\n");
    _exit(127);
  }
  ::dup2(in, 0), ::dup2(out, 1), ::dup2(err, 2);
  setenv("TARVEN_THREADS", "1", 1);
  setenv("SOURCE_DATE_EPOCH", std::to_string(p.epoch).c_str(), 1);
  std::vector<std::string> args = {p.tarven};
  for (const std::string& a : shard_arguments(p.overview, p.tarven_options)) args.push_back(a);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  execv(p.tarven.c_str(), argv.data());
  tell(2, "tarven-network: cannot run " + p.tarven + ": " + system_reason(errno) + "\n");
  _exit(127);
}

// The runner: starts tarven, waits for it (stopping it on a stop signal),
// records its exit status unless it was stopped (telling the driver
// through report when it cannot), and removes the pid file.
[[noreturn]] void run_shard(const Plan& p, const Shard& s, int lock, int out, int err, int report) {
  record_holder(lock);
  const int in = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  const pid_t tarven = fork();
  if (tarven == 0) exec_tarven(p, s, in, out, err);
  ::close(out), ::close(err);
  // The runner keeps no terminal or pipe of the driver open.
  ::dup2(in, 0), ::dup2(in, 1), ::dup2(in, 2);
  const sigset_t set = stop_signal_set(true);
  bool stopped = tarven < 0;
  int status = 0;
  while (tarven > 0) {
    if (waitpid(tarven, &status, WNOHANG) == tarven) break;
    siginfo_t info;
    const int sig = sigwaitinfo(&set, &info);
    if (sig > 0 && sig != SIGCHLD && !stopped) {
      stopped = true;
      ::kill(tarven, SIGTERM);
    }
  }
  if (!stopped) {
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    try {
      write_file(s.dir / "exit_status", std::to_string(code) + "\n");
    } catch (const WriteError& e) {
      // The shard then has no exit status: it is not done, and the driver
      // learns why.
      tell(report, "tarven ended with exit status " + std::to_string(code) +
                       ", which could not be recorded: " + e.what());
    }
  }
  ::unlink((s.dir / kRunnerPidFile).c_str());
  _exit(stopped ? 1 : 0);
}

}  // namespace

pid_t start_shard_run(const Plan& p, const Shard& s, int close_fd, std::string& why, int& report) {
  report = -1;
  if (!clean_shard(p, s, why)) return -1;
  const int lock = lock_shard_run(s.dir, why);
  if (lock < 0) return -1;
  const int out = create_trail(s.dir, "console.txt", why);
  const int err = out < 0 ? -1 : create_trail(s.dir, "stderr.txt", why);
  int pipe_fds[2] = {-1, -1};
  if (err >= 0 && pipe2(pipe_fds, O_CLOEXEC) != 0)
    why = "cannot make a pipe: " + system_reason(errno);
  pid_t pid = -1;
  if (pipe_fds[0] >= 0) {
    pid = fork();
    if (pid == 0) {
      if (close_fd >= 0) ::close(close_fd);
      ::close(pipe_fds[0]);
      run_shard(p, s, lock, out, err, pipe_fds[1]);
    }
    if (pid < 0) why = "cannot start a process: " + system_reason(errno);
  }
  for (int fd : {lock, out, err, pipe_fds[1]})
    if (fd >= 0) ::close(fd);
  if (pid < 0) {
    if (pipe_fds[0] >= 0) ::close(pipe_fds[0]);
    ::unlink((s.dir / kRunnerPidFile).c_str());
    return pid;
  }
  // Read only after the runner has ended: what it wrote is there by then.
  ::fcntl(pipe_fds[0], F_SETFL, O_NONBLOCK);
  report = pipe_fds[0];
  return pid;
}

std::string read_runner_report(int report) {
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = ::read(report, buf, sizeof buf)) > 0;) text.append(buf, std::size_t(n));
  ::close(report);
  return text;
}

}  // namespace tarven::network
