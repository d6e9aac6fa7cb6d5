// The process's team of helper threads.
#include "base/thread_team.h"

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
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
  std::condition_variable wake, finished, quiet, grown;
  int size = 0;          // helpers started or being started
  int busy = 0;          // helpers starting, being started or at work
  bool growing = false;  // a thread is starting helpers, up to target
  int target = 0;
  std::uint64_t generation = 0;  // pieces of work handed out
  // The current piece (null when none): helpers below asked may join it
  // while it lasts; joined of them did, done of those have finished.
  const std::function<void()>* work = nullptr;
  int asked = 0, joined = 0, done = 0;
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

// One helper less is busy (t->m held).
void idle(Team* t) {
  if (--t->busy == 0) t->quiet.notify_all();
}

// Helper index of the team: joins the current piece of work when it is
// one of those asked, then waits for the next piece.  Each helper starts
// counted as busy.
void help(Team* t, int index) {
  std::unique_lock<std::mutex> lock(t->m);
  idle(t);
  std::uint64_t seen = ~t->generation;
  for (;;) {
    t->wake.wait(lock, [&] { return t->generation != seen; });
    seen = t->generation;
    if (t->work == nullptr || index >= t->asked) continue;
    const std::function<void()>* work = t->work;
    ++t->joined;
    ++t->busy;
    lock.unlock();
    (*work)();
    lock.lock();
    if (++t->done == t->joined) t->finished.notify_all();
    idle(t);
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

void grow(Team* t, std::unique_lock<std::mutex>& lock);

// Starts the team's next helper (by the one thread growing the team, t->m
// held by lock); one that starts_others grows the team itself before it
// waits for work.  False when the system gives no thread.
bool start_helper(Team* t, std::unique_lock<std::mutex>& lock, bool starts_others = false) {
  const int index = t->size++;
  ++t->busy;
  lock.unlock();
  bool started = true;
  try {
    std::thread([t, index, starts_others] {
      if (starts_others) {
        std::unique_lock<std::mutex> grow_lock(t->m);
        grow(t, grow_lock);
      }
      help(t, index);
    }).detach();
  } catch (...) {
    started = false;
  }
  lock.lock();
  if (started) {
    t->wake.notify_all();  // to join a piece of work that is under way
  } else {
    --t->size;  // no other thread starts helpers meanwhile
    idle(t);
  }
  return started;
}

// Raises the number of helpers the team is to have to count (t->m held).
void raise_target(Team* t, int count) {
  if (count > kMostHelpers) count = kMostHelpers;
  if (t->target < count) t->target = count;
}

// Starts helpers until the team has its target, which may grow meanwhile,
// or the system gives no more: by the one thread growing the team (the
// one that set growing), t->m held by lock.
void grow(Team* t, std::unique_lock<std::mutex>& lock) {
  OutsideSignalsBlocked blocked;
  while (t->size < t->target && start_helper(t, lock)) {
  }
  t->growing = false;
  t->grown.notify_all();
}

}  // namespace
}  // namespace thread_team

using thread_team::Team;

void start_thread_team(int helpers) {
  if (helpers < 1) return;
  Team* t = thread_team::the_team();
  std::unique_lock<std::mutex> lock(t->m);
  thread_team::raise_target(t, helpers);
  if (t->growing || t->size >= t->target) return;
  // One helper now, which starts the others before it waits for work; a
  // piece of work handed out meanwhile is joined by each helper as it
  // comes.  (No helper ever ends: a thread that ends while another forks
  // could leave the child's allocator locked.)
  thread_team::OutsideSignalsBlocked blocked;
  t->growing = true;
  if (!thread_team::start_helper(t, lock, true)) {
    t->growing = false;
    t->grown.notify_all();
  }
}

HelperThreads::HelperThreads(int helpers, std::function<void()> work) : work_(std::move(work)) {
  if (helpers < 1) return;
  Team* t = thread_team::the_team();
  if (t->use.try_lock()) {
    team_ = t;
    std::unique_lock<std::mutex> lock(t->m);
    // The helpers asked for are started first (or their start is waited
    // for): work shared with threads still being started goes slower
    // than work that waits for them.
    thread_team::raise_target(t, helpers);
    t->grown.wait(lock, [t] { return !t->growing; });
    if (t->size < t->target) {
      t->growing = true;
      thread_team::grow(t, lock);
    }
    t->work = &work_;
    t->asked = helpers;
    t->joined = 0;
    t->done = 0;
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
      // No helper joins once the piece of work is taken back.
      std::unique_lock<std::mutex> lock(team_->m);
      team_->finished.wait(lock, [this] { return team_->done == team_->joined; });
      team_->work = nullptr;
    }
    team_->use.unlock();
    team_ = nullptr;
  }
  for (std::thread& th : own_) th.join();
  own_.clear();
}

void parallel_for(std::size_t count, int threads,
                  const std::function<void(std::size_t index, int thread)>& body) {
  if (count == 0) return;
  const int team = int(std::min<std::size_t>(count, std::size_t(std::max(threads, 1))));
  std::atomic<std::size_t> next{0};
  std::atomic<int> next_helper{1};
  std::exception_ptr failure;
  std::mutex failure_lock;
  auto take = [&](int thread) {
    for (std::size_t k; (k = next++) < count;) {
      try {
        body(k, thread);
      } catch (...) {
        next = count;
        const std::lock_guard<std::mutex> hold(failure_lock);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  if (team > 1) {
    HelperThreads helpers(team - 1, [&] { take(next_helper++); });
    take(0);
    helpers.wait();
  } else {
    take(0);
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarven
