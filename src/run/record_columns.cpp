// The columns a record layout reads and the characters outside them.
#include "run/record_columns.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "records/layout.h"

namespace tarven {

std::vector<FieldSpan> field_spans(const Layout& layout) {
  std::vector<FieldSpan> spans;
  // For (7X,I5) the skip moves column to 7, and the field then spans columns 8-12.
  int column = 0;  // the columns passed so far
  for (const Layout::Step& s : layout.steps()) {
    switch (s.op) {
      case Layout::Skip: column += s.w; break;
      case Layout::I:
      case Layout::F:
      case Layout::G:
      case Layout::A:
      case Layout::L:
        spans.push_back({column + 1, column + s.w});
        column += s.w;
        break;
      // Any other step has no fixed columns in a single record, so such a layout is refused as a
      // programming error.
      default: throw std::logic_error("layout \"" + layout.source() + "\" is not one input record");
    }
  }
  return spans;
}

int layout_width(const Layout& layout) {
  std::vector<FieldSpan> spans = field_spans(layout);
  // A skip after the last field does not add to the width.
  return spans.empty() ? 0 : spans.back().last;
}

std::vector<StrayColumns> stray_columns(std::string_view record,
                                        const std::vector<FieldSpan>& spans) {
  std::vector<StrayColumns> runs;
  if (spans.empty()) return runs;
  // Columns and fields are both in ascending order, so next only moves forward and one pass is
  // enough.
  std::size_t next = 0;  // the first field that ends at or after the column
  for (int col = spans.front().first; col <= int(record.size()); ++col) {
    while (next < spans.size() && spans[next].last < col) ++next;
    // With a single field in columns 8-12, a character in column 14 moves next to 1, the number of
    // spans, which marks the stretch past the last field.
    bool inside = next < spans.size() && spans[next].first <= col;
    char c = record[col - 1];
    if (inside || c == ' ' || c == '\t') continue;
    // The same following field means the same gap, so the run grows across the blanks between its
    // characters: "x" in column 14 and "y" in column 16 give one run 14-16.
    if (!runs.empty() && runs.back().field == next) {
      runs.back().last = col;
    } else {
      runs.push_back({col, col, "", next});
    }
  }
  // Each run's characters, taken once its last column is known.
  for (StrayColumns& r : runs)
    r.text =
        std::string(record.substr(std::size_t(r.first - 1), std::size_t(r.last - r.first + 1)));
  return runs;
}

std::string field_text(std::string_view record, const FieldSpan& span) {
  std::string text(span.last - span.first + 1, ' ');
  std::size_t from = std::size_t(span.first - 1);
  // The test is needed because substr throws when it starts past the end of the record. A record
  // that ends within the field fills only the front of the blank text.
  if (from < record.size()) {
    std::string_view have = record.substr(from, text.size());
    text.replace(0, have.size(), have);
  }
  return text;
}

std::string columns_text(int first, int last) {
  if (first == last) return "column " + std::to_string(first);
  return "columns " + std::to_string(first) + "-" + std::to_string(last);
}

std::string value_text(REAL v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  float a = std::fabs(v);
  bool fixed = a == 0 || (a >= 1e-4f && a < 1e7f);
  // Without a precision, to_chars writes the shortest digits that read back as the same value.
  // Fixed notation is kept to a limited range, so either form fits in buf and ec needs no test.
  auto [end, ec] = fixed ? std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  (void)ec;
  return std::string(buf, end);
}

}  // namespace tarven
