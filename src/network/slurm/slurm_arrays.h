// The shards of a Slurm submission as job arrays: index ranges (1-1000,
// 3,7-9) within the cluster's MaxArraySize, several arrays when the shards
// do not fit in one, each with the offset that its task ids add up to the
// shard numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tarven::network {

// One job array: its --array index list and the offset that the batch
// script adds to the task id to get the shard number.
struct ArraySubmission {
  std::string indices;  // "1-1000", "3,7-9"
  int offset = 0;
  std::size_t shards = 0;  // how many tasks it has
};

// The largest length of an --array index list given to sbatch.
inline constexpr std::size_t kMaxArrayListChars = 1000;

// The MaxArraySize of the cluster from the output of `scontrol show config`
// (task ids from 0 to MaxArraySize - 1); 1001, Slurm's default, when the
// output does not name it; max_array_tasks + 1 when its SchedulerParameters
// allow fewer tasks an array (max_array_tasks=M) than that.
int max_array_size(const std::string& scontrol_config);

// The index ranges of ascending numbers: runs of consecutive numbers as
// "a-b", others alone, joined by commas ("3,7-9").
std::string index_ranges(const std::vector<int>& ascending);

// The job arrays for the given shard numbers (ascending): the shards cut
// into blocks of MaxArraySize - 1 (offsets 0, MaxArraySize - 1, ...), each
// block's task ids 1 up as ranges, a block's list split where it would be
// longer than max_chars.
std::vector<ArraySubmission> array_submissions(const std::vector<int>& shards, int max_array_size,
                                               std::size_t max_chars = kMaxArrayListChars);

}  // namespace tarven::network
