// The red-noise curves of the periodogram picture: the AR(1) background,
// its 95% level and the Monte Carlo 95% level, with their legend.
#pragma once

#include "picture/periodogram_plot.h"

namespace tarven {

// Whether the picture has red-noise curves to draw.
bool has_red_noise(const PeriodogramPicture& p);

// The height the frame needs for the red-noise curves: a little above the
// highest finite point of the levels (0 when there is none).
double red_noise_top(const PeriodogramPicture& p);

// The number of colours the red-noise curves add to the colour map, and
// their red, green and blue parts (arrays of that many).
int red_noise_colours(int* red, int* green, int* blue);

// Draws the curves of the picture's red-noise vectors (over its frequencies,
// through the axes' mappings) in the colours from first_colour on.
void draw_red_noise(const PeriodogramPicture& p, const FrequencyAxis& axis,
                    const RSquareAxis& scale, int first_colour);

// Draws the legend of the red-noise curves inside the current viewport: the
// periodogram (curve_colour) and each curve drawn, in a box 1% of the
// viewport below its top, 1% left of its right edge (left < 0) or with its
// left edge at the fraction left of the viewport's width; gives the
// legend's width and height as fractions of the viewport's.
void draw_red_noise_legend(const PeriodogramPicture& p, int first_colour, int curve_colour, int ink,
                           int paper, double left, double& legend_width, double& legend_height);

}  // namespace tarven
