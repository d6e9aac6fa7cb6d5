// The periodogram's panel of the station picture: the ranges of its axes,
// the limits drawn across it, its frame, curves, peak labels and caption.
#pragma once

#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "picture/periodogram_layout.h"
#include "picture/periodogram_plot.h"
#include "picture/plot_axes.h"

namespace tarven::periodogram_panel {

// Colour map 0 of the picture, by index: these fixed colours, then the
// series panel's, then the red-noise curves'.
enum Colour { kPaper, kInk, kCurve, kLimit99, kLimit95, kLimit90, kNoise, kPeak, kLeader, kCount };

// The frame of the periodogram on the page: left, right, bottom and top, as
// fractions of the page.
inline constexpr double kFrame[4] = {0.09, 0.80, 0.12, 0.52};

// A horizontal line across the plot at height y, with its label to the
// right of the frame at the fraction label_pos of the frame's height.
struct Level {
  double y;
  std::string label;
  Colour colour;
  int style;
  double label_pos = 0;
};

// The bands a picture draws and the ranges of its two axes.
struct PlotRanges {
  std::vector<double> frequency, r_square;  // as many of each as there are bands
  FrequencyAxis axis;
  RSquareAxis scale;
  bool log_scale = false;
  bool red_noise = false;
  double ymin = 0, ymax = 0;  // the R-square axis, in its plot units
  std::size_t bands() const { return frequency.size(); }
  // Whether band k is drawn: a finite R-square at a frequency the axis shows.
  bool drawn(std::size_t k) const { return axis.shows(frequency[k]) && std::isfinite(r_square[k]); }
};

// The bands of the picture, its frequency axis and its R-square axis from 0
// (or the lowest value, or the log scale's floor) to above the highest value
// and the 99% limit.
PlotRanges plot_ranges(const PeriodogramPicture& p);

// The limits and the white-noise value that have a place on the R-square
// scale, at their heights in its plot units.
std::vector<Level> limit_levels(const PeriodogramPicture& p, const PlotRanges& r);

// The size of the periodogram's frame, of the peak labels' characters and
// of the major ticks, in millimetres, into the metrics.
void measure_frame(PanelMetrics& metrics);

// Where the peaks' labels and the legend go, and the R-square axis's top
// that makes room for them, which becomes the ranges' top.
PanelLayout lay_out(const PeriodogramPicture& p, PlotRanges& r, const std::vector<Level>& levels,
                    const PanelMetrics& metrics);

// The frame with the axis's own quantity below, R-square on the left and
// the other quantity above, each with its title.
void draw_frame(const PeriodogramPicture& p, const PlotRanges& r);

// The limits and the white-noise value within the frame as lines across
// it, labelled at its right under the heading of Fisher's limits.
void draw_levels(const std::vector<Level>& wanted, const PlotRanges& r);

// The periodogram as one line through the bands, broken at values that are
// not drawn, then the red-noise curves and their legend where the layout put it.
void draw_curves(const PeriodogramPicture& p, const PlotRanges& r, int noise_colour,
                 const PanelLayout& layout);

// The peaks: a circle on each, its period written above it where the layout
// found a place; returns how many peaks have a label.
std::size_t draw_peak_labels(const PeriodogramPicture& p, const PlotRanges& r,
                             const PanelLayout& layout, const PanelMetrics& metrics);

// The caption below the frame: what the circles are, how many peaks are
// left without a label, the log scale's floor; and a note on an empty
// periodogram.
void draw_caption(const PeriodogramPicture& p, const PlotRanges& r, std::size_t labelled,
                  std::size_t marked);

}  // namespace tarven::periodogram_panel
