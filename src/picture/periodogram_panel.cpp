// The periodogram's panel of the station picture, drawn in its frame.
#include "picture/periodogram_panel.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "picture/broken_line.h"
#include "picture/plplot_loading.h"
#include "picture/red_noise_plot.h"

namespace tarven::periodogram_panel {
namespace {

// A limit with four decimals.
std::string limit_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// Spreads the labels of the levels so that no two stand closer than gap
// (fractions of the frame's height), keeping their order.
void spread_labels(std::vector<Level>& levels, double ymin, double ymax, double gap) {
  // Going upwards from the lowest level, each label can only be pushed up by the one below it,
  // which keeps the order.
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.y < b.y; });
  double last = -1;
  for (Level& l : levels) {
    double pos = (l.y - ymin) / (ymax - ymin);
    // With a gap of 0.045, labels at 0.50, 0.52 and 0.53 end at 0.50, 0.545 and 0.59.
    if (last >= 0 && pos < last + gap) pos = last + gap;
    l.label_pos = pos;
    last = pos;
  }
  // Labels pushed past the top are moved down together.
  if (!levels.empty() && levels.back().label_pos > 1) {
    // The whole set moves by the same amount, so the gaps survive: 0.98 and 1.025 become 0.955 and
    // 1.
    double shift = levels.back().label_pos - 1;
    for (Level& l : levels) l.label_pos -= shift;
  }
}

}  // namespace

PlotRanges plot_ranges(const PeriodogramPicture& p) {
  PlotRanges r;
  // Bands beyond the shorter of the two lists are dropped, so that every index below bands() is
  // valid in both copies.
  const std::size_t n = std::min(p.frequency.size(), p.r_square.size());
  r.frequency.assign(p.frequency.begin(), p.frequency.begin() + long(n));
  r.r_square.assign(p.r_square.begin(), p.r_square.begin() + long(n));
  r.axis = frequency_axis(chosen_axis(p.axis, r.frequency), r.frequency);
  r.scale = r_square_axis(p.r_square_scale, r.r_square);
  r.log_scale = r.scale.scale == RSquareScale::log;
  // Starting from 0 keeps zero on the linear axis; the bottom goes lower only when a drawn value
  // is negative. The axis and both copies must be set before this loop, since drawn() reads them.
  double rmin = 0, rmax = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!r.drawn(k)) continue;
    rmin = std::min(rmin, r.r_square[k]);
    rmax = std::max(rmax, r.r_square[k]);
  }
  // A highest value of 0.5 gives a top of 0.65; a 99% limit of 0.6 then lifts it to 0.69. A limit
  // above 1.5 is ignored here, so it cannot squash the curve.
  double top = rmax * 1.3;
  for (double v : {p.limit99, p.white_noise})
    if (std::isfinite(v) && v <= 1.5) top = std::max(top, v * 1.15);
  r.red_noise = has_red_noise(p);
  if (r.red_noise) top = std::max(top, red_noise_top(p));
  r.ymin = rmin;
  // An empty or all-zero periodogram would give a span of zero, by which later steps divide; it
  // gets a span of 1 instead.
  r.ymax = top > r.ymin ? top : r.ymin + 1;
  if (r.log_scale) {
    r.ymin = r.scale.at(r.scale.floor);
    // Room above the highest value for a label: a share of the decades shown.
    const double highest = std::log10(std::max(top / 1.3, r.scale.floor));
    // The axis covers at least one decade. With ymin -4 and highest -0.30, the top is -0.30 +
    // 0.333 + 0.05 = 0.083; being within 0.204 of the decade at 0, it then becomes 0.204.
    r.ymax = std::max(r.ymin + 1, highest + 0.09 * (highest - r.ymin) + 0.05);
    // A decade's label stands clear of the top axis's labels.
    const double clear = 0.05 * (r.ymax - r.ymin);
    if (r.ymax - std::floor(r.ymax) < clear) r.ymax = std::floor(r.ymax) + clear;
  }
  return r;
}

std::vector<Level> limit_levels(const PeriodogramPicture& p, const PlotRanges& r) {
  std::vector<Level> levels;
  const Level wanted[] = {
      {p.limit99, "99%  " + limit_number(p.limit99), kLimit99, 1},
      {p.limit95, "95%  " + limit_number(p.limit95), kLimit95, 3},
      {p.limit90, "90%  " + limit_number(p.limit90), kLimit90, 2},
      {p.white_noise, "white noise  " + limit_number(p.white_noise), kNoise, 4}};
  for (Level l : wanted) {
    // The test needs the plain value, before it is turned into plot units: zero and negative
    // values have no logarithm. The label's text was made earlier and so shows the plain value
    // too.
    if (!std::isfinite(l.y) || (r.log_scale && l.y <= 0)) continue;
    l.y = r.scale.at(l.y);
    levels.push_back(l);
  }
  return levels;
}

