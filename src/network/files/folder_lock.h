// The locks of a network's folders: DIR/.lock, held by the driver that
// works on DIR for as long as it does, and the pid file of a shard's run,
// held by the process that runs the shard.  Both are flock locks, which the
// system releases when their holder ends however it ends.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tarven::network {

// Who holds a lock: "pid 4711 on host node1, started 2026-03-05 14:07:00
// +0100", as written into the lock file by its holder.
std::string holder_text(int fd);

// The lock of the output folder, held for the life of the object.
class FolderLock {
 public:
  FolderLock() = default;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

  // Takes the lock of the folder dir through dir/.lock, recording this
  // process as its holder; false with the reason in why when another
  // process holds it (why names the holder) or the lock file cannot be made.
  bool take(const std::filesystem::path& dir, std::string& why);

  // The descriptor that holds the lock (-1 when none), for a child process
  // to close.
  int fd() const { return fd_; }

  // Releases the lock and removes the lock file, for a folder that is to be
  // removed again.
  void release_and_remove();

 private:
  std::filesystem::path file_;
  int fd_ = -1;
};

// Creates the pid file of a shard's run, shard_dir/runner.pid, anew and
// locks it; returns its descriptor (closed on exec), or -1 with the reason
// in why.
int lock_shard_run(const std::filesystem::path& shard_dir, std::string& why);

// Writes this process as the holder into the locked file fd; a record the
// disk does not take whole is left out (the lock holds all the same).
void record_holder(int fd);

// The holder of a shard's pid file while a process holds its lock; nothing
// when no process runs the shard.
std::optional<std::string> shard_run_holder(const std::filesystem::path& shard_dir);

// Waits until no process holds the lock of a shard's pid file; false when a
// stop signal came first.
bool wait_for_shard_run(const std::filesystem::path& shard_dir);

// True when another process holds the flock lock of the file path.
bool locked_by_another(const std::string& path);

// The name of a shard's pid file.
inline constexpr const char* kRunnerPidFile = "runner.pid";

}  // namespace tarven::network
