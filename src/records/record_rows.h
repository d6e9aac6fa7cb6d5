// Records formatted into memory, and rows formatted on threads and written
// in order.
#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "records/layout.h"
#include "records/statements.h"
#include "tarven/kinds.h"

namespace tarven {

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

}  // namespace tarven
