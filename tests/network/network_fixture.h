// A generated network for the end-to-end tests of the network driver:
// template, station list, data file list and data files in a temporary
// folder, the command run in it (to its end, or started in the background)
// and what its output folder holds.
#pragma once

#include <dirent.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "run_fixture.h"

namespace tarven::tests {

// A generated network in a temporary folder: template, station list, data
// file list and data files of varied length, with missing months, stations
// whose values are all equal (skipped by tarven) and, on request, a data
// file that does not read.
struct GeneratedNetwork {
  TempDir dir;
  Params p;
  std::vector<int> ids;

  explicit GeneratedNetwork(int stations, int broken = -1) {
    p.NYEARS = "-1";
    p.IBDBEG = "1";
    p.IBDEND = "4";
    p.NSTA = "1";
    p.FILDAT = {"X.DAT"};
    dir.write("template.nl", p.text());
    std::string list, files;
    std::filesystem::create_directories(dir.path() / "data");
    for (int k = 0; k < stations; ++k) {
      int id = 100000 + 7 * k;  // report names use the five lowest digits
      int first = 1900 + k % 37, years = 8 + (k * 13) % 50;
      ids.push_back(id);
      list += station_record(id, first, first + years - 1, 40 + k % 20, -5 + k % 11, k % 900,
                             "STATION " + std::to_string(k));
      char name[32];
      std::snprintf(name, sizeof name, "S%06d.DAT", k);
      files += std::string("data/") + name + "\n";
      std::string data;
      for (int y = 0; y < years; ++y) {
        double v = k % 97 == 5 ? 4.0 : 10 + 3 * std::cos(0.9 * y + k) + ((y * 7 + k) % 5) * 0.3;
        if ((y * 11 + k) % 17 == 0) v = 99.9;  // missing
        data += data_record(first + y, {v, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
      }
      if (k == broken) data.replace(data.find("\r\n") + 2 + 12, 3, "x.y");
      dir.write(std::string("data/") + name, data);
    }
    dir.write("stations.lst", list);
    dir.write("files.txt", files);
  }

  // Runs the whole network into the folder out, with the extra arguments.
  RunResult run(const std::string& extra = "", const std::string& out = "out",
                const std::string& env = "") const {
    return command(
        "--params template.nl --stations stations.lst --data files.txt --out " + out + " " + extra,
        env);
  }

  // Runs the network command in the folder with exactly these arguments.
  RunResult command(const std::string& args, const std::string& env = "") const {
    std::string cmd = "cd '" + dir.path().string() + "' && " + env +
                      " SOURCE_DATE_EPOCH=826034820 TZ=UTC '" + TARVEN_NETWORK_BIN + "' " + args +
                      " </dev/null >net.out 2>net.err";
    int rc = std::system(cmd.c_str());
    return {dir.read("net.out"), dir.read("net.err"), WIFEXITED(rc) ? WEXITSTATUS(rc) : -1};
  }

  // Starts the network command in the folder with these arguments, its
  // output in NAME.out and NAME.err; returns its pid.
  pid_t start(const std::vector<std::string>& args, const std::string& name = "bg") const {
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(dir.path().c_str()) != 0) _exit(127);
      FILE* in = std::freopen("/dev/null", "r", stdin);
      FILE* out = std::freopen((name + ".out").c_str(), "w", stdout);
      FILE* err = std::freopen((name + ".err").c_str(), "w", stderr);
      if (!in || !out || !err) _exit(127);
      setenv("SOURCE_DATE_EPOCH", "826034820", 1);
      setenv("TZ", "UTC", 1);
      std::vector<char*> argv = {const_cast<char*>(TARVEN_NETWORK_BIN)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(TARVEN_NETWORK_BIN, argv.data());
      _exit(127);
    }
    return pid;
  }

  // The arguments of a run of the whole network into out, then extra.
  std::vector<std::string> args(const std::string& out,
                                const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> a = {"--params", "template.nl", "--stations", "stations.lst",
                                  "--data",   "files.txt",   "--out",      out};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }

  // Makes every shard's run slow enough to be caught while it runs: all
  // twelve months of every year, and bands times per_band frequencies a
  // station (fewer for a station of fewer than 2 x bands values).
  void slow_down(int bands = 30, int per_band = 10) {
    p.LONG = "T";
    p.IBDBEG = "0";
    p.IBDEND = std::to_string(bands);
    p.IBDINT = std::to_string(per_band);
    dir.write("template.nl", p.text());
  }

  // Makes the data file of station k unreadable in its second record.
  void break_station(int k) const {
    char name[32];
    std::snprintf(name, sizeof name, "data/S%06d.DAT", k);
    std::string data = dir.read(name);
    data.replace(data.find("\r\n") + 2 + 12, 3, "x.y");
    dir.write(name, data);
  }

  // Gives station k its data file as generated again.
  void mend_station(int k) const {
    GeneratedNetwork fresh(k + 1);
    char name[32];
    std::snprintf(name, sizeof name, "data/S%06d.DAT", k);
    dir.write(name, fresh.dir.read(name));
  }

  // The report of station k from an ordinary run of that station alone.
  std::string single_run_report(int k) const {
    TempDir one;
    Params q = p;
    char name[32];
    std::snprintf(name, sizeof name, "S%06d.DAT", k);
    q.FILDAT = {name};
    one.write("TARVEN.NL", q.text());
    one.write(name, dir.read(std::string("data/") + name));
    std::string list = dir.read("stations.lst");
    std::size_t at = 0;
    for (int i = 0; i < k; ++i) at = list.find("\r\n", at) + 2;
    one.write("STATIONS.LST", list.substr(at, list.find("\r\n", at) + 2 - at));
    run_tarven(one, "TARVEN.NL");
    char report[32];
    std::snprintf(report, sizeof report, "T01%05d.DFT", ids[k] % 100000);
    return one.read(report);
  }
};

inline std::string report_of(int id) {
  char report[32];
  std::snprintf(report, sizeof report, "T01%05d.DFT", id % 100000);
  return report;
}

// The exit status of a command started in the background, or 128 plus the
// signal that ended it.
inline int wait_status(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// True when the command started in the background as pid has ended (it is
// not waited for).
inline bool has_ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == pid;
}

// Waits until done() holds; false when the command pid (when given) ends
// first, or when done() still fails after two minutes (a command that
// hangs).  The pause between two looks is no condition of the test.
template <class Done>
bool wait_until(Done&& done, pid_t pid = 0) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!done()) {
    if ((pid > 0 && has_ended(pid)) || std::chrono::steady_clock::now() > give_up) return done();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Waits until the path exists (see wait_until).
inline bool wait_for(const std::filesystem::path& path, pid_t pid = 0) {
  return wait_until(
      [&] {
        std::error_code ec;
        return std::filesystem::exists(path, ec);
      },
      pid);
}

// The bytes of a file, or "" when it cannot be read.
inline std::string text_of(const std::filesystem::path& file) {
  std::ifstream f(file, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Waits until the file holds text (see wait_until).
inline bool wait_for_text(const std::filesystem::path& file, const std::string& text,
                          pid_t pid = 0) {
  return wait_until([&] { return text_of(file).find(text) != std::string::npos; }, pid);
}

// The pid of the runner of the shard folder, once its pid file records
// it; 0 when the driver pid ends first (see wait_until).
inline pid_t shard_runner(const std::filesystem::path& shard, pid_t driver) {
  pid_t runner = 0;
  wait_until(
      [&] {
        const std::string record = text_of(shard / "runner.pid");
        if (record.rfind("pid=", 0) == 0 && record.find('\n') != std::string::npos)
          runner = std::atoi(record.c_str() + 4);
        return runner > 0;
      },
      driver);
  return runner;
}

// The processes whose working folder lies in folder.
inline std::vector<int> processes_in(const std::filesystem::path& folder) {
  std::vector<int> pids;
  const std::string prefix = std::filesystem::weakly_canonical(folder).string() + "/";
  if (DIR* d = opendir("/proc")) {
    while (const dirent* e = readdir(d)) {
      const int pid = std::atoi(e->d_name);
      if (pid <= 0) continue;
      std::error_code ec;
      const std::string cwd =
          std::filesystem::read_symlink("/proc/" + std::string(e->d_name) + "/cwd", ec).string();
      if (!ec && (cwd + "/").rfind(prefix, 0) == 0) pids.push_back(pid);
    }
    closedir(d);
  }
  return pids;
}

// The files of a folder by name, with their bytes.
inline std::map<std::string, std::string> files_of(const std::filesystem::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    files[e.path().filename().string()] = text_of(e.path());
  return files;
}

// The files of one tarven run (on one thread) of the network's first
// stations in the folder one, with the arguments after the parameter file.
inline std::map<std::string, std::string> one_run(const GeneratedNetwork& net, const TempDir& one,
                                                  int stations, const std::string& args) {
  Params all = net.p;
  all.NSTA = std::to_string(stations);
  all.FILDAT.clear();
  for (int k = 0; k < stations; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "S%06d.DAT", k);
    all.FILDAT.push_back(name);
    one.write(name, net.dir.read(std::string("data/") + name));
  }
  one.write("TARVEN.NL", all.text());
  one.write("STATIONS.LST", net.dir.read("stations.lst"));
  EXPECT_EQ(run_tarven(one, "TARVEN.NL " + args, "", "TARVEN_THREADS=1").status, 0);
  return files_of(one.path());
}

// The line of the failed-shard table for the shard named (00002), or "".
inline std::string table_line(const std::string& err, const std::string& shard) {
  const std::size_t at = err.find("\n" + shard + " ");
  return at == std::string::npos ? "" : err.substr(at + 1, err.find('\n', at + 1) - at - 1);
}

}  // namespace tarven::tests
