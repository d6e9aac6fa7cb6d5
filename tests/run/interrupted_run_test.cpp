// Runs of tarven ended from outside: a signal removes the report being
// written and says so; after SIGKILL only its temporary file remains; a kill
// at any moment leaves whole reports only; a file size limit and a folder
// that cannot be written are told as errors.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <thread>

#include "run_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// A run folder of stations: the first small, the others long enough (100
// years of all months, 12000 frequencies) that a signal can be sent while
// their report is being written.
struct SlowRun {
  TempDir dir;
  Params p;
  explicit SlowRun(int stations) {
    p.LONG = "T";
    p.NFIRST = "1901";
    p.NLAST = "2000";
    p.NYEARS = "-1";
    p.IBDBEG = "0";
    p.IBDEND = "600";
    p.IBDINT = "20";
    p.NSTA = std::to_string(stations);
    p.FILDAT.clear();
    std::string list;
    for (int k = 1; k <= stations; ++k) {
      const int years = k == 1 ? 3 : 100;
      const std::string file = "D" + std::to_string(k) + ".DAT";
      p.FILDAT.push_back(file);
      list +=
          station_record(100 + k, 1901, 1900 + years, 50, 10, 5, "STATION " + std::to_string(k));
      std::string data;
      for (int y = 1901; y <= 1900 + years; ++y) {
        std::vector<double> months;
        for (int m = 0; m < 12; ++m) months.push_back(10 + 5 * std::cos(0.52 * (y * 12 + m) + k));
        data += data_record(y, months);
      }
      dir.write(file, data);
    }
    dir.write("STATIONS.LST", list);
    dir.write("TARVEN.NL", p.text());
  }

  // Starts tarven in the folder (one thread, a fixed run date).
  pid_t start() const {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      FILE* in = std::freopen("/dev/null", "r", stdin);
      FILE* out = std::freopen(".stdout", "w", stdout);
      FILE* err = std::freopen(".stderr", "w", stderr);
      if (!in || !out || !err) _exit(127);
      setenv("TARVEN_THREADS", "1", 1);
      setenv("SOURCE_DATE_EPOCH", "826034820", 1);
      setenv("TZ", "UTC", 1);
      execl(TARVEN_BIN, TARVEN_BIN, "TARVEN.NL", (char*)nullptr);
      _exit(127);
    }
    return pid;
  }

  // The files of the folder that the run made.
  std::vector<std::string> made() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir.path())) {
      const std::string n = e.path().filename().string();
      const bool input = n == "TARVEN.NL" || n == "STATIONS.LST" ||
                         (n.size() > 4 && n.substr(n.size() - 4) == ".DAT");
      if (n.rfind(".std", 0) == 0 || input) continue;
      names.push_back(n);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
};

