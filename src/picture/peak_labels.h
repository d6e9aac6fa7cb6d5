// The places of the peak labels of the periodogram picture and of its
// legend: each label above its peak, a gap clear of the curves, of the
// lines across the frame, of the frame's edges and of the other labels and
// marks, or left out; the legend at the frame's top where it covers none of
// them.
#pragma once

#include <optional>
#include <vector>

namespace tarven {

// A rectangle in millimetres from the frame's lower left corner.
struct LabelBox {
  double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  // Whether the two rectangles share more than an edge.
  bool meets(const LabelBox& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  // Whether the rectangle comes nearer to o than across by side or than
  // along by top and bottom: whether it meets o grown so.
  bool near(const LabelBox& o, double across, double along) const {
    return x0 < o.x1 + across && o.x0 - across < x1 && y0 < o.y1 + along && o.y0 - along < y1;
  }
};

// One label to place: the peak's mark (its centre and half size) and the
// text's width and height, all in millimetres.
struct LabelWanted {
  double x = 0, y = 0, mark = 0;
  double width = 0, height = 0;
};

// The place of one label: its box, and whether a line ties it to its mark.
struct LabelPlace {
  LabelBox box;
  bool leader = false;  // from the mark's top to the box's bottom, at the mark's x
};

// What the labels and the legend keep clear of, in millimetres from the
// frame's lower left corner.
struct PlotGround {
  // The curves: polylines, each broken where a point is not finite.
  std::vector<double> curve_x, curve_y;
  std::vector<double> lines;     // the heights of the lines across the frame
  double width = 0, height = 0;  // the frame
  double side = 0, top = 0;      // the room of the ticks along its sides and its top
};

// The gap a label of that height keeps from everything else: a quarter of
// it, and half as much again beside other labels, marks and leaders.
double label_gap(double label_height);

// The places of the labels, taken in the order given (the first has the
// first choice): a label stands centred above its mark, inside the frame a
// gap clear of its edges and ticks, a gap above every point of the curves
// under it and above the lines across the frame it would come nearer to
// (its first place), and is raised from there until it keeps a gap from
// every line and from every mark, label and leader placed before; one
// raised more than its height above its mark is tied to it by a leader,
// which must meet no mark, label or leader.  A label that reaches into the
// top's gap, or whose leader meets something, is left out (no place), and
// so is one after the first raised more than most_raise above its first
// place.
std::vector<std::optional<LabelPlace>> place_labels(const std::vector<LabelWanted>& wanted,
                                                    const PlotGround& ground, double most_raise);

// The left edge of the legend, a box of width by height whose top stands at
// top: the rightmost of the places from preferred_left leftwards to
// least_left that keeps gap from every curve, line, mark, placed label and
// leader (preferred_left itself first); none when no place does.
std::optional<double> legend_left(const std::vector<LabelWanted>& wanted,
                                  const std::vector<std::optional<LabelPlace>>& places,
                                  const PlotGround& ground, double width, double height, double top,
                                  double least_left, double preferred_left, double gap);

}  // namespace tarven
