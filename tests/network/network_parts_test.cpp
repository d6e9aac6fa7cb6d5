// Parts of the network driver on their own: the job arrays of a Slurm
// submission, the names of a shard's data links, and the first error of a
// failed shard as its table shows it.
#include <gtest/gtest.h>

#include <numeric>

#include "network/plan/shard_names.h"
#include "network/shards/first_error.h"
#include "network/shards/progress.h"
#include "network/slurm/slurm_arrays.h"

namespace tarven::tests {
namespace {

using network::ArraySubmission;

// The numbers from first to last.
std::vector<int> numbers(int first, int last) {
  std::vector<int> v(std::size_t(last - first + 1));
  std::iota(v.begin(), v.end(), first);
  return v;
}

TEST(NetworkParts, ShardsAsJobArraysOfIndexRangesWithinMaxArraySize) {
  const struct {
    const char* name;
    std::vector<int> shards;
    int max_array_size;
    std::size_t max_chars;
    std::vector<std::pair<std::string, int>> arrays;  // index list, offset
  } kCases[] = {
      {"a network in one array", numbers(1, 1000), 1001, 1000, {{"1-1000", 0}}},
      // Task ids up to 1000: blocks of 1000 shards at offsets 0, 1000, 2000.
      {"2500 shards",
       numbers(1, 2500),
       1001,
       1000,
       {{"1-1000", 0}, {"1-1000", 1000}, {"1-500", 2000}}},
      {"single shards and a run", {3, 7, 8, 9}, 1001, 1000, {{"3,7-9", 0}}},
      // 1000 is task 1000 of offset 0; 1001 and 1002 are tasks 1-2 of 1000.
      {"a run across a block's end", {1000, 1001, 1002}, 1001, 1000, {{"1000", 0}, {"1-2", 1000}}},
      // MaxArraySize 11: tasks 1-10; 13, 14 are 3-4 at 10, 23 is 3 at 20.
      {"failed shards of several blocks", {13, 14, 23}, 11, 1000, {{"3-4", 10}, {"3", 20}}},
      // "1,3,5" is five characters; ",7" would make seven.
      {"a list longer than its limit", {1, 3, 5, 7, 9}, 1001, 5, {{"1,3,5", 0}, {"7,9", 0}}},
      {"a cluster of task 0 only", {4, 5}, 1, 1000, {{"0", 4}, {"0", 5}}},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::vector<ArraySubmission> got =
        network::array_submissions(c.shards, c.max_array_size, c.max_chars);
    std::vector<std::pair<std::string, int>> arrays;
    std::size_t tasks = 0;
    for (const ArraySubmission& a : got) {
      arrays.push_back({a.indices, a.offset});
      tasks += a.shards;
    }
    EXPECT_EQ(arrays, c.arrays);
    EXPECT_EQ(tasks, c.shards.size());
  }
}

TEST(NetworkParts, MaxArraySizeFromTheClusterConfiguration) {
  const struct {
    const char* config;
    int max;
  } kCases[] = {
      {"MaxArraySize            = 1001\nMaxJobCount = 10000\n", 1001},
      {"AccountingStorageType = none\nMaxArraySize = 40001\n", 40001},
      {"MaxJobCount = 10000\n", 1001},  // not named: Slurm's default
      {"", 1001},
      // Fewer tasks an array than MaxArraySize allows: ids 1 to max_array_tasks.
      {"MaxArraySize = 1001\nSchedulerParameters     = batch_sched_delay=0,max_array_tasks=4\n", 5},
      {"SchedulerParameters = max_array_tasks=250,bf_interval=30\n", 251},
      {"MaxArraySize = 11\nSchedulerParameters = max_array_tasks=5000\n", 11},
      {"SchedulerParameters = (null)\nMaxArraySize = 40001\n", 40001},
  };
  for (const auto& c : kCases) EXPECT_EQ(network::max_array_size(c.config), c.max) << c.config;
}

TEST(NetworkParts, DataLinksNeverTakeANameOfTheShardsRun) {
  const struct {
    const char* name;
    std::vector<std::string> paths;
    std::vector<std::string> links;
  } kCases[] = {
      {"own names", {"/d/A.DAT", "/e/B.DAT"}, {"A.DAT", "B.DAT"}},
      {"the same name twice", {"/d/A.DAT", "/e/A.DAT"}, {"A.DAT", "D00002.DAT"}},
      {"a name too long", {"/d/station-00001.dat"}, {"D00001.DAT"}},
      {"a blank in the name", {"/d/A B.DAT"}, {"D00001.DAT"}},
      {"names of the shard's files",
       {"/d/console.txt", "/d/Summary.CSV", "/d/exit_status", "/d/T0100007.DFT", "/d/x.svg",
        "/d/runner.pid", "/d/A.tmp-1", "/d/.hidden"},
       {"D00001.DAT", "D00002.DAT", "D00003.DAT", "D00004.DAT", "D00005.DAT", "D00006.DAT",
        "D00007.DAT", "D00008.DAT"}},
      // The second station's own name is the first one's made name.
      {"an own name like a made one",
       {"/d/bad name", "/d/D00001.DAT"},
       {"D00001.DAT", "D00002.DAT"}},
      {"a made name taken by an own one",
       {"/d/D00002.DAT", "/d/bad name"},
       {"D00002.DAT", "D00003.DAT"}},
  };
  for (const auto& c : kCases) EXPECT_EQ(network::data_link_names(c.paths), c.links) << c.name;
  // The page of a shard run with --overview; without it the name is free.
  const std::vector<std::string> page = {"/d/INDEX.html", "/d/peaks.csv"};
  EXPECT_EQ(network::data_link_names(page, true),
            (std::vector<std::string>{"D00001.DAT", "D00002.DAT"}));
  EXPECT_EQ(network::data_link_names(page, false),
            (std::vector<std::string>{"INDEX.html", "D00002.DAT"}));
  // The pictures of a shard run with --plot-format png or pdf.
  const std::vector<std::string> pictures = {"/d/x.png", "/d/T0100003.PDF"};
  EXPECT_EQ(network::data_link_names(pictures, false, {".png"}),
            (std::vector<std::string>{"D00001.DAT", "T0100003.PDF"}));
  EXPECT_EQ(network::data_link_names(pictures, false, {".csv", ".pdf"}),
            (std::vector<std::string>{"x.png", "D00002.DAT"}));
}

// What a ShardProgress of the shards told on a terminal or not (tty) writes
// while tell() tells it what became of them.
std::string progress_text(std::vector<network::Shard>& shards, bool tty,
                          void (*tell)(network::ShardProgress&, std::vector<network::Shard>&)) {
  std::vector<network::Shard*> todo;
  for (network::Shard& s : shards) todo.push_back(&s);
  std::FILE* out = std::tmpfile();
  {
    network::ShardProgress progress(todo, out, tty);
    tell(progress, shards);
    progress.finish();
  }
  std::string text(std::size_t(std::ftell(out)), '\0');
  std::rewind(out);
  text.resize(std::fread(text.data(), 1, text.size(), out));
  std::fclose(out);
  return text;
}

TEST(NetworkParts, TheProgressCountsAShardOnlyWhenItHasFinished) {
  // Eight shards of one station: six finish, then the two still running
  // are stopped (they end without an exit status).
  std::vector<network::Shard> shards(8);
  for (int k = 0; k < 8; ++k)
    shards[std::size_t(k)].number = k + 1, shards[std::size_t(k)].count = 1;
  shards[7].unrecorded = "tarven ended with exit status 0, which could not be recorded: full";
  auto six_then_two_stopped = [](network::ShardProgress& p, std::vector<network::Shard>& s) {
    for (int k = 0; k < 6; ++k) p.shard_finished(s[std::size_t(k)], 0, 0.5);
    p.shard_finished(s[6], -1, 0.5);
    p.shard_finished(s[7], -1, 0.5);
  };
  const std::string line = progress_text(shards, true, six_then_two_stopped);
  // Each rewrite starts with a carriage return.
  std::vector<std::string> shown;
  for (std::size_t at = 0; (at = line.find('\r', at)) != std::string::npos; ++at)
    shown.push_back(line.substr(at + 1, line.find_first_of("\r\n", at + 1) - at - 1));
  ASSERT_EQ(shown.size(), 8u) << line;
  for (std::size_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    const std::string done = std::to_string(std::min<std::size_t>(k + 1, 6)) + "/8 shards, ";
    EXPECT_EQ(shown[k].rfind(done, 0), 0u) << shown[k];
    // Stations left while shards run: some time left, never 0 s.
    if (k < 7) {
      EXPECT_EQ(shown[k].find(" 0 s left"), std::string::npos) << shown[k];
    }
  }
  EXPECT_EQ(line.find("8/8"), std::string::npos) << line;

  const std::string lines = progress_text(shards, false, six_then_two_stopped);
  EXPECT_NE(lines.find("shard 00001: 1 station, exit status 0, 0.5 s\n"), std::string::npos)
      << lines;
  EXPECT_NE(lines.find("shard 00007: 1 station, not finished, 0.5 s\n"), std::string::npos);
  EXPECT_NE(lines.find("shard 00008: 1 station, not finished (tarven ended with exit status 0, "
                       "which could not be recorded: full), 0.5 s\n"),
            std::string::npos)
      << lines;
  EXPECT_EQ(lines.find("1 stations"), std::string::npos) << lines;
}

TEST(NetworkParts, TheFirstErrorOfAShardInTheUsersNames) {
  const std::vector<network::DataLink> links = {{"S1.DAT", "/data/S1.DAT"},
                                                {"D00002.DAT", "/data/x/station-2.dat"}};
  const std::string exists =
      std::string(" ***** ERROR *****  (TARVEN):  OUTPUT FILE (T0100002.DFT") +
      std::string(3, '\0') + ") EXISTS.\r\n";
  const std::string end = "tarven: end of file: the console (standard input) has no record 1\r\n";
  const struct {
    const char* name;
    std::string console, err, line;
  } kCases[] = {
      {"the system's reason before the question it leads to", exists,
       "tarven: cannot create file \"T0100002.DFT\": Read-only file system\r\n" + end +
           "Execution terminated : 0\r\n",
       "cannot create file \"T0100002.DFT\": Read-only file system"},
      {"the question alone, without zero bytes", exists, end + "Execution terminated : 0\r\n",
       "***** ERROR *****  (TARVEN):  OUTPUT FILE (T0100002.DFT) EXISTS."},
      {"a data file by its link's name", "",
       "tarven: cannot read \"x.y\" as a real number of file \"D00002.DAT\"\r\n",
       "cannot read \"x.y\" as a real number of file \"/data/x/station-2.dat\""},
      {"a data file by its own name", "", "tarven: end of file \"S1.DAT\"\r\n",
       "end of file \"S1.DAT\""},
      {"a skipped station is no error",
       " ***** ERROR ***** (TARVEN): VARIANCE TOO             SMALL; DFT NOT EVALUATED\r\n", "",
       ""},
  };
  for (const auto& c : kCases)
    EXPECT_EQ(network::first_error_line(c.console, c.err, links), c.line) << c.name;
}

}  // namespace
}  // namespace tarven::tests
