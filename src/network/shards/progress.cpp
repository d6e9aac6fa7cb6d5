// The progress of the local shards and the table of the failed ones.
#include "network/shards/progress.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "network/files/text_files.h"
#include "network/shards/first_error.h"
#include "network/shards/shard_folders.h"
#include "run/input_finding.h"

namespace tarven::network {
namespace {

// A time left, in whole seconds or minutes, rounded up: never 0 while
// some is left.
std::string duration(double seconds) {
  char buf[32];
  if (seconds < 120)
    std::snprintf(buf, sizeof buf, "%.0f s", std::ceil(seconds));
  else
    std::snprintf(buf, sizeof buf, "%.0f min", std::ceil(seconds / 60));
  return buf;
}

// A count of stations: "1 station", "10 stations".
std::string stations_text(std::size_t n) { return counted(n, "station"); }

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
    : ShardProgress(todo, stderr, isatty(2)) {}

ShardProgress::ShardProgress(const std::vector<Shard*>& todo, std::FILE* out, bool tty)
    : out_(out), tty_(tty), total_(todo.size()) {
  for (Shard* s : todo) stations_total_ += s->count;
  start_ = std::chrono::steady_clock::now();
}

void ShardProgress::show_line() {
  const double elapsed =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double rate = elapsed > 0 ? stations_done_ / elapsed : 0;
  const std::size_t ahead = stations_total_ - stations_done_;
  const std::string left = ahead == 0 ? "0 s left"
                           : rate > 0 ? duration(ahead / rate) + " left"
                                      : "time left not known yet";
  std::fprintf(out_, "\r%zu/%zu shards, %.1f stations/s, %s    ", finished_, total_, rate,
               left.c_str());
}

void ShardProgress::shard_finished(const Shard& s, int code, double seconds) {
  if (code >= 0) {
    ++finished_;
    stations_done_ += s.count;
  } else {
    stations_total_ -= s.count;
  }
  if (tty_) {
    show_line();
  } else if (code < 0) {
    const std::string why = s.unrecorded.empty() ? "" : " (" + s.unrecorded + ")";
    std::fprintf(out_, "shard %s: %s, not finished%s, %.1f s\n", shard_name(s.number).c_str(),
                 stations_text(s.count).c_str(), why.c_str(), seconds);
  } else {
    std::fprintf(out_, "shard %s: %s, exit status %d, %.1f s\n", shard_name(s.number).c_str(),
                 stations_text(s.count).c_str(), code, seconds);
  }
}

void ShardProgress::shard_not_started(const Shard& s) {
  if (tty_) {
    stations_total_ -= s.count;
    show_line();
  } else {
    std::fprintf(out_, "shard %s: %s, not started: %s\n", shard_name(s.number).c_str(),
                 stations_text(s.count).c_str(), s.failure.c_str());
  }
}

void ShardProgress::finish() {
  if (tty_ && total_) std::fputs("\n", out_);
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
