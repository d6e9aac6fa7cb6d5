// Mean and population standard deviation over the selected observations.
#include "stats/mean_sd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_stop.h"
#include "tarven/constants.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

// Copies of a case's values and flags in the run's fixed-capacity arrays.
struct Arrays {
  Vec<REAL, NMAX> obsd{};
  Vec<LOGICAL, NMAX> mask{};
  INT n = 0;
  Arrays(const std::vector<REAL>& v, const std::vector<int>& m) : n(INT(v.size())) {
    for (INT i = 1; i <= n; ++i) {
      obsd(i) = v[i - 1];
      mask(i) = m[i - 1] != 0;
    }
  }
};

REAL mean_of(const std::vector<REAL>& v, const std::vector<int>& m, bool usemsk) {
  Arrays a(v, m);
  REAL avg = -1.0f;
  GETMN(a.obsd, a.mask, a.n, usemsk, avg);
  return avg;
}

REAL sd_of(const std::vector<REAL>& v, const std::vector<int>& m, bool usemsk, REAL avg) {
  Arrays a(v, m);
  REAL sd = -1.0f;
  GETSD(a.obsd, a.mask, a.n, usemsk, avg, sd);
  return sd;
}

TEST(GetMn, MeanOverFlaggedOrEveryValue) {
  struct Case {
    const char* what;
    std::vector<REAL> v;
    std::vector<int> m;
    bool usemsk;
    REAL want;
  };
  const Case kCases[] = {
      {"one selected value is returned", {7.25f, 100.0f, -3.0f}, {0, 1, 0}, true, 100.0f},
      {"flags choose the values", {1.0f, 2.0f, 3.0f, 10.0f}, {1, 0, 1, 0}, true, 2.0f},
      {"switch off ignores false flags", {1.0f, 2.0f, 3.0f, 10.0f}, {0, 0, 0, 0}, false, 4.0f},
      {"switch off counts every value", {1.0f, 2.0f, 6.0f}, {1, 0, 0}, false, 3.0f},
      {"mean rounded to 32 bits", {1.0f, 1.0f, 2.0f}, {1, 1, 1}, true, REAL(4.0L / 3.0L)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture con;
    EXPECT_EQ(mean_of(c.v, c.m, c.usemsk), c.want);
    EXPECT_EQ(con.text(), "");
  }
}

TEST(GetMn, StopsWhenNoValueCounts) {
  struct Case {
    const char* what;
    std::vector<REAL> v;
    std::vector<int> m;
    bool usemsk;
  };
  const std::vector<REAL> many(1200, 5.0f);
  const Case kCases[] = {
      {"every flag false", many, std::vector<int>(1200, 0), true},
      {"no entries, switch on", {}, {}, true},
      {"no entries, switch off", {}, {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture con;
    try {
      mean_of(c.v, c.m, c.usemsk);
      ADD_FAILURE() << "no stop";
    } catch (const RunStop& s) {
      EXPECT_FALSE(s.with_text);
    }
    EXPECT_EQ(con.text(), "\r\n ***** ERROR ***** (GETMN): NO DATA VALUES");
  }
}

// 1200 values of 123.4: the 32-bit running sum, rounded after every
// addition, ends at 148079.6875, and the mean is the float 123.39974212646484.
// An exact, double or extended sum would give 148080.0018 and the mean
// 123.4000015258789 (123.4 itself).  The squared differences from that mean
// are summed the same way: variance 6.728805601596832e-08, SD the float
// 0x1.1p-12 = 0.0002593994140625.  (Reference: exact rational arithmetic in
// Python, rounding each stored value to 24 bits.)
TEST(GetMnSd, ThirtyTwoBitRunningSums) {
  std::vector<REAL> v(1200, 123.4f);
  std::vector<int> on(1200, 1);
  for (bool usemsk : {true, false}) {
    SCOPED_TRACE(usemsk ? "switch on" : "switch off");
    const REAL avg = mean_of(v, on, usemsk);
    EXPECT_EQ(avg, 123.39974212646484f);
    EXPECT_NE(avg, 123.4f);
    EXPECT_EQ(sd_of(v, on, usemsk, avg), 0.0002593994140625f);
  }
}

// The differences from the mean of 5000.7, 3.3 and -250.3 need more than 24
// bits.  Kept at extended precision, with only the running sum stored in 32
// bits, they give SD = 2417.7890625; rounding the difference, or its square,
// to 32 bits gives 2417.788818359375, and so does an extended running sum.
// (Reference: exact rational arithmetic in Python.)
TEST(GetSd, DifferenceAndSquareStayExtended) {
  std::vector<REAL> v = {5000.7f, 3.3f, -250.3f};
  std::vector<int> on = {1, 1, 1};
  const REAL avg = mean_of(v, on, true);
  EXPECT_EQ(avg, 1584.5667724609375f);
  EXPECT_EQ(sd_of(v, on, true, avg), 2417.7890625f);
}

TEST(GetSd, PopulationFormAndMasking) {
  struct Case {
    const char* what;
    std::vector<REAL> v;
    std::vector<int> m;
    bool usemsk;
    REAL want;  // |a - b| / 2 for two values a, b
  };
  const Case kCases[] = {
      {"1 and 3", {1.0f, 3.0f}, {1, 1}, true, 1.0f},
      {"2.5 and -1.5", {2.5f, -1.5f}, {1, 1}, true, 2.0f},
      {"10.5 and 10, others unflagged", {10.5f, 99.0f, 10.0f, -4.0f}, {1, 0, 1, 0}, true, 0.25f},
      {"switch off ignores the flags", {-6.0f, 2.0f}, {0, 0}, false, 4.0f},
      {"120 values of 5.0", std::vector<REAL>(120, 5.0f), std::vector<int>(120, 1), true, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const REAL avg = mean_of(c.v, c.m, c.usemsk);
    EXPECT_EQ(sd_of(c.v, c.m, c.usemsk, avg), c.want);
  }
}

TEST(GetSd, UsesTheMeanItIsGiven) {
  // About 0 instead of the true mean 2: sqrt((1 + 9) / 2).
  EXPECT_EQ(sd_of({1.0f, 3.0f}, {1, 1}, true, 0.0f), REAL(std::sqrt(5.0L)));
}

TEST(GetSd, StopsWithFewerThanTwoValues) {
  struct Case {
    const char* what;
    std::vector<REAL> v;
    std::vector<int> m;
    bool usemsk;
  };
  const Case kCases[] = {
      {"one flagged value", {4.0f, 5.0f, 6.0f}, {0, 1, 0}, true},
      {"no flagged value", {4.0f, 5.0f}, {0, 0}, true},
      {"one entry, switch off", {4.0f}, {0}, false},
      {"no entries", {}, {}, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture con;
    EXPECT_THROW(sd_of(c.v, c.m, c.usemsk, 5.0f), RunStop);
    EXPECT_EQ(con.text(), "\r\n ***** ERROR ***** (GETSD): LESS THAN 2 VALUES");
  }
}

}  // namespace
}  // namespace tarven
