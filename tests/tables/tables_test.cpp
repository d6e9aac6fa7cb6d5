// The CSV tables: numbers written losslessly, texts quoted by RFC 4180, the
// band table of a station and the summary line of a station and month.
#include "tables/tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <memory>

#include "csv_reader.h"
#include "significance/p_values.h"
#include "stats/peak_list.h"
#include "stats/significance.h"

namespace tarven {
namespace {

using tests::parse_csv;

const REAL kInfF = std::numeric_limits<REAL>::infinity();
const REAL kNaNF = std::numeric_limits<REAL>::quiet_NaN();

REAL from_bits(std::uint32_t b) {
  REAL v;
  std::memcpy(&v, &b, 4);
  return v;
}
std::uint32_t bits_of(REAL v) {
  std::uint32_t b;
  std::memcpy(&b, &v, 4);
  return b;
}

// A 32-bit value read back from its text as strtof reads it (nan and inf too).
REAL read_back(const std::string& s) {
  char* end = nullptr;
  REAL v = std::strtof(s.c_str(), &end);
  EXPECT_EQ(*end, '\0') << s;
  return v;
}

TEST(Tables, NumbersAreShortestAndReadBackToTheSameValue) {
  struct Case {
    REAL v;
    const char* text;
  } const kCases[] = {
      {0.1f, "0.1"},
      {52.1f, "52.1"},
      {2.0f, "2"},
      {100.0f, "100"},
      {-0.39642f, "-0.39642"},
      {1e-5f, "1e-05"},
      {0.0f, "0"},
      {-0.0f, "-0"},
      {3.4028235e38f, "3.4028235e+38"},
      {1e-45f, "1e-45"},
      {0.0050000004f, "0.0050000004"},
      {kInfF, "inf"},
      {-kInfF, "-inf"},
      {kNaNF, "nan"},
      {-kNaNF, "nan"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(csv_number(c.v), c.text);
  }
  // Every value of a sweep of bit patterns comes back bit for bit.
  std::uint32_t state = 2463534242u;
  for (int i = 0; i < 200000; ++i) {
    state ^= state << 13, state ^= state >> 17, state ^= state << 5;
    const REAL v = from_bits(state);
    if (std::isnan(v)) continue;
    const std::string t = csv_number(v);
    ASSERT_EQ(bits_of(read_back(t)), bits_of(v)) << t;
  }
  EXPECT_EQ(csv_number(0.1), "0.1");
  EXPECT_EQ(csv_number(3.3946094689494394e-05), "3.3946094689494394e-05");
  EXPECT_EQ(csv_number(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(csv_number(std::numeric_limits<double>::quiet_NaN()), "nan");
  EXPECT_EQ(std::strtod(csv_number(1.0 / 3).c_str(), nullptr), 1.0 / 3);
}

TEST(Tables, TextsAreQuotedWhenTheyMustBe) {
  struct Case {
    const char* in;
    const char* out;
  } const kCases[] = {
      {"DE BILT", "DE BILT"},
      {"", ""},
      {"SMITH, JONES", "\"SMITH, JONES\""},
      {"THE \"OLD\" FARM", "\"THE \"\"OLD\"\" FARM\""},
      {"TWO\r\nLINES", "\"TWO\r\nLINES\""},
      {"A'B;C", "A'B;C"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(csv_text(c.in), c.out);
    // And a reader gives the text back.
    auto rows = parse_csv(csv_text(c.in) + ",x\r\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{c.in, "x"}));
  }
}

// A spectrum of six bands with values that show every rule of the table.
std::unique_ptr<SPECTRUM> six_bands() {
  auto F = std::make_unique<SPECTRUM>();
  const REAL rsq[] = {0.1f, 0.5f, 0.2f, 0.7f, 0.30000001f, kNaNF};
  for (INT k = 1; k <= 6; ++k) {
    F->BAND(k) = REAL(k) * 0.5f;
    F->FREQ(k) = REAL(k) / 30.0f;
    F->RSQ(k) = rsq[k - 1];
    F->AMP(k) = 1.0f / REAL(k);
    F->PHA(k) = -0.5f + REAL(k) / 7.0f;
    F->FRATIO(k) = REAL(k) * 12.345678f;
  }
  F->FREQ(6) = 0.0f;  // an infinite period
  F->NFREQ = 6;
  return F;
}

TEST(Tables, BandTableHoldsTheStoredValuesOfEveryBand) {
  auto F = six_bands();
  const REAL SNS = 1.0f / 3.0f;
  const INT NSEL = 40;
  for (bool shown : {false, true}) {
    SCOPED_TRACE(shown ? "frequencies scaled already" : "frequencies to be scaled");
    SPECTRUM& G = *F;
    Vec<REAL, 7> want_f{};
    for (INT k = 1; k <= 6; ++k) {
      want_f(k) = REAL((long double)F->FREQ(k) * (long double)SNS);
      if (shown) G.FREQ(k) = want_f(k);
    }
    const std::string text = band_table(G, SNS, shown, NSEL, 0.25f);
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), kBandTableHeader);
    auto rows = parse_csv(text);
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"band", "frequency", "period", "r_square", "amplitude",
                                        "phase", "f_ratio", "f_p_value", "peak"}));
    // The peak list's rules with cut-off 0.25 list bands 2 and 4 (the step
    // to the not-a-number band 6 is neither a rise nor a fall).
    const char* const kPeak[] = {"false", "true", "false", "true", "false", "false"};
    for (INT k = 1; k <= 6; ++k) {
      SCOPED_TRACE(k);
      const auto& r = rows[std::size_t(k)];
      ASSERT_EQ(r.size(), 9u);
      EXPECT_EQ(bits_of(read_back(r[0])), bits_of(F->BAND(k)));
      EXPECT_EQ(bits_of(read_back(r[1])), bits_of(want_f(k)));
      EXPECT_EQ(bits_of(read_back(r[2])), bits_of(REAL(1.0L / (long double)want_f(k))));
      EXPECT_EQ(bits_of(read_back(r[3])), bits_of(F->RSQ(k)));
      EXPECT_EQ(bits_of(read_back(r[4])), bits_of(F->AMP(k)));
      EXPECT_EQ(bits_of(read_back(r[5])), bits_of(F->PHA(k)));
      EXPECT_EQ(bits_of(read_back(r[6])), bits_of(F->FRATIO(k)));
      const double p = f_test_p_value(F->RSQ(k), NSEL);
      if (std::isnan(p)) {
        EXPECT_EQ(r[7], "nan");
      } else {
        EXPECT_EQ(std::strtod(r[7].c_str(), nullptr), p);
      }
      EXPECT_EQ(r[8], kPeak[k - 1]);
    }
    EXPECT_EQ(rows[6][2], "inf");
    EXPECT_EQ(rows[6][3], "nan");
    EXPECT_EQ(rows[6][7], "nan");
  }
  // With no band the table is its header alone.
  F->NFREQ = 0;
  EXPECT_EQ(band_table(*F, SNS, false, NSEL, 0.0f), kBandTableHeader);
}

// A station record for the summary.
STATION station(const char* name) {
  STATION S;
  S.IDNUM = 6260;
  S.NYFST = 1901;
  S.NYLST = 2000;
  S.LAT = 52.1f;
  S.LON = -5.2f;
  S.ELV = 2.0f;
  S.STNAME.assign(name);
  return S;
}

// The summary line of station S in month MONTH of series D with mean AVG,
// standard deviation SD and (analysed) the spectrum F.
std::string summary_of(const STATION& S, const Text<4>& VLABEL, INT MONTH, const SERIES& D,
                       REAL AVG, REAL SD, const SPECTRUM* F, REAL SNS, bool FREQ_SHOWN) {
  RUNPARMS P;
  P.MONTH = MONTH;
  return summary_line({.report = "",
                       .P = P,
                       .S = S,
                       .D = D,
                       .F = F,
                       .SNS = SNS,
                       .FREQ_SHOWN = FREQ_SHOWN,
                       .AVG = AVG,
                       .SD = SD},
                      VLABEL);
}

TEST(Tables, SummaryLineOfAnAnalysedStation) {
  auto F = six_bands();
  F->RSQ(2) = 0.7f;  // bands 2 and 4 share the largest R-square: the first counts
  SERIES D;
  D.NDATA = 121;  // M = 60
  D.NSEL = 118;
  const Text<4> VLABEL("TEMP");
  const INT MONTH = 7;
  const REAL SNS = 2.0f;
  const std::string line = summary_of(station("SMITH, JONES"), VLABEL, MONTH, D, 2.3494847f,
                                      2.0125442f, F.get(), SNS, false);
  auto rows = parse_csv(std::string(kSummaryHeader) + line);
  ASSERT_EQ(rows.size(), 2u);
  ASSERT_EQ(rows[0].size(), 21u);
  ASSERT_EQ(rows[1].size(), 21u);
  std::map<std::string, std::string> v;
  for (std::size_t i = 0; i < 21; ++i) v[rows[0][i]] = rows[1][i];
  EXPECT_EQ(v["station"], "6260");
  EXPECT_EQ(v["name"], "SMITH, JONES");
  EXPECT_EQ(v["latitude"], "52.1");
  EXPECT_EQ(v["longitude"], "-5.2");
  EXPECT_EQ(v["elevation"], "2");
  EXPECT_EQ(v["variable"], "TEMP");
  EXPECT_EQ(v["month"], "7");
  EXPECT_EQ(v["entries"], "121");
  EXPECT_EQ(v["selected"], "118");
  EXPECT_EQ(v["mean"], "2.3494847");
  EXPECT_EQ(v["sd"], "2.0125442");
  EXPECT_EQ(v["status"], "analysed");
  // Band 2: frequency (2/30) x 2 as a 32-bit value, its period, its values.
  const REAL f = REAL((long double)(2.0f / 30.0f) * 2.0L);
  EXPECT_EQ(bits_of(read_back(v["frequency"])), bits_of(f));
  EXPECT_EQ(bits_of(read_back(v["period"])), bits_of(REAL(1.0L / (long double)f)));
  EXPECT_EQ(v["r_square"], "0.7");
  EXPECT_EQ(bits_of(read_back(v["amplitude"])), bits_of(0.5f));
  EXPECT_EQ(bits_of(read_back(v["phase"])), bits_of(F->PHA(2)));
  EXPECT_EQ(std::strtod(v["f_p_value"].c_str(), nullptr), f_test_p_value(0.7f, 118));
  EXPECT_EQ(std::strtod(v["fisher_p_value"].c_str(), nullptr), fisher_p_value(0.7f, 60));
  // 0.7 is far above the limits for M = 60 (0.137 and 0.113).
  EXPECT_EQ(v["significant_99"], "true");
  EXPECT_EQ(v["significant_95"], "true");
  // The line ends the record: one CR LF, none inside.
  EXPECT_EQ(line.find("\r\n"), line.size() - 2);
}

TEST(Tables, SummaryVerdictsFollowTheLimits) {
  // One band at, just below and between the 99% and 95% limits of M = 60.
  Vec<REAL, 3> P{}, Q{};
  REAL W = 0;
  FISHLM(120, P, Q, W);
  struct Case {
    REAL x;
    const char* v99;
    const char* v95;
  } const kCases[] = {
      {P(1), "true", "true"},    {std::nextafter(P(1), 0.0f), "false", "true"},
      {P(2), "false", "true"},   {std::nextafter(P(2), 0.0f), "false", "false"},
      {0.01f, "false", "false"},
  };
  auto F = std::make_unique<SPECTRUM>();
  F->NFREQ = 1;
  F->FREQ(1) = 0.25f;
  SERIES D;
  D.NDATA = 120;
  D.NSEL = 120;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.x);
    F->RSQ(1) = c.x;
    auto rows =
        parse_csv(std::string(kSummaryHeader) + summary_of(station("X"), Text<4>("PREC"), 1, D,
                                                           1.0f, 1.0f, F.get(), 1.0f, false));
    ASSERT_EQ(rows.size(), 2u);
    ASSERT_EQ(rows[1].size(), 21u);
    EXPECT_EQ(rows[1][19], c.v99);
    EXPECT_EQ(rows[1][20], c.v95);
  }
}

