// The record layer: layout strings parsed once and applied to records of
// files and of the console, free-form console lines, the unit table, and the
// stop of the run.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/quoted_text.h"
#include "base/run_stop.h"
#include "tarven/kinds.h"

namespace tarven {

// The unit number of the console (output and line input).
inline constexpr INT CONSOLE = -1;

// One value handed to a formatted or free-form write.  Only the four kinds of
// the system convert; a double or long double must be rounded to REAL first.
class Item {
 public:
  enum Kind { Int, Real, Logical, Chars };

  Item(INT v) : kind_(Int), i_(v) {}
  Item(REAL v) : kind_(Real), r_(v) {}
  Item(LOGICAL v) : kind_(Logical), l_(v) {}
  Item(const char* s) : kind_(Chars), s_(s) {}
  Item(std::string_view s) : kind_(Chars), s_(s) {}
  template <int N>
  Item(const Text<N>& t) : kind_(Chars), s_(t.view()) {}
  template <class T>
  Item(T) = delete;

  Kind kind() const { return kind_; }
  INT i() const { return i_; }
  REAL r() const { return r_; }
  LOGICAL l() const { return l_; }
  std::string_view s() const { return s_; }

 private:
  Kind kind_;
  INT i_ = 0;
  REAL r_ = 0;
  LOGICAL l_ = false;
  std::string_view s_;
};

// One variable that a formatted read fills.
class Dest {
 public:
  enum Kind { Int, Real, Logical, Chars };

  Dest(INT& v) : kind_(Int), p_(&v) {}
  Dest(REAL& v) : kind_(Real), p_(&v) {}
  Dest(LOGICAL& v) : kind_(Logical), p_(&v) {}
  template <int N>
  Dest(Text<N>& t) : kind_(Chars), p_(t.c), n_(N) {}

  Kind kind() const { return kind_; }
  INT& i() const { return *static_cast<INT*>(p_); }
  REAL& r() const { return *static_cast<REAL*>(p_); }
  LOGICAL& l() const { return *static_cast<LOGICAL*>(p_); }
  char* chars() const { return static_cast<char*>(p_); }
  int length() const { return n_; }

 private:
  Kind kind_;
  void* p_;
  int n_ = 0;
};

// A parsed layout string such as "(I8,12(F9.1))": the items with every
// repeat count and group expanded, ready to be applied to any number of
// records.  Make it once (a function-local static) and reuse it.
class Layout {
 public:
  enum Op { Lit, Skip, Slash, I, F, G, A, L };
  struct Step {
    Op op;
    int w = 0;         // field width, or the X count
    int d = 0;         // decimals (F, G)
    std::string text;  // literal text
  };

  // Parses text; a malformed layout is a programming error (std::logic_error).
  explicit Layout(std::string_view text);

  const std::string& source() const { return source_; }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::string source_;
  std::vector<Step> steps_;
};

// Applies a layout to values; returns the records written (without framing).
std::vector<std::string> format_records(const Layout& layout, std::initializer_list<Item> items);

// Lays out a free-form console record (column 1 is the carriage-control blank).
std::string free_form_record(std::initializer_list<Item> items);

// Single fields, as a layout writes them.
std::string write_I(INT v, int w);
std::string write_F(REAL v, int w, int d);
std::string write_G(REAL v, int w, int d);

// Formatted write of one statement on a unit (a file opened new, or CONSOLE).
void write(INT unit, const Layout& layout, std::initializer_list<Item> items = {});

// Records formatted into memory, in the order their statements made them,
// to be written on a unit later by write_block.
class RecordBlock {
 public:
  // Formats one statement's records into the block, as write would.
  void add(const Layout& layout, std::initializer_list<Item> items);
  // Appends one record.
  void append(std::string_view rec);
  // Drops every record, keeping the memory for the next ones.
  void clear();

  std::size_t size() const { return ends_.size(); }
  // The text of record k (0-based).
  std::string_view record(std::size_t k) const;
  // The text of every record, one after another, without framing.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  std::vector<std::size_t> ends_;  // the end of every record in text_
};

// Writes the records of block on unit in their order, with the bytes the
// writes that made them would have written there.
void write_block(INT unit, const RecordBlock& block);

// Writes rows 1 to count on unit in that order: format_row(k, block) adds
// row k's records to block.  The rows are formatted into memory on up to
// threads threads (never more than one per kRowsPerThread rows), each row
// once, in runs of consecutive rows that the calling thread writes in
// order as they are done, so the bytes are those of count writes.
// format_row must touch nothing that another row's call touches; an
// exception it throws reaches the caller once every thread has stopped,
// the rows before it written or not.
inline constexpr INT kRowsPerThread = 512;
void write_rows(INT unit, INT count, INT threads,
                const std::function<void(INT, RecordBlock&)>& format_row);

// Free-form write of one record on the console.
void free_write(std::initializer_list<Item> items);

// Formatted read of one statement; end of file is a run-time error.
void read(INT unit, const Layout& layout, std::initializer_list<Dest> dests);

// Formatted read with an end-of-file branch: false when the file has ended
// before the statement's first record (nothing is stored then).
bool read_or_end(INT unit, const Layout& layout, std::initializer_list<Dest> dests);

// Applies a layout to records held in memory, as a read of a file named name
// would; the first record is record number first_record.  Returns false at
// the end of the records.
bool read_records(const std::vector<std::string>& records, const Layout& layout,
                  std::initializer_list<Dest> dests, std::string_view name = "test",
                  int first_record = 1);

// The records of the file named name (trailing blanks dropped), as a unit
// opened old hands them out; a file that cannot be read is a run-time error.
std::vector<std::string> read_file_records(std::string_view name);

// Opens an existing file for reading on unit; failure is a run-time error.
// A unit already connected to the same file keeps its connection and position.
void open_old(INT unit, std::string_view name);

// Creates a new file for writing on unit; false when it exists or cannot be
// created (nothing on disk is touched then).
bool open_new(INT unit, std::string_view name);

// Repositions a file unit to its first record.
void rewind(INT unit);

// Closes a unit; its file stays on disk.
void close(INT unit);

// Writes what a stop writes (the console's final line break, then the
// report and the stop line on err) and returns the exit status: 0 after a
// stop with a text, 1 after an error stop.  A console that cannot be
// written makes any stop an error stop with its report.
int finish(const RunStop& s, std::FILE* err = stderr);

// Ends the console: writes the final line break if a line is open and
// sends what it holds on; returns the report of a console that cannot be
// written, empty when it is whole (or its failure has stopped the run).
std::string end_console();

// Points the console at other streams (tests) and forgets the open line.
void set_console(std::FILE* out, std::FILE* in);

// While it lives, the console writes of the calling thread are diverted:
// nothing reaches the console, formatted records are dropped unformatted,
// and the last free-form record (the message that a stop follows) is kept.
class ConsoleDiversion {
 public:
  ConsoleDiversion();
  ~ConsoleDiversion();
  ConsoleDiversion(const ConsoleDiversion&) = delete;
  ConsoleDiversion& operator=(const ConsoleDiversion&) = delete;

  // Keeps rec as the last free-form record.
  void keep(std::string rec) { last_ = std::move(rec); }
  // The last free-form record written while it lived (empty for none).
  const std::string& last_record() const { return last_; }

 private:
  ConsoleDiversion* previous_;
  std::string last_;
};

// Closes every file unit.
void close_all_units();

}  // namespace tarven
