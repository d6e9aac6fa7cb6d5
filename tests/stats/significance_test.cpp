// Fisher's significance limits: the six records of the report section.
#include "stats/significance.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "records/free_form.h"
#include "records/units.h"
#include "test_support.h"

namespace tarven {
namespace {

const std::string kBlank5(5, ' ');
const std::string kBlank20(20, ' ');

// The section FISHHD writes for NDATA, as the report file holds it.
std::string section(INT NDATA) {
  tests::TempDir dir;
  const INT LUNOUT = 30;
  EXPECT_TRUE(open_new(LUNOUT, dir.file("report.dft")));
  FISHHD(LUNOUT, NDATA);
  close(LUNOUT);
  return dir.read("report.dft");
}

// The expected section from the seven F10.8 fields: P and Q at 99%, 95%
// and 90%, then the white-noise value.
std::string expected(const char* p99, const char* q99, const char* p95, const char* q95,
                     const char* p90, const char* q90, const char* w) {
  return "\"FISHER(1929) SIGNIFICANCE LIMITS FOR HARMONIC R**2 VALUES\"\r\n" + kBlank20 +
         "\"A POSTERIORI\"" + kBlank5 + "\"A PRIORI\"\r\n" + "\"99% SIGNIF. LEVEL:\"" + kBlank5 +
         p99 + kBlank5 + q99 + "\r\n" + "\"95% SIGNIF. LEVEL:\"" + kBlank5 + p95 + kBlank5 + q95 +
         "\r\n" + "\"90% SIGNIF. LEVEL:\"" + kBlank5 + p90 + kBlank5 + q90 + "\r\n" +
         "\"WHITE NOISE      :\"" + kBlank20 + w + "\r\n";
}

std::vector<std::string> records(const std::string& bytes) {
  std::vector<std::string> r;
  std::size_t pos = 0, end;
  while ((end = bytes.find("\r\n", pos)) != std::string::npos) {
    r.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  EXPECT_EQ(pos, bytes.size());
  return r;
}

TEST(Significance, LimitsForTheExamples) {
  // The limits of 1 - (alpha/M)^(1/(M-1)) and 1 - alpha^(1/(M-1)) with the
  // 32-bit alpha, quotient and exponent, rounded to 32 bits and written with
  // eight decimals, as an independent 300-bit computation gives them.
  struct Case {
    int line;
    INT NDATA;
    std::string want;
  } const kCases[] = {
      {__LINE__, 120,
       expected("0.13709390", "0.07508527", "0.11323103", "0.04950761", "0.10275161", "0.03827513",
                "0.01666667")},
      // 121 / 2 is 60 as well.
      {__LINE__, 121,
       expected("0.13709390", "0.07508527", "0.11323103", "0.04950761", "0.10275161", "0.03827513",
                "0.01666667")},
      {__LINE__, 240,
       expected("0.07589533", "0.03795968", "0.06331220", "0.02485999", "0.05784030", "0.01916346",
                "0.00833333")},
      // Here the 32-bit rounding of alpha/M shows in the 99% a-posteriori
      // limit (unrounded it would give 0.35655212).
      {__LINE__, 36,
       expected("0.35655209", "0.23730141", "0.29265830", "0.16156611", "0.26322156", "0.12667383",
                "0.05555556")},
      // Here rounding E x ln q to 32 bits before exp would show.
      {__LINE__, 12,
       expected("0.72179192", "0.60189283", "0.61614805", "0.45071974", "0.55906987", "0.36904266",
                "0.16666667")},
      // M = 2, E = 1: 1 - alpha/2 and 1 - alpha of the 32-bit alpha.
      {__LINE__, 4,
       expected("0.99500000", "0.99000001", "0.97500002", "0.94999999", "0.94999999", "0.89999998",
                "0.50000000")},
      {__LINE__, 5,
       expected("0.99500000", "0.99000001", "0.97500002", "0.94999999", "0.94999999", "0.89999998",
                "0.50000000")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(section(c.NDATA), c.want);
  }
}

TEST(Significance, ColumnsOfTheSixRecords) {
  std::vector<std::string> r = records(section(120));
  ASSERT_EQ(r.size(), 6u);
  ASSERT_EQ(r[0].size(), 59u);
  EXPECT_EQ(r[0][0], '"');
  EXPECT_EQ(r[0].substr(1, 50), "FISHER(1929) SIGNIFICANCE LIMITS FOR HARMONIC R**2");
  EXPECT_EQ(r[0].substr(51, 7), " VALUES");
  EXPECT_EQ(r[0][58], '"');
  ASSERT_EQ(r[1].size(), 49u);
  EXPECT_EQ(r[1].substr(0, 20), kBlank20);
  EXPECT_EQ(r[1].substr(20, 14), "\"A POSTERIORI\"");
  EXPECT_EQ(r[1].substr(34, 5), kBlank5);
  EXPECT_EQ(r[1].substr(39, 10), "\"A PRIORI\"");
  const char* const kLevel[] = {"99% SIGNIF. LEVEL:", "95% SIGNIF. LEVEL:", "90% SIGNIF. LEVEL:"};
  for (int j = 0; j < 3; ++j) {
    SCOPED_TRACE(kLevel[j]);
    const std::string& s = r[2 + j];
    ASSERT_EQ(s.size(), 50u) << s;
    EXPECT_EQ(s.substr(0, 20), std::string("\"") + kLevel[j] + "\"");
    EXPECT_EQ(s.substr(20, 5), kBlank5);
    EXPECT_EQ(s.substr(25, 2), "0.");  // P in columns 26-35
    EXPECT_EQ(s.substr(35, 5), kBlank5);
    EXPECT_EQ(s.substr(40, 2), "0.");  // Q in columns 41-50
  }
  ASSERT_EQ(r[5].size(), 50u);
  EXPECT_EQ(r[5].substr(0, 40), "\"WHITE NOISE      :\"" + kBlank20);
  EXPECT_EQ(r[5].substr(40), "0.01666667");
}

TEST(Significance, EveryLimitBetweenZeroAndOneAndPosterioriAbovePriori) {
  for (INT NDATA : {4, 6, 7, 10, 25, 100, 600, 1200, 2400, 12000}) {
    SCOPED_TRACE(NDATA);
    std::vector<std::string> r = records(section(NDATA));
    ASSERT_EQ(r.size(), 6u);
    double last_p = 0, last_q = 0;
    for (int j = 2; j < 5; ++j) {
      ASSERT_EQ(r[j].size(), 50u) << r[j];
      double p = std::atof(r[j].substr(25, 10).c_str());
      double q = std::atof(r[j].substr(40, 10).c_str());
      EXPECT_GT(p, q);
      EXPECT_GT(q, 0.0);
      EXPECT_LT(p, 1.0);
      if (j > 2) {  // a wider level gives lower limits
        EXPECT_LT(p, last_p);
        EXPECT_LT(q, last_q);
      }
      last_p = p;
      last_q = q;
    }
    // Within the 32-bit rounding and the eight decimals.
    ASSERT_EQ(r[5].size(), 50u) << r[5];
    EXPECT_NEAR(std::atof(r[5].substr(40).c_str()), 1.0 / (NDATA / 2), 2e-8);
  }
}

TEST(Significance, FewerThanFourEntriesWriteWhatTheArithmeticGives) {
  const char* kStars = "**********";
  struct Case {
    int line;
    INT NDATA;
    std::string want;
  } const kCases[] = {
      // M = 1: E is infinite, every power vanishes: all limits 1, and 1/M = 1.
      {__LINE__, 3,
       expected("1.00000000", "1.00000000", "1.00000000", "1.00000000", "1.00000000", "1.00000000",
                "1.00000000")},
      {__LINE__, 2,
       expected("1.00000000", "1.00000000", "1.00000000", "1.00000000", "1.00000000", "1.00000000",
                "1.00000000")},
      // M = 0: E = -1; alpha/0 is infinite and its power 0, so P = 1; the
      // a-priori limits 1 - 1/alpha (-99, -19, -9) do not fit; 1/0 is +inf.
      {__LINE__, 1,
       expected("1.00000000", kStars, "1.00000000", kStars, "1.00000000", kStars, "++++++++++")},
      {__LINE__, 0,
       expected("1.00000000", kStars, "1.00000000", kStars, "1.00000000", kStars, "++++++++++")},
      // -1 / 2 truncates to 0.
      {__LINE__, -1,
       expected("1.00000000", kStars, "1.00000000", kStars, "1.00000000", kStars, "++++++++++")},
      // M = -1: the logarithm of a negative quotient is not a number; the
      // a-priori limits 1 - alpha^(-1/2) and 1/M = -1 do not fit.
      {__LINE__, -3,
       expected("??????????", kStars, "??????????", kStars, "??????????", kStars, kStars)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(section(c.NDATA), c.want);
  }
}

// The same 32-bit value (any not-a-number matches any other).
void expect_same(REAL got, REAL want) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << got;
  } else {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(got), std::bit_cast<std::uint32_t>(want))
        << got << " is not " << want;
  }
}

TEST(Significance, LimitsReturnedAreTheOnesTheSectionShows) {
  const REAL kInf = std::numeric_limits<REAL>::infinity();
  const REAL kNaN = std::numeric_limits<REAL>::quiet_NaN();
  // The limits as 32-bit values, from mpmath at 300 bits: a = alpha rounded
  // to 32 bits (0.01, 0.05, 0.10), M = NDATA / 2 (truncated), the exponent
  // E = 1 / (M - 1) and the quotient a / M each rounded to 32 bits, then
  // P = 1 - (a / M)^E, Q = 1 - a^E and W = 1 / M rounded to 32 bits.  Every
  // exact value lies at least 0.014 of a unit in the last place from a
  // rounding boundary, so extended precision must round it the same way.
  // The degenerate ones by hand: NDATA = -3 gives M = -1 and E = -1/2, the
  // quotient -a has no logarithm (P is not a number), Q = 1 - 1/sqrt(a)
  // (-9, -3.472136, -2.1622777) and W = -1; NDATA = 0 gives E = -1 and
  // a / 0 = +inf, whose power is 0 (P = 1), Q = 1 - 1/a (-99.0000002,
  // -18.9999997, -8.99999985 round to -99, -19, -9) and W = +inf; NDATA = 3
  // gives E = 1/0 = +inf, every power 0, all limits 1 and W = 1.
  struct Case {
    int line;
    INT NDATA;
    REAL P[3], Q[3], W;
  } const kExpect[] = {
      {__LINE__, -3, {kNaN, kNaN, kNaN}, {-9.0f, -0x1.bc6ef4p+1f, -0x1.14c584p+1f}, -1.0f},
      {__LINE__, 0, {1.0f, 1.0f, 1.0f}, {-99.0f, -19.0f, -9.0f}, kInf},
      {__LINE__, 3, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, 1.0f},
      // 0.995000005, 0.975000024, 0.949999988; 0.990000010, 0.949999988, 0.899999976
      {__LINE__,
       4,
       {0x1.fd70a4p-1f, 0x1.f33334p-1f, 0x1.e66666p-1f},
       {0x1.fae148p-1f, 0x1.e66666p-1f, 0x1.ccccccp-1f},
       0x1p-1f},
      // 0.721791923, 0.616148055, 0.559069872; 0.601892829, 0.450719744, 0.369042665
      {__LINE__,
       12,
       {0x1.718eb6p-1f, 0x1.3b77c2p-1f, 0x1.1e3e68p-1f},
       {0x1.342b4cp-1f, 0x1.cd897ap-2f, 0x1.79e652p-2f},
       0x1.555556p-3f},
      // 0.356552094, 0.292658299, 0.263221562; 0.237301409, 0.161566108, 0.126673833
      {__LINE__,
       36,
       {0x1.6d1bfep-2f, 0x1.2bae9ep-2f, 0x1.0d89f4p-2f},
       {0x1.e5fe48p-3f, 0x1.4ae32cp-3f, 0x1.036d92p-3f},
       0x1.c71c72p-5f},
      // 0.137093902, 0.113231033, 0.102751605; 0.0750852749, 0.0495076105, 0.0382751301
      {__LINE__,
       120,
       {0x1.18c4bp-3f, 0x1.cfcb58p-4f, 0x1.a4dedep-4f},
       {0x1.338c9ep-4f, 0x1.9590fcp-5f, 0x1.398cc4p-5f},
       0x1.111112p-6f},
      {__LINE__,
       121,
       {0x1.18c4bp-3f, 0x1.cfcb58p-4f, 0x1.a4dedep-4f},
       {0x1.338c9ep-4f, 0x1.9590fcp-5f, 0x1.398cc4p-5f},
       0x1.111112p-6f},
      // 0.0888372436, 0.0739034563, 0.0673966557; 0.0454515442, 0.0298066735, 0.0229900423
      {__LINE__,
       200,
       {0x1.6be09ap-4f, 0x1.2eb564p-4f, 0x1.140e84p-4f},
       {0x1.7456ccp-5f, 0x1.e85a4p-6f, 0x1.78ab3ap-6f},
       0x1.47ae14p-7f},
      // 0.0181997921, 0.0155582707, 0.0144184409; 0.00765861897, 0.00498873694, 0.00383666949
      {__LINE__,
       1200,
       {0x1.2a2f76p-6f, 0x1.fdd03cp-7f, 0x1.d876a6p-7f},
       {0x1.f5ea4ep-8f, 0x1.46f11ep-8f, 0x1.f6e144p-9f},
       0x1.b4e81cp-10f},
  };
  // FISHLM returns those values, and the report prints the same ones: each
  // written with F10.8 gives the section's field.
  for (const Case& c : kExpect) {
    SCOPED_TRACE(::testing::Message() << c.line << ": NDATA " << c.NDATA);
    const INT NDATA = c.NDATA;
    Vec<REAL, 3> P{}, Q{};
    REAL W = 0;
    FISHLM(NDATA, P, Q, W);
    for (int j = 1; j <= 3; ++j) {
      SCOPED_TRACE(j);
      expect_same(P(j), c.P[j - 1]);
      expect_same(Q(j), c.Q[j - 1]);
    }
    expect_same(W, c.W);
    std::vector<std::string> r = records(section(NDATA));
    ASSERT_EQ(r.size(), 6u);
    for (int j = 1; j <= 3; ++j) {
      ASSERT_EQ(r[1 + j].size(), 50u) << r[1 + j];
      EXPECT_EQ(write_F(P(j), 10, 8), r[1 + j].substr(25, 10)) << j;
      EXPECT_EQ(write_F(Q(j), 10, 8), r[1 + j].substr(40, 10)) << j;
    }
    ASSERT_EQ(r[5].size(), 50u) << r[5];
    EXPECT_EQ(write_F(W, 10, 8), r[5].substr(40, 10));
  }
  // And they are the 32-bit values of the formulas, not only alike in print:
  // M = 2 gives P = 1 - alpha/2 and Q = 1 - alpha of the 32-bit alpha, W = 1/2.
  Vec<REAL, 3> P{}, Q{};
  REAL W = 0;
  FISHLM(4, P, Q, W);
  EXPECT_EQ(P(1), REAL(1.0L - (long double)0.01f / 2));
  EXPECT_EQ(P(3), REAL(1.0L - (long double)0.10f / 2));
  EXPECT_EQ(Q(2), REAL(1.0L - (long double)0.05f));
  EXPECT_EQ(W, 0.5f);
}

}  // namespace
}  // namespace tarven
