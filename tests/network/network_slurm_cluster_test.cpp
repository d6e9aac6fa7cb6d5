// The network on a real Slurm cluster of three nodes on this machine
// (tests/slurm_cluster.sh): the job arrays spread over the nodes, and the
// faults of a cluster (a node lost, a task cancelled, the controller
// restarted, sbatch refusing, the waiting driver killed), each ending with
// the bytes of a clean local run.  Skipped where Slurm is not installed or
// the tests do not run as root.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "network_fixture.h"
#include "slurm_cluster.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// A network of 60 stations slow enough that its shards are caught while
// they run, run locally into out as the clean run; the Slurm clients of
// the test's commands find the cluster.
struct SlurmNetwork {
  static constexpr int kShards = 6;
  GeneratedNetwork net{60};
  explicit SlurmNetwork(const SlurmCluster& c) {
    // A shard's tarven runs for about a second on one core.
    net.slow_down(30, 40);
    EXPECT_EQ(net.run("--shard-size 10").status, 0);
    setenv("SLURM_CONF", c.dir.file("slurm.conf").c_str(), 1);
  }
  // Starts the network on Slurm into out-slurm, waiting for its jobs.
  pid_t start(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> a = {"--shard-size", "10", "--slurm", "--wait"};
    a.insert(a.end(), extra.begin(), extra.end());
    return net.start(net.args("out-slurm", a));
  }
  fs::path shard(int number) const {
    char name[16];
    std::snprintf(name, sizeof name, "%05d", number);
    return net.dir.path() / "out-slurm" / "shards" / name;
  }
  // The first job id the driver recorded.
  std::string job() const {
    const std::string ids = net.dir.read("out-slurm/slurm_job");
    return ids.substr(0, ids.find('\n'));
  }
  // Stops (SIGSTOP) the shard's run when it has begun and not ended:
  // whether it did.
  bool freeze(int number) const {
    if (fs::exists(shard(number) / "exit_status") || processes_in(shard(number)).empty())
      return false;
    signal_runs(number, SIGSTOP);
    if (!fs::exists(shard(number) / "exit_status")) return true;
    signal_runs(number, SIGCONT);
    return false;
  }
  // Waits until a shard's run has begun and stops it (SIGSTOP), so that
  // what the test does next finds it mid-run; the shard, 0 when the driver
  // ended first.
  int frozen_shard(pid_t driver) const {
    int caught = 0;
    wait_until(
        [&] {
          for (int s = 1; s <= kShards && !caught; ++s)
            if (freeze(s)) caught = s;
          return caught > 0;
        },
        driver);
    return caught;
  }
  // The node that runs the task of the shard (in the first array a task id
  // is its shard's number), "" when none does.
  std::string node_of(const SlurmCluster& c, int number) const {
    std::istringstream in(c.tasks());
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string task, node;
      words >> task >> node;
      if (task == std::to_string(number)) return node;
    }
    return "";
  }
  // A shard's run stopped as it runs, and the runs of the other shards on
  // its node stopped too when they are going; the node in node.
  std::vector<int> frozen_node(const SlurmCluster& c, pid_t driver, std::string& node) const {
    const int first = frozen_shard(driver);
    if (first == 0) return {};
    node = node_of(c, first);
    std::vector<int> shards = {first};
    for (int s = 1; s <= kShards; ++s)
      if (s != first && node_of(c, s) == node && freeze(s)) shards.push_back(s);
    return shards;
  }
  // Sends the signal to every process of the shard's run (the batch
  // script and tarven); SIGKILL until none is left.
  void signal_runs(int number, int signal) const {
    for (std::vector<int> pids = processes_in(shard(number)); !pids.empty();
         pids = signal == SIGKILL ? processes_in(shard(number)) : std::vector<int>())
      for (int pid : pids) kill(pid, signal);
  }
  // Runs --resume --slurm --wait on out-slurm.
  RunResult resume() const { return net.command("--out out-slurm --resume --slurm --wait"); }
  // Waits until no process of a shard's run is left in out-slurm.
  void wait_for_no_shard_runs() const {
    EXPECT_TRUE(wait_until([&] { return processes_in(net.dir.path() / "out-slurm").empty(); }));
  }
};

