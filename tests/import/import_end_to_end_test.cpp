// tarven-import end to end: sources in each text format imported by the
// built command, run by tarven, and the reports checked against an
// independent fit of the source values; a run folder built by hand and the
// same data through the import give identical reports; bad sources stop
// with their message and leave no folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "netcdf_fixture.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// Runs a command in dir; its exit status, its output in .stdout/.stderr.
int run_in(const TempDir& dir, const std::string& command) {
  const std::string cmd =
      "cd '" + dir.path().string() + "' && " + command + " </dev/null >.stdout 2>.stderr";
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// Starts the command argv in dir, its output in .stdout and .stderr;
// returns its pid.
pid_t start_in(const TempDir& dir, const std::vector<std::string>& argv) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    FILE* in = std::freopen("/dev/null", "r", stdin);
    FILE* out = std::freopen(".stdout", "w", stdout);
    FILE* err = std::freopen(".stderr", "w", stderr);
    if (!in || !out || !err) _exit(127);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  return pid;
}

// The pipe at path opened for writing as soon as a process has opened it
// for reading; -1 when the process pid has ended first, or when no reader
// has come after two minutes (a process that hangs).
int open_once_read(const std::string& path, pid_t pid) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (std::chrono::steady_clock::now() < give_up) {
    // Without a reader the opening fails at once (ENXIO).
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) {
      fcntl(fd, F_SETFL, 0);
      return fd;
    }
    siginfo_t ended{};
    if (waitid(P_PID, id_t(pid), &ended, WEXITED | WNOHANG | WNOWAIT) == 0 && ended.si_pid == pid)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return -1;
}

// Writes bytes to the pipe fd (as far as its reader takes them) and closes
// it.
void give_all(int fd, const std::string& bytes) {
  // A reader that has gone gives EPIPE here instead of ending the test.
  sigset_t pipe_signal, before;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &before);
  for (std::size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += std::size_t(n);
  }
  ::close(fd);
  const timespec now{};
  sigtimedwait(&pipe_signal, nullptr, &now);
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// Checks the reports in dir/sub with the independent fit of
// tests/checks/check_report.py.
void check_reports(const TempDir& dir, const std::string& sub) {
  EXPECT_EQ(run_in(dir, "python3 '" TARVEN_SOURCE_DIR "/tests/checks/check_report.py' " + sub +
                            " " + sub),
            0)
      << dir.read(".stdout");
}

// Runs tarven in the folder dir/sub and checks its reports.
void run_and_check(const TempDir& dir, const std::string& sub) {
  ASSERT_EQ(
      run_in(dir,
             "cd " + sub + " && env SOURCE_DATE_EPOCH=826034820 TZ=UTC '" TARVEN_BIN "' TARVEN.NL"),
      0)
      << dir.read(".stderr");
  check_reports(dir, sub);
}

// A monthly temperature with a 7-year and an annual wave and missing months.
double temperature(int year, int month) {
  const int k = (year - 1900) * 12 + month;
  return 8 + 9 * std::cos(6.2832 * month / 12) + 1.4 * std::cos(6.2832 * year / 7.0) +
         (k * 37 % 11) / 10.0;
}

// Its text with one decimal, or NA for the missing months.
std::string temperature_text(int year, int month) {
  if ((year * 12 + month) % 17 == 0) return "NA";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", temperature(year, month));
  return buf;
}

