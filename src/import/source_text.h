// What the text readers of the import share: a source file read whole, and
// the pieces of their messages (where, and the text found).
#pragma once

#include <string>
#include <string_view>

namespace tarven::import {

// The bytes of the file at path; an ImportError names the file and the
// reason when it cannot be opened or read.
std::string read_source_file(const std::string& path);

// The text without a leading UTF-8 byte-order mark.
std::string_view without_byte_order_mark(std::string_view text);

// Where a line is, for an origin and the start of a message: "a.csv, line 12".
std::string file_line(const std::string& file, int line);

// The text found, for a message: in double quotes, with a control character,
// a double quote or a backslash shown as a C escape (\t, \", \x01).
std::string shown(std::string_view text);

// The English name of a month (1-12): "January".
const char* month_name(int month);

// The text without leading and trailing blanks (spaces and tabs).
std::string_view trimmed(std::string_view text);

}  // namespace tarven::import
