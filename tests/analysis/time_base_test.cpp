// Julian day numbers, the phase-reference offset and the Nyquist term.
#include "analysis/time_base.h"

#include <gtest/gtest.h>

#include <cmath>

#include "analysis/nyquist.h"
#include "base/run_stop.h"
#include "records/free_form.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

TEST(JulDate, KnownDays) {
  struct Case {
    INT d, m, y, jd;
  };
  const Case kCases[] = {
      {1, 1, 2000, 2451545},   // noon of 1 January 2000
      {0, 1, 1900, 2415020},   // 31 December 1899
      {1, 3, 1900, 2415080},   // 1900 is not a leap year
      {28, 2, 2000, 2451603},  // 2000 is one
      {1, 3, 2000, 2451605},  {16, 1, 1951, 2433663},
      {14, 2, 1900, 2415065},  // 45 days after 0 January 1900
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.d << "." << c.m << "." << c.y);
    INT jd = 0;
    JULDATE(c.d, c.m, c.y, jd);
    EXPECT_EQ(jd, c.jd);
  }
}

// The console line "('PHSPC SUBROUTINE CALLED')" begins with P, the
// carriage-control character, so the console shows the rest of it.
constexpr const char* kCalled = "\r\nHSPC SUBROUTINE CALLED";

TEST(Phspc, Offset) {
  struct Case {
    const char* what;
    INT iphase, itime, mfirst, iyear;
    REAL fac;
  };
  const Case kCases[] = {
      // 18643 days / 365.25
      {"years", 1, 0, 1, 1951, 51.041751861572266f},
      // the unrounded quotient times 12
      {"months", 1, 1, 1, 1951, 612.5010375976562f},
      {"other time switch gives years", 1, 2, 1, 1951, 51.041751861572266f},
      // 45 / 365.25, rounded once from the extended quotient
      {"14 February 1900", 1, 0, 2, 1900, 0.12320328503847122f},
      {"0 is no phase reference", 0, 0, 1, 1951, 0.0f},
      {"2 is no phase reference", 2, 1, 1, 1951, 0.0f},
      {"no reference, month not checked", 0, 0, 13, 1951, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ConsoleCapture con;
    REAL fac = -99.0f;
    const INT lunout = 20, mlast = 12;
    PHSPC(lunout, c.iphase, c.itime, c.mfirst, mlast, c.iyear, fac);
    EXPECT_EQ(fac, c.fac);
    EXPECT_EQ(con.text(), kCalled);
  }
  EXPECT_NEAR(0.12320328503847122, 45.0 / 365.25, 1e-8);
}

TEST(Phspc, MonthOutsideTheYearStops) {
  for (INT mfirst : {0, 13, -1}) {
    SCOPED_TRACE(mfirst);
    ConsoleCapture con;
    REAL fac = -99.0f;
    const INT lunout = 20, iphase = 1, itime = 0, mlast = 12, iyear = 1951;
    EXPECT_THROW(PHSPC(lunout, iphase, itime, mfirst, mlast, iyear, fac), RunStop);
    EXPECT_EQ(con.text(), std::string(kCalled) +
                              "\r\n ***** ERROR ***** (PHSPC): MONTH NOT IN 1-12" +
                              write_I(mfirst, 11));
  }
}

TEST(Nyquist, SignAndPhase) {
  struct Case {
    const char* what;
    REAL fac, amp, want_amp, want_pha;
  };
  const Case kCases[] = {
      {"no offset, positive", 0.0f, 2.0f, 2.0f, 0.0f},
      {"no offset, negative: 0.5 becomes -0.5", 0.0f, -2.0f, 2.0f, -0.5f},
      // FAC = 51.041751861572266, H = 25.520875930786133 (both exact floats):
      // 25 - H = -0.520875930786133, then + 1; and 25 - (H - 0.5).
      {"1951, positive", 51.041752f, 1.5f, 1.5f, 0.4791240692138672f},
      {"1951, negative", 51.041752f, -1.5f, 1.5f, -0.020875930786132812f},
      // H = -0.30000001192092896 = -(0.3 as a float), AINT(H) = 0
      {"before 1900", -0.6f, 1.0f, 1.0f, 0.3f},
      {"zero coefficient, -0.5 becomes 0.5", 3.0f, 0.0f, 0.0f, 0.5f},
      {"negative zero counts as zero", 3.0f, -0.0f, 0.0f, 0.5f},
      {"negative, H with a half", 3.0f, -1.0f, 1.0f, 0.0f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    REAL amp = c.amp, pha = 99.0f;
    NYQIST(c.fac, amp, pha);
    EXPECT_EQ(amp, c.want_amp);
    EXPECT_EQ(pha, c.want_pha);
    EXPECT_FALSE(std::signbit(amp));
  }
}

TEST(Nyquist, NotANumberTakesTheNegativeBranch) {
  REAL amp = std::nanf(""), pha = 99.0f;
  const REAL fac = 0.0f;
  NYQIST(fac, amp, pha);
  EXPECT_TRUE(std::isnan(amp));
  EXPECT_EQ(pha, -0.5f);  // 0.5 before the reduction
}

}  // namespace
}  // namespace tarven