TEST(ImportEndToEnd, HandBuiltFolderAndImportGiveTheSameReports) {
  TempDir dir;
  // The source: a wide CSV as R writes it, and its station's metadata.
  std::string csv =
      "\"\",\"year\",\"Jan\",\"Feb\",\"Mar\",\"Apr\",\"May\",\"Jun\",\"Jul\",\"Aug\","
      "\"Sep\",\"Oct\",\"Nov\",\"Dec\"\n";
  std::string data;
  for (int y = 1921; y <= 1960; ++y) {
    csv += "\"" + std::to_string(y - 1920) + "\"," + std::to_string(y);
    std::vector<double> months;
    for (int m = 0; m < 12; ++m) {
      const std::string t = temperature_text(y, m);
      csv += "," + t;
      months.push_back(t == "NA" ? 999.9 : std::atof(t.c_str()));
    }
    csv += "\n";
    data += data_record(y, months);
  }
  dir.write("bilt.csv", csv);
  dir.write("meta.csv", "station,name,latitude,longitude,elevation\nbilt,DE BILT,52.1,5.18,2\n");
  // The same station by hand: station list, data file and parameter file.
  fs::create_directory(dir.path() / "hand");
  dir.write("hand/STATIONS.LST", station_record(6260, 1921, 1960, 52.1, 5.18, 2, "DE BILT"));
  dir.write("hand/S0000001.DAT", data);
  Params p;
  p.NFIRST = "1921";
  p.NLAST = "1960";
  p.NYEARS = "-1";
  p.IBDBEG = "0";
  p.IBDEND = "99999";
  p.MONTH = "7";
  p.TREF = "0.0";
  p.FILDAT = {"S0000001.DAT"};
  dir.write("hand/TARVEN.NL", p.text());
  ASSERT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' csv bilt.csv --station-id 6260 --stations "
                        "meta.csv --set MONTH=7 --set SAME=F --set VUNITS='DEG C' --out imported"),
            0)
      << dir.read(".stderr");
  for (const char* sub : {"hand", "imported"})
    ASSERT_EQ(
        run_in(dir, std::string("cd ") + sub +
                        " && env SOURCE_DATE_EPOCH=826034820 TZ=UTC '" TARVEN_BIN "' TARVEN.NL"),
        0)
        << sub << ": " << dir.read(".stderr");
  const std::string hand = dir.read("hand/T0706260.DFT");
  ASSERT_FALSE(hand.empty());
  EXPECT_EQ(dir.read("imported/T0706260.DFT"), hand);
  check_reports(dir, "imported");
}

TEST(ImportEndToEnd, LongCsvWithSemicolonsAndGaps) {
  TempDir dir;
  // Two stations, station;date;value with a decimal comma, a BOM, CR LF,
  // a whole year missing at the second station.
  std::string csv = "\xEF\xBB\xBFstation;date;value\r\n";
  for (const char* station : {"A", "B"})
    for (int y = 1950; y <= 1989; ++y)
      for (int m = 0; m < 12; ++m) {
        if (station[0] == 'B' && y == 1970) continue;
        std::string t = temperature_text(y + (station[0] == 'B'), m);
        if (t == "NA") continue;
        for (char& c : t)
          if (c == '.') c = ',';
        char date[16];
        std::snprintf(date, sizeof date, "%d-%02d", y, m + 1);
        csv += std::string(station) + ";" + date + ";" + t + "\r\n";
      }
  dir.write("long.csv", csv);
  ASSERT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' csv long.csv --layout long --out run"), 0)
      << dir.read(".stderr");
  EXPECT_NE(dir.read(".stdout").find("2 stations, 1950-1989"), std::string::npos)
      << dir.read(".stdout");
  run_and_check(dir, "run");
}

TEST(ImportEndToEnd, GhcnmWithFlagsAndInventory) {
  TempDir dir;
  // Three stations of GHCN-M version 4 (hundredths of a degree, -9999
  // missing, a quality-control flag on some values).
  std::string data, inventory;
  const char* ids[] = {"GME00111445", "USW00094728", "ASN00009021"};
  for (int s = 0; s < 3; ++s) {
    char inv[128];
    std::snprintf(inv, sizeof inv, "%s %8.4f %9.4f %6.1f %s\n", ids[s], 40.0 + s, -70.0 + s,
                  10.0 * s, s == 1 ? "NEW YORK CNTRL PK" : "STATION");
    inventory += inv;
    for (int y = 1931; y <= 1975; ++y) {
      char head[32];
      std::snprintf(head, sizeof head, "%s%4dTAVG", ids[s], y);
      std::string line = head;
      for (int m = 0; m < 12; ++m) {
        const bool missing = (y * 12 + m + s) % 23 == 0;
        const bool flagged = (y * 12 + m + s) % 41 == 0;
        char value[16];
        std::snprintf(value, sizeof value, "%5d",
                      missing ? -9999 : int(std::lround(100 * temperature(y + s, m))));
        line += std::string(value) + (flagged ? " O " : "   ");
      }
      data += line + "\n";
    }
  }
  dir.write("ghcnm.dat", data);
  dir.write("ghcnm.inv", inventory);
  ASSERT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' ghcnm ghcnm.dat --inventory ghcnm.inv --out run"),
            0)
      << dir.read(".stderr");
  EXPECT_NE(dir.read(".stdout").find("values with a quality-control flag left out at 3 stations"),
            std::string::npos)
      << dir.read(".stdout");
  // The name alone, the identifier beside the station number in stations.csv.
  EXPECT_NE(dir.read("run/STATIONS.LST").find("   -69.0    10.NEW YORK CNTRL PK \r\n"),
            std::string::npos)
      << dir.read("run/STATIONS.LST");
  EXPECT_NE(dir.read("run/stations.csv").find("2,USW00094728,NEW YORK CNTRL PK,41,-69,10,"),
            std::string::npos)
      << dir.read("run/stations.csv");
  run_and_check(dir, "run");
}

