// Offending texts as messages quote them.
#include "base/quoted_text.h"

#include <string>

namespace tarven {

std::string quoted(std::string_view text) {
  if (text.size() <= kQuotedCharacters) return "\"" + std::string(text) + "\"";
  return "\"" + std::string(text.substr(0, kQuotedCharacters)) + "\"... (" +
         std::to_string(text.size()) + " characters)";
}

}  // namespace tarven
