// The team of helper threads: every piece of work is done once and whole,
// helpers join a piece while it lasts and never after, one piece after
// another and from two callers at once, after an exception, in a forked
// child, and never with an outside signal open; parallel_for over indices.
#include "base/thread_team.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tarven {
namespace {

// One piece of work: share() takes items from a shared count, and waits
// until count threads have come in, so that every helper asked must join
// for the piece to end (after two minutes it goes on without them: a
// helper that never comes then fails the test instead of hanging it).
struct Piece {
  explicit Piece(int n) : hits(n) {}
  std::vector<std::atomic<int>> hits;
  std::atomic<int> next{0}, came{0};
  std::atomic<bool> returned{false}, late{false}, interrupt_open{false};
};

// share_work with count threads over a piece of 1000 items; the piece
// stays alive after the call, to catch a helper that comes later.
Piece& share_piece(int count, std::vector<std::unique_ptr<Piece>>& pieces) {
  pieces.push_back(std::make_unique<Piece>(1000));
  Piece& p = *pieces.back();
  const std::thread::id caller = std::this_thread::get_id();
  share_work(
      count,
      [&p, count, caller] {
        if (p.returned) p.late = true;
        if (std::this_thread::get_id() != caller) {
          sigset_t mask;
          pthread_sigmask(SIG_SETMASK, nullptr, &mask);
          if (!sigismember(&mask, SIGINT)) p.interrupt_open = true;
        }
        ++p.came;
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (p.came.load() < count && std::chrono::steady_clock::now() < give_up)
          std::this_thread::yield();
        for (int k; (k = p.next++) < int(p.hits.size());) ++p.hits[std::size_t(k)];
      },
      [] {}, [] {});
  p.returned = true;
  return p;
}

// Each item taken exactly once, every thread asked came, none after the
// return, no helper open to interrupts.
void expect_whole(const Piece& p, int count) {
  for (const std::atomic<int>& h : p.hits) ASSERT_EQ(h.load(), 1);
  EXPECT_EQ(p.came.load(), count) << "a thread asked for the piece never came";
  EXPECT_FALSE(p.interrupt_open.load());
}

// Pieces of changing sizes in a row, the first while the team is still
// being started: each is whole and reaches all its threads (a helper that
// missed a piece, or ran an old one, would hang it or change the counts).
TEST(ThreadTeam, EveryPieceIsWholeAndReachesItsThreads) {
  std::vector<std::unique_ptr<Piece>> pieces;
  start_thread_team(11);
  const int kCounts[] = {12, 1, 2, 7, 3, 16, 1, 5, 2, 9};
  for (int round = 0; round < 200; ++round) {
    SCOPED_TRACE(round);
    const int count = kCounts[round % 10];
    expect_whole(share_piece(count, pieces), count);
  }
  // A last piece that every helper of the team joins: a helper takes one
  // piece after another, so none can still come to an earlier one.
  expect_whole(share_piece(16, pieces), 16);
  for (const auto& p : pieces) EXPECT_FALSE(p->late.load());
}

// Two callers at once: one has the team, the other threads of its own.
TEST(ThreadTeam, TwoCallersAtOnce) {
  std::atomic<int> wrong{0};
  auto caller = [&] {
    std::vector<std::unique_ptr<Piece>> pieces;
    for (int round = 0; round < 100; ++round) {
      const Piece& p = share_piece(4, pieces);
      for (const std::atomic<int>& h : p.hits) wrong += h.load() != 1;
      wrong += p.came.load() != 4;
    }
  };
  std::thread a(caller), b(caller);
  a.join();
  b.join();
  EXPECT_EQ(wrong.load(), 0);
}

// A lead that throws: stop() is called, every helper that joined returns,
// the exception reaches the caller and the team takes the next piece.
TEST(ThreadTeam, LeadThatThrows) {
  std::atomic<bool> stop{false};
  std::atomic<int> joined{0}, returned{0};
  EXPECT_THROW(share_work(
                   5,
                   [&] {
                     ++joined;
                     while (!stop.load()) std::this_thread::yield();
                     ++returned;
                   },
                   [&] {
                     while (joined.load() < 4) std::this_thread::yield();
                     throw std::runtime_error("lead");
                   },
                   [&] { stop = true; }),
               std::runtime_error);
  EXPECT_EQ(returned.load(), 4);
  std::vector<std::unique_ptr<Piece>> pieces;
  expect_whole(share_piece(5, pieces), 5);
}

// A child forked while the parent's team waits has none of its threads:
// its pieces of work still reach their threads (on the parent's team it
// would wait for ever; the alarm ends a hanging child).
TEST(ThreadTeam, ForkedChildHasItsOwnTeam) {
  std::vector<std::unique_ptr<Piece>> pieces;
  expect_whole(share_piece(8, pieces), 8);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(120);
    std::vector<std::unique_ptr<Piece>> mine;
    bool right = true;
    for (int round = 0; round < 20; ++round) right = right && share_piece(8, mine).came == 8;
    _exit(right ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  expect_whole(share_piece(8, pieces), 8);
}

// parallel_for: every index once, on thread numbers below the threads
// asked (and the count), number 0 on the calling thread and one thread
// only all on the calling thread.
TEST(ParallelFor, EveryIndexOnceOnItsThreads) {
  struct Case {
    std::size_t count;
    int threads;
  };
  const Case kCases[] = {{0, 4}, {1, 8}, {5, 1}, {7, 0}, {7, 3}, {3, 16}, {5000, 16}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.count << " indices on " << c.threads << " threads");
    std::vector<std::atomic<int>> hits(c.count);
    std::atomic<int> numbers_wrong{0}, caller_wrong{0};
    const std::thread::id caller = std::this_thread::get_id();
    const int most = int(std::min<std::size_t>(c.count, std::size_t(std::max(c.threads, 1))));
    parallel_for(c.count, c.threads, [&](std::size_t k, int thread) {
      ++hits[k];
      numbers_wrong += thread < 0 || thread >= most;
      caller_wrong += (thread == 0) != (std::this_thread::get_id() == caller);
      if (most == 1) caller_wrong += std::this_thread::get_id() != caller;
    });
    for (std::size_t k = 0; k < c.count; ++k) ASSERT_EQ(hits[k].load(), 1) << "index " << k;
    EXPECT_EQ(numbers_wrong.load(), 0);
    EXPECT_EQ(caller_wrong.load(), 0);
  }
}

// A body that throws: on one thread no later index is taken; on several the
// first exception reaches the caller, and the team takes the next piece.
TEST(ParallelFor, ExceptionStopsTheTakingAndReachesTheCaller) {
  std::vector<int> taken;
  EXPECT_THROW(parallel_for(10, 1,
                            [&](std::size_t k) {
                              taken.push_back(int(k));
                              if (k == 3) throw std::runtime_error("index 3");
                            }),
               std::runtime_error);
  EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3}));

  std::mutex lock;
  std::vector<std::size_t> thrown;
  try {
    parallel_for(5000, 8, [&](std::size_t k) {
      if (k % 7 != 0) return;
      const std::lock_guard<std::mutex> hold(lock);
      thrown.push_back(k);
      throw std::runtime_error(std::to_string(k));
    });
    ADD_FAILURE() << "no exception reached the caller";
  } catch (const std::runtime_error& e) {
    // A thread that threw takes no more: at most one exception per thread.
    EXPECT_LE(thrown.size(), std::size_t(8));
    bool one_of_them = false;
    for (std::size_t k : thrown) one_of_them = one_of_them || e.what() == std::to_string(k);
    EXPECT_TRUE(one_of_them) << e.what();
  }
  std::vector<std::unique_ptr<Piece>> pieces;
  expect_whole(share_piece(8, pieces), 8);
}

}  // namespace
}  // namespace tarven
