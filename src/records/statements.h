// Applying a layout to the values of one statement.
#pragma once

#include <string>
#include <string_view>

#include "records/record_layout.h"

namespace tarven {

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
