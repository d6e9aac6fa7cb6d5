// The process's team of helper threads.
#include "layout/thread_team.h"

#include <pthread.h>
#include <signal.h>

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarven {
namespace thread_team {

// The most helpers the team keeps.
constexpr int kMostHelpers = 255;

// The helpers waiting for work, the piece of work they share and how far
// it has come.
struct Team {
  std::mutex use;  // held by the caller whose work the team runs
  std::mutex m;    // guards the rest
  std::condition_variable wake, finished, quiet;
  int size = 0;                  // helpers started
  int busy = 0;                  // of them, those starting or at work
  std::uint64_t generation = 0;  // pieces of work handed out
  int wanted = 0;                // helpers 0 to wanted - 1 run the current piece
  int done = 0;                  // of them, those finished with it
  const std::function<void()>* work = nullptr;
};

namespace {

Team* current = nullptr;
std::once_flag made;

// A fork waits until every helper waits for work, and holds the team while
// it forks: a thread that is starting or working while another forks may
// hold locks of the memory allocator, which the child would find held.
void before_fork() {
  std::unique_lock<std::mutex> lock(current->m);
  current->quiet.wait(lock, [] { return current->busy == 0; });
  lock.release();
}
void after_fork_in_parent() { current->m.unlock(); }
// A child of fork starts with a new, empty team: the old team's threads
// are not in the child, and its lock is held.
void after_fork_in_child() { current = new Team; }

// The team of this process.
Team* the_team() {
  std::call_once(made, [] {
    current = new Team;
    pthread_atfork(before_fork, after_fork_in_parent, after_fork_in_child);
  });
  return current;
}

// Helper index of the team: waits for each new piece of work (the first
// after generation seen) and runs it when it is one of the wanted.
// A helper counts as busy from its start (grow counts it) until it first
// waits, and again while it works.
void help(Team* t, int index, std::uint64_t seen) {
  std::unique_lock<std::mutex> lock(t->m);
  if (--t->busy == 0) t->quiet.notify_all();
  for (;;) {
    t->wake.wait(lock, [&] { return t->generation != seen; });
    seen = t->generation;
    if (index >= t->wanted) continue;
    ++t->busy;
    const std::function<void()>* work = t->work;
    lock.unlock();
    (*work)();
    lock.lock();
    if (++t->done == t->wanted) t->finished.notify_all();
    if (--t->busy == 0) t->quiet.notify_all();
  }
}

// While it lives, the calling thread blocks the signals that come from
// outside, so that threads it starts never take them; the faults a thread
// causes itself stay open.
class OutsideSignalsBlocked {
 public:
  OutsideSignalsBlocked() {
    sigset_t outside;
    sigfillset(&outside);
    for (int s : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT, SIGSYS})
      sigdelset(&outside, s);
    pthread_sigmask(SIG_BLOCK, &outside, &before_);
  }
  ~OutsideSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  OutsideSignalsBlocked(const OutsideSignalsBlocked&) = delete;
  OutsideSignalsBlocked& operator=(const OutsideSignalsBlocked&) = delete;

 private:
  sigset_t before_;
};

// Starts helpers until the team has count (t->m held); stops early when the
// system gives no more threads.
void grow(Team* t, int count) {
  if (count > kMostHelpers) count = kMostHelpers;
  if (t->size >= count) return;
  OutsideSignalsBlocked blocked;
  for (; t->size < count; ++t->size) {
    try {
      std::thread(help, t, t->size, t->generation).detach();
      ++t->busy;
    } catch (...) {
      return;
    }
  }
}

}  // namespace
}  // namespace thread_team

using thread_team::Team;

void start_thread_team(int helpers) {
  if (helpers < 1) return;
  Team* t = thread_team::the_team();
  std::lock_guard<std::mutex> hold(t->m);
  if (t->size >= helpers) return;
  // One helper now; it starts the others, then waits for work with them.
  // (No helper ever ends: a thread that ends while another forks could
  // leave the child's allocator locked.)
  thread_team::OutsideSignalsBlocked blocked;
  const int index = t->size;
  const std::uint64_t seen = t->generation;
  try {
    std::thread([t, helpers, index, seen] {
      {
        std::lock_guard<std::mutex> grow_hold(t->m);
        thread_team::grow(t, helpers);
      }
      thread_team::help(t, index, seen);
    }).detach();
    ++t->size;
    ++t->busy;
  } catch (...) {
    // The team grows when the first piece of work comes.
  }
}

HelperThreads::HelperThreads(int helpers, std::function<void()> work) : work_(std::move(work)) {
  if (helpers < 1) return;
  Team* t = thread_team::the_team();
  if (t->use.try_lock()) {
    team_ = t;
    std::lock_guard<std::mutex> hold(t->m);
    thread_team::grow(t, helpers);
    t->wanted = helpers < t->size ? helpers : t->size;
    t->done = 0;
    t->work = &work_;
    ++t->generation;
    t->wake.notify_all();
    return;
  }
  thread_team::OutsideSignalsBlocked blocked;
  own_.reserve(std::size_t(helpers));
  for (int k = 0; k < helpers; ++k) {
    try {
      own_.emplace_back(work_);
    } catch (...) {
      break;
    }
  }
}

HelperThreads::~HelperThreads() { wait(); }

void HelperThreads::wait() {
  if (waited_) return;
  waited_ = true;
  if (team_ != nullptr) {
    {
      std::unique_lock<std::mutex> lock(team_->m);
      team_->finished.wait(lock, [this] { return team_->done == team_->wanted; });
      team_->work = nullptr;
    }
    team_->use.unlock();
    team_ = nullptr;
  }
  for (std::thread& th : own_) th.join();
  own_.clear();
}

}  // namespace tarven
