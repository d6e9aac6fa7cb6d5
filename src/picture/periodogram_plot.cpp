// The picture of a station: the series panel above the periodogram with
// Fisher's limits and the listed peaks, through one of PLplot's devices.
#include "picture/periodogram_plot.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "picture/periodogram_layout.h"
#include "picture/plplot_loading.h"
#include "picture/red_noise_plot.h"
#include "picture/series_panel.h"
#include "records/record_layout.h"

namespace tarven {
namespace {

// The first message of an operation that PLplot aborted while drawing.
std::string& abort_message() {
  static std::string m;
  return m;
}

// PLplot's handler of an aborted operation: keeps the first message.
void on_abort(const char* message) {
  if (abort_message().empty()) abort_message() = message ? message : "unknown error";
}

// PLplot's handler of a fatal error: reports it; PLplot then ends the process.
int on_fatal(const char* message) {
  std::fprintf(stderr, "tarven: cannot draw the periodogram picture: %s\r\n",
               message ? message : "unknown error");
  std::fflush(stderr);
  return 1;
}

// The device that draws the format on this machine, or nullptr for none.
const char* format_device(PictureFormat format) {
  static const char* const chosen[3] = {
      plplot_has_device("svg") ? "svg" : nullptr,
      plplot_has_device("pngcairo") ? "pngcairo" : nullptr,
      plplot_has_device("pdfcairo") ? "pdfcairo" : nullptr,
  };
  return chosen[int(format)];
}

// The frames of the periodogram and of the series panel on the page: left,
// right, bottom and top, as fractions of the page.
const double kFrame[4] = {0.09, 0.80, 0.12, 0.52};
const double kSeriesFrame[4] = {0.09, 0.80, 0.665, 0.895};

// Chooses the format's device and the page for a stream about to start,
// its output to file.
void start_page(PictureFormat format, std::FILE* file) {
  plsdev(format_device(format));
  plsfile(file);  // PLplot closes it at plend
  plspage(0, 0, 960, 840, 0, 0);
}

// The width and height of the legend that draw draws, as fractions of the
// periodogram's frame, into the metrics: drawn on a scratch page of the
// same device, page and colours, which is thrown away, so that the
// picture's legend can be placed before it is drawn.
template <class Draw>
void measure_legend(PictureFormat format, const PLINT* red, const PLINT* green, const PLINT* blue,
                    int colours, const Draw& draw, PanelMetrics& metrics) {
  PLINT picture_stream = 0, scratch_stream = 0;
  plgstrm(&picture_stream);
  plmkstrm(&scratch_stream);
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* mem = open_memstream(&bytes, &size);
  if (!mem) fail("cannot draw the periodogram picture: no memory for it");
  start_page(format, mem);
  plscmap0(red, green, blue, colours);
  plinit();
  pladv(0);
  plvpor(kFrame[0], kFrame[1], kFrame[2], kFrame[3]);
  plwind(0, 1, 0, 1);
  draw(metrics.legend_width, metrics.legend_height);
  plend1();
  std::free(bytes);
  plsstrm(picture_stream);
}

// Colour map 0 of the picture, by index.
enum Colour { kPaper, kInk, kCurve, kLimit99, kLimit95, kLimit90, kNoise, kPeak, kLeader, kCount };

// A limit with four decimals.
std::string limit_number(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", v);
  return buf;
}

// A horizontal line across the plot at height y, with its label to the
// right of the frame at the fraction label_pos of the frame's height.
struct Level {
  double y;
  std::string label;
  Colour colour;
  int style;
  double label_pos = 0;
};

// Spreads the labels of the levels so that no two stand closer than gap
// (fractions of the frame's height), keeping their order.
void spread_labels(std::vector<Level>& levels, double ymin, double ymax, double gap) {
  std::sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.y < b.y; });
  double last = -1;
  for (Level& l : levels) {
    double pos = (l.y - ymin) / (ymax - ymin);
    if (last >= 0 && pos < last + gap) pos = last + gap;
    l.label_pos = pos;
    last = pos;
  }
  // Labels pushed past the top are moved down together.
  if (!levels.empty() && levels.back().label_pos > 1) {
    double shift = levels.back().label_pos - 1;
    for (Level& l : levels) l.label_pos -= shift;
  }
}

}  // namespace

