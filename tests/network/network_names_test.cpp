// The names in a network's folders: a data file named like a file of the
// shard's run is read through a link of another name and never written,
// no file the driver writes follows a link, and the failed-shard table gives
// the real cause in the user's own names.
#include <gtest/gtest.h>

#include "network_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

TEST(NetworkFaults, ADataFileNamedLikeAFileOfTheShardIsNeverWrittenThrough) {
  // Station 1 (number 100007, report T0100007.DFT) is the second of shard
  // 1: a link of its own name cannot be, so it reads D00002.DAT.
  const char* const kNames[] = {"reports.txt",  "console.txt",  "stderr.txt",  "exit_status",
                                "summary.csv",  "runner.pid",   "TARVEN.NL",   "STATIONS.LST",
                                "T0100007.DFT", "T0100007.csv", "picture.svg", "exit_status.tmp"};
  for (const char* name : kNames) {
    SCOPED_TRACE(name);
    GeneratedNetwork net(12);
    fs::create_directories(net.dir.path() / "data" / "own");
    const std::string mine = "data/own/" + std::string(name);
    fs::rename(net.dir.path() / "data" / "S000001.DAT", net.dir.path() / mine);
    std::string files = net.dir.read("files.txt");
    net.dir.write("files.txt", files.replace(files.find("data/S000001.DAT"), 16, mine));
    const std::string data = net.dir.read(mine);

    const RunResult r = net.run("--shard-size 6");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(net.dir.read(mine), data);
    EXPECT_NE(net.dir.read("out/reports/T0100007.DFT").find("DATA SOURCE FILE IS  D00002.DAT"),
              std::string::npos);
    // Run again: the shard is cleaned, run and collected once more.
    fs::remove(net.dir.path() / "out" / "shards" / "00001" / "exit_status");
    const RunResult again = net.run("--resume");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(net.dir.read(mine), data);
    EXPECT_TRUE(fs::is_symlink(net.dir.path() / "out" / "shards" / "00001" / "D00002.DAT"));
  }
}

TEST(NetworkFaults, NoFileTheDriverWritesFollowsALink) {
  GeneratedNetwork net(30);
  ASSERT_EQ(net.run("--shard-size 10").status, 0);
  net.dir.write("mine.txt", "mine\n");
  const fs::path out = net.dir.path() / "out", mine = net.dir.path() / "mine.txt";
  // Links where the driver writes: a temporary name beside the merged
  // summary, a shard's exit status, a shard's console trail.
  fs::create_symlink(mine, out / "summary.csv.tmp");
  fs::remove(out / "shards" / "00001" / "exit_status");
  fs::create_symlink(mine, out / "shards" / "00001" / "exit_status");
  fs::remove(out / "shards" / "00002" / "exit_status");
  fs::remove(out / "shards" / "00002" / "console.txt");
  fs::create_symlink(mine, out / "shards" / "00002" / "console.txt");
  const RunResult r = net.run("--resume");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("1 of 3 shards already done"), std::string::npos) << r.err;
  EXPECT_EQ(net.dir.read("mine.txt"), "mine\n");
  const std::string summary = net.dir.read("out/summary.csv");
  EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 31);
}

// Runs the script in a mount namespace of its own in the network's folder,
// with the folder of shard 2 mounted read-only; false when no such namespace
// can be had here.
bool with_shard_2_read_only(const GeneratedNetwork& net, const std::string& script) {
  const std::string folder = net.dir.file("out/shards/00002");
  const std::string cmd =
      "cd '" + net.dir.path().string() + "' && unshare -m sh -c \"mount --bind '" + folder + "' '" +
      folder + "' && mount -o remount,bind,ro '" + folder + "' && " + script + "\" >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

TEST(NetworkFaults, TheFailedShardTableGivesTheRealCauseInTheUsersNames) {
  // Station 14 (number 100098, report T0100098.DFT) is the fifth of shard 2;
  // its data file does not read.
  const struct {
    const char* name;
    void (*before)(GeneratedNetwork&);  // before the first run
    void (*after)(GeneratedNetwork&);   // between the first run and the resume
    bool read_only;                     // the resume with shard 2's folder read-only
    std::string want, not_want;
  } kCases[] = {
      {"a read-only shard folder that holds an earlier attempt's trails", nullptr,
       [](GeneratedNetwork& n) { n.mend_station(14); }, true,
       "cannot remove \"console.txt\" before the shard runs: Read-only file system",
       "as a real number"},
      {"a folder in the place of the shard's summary", nullptr,
       [](GeneratedNetwork& n) {
         n.mend_station(14);
         fs::remove(n.dir.path() / "out" / "shards" / "00002" / "summary.csv");
         fs::create_directories(n.dir.path() / "out" / "shards" / "00002" / "summary.csv" / "x");
       },
       false, "cannot remove \"summary.csv\" before the shard runs: Directory not empty",
       "a file of that name exists"},
      {"a folder in the place of a report", nullptr,
       [](GeneratedNetwork& n) {
         n.mend_station(14);
         // The report that the error stop cut short, replaced by a folder.
         fs::remove(n.dir.path() / "out" / "shards" / "00002" / "T0100098.DFT");
         fs::create_directories(n.dir.path() / "out" / "shards" / "00002" / "T0100098.DFT" / "x");
       },
       false, "cannot remove \"T0100098.DFT\" before the shard runs: Directory not empty",
       std::string(1, '\0')},
      {"a data file whose name a parameter file cannot hold",
       [](GeneratedNetwork& n) {
         fs::rename(n.dir.path() / "data" / "S000014.DAT",
                    n.dir.path() / "data" / "station-000014.dat");
         std::string files = n.dir.read("files.txt");
         n.dir.write("files.txt",
                     files.replace(files.find("S000014.DAT"), 11, "station-000014.dat"));
       },
       nullptr, false, "/data/station-000014.dat\"", "D00005.DAT"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(30, 14);
    if (c.before) c.before(net);
    ASSERT_EQ(net.run("--shard-size 10").status, 1);
    if (c.after) c.after(net);
    RunResult r;
    if (c.read_only) {
      const std::string resume = "SOURCE_DATE_EPOCH=826034820 '" TARVEN_NETWORK_BIN
                                 "' --out out --resume </dev/null >net.out 2>net.err; echo \\$? "
                                 ">net.status";
      if (!with_shard_2_read_only(net, resume))
        GTEST_SKIP() << "no mount namespace for a read-only folder here";
      r = {net.dir.read("net.out"), net.dir.read("net.err"),
           std::atoi(net.dir.read("net.status").c_str())};
    } else {
      r = net.run("--resume");
    }
    EXPECT_EQ(r.status, 1);
    const std::string line = table_line(r.err, "00002");
    EXPECT_NE(line.find(c.want), std::string::npos) << r.err;
    EXPECT_EQ(line.find(c.not_want), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace tarven::tests
