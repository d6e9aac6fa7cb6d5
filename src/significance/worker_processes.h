// Work spread over worker processes: children of the run that compute into
// memory shared with it, with a console of their own that goes nowhere, so
// that the run's console, environment and signals stay as they are.
#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace tarven {

// Memory that the run and its worker processes share: zero-filled, of the
// given size; a failure to map it stops the run with an error naming what.
class SharedBlock {
 public:
  SharedBlock(std::size_t bytes, std::string_view what);
  SharedBlock(const SharedBlock&) = delete;
  SharedBlock& operator=(const SharedBlock&) = delete;
  ~SharedBlock();
  void* data() const { return data_; }

 private:
  void* data_ = nullptr;
  std::size_t bytes_ = 0;
};

// Runs work(w, workers) in each of workers child processes (w = 0 ..
// workers - 1) and returns when all have ended.  Every child starts with
// the console sent to /dev/null, TARVEN_THREADS=1 and the periodogram on
// one thread (whatever count the calling thread had set), SIGINT, SIGTERM
// and SIGHUP at their defaults, and ends when the run does; it shares only
// SharedBlock memory with the run, and writes nothing the run has buffered
// (the run's own output keeps its timing).  A child that cannot be
// started, throws, or ends abnormally stops the run with an error naming
// what.  Under a WorkerWaitCheck of the calling thread it calls the check
// while the children run; what the check throws ends the children still
// running (SIGKILL), reaps them all and passes on.
void run_in_worker_processes(int workers, const std::function<void(int w, int workers)>& work,
                             std::string_view what);

// While it lives, run_in_worker_processes on the calling thread calls check
// while it waits for its children: at once when a signal interrupts the
// wait, after each child that ends and at least every
// kWorkerWaitCheckMilliseconds, so that a caller whose signal handlers only
// take note of a signal (the Python module's) can stop the work.  Without
// one the wait is a plain wait for each child in turn.
class WorkerWaitCheck {
 public:
  explicit WorkerWaitCheck(std::function<void()> check);
  ~WorkerWaitCheck();
  WorkerWaitCheck(const WorkerWaitCheck&) = delete;
  WorkerWaitCheck& operator=(const WorkerWaitCheck&) = delete;

 private:
  std::function<void()> check_;
  const std::function<void()>* previous_;
};

// The longest time between two calls of a WorkerWaitCheck's check.
inline constexpr int kWorkerWaitCheckMilliseconds = 100;

}  // namespace tarven
