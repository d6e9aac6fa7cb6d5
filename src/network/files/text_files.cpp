// The files of the network's folders, written whole or not at all.
#include "network/files/text_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace tarven::network {
namespace {

namespace fs = std::filesystem;

// The message of a file that cannot be written: its name and the reason.
[[noreturn]] void cannot(const char* what, const fs::path& p, int err) {
  throw WriteError(std::string("cannot ") + what + " \"" + p.string() +
                   "\": " + system_reason(err));
}

// Writes all of text to fd; the error number of a failed write, else 0.
int write_all(int fd, std::string_view text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return EIO;
    done += std::size_t(n);
  }
  return 0;
}

}  // namespace

std::string system_reason(int err) { return std::strerror(err); }

std::string temporary_name(const fs::path& p) {
  static std::atomic<unsigned> serial{0};
  return p.string() + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
}

void write_file(const fs::path& p, std::string_view text, mode_t mode) {
  const std::string tmp = temporary_name(p);
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
  if (fd < 0) cannot("write file", p, errno);
  int err = write_all(fd, text);
  struct stat st {};
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (err == 0 && ::fstat(fd, &st) != 0) err = errno;
  if (err == 0 && std::uintmax_t(st.st_size) != text.size()) err = EIO;
  if (err == 0 && mode != 0666 && ::fchmod(fd, mode) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && ::rename(tmp.c_str(), p.c_str()) != 0) err = errno;
  if (err == 0) return;
  ::unlink(tmp.c_str());
  cannot("write file", p, err);
}

bool write_file_if_changed(const fs::path& p, std::string_view text) {
  std::string now, why;
  if (read_whole(p, now, why) && now == text) return false;
  write_file(p, text);
  return true;
}

void write_link(const fs::path& p, const std::string& target) {
  char buf[4096];
  const ssize_t n = ::readlink(p.c_str(), buf, sizeof buf);
  if (n >= 0 && std::string_view(buf, std::size_t(n)) == target) return;
  const std::string tmp = temporary_name(p);
  if (::symlink(target.c_str(), tmp.c_str()) != 0) cannot("make the link", p, errno);
  if (::rename(tmp.c_str(), p.c_str()) != 0) {
    const int err = errno;
    ::unlink(tmp.c_str());
    cannot("make the link", p, err);
  }
}

void make_folder(const fs::path& p) {
  if (::mkdir(p.c_str(), 0777) == 0) return;
  const int err = errno;
  struct stat st {};
  if (err == EEXIST && ::lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  cannot("make the folder", p, err == EEXIST ? ENOTDIR : err);
}

bool read_whole(const fs::path& p, std::string& text, std::string& why) {
  const int fd = ::open(p.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    why = system_reason(err);
    errno = err;
    return false;
  }
  text.clear();
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      why = system_reason(errno);
      ::close(fd);
      return false;
    }
    if (n == 0) break;
    text.append(buf, std::size_t(n));
  }
  ::close(fd);
  return true;
}

std::string read_file(const fs::path& p) {
  std::string text, why;
  return read_whole(p, text, why) ? text : std::string();
}

bool remove_entry(const fs::path& p, std::string& why) {
  if (::unlink(p.c_str()) == 0 || errno == ENOENT) return true;
  int err = errno;
  if ((err == EISDIR || err == EPERM) && ::rmdir(p.c_str()) == 0) return true;
  if (err == EISDIR || err == EPERM) err = errno;
  why = system_reason(err);
  return false;
}

}  // namespace tarven::network
