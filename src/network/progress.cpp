// The progress of the local shards and the table of the failed ones.
#include "network/progress.h"

#include <unistd.h>

#include <cstdio>
#include <string>

#include "network/first_error.h"
#include "network/shard_folders.h"
#include "network/text_files.h"

namespace tarven::network {
namespace {

// A time left, in seconds or minutes.
std::string duration(double seconds) {
  char buf[32];
  if (seconds < 120)
    std::snprintf(buf, sizeof buf, "%.0f s", seconds);
  else
    std::snprintf(buf, sizeof buf, "%.0f min", seconds / 60);
  return buf;
}

// What went wrong with a shard that is not done: why this run could not
// start it, else the first error of its trails, else why the end of its run
// could not be recorded, else its exit status.
std::string first_error(const Shard& s) {
  if (!s.failure.empty()) return s.failure;
  const std::string line =
      first_error_line(read_file(s.dir / "console.txt"), read_file(s.dir / "stderr.txt"), s.links);
  if (!line.empty()) return line;
  if (!s.unrecorded.empty()) return s.unrecorded;
  int status = recorded_status(s);
  if (status < 0) return "not finished";
  if (status == 0) return "a report or a summary row is missing";
  return "exit status " + std::to_string(status);
}

}  // namespace

ShardProgress::ShardProgress(const std::vector<Shard*>& todo)
    : tty_(isatty(2)), total_(todo.size()) {
  for (Shard* s : todo) stations_total_ += s->count;
  start_ = std::chrono::steady_clock::now();
}

void ShardProgress::shard_finished(const Shard& s, int code, double seconds) {
  ++finished_;
  stations_done_ += s.count;
  double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  double rate = elapsed > 0 ? stations_done_ / elapsed : 0;
  if (tty_) {
    double left = rate > 0 ? (stations_total_ - stations_done_) / rate : 0;
    std::fprintf(stderr, "\r%zu/%zu shards, %.1f stations/s, %s left    ", finished_, total_, rate,
                 duration(left).c_str());
  } else if (code < 0) {
    std::fprintf(stderr, "shard %s: %zu stations, not finished, %.1f s\n",
                 shard_name(s.number).c_str(), s.count, seconds);
  } else {
    std::fprintf(stderr, "shard %s: %zu stations, exit status %d, %.1f s\n",
                 shard_name(s.number).c_str(), s.count, code, seconds);
  }
}

void ShardProgress::shard_not_started(const Shard& s) {
  if (tty_) {
    shard_finished(s, -1, 0);
  } else {
    std::fprintf(stderr, "shard %s: %zu stations, not started: %s\n", shard_name(s.number).c_str(),
                 s.count, s.failure.c_str());
  }
}

void ShardProgress::finish() {
  if (tty_ && total_) std::fputs("\n", stderr);
}

std::size_t print_failure_table(const Plan& p) {
  std::size_t failed = 0;
  for (const Shard& s : p.shards) {
    if (s.done) continue;
    if (failed++ == 0)
      std::fprintf(stderr, "\nfailed shards:\n%-7s %-8s %-60s %s\n", "shard", "stations",
                   "first error", "folder");
    std::fprintf(stderr, "%-7s %-8zu %-60s %s\n", shard_name(s.number).c_str(), s.count,
                 first_error(s).c_str(), s.dir.string().c_str());
  }
  return failed;
}

}  // namespace tarven::network