// Waits until the folder holds a file whose name starts with prefix; false
// only when none has come after two minutes (a run that hangs).
bool wait_for(const TempDir& dir, const std::string& prefix) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < give_up) {
    for (const auto& e : fs::directory_iterator(dir.path()))
      if (e.path().filename().string().rfind(prefix, 0) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// A run of the folder that nothing interrupts: its reports, and the time
// from its start to its end on this machine as it is loaded now.
struct CleanRun {
  std::map<std::string, std::string> reports;
  std::chrono::steady_clock::duration took{};
};

CleanRun clean_run(int stations) {
  SlowRun run(stations);
  CleanRun clean;
  const auto started = std::chrono::steady_clock::now();
  int status = 0;
  waitpid(run.start(), &status, 0);
  clean.took = std::chrono::steady_clock::now() - started;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (const std::string& n : run.made()) clean.reports[n] = run.dir.read(n);
  return clean;
}

TEST(InterruptedRun, SignalsRemoveTheReportBeingWritten) {
  const auto clean = clean_run(2).reports;
  ASSERT_EQ(clean.size(), 2u);
  const struct {
    int signal;
    const char* name;
  } kSignals[] = {{SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}};
  for (const auto& s : kSignals) {
    SCOPED_TRACE(s.name);
    SlowRun run(2);
    const pid_t pid = run.start();
    ASSERT_TRUE(wait_for(run.dir, "T0100102.DFT.incomplete-")) << "the second report never began";
    kill(pid, s.signal);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself";
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string err = run.dir.read(".stderr");
    EXPECT_NE(err.find(std::string("tarven: interrupted by ") + s.name +
                       "; unfinished files removed\r\nExecution terminated : 0\r\n"),
              std::string::npos)
        << err;
    // The first report is whole; the second, unfinished, is gone.
    EXPECT_EQ(run.made(), std::vector<std::string>{"T0100101.DFT"});
    EXPECT_EQ(run.dir.read("T0100101.DFT"), clean.at("T0100101.DFT"));
  }
}

TEST(InterruptedRun, AfterSigkillOnlyTheTemporaryFileRemains) {
  SlowRun run(2);
  const pid_t pid = run.start();
  ASSERT_TRUE(wait_for(run.dir, "T0100102.DFT.incomplete-")) << "the second report never began";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(run.made(), (std::vector<std::string>{
                            "T0100101.DFT", "T0100102.DFT.incomplete-" + std::to_string(pid)}));
}

TEST(InterruptedRun, AKillAtAnyMomentLeavesWholeReportsOnly) {
  // Twenty kills, hard and soft in turn, two pairs at each of five points
  // of the run: its start and the beginning of each of the four reports
  // (its name in the folder, temporary or whole).  From there each kill
  // waits a random part of a quarter of the time a clean run of the same
  // folder takes on this machine as it is loaded now, so that the moments
  // cover the run whatever the machine's speed.
  const CleanRun clean = clean_run(4);
  ASSERT_EQ(clean.reports.size(), 4u);
  std::mt19937 g(2026);
  std::uniform_real_distribution<double> within(0, 1);
  int temporary_left = 0, some_but_not_all = 0;
  for (int k = 0; k < 20; ++k) {
    const bool hard = k % 2 == 0;
    const int report = (k / 2) % 5;  // 0: the start of the run
    const auto delay =
        std::chrono::duration_cast<std::chrono::microseconds>(clean.took * within(g) / 4);
    SCOPED_TRACE("kill " + std::to_string(k) + (hard ? " SIGKILL" : " SIGTERM") + " " +
                 std::to_string(delay.count() / 1000) + " ms after " +
                 (report ? "report " + std::to_string(report) + " began" : "the start"));
    SlowRun run(4);
    const pid_t pid = run.start();
    if (report > 0) {
      ASSERT_TRUE(wait_for(run.dir, "T010010" + std::to_string(report) + ".DFT"))
          << "the report never began";
    }
    std::this_thread::sleep_for(delay);
    kill(pid, hard ? SIGKILL : SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    int whole = 0;
    for (const std::string& n : run.made()) {
      const std::size_t tmp = n.find(".incomplete-");
      if (tmp != std::string::npos) {
        ++temporary_left;
        // Only a hard kill leaves a temporary file, of this run.
        EXPECT_TRUE(hard) << n;
        EXPECT_EQ(n.substr(tmp), ".incomplete-" + std::to_string(pid));
        EXPECT_TRUE(clean.reports.count(n.substr(0, tmp))) << n;
      } else {
        ASSERT_TRUE(clean.reports.count(n)) << n;
        EXPECT_EQ(run.dir.read(n), clean.reports.at(n)) << n << " is not whole";
        ++whole;
      }
    }
    some_but_not_all += whole > 0 && whole < 4;
  }
  // The moments fell inside the run: some kills found a report half done.
  EXPECT_GT(temporary_left, 0);
  EXPECT_GT(some_but_not_all, 0);
}

TEST(InterruptedRun, AFileSizeLimitIsAWriteError) {
  // No trap of SIGXFSZ: the program itself makes the limit a write error.
  SlowRun run(1);
  const std::string cmd = "cd '" + run.dir.path().string() +
                          "' && bash -c \"ulimit -f 1; exec '" TARVEN_BIN
                          "' TARVEN.NL\" </dev/null >/dev/null 2>.stderr";
  const int rc = std::system(cmd.c_str());
  EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 1) << rc;
  EXPECT_EQ(run.dir.read(".stderr"),
            "tarven: cannot write file \"T0100101.DFT\": File too large\r\nExecution terminated : "
            "0\r\n");
  EXPECT_EQ(run.made(), std::vector<std::string>{}) << "a report that is not whole keeps no name";
}

TEST(InterruptedRun, AFolderThatCannotBeWrittenIsToldBeforeTheQuestion) {
  // A read-only file system of its own, in a mount namespace of its own.
  SlowRun run(1);
  const std::string ro = run.dir.file("ro");
  fs::create_directory(ro);
  const std::string cmd =
      "unshare -m sh -c \"mount -t tmpfs -o size=1m tmpfs '" + ro + "' && cp '" +
      run.dir.file("TARVEN.NL") + "' '" + run.dir.file("STATIONS.LST") + "' '" +
      run.dir.file("D1.DAT") + "' '" + ro + "' && mount -o remount,ro '" + ro + "' && cd '" + ro +
      "' && '" TARVEN_BIN "' TARVEN.NL </dev/null >/dev/null 2>'" + run.dir.file(".stderr") +
      "'; echo \\$? >'" + run.dir.file(".status") + "'\" 2>/dev/null";
  if (std::system(cmd.c_str()) != 0 || run.dir.read(".status").empty())
    GTEST_SKIP() << "no mount namespace for a read-only file system here";
  EXPECT_EQ(run.dir.read(".status"), "1\n");
  EXPECT_EQ(run.dir.read(".stderr"),
            "tarven: cannot create file \"T0100101.DFT\": Read-only file system\r\n"
            "tarven: end of file: the console (standard input) has no record 1 (reading "
            "\"(A3)\")\r\nExecution terminated : 0\r\n");
}

}  // namespace
}  // namespace tarven::tests
