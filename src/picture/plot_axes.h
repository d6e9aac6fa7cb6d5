// The axes of the periodogram picture: the frequency axis (frequency or
// period, linear or logarithmic) and the R-square scale (linear or
// logarithmic), their mapping onto the plot and their ticks.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// What the horizontal axis of the periodogram shows.
enum class PlotAxis { automatic, frequency, period, log_frequency, log_period };

// How the R-square axis of the periodogram is scaled.
enum class RSquareScale { linear, log };

// The axis named by text (frequency, period, log-frequency, log-period);
// false for any other text.
bool plot_axis_named(std::string_view text, PlotAxis& axis);

// The scale named by text (linear, log); false for any other text.
bool r_square_scale_named(std::string_view text, RSquareScale& scale);

// The axis a picture of these frequencies shows when asked for axis: a
// logarithmic frequency axis for automatic when the positive frequencies
// span more than a decade, a linear one otherwise; any other as asked.
PlotAxis chosen_axis(PlotAxis axis, const std::vector<double>& frequency);

// The frequency axis of a picture: its kind and its span in plot units.
struct FrequencyAxis {
  PlotAxis kind = PlotAxis::frequency;
  double umin = 0, umax = 1;  // the plot units at the frame's left and right edges
  // Whether frequency f has a place on the axis (a period axis or a
  // logarithmic one has none for frequencies that are not positive).
  bool shows(double f) const;
  // The plot unit of frequency f (the frequency, the period or their
  // common logarithm).
  double at(double f) const;
  // The fraction of the frame's width from its left edge at frequency f.
  double fraction(double f) const { return (at(f) - umin) / (umax - umin); }
};

// The frequency axis of kind (not automatic) over the finite frequencies:
// a linear axis from 0 (or the lowest value) to 2% beyond the highest,
// a logarithmic one from exactly the lowest to exactly the highest.
FrequencyAxis frequency_axis(PlotAxis kind, const std::vector<double>& frequency);

// The R-square scale of a picture: the plot unit of an R-square and, on a
// log scale, the floor at which lower values (zeros among them) are drawn.
struct RSquareAxis {
  RSquareScale scale = RSquareScale::linear;
  double floor = 0;  // log scale: the lowest R-square shown, a power of ten
  // The plot unit of R-square r: r itself, or the common logarithm of r
  // raised to the floor.
  double at(double r) const;
};

// The R-square scale over the finite R-squares: on a log scale the floor is
// the power of ten at or below the lowest positive value, but not more than
// six decades below the highest.
RSquareAxis r_square_axis(RSquareScale scale, const std::vector<double>& r_square);

// A number as a short label: at most three significant digits.
std::string short_number(double v);

// Draws labelled ticks along the top ("t") or bottom ("b") side of the
// frame (world window umin..umax by ymin..ymax) at round periods (periods
// true) or round frequencies, leaving out those whose labels would crowd
// the ones placed before; on a logarithmic axis with minor ticks between.
void round_value_ticks(const FrequencyAxis& axis, bool periods, const char* side, double ymin,
                       double ymax);

}  // namespace tarven
