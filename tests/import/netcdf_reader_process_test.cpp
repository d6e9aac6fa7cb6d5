// tarven-import netcdf reads its file in a process of its own: a crash, a
// runaway allocation or a hang of the NetCDF library there becomes an error
// naming the file, and SIGINT, SIGTERM and SIGHUP end the import at once,
// leaving no folder and no reader behind.  The test hook of the reader
// (TARVEN_TEST_NETCDF_READER) stands for the library's faults.
#include "import/netcdf/netcdf_reader_process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "netcdf_fixture.h"

extern char** environ;

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// tarven-import netcdf g.nc --var tas --out run started in dir with the
// extra environment, its output in .stdout and .stderr.
pid_t start_import(const TempDir& dir, const std::vector<std::string>& environment,
                   const std::string& file = "g.nc") {
  std::vector<std::string> env = environment;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0 || !freopen(out.c_str(), "w", stdout) ||
        !freopen(err.c_str(), "w", stderr) || !freopen("/dev/null", "r", stdin))
      _exit(126);
    execle(TARVEN_IMPORT_BIN, TARVEN_IMPORT_BIN, "netcdf", file.c_str(), "--var", "tas", "--out",
           "run", static_cast<char*>(nullptr), envp.data());
    _exit(127);
  }
  return pid;
}

// The exit status of pid, or 128 plus the signal that ended it.
int exit_status(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The pid of the hanging reader, once the hook has said it hangs; 0 when
// the import ends or says nothing for two minutes.
pid_t hanging_reader(const TempDir& dir, pid_t import) {
  const char* const kLine = "test hook: reader process ";
  for (int k = 0; k < 120000; ++k) {
    const std::string err = dir.read(".stderr");
    const std::size_t at = err.find(kLine);
    if (at != std::string::npos && err.find(" hangs\n", at) != std::string::npos)
      return pid_t(std::atoi(err.c_str() + at + std::strlen(kLine)));
    if (waitpid(import, nullptr, WNOHANG) != 0) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return 0;
}

// Whether a process of that pid is there (a zombie counts).
bool process_exists(pid_t pid) { return kill(pid, 0) == 0 || errno != ESRCH; }

TEST(NetcdfReaderProcess, ACrashOrARunawayAllocationOfTheLibraryIsAnErrorNamingTheFile) {
  const struct {
    const char* hook;
    std::string expected;
  } kExpect[] = {
      {"crash",
       "tarven-import: file \"g.nc\": the NetCDF library crashed reading it (Segmentation "
       "fault); the file is damaged or holds what the library cannot read\n"},
      {"allocate",
       import::kReaderMemoryLimited
           ? std::string("tarven-import: file \"g.nc\": reading it needs more memory than its "
                         "sizes explain (1000 MiB may go to its values, TARVEN_IMPORT_MEMORY=MiB "
                         "gives more); the file is damaged or holds what the NetCDF library "
                         "cannot read\n")
           : "tarven-import: file \"g.nc\": its reader process failed"},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.hook);
    TempDir dir;
    write_nc_grid(dir.file("g.nc"), NcGrid{});
    const pid_t pid = start_import(
        dir, {std::string("TARVEN_TEST_NETCDF_READER=") + e.hook, "TARVEN_IMPORT_MEMORY=1000"});
    EXPECT_EQ(exit_status(pid), 1);
    // (Under a sanitizer its report of the child comes first.)
    EXPECT_NE(dir.read(".stderr").find(e.expected), std::string::npos) << dir.read(".stderr");
    EXPECT_FALSE(fs::exists(dir.path() / "run"));
  }
}

// A NetCDF-4 file of 2 x 3 cells and 24 months, deflated, with one byte of
// its metadata changed: the library reads past what it holds.
TEST(NetcdfReaderProcess, AFileThatCrashesTheLibraryEndsTheImportWithItsName) {
  TempDir dir;
  fs::copy_file(TARVEN_SOURCE_DIR "/tests/data/netcdf4_one_byte_damaged.nc", dir.file("d.nc"));
  EXPECT_EQ(exit_status(start_import(dir, {}, "d.nc")), 1);
  EXPECT_NE(dir.read(".stderr").find("tarven-import: file \"d.nc\": "), std::string::npos)
      << dir.read(".stderr");
  EXPECT_FALSE(fs::exists(dir.path() / "run"));
}

TEST(NetcdfReaderProcess, AReaderThatHangsIsEndedAtTheTimeLimit) {
  TempDir dir;
  write_nc_grid(dir.file("g.nc"), NcGrid{});
  const pid_t pid =
      start_import(dir, {"TARVEN_TEST_NETCDF_READER=hang", "TARVEN_IMPORT_SECONDS=1"});
  EXPECT_EQ(exit_status(pid), 1);
  const std::string err = dir.read(".stderr");
  // The reader may not have come as far as saying that it hangs.
  const char* const kLine = "test hook: reader process ";
  const std::size_t at = err.find(kLine);
  const pid_t reader =
      at == std::string::npos ? 0 : std::atoi(err.c_str() + at + std::strlen(kLine));
  EXPECT_NE(err.find("tarven-import: file \"g.nc\": not read within 1 s; the NetCDF library may "
                     "be caught in a loop on a damaged file (TARVEN_IMPORT_SECONDS=N gives it "
                     "longer)\n"),
            std::string::npos)
      << err;
  if (reader > 0) {
    EXPECT_FALSE(process_exists(reader));
  }
  EXPECT_FALSE(fs::exists(dir.path() / "run"));
}

TEST(NetcdfReaderProcess, AnInterruptWhileTheReaderHangsEndsTheImportAtOnce) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    TempDir dir;
    write_nc_grid(dir.file("g.nc"), NcGrid{});
    const pid_t pid = start_import(dir, {"TARVEN_TEST_NETCDF_READER=hang"});
    const pid_t reader = hanging_reader(dir, pid);
    ASSERT_GT(reader, 0) << dir.read(".stderr");
    kill(pid, sig);
    EXPECT_EQ(exit_status(pid), 1);
    EXPECT_NE(dir.read(".stderr").find(std::string("tarven-import: interrupted by SIG") +
                                       sigabbrev_np(sig) +
                                       " while reading \"g.nc\"; no folder was written\n"),
              std::string::npos)
        << dir.read(".stderr");
    EXPECT_FALSE(process_exists(reader));
    EXPECT_FALSE(fs::exists(dir.path() / "run"));
  }
}

