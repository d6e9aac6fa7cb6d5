// Correlation of two series over their common valid observations.
#include "analysis/correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/run_stop.h"
#include "tarven/constants.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

struct Result {
  INT npair = -1;
  REAL avgx = -1, avgy = -1, sdx = -1, sdy = -1, corr = -1, perr = -1;
};

// Two series in fixed arrays, with flags, and one call of the routine.
struct Pair {
  Vec<REAL, NMAX> x{};
  Vec<REAL, NMAX> y{};
  Vec<LOGICAL, NMAX> mx{};
  Vec<LOGICAL, NMAX> my{};
  INT n = 0;
  Pair(const std::vector<REAL>& xs, const std::vector<REAL>& ys) : n(INT(xs.size())) {
    for (INT i = 1; i <= n; ++i) {
      x(i) = xs[i - 1];
      y(i) = ys[i - 1];
    }
  }
  Result run(bool usemsk = true, bool one_mask = false) {
    Result r;
    GETCOR(XMISS, n, usemsk, x, y, mx, one_mask ? mx : my, r.npair, r.avgx, r.avgy, r.sdx, r.sdy,
           r.corr, r.perr);
    return r;
  }
};

void expect_same(const Result& a, const Result& b) {
  EXPECT_EQ(a.npair, b.npair);
  EXPECT_EQ(a.avgx, b.avgx);
  EXPECT_EQ(a.avgy, b.avgy);
  EXPECT_EQ(a.sdx, b.sdx);
  EXPECT_EQ(a.sdy, b.sdy);
  EXPECT_EQ(a.corr, b.corr);
  EXPECT_EQ(a.perr, b.perr);
}

// Pairs (1,2), (2,4), (3,5): means 2 and 11/3, population SDs sqrt(2/3) and
// sqrt(14/9), CORR = sqrt(27/28) = 0.98198051, PERR = 0.6745/28/sqrt(3) =
// 0.0139080.  The exact stored values below come from exact rational
// arithmetic in Python that rounds each stored value to 24 bits and each
// expression to 64 bits; PERR there squares the extended CORR before it is
// stored.
TEST(GetCor, ThreePairs) {
  for (bool usemsk : {true, false}) {
    SCOPED_TRACE(usemsk ? "switch on" : "switch off");
    ConsoleCapture con;
    Pair p({1, 2, 3}, {2, 4, 5});
    const Result r = p.run(usemsk);
    EXPECT_EQ(r.npair, 3);
    EXPECT_EQ(r.avgx, 2.0f);
    EXPECT_EQ(r.avgy, REAL(11.0L / 3.0L));
    EXPECT_EQ(r.sdx, REAL(std::sqrt(2.0L / 3.0L)));
    EXPECT_FLOAT_EQ(r.sdy, REAL(std::sqrt(14.0L / 9.0L)));
    EXPECT_FLOAT_EQ(r.corr, REAL(std::sqrt(27.0L / 28.0L)));
    EXPECT_NEAR(r.perr, 0.013908, 5e-7);
    EXPECT_EQ(r.sdy, 1.247219204902649f);
    EXPECT_EQ(r.corr, 0.9819803833961487f);
    EXPECT_EQ(r.perr, 0.013908028602600098f);
    EXPECT_EQ(con.text(), "");
  }
}

// Six pairs of one-decimal values: Pearson's r = -0.275641 in double
// arithmetic.  The exact stored values come from the same Python emulation
// as above; this set also needs 0.6745 * (1 - CORR^2) stored as a 32-bit
// float before the division by sqrt(NPAIR) (kept extended, PERR would be
// one unit in the last place off).
TEST(GetCor, SixPairs) {
  Pair p({-7.0f, 17.9f, -1.7f, 15.3f, 17.8f, 13.3f}, {7.1f, -18.6f, 3.8f, 19.7f, -7.3f, 13.2f});
  const Result r = p.run();
  EXPECT_EQ(r.npair, 6);
  EXPECT_NEAR(r.corr, -0.275641, 1e-6);
  EXPECT_EQ(r.avgx, 9.266666412353516f);
  EXPECT_EQ(r.avgy, 2.9833335876464844f);
  EXPECT_EQ(r.sdx, 9.873308181762695f);
  EXPECT_EQ(r.sdy, 12.734652519226074f);
  EXPECT_EQ(r.corr, -0.2756410539150238f);
  EXPECT_EQ(r.perr, 0.25444188714027405f);
}

