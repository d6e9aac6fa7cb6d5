// The network's band tables, pictures, peak table and page: the files of a
// network run with --csv --plot against one run of all its stations, a
// failed shard that gives none of its files and its resumption, the shard
// options on the command line and on --resume.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "network/plan/fingerprint.h"
#include "network/plan/options.h"
#include "network_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// A text without carriage returns: the merged tables end their lines in LF,
// a run's in CR LF.
std::string lf(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\r'), s.end());
  return s;
}

// A network whose stations list several peaks: bands 1 to 20 of a base
// period of the station's length, every local peak at or above 0.01.
GeneratedNetwork peaky_network(int stations, int broken = -1) {
  GeneratedNetwork net(stations, broken);
  net.p.IBDEND = "20";
  net.p.CUTOFF = "0.01";
  net.dir.write("template.nl", net.p.text());
  return net;
}

TEST(NetworkExtras, TablesPicturesAndPeaksAreThoseOfOneRunOfAllStations) {
  // 40 stations in 6 shards; station 5 has all values equal and is skipped.
  GeneratedNetwork net = peaky_network(40);
  const RunResult r = net.run("--shard-size 7 --csv --plot");
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir one;
  const auto single = one_run(net, one, 40, "--summary s.csv --overview --csv --plot");
  const auto reports = files_of(net.dir.path() / "out" / "reports");

  std::set<std::string> want;  // the single run's reports, tables and pictures
  for (const auto& [name, bytes] : single) {
    const std::string ext = name.substr(name.rfind('.'));
    if (name == "s.csv" || name == "peaks.csv" || (ext != ".DFT" && ext != ".csv" && ext != ".svg"))
      continue;
    want.insert(name);
    ASSERT_TRUE(reports.count(name)) << name;
    EXPECT_TRUE(reports.at(name) == bytes) << name << " differs from one run's";
  }
  EXPECT_EQ(want.size(), 40u * 3 - 2) << "a table and a picture for each analysed station";
  EXPECT_EQ(reports.size(), want.size());
  EXPECT_FALSE(reports.count(report_of(net.ids[5]).replace(8, 4, ".csv")));

  EXPECT_TRUE(net.dir.read("out/summary.csv") == lf(single.at("s.csv")));
  const std::string peaks = net.dir.read("out/peaks.csv");
  EXPECT_TRUE(peaks == lf(single.at("peaks.csv"))) << "the merged peak table differs";
  // Every listed peak, not only the largest: more than two a station.
  EXPECT_GT(std::count(peaks.begin(), peaks.end(), '\n'), 2 * 40);

  // The page links the files in reports/ and the peak table beside it; no
  // shard keeps a page of its own.
  const std::string page = net.dir.read("out/index.html");
  EXPECT_NE(page.find("\"reports/\""), std::string::npos);
  EXPECT_NE(page.find("\"peaks.csv\""), std::string::npos);
  for (const auto& e : fs::directory_iterator(net.dir.path() / "out" / "shards"))
    EXPECT_FALSE(fs::exists(e.path() / "index.html")) << e.path();

  // Without the options: no table, picture, peak table or page.
  ASSERT_EQ(net.run("--shard-size 7", "plain").status, 0);
  for (const auto& [name, bytes] : files_of(net.dir.path() / "plain" / "reports"))
    EXPECT_EQ(name.substr(name.size() - 4), ".DFT") << name;
  EXPECT_FALSE(fs::exists(net.dir.path() / "plain" / "peaks.csv"));
  EXPECT_FALSE(fs::exists(net.dir.path() / "plain" / "index.html"));
  EXPECT_EQ(net.dir.read("plain/network.conf").find("overview"), std::string::npos);
}

