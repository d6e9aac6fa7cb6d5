// The network driver stopped from outside and started twice: a second
// driver on a folder in use is refused, a stop signal stops the shards it
// runs, a resume after a killed driver waits for the shards that go on, and
// a network killed at random moments and resumed each time ends as a clean
// run does.
#include <gtest/gtest.h>

#include <chrono>
#include <random>

#include "network_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// Waits until the first shard of the output folder out runs (tarven has
// made its summary); false when the driver ends first.
bool a_shard_runs(const fs::path& out, pid_t driver) {
  return wait_for(out / "shards" / "00001" / "summary.csv", driver);
}

// The parent of the process pid, or 0.
pid_t parent_of(pid_t pid) {
  const std::string stat = text_of("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t name_end = stat.rfind(')');  // the name may hold spaces
  return name_end == std::string::npos ? 0 : std::atoi(stat.c_str() + name_end + 4);
}

// Waits until the driver runs a shard of the output folder out (the pid
// file of a shard names a runner that is its child); false when it ends
// first.
bool runs_a_shard(const fs::path& out, pid_t driver) {
  return wait_until(
      [&] {
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(out / "shards", ec)) {
          const std::string record = text_of(e.path() / "runner.pid");
          if (record.rfind("pid=", 0) == 0 && parent_of(std::atoi(record.c_str() + 4)) == driver)
            return true;
        }
        return false;
      },
      driver);
}

// Waits until the driver holds the lock of the output folder out (the lock
// file names it; its stop signals are taken from then on); false when it
// ends first.
bool holds_the_lock(const fs::path& out, pid_t driver) {
  const std::string holder = "pid=" + std::to_string(driver) + "\n";
  return wait_until([&] { return text_of(out / ".lock").rfind(holder, 0) == 0; }, driver);
}

// The reports and the summary of a finished network in out.
std::map<std::string, std::string> results(const fs::path& out) {
  std::map<std::string, std::string> r = files_of(out / "reports");
  r["summary.csv"] = files_of(out).at("summary.csv");
  return r;
}

TEST(NetworkFaults, ASecondDriverOnAFolderInUseSaysWhoHoldsItAndStops) {
  GeneratedNetwork net(60);
  net.slow_down(100, 20);
  const struct {
    const char* name;
    std::vector<std::string> second;  // the second driver's arguments after --out DIR
    bool inputs;
  } kSecond[] = {
      {"--resume without the inputs", {"--resume"}, false},
      {"--resume with the inputs", {"--resume"}, true},
      {"a new run", {}, true},
  };
  int k = 0;
  for (const auto& c : kSecond) {
    SCOPED_TRACE(c.name);
    const std::string out = "out" + std::to_string(++k);
    const pid_t first = net.start(net.args(out, {"--shard-size", "10", "--jobs", "2"}), out);
    ASSERT_TRUE(a_shard_runs(net.dir.path() / out, first)) << net.dir.read(out + ".err");
    // Held stopped, the first driver keeps the folder in use for as long as
    // the second takes to start, whatever the machine's speed.
    kill(first, SIGSTOP);
    std::vector<std::string> second =
        c.inputs ? net.args(out) : std::vector<std::string>{"--out", out};
    second.insert(second.end(), c.second.begin(), c.second.end());
    std::string args;
    for (const std::string& a : second) args += " " + a;
    const RunResult r = net.command(args);
    kill(first, SIGCONT);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is in use by another tarven-network (pid " + std::to_string(first) +
                         " on host "),
              std::string::npos)
        << r.err;
    // The first driver ends its network as if alone.
    EXPECT_EQ(wait_status(first), 0) << net.dir.read(out + ".err");
    const std::string summary = net.dir.read(out + "/summary.csv");
    EXPECT_EQ(std::count(summary.begin(), summary.end(), '\n'), 61);
  }
}

TEST(NetworkFaults, AStopSignalStopsTheRunningShardsAndResumeEndsTheNetwork) {
  GeneratedNetwork net(60);
  net.slow_down(100, 20);
  ASSERT_EQ(net.run("--shard-size 10 --jobs 2", "clean").status, 0);
  const auto clean = results(net.dir.path() / "clean");
  const struct {
    int signal;
    const char* name;
  } kSignals[] = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
  for (const auto& s : kSignals) {
    SCOPED_TRACE(s.name);
    const std::string out = std::string("out-") + s.name;
    const fs::path dir = net.dir.path() / out;
    const pid_t driver = net.start(net.args(out, {"--shard-size", "10", "--jobs", "2"}), out);
    ASSERT_TRUE(a_shard_runs(dir, driver)) << net.dir.read(out + ".err");
    kill(driver, s.signal);
    // The driver ends by itself, with status 1, after its shards have.
    EXPECT_EQ(wait_status(driver), 1);
    EXPECT_EQ(processes_in(dir), std::vector<int>{});
    const std::string err = net.dir.read(out + ".err");
    EXPECT_NE(err.find(std::string("tarven-network: interrupted by ") + s.name + "; "),
              std::string::npos)
        << err;
    // A stopped shard has no exit status: it is not finished.
    int unfinished = 0;
    for (const auto& e : fs::directory_iterator(dir / "shards"))
      unfinished += !fs::exists(e.path() / "exit_status");
    EXPECT_GT(unfinished, 0);
    const RunResult again = net.command("--out " + out + " --resume --jobs 2");
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_TRUE(results(dir) == clean);
  }
}

