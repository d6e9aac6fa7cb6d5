// A curve drawn in pieces, broken where it has no value to show.
#pragma once

#include <plplot.h>

#include <optional>
#include <vector>

namespace tarven {

// The points added since the last break form one piece: break_here() draws
// it as a line, or a piece of one point as the dot symbol when there is
// one (without, a point standing alone is not drawn), and starts the next.
class BrokenLine {
 public:
  BrokenLine() = default;
  explicit BrokenLine(PLINT dot_symbol) : dot_symbol_(dot_symbol) {}

  void add(PLFLT x, PLFLT y) {
    xs_.push_back(x);
    ys_.push_back(y);
  }
  void break_here();

 private:
  std::optional<PLINT> dot_symbol_;
  std::vector<PLFLT> xs_, ys_;
};

}  // namespace tarven
