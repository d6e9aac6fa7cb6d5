// The columns a record layout reads, the characters of a record outside
// them, and the texts the input check shows of columns and values.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tarven/kinds.h"

namespace tarven {

class Layout;

// The columns of one field of a layout, counted from 1.
struct FieldSpan {
  int first = 0;
  int last = 0;
};

// The fields of an input layout of one record, in order.
std::vector<FieldSpan> field_spans(const Layout& layout);

// The last column a layout reads: the end of its last field.
int layout_width(const Layout& layout);

// The columns of a record between two fields (or past the last one) that no
// field reads, from the first non-blank one to the last.
struct StrayColumns {
  int first = 0;
  int last = 0;
  std::string text;       // the columns' characters
  std::size_t field = 0;  // the field that follows the run; spans.size() past the last one
};

// The columns between the fields of spans, and past the last one, that
// hold a character other than a blank (a space or a tab), one entry per gap;
// from the first field's start on: the columns before it hold a label.
std::vector<StrayColumns> stray_columns(std::string_view record,
                                        const std::vector<FieldSpan>& spans);

// The record's characters in the columns of a field, padded with blanks
// where the record ends before the field does.
std::string field_text(std::string_view record, const FieldSpan& span);

// "column 13" or "columns 13-15".
std::string columns_text(int first, int last);

// A real value with as few digits as give it back exactly, in fixed
// notation from 0.0001 to 10^7 and in exponent notation outside.
std::string value_text(REAL v);

}  // namespace tarven
