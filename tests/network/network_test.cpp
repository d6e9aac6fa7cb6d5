// The network driver end to end: a generated network sharded over tarven
// runs, its reports against single-station runs, the merged summary, a
// failing shard and its resumption, and bad network input.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "network/plan/options.h"
#include "network_fixture.h"
#include "tables/csv.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

TEST(Network, ReportsMatchSingleStationRunsAndSummaryIsInNetworkOrder) {
  GeneratedNetwork net(1000);
  RunResult r = net.run("--shard-size 100");
  ASSERT_EQ(r.status, 0) << r.err;
  fs::path out = net.dir.path() / "out";
  EXPECT_EQ(std::distance(fs::directory_iterator(out / "shards"), fs::directory_iterator()), 10);
  std::vector<std::future<bool>> same;
  for (int k = 0; k < 1000; ++k)
    same.push_back(std::async(std::launch::async, [&, k] {
      return net.dir.read("out/reports/" + report_of(net.ids[k])) == net.single_run_report(k);
    }));
  for (int k = 0; k < 1000; ++k) EXPECT_TRUE(same[k].get()) << "station " << k;
  std::istringstream summary(net.dir.read("out/summary.csv"));
  std::string line;
  std::getline(summary, line);
  EXPECT_EQ(line.rfind("station,name,", 0), 0u);
  int rows = 0;
  while (std::getline(summary, line)) {
    ASSERT_LT(rows, 1000);
    EXPECT_EQ(std::atoi(line.c_str()), net.ids[rows]) << "row " << rows;
    ++rows;
  }
  EXPECT_EQ(rows, 1000);
}

TEST(Network, AFailedShardIsReportedAndResumeRunsOnlyIt) {
  GeneratedNetwork net(30, 14);
  RunResult r = net.run("--shard-size 10 --jobs 2");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("failed shards:"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("00002"), std::string::npos);
  EXPECT_NE(r.err.find("as a real number, F9.1, columns 9-17 of record 2 of file \"S000014.DAT\""),
            std::string::npos)
      << r.err;
  fs::path reports = net.dir.path() / "out" / "reports";
  // The reports of the shards that are done are dated a day of 2001: a
  // report written again would bear the time of the resume.
  const fs::file_time_type kDated =
      fs::file_time_type::clock::from_sys(std::chrono::system_clock::time_point{
          std::chrono::sys_days{std::chrono::year{2001} / 3 / 1}});
  for (int k : {0, 9, 20, 29}) {
    ASSERT_TRUE(fs::exists(reports / report_of(net.ids[k]))) << k;
    fs::last_write_time(reports / report_of(net.ids[k]), kDated);
  }
  EXPECT_FALSE(fs::exists(reports / report_of(net.ids[14])));

  // Mend the data file and resume: only shard 2 runs again.
  GeneratedNetwork mended(30);
  net.dir.write("data/S000014.DAT", mended.dir.read("data/S000014.DAT"));
  RunResult again = net.run("--resume");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("2 of 3 shards already done"), std::string::npos) << again.err;
  for (int k : {0, 9, 20, 29})
    EXPECT_TRUE(fs::last_write_time(reports / report_of(net.ids[k])) == kDated) << k;
  EXPECT_EQ(net.dir.read("out/reports/" + report_of(net.ids[14])), net.single_run_report(14));
  std::string summary = net.dir.read("out/summary.csv");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 31);
}

TEST(Network, RedNoiseOptionsReachEveryShard) {
  // The merged summary of a network run with the red-noise options has the
  // columns and the rows of one run of all its stations with the same
  // options (the surrogates' streams depend on seed, station and month).
  GeneratedNetwork net(40);
  RunResult r = net.run("--shard-size 7 --red-noise --monte-carlo 19 --seed 5");
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir one;
  one_run(net, one, 40, "--summary s.csv --red-noise --monte-carlo 19 --seed 5");
  std::string single = one.read("s.csv"), merged = net.dir.read("out/summary.csv");
  // The merge writes LF line ends; a run writes CR LF.
  single.erase(std::remove(single.begin(), single.end(), '\r'), single.end());
  EXPECT_NE(merged.find("ar1_rho"), std::string::npos);
  EXPECT_TRUE(merged == single) << "the merged summary differs from one run of the stations";
}