TEST(NetworkExtras, AFailedShardGivesNoneOfItsFilesAndResumeCompletesTheSet) {
  // Station 14 does not read: shard 2 (stations 10-19) stops after writing
  // the tables and pictures of stations 10-13 in its folder.
  GeneratedNetwork net = peaky_network(30, 14);
  const RunResult r = net.run("--shard-size 10 --csv --plot");
  EXPECT_EQ(r.status, 1);
  const fs::path out = net.dir.path() / "out";
  EXPECT_TRUE(fs::exists(out / "shards" / "00002" / report_of(net.ids[10]).replace(8, 4, ".svg")));
  for (int k = 10; k < 20; ++k)
    for (const char* ext : {".DFT", ".csv", ".svg"})
      EXPECT_FALSE(fs::exists(out / "reports" / report_of(net.ids[k]).replace(8, 4, ext)))
          << k << ext;
  for (const char* ext : {".DFT", ".csv", ".svg"})
    EXPECT_TRUE(fs::exists(out / "reports" / report_of(net.ids[20]).replace(8, 4, ext))) << ext;
  // The peak table and the page hold the finished shards' stations only.
  const std::string peaks = net.dir.read("out/peaks.csv");
  EXPECT_EQ(peaks.find("\n" + std::to_string(net.ids[10]) + ","), std::string::npos);
  EXPECT_NE(peaks.find("\n" + std::to_string(net.ids[20]) + ","), std::string::npos);
  EXPECT_TRUE(fs::exists(out / "index.html"));

  // Other options are refused on --resume, and nothing runs.
  const RunResult other = net.command("--out out --resume --plot");
  EXPECT_EQ(other.status, 1);
  EXPECT_NE(other.err.find("run with --csv --plot, not with --plot; nothing was run"),
            std::string::npos)
      << other.err;
  EXPECT_TRUE(fs::exists(out / "shards" / "00002" / "stderr.txt"));

  net.mend_station(14);
  const RunResult again = net.run("--shard-size 10 --plot --csv --resume");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("2 of 3 shards already done"), std::string::npos) << again.err;
  // The same files as a run of the mended network in one go.
  ASSERT_EQ(net.run("--shard-size 10 --csv --plot", "fresh").status, 0);
  EXPECT_TRUE(files_of(out / "reports") == files_of(net.dir.path() / "fresh" / "reports"));
  for (const char* f : {"summary.csv", "peaks.csv", "index.html"})
    EXPECT_TRUE(net.dir.read(std::string("out/") + f) == net.dir.read(std::string("fresh/") + f))
        << f;
}

TEST(NetworkExtras, PicturesInTheFormatAskedForLandWithTheReports) {
  // 12 stations in 3 shards, PNG pictures on a period axis: the shards are
  // collected (their pictures are found under the format's extension) and
  // the pictures are those of one run of all the stations.
  GeneratedNetwork net = peaky_network(12);
  const RunResult r = net.run("--shard-size 4 --plot --plot-format=png --plot-axis period");
  ASSERT_EQ(r.status, 0) << r.err;
  TempDir one;
  const auto single = one_run(
      net, one, 12, "--summary s.csv --overview --plot --plot-format=png --plot-axis period");
  const auto reports = files_of(net.dir.path() / "out" / "reports");
  int pictures = 0;
  for (const auto& [name, bytes] : reports) {
    const std::string ext = name.substr(name.rfind('.'));
    EXPECT_TRUE(ext == ".DFT" || ext == ".png") << name;
    if (ext != ".png") continue;
    ++pictures;
    ASSERT_TRUE(single.count(name)) << name;
    EXPECT_TRUE(single.at(name) == bytes) << name << " differs from one run's";
  }
  EXPECT_EQ(pictures, 12 - 1) << "a picture for each analysed station";
}