TEST(ImportEndToEnd, NetcdfGridOfPackedNoleapMonths) {
  // 40 years of months on a 2 x 3 grid, packed shorts (0.01 K steps from
  // 273.15), a noleap calendar, one cell entirely missing.
  TempDir dir;
  NcGrid g;
  g.mode = NC_NETCDF4;
  g.lat = {47.5, 48.5};
  g.lon = {7.5, 8.5, 9.5};
  g.time.clear();
  const int month_start[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  for (int y = 0; y < 40; ++y)
    for (int m = 0; m < 12; ++m) g.time.push_back(365 * y + month_start[m] + 14);
  g.time_attributes = {nc_text("units", "days since 1951-01-01"), nc_text("calendar", "noleap")};
  g.type = NC_SHORT;
  g.attributes = {nc_numbers("scale_factor", NC_DOUBLE, {0.01}),
                  nc_numbers("add_offset", NC_DOUBLE, {273.15}),
                  nc_numbers("_FillValue", NC_SHORT, {-32767}), nc_text("units", "K")};
  for (int t = 0; t < 480; ++t)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 3; ++i)
        g.values.push_back(j == 1 && i == 2 ? -32767
                                            : std::round(100 * (temperature(1951 + t / 12, t % 12) +
                                                                0.5 * i - j)));
  write_nc_grid(dir.file("tas.nc"), g);
  // Kelvin values are at or above TEMP's missing limit: PRES takes them.
  ASSERT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' netcdf tas.nc --var tas --variable pres "
                        "--set SAME=F --set MONTH=1 --out grid"),
            0)
      << dir.read(".stderr");
  EXPECT_NE(dir.read(".stdout").find("5 stations, 1951-1990"), std::string::npos)
      << dir.read(".stdout");
  EXPECT_NE(dir.read(".stdout").find("1 grid cells without any value left out"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir.path() / "grid" / "grid.nc"));
  run_and_check(dir, "grid");
}

TEST(ImportEndToEnd, NetcdfStationFormWithTextIdentifiers) {
  // Two stations of 40 years in the station form (string identifiers, the
  // data on time and station), a third without any value.
  TempDir dir;
  NcStations s;
  s.time.clear();
  for (int t = 0; t < 480; ++t) s.time.push_back(t);
  s.time_attributes = {nc_text("standard_name", "time"),
                       nc_text("units", "months since 1951-01-01")};
  s.ids = {"UKM00003354", "NOVALUES", "BRM00082332"};
  s.names = {"Nottingham Watnall", "Nowhere", "Manaus"};
  s.lat = {53.0, 0, -3.1};
  s.lon = {-1.2, 0, -60.0};
  s.elevation = {117, 0, 72};
  s.time_first = true;
  s.attributes.push_back(nc_numbers("_FillValue", NC_FLOAT, {-999}));
  for (int k = 0; k < 3; ++k)
    for (int t = 0; t < 480; ++t)
      s.values.push_back(k == 1 ? -999
                                : std::round(10 * (temperature(1951 + t / 12, t % 12) + k)) / 10);
  write_nc_stations(dir.file("st.nc"), s);
  ASSERT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' netcdf st.nc --var tas --out st"), 0)
      << dir.read(".stderr");
  EXPECT_NE(dir.read(".stdout").find("2 stations, 1951-1990, 960 monthly values"),
            std::string::npos)
      << dir.read(".stdout");
  EXPECT_NE(dir.read(".stdout").find("1 stations without any value left out"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "st" / "grid.nc"));
  const std::string mapping = dir.read("st/stations.csv");
  EXPECT_NE(mapping.find("\r\n1,UKM00003354,Nottingham Watnall,53,-1.2,117,1951,1990,480,0,"),
            std::string::npos)
      << mapping;
  EXPECT_NE(mapping.find("\r\n2,BRM00082332,Manaus,-3.1,-60,72,1951,1990,480,0,"),
            std::string::npos)
      << mapping;
  run_and_check(dir, "st");
}

