// The series panel of the station picture.
#include "picture/series_panel.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarven {
namespace {

constexpr double kTwoPi = 6.283185307179586476925286766559;

// A value with four significant digits.
std::string four_digits(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", v);
  return buf;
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
  const std::size_t n = std::min(p.series_time.size(), p.series_value.size());
  double t0 = 0, t1 = 0, v0 = 0, v1 = 0;
  bool any_time = false, any_value = false;
  for (std::size_t k = 0; k < n; ++k) {
    const double t = p.series_time[k], v = p.series_value[k];
    if (!std::isfinite(t)) continue;
    t0 = any_time ? std::min(t0, t) : t;
    t1 = any_time ? std::max(t1, t) : t;
    any_time = true;
    if (!std::isfinite(v)) continue;
    v0 = any_value ? std::min(v0, v) : v;
    v1 = any_value ? std::max(v1, v) : v;
    any_value = true;
  }
  const FittedWave& w = p.wave;
  if (w.present) {
    v0 = any_value ? std::min(v0, w.level - w.amplitude) : w.level - w.amplitude;
    v1 = any_value ? std::max(v1, w.level + w.amplitude) : w.level + w.amplitude;
  }
  if (!(t1 > t0)) t0 -= 0.5, t1 += 0.5;
  if (!(v1 > v0)) v0 -= 0.5, v1 += 0.5;
  const double margin = 0.08 * (v1 - v0);
  v0 -= margin;
  v1 += margin;

  // The place of time t along the axis: the time itself when it is a
  // year, a month's calendar year (its start) when it counts months.
  const bool years = p.times_per_year == 1;
  const auto at = [&](double t) {
    return years ? t : p.calendar_origin + (t - p.calendar_origin) / p.times_per_year;
  };

  plvpor(left, right, bottom, top);
  plwind(at(t0), at(t1), v0, v1);
  plcol0(ink);
  plwidth(1);
  pllsty(1);
  plschr(0, 0.7);
  plbox("bcnst", 0, 0, "bcnstv", 0, 0);
  const std::string unit = picture_text(p.time_unit);
  plmtex("b", 3.2, 0.5, 0.5, (years ? "Time [" + unit + "]" : std::string("Time [years]")).c_str());
  plmtex("l", 4.2, 0.5, 0.5, picture_text(p.value_unit).c_str());

  // The series: a line through the selected values, broken at each entry
  // that is not selected, and a dot for a value standing alone.
  plcol0(first_colour);
  plwidth(1.0);
  std::vector<PLFLT> xs, ys;
  auto flush = [&] {
    if (xs.size() >= 2) plline(PLINT(xs.size()), xs.data(), ys.data());
    if (xs.size() == 1) plpoin(1, xs.data(), ys.data(), 17);
    xs.clear();
    ys.clear();
  };
  for (std::size_t k = 0; k < n; ++k) {
    if (!std::isfinite(p.series_time[k]) || !std::isfinite(p.series_value[k])) {
      flush();
      continue;
    }
    xs.push_back(at(p.series_time[k]));
    ys.push_back(p.series_value[k]);
  }
  flush();

  // The wave, sampled finely enough to be smooth: 24 points a cycle.
  std::vector<std::string> text = {"Selected values (gaps: missing)"};
  if (w.present) {
    const double cycles = std::fabs(w.frequency) * (t1 - t0);
    const int samples = int(std::clamp(cycles * 24, 400.0, 40000.0));
    for (int i = 0; i <= samples; ++i) {
      const double t = t0 + (t1 - t0) * i / samples;
      xs.push_back(at(t));
      ys.push_back(fitted_wave_value(w, t));
    }
    plcol0(first_colour + 1);
    plwidth(1.6);
    plline(PLINT(xs.size()), xs.data(), ys.data());
    xs.clear();
    ys.clear();
    text.push_back("Fitted wave of the largest R-square: period " + four_digits(w.period) + " " +
                   unit + ", amplitude " + four_digits(w.amplitude) + " " +
                   picture_text(p.value_unit) + ", phase " + four_digits(w.phase) + " cycles");
  }

  // The legend above the frame, each text in the colour of its line.
  plschr(0, 0.6);
  plcol0(first_colour);
  plmtex("t", 2.0, 0.0, 0.0, text[0].c_str());
  if (text.size() > 1) {
    plcol0(first_colour + 1);
    plmtex("t", 0.8, 0.0, 0.0, text[1].c_str());
  }
  plcol0(ink);
}

}  // namespace tarven
