// The axes of the periodogram picture: their choice, mapping and ticks.
#include "picture/plot_axes.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarven {
namespace {

// Whether the kind of axis is logarithmic.
bool logarithmic(PlotAxis kind) {
  return kind == PlotAxis::log_frequency || kind == PlotAxis::log_period;
}

// Whether the kind of axis runs along the period.
bool along_period(PlotAxis kind) {
  return kind == PlotAxis::period || kind == PlotAxis::log_period;
}

// The width of the frame and the character height, in millimetres.
void frame_size(double& width, double& char_height) {
  // The subpage bounds come in millimetres and the viewport as fractions of the subpage, so their
  // product is the frame's width. Both the viewport and the character size must be set before the
  // call.
  PLFLT x0 = 0, x1 = 0, y0 = 0, y1 = 0, v0 = 0, v1 = 0, w0 = 0, w1 = 0;
  plgspa(&x0, &x1, &y0, &y1);
  plgvpd(&v0, &v1, &w0, &w1);
  width = (x1 - x0) * (v1 - v0);
  PLFLT def = 0, h = 0;
  plgchr(&def, &h);
  char_height = h;
}

}  // namespace

// "automatic" is not among the names, so that text yields false too, and axis keeps its value on
// any mismatch.
bool plot_axis_named(std::string_view text, PlotAxis& axis) {
  const std::pair<std::string_view, PlotAxis> names[] = {{"frequency", PlotAxis::frequency},
                                                         {"period", PlotAxis::period},
                                                         {"log-frequency", PlotAxis::log_frequency},
                                                         {"log-period", PlotAxis::log_period}};
  for (const auto& [name, kind] : names)
    if (text == name) {
      axis = kind;
      return true;
    }
  return false;
}

bool r_square_scale_named(std::string_view text, RSquareScale& scale) {
  if (text == "linear") scale = RSquareScale::linear;
  if (text == "log") scale = RSquareScale::log;
  return text == "linear" || text == "log";
}

PlotAxis chosen_axis(PlotAxis axis, const std::vector<double>& frequency) {
  if (axis != PlotAxis::automatic) return axis;
  double lo = 0, hi = 0;
  for (double f : frequency)
    if (std::isfinite(f) && f > 0) {
      // A lo of 0 means that no positive frequency has been met yet.
      lo = lo > 0 ? std::min(lo, f) : f;
      hi = std::max(hi, f);
    }
  // The comparison is strict: 0.5 to 5 is exactly a decade and stays linear, 0.5 to 6 turns
  // logarithmic.
  return lo > 0 && hi > 10 * lo ? PlotAxis::log_frequency : PlotAxis::frequency;
}

bool FrequencyAxis::shows(double f) const {
  if (!std::isfinite(f)) return false;
  return kind == PlotAxis::frequency || f > 0;
}

double FrequencyAxis::at(double f) const {
  switch (kind) {
    case PlotAxis::period: return 1 / f;
    case PlotAxis::log_frequency: return std::log10(f);
    // This equals the logarithm of the period 1/f: a frequency of 0.01 gives 2.
    case PlotAxis::log_period: return -std::log10(f);
    default: return f;
  }
}

FrequencyAxis frequency_axis(PlotAxis kind, const std::vector<double>& frequency) {
  FrequencyAxis a;
  a.kind = kind;
  bool any = false;
  double lo = 0, hi = 0;
  for (double f : frequency) {
    if (!a.shows(f)) continue;
    const double u = a.at(f);
    // The reciprocal of an extremely small frequency can overflow to infinity, which would ruin
    // the span.
    if (!std::isfinite(u)) continue;
    lo = any ? std::min(lo, u) : u;
    hi = any ? std::max(hi, u) : u;
    any = true;
  }
  if (logarithmic(kind)) {
    if (!any) lo = -1, hi = 0;
    // A single distinct value is widened by half a decade each way, since fraction divides by the
    // span: 0.1 on a log-frequency axis gives -1.5 to -0.5.
    if (!(hi > lo)) lo -= 0.5, hi += 0.5;
  } else {
    lo = std::min(0.0, lo);
    hi = std::max(0.0, hi);
    if (!(hi > lo)) hi = lo + 1;
    // With a highest value of 0.5 the axis runs from 0 to 0.51; without values it runs from 0 to
    // 1.02.
    hi += 0.02 * (hi - lo);
  }
  a.umin = lo;
  a.umax = hi;
  return a;
}