TEST(Tables, SummaryLinesWithoutABand) {
  SERIES D;
  D.NDATA = 8;
  D.NSEL = 8;
  const Text<4> VLABEL("TEMP");
  // A skipped station: the reason, and the band columns empty.
  const std::string skipped =
      summary_of(station("FLAT  "), VLABEL, 1, D, 5.0f, 0.0f, nullptr, 1.0f, false);
  EXPECT_EQ(skipped,
            "6260,FLAT,52.1,-5.2,2,TEMP,1,8,8,5,0,skipped: variance too small,,,,,,,,,\r\n");
  // A line break in a name cannot split the line.
  EXPECT_EQ(
      summary_of(station("A\rB\nC"), VLABEL, 1, D, 5.0f, 0.0f, nullptr, 1.0f, false).substr(0, 11),
      "6260,A B C,");
  // An analysed station without a band, or with none that has a number.
  auto F = std::make_unique<SPECTRUM>();
  F->NFREQ = 0;
  const std::string none = "6260,FLAT,52.1,-5.2,2,TEMP,1,8,8,5,1,analysed,,,,,,,,,\r\n";
  EXPECT_EQ(summary_of(station("FLAT"), VLABEL, 1, D, 5.0f, 1.0f, F.get(), 1.0f, false), none);
  F->NFREQ = 2;
  F->RSQ(1) = F->RSQ(2) = kNaNF;
  EXPECT_EQ(summary_of(station("FLAT"), VLABEL, 1, D, 5.0f, 1.0f, F.get(), 1.0f, false), none);
  // A not-a-number band does not hide a band that has a number.
  F->RSQ(2) = 0.5f;
  F->FREQ(2) = 0.125f;
  auto rows =
      parse_csv(summary_of(station("FLAT"), VLABEL, 1, D, 5.0f, 1.0f, F.get(), 1.0f, false));
  ASSERT_EQ(rows.size(), 1u);
  ASSERT_EQ(rows[0].size(), 21u);
  EXPECT_EQ(rows[0][12], "0.125");
  EXPECT_EQ(rows[0][13], "8");
  EXPECT_EQ(rows[0][14], "0.5");
}

}  // namespace
}  // namespace tarven
