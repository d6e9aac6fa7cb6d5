// The thread count of the periodogram from the TARVEN_THREADS setting.
#include "base/thread_count.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

namespace tarven {
namespace {

// A positive whole number is taken as written; anything else means all
// cores.
TEST(ThreadCount, Setting) {
  struct Case {
    const char* setting;
    INT want;
  };
  const INT cores = 12;
  const Case kCases[] = {
      {nullptr, cores},   {"", cores},   {"1", 1},       {"4", 4},           {"007", 7},
      {"999999", 999999}, {"0", cores},  {"-2", cores},  {"+3", cores},      {" 4", cores},
      {"4 ", cores},      {"4x", cores}, {"two", cores}, {"1234567", cores}, {"1.5", cores},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(thread_setting(c.setting, cores), c.want) << (c.setting ? c.setting : "(unset)");
  }
}

// The environment variable decides; unset, the machine's cores.
TEST(ThreadCount, Environment) {
  setenv("TARVEN_THREADS", "3", 1);
  EXPECT_EQ(thread_count(), 3);
  setenv("TARVEN_THREADS", "1", 1);
  EXPECT_EQ(thread_count(), 1);
  unsetenv("TARVEN_THREADS");
  const unsigned hw = std::thread::hardware_concurrency();
  EXPECT_EQ(thread_count(), hw >= 1 ? INT(hw) : 1);
  setenv("TARVEN_THREADS", "many", 1);
  EXPECT_EQ(thread_count(), hw >= 1 ? INT(hw) : 1);
  unsetenv("TARVEN_THREADS");
}

// An override decides on its own thread over the environment, nests, and
// gives back the count before; other threads keep the environment's.
TEST(ThreadCount, OverrideOnTheCallingThread) {
  setenv("TARVEN_THREADS", "3", 1);
  {
    ThreadCountOverride two(2);
    EXPECT_EQ(thread_count(), 2);
    {
      ThreadCountOverride none(0);
      EXPECT_EQ(thread_count(), 1);
    }
    EXPECT_EQ(thread_count(), 2);
    INT seen = 0;
    std::thread other([&seen] { seen = thread_count(); });
    other.join();
    EXPECT_EQ(seen, 3);
  }
  EXPECT_EQ(thread_count(), 3);
  unsetenv("TARVEN_THREADS");
}

}  // namespace
}  // namespace tarven