double RSquareAxis::at(double r) const {
  if (scale == RSquareScale::linear) return r;
  // With a floor of 0.001 an R-square of 0 is drawn at -3, while NaN stays NaN.
  return std::log10(std::isnan(r) ? r : std::max(r, floor));
}

RSquareAxis r_square_axis(RSquareScale scale, const std::vector<double>& r_square) {
  RSquareAxis a;
  a.scale = scale;
  if (scale == RSquareScale::linear) return a;
  double lo = 0, hi = 0;
  for (double r : r_square)
    if (std::isfinite(r) && r > 0) {
      lo = lo > 0 ? std::min(lo, r) : r;
      hi = std::max(hi, r);
    }
  if (!(hi > 0)) lo = hi = 1;
  // The floor is rounded down after this clamp: 0.0003 to 0.8 gives 0.0001, and 1e-12 to 0.5 is
  // clamped to 5e-7 and gives 1e-7.
  lo = std::max(lo, hi * 1e-6);
  a.floor = std::pow(10.0, std::floor(std::log10(lo)));
  return a;
}

std::string short_number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[32];
  // In this range %.3g would switch to an exponent, 20000 becoming 2e+04.
  if (std::fabs(v) >= 1000 && std::fabs(v) < 1e7) {
    std::snprintf(buf, sizeof buf, "%.0f", v);
  } else {
    std::snprintf(buf, sizeof buf, "%.3g", v);
  }
  return buf;
}

void round_value_ticks(const FrequencyAxis& axis, bool periods, const char* side, double ymin,
                       double ymax) {
  const bool top = side[0] == 't';
  const double y_edge = top ? ymax : ymin;
  // The sign makes ticks point into the frame from either side.
  const double tick = (top ? -1 : 1) * 0.015 * (ymax - ymin);
  double width = 1, height = 1;
  frame_size(width, height);
  // The first tier is tried over all decades before the second, so 1, 2 and 5 win the space and
  // the others fill gaps. Zeros only pad the row.
  const double tiers[][5] = {{1, 2, 5, 0, 0}, {3, 4, 7, 1.5, 2.5}};
  struct Placed {
    double pos, half;
  };
  std::vector<Placed> placed;
  for (const auto& tier : tiers) {
    for (int e = -8; e <= 8; ++e) {
      for (double m : tier) {
        if (m == 0) continue;
        const double v = m * std::pow(10.0, e);
        const double f = periods ? 1 / v : v;
        if (!axis.shows(f)) continue;
        const double pos = axis.fraction(f);
        // The tolerance keeps a tick on the frame's edge that rounding puts just outside.
        if (!(pos >= -1e-9 && pos <= 1 + 1e-9)) continue;
        const std::string text = short_number(v);
        // Half the label's estimated width as a fraction of the frame: four characters 3 mm high
        // in a 150 mm frame give about 0.027.
        const double half = 0.34 * double(text.size()) * height / width;
        bool crowded = false;
        for (const Placed& q : placed)
          crowded = crowded || std::fabs(q.pos - pos) < q.half + half + 0.8 * height / width;
        if (crowded) continue;
        placed.push_back({pos, half});
        // The tick is placed in world units, the label below by its fraction of the frame.
        pljoin(axis.at(f), y_edge, axis.at(f), y_edge + tick);
        plmtex(side, top ? 0.8 : 1.6, pos, 0.5, text.c_str());
      }
    }
  }
  // Minor ticks at 1 to 9 of each decade along a logarithmic axis's own quantity.
  if (!logarithmic(axis.kind) || periods != along_period(axis.kind)) return;
  for (int e = -8; e <= 8; ++e) {
    for (int m = 1; m <= 9; ++m) {
      const double v = m * std::pow(10.0, e);
      const double f = periods ? 1 / v : v;
      const double pos = axis.fraction(f);
      if (!(pos >= 0 && pos <= 1)) continue;
      pljoin(axis.at(f), y_edge, axis.at(f), y_edge + 0.5 * tick);
    }
  }
}

}  // namespace tarven
