// The locks of a network's folders.
#include "network/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <sstream>

#include "network/files/stop_signals.h"
#include "network/files/text_files.h"

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

// This process as a lock holder: its pid, host and the time it took the lock.
std::string holder_record() {
  char host[256] = "unknown";
  ::gethostname(host, sizeof host - 1);
  char when[64] = "";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S %z", &local);
  return "pid=" + std::to_string(::getpid()) + "\nhost=" + host + "\nstarted=" + when + "\n";
}

// Creates the file p exclusively, locks it and records this process in it
// (as far as the disk takes the record: a full disk leaves it empty); its
// descriptor, or -1 with errno set.
int create_locked(const std::string& p) {
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int err = errno;
    ::close(fd);
    ::unlink(p.c_str());
    errno = err;
    return -1;
  }
  record_holder(fd);
  return fd;
}

// True when fd is the file that path names now.
bool still_named(int fd, const fs::path& path) {
  struct stat a {
  }, b{};
  return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
         a.st_ino == b.st_ino;
}

}  // namespace

std::string holder_text(int fd) {
  std::string text;
  char buf[1024];
  ssize_t n = ::pread(fd, buf, sizeof buf, 0);
  if (n > 0) text.assign(buf, std::size_t(n));
  std::istringstream in(text);
  std::string line, pid, host, started;
  while (std::getline(in, line)) {
    if (line.rfind("pid=", 0) == 0) pid = line.substr(4);
    if (line.rfind("host=", 0) == 0) host = line.substr(5);
    if (line.rfind("started=", 0) == 0) started = line.substr(8);
  }
  if (pid.empty()) return "a process that has not recorded itself yet";
  return "pid " + pid + " on host " + host + ", started " + started;
}

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

bool FolderLock::take(const fs::path& dir, std::string& why) {
  file_ = dir / ".lock";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const int fd = ::open(file_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
      // No lock file yet: a locked one of our own, linked to the name
      // unless another process made one first.
      const std::string tmp = temporary_name(file_);
      const int mine = create_locked(tmp);
      if (mine < 0) {
        why = "cannot make the lock file \"" + file_.string() + "\": " + system_reason(errno);
        return false;
      }
      const int linked = ::link(tmp.c_str(), file_.c_str()) == 0 ? 0 : errno;
      ::unlink(tmp.c_str());
      if (linked == 0) {
        fd_ = mine;
        return true;
      }
      ::close(mine);
      // Taken by another meanwhile; or our file removed by the holder's
      // clean-up before it was locked: look again.
      if (linked == EEXIST || linked == ENOENT) continue;
      why = "cannot make the lock file \"" + file_.string() + "\": " + system_reason(linked);
      return false;
    }
    if (fd < 0) {
      why = "cannot open the lock file \"" + file_.string() + "\": " + system_reason(errno);
      return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int err = errno;
      if (err == EWOULDBLOCK) {
        why = "the folder \"" + dir.string() + "\" is in use by another tarven-network (" +
              holder_text(fd) + "); run this again when it has ended";
      } else {
        why = "cannot lock \"" + file_.string() + "\": " + system_reason(err);
      }
      ::close(fd);
      return false;
    }
    if (!still_named(fd, file_)) {  // replaced by its holder meanwhile
      ::close(fd);
      continue;
    }
    // Ours: a new lock file that records this process takes the name in
    // one step, locked before it has it.
    const std::string tmp = temporary_name(file_);
    const int mine = create_locked(tmp);
    if (mine < 0 || ::rename(tmp.c_str(), file_.c_str()) != 0) {
      why = "cannot write the lock file \"" + file_.string() + "\": " + system_reason(errno);
      if (mine >= 0) ::close(mine), ::unlink(tmp.c_str());
      ::close(fd);
      return false;
    }
    ::close(fd);
    fd_ = mine;
    return true;
  }
  why = "cannot lock \"" + file_.string() + "\": it keeps being replaced";
  return false;
}

void FolderLock::release_and_remove() {
  if (fd_ < 0) return;
  ::unlink(file_.c_str());
  ::close(fd_);
  fd_ = -1;
}

int lock_shard_run(const fs::path& shard_dir, std::string& why) {
  const fs::path p = shard_dir / kRunnerPidFile;
  if (!remove_entry(p, why)) {
    why = "cannot remove \"" + std::string(kRunnerPidFile) + "\" of an earlier run: " + why;
    return -1;
  }
  const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    why = "cannot create file \"" + std::string(kRunnerPidFile) + "\": " + system_reason(errno);
    if (fd >= 0) ::close(fd);
    return -1;
  }
  return fd;
}

void record_holder(int fd) {
  const std::string rec = holder_record();
  if (::ftruncate(fd, 0) != 0) return;
  if (::pwrite(fd, rec.data(), rec.size(), 0) != ssize_t(rec.size()) || ::fsync(fd) != 0) {
    // A record that is not whole is none.
    if (::ftruncate(fd, 0) != 0) return;
  }
}

std::optional<std::string> shard_run_holder(const fs::path& shard_dir) {
  const int fd = ::open((shard_dir / kRunnerPidFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> holder;
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) holder = holder_text(fd);
  ::close(fd);
  return holder;
}

bool locked_by_another(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return held;
}

bool wait_for_shard_run(const fs::path& shard_dir) {
  const int fd = ::open((shard_dir / kRunnerPidFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return true;
  bool free = false;
  while (!(free = ::flock(fd, LOCK_EX | LOCK_NB) == 0) && errno == EWOULDBLOCK)
    if (!pause_unless_stopped(50)) break;
  ::close(fd);
  return free || stop_signal() == 0;
}

}  // namespace tarven::network