TEST(Network, DefaultShardSizeKeepsEveryJobBusy) {
  // About four shards a job, at least one station and at most 350 a shard.
  const struct {
    int line;
    std::size_t stations;
    int jobs, expected;
  } kExpect[] = {
      {__LINE__, 300, 15, 5},       // 60 shards of 5
      {__LINE__, 300, 1, 75},       // 4 shards of 75
      {__LINE__, 10, 15, 1},        // fewer stations than shards: one each
      {__LINE__, 100000, 15, 350},  // 1667 stations a shard would pass 350
      {__LINE__, 10000, 15, 167},   // ceil(10000 / 60)
      {__LINE__, 0, 4, 1},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(network::default_shard_size(c.stations, c.jobs), c.expected);
  }
  // Three jobs ask for 12 shards: ceil(30 / 12) = 3 stations a shard, 10 shards.
  GeneratedNetwork net(30);
  RunResult dry = net.run("--dry-run --jobs 3");
  EXPECT_NE(dry.out.find("30 stations in 10 shards of at most 3 stations"), std::string::npos)
      << dry.out;
}

TEST(Network, BadNetworkInputIsListedAndNothingRuns) {
  GeneratedNetwork net(6);
  fs::remove(net.dir.path() / "data" / "S000002.DAT");
  std::string list = net.dir.read("stations.lst");
  list.replace(list.find("\r\n") + 2 + 15, 2, "ab");                             // year of record 2
  list += station_record(100000 + 7 * 4 + 100000, 1950, 1960, 1, 1, 1, "TWIN");  // same name as 5
  net.dir.write("stations.lst", list);
  RunResult r = net.run();
  EXPECT_EQ(r.status, 1);
  for (const char* want : {"data file \"", "S000002.DAT\" cannot be read",
                           "as an integer, I4, columns 14-17 of record 2 of file \"stations.lst\"",
                           "has 7 records but the data file list", "records 5 and 7",
                           "would both write T0100028.DFT", "nothing was run"}) {
    EXPECT_NE(r.err.find(want), std::string::npos) << want << "\n" << r.err;
  }
  EXPECT_FALSE(fs::exists(net.dir.path() / "out" / "shards"));

  GeneratedNetwork good(3);
  fs::create_directories(good.dir.path() / "out");
  good.dir.write("out/keep.txt", "mine");
  RunResult full = good.run();
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("is not empty"), std::string::npos);
  EXPECT_EQ(good.dir.read("out/keep.txt"), "mine");
}

