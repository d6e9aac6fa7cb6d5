// The observation mask: which stored observations take part.
#include "input/observation_mask.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tarven/constants.h"

namespace tarven {
namespace {

struct Case {
  int line;
  std::vector<REAL> OBSD;
  LOGICAL USEMSK;
  std::vector<LOGICAL> mask_in;   // flags on entry (one more than OBSD: the one past NDATA)
  std::vector<LOGICAL> mask_out;  // flags on return
  INT NSEL;
};

TEST(ObservationMask, SelectsWhatIsNotAboveXmiss) {
  const REAL kAbove = std::nextafter(XMISS, 1e9f);
  const REAL kBelow = std::nextafter(XMISS, 0.0f);
  const Case kCases[] = {
      // With USEMSK every flag starts set; only the missing-value test counts.
      {__LINE__,
       {1.0f, XFILL, -5.0f, 0.0f},
       true,
       {false, false, false, false, false},
       {true, false, true, true, false},
       3},
      {__LINE__,
       {XMISS, 99999.5f, kAbove, kBelow},
       true,
       {true, true, true, true, true},
       {true, false, false, true, true},
       2},
      // A value above XMISS that the reader did not mark missing.
      {__LINE__, {150000.0f, 12.0f}, true, {true, true, true}, {false, true, true}, 1},
      // Every observation missing.
      {__LINE__,
       {XFILL, XFILL, XFILL},
       true,
       {true, true, true, false},
       {false, false, false, false},
       0},
      // Without USEMSK the incoming flags are narrowed, never set again.
      {__LINE__,
       {1.0f, 2.0f, 3.0f, XFILL, 5.0f},
       false,
       {true, true, false, true, true, false},
       {true, true, false, false, true, false},
       3},
      {__LINE__, {XFILL, 2.0f}, false, {false, false, true}, {false, false, true}, 0},
      {__LINE__, {-1e30f, 1e30f}, false, {true, true, true}, {true, false, true}, 1},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<REAL> OBSD = c.OBSD;
    Vec<LOGICAL, 8> MASK{};
    for (std::size_t k = 0; k < c.mask_in.size(); ++k) MASK(int(k) + 1) = c.mask_in[k];
    INT NSEL = -7;
    INT NDATA = INT(OBSD.size());
    GETMSK(Ref1<REAL>(OBSD.data()), NDATA, XMISS, c.USEMSK, MASK, NSEL);
    EXPECT_EQ(NSEL, c.NSEL);
    for (std::size_t k = 0; k < c.mask_out.size(); ++k) {
      SCOPED_TRACE(k + 1);
      EXPECT_EQ(MASK(int(k) + 1), c.mask_out[k]);
    }
    EXPECT_EQ(OBSD, c.OBSD);  // the values are not changed
  }
}

TEST(ObservationMask, NoObservationsChangeNoFlag) {
  for (INT NDATA : {0, -1, -1200}) {
    SCOPED_TRACE(NDATA);
    Vec<REAL, 3> OBSD = {{1.0f, XFILL, 2.0f}};
    Vec<LOGICAL, 3> MASK = {{false, true, false}};
    for (LOGICAL USEMSK : {true, false}) {
      INT NSEL = 5;
      GETMSK(OBSD, NDATA, XMISS, USEMSK, MASK, NSEL);
      EXPECT_EQ(NSEL, 0);
      EXPECT_FALSE(MASK(1));
      EXPECT_TRUE(MASK(2));
      EXPECT_FALSE(MASK(3));
    }
  }
}

TEST(ObservationMask, WholeSeriesOfTheRun) {
  // 1200 observations, every third one missing: 800 selected.
  Vec<REAL, NMAX> OBSD{};
  Vec<LOGICAL, NMAX> MASK{};
  for (INT k = 1; k <= NMAX; ++k) OBSD(k) = k % 3 == 0 ? XFILL : REAL(k);
  INT NSEL = 0;
  const INT NDATA = NMAX;
  GETMSK(OBSD, NDATA, XMISS, true, MASK, NSEL);
  EXPECT_EQ(NSEL, 800);
  for (INT k = 1; k <= NMAX; ++k) ASSERT_EQ(MASK(k), k % 3 != 0) << k;
}

}  // namespace
}  // namespace tarven