// A long CSV of 600 stations of 60 years: an import long enough to be
// stopped while it writes its folder.
std::string many_stations_csv() {
  std::string csv = "station,date,value\n";
  for (int st = 0; st < 600; ++st)
    for (int y = 1900; y < 1960; ++y)
      for (int m = 1; m <= 12; ++m)
        csv += "S" + std::to_string(st) + "," + std::to_string(y) + "-" + (m < 10 ? "0" : "") +
               std::to_string(m) + "," + temperature_text(y, m - 1) + "\n";
  return csv;
}

// The names in the folder that start with prefix.
std::vector<std::string> entries(const TempDir& dir, const std::string& prefix) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path()))
    if (e.path().filename().string().rfind(prefix, 0) == 0)
      names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The files of a folder with their bytes.
std::map<std::string, std::string> folder_files(const TempDir& dir, const std::string& sub) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path() / sub))
    files[e.path().filename().string()] = dir.read(sub + "/" + e.path().filename().string());
  return files;
}

// Starts tarven-import in dir with the arguments and returns its pid as
// soon as dir gains an entry whose name starts with prefix (watched by
// inotify), or -1 when the command ends first (its standard error stream,
// a pipe, reaches its end).
pid_t start_import_until(const TempDir& dir, const std::vector<std::string>& args,
                         const std::string& prefix) {
  const int watch = inotify_init1(IN_CLOEXEC);
  EXPECT_GE(watch, 0);
  EXPECT_GE(inotify_add_watch(watch, dir.path().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0 || dup2(ends[1], 2) < 0) _exit(127);
    close(ends[0]);
    std::vector<char*> argv = {const_cast<char*>(TARVEN_IMPORT_BIN)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(TARVEN_IMPORT_BIN, argv.data());
    _exit(127);
  }
  close(ends[1]);
  bool seen = false, ended = false;
  while (!seen && !ended) {
    pollfd fds[2] = {{watch, POLLIN, 0}, {ends[0], POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      alignas(inotify_event) char buf[4096];
      const ssize_t n = ::read(watch, buf, sizeof buf);
      for (ssize_t at = 0; at < n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
        seen = seen || (e->len > 0 && std::string(e->name).rfind(prefix, 0) == 0);
        at += ssize_t(sizeof(inotify_event) + e->len);
      }
    } else if (fds[1].revents) {
      char drain[256];
      ended = ::read(ends[0], drain, sizeof drain) <= 0;
    }
  }
  close(watch);
  close(ends[0]);
  if (!seen) waitpid(pid, nullptr, 0);
  return seen ? pid : -1;
}

TEST(ImportEndToEnd, AKilledImportLeavesNothingUnderTheFoldersName) {
  TempDir dir;
  dir.write("many.csv", many_stations_csv());
  ASSERT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' csv many.csv --layout long --out clean"), 0)
      << dir.read(".stderr");
  const auto clean = folder_files(dir, "clean");
  // SIGKILL as soon as the folder (under any name) comes into being: the
  // name run is either free or holds the whole folder; what is left
  // otherwise is named run.incomplete-PID.
  const pid_t pid =
      start_import_until(dir, {"csv", "many.csv", "--layout", "long", "--out", "run"}, "run");
  ASSERT_GT(pid, 0) << "the import ended without making a folder";
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  const std::string temporary = "run.incomplete-" + std::to_string(pid);
  if (fs::exists(dir.path() / "run")) {
    EXPECT_TRUE(folder_files(dir, "run") == clean) << "a folder under its name is whole";
    EXPECT_EQ(entries(dir, "run"), std::vector<std::string>{"run"});
  } else {
    EXPECT_EQ(entries(dir, "run"), std::vector<std::string>{temporary});
  }
}

TEST(ImportEndToEnd, AFileSizeLimitIsAWriteErrorAndLeavesNoFolder) {
  // Each data file holds 60 records of 118 bytes, past a limit of 1 KiB.
  TempDir dir;
  dir.write("many.csv", many_stations_csv());
  EXPECT_EQ(run_in(dir, "bash -c \"ulimit -f 1; exec '" TARVEN_IMPORT_BIN
                        "' csv many.csv --layout long --out run\""),
            1);
  EXPECT_EQ(dir.read(".stderr"),
            "tarven-import: cannot write \"run/S0000001.DAT\": File too large\n");
  EXPECT_EQ(entries(dir, "run"), std::vector<std::string>{});
}

TEST(ImportEndToEnd, BadSourcesStopAndLeaveNoFolder) {
  const struct {
    int line;
    std::string file, text, options, expected;
  } kExpect[] = {
      {__LINE__, "a.csv", "year,jan\n1950,1\n", "", "a.csv"},
      {__LINE__, "a.csv", "year,1,2,3,4,5,6,7,8,9,10,11,12\n1950,1,2,3,x,5,6,7,8,9,10,11,12\n", "",
       "line 2"},
      {__LINE__, "a.csv", "year,1,2,3,4,5,6,7,8,9,10,11,12\n1950,1,2,3,4,5,6,7,8,9,10,11,150\n", "",
       "1950 December (a.csv, line 2): the value 150 is at or above the missing limit 99 of TEMP"},
      {__LINE__, "a.csv", "year,1,2,3,4,5,6,7,8,9,10,11,12\n1950,1,2,3,4,5,6,7,8,9,10,11,12\n",
       "--set TREF=1900.55555", "TREF"},
  };
  for (const auto& c : kExpect) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    dir.write(c.file, c.text);
    EXPECT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' csv " + c.file + " " + c.options + " --out run"),
              1);
    EXPECT_NE(dir.read(".stderr").find(c.expected), std::string::npos) << dir.read(".stderr");
    EXPECT_FALSE(fs::exists(dir.path() / "run"));
  }
  // An interrupt waits for the folder and removes it.  The source is a
  // pipe: the signal is sent once the import has opened it (its interrupts
  // held back by then) and before it has the rest of its source, so that
  // it surely comes while the import runs.
  {
    TempDir big;
    std::string csv = "station,date,value\n";
    for (int st = 0; st < 600; ++st)
      for (int y = 1900; y < 1960; ++y)
        for (int m = 1; m <= 12; ++m)
          csv += "S" + std::to_string(st) + "," + std::to_string(y) + "-" + (m < 10 ? "0" : "") +
                 std::to_string(m) + "," + temperature_text(y, m - 1) + "\n";
    ASSERT_EQ(mkfifo(big.file("many.csv").c_str(), 0600), 0);
    const pid_t import =
        start_in(big, {TARVEN_IMPORT_BIN, "csv", "many.csv", "--layout", "long", "--out", "run"});
    const int source = open_once_read(big.file("many.csv"), import);
    if (source >= 0) {
      kill(import, SIGTERM);
      give_all(source, csv);
    } else {
      kill(import, SIGKILL);  // one that hangs
    }
    int status = 0;
    waitpid(import, &status, 0);
    ASSERT_GE(source, 0) << "the import never opened its source: " << big.read(".stderr");
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(big.read(".stderr"), "tarven-import: interrupted; the folder run was removed\n");
    EXPECT_FALSE(fs::exists(big.path() / "run")) << "an interrupted import leaves no folder";
  }
  // A bad command line is told with the usage and status 2.
  TempDir dir;
  EXPECT_EQ(run_in(dir, "'" TARVEN_IMPORT_BIN "' xls a.xls --out run"), 2);
  EXPECT_NE(dir.read(".stderr").find("unknown format \"xls\""), std::string::npos);
}

}  // namespace
}  // namespace tarven::tests
