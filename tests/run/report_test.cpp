// End to end: the report file of a station, its heading bytes and its band
// table or peak list, with the fitted values checked against a least-squares
// fit worked out here independently of the program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <sstream>

#include "run_fixture.h"

namespace tarven::tests {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// The least-squares fit of m + a cos(2 pi f t) + b sin(2 pi f t) to the
// valid values, by the normal equations; the fitted term is
// AMP cos(2 pi (f t + PHA)).
struct Fit {
  long double rsq, amp, pha, fratio;
};
Fit fit(const std::vector<long double>& t, const std::vector<long double>& x, long double f) {
  long double S[3][4] = {};
  long double n = 0, sx = 0, sxx = 0;
  for (size_t k = 0; k < t.size(); ++k) {
    long double v[3] = {1, std::cos(2 * kPi * f * t[k]), std::sin(2 * kPi * f * t[k])};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) S[i][j] += v[i] * v[j];
      S[i][3] += v[i] * x[k];
    }
    n += 1, sx += x[k], sxx += x[k] * x[k];
  }
  for (int c = 0; c < 3; ++c)  // Gauss-Jordan elimination
    for (int r = 0; r < 3; ++r)
      if (r != c) {
        long double q = S[r][c] / S[c][c];
        for (int j = 0; j < 4; ++j) S[r][j] -= q * S[c][j];
      }
  long double m = S[0][3] / S[0][0], a = S[1][3] / S[1][1], b = S[2][3] / S[2][2];
  long double ss = 0, mean = sx / n;
  for (size_t k = 0; k < t.size(); ++k) {
    long double r = x[k] - m - a * std::cos(2 * kPi * f * t[k]) - b * std::sin(2 * kPi * f * t[k]);
    ss += r * r;
  }
  Fit F;
  F.rsq = 1 - ss / (sxx - n * mean * mean);
  F.amp = std::hypot(a, b);
  F.pha = std::atan2(-b, a) / (2 * kPi);
  F.fratio = F.rsq * (n - 3) / ((1 - F.rsq) * 2);
  return F;
}

std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t pos = 0;
  while (pos < s.size()) {
    size_t e = s.find("\r\n", pos);
    if (e == std::string::npos) e = s.size();
    out.push_back(s.substr(pos, e - pos));
    pos = e + 2;
  }
  return out;
}

// Columns first+1 to first+n of a line; empty past its end, so that a short
// line fails a comparison instead of ending the test with an exception.
std::string cols(const std::string& line, size_t first, size_t n = std::string::npos) {
  return first <= line.size() ? line.substr(first, n) : std::string();
}

// Values of one band table row (F14.4,2F13.7,4(F13.5)); a row of another
// width is a failure.
std::vector<double> row_values(const std::string& row) {
  EXPECT_EQ(row.size(), 92u) << "band row \"" << row << "\"";
  std::vector<double> v;
  const int widths[] = {14, 13, 13, 13, 13, 13, 13};
  size_t pos = 0;
  for (int w : widths) {
    v.push_back(std::atof(cols(row, pos, w).c_str()));
    pos += w;
  }
  return v;
}

// Twelve Januaries 1951-1962: a strong wave at band 2, a weaker one at band
// 5, and a small deterministic wobble, written with one decimal.
std::vector<long double> twelve_values() {
  std::vector<long double> x;
  for (int k = 0; k < 12; ++k) {
    long double v = 10 + 3 * std::cos(2 * kPi * (2 * k / 12.0L + 0.1L)) +
                    std::cos(2 * kPi * (5 * k / 12.0L - 0.3L)) + 0.2L * ((k * 7) % 5 - 2);
    x.push_back(std::round(v * 10) / 10);
  }
  return x;
}

struct Station {
  TempDir dir;
  Params p;
  std::vector<long double> t, x;  // valid observations, t counted from 1951