TEST(Network, AnOutputFolderThatCannotBeOneIsToldAndNothingRuns) {
  const struct {
    const char* name;
    const char* out;
    bool link;  // out is a link to the missing "gone", else a file
    std::string told;
  } kCases[] = {
      {"a link to nothing", "out", true,
       "the output folder \"out\" is a link to nothing (\"gone\" does not exist); make the "
       "folder it names, or give another --out\n"},
      {"in a link to nothing", "out/sub", true,
       "the output folder \"out/sub\" cannot be made: \"/out\" is a link to nothing (\"gone\" "
       "does not exist)"},
      {"a file", "out", false, "the output folder \"out\" is a file, not a folder\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(3);
    if (c.link)
      fs::create_symlink("gone", net.dir.path() / "out");
    else
      net.dir.write("out", "mine");
    const RunResult r = net.run("", c.out);
    EXPECT_EQ(r.status, 1);
    std::string told = c.told;
    const std::size_t at = told.find("\"/out\"");
    if (at != std::string::npos) told.insert(at + 1, net.dir.path().string());
    EXPECT_NE(r.err.find("tarven-network: " + told), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(net.dir.path() / "gone"));
    EXPECT_EQ(fs::is_symlink(net.dir.path() / "out"), c.link);
  }
}

TEST(Network, DryRunPrintsThePlan) {
  GeneratedNetwork net(25);
  RunResult r = net.run("--shard-size 10 --dry-run");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("25 stations in 3 shards of at most 10 stations"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("shard 00003: stations 21 to 25"), std::string::npos) << r.out;
  EXPECT_FALSE(fs::exists(net.dir.path() / "out"));
}

TEST(Network, InputWarningsComeWithThePlanAndStopNothing) {
  GeneratedNetwork net(12);
  // The template's TREF without a decimal point: four implied decimals,
  // 1900 x 10^-4 = 0.19.
  Params p = net.p;
  p.TREF = "1900";
  net.dir.write("template.nl", p.text());
  // Station 3 (number 100021) has 8 + 39 = 47 years from 1903: its last
  // record, of 1949, cut by 30 of its 116 columns to 86; month 9 is read
  // from columns 81-89.
  std::string data = net.dir.read("data/S000003.DAT");
  net.dir.write("data/S000003.DAT", data.substr(0, data.size() - 2 - 30) + "\r\n");
  const std::string warnings[] = {
      "tarven-network: warning: template.nl, record 21 (TREF): \"1900\" has no decimal point "
      "and reads as 0.19",
      "/data/S000003.DAT, record 47 (station 100021): the record of year 1949 ends at column 86, "
      "before column 116 where (I8,12(F9.1)) ends: months 9-12 read as blanks (0.0)",
  };

  RunResult dry = net.run("--shard-size 5 --dry-run");
  EXPECT_EQ(dry.status, 0) << dry.err;
  EXPECT_NE(dry.out.find("12 stations in 3 shards of at most 5 stations"), std::string::npos)
      << dry.out;
  for (const std::string& w : warnings) EXPECT_NE(dry.err.find(w), std::string::npos) << w;
  EXPECT_NE(dry.err.find(" warnings; a warning does not stop the network\n"), std::string::npos);
  EXPECT_FALSE(fs::exists(net.dir.path() / "out"));

  RunResult run = net.run("--shard-size 5");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const std::string& w : warnings) EXPECT_NE(run.err.find(w), std::string::npos) << w;
  EXPECT_TRUE(fs::exists(net.dir.path() / "out" / "reports" / report_of(net.ids[3])));
}

TEST(Network, TheInputWarningsOfALargeNetworkHoldItsLimits) {
  // Station 0 holds the 110 years 1800-1909 of all twelve months: 1320
  // values, and with 25 frequencies a band over bands 1-660 (IBDEND up to
  // NDATA / 2) (660 - 1) x 25 + 1 = 16476 frequencies; a run of tarven
  // --large takes both, a run without it neither.
  GeneratedNetwork net(3);
  net.p.LONG = "T";
  net.p.NFIRST = "1800";
  net.p.IBDINT = "25";
  net.p.IBDEND = "660";
  net.dir.write("template.nl", net.p.text());
  std::string list = net.dir.read("stations.lst");
  list.replace(0, list.find("\r\n") + 2,
               station_record(net.ids[0], 1800, 1909, 40, -5, 0, "STATION 0"));
  net.dir.write("stations.lst", list);
  std::string data;
  for (int y = 0; y < 110; ++y) {
    std::vector<double> months;
    for (int m = 0; m < 12; ++m) months.push_back(10 + 3 * std::cos(0.5 * (12 * y + m)) + y % 3);
    data += data_record(1800 + y, months);
  }
  net.dir.write("data/S000000.DAT", data);
  const char* const kLimits[] = {"the run stops with MORE THAN 1200 VALUES",
                                 "the run stops with MORE THAN 12000 FREQUENCIES"};

  const RunResult plain = net.run("--dry-run");
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_NE(plain.err.find(kLimits[0]), std::string::npos) << plain.err;
  // 1200 values (100 years) pass no limit, but their (600 - 1) x 25 + 1 =
  // 14976 frequencies do.
  net.p.NLAST = "1899";
  net.dir.write("template.nl", net.p.text());
  EXPECT_NE(net.run("--dry-run").err.find(kLimits[1]), std::string::npos);
  net.p.NLAST = "2100";
  net.dir.write("template.nl", net.p.text());

  const RunResult large = net.run("--large");
  EXPECT_EQ(large.status, 0) << large.err;
  for (const char* limit : kLimits) EXPECT_EQ(large.err.find(limit), std::string::npos) << limit;
  EXPECT_EQ(large.err.find("MORE THAN"), std::string::npos) << large.err;
  EXPECT_TRUE(fs::exists(net.dir.path() / "out" / "reports" / report_of(net.ids[0])));
}

