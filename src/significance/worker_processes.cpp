// Work spread over worker processes (fork), with their own console.
#include "significance/worker_processes.h"

#include <poll.h>
#include <stdio_ext.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/run_stop.h"
#include "base/thread_count.h"
#include "records/units.h"

namespace tarven {
namespace {

// The signals the run handles (it removes its unfinished files on them).
const int kRunSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The first part of a child: the run's signal handling undone, ended with
// the run, the run's unwritten standard output dropped (the run writes it),
// its console sent nowhere, the periodogram on one thread.  The child ends
// by _exit, so that it writes none of the run's other buffered files.
void become_worker(pid_t run, const sigset_t& run_mask) {
  for (int s : kRunSignals) std::signal(s, SIG_DFL);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != run) _exit(1);  // the run ended before the line above
  sigprocmask(SIG_SETMASK, &run_mask, nullptr);
  __fpurge(stdout);
  std::FILE* nowhere = std::fopen("/dev/null", "w");
  if (!nowhere) _exit(1);
  set_console(nowhere, stdin);
  setenv("TARVEN_THREADS", "1", 1);
}

// The check of the calling thread's WorkerWaitCheck, null for none.
thread_local const std::function<void()>* wait_check = nullptr;

// A file descriptor that becomes readable when the child pid ends, -1 when
// the kernel has none (the system call, as the C library's declaration is
// not C++ in every version).
int pidfd_of(pid_t pid) { return int(::syscall(SYS_pidfd_open, pid, 0)); }

// The wait status of each child, waited for in turn.
std::vector<int> wait_for_each(const std::vector<pid_t>& children) {
  std::vector<int> status(children.size(), 0);
  for (std::size_t k = 0; k < children.size(); ++k) {
    while (waitpid(children[k], &status[k], 0) < 0 && errno == EINTR) {
    }
  }
  return status;
}

// The wait status of each child, reaped as it ends, with check called
// after every wake of the wait: a child's end (seen through its pidfd), a
// signal, or kWorkerWaitCheckMilliseconds without either (also the only
// wake when pidfds cannot be had).  What check throws kills the children
// still running, reaps them and passes on.
std::vector<int> wait_checking(const std::vector<pid_t>& children,
                               const std::function<void()>& check) {
  const std::size_t n = children.size();
  std::vector<int> status(n, 0);
  std::vector<bool> reaped(n, false);
  std::vector<pollfd> ends(n);
  for (std::size_t k = 0; k < n; ++k) ends[k] = {pidfd_of(children[k]), POLLIN, 0};
  auto forget = [&](std::size_t k) {
    reaped[k] = true;
    if (ends[k].fd >= 0) ::close(ends[k].fd);
    ends[k].fd = -1;  // poll passes over it
  };
  std::size_t running = n;
  try {
    for (;;) {
      for (std::size_t k = 0; k < n; ++k) {
        if (reaped[k]) continue;
        pid_t got;
        while ((got = waitpid(children[k], &status[k], WNOHANG)) < 0 && errno == EINTR) {
        }
        if (got == 0) continue;
        forget(k);
        --running;
      }
      check();
      if (running == 0) return status;
      poll(ends.data(), nfds_t(n), kWorkerWaitCheckMilliseconds);
    }
  } catch (...) {
    for (std::size_t k = 0; k < n; ++k)
      if (!reaped[k]) ::kill(children[k], SIGKILL);
    for (std::size_t k = 0; k < n; ++k) {
      if (reaped[k]) continue;
      while (waitpid(children[k], nullptr, 0) < 0 && errno == EINTR) {
      }
      forget(k);
    }
    throw;
  }
}

}  // namespace

WorkerWaitCheck::WorkerWaitCheck(std::function<void()> check)
    : check_(std::move(check)), previous_(wait_check) {
  wait_check = &check_;
}

WorkerWaitCheck::~WorkerWaitCheck() { wait_check = previous_; }

SharedBlock::SharedBlock(std::size_t bytes, std::string_view what) : bytes_(bytes ? bytes : 1) {
  void* p = mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) {
    const int err = errno;
    fail("cannot hold " + std::string(what) + " (" + std::to_string(bytes_) +
         " bytes): " + std::strerror(err));
  }
  data_ = p;
}

SharedBlock::~SharedBlock() { munmap(data_, bytes_); }

void run_in_worker_processes(int workers, const std::function<void(int w, int workers)>& work,
                             std::string_view what) {
  if (workers < 1) workers = 1;
  sigset_t block, run_mask;
  sigemptyset(&block);
  for (int s : kRunSignals) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &run_mask);
  const pid_t run = getpid();
  std::vector<pid_t> children;
  int fork_error = 0;
  for (int w = 0; w < workers; ++w) {
    const pid_t pid = fork();
    if (pid < 0) {
      fork_error = errno;
      break;
    }
    if (pid == 0) {
      become_worker(run, run_mask);
      // One thread also when the forking thread had set a count of its own.
      ThreadCountOverride one_thread(1);
      try {
        work(w, workers);
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
    children.push_back(pid);
  }
  sigprocmask(SIG_SETMASK, &run_mask, nullptr);

  const std::vector<int> statuses =
      wait_check ? wait_checking(children, *wait_check) : wait_for_each(children);
  std::string failure;
  for (int status : statuses) {
    if (!failure.empty()) break;
    if (WIFSIGNALED(status)) {
      failure = std::string("a worker process ended by signal ") + strsignal(WTERMSIG(status));
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      failure = "a worker process failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
    }
  }
  if (fork_error != 0)
    failure = std::string("cannot start a worker process: ") + std::strerror(fork_error);
  if (!failure.empty()) fail("cannot compute " + std::string(what) + ": " + failure);
}

}  // namespace tarven
