// The picture of a station: its selected series against time with the
// fitted wave of the largest R-square above, and its periodogram with
// Fisher's limits and the listed peaks below, as an SVG, PNG or PDF file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "picture/plot_axes.h"

namespace tarven {

// The file formats of the picture, each drawn by one of PLplot's devices.
enum class PictureFormat { svg, png, pdf };

// The fitted wave of one band in the periodogram's own terms: the level plus
// amplitude * cos(2*pi*(frequency*(t - origin) + phase)), the term whose
// amplitude and phase the fit gives (the Nyquist band's one-term fit too).
struct FittedWave {
  bool present = false;  // false: no band to draw
  double frequency = 0;  // cycles per time unit, as the periodogram walked it
  double period = 0;     // the period as the report shows it
  double amplitude = 0;  // AMP, in the units of the values
  double phase = 0;      // PHA, in cycles
  double level = 0;      // the mean of the selected values less the wave's mean over them
  double origin = 0;     // TREF - FAC: the time of phase 0
};

// What one picture shows.
struct PeriodogramPicture {
  std::string title;              // station, name, variable, month and years
  std::string time_unit;          // the report's time unit, e.g. YEAR
  std::vector<double> frequency;  // per band: the frequency the report shows
  std::vector<double> period;     // per band: the period the report shows
  std::vector<double> r_square;   // per band: R-square
  std::vector<int> peaks;         // the bands of the peak list, 0-based, in band order
  double limit99 = 0, limit95 = 0, limit90 = 0;  // a-posteriori limits
  double white_noise = 0;                        // the white-noise R-square 1/M
  double cutoff = 0;                             // the peak list's cut-off R-square
  // Against red noise, per band (empty when not asked for): the AR(1)
  // background, the R-square of its 95% level, and the Monte Carlo 95% level.
  std::vector<double> ar1_background, ar1_level_95, mc_level_95;
  // The series panel: the times of the entries and their values, not a
  // number where an entry is not selected; the wave of the largest R-square.
  std::string value_unit;   // the report's unit of the values, e.g. DEG C
  std::string series_note;  // what was removed from the values before the periodogram, or empty
  std::vector<double> series_time, series_value;
  FittedWave wave;
  // The unit of the series' times: years (1), or months (12) counted on
  // from the year calendar_origin, which the panel shows as calendar years.
  double times_per_year = 1;
  double calendar_origin = 0;
  // How the periodogram's axes are drawn.
  PlotAxis axis = PlotAxis::automatic;
  RSquareScale r_square_scale = RSquareScale::linear;
  // Which peak labels are drawn where they are placed: all (-1), none (-2)
  // or only the one of that index into peaks (to find its box in a
  // rendering); the rest of the picture is the same whichever.
  int drawn_label = -1;
};

// The file name extension of a picture format, with its point.
std::string_view picture_extension(PictureFormat format);

// The format named by text (svg, png, pdf); false for any other text.
bool picture_format_named(std::string_view text, PictureFormat& format);

// Whether this machine's PLplot loads and has a device for the format;
// when not, why (the loader's reason, or the device and the package that
// brings it).
bool picture_format_available(PictureFormat format, std::string& why);

// A text as the picture can show it: valid UTF-8 (bytes that are not are
// taken as Latin-1), control characters as '?', PLplot's escape '#' doubled.
std::string picture_text(std::string_view s);

// The bytes of the picture in the format, drawn with PLplot's device for
// it; a missing device or a failure of the device stops the run with a
// clear error.
std::string periodogram_picture(const PeriodogramPicture& p, PictureFormat format);

// The SVG document of the picture.
std::string periodogram_svg(const PeriodogramPicture& p);

}  // namespace tarven
