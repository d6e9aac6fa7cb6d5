// Records formatted into memory, and rows formatted on threads and written
// in order.
#include "records/record_rows.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "base/thread_team.h"
#include "records/layout.h"
#include "records/statements.h"
#include "records/units.h"

namespace tarven {
namespace {

// Rows handed out to a thread per grab.
constexpr INT kRowChunk = 128;

// Takes the records of a write statement into a block.
struct BlockSink : RecordSink {
  RecordBlock& block;
  explicit BlockSink(RecordBlock& b) : block(b) {}
  void record(std::string_view rec) override { block.append(rec); }
};

}  // namespace

void RecordBlock::add(const Layout& layout, std::initializer_list<Item> items) {
  BlockSink sink(*this);
  write_statement(layout, items, sink);
}

void RecordBlock::clear() {
  text_.clear();
  ends_.clear();
}

void RecordBlock::append(std::string_view rec) {
  text_ += rec;
  ends_.push_back(text_.size());
}

std::string_view RecordBlock::record(std::size_t k) const {
  const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
  return std::string_view(text_).substr(begin, ends_[k] - begin);
}

void write_rows(INT unit, INT count, INT threads,
                const std::function<void(INT, RecordBlock&)>& format_row) {
  if (count <= 0) return;
  const INT chunks = (count + kRowChunk - 1) / kRowChunk;
  INT n = threads;
  if (n > count / kRowsPerThread) n = count / kRowsPerThread;
  if (n > chunks) n = chunks;
  if (n <= 1) {
    // One thread: each row written as soon as it is formatted.
    RecordBlock block;
    for (INT k = 1; k <= count; ++k) {
      block.clear();
      format_row(k, block);
      write_block(unit, block);
    }
    return;
  }

  // Chunk c holds rows c * kRowChunk + 1 on.  The threads take chunks in
  // turn; the calling thread writes the chunks in order as they are done
  // and takes a chunk itself while the next one to write is not.  The
  // first exception stops the taking.
  struct Chunk {
    RecordBlock block;
    std::atomic<bool> done{false};
  };
  std::vector<Chunk> blocks(static_cast<std::size_t>(chunks));
  std::atomic<INT> next_chunk{0};
  std::atomic<bool> failed{false};
  std::exception_ptr failure;
  std::mutex failure_lock;
  // Formats one chunk taken from the shared count; false when none is left.
  auto take_chunk = [&] {
    const INT c = next_chunk.fetch_add(1);
    if (c >= chunks) return false;
    try {
      const INT first = c * kRowChunk + 1;
      const INT last = first + kRowChunk - 1 < count ? first + kRowChunk - 1 : count;
      Chunk& chunk = blocks[std::size_t(c)];
      for (INT k = first; k <= last; ++k) format_row(k, chunk.block);
      chunk.done.store(true, std::memory_order_release);
    } catch (...) {
      next_chunk.store(chunks);
      std::lock_guard<std::mutex> hold(failure_lock);
      if (!failure) failure = std::current_exception();
      failed.store(true);
    }
    return true;
  };
  share_work(
      n,
      [&take_chunk] {
        while (take_chunk()) {
        }
      },
      [&] {
        for (INT c = 0; c < chunks && !failed.load();) {
          if (blocks[std::size_t(c)].done.load(std::memory_order_acquire)) {
            write_block(unit, blocks[std::size_t(c)].block);
            blocks[std::size_t(c)].block.clear();
            ++c;
          } else if (!take_chunk()) {
            std::this_thread::yield();
          }
        }
      },
      // A write that stops the run: the helpers stop taking.
      [&] { next_chunk.store(chunks); });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace tarven
