// A NetCDF source read in a process of its own.
//
// The child reads the grid's values and sends them through a pipe: a tag
// byte, 'D' and the values or 'E' and the ImportError's message.  The
// parent waits on the pipe and on a signalfd of SIGINT, SIGTERM and SIGHUP
// until the time limit, so that it stays interruptible whatever the
// library does, and builds the stations from the values itself.
#include "import/netcdf/netcdf_reader_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>

#include "import/netcdf/netcdf_limits.h"

namespace tarven::import {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// What the library may take to read a header and its metadata, beyond the
// values, and what reading the values may take beyond them.
constexpr std::uint64_t kHeaderAllowance = 1024 * kMiB;
constexpr std::uint64_t kValuesMargin = 512 * kMiB;

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

// The signals the import ends on, blocked and readable from a signalfd for
// the lifetime of the object.
class InterruptWatch {
 public:
  InterruptWatch() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kInterrupts) sigaddset(&set, s);
    sigprocmask(SIG_BLOCK, &set, &before_);
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ < 0) {
      const int err = errno;
      sigprocmask(SIG_SETMASK, &before_, nullptr);
      throw ImportError(std::string("cannot watch for interrupts: ") + std::strerror(err));
    }
  }
  ~InterruptWatch() {
    ::close(fd_);
    sigprocmask(SIG_SETMASK, &before_, nullptr);
  }
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;
  int fd() const { return fd_; }
  // The signal that came, or 0.
  int taken() const {
    signalfd_siginfo info{};
    return ::read(fd_, &info, sizeof info) == ssize_t(sizeof info) ? int(info.ssi_signo) : 0;
  }

 private:
  int fd_ = -1;
  sigset_t before_;
};

// Writes all n bytes to fd; false when the pipe is gone.
bool write_all(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t w = ::write(fd, p, n < (1u << 20) ? n : (1u << 20));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= std::size_t(w);
  }
  return true;
}

// The values as the child sends them.
class Message {
 public:
  void count(std::uint64_t n) { bytes(&n, sizeof n); }
  void text(const std::string& s) {
    count(s.size());
    bytes(s.data(), s.size());
  }
  template <class T>
  void values(const std::vector<T>& v) {
    count(v.size());
    bytes(v.data(), v.size() * sizeof(T));
  }
  void bytes(const void* p, std::size_t n) { out_.append(static_cast<const char*>(p), n); }
  const std::string& str() const { return out_; }

 private:
  std::string out_;
};

// The address space the child uses now (VmSize), in bytes.
std::uint64_t address_space_in_use() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * std::uint64_t(sysconf(_SC_PAGESIZE));
}

// Holds the child's address space to what it uses now and extra more.
void limit_address_space(std::uint64_t extra) {
  if (!kReaderMemoryLimited) return;
  rlimit r{};
  getrlimit(RLIMIT_AS, &r);
  const rlim_t wanted = rlim_t(address_space_in_use() + extra);
  r.rlim_cur = r.rlim_max == RLIM_INFINITY || wanted < r.rlim_max ? wanted : r.rlim_max;
  setrlimit(RLIMIT_AS, &r);
}

// What the test hook asks the child to do instead of reading, if anything.
void run_test_hook() {
  const char* hook = std::getenv("TARVEN_TEST_NETCDF_READER");
  if (hook == nullptr) return;
  const std::string h = hook;
  if (h == "hang") {
    std::fprintf(stderr, "tarven-import: test hook: reader process %d hangs\n", int(getpid()));
    for (;;) pause();
  }
  if (h == "crash") {
    std::signal(SIGSEGV, SIG_DFL);
    raise(SIGSEGV);
  }
  if (h == "allocate") {
    char* volatile p = new char[std::size_t(2) << 40];
    p[0] = 1;
  }
}

