// The unit table: files connected to unit numbers, and the console, with
// the formatted and free-form statements that write and read them.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/layout.h"
#include "records/statements.h"
#include "tarven/kinds.h"

namespace tarven {

class RecordBlock;  // records/record_rows.h

// The unit number of the console (output and line input).
inline constexpr INT CONSOLE = -1;

// Formatted write of one statement on a unit (a file opened new, or CONSOLE).
void write(INT unit, const Layout& layout, std::initializer_list<Item> items = {});

// Writes the records of block on unit in their order, with the bytes the
// writes that made them would have written there.
void write_block(INT unit, const RecordBlock& block);

// Free-form write of one record on the console.
void free_write(std::initializer_list<Item> items);

// Formatted read of one statement; end of file is a run-time error.
void read(INT unit, const Layout& layout, std::initializer_list<Dest> dests);

// Formatted read with an end-of-file branch: false when the file has ended
// before the statement's first record (nothing is stored then).
bool read_or_end(INT unit, const Layout& layout, std::initializer_list<Dest> dests);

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
