// Layout strings parsed once into their steps.
#include "records/layout.h"

#include <cctype>
#include <stdexcept>

namespace tarven {
namespace {

// Bounds of a layout string: groups inside groups, items after every repeat
// is expanded, and any count, width or number of decimals.  The system's
// layouts stay far below them; a layout beyond them is refused before it
// can take unbounded time, memory or stack.
constexpr int kMaxDepth = 8;
constexpr std::size_t kMaxSteps = 10000;
constexpr int kMaxNumber = 1000;

// A one-pass reader of a layout string; repeats are expanded as parsed.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // The steps of the whole layout string, or a refusal (std::logic_error).
  std::vector<Layout::Step> parse() {
    skip_blanks();
    expect('(');
    std::vector<Layout::Step> steps = list(0);
    expect(')');
    skip_blanks();
    if (i_ != s_.size()) bad("text after the closing parenthesis");
    return steps;
  }

 private:
  // Items up to the closing parenthesis of the current level, depth groups
  // deep inside the outer parentheses.
  std::vector<Layout::Step> list(int depth) {
    std::vector<Layout::Step> steps;
    for (;;) {
      skip_blanks();
      if (i_ >= s_.size()) bad("missing closing parenthesis");
      char c = s_[i_];
      if (c == ')') return steps;
      if (c == ',') {
        ++i_;
        continue;
      }
      item(steps, depth);
    }
  }

  // One item (with its repeat count) appended to steps, expanded.
  void item(std::vector<Layout::Step>& steps, int depth) {
    char c = s_[i_];
    if (c == '\'') {
      room(steps, 1);
      steps.push_back({Layout::Lit, 0, 0, literal()});
      return;
    }
    if (c == '/') {
      ++i_;
      room(steps, 1);
      steps.push_back({Layout::Slash, 0, 0, {}});
      return;
    }
    int count = 1;
    bool counted = false;
    if (std::isdigit((unsigned char)c)) {
      count = number();
      counted = true;
      skip_blanks();
      if (i_ >= s_.size()) bad("a count without an item");
      c = s_[i_];
    }
    if (count < 1) bad("a zero count");
    if (c == '(') {
      if (depth + 1 > kMaxDepth) bad("groups nested too deep");
      ++i_;
      std::vector<Layout::Step> group = list(depth + 1);
      expect(')');
      room(steps, std::size_t(count) * group.size());
      for (int k = 0; k < count; ++k) steps.insert(steps.end(), group.begin(), group.end());
      return;
    }
    char letter = char(std::toupper((unsigned char)c));
    ++i_;
    if (letter == 'X') {
      if (!counted) bad("X needs a count");
      room(steps, 1);
      steps.push_back({Layout::Skip, count, 0, {}});
      return;
    }
    Layout::Step step{};
    switch (letter) {
      case 'I': step.op = Layout::I; break;
      case 'F': step.op = Layout::F; break;
      case 'G': step.op = Layout::G; break;
      case 'A': step.op = Layout::A; break;
      case 'L': step.op = Layout::L; break;
      default: bad("an unknown item");
    }
    skip_blanks();
    step.w = number();
    if (step.w < 1) bad("a zero width");
    if (step.op == Layout::F || step.op == Layout::G) {
      skip_blanks();
      expect('.');
      skip_blanks();
      step.d = number();
    }
    room(steps, std::size_t(count));
    for (int k = 0; k < count; ++k) steps.push_back(step);
  }

  // Refuses the layout when n more steps would pass the bound of its size.
  void room(const std::vector<Layout::Step>& steps, std::size_t n) {
    if (n > kMaxSteps - steps.size())
      bad("a layout of more than " + std::to_string(kMaxSteps) + " items");
  }

  // The text of the literal that starts at the current apostrophe.
  std::string literal() {
    std::string text;
    ++i_;
    for (;;) {
      if (i_ >= s_.size()) bad("an unclosed literal");
      char c = s_[i_++];
      if (c == '\'') {
        if (i_ < s_.size() && s_[i_] == '\'') {
          text.push_back('\'');
          ++i_;
          continue;
        }
        return text;
      }
      text.push_back(c);
    }
  }

  // The unsigned decimal number at the current position, at most kMaxNumber.
  int number() {
    if (i_ >= s_.size() || !std::isdigit((unsigned char)s_[i_])) bad("a number expected");
    int v = 0;
    while (i_ < s_.size() && std::isdigit((unsigned char)s_[i_])) {
      v = v * 10 + (s_[i_++] - '0');
      if (v > kMaxNumber) bad("a number too large");
    }
    return v;
  }

  // Moves past blanks.
  void skip_blanks() {
    while (i_ < s_.size() && s_[i_] == ' ') ++i_;
  }
  // Moves past the character c (after blanks), which must be there.
  void expect(char c) {
    skip_blanks();
    if (i_ >= s_.size() || s_[i_] != c) bad(std::string("'") + c + "' expected");
    ++i_;
  }
  // Refuses the layout with what was wrong and where.
  [[noreturn]] void bad(const std::string& what) {
    throw std::logic_error("layout \"" + std::string(s_) + "\": " + what + " at column " +
                           std::to_string(i_ + 1));
  }

  std::string_view s_;
  std::size_t i_ = 0;
};

}  // namespace

Layout::Layout(std::string_view text) : source_(text), steps_(Parser(text).parse()) {}

}  // namespace tarven