  explicit Station(const std::vector<int>& missing = {}) {
    p.NYEARS = "12";
    p.IBDEND = "5";
    std::vector<long double> all = twelve_values();
    std::string data;
    for (int k = 0; k < 12; ++k) {
      bool gone = std::find(missing.begin(), missing.end(), k) != missing.end();
      data +=
          data_record(1951 + k, {gone ? 99.9 : double(all[k]), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
      if (!gone) t.push_back(k), x.push_back(all[k]);
    }
    dir.write("D1.DAT", data);
    dir.write("STATIONS.LST",
              station_record(4711, 1951, 1962, -33.9, 151.2, 39, "SYDNEY OBS HILL"));
  }
  std::string run() {
    dir.write("TARVEN.NL", p.text());
    RunResult r = run_tarven(dir, "TARVEN.NL");
    EXPECT_EQ(r.status, 0) << r.err;
    return dir.read("T0104711.DFT");
  }
};

// 1 - q^(1/(M-1)), Fisher's limit for M harmonics.
long double limit(long double q, int M) { return 1 - std::pow(q, 1.0L / (M - 1)); }

void expect_rows_match_fit(const Station& s, const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    std::vector<double> v = row_values(row);
    long double f = v[0] / 12;  // the grid frequency of the band, NYEARS = 12
    Fit F = fit(s.t, s.x, f);
    EXPECT_NEAR(v[1], f, 5e-8);
    EXPECT_NEAR(v[2], 1 / f, 1e-6 * v[2]);
    EXPECT_NEAR(v[3], F.rsq, 1.5e-5);
    EXPECT_NEAR(v[4], F.amp, 1.5e-5);
    EXPECT_NEAR(v[5], F.pha, 1.5e-5);
    EXPECT_NEAR(v[6], F.fratio, 2e-5 * std::max(1.0L, F.fratio));
  }
}

TEST(Report, FullTable) {
  Station s;
  const std::string report = s.run();
  std::vector<std::string> l = split_lines(report);
  ASSERT_EQ(l.size(), 22u) << report;
  const std::vector<std::string> head = {
      "    4711     1951     1962    -33.9    151.2    39.SYDNEY OBS HILL   ",
      "RUN DATE:  9603051407",
      "\" DFT FOR \"   4711\"SYDNEY OBS HILL   \" \"LAT =\"   -33.9 \"LON =\"   151.2 \"ELV =\"    "
      "39.",
      "    \"JAN       TEMP\"YEARS   \"(S)\" 1951-1962  ( 12 NON-MISSING YEAR  0 MISSING YEAR)\"",
      "\"FIDUCIAL POINT=\"     1951.0\" NO. OF FREQ. EVALUATED=\"    5",
      "\"TIME UNITS ARE=YEARS   DATA SOURCE FILE IS  D1.DAT      \"",
      "\"FISHER(1929) SIGNIFICANCE LIMITS FOR HARMONIC R**2 VALUES\"",
      "                    \"A POSTERIORI\"     \"A PRIORI\"",
  };
  for (size_t i = 0; i < head.size(); ++i) EXPECT_EQ(l[i], head[i]) << "line " << i + 1;
  // The limits of M = 6 harmonics, computed from 32-bit inputs by the
  // program: within a few units of the eighth decimal of the exact values.
  const char* const kLevel[] = {"99", "95", "90"};
  const long double kAlpha[] = {0.01L, 0.05L, 0.10L};
  for (int i = 0; i < 3; ++i) {
    const std::string& line = l[8 + i];
    ASSERT_EQ(line.size(), 50u) << line;
    EXPECT_EQ(line.substr(0, 25), "\"" + std::string(kLevel[i]) + "% SIGNIF. LEVEL:\"     ");
    EXPECT_EQ(line.substr(35, 5), "     ");
    EXPECT_NEAR(std::atof(line.substr(25, 10).c_str()), double(limit(kAlpha[i] / 6, 6)), 5e-8);
    EXPECT_NEAR(std::atof(line.substr(40, 10).c_str()), double(limit(kAlpha[i], 6)), 5e-8);
  }
  EXPECT_EQ(l[11], "\"WHITE NOISE      :\"                    0.16666667");
  // Mean and SD in G14.8, against the values computed here.
  long double sum = 0, ss = 0;
  for (long double v : s.x) sum += v;
  for (long double v : s.x) ss += (v - sum / 12) * (v - sum / 12);
  EXPECT_EQ(l[12].substr(0, 9), "\"MEAN = \"");
  EXPECT_NEAR(std::atof(cols(l[12], 9, 14).c_str()), double(sum / 12), 1e-5);
  EXPECT_NEAR(std::atof(cols(l[12], 35, 14).c_str()), double(std::sqrt(ss / 12)), 1e-5);
  EXPECT_EQ(cols(l[12], 23), "     \"SD = \"" + cols(l[12], 35, 14) + "   \"DEG C   \"");
  EXPECT_EQ(l[13], "");
  EXPECT_EQ(l[14],
            "         \"BAND\"   \"FREQUENCY\"   \"PERIOD\"    \"R-SQUARE\"   \"AMPLITUDE\"     "
            "\"PHASE\"     \"F-RATIO\"");
  EXPECT_EQ(l[15], "                  [1/YEAR]        [YEAR]                 [DEG C   ]");
  EXPECT_EQ(l[16],
            "          ----    ---------     --------     --------    ---------       -----"
            "       -------");
  std::vector<std::string> rows(l.begin() + 17, l.end());
  EXPECT_EQ(rows[0].substr(0, 40), "        1.0000    0.0833333   12.0000000");
  EXPECT_EQ(rows[1].substr(0, 40), "        2.0000    0.1666667    6.0000000");
  expect_rows_match_fit(s, rows);
  // The strong wave: R-square near 1, amplitude about 3, phase about 0.1.
  std::vector<double> band2 = row_values(rows[1]);
  EXPECT_GT(band2[3], 0.8);
  EXPECT_NEAR(band2[4], 3.0, 0.2);
  EXPECT_NEAR(band2[5], 0.1, 0.01);
}

TEST(Report, PeakListWithMissingValues) {
  Station s({3, 8});
  s.p.FULL = "F";
  s.p.CUTOFF = "0.05";
  s.p.IBDINT = "2";
  const std::string report = s.run();
  std::vector<std::string> l = split_lines(report);
  ASSERT_GE(l.size(), 18u) << "17 heading lines and the count line:\n" << report;
  EXPECT_EQ(
      l[3],
      "    \"JAN       TEMP\"YEARS   \"(S)\" 1951-1962  ( 10 NON-MISSING YEAR  2 MISSING YEAR)\"");
  EXPECT_EQ(l[4], "\"FIDUCIAL POINT=\"     1951.0\" NO. OF FREQ. EVALUATED=\"    9");
  // Peaks of the independently fitted R-squares over the grid k/24, k = 2..10.
  std::vector<long double> r;
  for (int k = 2; k <= 10; ++k) r.push_back(fit(s.t, s.x, k / 24.0L).rsq);
  std::vector<std::string> want;
  for (size_t i = 0; i < r.size(); ++i) {
    bool left = i == 0 || r[i] > r[i - 1], right = i + 1 == r.size() || r[i] > r[i + 1];
    if (left && right && r[i] >= 0.05L) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%14.4f", (i + 2) / 2.0);
      want.push_back(buf);
    }
  }
  ASSERT_FALSE(want.empty());
  std::vector<std::string> rows(l.begin() + 17, l.end() - 1);
  ASSERT_EQ(rows.size(), want.size());
  for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i].substr(0, 14), want[i]);
  expect_rows_match_fit(s, rows);
  char count[80];
  std::snprintf(count, sizeof count, " NO. OF DISPLAYED PEAKS: %5zu     CUTOFF R^2:      0.05000",
                want.size());
  EXPECT_EQ(l.back(), count);
}