// The child: reads the file and sends what it read, or the error, to fd.
[[noreturn]] void reader_child(int fd, pid_t parent, const std::string& file,
                               const NetcdfOptions& options, std::uint64_t memory_limit) {
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(1);
  // SIGINT, SIGTERM and SIGHUP stay blocked: the parent ends the child.
  Message m;
  try {
    limit_address_space(kHeaderAllowance);
    run_test_hook();
    GridValues g = read_grid_values(file, options, [](std::uint64_t bytes) {
      limit_address_space(kHeaderAllowance + kValuesMargin + 2 * bytes);
    });
    m.bytes("D", 1);
    for (const std::string* s :
         {&g.variable, &g.units, &g.grid.latitude_name, &g.grid.longitude_name})
      m.text(*s);
    m.values(g.months);
    m.values(g.grid.latitude);
    m.values(g.grid.longitude);
    m.count(g.stations ? 1 : 0);
    if (g.stations) {
      const StationColumns& c = *g.stations;
      m.text(c.dimension);
      for (const std::vector<std::string>* texts : {&c.ids, &c.names}) {
        m.count(texts->size());
        for (const std::string& t : *texts) m.text(t);
      }
      m.values(c.latitude);
      m.values(c.longitude);
      m.values(c.elevation);
    }
    m.count(g.cells.size());
    if (write_all(fd, m.str().data(), m.str().size()))
      write_all(fd, g.cells.data(), g.cells.size() * sizeof(float));
    _exit(0);
  } catch (const ImportError& e) {
    m = Message();
    m.bytes("E", 1);
    m.text(e.what());
  } catch (const std::bad_alloc&) {
    m = Message();
    m.bytes("E", 1);
    m.text("file \"" + file + "\": reading it needs more memory than its sizes explain (" +
           std::to_string(memory_limit / kMiB) +
           " MiB may go to its values, TARVEN_IMPORT_MEMORY=MiB gives more); the file is "
           "damaged or holds what the NetCDF library cannot read");
  } catch (const std::exception& e) {
    m = Message();
    m.bytes("E", 1);
    m.text("file \"" + file + "\": cannot be read: " + e.what());
  }
  write_all(fd, m.str().data(), m.str().size());
  _exit(0);
}

// The parent's side of the pipe: reads what the child sends, until the
// time limit, and ends the child on an interrupt.
class ChildPipe {
 public:
  ChildPipe(int fd, const InterruptWatch& watch, std::string file, std::uint64_t seconds)
      : fd_(fd),
        watch_(watch),
        file_(std::move(file)),
        deadline_(std::chrono::steady_clock::now() + std::chrono::seconds(seconds)) {}

  // Reads n bytes into p; false when the pipe ends first.
  bool read(void* p, std::size_t n) {
    char* c = static_cast<char*>(p);
    while (n > 0) {
      wait();
      const ssize_t r = ::read(fd_, c, n);
      if (r == 0) return false;
      if (r < 0) {
        if (errno == EINTR || errno == EAGAIN) continue;
        throw ImportError("file \"" + file_ +
                          "\": cannot take the values of its reader: " + std::strerror(errno));
      }
      c += r;
      n -= std::size_t(r);
    }
    return true;
  }
  std::uint64_t count() {
    std::uint64_t n = 0;
    if (!read(&n, sizeof n)) ended_early();
    return n;
  }
  std::string text(std::uint64_t most) {
    const std::uint64_t n = count();
    if (n > most) damaged();
    std::string s(n, '\0');
    if (!read(s.data(), n)) ended_early();
    return s;
  }
  template <class T>
  std::vector<T> values(std::uint64_t most) {
    const std::uint64_t n = count();
    if (n > most / sizeof(T)) damaged();
    std::vector<T> v(n);
    if (!read(v.data(), n * sizeof(T))) ended_early();
    return v;
  }
  // The pipe ended before the child had sent it all: how the child ended
  // tells why.
  [[noreturn]] void ended_early() { throw Ended{}; }
  [[noreturn]] void damaged() {
    throw ImportError("file \"" + file_ + "\": its reader process sent values that do not fit");
  }

  struct Ended {};
  struct Interrupted {
    int signal;
  };
  struct TimedOut {};

 private:
  // Waits until the pipe can be read, an interrupt comes or time is up.
  void wait() {
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline_ - std::chrono::steady_clock::now());
      if (left.count() <= 0) throw TimedOut{};
      pollfd p[2] = {{fd_, POLLIN, 0}, {watch_.fd(), POLLIN, 0}};
      const int n = ::poll(p, 2, int(std::min<long long>(left.count(), 60000)));
      if (n < 0 && errno == EINTR) continue;
      if (p[1].revents & POLLIN) {
        if (const int s = watch_.taken()) throw Interrupted{s};
      }
      if (p[0].revents) return;
    }
  }

  int fd_;
  const InterruptWatch& watch_;
  std::string file_;
  std::chrono::steady_clock::time_point deadline_;
};

// The stations of the station form as the child sends them: the station
// dimension's name, the identifiers, the names, the positions and the
// elevations, the same number of each.
StationColumns station_columns(ChildPipe& in, std::uint64_t memory) {
  StationColumns c;
  c.dimension = in.text(1 << 20);
  std::uint64_t bytes = 0;
  for (std::vector<std::string>* texts : {&c.ids, &c.names}) {
    const std::uint64_t n = in.count();
    if (n > memory / sizeof(std::string)) in.damaged();
    texts->resize(n);
    for (std::string& t : *texts) {
      t = in.text(1 << 20);
      if ((bytes += t.size()) > memory) in.damaged();
    }
  }
  c.latitude = in.values<double>(memory);
  c.longitude = in.values<double>(memory);
  c.elevation = in.values<double>(memory);
  const std::size_t n = c.latitude.size();
  if (c.longitude.size() != n || c.elevation.size() != n || c.ids.size() != n ||
      c.names.size() != n)
    in.damaged();
  return c;
}

