// What the text readers of the import share: a source file read whole, and
// the pieces of their messages (where, and the text found).
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace tarven::import {

// The bytes of the file at path; an ImportError names the file and the
// reason when it cannot be opened or read.
std::string read_source_file(const std::string& path);

// The file at path opened to be read a part at a time; an ImportError as
// read_source_file's when it cannot be opened.
std::shared_ptr<std::FILE> open_source_file(const std::string& path);

// Appends the next part of the file (up to 1 MiB) to bytes; false at the
// end of the file.  A read that fails is an ImportError naming the file.
bool read_source_part(std::FILE* f, const std::string& path, std::string& bytes);

// The text without a leading UTF-8 byte-order mark.
std::string_view without_byte_order_mark(std::string_view text);

// Where a line is, for an origin and the start of a message: "a.csv, line 12".
std::string file_line(const std::string& file, int line);

// The length in bytes (1 to 4) of the UTF-8 character that starts at byte
// at of text; 0 when the bytes there are not one (a continuation byte, a
// sequence cut short, an overlong form, a surrogate, beyond U+10FFFF).
std::size_t utf8_character(std::string_view text, std::size_t at);

// True when a control character of U+0080 to U+009F (C2 80 to C2 9F)
// starts at byte at of text.
bool is_c1_control(std::string_view text, std::size_t at);

// The text for a message: a control character, a byte that is not part of
// a UTF-8 character, a double quote or a backslash as a C escape (\t, \",
// \x01, \xE3, \u0085); everything else as it is.
std::string escaped(std::string_view text);

// The text found, for a message: escaped, in double quotes.
std::string shown(std::string_view text);

// The English name of a month (1-12): "January".
const char* month_name(int month);

// The text without leading and trailing blanks (spaces and tabs).
std::string_view trimmed(std::string_view text);

}  // namespace tarven::import