TEST(Report, LongTimeUnitNoFrequencyAndZeroFrequency) {
  {
    SCOPED_TRACE("VTIME longer than four characters, no frequency evaluated");
    Station s;
    s.p.VTIME = "DECADES";
    s.p.IBDINT = "0";
    const std::string report = s.run();
    std::vector<std::string> l = split_lines(report);
    ASSERT_EQ(l.size(), 17u) << "the report ends after the column headings:\n" << report;
    EXPECT_EQ(l[3],
              "    \"JAN       TEMP\"DECADES \"(S)\" 1951-1962  ( 12 NON-MISSING DECA  0 MISSING "
              "DECA)\"");
    EXPECT_EQ(l[4], "\"FIDUCIAL POINT=\"     1951.0\" NO. OF FREQ. EVALUATED=\"    0");
    EXPECT_EQ(l[5], "\"TIME UNITS ARE=DECADES DATA SOURCE FILE IS  D1.DAT      \"");
    EXPECT_EQ(l[15], "                  [1/DECA]        [DECA]                 [DEG C   ]");
  }
  {
    SCOPED_TRACE("a frequency scale of zero: infinite periods");
    Station s;
    s.p.NS = "0";
    s.p.IBDEND = "1";
    const std::string report = s.run();
    std::vector<std::string> l = split_lines(report);
    ASSERT_EQ(l.size(), 18u) << report;
    EXPECT_EQ(l[17].substr(0, 40), "        1.0000    0.0000000+++++++++++++");
  }
}

