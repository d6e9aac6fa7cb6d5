// Files that appear under their names only when complete.
#include "base/new_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace tarven {
namespace {

// The temporary files a signal removes: a fixed table of paths, filled
// before an entry is marked used, read by the handler with nothing but
// unlink.
constexpr int kSlots = 64;
constexpr std::size_t kPathBytes = 4096;
// The buffer of a file's stream.
constexpr std::size_t kWriteBlock = std::size_t(1) << 18;
char pending_path[kSlots][kPathBytes];
volatile std::sig_atomic_t pending_used[kSlots];

// Enters path in the table; -1 when it is full or the path too long.
int enter_pending(const std::string& path) {
  if (path.size() >= kPathBytes) return -1;
  for (int k = 0; k < kSlots; ++k) {
    if (pending_used[k]) continue;
    std::memcpy(pending_path[k], path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pending_used[k] = 1;
    return k;
  }
  return -1;
}

// Takes the entry out of the table.
void leave_pending(int slot) {
  if (slot >= 0) pending_used[slot] = 0;
}

// The signal handler: removes the temporary files, says so, ends the run.
extern "C" void on_interrupt(int signal) {
  for (int k = 0; k < kSlots; ++k)
    if (pending_used[k]) ::unlink(pending_path[k]);
  const char* name = signal == SIGINT ? "SIGINT" : signal == SIGTERM ? "SIGTERM" : "SIGHUP";
  const char* parts[] = {"tarven: interrupted by ", name,
                         "; unfinished files removed\r\nExecution terminated : 0\r\n"};
  for (const char* p : parts) {
    ssize_t ignored = ::write(2, p, std::strlen(p));
    (void)ignored;
  }
  ::_exit(1);
}

}  // namespace

PendingFile::~PendingFile() {
  if (stream_) discard();
}

bool PendingFile::start(const std::string& name) {
  struct stat st {};
  if (name.empty()) {
    errno = ENOENT;
    return false;
  }
  if (::lstat(name.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  name_ = name;
  temporary_ = name + ".incomplete-" + std::to_string(::getpid());
  // Block the signals while the file and its table entry come into being,
  // so that an interrupt finds either neither or both.
  sigset_t block, old;
  sigemptyset(&block);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&block, s);
  sigprocmask(SIG_BLOCK, &block, &old);
  const int fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  int err = errno;
  if (fd >= 0) {
    stream_ = ::fdopen(fd, "wb");
    err = errno;
    if (stream_ == nullptr) {
      ::close(fd);
      ::unlink(temporary_.c_str());
    } else {
      // Reports run to megabytes: written in large blocks, not a page at
      // a time.
      buffer_.reset(new char[kWriteBlock]);
      std::setvbuf(stream_, buffer_.get(), _IOFBF, kWriteBlock);
      slot_ = enter_pending(temporary_);
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = err;
  return stream_ != nullptr;
}

bool PendingFile::finish(std::string& why) {
  bool failed = std::ferror(stream_) != 0;
  errno = 0;
  failed = std::fclose(stream_) != 0 || failed;
  const int err = errno;
  buffer_.reset();
  stream_ = nullptr;
  if (failed) {
    why = err ? std::strerror(err) : "an output error";
  } else if (::link(temporary_.c_str(), name_.c_str()) != 0) {
    // link never replaces a file; a file system without links gets the
    // rename that refuses a taken name.
    const int link_err = errno;
    if (link_err == EEXIST ||
        ::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, name_.c_str(), RENAME_NOREPLACE) != 0) {
      failed = true;
      why = link_err == EEXIST ? "a file of that name has appeared (it is left as it is)"
                               : std::strerror(errno);
    }
  }
  ::unlink(temporary_.c_str());
  leave_pending(slot_);
  slot_ = -1;
  return !failed;
}

void PendingFile::discard() {
  if (stream_) std::fclose(stream_);
  stream_ = nullptr;
  buffer_.reset();
  ::unlink(temporary_.c_str());
  leave_pending(slot_);
  slot_ = -1;
}

void remove_pending_files_on_interrupt() {
  struct sigaction action {};
  action.sa_handler = on_interrupt;
  sigemptyset(&action.sa_mask);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&action.sa_mask, s);
  for (int s : {SIGINT, SIGTERM, SIGHUP}) sigaction(s, &action, nullptr);
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace tarven