TEST(Network, QValuesOfAResumedOrReshardedNetworkAreThoseOfOneRun) {
  // The q-values are taken over the merged rows after every merge: a network
  // whose shard failed and was resumed, one of other shards and one run of
  // all its stations give the same bytes (the run's lines end in CR LF).
  const std::string options = "--red-noise --fdr --overview";
  GeneratedNetwork net(40, 3), whole(40);
  RunResult r = net.run("--shard-size 7 " + options);
  ASSERT_EQ(r.status, 1) << "the shard of the broken data file fails";
  net.dir.write("data/S000003.DAT", whole.dir.read("data/S000003.DAT"));
  r = net.run("--shard-size 7 --resume " + options);
  ASSERT_EQ(r.status, 0) << r.err;
  r = whole.run("--shard-size 3 " + options);
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir one;
  one_run(whole, one, 40, "--summary s.csv " + options);
  for (const char* name : {"summary.csv", "peaks.csv"}) {
    SCOPED_TRACE(name);
    std::string single = one.read(name == std::string("summary.csv") ? "s.csv" : name);
    single.erase(std::remove(single.begin(), single.end(), '\r'), single.end());
    const std::string resumed = net.dir.read(std::string("out/") + name);
    EXPECT_TRUE(resumed == whole.dir.read(std::string("out/") + name));
    EXPECT_TRUE(resumed == single) << resumed.substr(0, 400);
  }
  // The q-values are those of the station p-values, by the definition of
  // Benjamini and Hochberg: q_i = min over p_j >= p_i of m p_j / rank_j.
  const CsvTable t = read_csv(net.dir.read("out/summary.csv"));
  const std::vector<std::string>& head = t.records[0];
  ASSERT_EQ(head.back(), "ar1_max_q_value");
  const auto at = [&](const char* n) {
    return std::size_t(std::find(head.begin(), head.end(), n) - head.begin());
  };
  for (const char* stem : {"fisher", "ar1_max"}) {
    SCOPED_TRACE(stem);
    const std::size_t pc = at((std::string(stem) + "_station_p_value").c_str());
    const std::size_t qc = at((std::string(stem) + "_q_value").c_str());
    std::vector<double> p, q;
    for (std::size_t i = 1; i < t.records.size(); ++i) {
      if (t.records[i][pc].empty()) continue;
      p.push_back(std::strtod(t.records[i][pc].c_str(), nullptr));
      q.push_back(std::strtod(t.records[i][qc].c_str(), nullptr));
    }
    ASSERT_GT(p.size(), 30u);
    for (std::size_t i = 0; i < p.size(); ++i) {
      double want = 1;
      for (double pj : p) {
        if (pj < p[i]) continue;
        const double rank =
            double(std::count_if(p.begin(), p.end(), [&](double v) { return v <= pj; }));
        want = std::min(want, double(p.size()) * pj / rank);
      }
      EXPECT_NEAR(q[i], want, 1e-12 * want) << "station row " << i;
    }
  }
}

}  // namespace
}  // namespace tarven::tests