void measure_frame(PanelMetrics& metrics) {
  PLFLT px0 = 0, px1 = 0, py0 = 0, py1 = 0;
  // PLplot gives the bounds of the current subpage in millimetres, so a page must already be open;
  // the fractions in kFrame cut the frame out of it.
  plgspa(&px0, &px1, &py0, &py1);
  metrics.frame_width = (px1 - px0) * (kFrame[1] - kFrame[0]);
  metrics.frame_height = (py1 - py0) * (kFrame[3] - kFrame[2]);
  // This is the character scale draw_peak_labels sets for its text; the two must stay equal, or
  // the boxes laid out will not fit the labels drawn.
  plschr(0, 0.55);
  PLFLT def_height = 0, height = 0;  // character heights in millimetres
  plgchr(&def_height, &height);
  metrics.label_height = height;
  // PLplot's major ticks are three quarters of its default character height.
  metrics.tick = 0.75 * def_height;
  plschr(0, 0.7);
}

PanelLayout lay_out(const PeriodogramPicture& p, PlotRanges& r, const std::vector<Level>& levels,
                    const PanelMetrics& metrics) {
  std::vector<bool> shown(r.bands());
  for (std::size_t k = 0; k < r.bands(); ++k) shown[k] = r.drawn(k);
  std::vector<double> line_heights;
  for (const Level& l : levels) line_heights.push_back(l.y);
  const PanelLayout layout =
      lay_out_panel(p, r.axis, r.scale, shown, r.ymin, r.ymax, line_heights, metrics);
  // The frame, the levels and the labels are all drawn against r.ymax, so this must run before any
  // of them; with the old top, the places found in millimetres would map to wrong heights.
  r.ymax = layout.ymax;
  return layout;
}

void draw_frame(const PeriodogramPicture& p, const PlotRanges& r) {
  const FrequencyAxis& axis = r.axis;
  // This sets the world coordinates that the lines, curves and labels drawn later rely on.
  plwind(axis.umin, axis.umax, r.ymin, r.ymax);
  plcol0(kInk);
  plwidth(1);
  pllsty(1);
  const bool linear_frequency = axis.kind == PlotAxis::frequency;
  const bool periods_below = axis.kind == PlotAxis::period || axis.kind == PlotAxis::log_period;
  const bool linear_below = linear_frequency || axis.kind == PlotAxis::period;
  // On a logarithmic frequency or period axis PLplot draws just the bottom edge, and
  // round_value_ticks adds the ticks. The options leave out the top edge, which the line below
  // draws.
  plbox(linear_below ? "bnst" : "b", 0, 0, r.log_scale ? "bcnstvl" : "bcnstv", 0, 0);
  pljoin(axis.umin, r.ymax, axis.umax, r.ymax);
  if (!linear_below) round_value_ticks(axis, periods_below, "b", r.ymin, r.ymax);
  round_value_ticks(axis, !periods_below, "t", r.ymin, r.ymax);
  const std::string unit = picture_text(p.time_unit);
  const std::string frequency_title = "Frequency [1/" + unit + "]";
  const std::string period_title = "Period [" + unit + "]";
  const char* log_word = axis.kind == PlotAxis::log_frequency || axis.kind == PlotAxis::log_period
                             ? ", log scale"
                             : "";
  plmtex("b", 3.0, 0.5, 0.5, ((periods_below ? period_title : frequency_title) + log_word).c_str());
  plmtex("t", 2.3, 0.5, 0.5, (periods_below ? frequency_title : period_title).c_str());
  plmtex("l", 4.2, 0.5, 0.5, r.log_scale ? "R-square, log scale" : "R-square");
}

void draw_levels(const std::vector<Level>& wanted, const PlotRanges& r) {
  std::vector<Level> levels;
  // Levels outside the frame are dropped before the spreading, so each label starts from a
  // position between 0 and 1.
  for (const Level& l : wanted)
    if (l.y >= r.ymin && l.y <= r.ymax) levels.push_back(l);
  spread_labels(levels, r.ymin, r.ymax, 0.045);
  plschr(0, 0.6);
  for (const Level& l : levels) {
    plcol0(l.colour);
    pllsty(l.style);
    plwidth(1.2);
    // The line stays at the level's true height; only its label may have been moved by the
    // spreading.
    pljoin(r.axis.umin, l.y, r.axis.umax, l.y);
    plmtex("rv", 0.8, l.label_pos, 0.0, l.label.c_str());
  }
  // The line style is PLplot state that would carry over, and the curves drawn next would come out
  // dashed.
  pllsty(1);
  plcol0(kInk);
  plmtex("rv", 0.8, 1.0 + 0.08, 0.0, "Fisher, a posteriori");
}