TEST(NetcdfReaderProcess, BadFilesAndLimitsEndWithTheirMessageAndNoFolder) {
  TempDir dir;
  write_nc_grid(dir.file("g.nc"), NcGrid{});
  dir.write("h17.nc", std::string("CDF\x01\0\0\0\0\0\0\0\x0A\0\0\0\x01\0", 17));
  const std::string whole = dir.read("g.nc");
  dir.write("cut.nc", whole.substr(0, whole.size() - 1));
  const struct {
    std::string file, environment, expected;
  } kExpect[] = {
      {"h17.nc", "",
       "tarven-import: file \"h17.nc\": cut short or damaged: the list of dimensions declares 1 "
       "entries at byte 16, more than the 1 bytes after it hold\n"},
      {"cut.nc", "",
       "tarven-import: file \"cut.nc\": cut short: its header declares " +
           std::to_string(whole.size()) + " bytes (the end of variable \"tas\"), the file has " +
           std::to_string(whole.size() - 1) + "; 1 bytes are missing\n"},
      {"g.nc", "TARVEN_IMPORT_MEMORY=lots",
       "tarven-import: TARVEN_IMPORT_MEMORY=lots: expected a whole number of MiB above 0\n"},
      {"g.nc", "TARVEN_IMPORT_SECONDS=0",
       "tarven-import: TARVEN_IMPORT_SECONDS=0: expected a whole number of seconds above 0\n"},
  };
  for (const auto& e : kExpect) {
    SCOPED_TRACE(e.file + " " + e.environment);
    std::vector<std::string> env;
    if (!e.environment.empty()) env.push_back(e.environment);
    EXPECT_EQ(exit_status(start_import(dir, env, e.file)), 1);
    EXPECT_EQ(dir.read(".stderr"), e.expected);
    EXPECT_FALSE(fs::exists(dir.path() / "run"));
  }
}

TEST(NetcdfReaderProcess, UnitsWithALineBreakKeepTheParameterFileWholeAndAreNoted) {
  TempDir dir;
  NcGrid g;
  g.time.clear();
  for (int k = 0; k < 120; ++k) g.time.push_back(15 + 30.4375 * k);
  g.values.clear();
  for (int k = 0; k < 120; ++k) g.values.push_back(10.5 + k % 12 + k % 7);
  g.attributes = {nc_text("units", "deg\nC")};
  write_nc_grid(dir.file("g.nc"), g);
  ASSERT_EQ(exit_status(start_import(dir, {})), 0) << dir.read(".stderr");
  EXPECT_NE(dir.read(".stdout").find("note: file \"g.nc\": the units \"deg\\nC\" of variable "
                                     "\"tas\" hold control characters; TARVEN.NL gives them as "
                                     "\"deg C\"\n"),
            std::string::npos)
      << dir.read(".stdout");
  // 24 settings, one data file and the station list, each on its line.
  const std::string nl = dir.read("run/TARVEN.NL");
  std::size_t lines = 0, line_feeds = 0;
  for (std::size_t k = 0; k + 1 < nl.size(); ++k) lines += nl.compare(k, 2, "\r\n") == 0;
  for (char c : nl) line_feeds += c == '\n';
  EXPECT_EQ(lines, 26u);
  EXPECT_EQ(line_feeds, 26u);
  EXPECT_NE(nl.find("\r\nVUNITS=deg C"), std::string::npos);
  // The run reads every setting and writes its report.
  const std::string run = "cd '" + dir.file("run") +
                          "' && SOURCE_DATE_EPOCH=826034820 TZ=UTC '" TARVEN_BIN
                          "' TARVEN.NL </dev/null >.out 2>.err";
  EXPECT_EQ(WEXITSTATUS(std::system(run.c_str())), 0) << dir.read("run/.err");
  EXPECT_TRUE(fs::exists(dir.path() / "run" / "T0100001.DFT")) << dir.read("run/.out");
}

}  // namespace
}  // namespace tarven::tests
