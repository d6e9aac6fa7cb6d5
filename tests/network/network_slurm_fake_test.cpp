// The network driver against stand-ins for sbatch, squeue and scontrol on
// PATH: a queue that cannot be asked never leads to a second submission, and
// a network of more shards than MaxArraySize allows is submitted as several
// arrays of index ranges, a resume submitting only the failed shards.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "network_fixture.h"

namespace tarven::tests {
namespace {

namespace fs = std::filesystem;

// The stand-ins, in DIR/bin, keeping their state in DIR/fake: sbatch records
// its arguments, refuses a task id at or above MaxArraySize, prints the next
// job id (from 1001) and, when fake/run_tasks exists, runs every task at once;
// squeue prints fake/queue, or fails with fake/squeue_error; scontrol tells
// MaxArraySize from fake/max_array_size.
struct FakeSlurm {
  const GeneratedNetwork& net;
  explicit FakeSlurm(const GeneratedNetwork& n, int max_array_size) : net(n) {
    fs::create_directories(net.dir.path() / "bin");
    fs::create_directories(net.dir.path() / "fake");
    net.dir.write("fake/max_array_size", std::to_string(max_array_size) + "\n");
    script("sbatch",
           "echo \"$*\" >> \"$FAKE_SLURM/sbatch.log\"\n"
           "array=; script=; args=()\n"
           "for a in \"$@\"; do\n"
           "  if [ -n \"$script\" ]; then args+=(\"$a\"); continue; fi\n"
           "  case $a in --array=*) array=${a#--array=};; -*) ;; *) script=$a;; esac\n"
           "done\n"
           "max=$(cat \"$FAKE_SLURM/max_array_size\"); ids=()\n"
           "IFS=, read -ra parts <<< \"$array\"\n"
           "for p in \"${parts[@]}\"; do\n"
           "  for ((i = ${p%-*}; i <= ${p#*-}; i++)); do\n"
           "    if [ \"$i\" -ge \"$max\" ]; then\n"
           "      echo \"sbatch: error: Batch job submission failed: array index $i is not "
           "below MaxArraySize $max\" >&2; exit 1\n"
           "    fi\n"
           "    ids+=(\"$i\")\n"
           "  done\n"
           "done\n"
           "id=$(( $(cat \"$FAKE_SLURM/next_id\" 2>/dev/null || echo 1000) + 1 ))\n"
           "echo \"$id\" > \"$FAKE_SLURM/next_id\"; echo \"$id\"\n"
           "if [ -e \"$FAKE_SLURM/run_tasks\" ]; then\n"
           "  for i in \"${ids[@]}\"; do SLURM_ARRAY_TASK_ID=$i bash \"$script\" \"${args[@]}\"; "
           "done\n"
           "fi\n");
    script("squeue",
           "if [ -e \"$FAKE_SLURM/squeue_error\" ]; then cat \"$FAKE_SLURM/squeue_error\" >&2; "
           "exit 1; fi\n"
           "cat \"$FAKE_SLURM/queue\" 2>/dev/null; exit 0\n");
    script("scontrol",
           "[ \"$1 $2\" = 'show config' ] || exit 1\n"
           "echo 'MaxJobCount             = 10000'\n"
           "echo \"MaxArraySize            = $(cat \"$FAKE_SLURM/max_array_size\")\"\n");
  }

  // Writes the stand-in name, a bash script of body.
  void script(const std::string& name, const std::string& body) const {
    net.dir.write("bin/" + name, "#!/bin/bash\n" + body);
    chmod(net.dir.file("bin/" + name).c_str(), 0755);
  }

  // The environment of a command that finds the stand-ins first.
  std::string env() const {
    return "PATH='" + net.dir.file("bin") + "':\"$PATH\" FAKE_SLURM='" + net.dir.file("fake") + "'";
  }