TEST(NetworkFaults, AResumeAfterAKilledDriverWaitsForTheShardsThatGoOn) {
  GeneratedNetwork net(60);
  net.slow_down(100, 20);
  ASSERT_EQ(net.run("--shard-size 10 --jobs 2", "clean").status, 0);
  const pid_t driver = net.start(net.args("out", {"--shard-size", "10", "--jobs", "2"}));
  const pid_t runner = shard_runner(net.dir.path() / "out" / "shards" / "00001", driver);
  ASSERT_GT(runner, 0) << net.dir.read("bg.err");
  // Held stopped, the first shard's runner keeps its shard going on after
  // the driver until the resume has seen it, whatever the machine's speed.
  kill(runner, SIGSTOP);
  kill(driver, SIGKILL);
  EXPECT_EQ(wait_status(driver), 128 + SIGKILL);
  const pid_t resume = net.start({"--out", "out", "--resume", "--jobs", "2"}, "resume");
  const bool told = wait_for_text(net.dir.path() / "resume.err",
                                  "shard 00001 is still being run by an earlier tarven-network "
                                  "(pid " +
                                      std::to_string(runner) + " on host ",
                                  resume);
  kill(runner, SIGCONT);
  EXPECT_EQ(wait_status(resume), 0) << net.dir.read("resume.err");
  EXPECT_TRUE(told) << net.dir.read("resume.err");
  // Each shard ran once: its console trail is that of one run.
  for (int shard = 1; shard <= 6; ++shard) {
    const std::string folder = "/shards/0000" + std::to_string(shard) + "/console.txt";
    EXPECT_EQ(net.dir.read("out" + folder), net.dir.read("clean" + folder)) << shard;
  }
  EXPECT_TRUE(results(net.dir.path() / "out") == results(net.dir.path() / "clean"));

  // A pid file that no process holds locked is no run, even when the pid
  // it names is a live process (this one): the shard runs.
  net.dir.write("out/shards/00001/runner.pid", "pid=" + std::to_string(getpid()) + "\nhost=x\n");
  fs::remove(net.dir.path() / "out" / "shards" / "00001" / "exit_status");
  const RunResult stale = net.command("--out out --resume");
  EXPECT_EQ(stale.status, 0) << stale.err;
  EXPECT_EQ(stale.err.find("still being run"), std::string::npos) << stale.err;
  EXPECT_NE(stale.err.find("5 of 6 shards already done"), std::string::npos) << stale.err;
}

TEST(NetworkFaults, KilledAtTwentyRandomMomentsAndResumedItEndsAsACleanRun) {
  // 30 shards of 10 stations, two at a time, killed twenty times, hard and
  // soft in turn: a pair once the driver holds the folder's lock (its stop
  // signals taken from then on, however long the program takes to start),
  // the next pair once it runs a shard, and so on.  From there each kill
  // waits a moment within a fortieth of the time a clean run of the
  // network takes on this machine as it is loaded now: the pairs of each
  // kind at random moments of the fifths of that span in turn.  The
  // network is so far from done when the last kill comes, whatever the
  // machine's speed: a hard kill leaves at most the two running shards to
  // end by themselves, a soft one none.
  GeneratedNetwork net(300);
  net.slow_down(100, 20);
  const std::vector<std::string> options = {"--shard-size", "10", "--jobs", "2"};
  const auto clean_start = std::chrono::steady_clock::now();
  ASSERT_EQ(net.run("--shard-size 10 --jobs 2", "clean").status, 0);
  const auto span = (std::chrono::steady_clock::now() - clean_start) / 40;
  const auto clean = results(net.dir.path() / "clean");
  ASSERT_EQ(clean.size(), 301u);
  std::mt19937 g(16);
  std::uniform_real_distribution<double> within(0, 1);
  int ended_by_kill = 0;
  for (int k = 0; k < 20; ++k) {
    const bool hard = k % 2 == 0;
    const bool shard_runs = k / 2 % 2 == 1;
    const auto delay =
        std::chrono::duration_cast<std::chrono::microseconds>(span * ((k / 4 + within(g)) / 5));
    SCOPED_TRACE("kill " + std::to_string(k) + (hard ? " SIGKILL" : " SIGTERM") + " " +
                 std::to_string(delay.count() / 1000) + " ms after " +
                 (shard_runs ? "a shard began" : "the lock"));
    // The first start is a new run, each later one a resume with the inputs.
    std::vector<std::string> args = net.args("out", options);
    if (k > 0) args.push_back("--resume");
    const pid_t driver = net.start(args, "soak");
    ASSERT_TRUE(holds_the_lock(net.dir.path() / "out", driver)) << net.dir.read("soak.err");
    // A driver that ends before it runs a shard has finished the network.
    if (shard_runs) runs_a_shard(net.dir.path() / "out", driver);
    std::this_thread::sleep_for(delay);
    kill(driver, hard ? SIGKILL : SIGTERM);
    const int status = wait_status(driver);
    // A SIGTERM stops the driver cleanly; a driver that has finished its
    // network before the kill ends well.
    EXPECT_TRUE(status == 0 || status == (hard ? 128 + SIGKILL : 1)) << status << "\n"
                                                                     << net.dir.read("soak.err");
    ended_by_kill += status != 0;
  }
  // With the inputs: every kill may have come before the plan was written.
  std::vector<std::string> resume = net.args("out", options);
  resume.push_back("--resume");
  const pid_t last = net.start(resume, "last");
  ASSERT_EQ(wait_status(last), 0) << net.dir.read("last.err");
  EXPECT_TRUE(results(net.dir.path() / "out") == clean);
  EXPECT_EQ(processes_in(net.dir.path() / "out"), std::vector<int>{});
  // The moments fell inside the runs.
  EXPECT_GE(ended_by_kill, 15);
}

}  // namespace
}  // namespace tarven::tests
