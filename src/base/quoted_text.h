// Offending texts as messages quote them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarven {

// The most characters of an offending text (a field, a record's columns, an
// option) that a message quotes.
inline constexpr std::size_t kQuotedCharacters = 40;

// A text as a message shows it: in double quotes, and past
// kQuotedCharacters cut to its first ones, followed by "..." and its length:
// "xxxx"... (20000000 characters).
std::string quoted(std::string_view text);

}  // namespace tarven
