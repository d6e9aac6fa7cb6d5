// Where the periodogram panel's peak labels and legend stand.
#include "picture/periodogram_layout.h"

#include <algorithm>
#include <cmath>

namespace tarven {
namespace {

// The number of times the R-square axis's top may be raised, and by how
// much of its span each time.
constexpr int kRaises = 24;
constexpr double kRaise = 1.12;

// The top of the R-square axis raised `raises` times from ymax.
double raised_top(const RSquareAxis& scale, double ymin, double ymax, int raises) {
  if (raises == 0) return ymax;
  // The raises compound above a fixed ymin: two of them make the span 1.2544 times as large, and
  // all 24 about 15 times.
  double top = ymin + (ymax - ymin) * std::pow(kRaise, raises);
  if (scale.scale == RSquareScale::log) {
    // A decade's label stands clear of the top axis's labels.
    const double clear = 0.05 * (top - ymin);
    // With ymin -3 and ymax -0.3, one raise gives a top of 0.024; that is closer to the decade at
    // 0 than clear (0.151), so the top moves up to 0.151.
    if (top - std::floor(top) < clear) top = std::floor(top) + clear;
  }
  return top;
}

}  // namespace

PanelLayout lay_out_panel(const PeriodogramPicture& p, const FrequencyAxis& axis,
                          const RSquareAxis& scale, const std::vector<bool>& shown, double ymin,
                          double ymax, const std::vector<double>& lines, const PanelMetrics& m) {
  const std::size_t n = shown.size();
  PanelLayout out;
  for (int k : p.peaks)
    if (k >= 0 && std::size_t(k) < n && shown[std::size_t(k)]) out.order.push_back(k);
  // place_labels gives the first label the first choice and exempts it from the limit on raising,
  // so the largest peak must lead; equal peaks keep the order of the peak list.
  std::stable_sort(out.order.begin(), out.order.end(), [&](int a, int b) {
    return p.r_square[std::size_t(a)] > p.r_square[std::size_t(b)];
  });
  for (int k : out.order) {
    const double f = p.frequency[std::size_t(k)];
    const double period = std::size_t(k) < p.period.size() ? p.period[std::size_t(k)] : 1 / f;
    out.texts.push_back(short_number(period));
  }
  const double h = m.label_height;
  const bool legend = m.legend_width > 0 && m.legend_height > 0;
  const double label_height = 1.5 * h;
  const double legend_gap = label_gap(label_height);
  // Heights in millimetres depend on the axis's top, so marks, curves and lines are worked out
  // anew for each top tried.
  for (int raises = 0; raises <= kRaises; ++raises) {
    out.ymax = raised_top(scale, ymin, ymax, raises);
    const double span = out.ymax - ymin;
    auto mm_x = [&](double f) { return axis.fraction(f) * m.frame_width; };
    auto mm_y = [&](double r) { return (scale.at(r) - ymin) / span * m.frame_height; };

    out.wanted.clear();
    for (std::size_t i = 0; i < out.order.size(); ++i) {
      const std::size_t k = std::size_t(out.order[i]);
      // The text's width is estimated from its length: with h = 2 mm, a label of four characters
      // takes (2.48 + 0.4) * 2 = 5.76 mm by 3 mm.
      out.wanted.push_back({.x = mm_x(p.frequency[k]),
                            .y = mm_y(p.r_square[k]),
                            .mark = 0.9 * h,
                            .width = (0.62 * double(out.texts[i].size()) + 0.4) * h,
                            .height = label_height});
    }
    // The periodogram, then each red-noise curve after a break.
    PlotGround ground;
    ground.width = m.frame_width;
    ground.height = m.frame_height;
    ground.side = m.tick;
    ground.top = 0.015 * m.frame_height;
    for (std::size_t k = 0; k < n; ++k) {
      ground.curve_x.push_back(shown[k] ? mm_x(p.frequency[k]) : NAN);
      ground.curve_y.push_back(shown[k] ? mm_y(p.r_square[k]) : NAN);
    }
    for (const std::vector<double>* level : {&p.ar1_background, &p.ar1_level_95, &p.mc_level_95}) {
      // Without this break the end of one curve would be joined to the start of the next, and
      // labels would avoid a line that is not drawn.
      ground.curve_x.push_back(NAN);
      ground.curve_y.push_back(NAN);
      for (std::size_t k = 0; k < std::min(n, level->size()); ++k) {
        const bool drawn = axis.shows(p.frequency[k]) && std::isfinite((*level)[k]);
        ground.curve_x.push_back(drawn ? mm_x(p.frequency[k]) : NAN);
        ground.curve_y.push_back(drawn ? mm_y((*level)[k]) : NAN);
      }
    }
    // A limit above the first top is no obstacle at first, but becomes one once a raise brings it
    // into the frame.
    for (double y : lines)
      if (y >= ymin && y <= out.ymax) ground.lines.push_back((y - ymin) / span * m.frame_height);

    out.places = place_labels(out.wanted, ground, 3 * h);
    // Only the largest peak's label can force a raise; smaller peaks may stay without one.
    const bool largest = out.order.empty() || out.places.front();
    std::optional<double> left;
    if (legend) {
      const double width = m.legend_width * m.frame_width;
      const double preferred = (0.99 - m.legend_width) * m.frame_width;
      left = legend_left(out.wanted, out.places, ground, width, m.legend_height * m.frame_height,
                         0.99 * m.frame_height, 0.01 * m.frame_width, preferred, legend_gap);
      // The corner also serves when no free place was found, so after the last raise the legend
      // may still cover something there.
      out.legend_left = !left || *left == preferred ? -1 : *left / m.frame_width;
    }
    if (largest && (!legend || left)) break;
  }
  return out;
}

}  // namespace tarven
