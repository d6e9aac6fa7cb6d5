// A curve drawn in pieces.
#include "picture/broken_line.h"

namespace tarven {

void BrokenLine::break_here() {
  if (xs_.size() >= 2) plline(PLINT(xs_.size()), xs_.data(), ys_.data());
  if (xs_.size() == 1 && dot_symbol_) plpoin(1, xs_.data(), ys_.data(), *dot_symbol_);
  xs_.clear();
  ys_.clear();
}

}  // namespace tarven
