// Where the periodogram panel's peak labels and red-noise legend stand, and
// the top of its R-square axis that gives them room: the largest peak
// labelled, the legend covering no curve, line, mark or label.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "picture/peak_labels.h"
#include "picture/periodogram_plot.h"

namespace tarven {

// The sizes the layout works with, in millimetres unless told.
struct PanelMetrics {
  double frame_width = 0, frame_height = 0;  // the periodogram's frame
  double label_height = 0;                   // the character height of the peak labels
  double tick = 0;                           // the R-square axis's major ticks along the sides
  // The legend's width and height as fractions of the frame's; 0 for none.
  double legend_width = 0, legend_height = 0;
};

// The layout of the panel.
struct PanelLayout {
  double ymax = 0;                  // the top of the R-square axis, in its plot units
  std::vector<int> order;           // the marked peaks (0-based bands), largest R-square first
  std::vector<std::string> texts;   // per peak of order: its label
  std::vector<LabelWanted> wanted;  // per peak of order: its mark and label size
  std::vector<std::optional<LabelPlace>> places;  // per peak of order: its label's place
  double legend_left = -1;  // the legend's left edge, a fraction of the frame's width;
                            // -1 for the frame's upper right corner
};

// The labels of the peaks drawn (peaks among the shown ones) and the legend
// placed over the frame whose R-square axis spans ymin..ymax (plot units)
// with lines across it at the heights lines (plot units), with ymax raised
// in steps when the largest peak's label or the legend finds no place
// below it.  shown(k) tells whether band k is drawn.
PanelLayout lay_out_panel(const PeriodogramPicture& p, const FrequencyAxis& axis,
                          const RSquareAxis& scale, const std::vector<bool>& shown, double ymin,
                          double ymax, const std::vector<double>& lines, const PanelMetrics& m);

}  // namespace tarven