// The reason a child that sent nothing whole ended, for the message.
std::string child_end(int status) {
  if (WIFSIGNALED(status)) {
    const int s = WTERMSIG(status);
    if (s == SIGKILL)
      return "its reader process was killed (SIGKILL; the system may have run out of memory)";
    return std::string("the NetCDF library crashed reading it (") + strsignal(s) +
           "); the file is damaged or holds what the library cannot read";
  }
  return "its reader process failed (exit status " + std::to_string(WEXITSTATUS(status)) + ")";
}

// The reader process: killed and collected with the object unless it was
// collected before.
class ReaderChild {
 public:
  explicit ReaderChild(pid_t pid) : pid_(pid) {}
  ~ReaderChild() {
    if (pid_ < 0) return;
    kill(pid_, SIGKILL);
    wait();
  }
  ReaderChild(const ReaderChild&) = delete;
  ReaderChild& operator=(const ReaderChild&) = delete;
  // Waits for the child to end; its wait status.
  int wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
  }

 private:
  pid_t pid_;
};

}  // namespace

SourceSet read_netcdf_in_reader_process(const std::string& file, const NetcdfOptions& options) {
  const std::uint64_t memory = reader_memory_limit();
  struct stat st {};
  const std::uint64_t seconds =
      reader_time_limit(::stat(file.c_str(), &st) == 0 ? std::uint64_t(st.st_size) : 0);
  InterruptWatch watch;
  if (const int s = watch.taken())
    throw ImportError(std::string("interrupted by SIG") + sigabbrev_np(s) + " before reading \"" +
                      file + "\"; no folder was written");
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw ImportError("file \"" + file +
                      "\": cannot make the pipe of its reader process: " + std::strerror(errno));
  std::fflush(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int err = errno;
    ::close(fds[0]);
    ::close(fds[1]);
    throw ImportError("file \"" + file +
                      "\": cannot start its reader process: " + std::strerror(err));
  }
  if (pid == 0) {
    ::close(fds[0]);
    reader_child(fds[1], parent, file, options, memory);
  }
  ReaderChild child(pid);
  ::close(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
  struct FdCloser {
    int fd;
    ~FdCloser() { ::close(fd); }
  } closer{fds[0]};
  ChildPipe in(fds[0], watch, file, seconds);
  try {
    char tag = 0;
    if (!in.read(&tag, 1)) in.ended_early();
    if (tag == 'E') {
      const std::string message = in.text(1 << 20);
      child.wait();
      throw ImportError(message);
    }
    if (tag != 'D') in.damaged();
    GridValues g;
    g.file = file;
    for (std::string* s : {&g.variable, &g.units, &g.grid.latitude_name, &g.grid.longitude_name})
      *s = in.text(1 << 20);
    g.months = in.values<YearMonth>(memory);
    g.grid.latitude = in.values<double>(memory);
    g.grid.longitude = in.values<double>(memory);
    const std::uint64_t form = in.count();
    if (form > 1) in.damaged();
    if (form == 1) g.stations = station_columns(in, memory);
    std::size_t cells = 0;
    if (g.stations ? __builtin_mul_overflow(g.months.size(), g.stations->latitude.size(), &cells)
                   : __builtin_mul_overflow(g.months.size(), g.grid.latitude.size(), &cells) ||
                         __builtin_mul_overflow(cells, g.grid.longitude.size(), &cells))
      in.damaged();
    if (in.count() != cells) in.damaged();
    for (const YearMonth& m : g.months)
      if (m.month < 1 || m.month > 12) in.damaged();
    if (cells > memory / sizeof(float)) in.damaged();
    g.cells.resize(cells);
    if (!in.read(g.cells.data(), cells * sizeof(float))) in.ended_early();
    const int status = child.wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
      throw ImportError("file \"" + file + "\": " + child_end(status));
    return source_stations(g);
  } catch (const ChildPipe::Ended&) {
    throw ImportError("file \"" + file + "\": " + child_end(child.wait()));
  } catch (const ChildPipe::Interrupted& i) {
    throw ImportError(std::string("interrupted by SIG") + sigabbrev_np(i.signal) +
                      " while reading \"" + file + "\"; no folder was written");
  } catch (const ChildPipe::TimedOut&) {
    throw ImportError("file \"" + file + "\": not read within " + std::to_string(seconds) +
                      " s; the NetCDF library may be caught in a loop on a damaged file "
                      "(TARVEN_IMPORT_SECONDS=N gives it longer)");
  }
}

}  // namespace tarven::import
