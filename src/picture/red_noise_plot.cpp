// The red-noise curves of the periodogram picture, with their legend.
#include "picture/red_noise_plot.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "picture/broken_line.h"

namespace tarven {
namespace {

// One red-noise curve: its values, colour offset, line style, width and name.
struct Curve {
  // Points into the picture's own vector, so a Curve must not outlive the PeriodogramPicture it
  // was made from.
  const std::vector<double>* y;
  int colour;
  int style;
  double width;
  const char* name;
};

// The curves of a picture, those with values only.
std::vector<Curve> curves(const PeriodogramPicture& p) {
  // Each colour offset is fixed here and not taken from the place in the result, so a curve keeps
  // its colour when an earlier one is empty and left out.
  const Curve all[] = {
      {&p.ar1_background, 0, 1, 2.0, "AR(1) background"},
      {&p.ar1_level_95, 1, 2, 1.4, "AR(1) 95% level, one band"},
      {&p.mc_level_95, 2, 3, 1.4, "Monte Carlo 95% level, one band"},
  };
  std::vector<Curve> out;
  for (const Curve& c : all)
    if (!c.y->empty()) out.push_back(c);
  return out;
}

// Draws y over the picture's frequencies, broken at values that are not
// finite or have no place on the axes.
void draw_curve(const PeriodogramPicture& p, const FrequencyAxis& axis, const RSquareAxis& scale,
                const std::vector<double>& y) {
  BrokenLine curve;
  const std::size_t n = std::min(p.frequency.size(), y.size());
  for (std::size_t k = 0; k < n; ++k) {
    // Skipping the point alone would let the line run straight across the gap, so the run is ended
    // first.
    if (!axis.shows(p.frequency[k]) || !std::isfinite(y[k])) {
      curve.break_here();
      continue;
    }
    curve.add(axis.at(p.frequency[k]), scale.at(y[k]));
  }
  // Ends the last run as well, which no gap in the data closes.
  curve.break_here();
}

}  // namespace

bool has_red_noise(const PeriodogramPicture& p) { return !curves(p).empty(); }

// Each usable value gets 10% of headroom, so a highest level of 0.5 gives 0.55. Values above 1 are
// passed over, and negative ones cannot pull the result below 0.
double red_noise_top(const PeriodogramPicture& p) {
  double top = 0;
  for (const Curve& c : curves(p))
    for (double v : *c.y)
      if (std::isfinite(v) && v <= 1) top = std::max(top, v * 1.1);
  return top;
}

// The order of the entries must match the colour offsets in curves(). All three are written even
// when some curves are absent, so each array needs room for three.
int red_noise_colours(int* red, int* green, int* blue) {
  const int r[] = {160, 120, 0}, g[] = {82, 40, 140}, b[] = {45, 20, 150};
  for (int i = 0; i < 3; ++i) {
    red[i] = r[i];
    green[i] = g[i];
    blue[i] = b[i];
  }
  return 3;
}

void draw_red_noise(const PeriodogramPicture& p, const FrequencyAxis& axis,
                    const RSquareAxis& scale, int first_colour) {
  for (const Curve& c : curves(p)) {
    plcol0(first_colour + c.colour);
    pllsty(c.style);
    plwidth(c.width);
    draw_curve(p, axis, scale, *c.y);
  }
  // The line style is PLplot state that outlasts this call, so it goes back to solid; colour and
  // width stay as the last curve set them.
  pllsty(1);
}

void draw_red_noise_legend(const PeriodogramPicture& p, int first_colour, int curve_colour, int ink,
                           int paper, double left, double& legend_width, double& legend_height) {
  const std::vector<Curve> drawn = curves(p);
  // The legend: the periodogram's line and each red-noise curve.
  std::vector<const char*> text = {"Periodogram (R-square)"};
  // These vectors run parallel to text, with the periodogram at index 0. pllegend reads n entries
  // from each, so every curve must add one to all of them.
  std::vector<PLINT> opt = {PL_LEGEND_LINE}, colours = {curve_colour}, styles = {1};
  std::vector<PLFLT> widths = {1.4};
  for (const Curve& c : drawn) {
    text.push_back(c.name);
    opt.push_back(PL_LEGEND_LINE);
    colours.push_back(first_colour + c.colour);
    styles.push_back(c.style);
    widths.push_back(c.width);
  }
  const PLINT n = PLINT(text.size());
  std::vector<PLINT> text_colours(text.size(), ink);
  PLFLT width = 0, height = 0;
  plschr(0, 0.6);
  pllegend(&width, &height, PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX,
           PL_POSITION_TOP | (left < 0 ? PL_POSITION_RIGHT : PL_POSITION_LEFT) | PL_POSITION_INSIDE,
           left < 0 ? 0.01 : left, 0.01, 0.05, paper, ink, 1, 0, 0, n, opt.data(), 0.6, 0.6, 2.0,
           0.0, text_colours.data(), text.data(), nullptr, nullptr, nullptr, nullptr,
           colours.data(), styles.data(), widths.data(), nullptr, nullptr, nullptr, nullptr);
  legend_width = width;
  legend_height = height;
  plcol0(ink);
}

}  // namespace tarven
