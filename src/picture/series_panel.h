// The series panel of the station picture: the selected series against
// time, with gaps where values are missing, and the fitted wave over it.
#pragma once

#include "picture/periodogram_plot.h"

namespace tarven {

// The value of the wave at time t.
double fitted_wave_value(const FittedWave& w, double t);

// The fitted wave of a band with the series' selected values: the band's
// frequency, period, amplitude and phase as given and the level that makes
// the mean of the wave over the selected times the mean of their values.
FittedWave wave_over_series(const std::vector<double>& time, const std::vector<double>& value,
                            double frequency, double period, double amplitude, double phase,
                            double origin);

// The colours the panel adds to the colour map, and their red, green and
// blue parts (arrays of that many).
int series_panel_colours(int* red, int* green, int* blue);

// Draws the panel in the viewport left..right by bottom..top (fractions of
// the page): the frame spans the times of the entries (as calendar years
// when they count months) and the values and the wave's range, 8% beyond
// each end of the latter; the series in the first colour from
// first_colour, the wave in the next; its legend above the frame.
void draw_series_panel(const PeriodogramPicture& p, double left, double right, double bottom,
                       double top, int first_colour, int ink);

}  // namespace tarven
