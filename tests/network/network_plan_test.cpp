// The plan of a network and its folder: every file the driver writes
// appears whole or not at all on a full file system, a plan that does not
// read whole is an error, --resume refuses a changed network and tells of a
// changed data file, and a folder left without a plan starts afresh.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>

#include "network_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// Runs script in a mount namespace of its own, in the network's folder, with
// a tmpfs of 4 MB at mnt/ and these shell functions: `run NAME ARGS...` runs
// the network command (NAME.out, NAME.err, NAME.status), `fill` fills the
// tmpfs up, `unfill` empties it again; false when no such namespace can be
// had here.
bool on_a_small_file_system(const GeneratedNetwork& net, const std::string& script) {
  const std::string preamble =
      "set -u\n"
      "mkdir -p mnt && mount -t tmpfs -o size=4m tmpfs mnt || exit 3\n"
      "export SOURCE_DATE_EPOCH=826034820 TZ=UTC\n"
      "run() { name=$1; shift; '" TARVEN_NETWORK_BIN
      "' \"$@\" </dev/null >$name.out 2>$name.err; echo $? >$name.status; }\n"
      "fill() { dd if=/dev/zero of=mnt/fill bs=4096 2>/dev/null; true; }\n"
      "unfill() { rm -f mnt/fill; }\n";
  net.dir.write("script.sh", preamble + script);
  const std::string cmd =
      "cd '" + net.dir.path().string() + "' && unshare -m sh script.sh >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

// The status a step of the script recorded.
int step_status(const GeneratedNetwork& net, const std::string& name) {
  return std::atoi(net.dir.read(name + ".status").c_str());
}

TEST(NetworkFaults, AFullFileSystemStopsTheDriverAtTheFileItCannotWrite) {
  const std::string inputs = "--params template.nl --stations stations.lst --data files.txt ";
  const std::string full_run = "run first " + inputs + "--out mnt/out --shard-size 10\n";
  const struct {
    const char* name;
    std::string before_fill;  // steps while there is room
    std::string while_full;   // the step that cannot write
    const char* file;         // the file it names (a shard's file: its folder)
    bool summary_kept;        // a summary written before stays as it was
  } kCases[] = {
      {"the plan", "", "run full " + inputs + "--out mnt/out --shard-size 10\n", "network.conf",
       false},
      {"a shard's parameter file",
       full_run + "rm mnt/out/shards/00002/exit_status mnt/out/shards/00002/TARVEN.NL "
                  "mnt/out/shards/00002/STATIONS.LST\n"
                  "cp mnt/out/summary.csv before.csv\n",
       "run full --out mnt/out --resume\n", "shards/00002/", true},
      {"the merged summary", full_run + "cp mnt/out/summary.csv before.csv\n",
       "run full --out mnt/out --resume\n", "summary.csv", true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(30);
    const std::string script = c.before_fill + "fill\n" + c.while_full +
                               "cp mnt/out/summary.csv after.csv 2>/dev/null\n"
                               "run again --out mnt/out --resume\n"
                               "unfill\n" +
                               "run last " + inputs + "--out mnt/out --shard-size 10 --resume\n" +
                               "cp mnt/out/summary.csv last.csv\n";
    if (!on_a_small_file_system(net, script))
      GTEST_SKIP() << "no mount namespace for a small file system here";
    EXPECT_EQ(step_status(net, "full"), 1);
    const std::string err = net.dir.read("full.err");
    EXPECT_NE(err.find("tarven-network: cannot write file \"" + net.dir.file("mnt/out/") + c.file),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("\": No space left on device\n"), std::string::npos) << err;
    if (c.summary_kept) {
      EXPECT_EQ(net.dir.read("after.csv"), net.dir.read("before.csv"));
    }
    // Still full: a resume is no success with fewer shards or an empty summary.
    EXPECT_EQ(step_status(net, "again"), 1);
    EXPECT_EQ(net.dir.read("again.err").find("0 of 0 shards"), std::string::npos)
        << net.dir.read("again.err");
    // With room again, the network ends whole.
    EXPECT_EQ(step_status(net, "last"), 0) << net.dir.read("last.err");
    const std::string last = net.dir.read("last.csv");
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 31);
  }
}

TEST(NetworkFaults, AFullFileSystemWhileTheShardsRunGivesEveryFailedShardItsReason) {
  // The shards of a finished network made to run again with nothing of
  // theirs left to remove (which would make room): on the full file system
  // neither tarven's trails nor the runners' exit statuses can be written.
  GeneratedNetwork net(30);
  const std::string script =
      "run first --params template.nl --stations stations.lst --data files.txt --out mnt/out "
      "--shard-size 10\n"
      "for d in mnt/out/shards/*; do rm -f $d/exit_status $d/console.txt $d/stderr.txt "
      "$d/summary.csv $d/*.DFT; done\n"
      "rm -f mnt/out/reports/*\n"
      "fill\n"
      "run full --out mnt/out --resume\n";
  if (!on_a_small_file_system(net, script))
    GTEST_SKIP() << "no mount namespace for a small file system here";
  ASSERT_EQ(step_status(net, "first"), 0) << net.dir.read("first.err");
  EXPECT_EQ(step_status(net, "full"), 1);
  const std::string err = net.dir.read("full.err");
  // A shard whose run ends while another's clean-up has just made a little
  // room records its status; every other one says why it could not.
  int unrecorded = 0;
  for (const char* shard : {"00001", "00002", "00003"}) {
    SCOPED_TRACE(shard);
    const std::string line = table_line(err, shard);
    const bool said = line.find(", which could not be recorded: cannot write file \"" +
                                net.dir.file("mnt/out/shards/") + shard +
                                "/exit_status\": No space left on device") != std::string::npos;
    unrecorded += said;
    EXPECT_TRUE(said || line.find(" exit status 1 ") != std::string::npos) << err;
    EXPECT_EQ(line.find("not finished"), std::string::npos) << line;
  }
  EXPECT_GE(unrecorded, 1) << err;
}

TEST(NetworkFaults, AFileSizeLimitIsAWriteErrorThatLeavesNoFileHalfWritten) {
  // Under `ulimit -f` (blocks of 1024 bytes) a write past the limit is an
  // error of the file it cuts short, as in tarven: the plan of 30 stations
  // (about 3 KB) of a new network, or the merged summary (about 4 KB) of a
  // finished network resumed.
  const struct {
    const char* name;
    bool finished_before;  // the network has run to its end without a limit
    int blocks;
    const char* file;
  } kCases[] = {{"the plan", false, 1, "network.conf"},
                {"the merged summary", true, 2, "summary.csv"}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(30);
    std::string summary;
    if (c.finished_before) {
      ASSERT_EQ(net.run("--shard-size 10").status, 0);
      summary = net.dir.read("out/summary.csv");
      ASSERT_GT(summary.size(), 1024u * c.blocks);
    }
    // The error stream goes through a pipe: a file of it would be cut short
    // by the limit too.
    const std::string cmd =
        "cd '" + net.dir.path().string() +
        "' && { SOURCE_DATE_EPOCH=826034820 bash -c \"ulimit -f " + std::to_string(c.blocks) +
        "; exec '" TARVEN_NETWORK_BIN
        "' --params template.nl --stations stations.lst --data files.txt --out out --shard-size 10 "
        "--resume\" 2>&1 </dev/null >/dev/null; echo $? >net.status; } | cat >net.err";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    // Not 128 + SIGXFSZ: the limit does not end the command.
    EXPECT_EQ(step_status(net, "net"), 1);
    const std::string err = net.dir.read("net.err");
    EXPECT_NE(err.find("tarven-network: cannot write file \"" + net.dir.file("out/") + c.file +
                       "\": File too large\n"),
              std::string::npos)
        << err;
    const fs::path out = net.dir.path() / "out";
    if (c.finished_before) {
      EXPECT_EQ(net.dir.read("out/summary.csv"), summary);
    } else {
      EXPECT_FALSE(fs::exists(out / "network.conf"));
    }
    if (fs::exists(out)) {
      for (const auto& e : fs::directory_iterator(out))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    }
  }
}

TEST(NetworkFaults, APlanThatDoesNotReadWholeIsAnError) {
  const struct {
    const char* name;
    std::string (*damage)(const std::string&);
    const char* why;
  } kDamages[] = {
      {"empty", [](const std::string&) { return std::string(); }, "it is empty"},
      {"cut in half", [](const std::string& p) { return p.substr(0, p.size() / 2); },
       "it ends before its last line"},
      {"a station dropped",
       [](const std::string& p) {
         const std::size_t at = p.find("\nstation=");
         return p.substr(0, at) + p.substr(p.find('\n', at + 1));
       },
       "its bytes do not match the check sum of its last line"},
  };
  for (const auto& d : kDamages) {
    SCOPED_TRACE(d.name);
    GeneratedNetwork net(30);
    ASSERT_EQ(net.run("--shard-size 10").status, 0);
    net.dir.write("out/network.conf", d.damage(net.dir.read("out/network.conf")));
    const RunResult r = net.command("--out out --resume");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/out/network.conf\" does not read whole: " + std::string(d.why)),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("shards already done"), std::string::npos) << r.err;
  }
}

