// What the network tells on standard error while the shards run and after:
// the progress of the local shards and the table of the failed ones.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <vector>

#include "network/plan/plan.h"

namespace tarven::network {

// The progress of the shards run on this machine: on a terminal one line,
// rewritten as shards end, with the shards finished, the rate and the time
// left; elsewhere one line per shard that ends.  A shard counts as finished
// once its run has ended with a recorded exit status; one that ends without
// (stopped, or its status not recorded) or does not start is no more work
// of this command, and not finished.
class ShardProgress {
 public:
  // Starts the count for the shards about to run, told on the standard
  // error stream (as a terminal's line when it is one).
  explicit ShardProgress(const std::vector<Shard*>& todo);

  // The same, told on out, as a terminal's line when tty is true.
  ShardProgress(const std::vector<Shard*>& todo, std::FILE* out, bool tty);

  // Tells of a shard that ended with exit status code after seconds (code
  // -1: it ended without one, for the reason in its unrecorded when known).
  void shard_finished(const Shard& s, int code, double seconds);

  // Tells of a shard that could not start, for the reason in its failure.
  void shard_not_started(const Shard& s);

  // Ends the rewritten line on a terminal.
  void finish();

 private:
  // Rewrites the terminal's line.
  void show_line();

  std::FILE* out_;
  bool tty_;
  std::size_t total_, finished_ = 0, stations_done_ = 0, stations_total_ = 0;
  std::chrono::steady_clock::time_point start_;
};

// Prints the table of the shards not done, with the first error of each;
// returns their number.
std::size_t print_failure_table(const Plan& p);

}  // namespace tarven::network
