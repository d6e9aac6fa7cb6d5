// A Slurm cluster of several nodes on this machine for a test
// (tests/slurm_cluster.sh): started in a temporary folder, stopped by its
// daemons' process ids when the test ends, and the helpers that ask it what
// it did and make it fail.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "network_fixture.h"

namespace tarven::tests {

// The cluster's nodes are tn1, tn2, ... with two cores each.
struct SlurmCluster {
  TempDir dir;
  bool available = false;  // Slurm is installed and the tests run as root
  bool started = false;
  std::string why;  // why it did not start

  // Starts a cluster of the given nodes; settings are NAME=VALUE words of
  // the script's environment (SLURM_CLUSTER_JOB_REQUEUE=0).
  explicit SlurmCluster(int nodes = 3, const std::string& settings = "") {
    if (::getuid() != 0) {
      why = "the Slurm cluster needs root (slurmd)";
      return;
    }
    for (const char* tool : {"/usr/sbin/slurmctld", "/usr/sbin/slurmd", "/usr/sbin/munged"})
      if (!std::filesystem::exists(tool)) {
        why = std::string("Slurm is not installed (") + tool + "; tools/deps.sh test)";
        return;
      }
    available = true;
    started = control("start", std::to_string(nodes), settings);
    if (!started) why = "the Slurm cluster did not start:\n" + dir.read("control.out");
  }
  ~SlurmCluster() {
    if (started) control("stop");
  }
  SlurmCluster(const SlurmCluster&) = delete;
  SlurmCluster& operator=(const SlurmCluster&) = delete;

  // The environment words that point the Slurm commands at the cluster.
  std::string env() const { return "SLURM_CONF='" + dir.file("slurm.conf") + "'"; }

  // Runs a command of tests/slurm_cluster.sh on the cluster (stop,
  // kill-node NODE, start-node NODE, restart-controller); true when it
  // succeeded, its output in control.out.
  bool control(const std::string& what, const std::string& args = "",
               const std::string& settings = "") const {
    const std::string cmd = settings + " '" TARVEN_SOURCE_DIR "/tests/slurm_cluster.sh' " + what +
                            " '" + dir.path().string() + "' " + args + " >'" +
                            dir.file("control.out") + "' 2>&1";
    return std::system(cmd.c_str()) == 0;
  }

  // The standard output of a Slurm client command run on the cluster.
  std::string ask(const std::string& command) const {
    std::string text;
    if (FILE* f = ::popen((env() + " " + command + " 2>/dev/null").c_str(), "r")) {
      char buf[4096];
      for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
      ::pclose(f);
    }
    return text;
  }

  // The nodes that ran a job of the cluster to its end, from the job
  // completion log.
  std::set<std::string> nodes_that_ran() const {
    std::set<std::string> nodes;
    std::istringstream log(dir.read("jobcomp.txt"));
    for (std::string word; log >> word;)
      if (word.rfind("NodeList=", 0) == 0 && word != "NodeList=(null)")
        nodes.insert(word.substr(9));
    return nodes;
  }

  // The array tasks of the queue as lines "TASK NODE STATE REASON"
  // (TASK the array task id).
  std::string tasks() const { return ask("squeue --noheader --states=all --format='%K %N %T %r'"); }

  // Waits until a line of the queue's tasks holds all the words (see
  // wait_until); the line, or "" when none did.
  std::string wait_for_task(const std::vector<std::string>& words, pid_t pid = 0) const {
    std::string found;
    wait_until(
        [&] {
          std::istringstream in(tasks());
          for (std::string line; std::getline(in, line);) {
            bool all = true;
            for (const std::string& w : words)
              all = all && (" " + line + " ").find(" " + w + " ") != std::string::npos;
            if (all) return !(found = line).empty();
          }
          return false;
        },
        pid);
    return found;
  }
};

// Skips the test where there can be no cluster c (no Slurm, not root), and
// fails it when the cluster did not start.
#define START_SLURM_CLUSTER_OR_SKIP(c)           \
  do {                                           \
    if (!(c).available) GTEST_SKIP() << (c).why; \
    ASSERT_TRUE((c).started) << (c).why;         \
  } while (0)

// A driver's error output without its input warnings, for a message.
inline std::string without_warnings(const std::string& err) {
  std::istringstream in(err);
  std::string kept;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("tarven-network: warning: ", 0) != 0) kept += line + "\n";
  return kept;
}

// Every report and the summary of the network's folder out are those of
// its folder clean (of a clean local run), every station once; the first
// reports that differ are named.
inline void expect_clean_bytes(const GeneratedNetwork& net, const std::string& out,
                               const std::string& clean = "out") {
  int reports = 0;
  std::string differ;
  for (const auto& e : std::filesystem::directory_iterator(net.dir.path() / clean / "reports")) {
    const std::string name = e.path().filename().string();
    if (net.dir.read(out + "/reports/" + name) != net.dir.read(clean + "/reports/" + name) &&
        differ.size() < 200)
      differ += " " + name;
    ++reports;
  }
  EXPECT_EQ(differ, "") << "reports missing or different in " << out;
  EXPECT_EQ(reports, int(net.ids.size()));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(net.dir.path() / out / "reports"),
                          std::filesystem::directory_iterator()),
            reports);
  EXPECT_TRUE(net.dir.read(out + "/summary.csv") == net.dir.read(clean + "/summary.csv"))
      << "the summary of " << out << " is not that of " << clean;
}

}  // namespace tarven::tests