std::string picture_text(std::string_view s) {
  std::string out;
  for (std::size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The length of a well-formed UTF-8 sequence starting here, or 0.
    std::size_t n = 0;
    if (c < 0x80) {
      n = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 4;
    }
    bool ok = n > 0 && i + n <= s.size();
    for (std::size_t k = 1; ok && k < n; ++k)
      ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (ok && n == 3) {  // no overlong forms, no surrogates
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xE0 && d < 0xA0) && !(c == 0xED && d >= 0xA0);
    }
    if (ok && n == 4) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      ok = !(c == 0xF0 && d < 0x90) && !(c == 0xF4 && d >= 0x90);
    }
    if (!ok) {  // a Latin-1 byte
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
      ++i;
      continue;
    }
    if (n == 1) {
      if (c < 0x20 || c == 0x7F) {
        out += '?';
      } else if (c == '#') {
        out += "##";
      } else {
        out += char(c);
      }
    } else {
      out.append(s.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string_view picture_extension(PictureFormat format) {
  switch (format) {
    case PictureFormat::png: return ".png";
    case PictureFormat::pdf: return ".pdf";
    default: return ".svg";
  }
}

bool picture_format_named(std::string_view text, PictureFormat& format) {
  const std::pair<std::string_view, PictureFormat> names[] = {
      {"svg", PictureFormat::svg}, {"png", PictureFormat::png}, {"pdf", PictureFormat::pdf}};
  for (const auto& [name, f] : names)
    if (text == name) {
      format = f;
      return true;
    }
  return false;
}

bool picture_format_available(PictureFormat format, std::string& why) {
  if (!plplot_loads(why)) return false;
  if (format_device(format)) return true;
  switch (format) {
    case PictureFormat::png:
      why = "PLplot has no pngcairo device (Debian's package plplot-driver-cairo brings it)";
      break;
    case PictureFormat::pdf:
      why = "PLplot has no pdfcairo device (Debian's package plplot-driver-cairo brings it)";
      break;
    default: why = "PLplot has no SVG device";
  }
  return false;
}

std::string periodogram_svg(const PeriodogramPicture& p) {
  return periodogram_picture(p, PictureFormat::svg);
}

namespace {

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
PlotRanges plot_ranges(const PeriodogramPicture& p) {
  PlotRanges r;
  const std::size_t n = std::min(p.frequency.size(), p.r_square.size());
  r.frequency.assign(p.frequency.begin(), p.frequency.begin() + long(n));
  r.r_square.assign(p.r_square.begin(), p.r_square.begin() + long(n));
  r.axis = frequency_axis(chosen_axis(p.axis, r.frequency), r.frequency);
  r.scale = r_square_axis(p.r_square_scale, r.r_square);
  r.log_scale = r.scale.scale == RSquareScale::log;
  double rmin = 0, rmax = 0;
  for (std::size_t k = 0; k < n; ++k) {
    if (!r.drawn(k)) continue;
    rmin = std::min(rmin, r.r_square[k]);
    rmax = std::max(rmax, r.r_square[k]);
  }
  double top = rmax * 1.3;
  for (double v : {p.limit99, p.white_noise})
    if (std::isfinite(v) && v <= 1.5) top = std::max(top, v * 1.15);
  r.red_noise = has_red_noise(p);
  if (r.red_noise) top = std::max(top, red_noise_top(p));
  r.ymin = rmin;
  r.ymax = top > r.ymin ? top : r.ymin + 1;
  if (r.log_scale) {
    r.ymin = r.scale.at(r.scale.floor);
    // Room above the highest value for a label: a share of the decades shown.
    const double highest = std::log10(std::max(top / 1.3, r.scale.floor));
    r.ymax = std::max(r.ymin + 1, highest + 0.09 * (highest - r.ymin) + 0.05);
    // A decade's label stands clear of the top axis's labels.
    const double clear = 0.05 * (r.ymax - r.ymin);
    if (r.ymax - std::floor(r.ymax) < clear) r.ymax = std::floor(r.ymax) + clear;
  }
  return r;
}

// Colour map 0 of a picture: the fixed colours of Colour, then the series
// panel's, then (with red noise) the red-noise curves'.
struct ColourMap {
  PLINT red[kCount + 16] = {255, 0, 0, 200, 230, 0, 110, 150, 150};
  PLINT green[kCount + 16] = {255, 0, 90, 0, 120, 140, 110, 0, 150};
  PLINT blue[kCount + 16] = {255, 0, 181, 0, 0, 70, 110, 110, 150};
  int colours = kCount;
  int series_colour = 0, noise_colour = 0;  // the first of each part's colours
};

// The picture's colour map, with the red-noise curves' colours when it draws them.
ColourMap colour_map(bool red_noise) {
  ColourMap c;
  c.series_colour = c.colours;
  c.colours += series_panel_colours(c.red + c.colours, c.green + c.colours, c.blue + c.colours);
  c.noise_colour = c.colours;
  if (red_noise)
    c.colours += red_noise_colours(c.red + c.colours, c.green + c.colours, c.blue + c.colours);
  return c;
}

// Starts the picture's page on file, with the title and the series panel
// drawn above the periodogram's frame, which it leaves as the viewport.
void start_picture(const PeriodogramPicture& p, PictureFormat format, const ColourMap& c,
                   std::FILE* file) {
  start_page(format, file);
  plscmap0(c.red, c.green, c.blue, c.colours);
  plinit();
  pladv(0);
  plcol0(kInk);
  plvpor(kSeriesFrame[0], kSeriesFrame[1], kSeriesFrame[2], kSeriesFrame[3]);
  plschr(0, 0.85);
  plmtex("t", 3.6, 0.5, 0.5, picture_text(p.title).c_str());
  draw_series_panel(p, kSeriesFrame[0], kSeriesFrame[1], kSeriesFrame[2], kSeriesFrame[3],
                    c.series_colour, kInk);
  plschr(0, 0.7);
  plvpor(kFrame[0], kFrame[1], kFrame[2], kFrame[3]);
}

// The limits and the white-noise value that have a place on the R-square
// scale, at their heights in its plot units.
std::vector<Level> limit_levels(const PeriodogramPicture& p, const PlotRanges& r) {
  std::vector<Level> levels;
  const Level wanted[] = {
      {p.limit99, "99%  " + limit_number(p.limit99), kLimit99, 1},
      {p.limit95, "95%  " + limit_number(p.limit95), kLimit95, 3},
      {p.limit90, "90%  " + limit_number(p.limit90), kLimit90, 2},
      {p.white_noise, "white noise  " + limit_number(p.white_noise), kNoise, 4}};
  for (Level l : wanted) {
    if (!std::isfinite(l.y) || (r.log_scale && l.y <= 0)) continue;
    l.y = r.scale.at(l.y);
    levels.push_back(l);
  }
  return levels;
}

// The size of the periodogram's frame, of the peak labels' characters and
// of the major ticks, in millimetres, into the metrics.
void measure_frame(PanelMetrics& metrics) {
  PLFLT px0 = 0, px1 = 0, py0 = 0, py1 = 0;
  plgspa(&px0, &px1, &py0, &py1);
  metrics.frame_width = (px1 - px0) * (kFrame[1] - kFrame[0]);
  metrics.frame_height = (py1 - py0) * (kFrame[3] - kFrame[2]);
  plschr(0, 0.55);
  PLFLT def_height = 0, height = 0;  // character heights in millimetres
  plgchr(&def_height, &height);
  metrics.label_height = height;
  // PLplot's major ticks are three quarters of its default character height.
  metrics.tick = 0.75 * def_height;
  plschr(0, 0.7);
}

// Where the peaks' labels and the legend go, and the R-square axis's top
// that makes room for them, which becomes the ranges' top.
PanelLayout lay_out(const PeriodogramPicture& p, PlotRanges& r, const std::vector<Level>& levels,
                    const PanelMetrics& metrics) {
  std::vector<bool> shown(r.bands());
  for (std::size_t k = 0; k < r.bands(); ++k) shown[k] = r.drawn(k);
  std::vector<double> line_heights;
  for (const Level& l : levels) line_heights.push_back(l.y);
  const PanelLayout layout =
      lay_out_panel(p, r.axis, r.scale, shown, r.ymin, r.ymax, line_heights, metrics);
  r.ymax = layout.ymax;
  return layout;
}

// The frame with the axis's own quantity below, R-square on the left and
// the other quantity above, each with its title.
void draw_frame(const PeriodogramPicture& p, const PlotRanges& r) {
  const FrequencyAxis& axis = r.axis;
  plwind(axis.umin, axis.umax, r.ymin, r.ymax);
  plcol0(kInk);
  plwidth(1);
  pllsty(1);
  const bool linear_frequency = axis.kind == PlotAxis::frequency;
  const bool periods_below = axis.kind == PlotAxis::period || axis.kind == PlotAxis::log_period;
  const bool linear_below = linear_frequency || axis.kind == PlotAxis::period;
  plbox(linear_below ? "bnst" : "b", 0, 0, r.log_scale ? "bcnstvl" : "bcnstv", 0, 0);
  pljoin(axis.umin, r.ymax, axis.umax, r.ymax);
  if (!linear_below) round_value_ticks(axis, periods_below, "b", r.ymin, r.ymax);
  round_value_ticks(axis, !periods_below, "t", r.ymin, r.ymax);
  const std::string unit = picture_text(p.time_unit);
  const std::string frequency_title = "Frequency [1/" + unit + "]";
  const std::string period_title = "Period [" + unit + "]";
  const char* log_word = axis.kind == PlotAxis::log_frequency || axis.kind == PlotAxis::log_period
                             ? ", log scale"
                             : "";
  plmtex("b", 3.0, 0.5, 0.5, ((periods_below ? period_title : frequency_title) + log_word).c_str());
  plmtex("t", 2.3, 0.5, 0.5, (periods_below ? frequency_title : period_title).c_str());
  plmtex("l", 4.2, 0.5, 0.5, r.log_scale ? "R-square, log scale" : "R-square");
}

// The limits and the white-noise value within the frame as lines across
// it, labelled at its right under the heading of Fisher's limits.
void draw_levels(const std::vector<Level>& wanted, const PlotRanges& r) {
  std::vector<Level> levels;
  for (const Level& l : wanted)
    if (l.y >= r.ymin && l.y <= r.ymax) levels.push_back(l);
  spread_labels(levels, r.ymin, r.ymax, 0.045);
  plschr(0, 0.6);
  for (const Level& l : levels) {
    plcol0(l.colour);
    pllsty(l.style);
    plwidth(1.2);
    pljoin(r.axis.umin, l.y, r.axis.umax, l.y);
    plmtex("rv", 0.8, l.label_pos, 0.0, l.label.c_str());
  }
  pllsty(1);
  plcol0(kInk);
  plmtex("rv", 0.8, 1.0 + 0.08, 0.0, "Fisher, a posteriori");
}

// The periodogram as one line through the bands, broken at values that are
// not drawn, then the red-noise curves and their legend where the layout put it.
void draw_curves(const PeriodogramPicture& p, const PlotRanges& r, const ColourMap& c,
                 const PanelLayout& layout) {
  plcol0(kCurve);
  plwidth(1.4);
  std::vector<PLFLT> xs, ys;
  auto flush = [&] {
    if (xs.size() >= 2) plline(PLINT(xs.size()), xs.data(), ys.data());
    if (xs.size() == 1) plpoin(1, xs.data(), ys.data(), 1);
    xs.clear();
    ys.clear();
  };
  for (std::size_t k = 0; k < r.bands(); ++k) {
    if (!r.drawn(k)) {
      flush();
      continue;
    }
    xs.push_back(r.axis.at(r.frequency[k]));
    ys.push_back(r.scale.at(r.r_square[k]));
  }
  flush();
  if (r.red_noise) {
    draw_red_noise(p, r.axis, r.scale, c.noise_colour);
    double legend_w = 0, legend_h = 0;
    draw_red_noise_legend(p, c.noise_colour, kCurve, kInk, kPaper, layout.legend_left, legend_w,
                          legend_h);
  }
}

// The peaks: a circle on each, its period written above it where the layout
// found a place; returns how many peaks have a label.
std::size_t draw_peak_labels(const PeriodogramPicture& p, const PlotRanges& r,
                             const PanelLayout& layout, const PanelMetrics& metrics) {
  const FrequencyAxis& axis = r.axis;
  plcol0(kPeak);
  plwidth(1.2);
  plssym(0, 0.8);
  for (int k : p.peaks) {
    if (k < 0 || std::size_t(k) >= r.bands() || !r.drawn(std::size_t(k))) continue;
    PLFLT x = axis.at(r.frequency[std::size_t(k)]), y = r.scale.at(r.r_square[std::size_t(k)]);
    plpoin(1, &x, &y, 4);
  }
  plschr(0, 0.55);
  const double frame_w = metrics.frame_width, frame_h = metrics.frame_height;
  const double ymin = r.ymin, ymax = r.ymax;
  std::size_t labelled = 0;
  for (std::size_t i = 0; i < layout.order.size(); ++i) {
    if (!layout.places[i]) continue;
    ++labelled;
    const int index =
        int(std::find(p.peaks.begin(), p.peaks.end(), layout.order[i]) - p.peaks.begin());
    if (p.drawn_label != -1 && p.drawn_label != index) continue;
    const LabelBox& b = layout.places[i]->box;
    const double wx = axis.umin + (b.x0 + b.x1) / 2 / frame_w * (axis.umax - axis.umin);
    const double wy = ymin + (b.y0 + b.y1) / 2 / frame_h * (ymax - ymin);  // the text centred
    // A label raised away from its mark is tied to it by a thin line.
    const LabelWanted& w = layout.wanted[i];
    if (layout.places[i]->leader) {
      plcol0(kLeader);
      plwidth(0.6);
      const double mx = axis.umin + w.x / frame_w * (axis.umax - axis.umin);
      pljoin(mx, ymin + (w.y + w.mark) / frame_h * (ymax - ymin), mx,
             ymin + b.y0 / frame_h * (ymax - ymin));
    }
    plcol0(kPeak);
    plptex(wx, wy, 1, 0, 0.5, layout.texts[i].c_str());
  }
  return labelled;
}

// The caption below the frame: what the circles are, how many peaks are
// left without a label, the log scale's floor; and a note on an empty
// periodogram.
void draw_caption(const PeriodogramPicture& p, const PlotRanges& r, std::size_t labelled,
                  std::size_t marked) {
  plcol0(kInk);
  plschr(0, 0.6);
  plmtex("b", 5.0, 0.0, 0.0,
         ("Circles: the peaks of the peak list (cut-off R-square " + limit_number(p.cutoff) +
          "), labelled with their period in " + picture_text(p.time_unit) + ".")
             .c_str());
  std::string more;
  if (labelled < marked)
    more = std::to_string(labelled) + " of " + std::to_string(marked) +
           " peaks labelled; the others would overlap.";
  if (r.log_scale)
    more += std::string(more.empty() ? "" : " ") + "R-squares below " +
            short_number(r.scale.floor) + " are drawn at it.";
  if (!more.empty()) plmtex("b", 6.4, 0.0, 0.0, more.c_str());
  if (r.bands() == 0) plmtex("t", -2.0, 0.5, 0.5, "no frequency evaluated");
}

}  // namespace

std::string periodogram_picture(const PeriodogramPicture& p, PictureFormat format) {
  std::string why;
  if (!picture_format_available(format, why)) fail("cannot draw the periodogram picture: " + why);
  PlotRanges ranges = plot_ranges(p);

  abort_message().clear();
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* mem = open_memstream(&bytes, &size);
  if (!mem) fail("cannot draw the periodogram picture: no memory for it");
  plsabort(on_abort);
  plsexit(on_fatal);
  const ColourMap colours = colour_map(ranges.red_noise);
  PanelMetrics metrics;
  if (ranges.red_noise)
    measure_legend(
        format, colours.red, colours.green, colours.blue, colours.colours,
        [&](double& w, double& h) {
          draw_red_noise_legend(p, colours.noise_colour, kCurve, kInk, kPaper, -1, w, h);
        },
        metrics);
  start_picture(p, format, colours, mem);

  const std::vector<Level> levels = limit_levels(p, ranges);
  measure_frame(metrics);
  const PanelLayout layout = lay_out(p, ranges, levels, metrics);
  draw_frame(p, ranges);
  draw_levels(levels, ranges);
  draw_curves(p, ranges, colours, layout);
  const std::size_t labelled = draw_peak_labels(p, ranges, layout, metrics);
  draw_caption(p, ranges, labelled, layout.order.size());

  plend();
  std::string picture(bytes ? bytes : "", size);
  std::free(bytes);
  if (!abort_message().empty()) fail("cannot draw the periodogram picture: " + abort_message());
  return picture;
}

}  // namespace tarven