TEST(NetworkFaults, AResumeWithInputsRefusesAChangedNetworkAndRunsNothing) {
  const struct {
    const char* name;
    void (*change)(GeneratedNetwork&);
    const char* args;  // the inputs given again, after --out out --resume
    const char* told;
  } kChanges[] = {
      {"the template",
       [](GeneratedNetwork& n) {
         n.p.IBDEND = "3";
         n.dir.write("template.nl", n.p.text());
       },
       "--params template.nl --stations stations.lst --data files.txt",
       "template.nl\" is not the one of the plan"},
      {"the station list",
       [](GeneratedNetwork& n) {
         std::string list = n.dir.read("stations.lst");
         n.dir.write("stations.lst", list.replace(list.find("STATION 4 "), 10, "STATION IV"));
       },
       "--params template.nl --stations stations.lst --data files.txt",
       "stations.lst\" is not the one of the plan"},
      {"the data file list",
       [](GeneratedNetwork& n) {
         std::string files = n.dir.read("files.txt");
         n.dir.write("files.txt", files.replace(files.find("S000003"), 7, "S000004"));
       },
       "--params template.nl --stations stations.lst --data files.txt",
       "names other files than the plan: record 4 names \""},
      {"the shard size", [](GeneratedNetwork&) {},
       "--params template.nl --stations stations.lst --data files.txt --shard-size 5",
       "--shard-size 5 is not the plan's shard size 10"},
      {"a template that is not there", [](GeneratedNetwork&) {},
       "--params nosuch.nl --stations stations.lst --data files.txt",
       "template \"nosuch.nl\": cannot be read: No such file or directory"},
  };
  for (const auto& c : kChanges) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(30);
    ASSERT_EQ(net.run("--shard-size 10").status, 0);
    const std::string summary = net.dir.read("out/summary.csv");
    fs::remove(net.dir.path() / "out" / "shards" / "00002" / "exit_status");
    c.change(net);
    const RunResult r = net.command("--out out --resume " + std::string(c.args));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.told), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was run"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(net.dir.path() / "out" / "shards" / "00002" / "exit_status"));
    EXPECT_EQ(net.dir.read("out/summary.csv"), summary);
  }
}