  // The argument lists sbatch was called with, one a line.
  std::vector<std::string> submissions() const {
    std::vector<std::string> lines;
    std::istringstream in(net.dir.read("fake/sbatch.log"));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST(NetworkFaults, AQueueThatCannotBeAskedNeverLeadsToASecondSubmission) {
  const struct {
    const char* name;
    const char* queue;
    const char* squeue_error;  // empty: squeue answers
    std::size_t submissions;
    const char* told;
  } kQueues[] = {
      {"squeue cannot reach the controller", "",
       "slurm_load_jobs error: Unable to contact slurm controller (connect failure)\n", 1,
       "tarven-network: cannot tell whether the Slurm job 1001 is still running (squeue: "
       "slurm_load_jobs error: Unable to contact slurm controller (connect failure)); nothing is "
       "submitted again"},
      {"the job still runs", "1001 RUNNING\n", "", 1, "the Slurm job 1001 is still running"},
      {"the job has left the queue", "", "", 2, "submitted job 1002: 3 shards"},
  };
  for (const auto& q : kQueues) {
    SCOPED_TRACE(q.name);
    GeneratedNetwork net(30);
    FakeSlurm slurm(net, 1001);
    const RunResult first = net.run("--shard-size 10 --slurm", "out", slurm.env());
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("submitted job 1001: 3 shards"), std::string::npos) << first.out;
    net.dir.write("fake/queue", q.queue);
    if (*q.squeue_error) net.dir.write("fake/squeue_error", q.squeue_error);
    const RunResult again = net.command("--out out --resume", slurm.env());
    EXPECT_NE((again.out + again.err).find(q.told), std::string::npos) << again.out << again.err;
    EXPECT_EQ(slurm.submissions().size(), q.submissions);
  }
}

TEST(NetworkFaults, ShardsBeyondMaxArraySizeGoInSeveralArraysAndAResumeSubmitsTheFailedAsRanges) {
  // 25 shards of one station with MaxArraySize 11 (task ids 0-10): arrays
  // of tasks 1-10 at offsets 0 and 10, and 1-5 at offset 20.  Stations 12,
  // 13 and 22 do not read: shards 13 and 14 are tasks 3-4 at offset 10,
  // shard 23 is task 3 at offset 20.
  GeneratedNetwork net(25);
  for (int k : {12, 13, 22}) net.break_station(k);
  FakeSlurm slurm(net, 11);
  net.dir.write("fake/run_tasks", "");
  const std::string script = " " + net.dir.file("out/tarven-network.sbatch") + " ";
  const RunResult r = net.run("--shard-size 1 --slurm --wait", "out", slurm.env());
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(slurm.submissions(),
            (std::vector<std::string>{"--parsable --array=1-10" + script + "0",
                                      "--parsable --array=1-10" + script + "10",
                                      "--parsable --array=1-5" + script + "20"}));
  for (const char* shard : {"00013", "00014", "00023"})
    EXPECT_NE(table_line(r.err, shard), "") << shard << "\n" << r.err;
  EXPECT_EQ(table_line(r.err, "00012"), "");

  for (int k : {12, 13, 22}) net.mend_station(k);
  const RunResult again = net.command("--out out --resume --slurm --wait", slurm.env());
  EXPECT_EQ(again.status, 0) << again.err;
  const std::vector<std::string> all = slurm.submissions();
  ASSERT_EQ(all.size(), 5u);
  EXPECT_EQ(all[3], "--parsable --array=3-4" + script + "10");
  EXPECT_EQ(all[4], "--parsable --array=3" + script + "20");

  // The same network run on this machine gives the same reports and summary.
  ASSERT_EQ(net.run("--shard-size 1", "local").status, 0);
  EXPECT_TRUE(files_of(net.dir.path() / "out" / "reports") ==
              files_of(net.dir.path() / "local" / "reports"));
  EXPECT_EQ(net.dir.read("out/summary.csv"), net.dir.read("local/summary.csv"));
}

TEST(NetworkFaults, JobArraysGiveTheTablesPicturesPeaksAndPageOfTheLocalRun) {
  // Station 7 does not read at first: its shard's task fails after writing
  // some tables and pictures, which its next task removes before it runs.
  GeneratedNetwork net(12, 7);
  FakeSlurm slurm(net, 1001);
  net.dir.write("fake/run_tasks", "");
  const RunResult r = net.run("--shard-size 4 --slurm --wait --csv --plot", "out", slurm.env());
  EXPECT_EQ(r.status, 1) << r.err;
  const std::string script = net.dir.read("out/tarven-network.sbatch");
  EXPECT_NE(script.find("summary.csv *.DFT peaks.csv index.html *.csv *.svg\n"), std::string::npos)
      << script;
  EXPECT_NE(script.find(" TARVEN.NL --summary summary.csv --overview '--csv' '--plot' <"),
            std::string::npos)
      << script;
  net.mend_station(7);
  const RunResult again = net.command("--out out --resume --slurm --wait", slurm.env());
  EXPECT_EQ(again.status, 0) << again.err;

  ASSERT_EQ(net.run("--shard-size 4 --csv --plot", "local").status, 0);
  EXPECT_TRUE(files_of(net.dir.path() / "out" / "reports") ==
              files_of(net.dir.path() / "local" / "reports"));
  for (const char* f : {"summary.csv", "peaks.csv", "index.html"})
    EXPECT_TRUE(net.dir.read(std::string("out/") + f) == net.dir.read(std::string("local/") + f))
        << f;
}

TEST(NetworkFaults, ADataFileNamedLikeAPictureOfItsShardKeepsItsLink) {
  // Station 1 (number 100007) of shard 1 reads a file named like a picture
  // its shard's run may write (station 0 is number 100000): a shard that
  // removes an earlier attempt's pictures before it runs would remove the
  // link too.
  const struct {
    const char* name;
    bool slurm;
    const char* options;
    const char* file;
  } kCases[] = {
      {"on this machine, PDF pictures", false, "--plot --plot-format pdf", "T0100000.pdf"},
      {"on Slurm, PNG pictures", true, "--plot --plot-format=png", "x.png"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    GeneratedNetwork net(6);
    fs::create_directories(net.dir.path() / "data" / "own");
    const std::string mine = "data/own/" + std::string(c.file);
    fs::rename(net.dir.path() / "data" / "S000001.DAT", net.dir.path() / mine);
    std::string files = net.dir.read("files.txt");
    net.dir.write("files.txt", files.replace(files.find("data/S000001.DAT"), 16, mine));
    FakeSlurm slurm(net, 1001);
    net.dir.write("fake/run_tasks", "");
    const std::string options = "--shard-size 6 " + std::string(c.options);
    const RunResult r =
        c.slurm ? net.run(options + " --slurm --wait", "out", slurm.env()) : net.run(options);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(fs::exists(net.dir.path() / mine));
    EXPECT_TRUE(fs::is_symlink(net.dir.path() / "out" / "shards" / "00001" / "D00002.DAT"));
    EXPECT_NE(net.dir.read("out/reports/T0100007.DFT").find("DATA SOURCE FILE IS  D00002.DAT"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace tarven::tests
