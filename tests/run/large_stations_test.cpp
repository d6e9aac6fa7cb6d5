// Stations beyond the run's limits of 1200 values and 12000 frequencies:
// without --large the run stops as always; with it the station is analysed,
// its report agrees with an independent fit, and the extras are written.
#include <gtest/gtest.h>

#include <cmath>

#include "run_fixture.h"

namespace tarven::tests {
namespace {

// A run folder of one station of all twelve months of YEARS years from
// 1901 (LONG = T, base period the number of values): YEARS * 12 values.
struct LongStation {
  TempDir dir;
  Params p;
  explicit LongStation(int years, int ibdint = 1) {
    p.LONG = "T";
    p.NFIRST = "1901";
    p.NLAST = std::to_string(1900 + years);
    p.NYEARS = "-1";
    p.IBDBEG = "0";
    p.IBDEND = "99999";
    p.IBDINT = std::to_string(ibdint);
    p.VTIME = "MONTHS";
    dir.write("TARVEN.NL", p.text());
    dir.write("STATIONS.LST",
              station_record(4711, 1901, 1900 + years, 52.5, 13.4, 34, "LONG SERIES"));
    std::string data;
    for (int y = 1901; y <= 1900 + years; ++y) {
      std::vector<double> months;
      for (int m = 0; m < 12; ++m) {
        const int k = (y - 1901) * 12 + m;
        months.push_back(k % 31 == 0 ? 999.9
                                     : 9 + 7 * std::cos(0.5236 * k) + 0.8 * std::cos(0.05 * k) +
                                           (k * 7 % 5) * 0.1);
      }
      data += data_record(y, months);
    }
    dir.write("D1.DAT", data);
  }
  RunResult run(const std::string& options) { return run_tarven(dir, options + " TARVEN.NL"); }
};

TEST(LargeStations, ValuesBeyond1200NeedLarge) {
  // 101 years of months: 1212 values.
  LongStation s(101);
  const RunResult plain = s.run("");
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find(" ***** ERROR ***** (RDDAT): MORE THAN 1200 VALUES"), std::string::npos);
  EXPECT_EQ(s.dir.read("T0104711.DFT"), "");

  LongStation t(101);
  const RunResult large = t.run("--large --csv --plot --summary summary.csv");
  ASSERT_EQ(large.status, 0) << large.err;
  // NYEARS -1: the grid runs over the bands 1 to 606 of 1212 values.
  const std::string report = t.dir.read("T0104711.DFT");
  EXPECT_NE(report.find("NO. OF FREQ. EVALUATED=\"  606"), std::string::npos);
  const std::string check = "python3 '" TARVEN_SOURCE_DIR "/tests/checks/check_report.py' '" +
                            t.dir.path().string() + "' '" + t.dir.path().string() + "' >'" +
                            t.dir.file("check.txt") + "' 2>&1";
  const int rc = std::system(check.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << t.dir.read("check.txt");
  // The band table holds a line per band after its header.
  const std::string csv = t.dir.read("T0104711.csv");
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 607);
  EXPECT_NE(t.dir.read("T0104711.svg").find("</svg>"), std::string::npos);
  EXPECT_NE(t.dir.read("summary.csv").find("\r\n4711,LONG SERIES,"), std::string::npos);
}

TEST(LargeStations, FrequenciesBeyond12000NeedLarge) {
  // 50 years of months, 600 values: bands 0 to 300 at 41 frequencies a
  // band give 300 * 41 = 12300 frequencies.
  LongStation s(50, 41);
  const RunResult plain = s.run("");
  EXPECT_EQ(plain.status, 1);
  EXPECT_NE(plain.out.find(" ***** ERROR ***** (PERIOD): MORE THAN 12000 FREQUENCIES      12300"),
            std::string::npos);
  LongStation t(50, 41);
  const RunResult large = t.run("--large");
  ASSERT_EQ(large.status, 0) << large.err;
  const std::string report = t.dir.read("T0104711.DFT");
  EXPECT_NE(report.find("NO. OF FREQ. EVALUATED=\"12300"), std::string::npos);
  // Every band row: the heading's 17 lines, then 12300 rows.
  EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 17 + 12300);
}

TEST(LargeStations, TheNetworkPassesLargeToItsShards) {
  LongStation s(101);
  s.dir.write("FILES.TXT", "D1.DAT\n");
  const std::string network = "cd '" + s.dir.path().string() +
                              "' && SOURCE_DATE_EPOCH=826034820 TZ=UTC '" TARVEN_NETWORK_BIN
                              "' --params TARVEN.NL --stations STATIONS.LST --data FILES.TXT ";
  const int plain = std::system((network + "--out plain >/dev/null 2>&1").c_str());
  EXPECT_TRUE(WIFEXITED(plain) && WEXITSTATUS(plain) == 1);
  const int large = std::system((network + "--out large --large >/dev/null 2>&1").c_str());
  ASSERT_TRUE(WIFEXITED(large) && WEXITSTATUS(large) == 0);
  ASSERT_EQ(s.run("--large").status, 0);
  EXPECT_TRUE(s.dir.read("large/reports/T0104711.DFT") == s.dir.read("T0104711.DFT"))
      << "the shard's report differs from a run of the station alone";
}

}  // namespace
}  // namespace tarven::tests
