// The team of helper threads: every piece of work reaches as many threads
// as asked, one after another and from two callers at once, after an
// exception, in a forked child, and never with an outside signal open.
#include "layout/thread_team.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace tarven {
namespace {

// share_work with count threads, each running share() once: the count of
// calls, and whether any helper found SIGINT open.
struct Shared {
  int calls = 0;
  bool interrupt_open = false;
};
Shared share_once(int count) {
  std::atomic<int> calls{0};
  std::atomic<bool> open{false};
  const std::thread::id caller = std::this_thread::get_id();
  share_work(
      count,
      [&] {
        ++calls;
        if (std::this_thread::get_id() == caller) return;
        sigset_t mask;
        pthread_sigmask(SIG_SETMASK, nullptr, &mask);
        if (!sigismember(&mask, SIGINT)) open = true;
      },
      [] {}, [] {});
  return {calls.load(), open.load()};
}

// Many pieces of work of changing sizes in a row: each reaches exactly its
// count of threads (a helper that missed a piece, or ran an old one, would
// change the count or hang), and no helper takes interrupts.
TEST(ThreadTeam, EveryPieceReachesItsThreads) {
  start_thread_team(6);
  const int kCounts[] = {1, 2, 7, 3, 12, 1, 5, 16, 2, 9};
  for (int round = 0; round < 300; ++round) {
    const int count = kCounts[round % 10];
    const Shared s = share_once(count);
    ASSERT_EQ(s.calls, count) << "round " << round;
    ASSERT_FALSE(s.interrupt_open) << "round " << round;
  }
}

// Two callers at once: one has the team, the other threads of its own.
TEST(ThreadTeam, TwoCallersAtOnce) {
  std::atomic<int> wrong{0};
  auto caller = [&] {
    for (int round = 0; round < 200; ++round)
      if (share_once(4).calls != 4) ++wrong;
  };
  std::thread a(caller), b(caller);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A lead that throws: stop() is called, every helper returns, the
// exception reaches the caller and the team takes the next piece.
TEST(ThreadTeam, LeadThatThrows) {
  std::atomic<bool> stop{false};
  std::atomic<int> returned{0};
  EXPECT_THROW(share_work(
                   5,
                   [&] {
                     while (!stop.load()) std::this_thread::yield();
                     ++returned;
                   },
                   [] { throw std::runtime_error("lead"); }, [&] { stop = true; }),
               std::runtime_error);
  EXPECT_EQ(returned.load(), 4);
  EXPECT_EQ(share_once(5).calls, 5);
}

// A child forked while the parent's team waits has none of its threads:
// its pieces of work still reach their threads (it would hang on the
// parent's team otherwise; the alarm ends a hanging child).
TEST(ThreadTeam, ForkedChildHasItsOwnTeam) {
  ASSERT_EQ(share_once(8).calls, 8);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    bool right = true;
    for (int round = 0; round < 20; ++round) right = right && share_once(8).calls == 8;
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(share_once(8).calls, 8);
}

}  // namespace
}  // namespace tarven