TEST(NetworkSlurmCluster, JobArraysSpreadOverTheNodesGiveTheLocalResults) {
  SlurmCluster c;
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const RunResult r =
      n.net.run("--shard-size 10 --slurm --wait --sbatch-arg --time=10", "out-slurm");
  ASSERT_EQ(r.status, 0) << r.out << without_warnings(r.err);
  EXPECT_NE(r.out.find("submitted job"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(n.net.dir.path() / "out-slurm" / "tarven-network.sbatch"));
  expect_clean_bytes(n.net, "out-slurm");
  // Six shards on six cores, two a node: every node ran some.
  EXPECT_EQ(c.nodes_that_ran(), (std::set<std::string>{"tn1", "tn2", "tn3"}))
      << c.dir.read("jobcomp.txt");
}

// The fault tests below stop a shard's run with SIGSTOP to find it mid-run.
// A shard of ten stations can have written all its files by the time the
// stop reaches it, and the fault then finds nothing to break (seen once in
// a full run: the lost node's shard counted done).  They stay disabled
// until the shard is held at a known point before it writes its files; run
// them with --gtest_also_run_disabled_tests.
TEST(NetworkSlurmCluster, DISABLED_ANodeLostWithoutRequeueNamesItsShardsAndResumeRunsThem) {
  SlurmCluster c(3, "SLURM_CLUSTER_JOB_REQUEUE=0");
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const pid_t driver = n.start();
  std::string node;
  const std::vector<int> lost = n.frozen_node(c, driver, node);
  ASSERT_FALSE(lost.empty()) << c.tasks();
  // The node goes with everything on it: its daemon, then its tasks' runs.
  ASSERT_TRUE(c.control("kill-node", node)) << c.dir.read("control.out");
  for (int s : lost) n.signal_runs(s, SIGKILL);
  EXPECT_EQ(wait_status(driver), 1);
  const std::string err = n.net.dir.read("bg.err");
  EXPECT_NE(err.find("failed shards:"), std::string::npos) << without_warnings(err);
  for (int s : lost) {
    char name[16];
    std::snprintf(name, sizeof name, "%05d", s);
    EXPECT_NE(table_line(err, name), "") << name << "\n" << without_warnings(err);
  }
  const RunResult r = n.resume();
  EXPECT_EQ(r.status, 0) << r.out << without_warnings(r.err);
  expect_clean_bytes(n.net, "out-slurm");
}

TEST(NetworkSlurmCluster, DISABLED_ANodeLostWithRequeueRunsItsShardsAgainAndGivesTheSetOnce) {
  SlurmCluster c;
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const pid_t driver = n.start();
  std::string node;
  const std::vector<int> lost = n.frozen_node(c, driver, node);
  ASSERT_FALSE(lost.empty()) << c.tasks();
  // Its daemon dies, its tasks' runs go on.  Slurm requeues the tasks with a
  // begin time two minutes ahead, which is brought forward; once the
  // requeued tasks run, the first runs go on too, in the same folders.
  ASSERT_TRUE(c.control("kill-node", node)) << c.dir.read("control.out");
  ASSERT_NE(c.wait_for_task({std::to_string(lost[0]), "PENDING"}, driver), "") << c.tasks();
  c.ask("scontrol update JobId=" + n.job() + " StartTime=now");
  for (int s : lost) {
    EXPECT_NE(c.wait_for_task({std::to_string(s), "RUNNING"}, driver), "") << c.tasks();
    n.signal_runs(s, SIGCONT);
  }
  EXPECT_EQ(wait_status(driver), 0) << without_warnings(n.net.dir.read("bg.err"));
  n.wait_for_no_shard_runs();
  expect_clean_bytes(n.net, "out-slurm");
  const RunResult r = n.resume();
  EXPECT_EQ(r.status, 0) << r.out << without_warnings(r.err);
  EXPECT_NE(r.err.find("6 of 6 shards already done"), std::string::npos) << without_warnings(r.err);
  expect_clean_bytes(n.net, "out-slurm");
}

TEST(NetworkSlurmCluster, DISABLED_ACancelledTaskIsNamedAndResumeRunsIt) {
  SlurmCluster c;
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const pid_t driver = n.start();
  const int s = n.frozen_shard(driver);
  ASSERT_GT(s, 0) << c.tasks();
  c.ask("scancel " + n.job() + "_" + std::to_string(s));
  n.signal_runs(s, SIGCONT);
  EXPECT_EQ(wait_status(driver), 1);
  const std::string err = n.net.dir.read("bg.err");
  char name[16];
  std::snprintf(name, sizeof name, "%05d", s);
  EXPECT_NE(table_line(err, name), "") << without_warnings(err);
  const RunResult r = n.resume();
  EXPECT_EQ(r.status, 0) << r.out << without_warnings(r.err);
  expect_clean_bytes(n.net, "out-slurm");
}

TEST(NetworkSlurmCluster, DISABLED_TheControllerRestartedMidArrayIsWaitedOut) {
  SlurmCluster c;
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const pid_t driver = n.start();
  const int s = n.frozen_shard(driver);
  ASSERT_GT(s, 0) << c.tasks();
  ASSERT_TRUE(c.control("restart-controller")) << c.dir.read("control.out");
  n.signal_runs(s, SIGCONT);
  EXPECT_EQ(wait_status(driver), 0) << without_warnings(n.net.dir.read("bg.err"));
  expect_clean_bytes(n.net, "out-slurm");
}

TEST(NetworkSlurmCluster, SbatchRefusingADrainedPartitionAndResumeOnceItIsUp) {
  SlurmCluster c;
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  c.ask("scontrol update PartitionName=test State=DRAIN");
  RunResult r = n.net.run("--shard-size 10 --slurm --wait", "out-slurm");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("sbatch gave no job id"), std::string::npos) << without_warnings(r.err);
  EXPECT_FALSE(fs::exists(n.net.dir.path() / "out-slurm" / "summary.csv"));
  c.ask("scontrol update PartitionName=test State=UP");
  r = n.resume();
  EXPECT_EQ(r.status, 0) << r.out << without_warnings(r.err);
  expect_clean_bytes(n.net, "out-slurm");
}

