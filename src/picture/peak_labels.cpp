// The places of the peak labels and of the legend of the periodogram picture.
#include "picture/peak_labels.h"

#include <algorithm>
#include <cmath>

namespace tarven {
namespace {

// The highest point of the polyline over the interval x0..x1 (the segments
// that cross it, cut at its ends), or -infinity when none crosses it.
double highest_over(const std::vector<double>& xs, const std::vector<double>& ys, double x0,
                    double x1) {
  double top = -INFINITY;
  const std::size_t n = std::min(xs.size(), ys.size());
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(xs[k]) || !std::isfinite(ys[k])) continue;
    if (xs[k] >= x0 && xs[k] <= x1) top = std::max(top, ys[k]);
    if (k + 1 >= n || !std::isfinite(xs[k + 1]) || !std::isfinite(ys[k + 1])) continue;
    // The segment's height where it crosses either end of the interval.
    const double a = xs[k], b = xs[k + 1];
    for (double x : {x0, x1}) {
      if ((a - x) * (b - x) < 0) {
        const double t = (x - a) / (b - a);
        top = std::max(top, ys[k] + t * (ys[k + 1] - ys[k]));
      }
    }
  }
  return top;
}

// The box of a mark.
LabelBox mark_box(const LabelWanted& w) {
  return {w.x - w.mark, w.x + w.mark, w.y - w.mark, w.y + w.mark};
}

// The line that ties a label to its mark.
LabelBox leader_box(const LabelWanted& w, const LabelBox& label) {
  return {w.x - 0.3, w.x + 0.3, w.y + w.mark, label.y0};
}

}  // namespace

double label_gap(double label_height) { return 0.25 * label_height; }

std::vector<std::optional<LabelPlace>> place_labels(const std::vector<LabelWanted>& wanted,
                                                    const PlotGround& ground, double most_raise) {
  std::vector<std::optional<LabelPlace>> out;
  // Every mark is an obstacle to the labels of the others.
  std::vector<LabelBox> taken;
  for (const LabelWanted& w : wanted) taken.push_back(mark_box(w));
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    const LabelWanted& w = wanted[i];
    const double gap = label_gap(w.height);
    const double left = ground.side + gap, right = ground.width - ground.side - gap;
    LabelBox b{w.x - w.width / 2, w.x + w.width / 2, 0, 0};
    b.x0 = std::max(b.x0, left);
    b.x1 = b.x0 + w.width;
    if (b.x1 > right) {
      b.x1 = right;
      b.x0 = right - w.width;
    }
    const double above_curve = highest_over(ground.curve_x, ground.curve_y, b.x0 - gap, b.x1 + gap);
    b.y0 = std::max(w.y + w.mark, above_curve) + gap;
    b.y1 = b.y0 + w.height;
    // Raised above the lines it comes too near: its first place.
    const auto clear_lines = [&] {
      bool moved = false;
      for (double y : ground.lines) {
        if (!(b.y0 < y + gap && y - gap < b.y1)) continue;
        b.y0 = y + gap;
        b.y1 = b.y0 + w.height;
        moved = true;
      }
      return moved;
    };
    while (clear_lines()) {
    }
    const double first_place = b.y0;
    // Then above whatever else it comes too near until it keeps clear of all.
    for (bool moved = true; moved;) {
      moved = false;
      for (std::size_t k = 0; k < taken.size(); ++k) {
        if (k == i) continue;  // its own mark
        if (!b.near(taken[k], 1.5 * gap, gap)) continue;
        b.y0 = taken[k].y1 + gap;
        b.y1 = b.y0 + w.height;
        moved = true;
      }
      if (clear_lines()) moved = true;
    }
    const bool leader = b.y0 - (w.y + w.mark) > w.height;
    const LabelBox line = leader_box(w, b);
    bool clash = false;
    for (std::size_t k = 0; leader && k < taken.size(); ++k)
      clash = clash || (k != i && line.meets(taken[k]));
    if (b.y1 > ground.height - ground.top - gap || (i > 0 && b.y0 - first_place > most_raise) ||
        clash) {
      out.emplace_back();
      continue;
    }
    out.push_back(LabelPlace{b, leader});
    taken.push_back(b);
    if (leader) taken.push_back(line);
  }
  return out;
}

std::optional<double> legend_left(const std::vector<LabelWanted>& wanted,
                                  const std::vector<std::optional<LabelPlace>>& places,
                                  const PlotGround& ground, double width, double height, double top,
                                  double least_left, double preferred_left, double gap) {
  std::vector<LabelBox> taken;
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    taken.push_back(mark_box(wanted[i]));
    if (i >= places.size() || !places[i]) continue;
    taken.push_back(places[i]->box);
    if (places[i]->leader) taken.push_back(leader_box(wanted[i], places[i]->box));
  }
  const double y0 = top - height;
  for (double y : ground.lines)
    if (y0 < y + gap) return std::nullopt;  // every place at this height meets the line
  const auto free_at = [&](double x0) {
    const LabelBox b{x0, x0 + width, y0, top};
    if (y0 < highest_over(ground.curve_x, ground.curve_y, b.x0 - gap, b.x1 + gap) + gap)
      return false;
    return std::none_of(taken.begin(), taken.end(),
                        [&](const LabelBox& t) { return b.near(t, gap, gap); });
  };
  if (free_at(preferred_left)) return preferred_left;
  // Then leftwards in steps of a fiftieth of the frame's width, the last at least_left.
  const double step = ground.width / 50;
  for (double x0 = preferred_left - step; x0 > least_left; x0 -= step)
    if (free_at(x0)) return x0;
  if (preferred_left > least_left && free_at(least_left)) return least_left;
  return std::nullopt;
}

}  // namespace tarven