void draw_curves(const PeriodogramPicture& p, const PlotRanges& r, int noise_colour,
                 const PanelLayout& layout) {
  plcol0(kCurve);
  plwidth(1.4);
  // With a dot symbol given, a drawn band between two undrawn ones still shows, as a dot.
  BrokenLine curve(1);
  for (std::size_t k = 0; k < r.bands(); ++k) {
    if (!r.drawn(k)) {
      curve.break_here();
      continue;
    }
    curve.add(r.axis.at(r.frequency[k]), r.scale.at(r.r_square[k]));
  }
  // A piece is drawn only at a break, so without this one the last piece would be missing.
  curve.break_here();
  if (r.red_noise) {
    draw_red_noise(p, r.axis, r.scale, noise_colour);
    double legend_w = 0, legend_h = 0;
    draw_red_noise_legend(p, noise_colour, kCurve, kInk, kPaper, layout.legend_left, legend_w,
                          legend_h);
  }
}

std::size_t draw_peak_labels(const PeriodogramPicture& p, const PlotRanges& r,
                             const PanelLayout& layout, const PanelMetrics& metrics) {
  const FrequencyAxis& axis = r.axis;
  plcol0(kPeak);
  plwidth(1.2);
  plssym(0, 0.8);
  // Every drawn peak gets its circle, whether or not the layout found a place for its label.
  for (int k : p.peaks) {
    if (k < 0 || std::size_t(k) >= r.bands() || !r.drawn(std::size_t(k))) continue;
    PLFLT x = axis.at(r.frequency[std::size_t(k)]), y = r.scale.at(r.r_square[std::size_t(k)]);
    plpoin(1, &x, &y, 4);
  }
  plschr(0, 0.55);
  const double frame_w = metrics.frame_width, frame_h = metrics.frame_height;
  const double ymin = r.ymin, ymax = r.ymax;
  std::size_t labelled = 0;
  for (std::size_t i = 0; i < layout.order.size(); ++i) {
    if (!layout.places[i]) continue;
    // Counted before the choice by drawn_label, so the result tells how many labels have a place
    // even when just one of them is drawn.
    ++labelled;
    // drawn_label counts in the order of p.peaks, while the layout is sorted by R-square, so the
    // position is looked up again.
    const int index =
        int(std::find(p.peaks.begin(), p.peaks.end(), layout.order[i]) - p.peaks.begin());
    if (p.drawn_label != -1 && p.drawn_label != index) continue;
    const LabelBox& b = layout.places[i]->box;
    // From millimetres back to world coordinates: in a frame 200 mm wide, a box from 95 to 105 mm
    // has its centre at half the axis's span.
    const double wx = axis.umin + (b.x0 + b.x1) / 2 / frame_w * (axis.umax - axis.umin);
    const double wy = ymin + (b.y0 + b.y1) / 2 / frame_h * (ymax - ymin);  // the text centred
    // A label raised away from its mark is tied to it by a thin line.
    const LabelWanted& w = layout.wanted[i];
    if (layout.places[i]->leader) {
      plcol0(kLeader);
      plwidth(0.6);
      const double mx = axis.umin + w.x / frame_w * (axis.umax - axis.umin);
      pljoin(mx, ymin + (w.y + w.mark) / frame_h * (ymax - ymin), mx,
             ymin + b.y0 / frame_h * (ymax - ymin));
    }
    plcol0(kPeak);
    plptex(wx, wy, 1, 0, 0.5, layout.texts[i].c_str());
  }
  return labelled;
}

void draw_caption(const PeriodogramPicture& p, const PlotRanges& r, std::size_t labelled,
                  std::size_t marked) {
  plcol0(kInk);
  plschr(0, 0.6);
  plmtex("b", 5.0, 0.0, 0.0,
         ("Circles: the peaks of the peak list (cut-off R-square " + limit_number(p.cutoff) +
          "), labelled with their period in " + picture_text(p.time_unit) + ".")
             .c_str());
  std::string more;
  // Both notes share one line below the caption, which is left out when neither applies.
  if (labelled < marked)
    more = std::to_string(labelled) + " of " + std::to_string(marked) +
           " peaks labelled; the others would overlap.";
  if (r.log_scale)
    more += std::string(more.empty() ? "" : " ") + "R-squares below " +
            short_number(r.scale.floor) + " are drawn at it.";
  if (!more.empty()) plmtex("b", 6.4, 0.0, 0.0, more.c_str());
  if (r.bands() == 0) plmtex("t", -2.0, 0.5, 0.5, "no frequency evaluated");
}

}  // namespace tarven::periodogram_panel
