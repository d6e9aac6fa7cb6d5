// Applying a layout to the values of one statement.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "records/layout.h"
#include "tarven/kinds.h"

namespace tarven {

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

// Receives the records a write statement makes.
struct RecordSink {
  virtual void record(std::string_view rec) = 0;
  virtual ~RecordSink() = default;
};

// Hands out the records a read statement consumes.
struct RecordSource {
  // The next record, or false at the end of the file.
  virtual bool next(std::string_view& rec) = 0;
  // The number of the record last handed out, counted from 1.
  virtual int record_number() const = 0;
  // How error reports name the file ("file \"x.nl\"", "the console").
  virtual std::string describe() const = 0;
  virtual ~RecordSource() = default;
};

void write_statement(const Layout& layout, std::initializer_list<Item> items, RecordSink& sink);

// Stops the run with the report of an end of file met by a statement of
// layout on src.
[[noreturn]] void end_of_file(const Layout& layout, const RecordSource& src);

// False when the source ends before the statement's first record; every
// other failure is a run-time error.
bool read_statement(const Layout& layout, std::initializer_list<Dest> dests, RecordSource& src);

}  // namespace tarven