// A pair with either value not below XMISS is dropped from both series and
// both hold XFILL there afterwards; the results are those of the kept pairs.
TEST(GetCor, PairwiseScreening) {
  const REAL M = XMISS;
  struct Case {
    const char* what;
    std::vector<REAL> x, y;
    std::vector<int> dropped;  // positions, counted from 1
  };
  const Case kCases[] = {
      {"one missing in each, at different places",
       {1, XFILL, 3, 4, 7, 2},
       {2, 4, 6, XFILL, 5, 1},
       {2, 4}},
      {"a value equal to XMISS is missing", {1, 2, M, 4, 0.5f}, {3, 1, 2, 8, 2}, {3}},
      {"just above XMISS in the second series", {1, 2, 3, 4, 9}, {3, 99999.5f, 2, 8, 2}, {2}},
      {"both missing at one place", {XFILL, 2, 3, 5}, {XFILL, 1, 2, 2.5f}, {1}},
      {"just below XMISS is kept", {1, 2, 99998.0f, 4}, {3, 1, 2, 8}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<REAL> kx, ky;
    for (std::size_t i = 0; i < c.x.size(); ++i) {
      bool drop = false;
      for (int d : c.dropped) drop = drop || d == int(i) + 1;
      if (!drop) {
        kx.push_back(c.x[i]);
        ky.push_back(c.y[i]);
      }
    }
    Pair kept(kx, ky);
    const Result want = kept.run();

    Pair p(c.x, c.y);
    const Result r = p.run();
    EXPECT_EQ(r.npair, INT(c.x.size() - c.dropped.size()));
    expect_same(r, want);
    for (INT i = 1; i <= p.n; ++i) {
      bool drop = false;
      for (int d : c.dropped) drop = drop || d == i;
      SCOPED_TRACE(i);
      EXPECT_EQ(p.mx(i), !drop);
      EXPECT_EQ(p.my(i), !drop);
      EXPECT_EQ(p.x(i), drop ? XFILL : c.x[i - 1]);
      EXPECT_EQ(p.y(i), drop ? XFILL : c.y[i - 1]);
    }
  }
}

TEST(GetCor, OneFlagArrayForBothSeries) {
  const std::vector<REAL> x = {1.5f, XFILL, 3.25f, 4, 7, -2};
  const std::vector<REAL> y = {2, 4, 6.5f, XMISS, 5, 1};
  Pair two(x, y), one(x, y);
  const Result a = two.run(true, false);
  const Result b = one.run(true, true);
  expect_same(a, b);
  for (INT i = 1; i <= two.n; ++i) EXPECT_EQ(two.mx(i), one.mx(i)) << i;
}

TEST(GetCor, LinearRelation) {
  struct Case {
    const char* what;
    REAL slope;
    REAL want;
  };
  const Case kCases[] = {{"positive multiple", 2.5f, 1.0f}, {"negative multiple", -0.5f, -1.0f}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    std::vector<REAL> x, y;
    for (int i = 1; i <= 50; ++i) {
      x.push_back(REAL(i * i % 17) + 0.25f * REAL(i));
      y.push_back(REAL(XREAL(c.slope) * x.back() + 4.0L));
    }
    Pair p(x, y);
    const Result r = p.run();
    EXPECT_EQ(r.npair, 50);
    EXPECT_NEAR(r.corr, c.want, 1e-6);
    EXPECT_NEAR(r.perr, 0.0, 1e-6);
  }
}

// With the switch off nothing is screened: every pair takes part, values
// above XMISS included, and the incoming flags are only narrowed.
TEST(GetCor, SwitchOffUsesEveryPair) {
  Pair p({1, 2, 100004.0f}, {2, 4, 5});
  const Result r = p.run(false);
  EXPECT_EQ(r.npair, 3);
  EXPECT_EQ(p.x(3), 100004.0f);
  EXPECT_EQ(r.avgx, REAL(100007.0L / 3.0L));
  EXPECT_FALSE(p.mx(3));
  EXPECT_FALSE(p.mx(1));  // flags start false and are never set
  EXPECT_GT(r.corr, 0.5f);
}

TEST(GetCor, ConstantSeriesGivesNotANumber) {
  ConsoleCapture con;
  Pair p({1, 2, 3, 4}, {5, 5, 5, 5});
  const Result r = p.run();
  EXPECT_EQ(r.sdy, 0.0f);
  EXPECT_TRUE(std::isnan(r.corr));
  EXPECT_EQ(con.text(), "");
}

TEST(GetCor, TooFewPairsStopInTheSummaries) {
  struct Case {
    const char* what;
    std::vector<REAL> x, y;
    const char* line;
  };
  const Case kCases[] = {
      {"no entries", {}, {}, "\r\n ***** ERROR ***** (GETMN): NO DATA VALUES"},
      {"every pair missing",
       {XFILL, 1},
       {2, XMISS},
       "\r\n ***** ERROR ***** (GETMN): NO DATA VALUES"},
      {"one pair left",
       {1, 2, 3},
       {XFILL, 4, XFILL},
       "\r\n ***** ERROR ***** (GETSD): LESS THAN 2 VALUES"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture con;
    Pair p(c.x, c.y);
    EXPECT_THROW(p.run(), RunStop);
    EXPECT_EQ(con.text(), c.line);
  }
}

}  // namespace
}  // namespace tarven