TEST(NetworkExtras, OptionsTarvenRefusesNeverReachAPlan) {
  GeneratedNetwork net(12);
  const RunResult r = net.run("--shard-size 4 --red-noise --monte-carlo 0");
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("tarven-network: tarven refuses the shards' options: option --monte-carlo "
                       "needs a number of surrogates from 1 to 1000000, not \"0\"\n"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(net.dir.path() / "out"));

  // A plan that holds such options (written without their check): no shard
  // can have run with them, so a resume with the options mended runs the
  // network with these, and a resume without options runs nothing.
  ASSERT_EQ(net.run("--shard-size 4 --red-noise --monte-carlo 7").status, 0);
  std::string plan = net.dir.read("out/network.conf");
  const std::size_t at = plan.find("tarven_option=7\n");
  ASSERT_NE(at, std::string::npos) << plan;
  plan.replace(at, 16, "tarven_option=0\n");
  plan.erase(plan.rfind("end="));
  char sum[32];
  std::snprintf(sum, sizeof sum, "end=%016llx\n", (unsigned long long)network::fnv1a(plan));
  net.dir.write("out/network.conf", plan + sum);
  for (const char* shard : {"00001", "00002", "00003"})
    fs::remove(net.dir.path() / "out" / "shards" / shard / "exit_status");

  const RunResult bare = net.command("--out out --resume");
  EXPECT_EQ(bare.status, 1);
  EXPECT_NE(bare.err.find("run with --red-noise --monte-carlo 0, which tarven refuses: option "
                          "--monte-carlo needs a number of surrogates from 1 to 1000000, not "
                          "\"0\"; nothing was run"),
            std::string::npos)
      << bare.err;
  const RunResult mended = net.command("--out out --resume --monte-carlo 5 --red-noise");
  EXPECT_EQ(mended.status, 0) << mended.err;
  EXPECT_NE(mended.err.find("so no shard has run with them: they run with --monte-carlo 5 "
                            "--red-noise\n"),
            std::string::npos)
      << mended.err;
  EXPECT_NE(mended.err.find("0 of 3 shards already done"), std::string::npos) << mended.err;
  ASSERT_EQ(net.run("--shard-size 4 --red-noise --monte-carlo 5", "fresh").status, 0);
  EXPECT_EQ(net.dir.read("out/summary.csv"), net.dir.read("fresh/summary.csv"));
  // The plan keeps the options it ran with.
  const RunResult again = net.command("--out out --resume");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.err.find("3 of 3 shards already done"), std::string::npos) << again.err;
}

TEST(NetworkExtras, ShardOptionsAreGivenThroughAsWritten) {
  const struct {
    int line;
    std::vector<std::string> args;
    std::vector<std::string> shard_options;
    bool overview;
    std::string error;
  } kCases[] = {
      {__LINE__, {"--csv"}, {"--csv"}, false, ""},
      {__LINE__, {"--plot"}, {"--plot"}, true, ""},
      {__LINE__, {"--overview"}, {}, true, ""},
      {__LINE__,
       {"--seed=5", "--csv", "--monte-carlo", "19"},
       {"--seed=5", "--csv", "--monte-carlo", "19"},
       false,
       ""},
      {__LINE__,
       {"--plot", "--plot-format", "pdf", "--plot-axis=log-period", "--plot-r-square", "log"},
       {"--plot", "--plot-format", "pdf", "--plot-axis=log-period", "--plot-r-square", "log"},
       true,
       ""},
      {__LINE__, {"--csv", "--csv"}, {}, false, "--csv given more than once"},
      {__LINE__, {"--seed", "1", "--seed=2"}, {}, false, "--seed given more than once"},
      {__LINE__, {"--monte-carlo"}, {}, false, "--monte-carlo needs a value"},
      {__LINE__, {"--monte-carlo", "--csv"}, {}, false, "--monte-carlo needs a value"},
      {__LINE__, {"--csvx"}, {}, false, "unknown argument \"--csvx\""},
      // What tarven itself refuses, in its own words, before any plan.
      {__LINE__,
       {"--plot", "--plot-format", "gif"},
       {},
       false,
       "tarven refuses the shards' options: option --plot-format needs svg, png or pdf, not "
       "\"gif\""},
      {__LINE__,
       {"--monte-carlo=0"},
       {},
       false,
       "tarven refuses the shards' options: option --monte-carlo needs a number of surrogates "
       "from 1 to 1000000, not \"0\""},
      {__LINE__,
       {"--seed", "3", "--red-noise"},
       {},
       false,
       "tarven refuses the shards' options: option --seed needs --monte-carlo"},
      {__LINE__,
       {"--plot-axis", "period"},
       {},
       false,
       "tarven refuses the shards' options: option --plot-axis needs --plot"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> words = {"tarven-network", "--out", "o",      "--params", "t",
                                      "--stations",     "s",     "--data", "d"};
    words.insert(words.end(), c.args.begin(), c.args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    network::Options o;
    std::string error;
    const bool ok = network::parse_options(int(argv.size()), argv.data(), o, error);
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ok, c.error.empty());
    if (!ok) continue;
    EXPECT_EQ(o.shard_options, c.shard_options);
    EXPECT_EQ(o.overview, c.overview);
  }
}

}  // namespace
}  // namespace tarven::tests
