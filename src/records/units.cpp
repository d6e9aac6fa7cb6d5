// The unit table: files connected to unit numbers, and the console.
#include "records/units.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "base/new_file.h"
#include "base/run_stop.h"
#include "records/fields.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "records/record_rows.h"
#include "records/statements.h"

namespace tarven {
namespace {

// A file connected to a unit: read whole when opened old, or written record
// by record when created new.
struct FileUnit : RecordSource, RecordSink {
  std::string name;
  bool input = true;
  std::string data;  // input: the whole file
  std::size_t pos = 0;
  int records = 0;
  bool ended = false;
  PendingFile pending;  // output: the file under its temporary name
  std::FILE* out = nullptr;
  std::string out_line;  // output: the record being written with its line end

  bool next(std::string_view& rec) override {
    if (ended || pos >= data.size() || data[pos] == '\x1a') {
      ended = true;
      return false;
    }
    std::size_t nl = data.find('\n', pos);
    std::size_t end = nl == std::string::npos ? data.size() : nl;
    rec = std::string_view(data).substr(pos, end - pos);
    if (!rec.empty() && rec.back() == '\r') rec.remove_suffix(1);
    pos = nl == std::string::npos ? data.size() : nl + 1;
    ++records;
    return true;
  }
  int record_number() const override { return records; }
  std::string describe() const override { return "file \"" + name + "\""; }

  // One record and its line end, handed to the stream in one write.
  void record(std::string_view rec) override {
    out_line.assign(rec);
    out_line += "\r\n";
    std::fwrite(out_line.data(), 1, out_line.size(), out);
    ++records;
  }
};

// The console: records framed by their carriage-control character, line
// input from standard input.  A write that fails stops the run with an
// error; nothing more is written to it then.
struct Console : RecordSource, RecordSink {
  std::FILE* out = stdout;
  std::FILE* in = stdin;
  bool open = false;
  int records = 0;
  int lost = 0;          // the error of the first write that failed, 0 while none has
  std::string line;      // the line last read
  std::string out_line;  // the record being written with its line break

  // Why the console cannot be written.
  std::string lost_reason() const {
    return "cannot write the console (standard output): " + std::string(std::strerror(lost));
  }
  // Keeps the error of a failed write; true when the stream has failed.
  bool failed() {
    if (lost == 0 && std::ferror(out)) lost = errno != 0 ? errno : EIO;
    return lost != 0;
  }
  // Stops the run when a write to the stream has failed.
  void check_written() {
    if (failed()) fail(lost_reason());
  }

  void record(std::string_view rec) override {
    const char* pre = "\r\n";
    if (!rec.empty()) {
      switch (rec[0]) {
        case '0': pre = "\r\n\r\n"; break;
        case '1': pre = "\f\r"; break;
        case '+': pre = "\r"; break;
        default: break;
      }
      rec.remove_prefix(1);
    }
    if (lost != 0) return;
    // The line break before the record and the record in one write.
    out_line.assign(pre);
    out_line += rec;
    errno = 0;
    std::fwrite(out_line.data(), 1, out_line.size(), out);
    open = true;
    check_written();
  }
  bool next(std::string_view& rec) override {
    errno = 0;
    std::fflush(out);
    check_written();
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(in)) != EOF) {
      any = true;
      if (c == '\n') break;
      line.push_back(char(c));
    }
    if (!any) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    rec = line;
    ++records;
    return true;
  }
  int record_number() const override { return records; }
  std::string describe() const override { return "the console (standard input)"; }
};

Console& console() {
  static Console c;
  return c;
}

// The diversion of the calling thread's console writes; null for none.
thread_local ConsoleDiversion* diversion = nullptr;

std::map<INT, std::unique_ptr<FileUnit>>& units() {
  static std::map<INT, std::unique_ptr<FileUnit>> u;
  return u;
}

FileUnit& unit_for(INT unit, bool input) {
  auto it = units().find(unit);
  if (it == units().end()) fail("unit " + std::to_string(unit) + " is not connected to a file");
  if (it->second->input != input)
    fail("unit " + std::to_string(unit) + " (" + it->second->describe() + ") is not open for " +
         (input ? "reading" : "writing"));
  return *it->second;
}

// A file name without its trailing blanks.
std::string file_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// The most bytes an input file may hold: far beyond any file of a run, and
// a bound for names of devices without an end such as /dev/zero.
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;

// The whole content of the file at path; a file that cannot be opened or
// read, or that holds more than kMaxFileBytes, is a run-time error.
std::string read_whole(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    int err = errno;
    fail("cannot open file \"" + path + "\" for reading: " + std::strerror(err));
  }
  std::string data;
  char buf[1 << 16];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
    data.append(buf, n);
    if (data.size() > kMaxFileBytes) {
      std::fclose(f);
      fail("cannot read file \"" + path + "\": it holds more than " +
           std::to_string(kMaxFileBytes >> 20) + " MiB");
    }
  }
  if (std::ferror(f)) {
    int err = errno;
    std::fclose(f);
    fail("cannot read file \"" + path + "\": " + std::strerror(err));
  }
  std::fclose(f);
  return data;
}

}  // namespace