TEST(NetworkSlurmCluster, ArraysWithinTheClustersLimitOfTasksAnArray) {
  // The cluster takes at most 4 tasks an array (and task ids up to 5): six
  // shards go in two arrays.
  SlurmCluster c(3,
                 "SLURM_CLUSTER_MAX_ARRAY_SIZE=6 "
                 "SLURM_CLUSTER_SCHEDULER_PARAMETERS=max_array_tasks=4");
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const RunResult r = n.net.run("--shard-size 10 --slurm --wait", "out-slurm");
  EXPECT_EQ(r.status, 0) << r.out << without_warnings(r.err);
  EXPECT_NE(r.out.find("submitted job"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(": 4 shards\nsubmitted job"), std::string::npos) << r.out;
  expect_clean_bytes(n.net, "out-slurm");
}

TEST(NetworkSlurmCluster, DISABLED_AResumeTakesOverFromAKilledWaitingDriver) {
  SlurmCluster c;
  START_SLURM_CLUSTER_OR_SKIP(c);
  SlurmNetwork n(c);
  const pid_t driver = n.start();
  const int s = n.frozen_shard(driver);
  ASSERT_GT(s, 0) << c.tasks();
  ASSERT_TRUE(wait_for_text(n.net.dir.path() / "bg.out", "submitted job", driver));
  kill(driver, SIGKILL);
  EXPECT_EQ(wait_status(driver), 128 + SIGKILL);
  // The resume finds the job still running (its stopped task) and waits.
  const pid_t resume =
      n.net.start({"--out", "out-slurm", "--resume", "--slurm", "--wait"}, "resume");
  EXPECT_TRUE(wait_for_text(n.net.dir.path() / "resume.err", "still running; waiting for", resume))
      << without_warnings(n.net.dir.read("resume.err"));
  n.signal_runs(s, SIGCONT);
  EXPECT_EQ(wait_status(resume), 0) << without_warnings(n.net.dir.read("resume.err"));
  expect_clean_bytes(n.net, "out-slurm");
}

}  // namespace
}  // namespace tarven::tests