TEST(NetworkFaults, AReRunShardWhoseDataFileChangedSinceThePlanIsTold) {
  GeneratedNetwork net(30, 14);
  ASSERT_EQ(net.run("--shard-size 10").status, 1);
  net.mend_station(14);
  const RunResult r = net.run("--resume");
  EXPECT_EQ(r.status, 0) << r.err;
  // Station 14 is number 100000 + 7 x 14 = 100098, the fifth of shard 2.
  EXPECT_NE(r.err.find("tarven-network: warning: data file \"" + net.dir.file("data/S000014.DAT") +
                       "\" of station 100098 (shard 00002) has changed since the plan: "),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("; the shard runs with the file as it is now\n"), std::string::npos);
  EXPECT_EQ(r.err.find("S000015.DAT"), std::string::npos) << "only the changed file is told";
}

TEST(NetworkFaults, AResumeRunsAgainAFinishedShardWhoseDataFileChanged) {
  // Station 14 (number 100098, the fifth of shard 2) gets another value of
  // month 1 in its first year after the network has finished.
  const struct {
    const char* name;
    bool same_size;  // only the modification time tells the change
  } kCases[] = {{"a value of the same width", true}, {"a file of another size", false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(30);
    ASSERT_EQ(net.run("--shard-size 10").status, 0);
    const fs::path file = net.dir.path() / "data" / "S000014.DAT";
    const auto then = fs::last_write_time(file);
    std::string data = net.dir.read("data/S000014.DAT");
    data.replace(8, 9, "     50.0");  // month 1 of the first record, columns 9-17
    if (!c.same_size) data += "\r\n";
    net.dir.write("data/S000014.DAT", data);
    // A time the run cannot have seen, whatever the clock's steps.
    if (c.same_size) fs::last_write_time(file, then + std::chrono::seconds(1));

    const RunResult r = net.run("--resume");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("tarven-network: warning: data file \"" + file.string() +
                         "\" of station 100098 (shard 00002) has changed since the plan: "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("; the shard ran with the file as it was and runs again with the file as "
                         "it is now\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("2 of 3 shards already done"), std::string::npos) << r.err;
    EXPECT_EQ(net.dir.read("out/reports/" + report_of(net.ids[14])), net.single_run_report(14));
    // The summary of a network run of the changed files in one go.
    ASSERT_EQ(net.run("--shard-size 10", "fresh").status, 0);
    EXPECT_EQ(net.dir.read("out/summary.csv"), net.dir.read("fresh/summary.csv"));

    // The plan has taken the file as it is now: a further resume runs nothing.
    const RunResult again = net.run("--resume");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_NE(again.err.find("3 of 3 shards already done"), std::string::npos) << again.err;
    EXPECT_EQ(again.err.find("has changed"), std::string::npos) << again.err;
  }
}

TEST(NetworkFaults, TheHoldersCleanUpLeavesTheLockFileOfADriverTakingTheLock) {
  // A driver that comes second to a new folder makes its lock file under a
  // temporary name, locked, before it links it as .lock; the holder's
  // clean-up must leave that file, else the second driver's link fails
  // (no such file) where it should find .lock taken and name its holder.
  // One that no process holds is a killed driver's, and goes.
  GeneratedNetwork net(12);
  const fs::path out = net.dir.path() / "out";
  fs::create_directories(out);
  const std::string taking = (out / (".lock.tmp-" + std::to_string(getpid()) + "-0")).string();
  const int fd = open(taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
  net.dir.write("out/.lock.tmp-4711-0", "");
  const RunResult r = net.run("--shard-size 4");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(taking));
  EXPECT_FALSE(fs::exists(out / ".lock.tmp-4711-0"));
  close(fd);
}

TEST(NetworkFaults, AFolderLeftWithoutAPlanStartsAfreshWithItsInputs) {
  const struct {
    const char* name;
    void (*leave)(GeneratedNetwork&);  // what a driver stopped before its plan leaves
    const char* again;                 // the command given then, after the inputs
  } kLeft[] = {
      {"killed while reading its inputs",
       [](GeneratedNetwork& n) {
         // A template that is a pipe holds the driver where it reads it.
         ASSERT_EQ(mkfifo(n.dir.file("slow.nl").c_str(), 0600), 0);
         const pid_t driver = n.start({"--params", "slow.nl", "--stations", "stations.lst",
                                       "--data", "files.txt", "--out", "out"});
         const bool locked = wait_for(n.dir.path() / "out" / ".lock", driver);
         kill(driver, SIGKILL);
         EXPECT_EQ(wait_status(driver), 128 + SIGKILL);
         ASSERT_TRUE(locked);
       },
       ""},
      {"the lock and an unfinished plan",
       [](GeneratedNetwork& n) {
         fs::create_directories(n.dir.path() / "out");
         n.dir.write("out/.lock", "pid=4711\nhost=elsewhere\nstarted=then\n");
         n.dir.write("out/network.conf.tmp-4711-0", "format=tarven-network plan 2\ntarven=");
       },
       "--resume"},
      {"shard folders without a plan",
       [](GeneratedNetwork& n) {
         fs::create_directories(n.dir.path() / "out" / "shards" / "00001");
         fs::create_directories(n.dir.path() / "out" / "reports");
         n.dir.write("out/shards/00001/TARVEN.NL", "IVAR=  1\r\n");
       },
       "--resume"},
  };
  for (const auto& c : kLeft) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(30);
    c.leave(net);
    const RunResult bare = net.command("--out out --resume");
    EXPECT_EQ(bare.status, 1);
    EXPECT_NE(bare.err.find("holds no network to resume"), std::string::npos) << bare.err;
    const RunResult r = net.run(std::string("--shard-size 10 ") + c.again);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string summary = net.dir.read("out/summary.csv");
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 31);
    EXPECT_FALSE(fs::exists(net.dir.path() / "out" / "network.conf.tmp-4711-0"));
  }
}

}  // namespace
}  // namespace tarven::tests
