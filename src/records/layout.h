// Layout strings such as "(I8,12(F9.1))", parsed once into the steps that
// records of files and of the console are written and read by.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// A parsed layout string such as "(I8,12(F9.1))": the items with every
// repeat count and group expanded, ready to be applied to any number of
// records.  Make it once (a function-local static) and reuse it.
class Layout {
 public:
  enum Op { Lit, Skip, Slash, I, F, G, A, L };
  struct Step {
    Op op;
    int w = 0;         // field width, or the X count
    int d = 0;         // decimals (F, G)
    std::string text;  // literal text
  };

  // Parses text; a malformed layout is a programming error (std::logic_error).
  explicit Layout(std::string_view text);

  const std::string& source() const { return source_; }
  const std::vector<Step>& steps() const { return steps_; }

 private:
  std::string source_;
  std::vector<Step> steps_;
};

}  // namespace tarven