// A station of 50 years of all twelve months and a fine grid: a band table
// of 6000 rows, which the run formats on several threads, and a peak list.
// Every thread count writes the bytes of one thread, report and console
// alike, with the rows in band order.
TEST(Report, ManyThreadsWriteTheBytesOfOne) {
  TempDir dir;
  std::string data;
  std::uint32_t noise = 12345;
  for (int y = 1951; y <= 2000; ++y) {
    std::vector<double> months;
    for (int m = 0; m < 12; ++m) {
      noise = noise * 1103515245u + 12345u;
      const int k = (y - 1951) * 12 + m;
      months.push_back(9 + 7 * std::cos(0.5236 * k) + double(noise >> 16 & 1023) / 256);
    }
    data += data_record(y, months);
  }
  dir.write("D1.DAT", data);
  dir.write("STATIONS.LST", station_record(4711, 1951, 2000, 52.5, 13.4, 34, "LARGE STATION"));
  for (const char* full : {"T", "F"}) {
    SCOPED_TRACE(std::string("FULL=") + full);
    Params p;
    p.LONG = "T", p.NYEARS = "-1", p.IBDBEG = "0", p.IBDEND = "99999", p.IBDINT = "20";
    p.NS = "2", p.NQ = "3", p.FULL = full;
    dir.write("TARVEN.NL", p.text());
    std::string one_report, one_console;
    for (const char* threads : {"1", "2", "5", "16"}) {
      SCOPED_TRACE(std::string("TARVEN_THREADS=") + threads);
      RunResult r = run_tarven(dir, "TARVEN.NL", "", std::string("TARVEN_THREADS=") + threads);
      ASSERT_EQ(r.status, 0) << r.err;
      const std::string report = dir.read("T0104711.DFT");
      std::filesystem::remove(dir.path() / "T0104711.DFT");
      if (one_report.empty()) {
        one_report = report, one_console = r.out;
        const std::vector<std::string> l = split_lines(report);
        // The rows of both tables come in rising band order.
        ASSERT_GT(l.size(), 17u + 100u);
        const std::vector<std::string> rows(l.begin() + 17, l.end() - (*full == 'F'));
        for (size_t k = 1; k < rows.size(); ++k) {
          ASSERT_LT(row_values(rows[k - 1])[0], row_values(rows[k])[0]) << rows[k];
        }
        if (*full == 'T') {
          EXPECT_EQ(rows.size(), 6000u);
        }
      } else {
        EXPECT_TRUE(report == one_report) << "the report differs from one thread's";
        EXPECT_TRUE(r.out == one_console) << "the console differs from one thread's";
      }
    }
  }
}

}  // namespace
}  // namespace tarven::tests