void write(INT unit, const Layout& layout, std::initializer_list<Item> items) {
  if (unit == CONSOLE) {
    if (diversion != nullptr) return;
    write_statement(layout, items, console());
  } else {
    write_statement(layout, items, unit_for(unit, false));
  }
}

// Each record goes to the unit as a write statement's would, one stream
// write apiece, so that a failing stream fails as it would for the writes.
void write_block(INT unit, const RecordBlock& block) {
  if (unit == CONSOLE && diversion != nullptr) return;
  RecordSink& sink = unit == CONSOLE ? static_cast<RecordSink&>(console()) : unit_for(unit, false);
  for (std::size_t k = 0; k < block.size(); ++k) sink.record(block.record(k));
}

void free_write(std::initializer_list<Item> items) {
  if (diversion != nullptr) {
    diversion->keep(free_form_record(items));
    return;
  }
  console().record(free_form_record(items));
}

// Diverts the calling thread's console writes into this diversion.
ConsoleDiversion::ConsoleDiversion() : previous_(diversion) { diversion = this; }

// Gives the calling thread back the console (or the diversion) it had.
ConsoleDiversion::~ConsoleDiversion() { diversion = previous_; }

bool read_or_end(INT unit, const Layout& layout, std::initializer_list<Dest> dests) {
  if (unit == CONSOLE) return read_statement(layout, dests, console());
  return read_statement(layout, dests, unit_for(unit, true));
}

void read(INT unit, const Layout& layout, std::initializer_list<Dest> dests) {
  if (read_or_end(unit, layout, dests)) return;
  end_of_file(layout,
              unit == CONSOLE ? static_cast<const RecordSource&>(console()) : unit_for(unit, true));
}

void open_old(INT unit, std::string_view name) {
  std::string path = file_name(name);
  auto it = units().find(unit);
  if (it != units().end()) {
    if (it->second->input && it->second->name == path) return;
    units().erase(it);
  }
  auto u = std::make_unique<FileUnit>();
  u->name = path;
  u->data = read_whole(path);
  units()[unit] = std::move(u);
}

bool open_new(INT unit, std::string_view name) {
  std::string path = file_name(name);
  if (path.empty()) return false;
  auto u = std::make_unique<FileUnit>();
  if (!u->pending.start(path)) {
    // A name that exists is the caller's to handle; any other failure is
    // told before that, with the system's reason.
    if (errno != EEXIST) {
      const std::string line =
          "tarven: cannot create file \"" + path + "\": " + std::strerror(errno) + "\r\n";
      std::fwrite(line.data(), 1, line.size(), stderr);
      std::fflush(stderr);
    }
    return false;
  }
  units().erase(unit);
  u->name = path;
  u->input = false;
  u->out = u->pending.stream();
  units()[unit] = std::move(u);
  return true;
}

std::vector<std::string> read_file_records(std::string_view name) {
  FileUnit u;
  u.name = file_name(name);
  u.data = read_whole(u.name);
  std::vector<std::string> records;
  std::string_view rec;
  while (u.next(rec)) records.emplace_back(rec);
  return records;
}

void rewind(INT unit) {
  auto it = units().find(unit);
  if (it == units().end() || !it->second->input) return;
  it->second->pos = 0;
  it->second->records = 0;
  it->second->ended = false;
}

void close(INT unit) {
  auto it = units().find(unit);
  if (it == units().end()) return;
  std::unique_ptr<FileUnit> u = std::move(it->second);
  units().erase(it);
  if (u->out == nullptr) return;
  // A report that did not reach the disk whole (a full disk, a size limit)
  // is an error, never a normal end; it takes its name only when whole.
  u->out = nullptr;
  std::string why;
  if (!u->pending.finish(why)) fail("cannot write file \"" + u->name + "\": " + why);
}

void close_all_units() {
  // At a stop the reports written so far are closed and named as they are.
  for (auto& [unit, u] : units()) {
    std::string why;
    if (u->out) u->pending.finish(why);
    u->out = nullptr;
  }
  units().clear();
}

std::string end_console() {
  Console& c = console();
  if (c.lost != 0) return "";
  errno = 0;
  if (c.open) std::fputs("\r\n", c.out);
  c.open = false;
  std::fflush(c.out);
  return c.failed() ? "tarven: " + c.lost_reason() : "";
}

void set_console(std::FILE* out, std::FILE* in) {
  Console& c = console();
  std::fflush(c.out);
  c.out = out;
  c.in = in;
  c.open = false;
  c.records = 0;
  c.lost = 0;
}

}  // namespace tarven
