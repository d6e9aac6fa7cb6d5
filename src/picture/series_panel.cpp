// The series panel of the station picture.
#include "picture/series_panel.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "picture/broken_line.h"

namespace tarven {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// A value with four significant digits.
std::string four_digits(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
}

// The time and value ranges of the series panel: every time and selected
// value, the fitted wave's crests and troughs, a margin above and below.
struct SeriesRanges {
  double t0 = 0, t1 = 0, v0 = 0, v1 = 0;
};

// The ranges of the panel's axes, never empty.
SeriesRanges series_ranges(const PeriodogramPicture& p) {
  const std::size_t n = std::min(p.series_time.size(), p.series_value.size());
  SeriesRanges r;
  bool any_time = false, any_value = false;
  for (std::size_t k = 0; k < n; ++k) {
    const double t = p.series_time[k], v = p.series_value[k];
    if (!std::isfinite(t)) continue;
    r.t0 = any_time ? std::min(r.t0, t) : t;
    r.t1 = any_time ? std::max(r.t1, t) : t;
    any_time = true;
    if (!std::isfinite(v)) continue;
    r.v0 = any_value ? std::min(r.v0, v) : v;
    r.v1 = any_value ? std::max(r.v1, v) : v;
    any_value = true;
  }
  const FittedWave& w = p.wave;
  if (w.present) {
    r.v0 = any_value ? std::min(r.v0, w.level - w.amplitude) : w.level - w.amplitude;
    r.v1 = any_value ? std::max(r.v1, w.level + w.amplitude) : w.level + w.amplitude;
  }
  if (!(r.t1 > r.t0)) r.t0 -= 0.5, r.t1 += 0.5;
  if (!(r.v1 > r.v0)) r.v0 -= 0.5, r.v1 += 0.5;
  const double margin = 0.08 * (r.v1 - r.v0);
  r.v0 -= margin;
  r.v1 += margin;
  return r;
}

// The place of time t along the panel's axis: the time itself when it is a
// year, a month's calendar year (its start) when it counts months.
double time_place(const PeriodogramPicture& p, double t) {
  return p.times_per_year == 1 ? t : p.calendar_origin + (t - p.calendar_origin) / p.times_per_year;
}

// The panel's frame at the given place on the page, with its time and value axes titled.
void draw_series_frame(const PeriodogramPicture& p, const SeriesRanges& r, double left,
                       double right, double bottom, double top, int ink) {
  plvpor(left, right, bottom, top);
  plwind(time_place(p, r.t0), time_place(p, r.t1), r.v0, r.v1);
  plcol0(ink);
  plwidth(1);
  pllsty(1);
  plschr(0, 0.7);
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
  const std::string unit = picture_text(p.time_unit);
  plmtex("b", 3.2, 0.5, 0.5,
         (p.times_per_year == 1 ? "Time [" + unit + "]" : std::string("Time [years]")).c_str());
  plmtex("l", 4.2, 0.5, 0.5, picture_text(p.value_unit).c_str());
}

// The series: a line through the selected values, broken at each entry
// that is not selected, and a dot for a value standing alone.
void draw_series_values(const PeriodogramPicture& p, int colour) {
  const std::size_t n = std::min(p.series_time.size(), p.series_value.size());
  plcol0(colour);
  plwidth(1.0);
  BrokenLine series(17);
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(p.series_time[k]) || !std::isfinite(p.series_value[k])) {
      series.break_here();
      continue;
    }
    series.add(time_place(p, p.series_time[k]), p.series_value[k]);
  }
  series.break_here();
}

// The fitted wave across the panel's time range, sampled finely enough to
// be smooth: 24 points a cycle.
void draw_fitted_wave(const PeriodogramPicture& p, const SeriesRanges& r, int colour) {
  const FittedWave& w = p.wave;
  const double cycles = std::fabs(w.frequency) * (r.t1 - r.t0);
  const int samples = int(std::clamp(cycles * 24, 400.0, 40000.0));
  std::vector<PLFLT> xs, ys;
  for (int i = 0; i <= samples; ++i) {
    const double t = r.t0 + (r.t1 - r.t0) * i / samples;
    xs.push_back(time_place(p, t));
    ys.push_back(fitted_wave_value(w, t));
  }
  plcol0(colour);
  plwidth(1.6);
  plline(PLINT(xs.size()), xs.data(), ys.data());
}

// The legend above the frame, each text in the colour of its line: the
// values, then the fitted wave when there is one.
void draw_series_legend(const PeriodogramPicture& p, int first_colour, int ink) {
  plschr(0, 0.6);
  plcol0(first_colour);
  const std::string values =
      p.series_note.empty()
          ? std::string("Selected values (gaps: missing)")
          : "Selected values, " + picture_text(p.series_note) + " (gaps: missing)";
  plmtex("t", 2.0, 0.0, 0.0, values.c_str());
  if (p.wave.present) {
    const FittedWave& w = p.wave;
    const std::string text =
        "Fitted wave of the largest R-square: period " + four_digits(w.period) + " " +
        picture_text(p.time_unit) + ", amplitude " + four_digits(w.amplitude) + " " +
        picture_text(p.value_unit) + ", phase " + four_digits(w.phase) + " cycles";
    plcol0(first_colour + 1);
    plmtex("t", 0.8, 0.0, 0.0, text.c_str());
  }
  plcol0(ink);
}

}  // namespace

double fitted_wave_value(const FittedWave& w, double t) {
  return w.level + w.amplitude * std::cos(kTwoPi * (w.frequency * (t - w.origin) + w.phase));
}

FittedWave wave_over_series(const std::vector<double>& time, const std::vector<double>& value,
                            double frequency, double period, double amplitude, double phase,
                            double origin) {
  FittedWave w{.present = true,
               .frequency = frequency,
               .period = period,
               .amplitude = amplitude,
               .phase = phase,
               .level = 0,
               .origin = origin};
  double sum = 0;
  std::size_t n = 0;
  for (std::size_t k = 0; k < std::min(time.size(), value.size()); ++k) {
    if (!std::isfinite(value[k]) || !std::isfinite(time[k])) continue;
    sum += value[k] - fitted_wave_value(w, time[k]);
    ++n;
  }
  w.level = n > 0 ? sum / double(n) : 0;
  w.present = n > 0 && std::isfinite(frequency) && std::isfinite(amplitude) &&
              std::isfinite(phase) && std::isfinite(w.level);
  return w;
}

int series_panel_colours(int* red, int* green, int* blue) {
  const int r[] = {90, 225}, g[] = {90, 110}, b[] = {90, 0};
  for (int i = 0; i < 2; ++i) {
    red[i] = r[i];
    green[i] = g[i];
    blue[i] = b[i];
  }
  return 2;
}

void draw_series_panel(const PeriodogramPicture& p, double left, double right, double bottom,
                       double top, int first_colour, int ink) {
  const SeriesRanges ranges = series_ranges(p);
  draw_series_frame(p, ranges, left, right, bottom, top, ink);
  draw_series_values(p, first_colour);
  if (p.wave.present) draw_fitted_wave(p, ranges, first_colour + 1);
  draw_series_legend(p, first_colour, ink);
}

}  // namespace tarven
