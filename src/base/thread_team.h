// The process's team of helper threads, kept from one piece of work to the
// next, and the sharing of one piece of work between the caller and them.
#pragma once

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace tarven {

namespace thread_team {
struct Team;
}

// Starts helpers threads of the team in the background (at most 255 in
// all), so that the first piece of work finds them waiting; a call never
// makes the team smaller.
void start_thread_team(int helpers);

// Runs work() on up to helpers threads while the caller goes on, until
// wait() (fewer when the system gives no more threads; work must not
// throw):
// on the team's threads when the team is free, else (another caller holds
// it) on threads of its own.  The team's threads block the signals that
// come from outside (interrupts, children, pipes), which stay with the
// process's other threads.  A fork waits until the team's helpers wait for
// work (so work never forks), and the child starts with no team.
class HelperThreads {
 public:
  HelperThreads(int helpers, std::function<void()> work);
  ~HelperThreads();
  HelperThreads(const HelperThreads&) = delete;
  HelperThreads& operator=(const HelperThreads&) = delete;

  // Returns when every helper has returned from work().
  void wait();

 private:
  std::function<void()> work_;
  thread_team::Team* team_ = nullptr;  // the team, while this holds it
  std::vector<std::thread> own_;       // else threads of its own
  bool waited_ = false;
};

// Runs share() on count - 1 helper threads while the calling thread runs
// lead(), then share() on the calling thread as well, and returns when all
// have finished.  When lead() throws, stop() is called (it must make
// share() return soon), the helpers are waited for and the exception goes
// on.
template <class Share, class Lead, class Stop>
void share_work(int count, Share&& share, Lead&& lead, Stop&& stop) {
  if (count <= 1) {
    lead();
    share();
    return;
  }
  HelperThreads helpers(count - 1, [&share] { share(); });
  try {
    lead();
  } catch (...) {
    stop();
    helpers.wait();
    throw;
  }
  share();
  helpers.wait();
}

// Runs body(index, thread) once for every index below count, each index
// taken in turn by the next free one of up to threads threads (the calling
// thread, numbered 0, and helpers numbered from 1, at most count in all);
// the first exception a body throws stops the taking and reaches the
// caller once every thread has returned.
void parallel_for(std::size_t count, int threads,
                  const std::function<void(std::size_t index, int thread)>& body);

// parallel_for for a body that needs no thread number: body(index).
inline void parallel_for(std::size_t count, int threads,
                         const std::function<void(std::size_t index)>& body) {
  parallel_for(count, threads, [&body](std::size_t index, int) { body(index); });
}

}  // namespace tarven
