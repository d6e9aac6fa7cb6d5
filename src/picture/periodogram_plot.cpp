// The picture of a station: the series panel above the periodogram with
// Fisher's limits and the listed peaks, through one of PLplot's devices.
#include "picture/periodogram_plot.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/run_stop.h"
#include "picture/periodogram_layout.h"
#include "picture/periodogram_panel.h"
#include "picture/plplot_loading.h"
#include "picture/red_noise_plot.h"
#include "picture/series_panel.h"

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

namespace panel = periodogram_panel;

// The frame of the series panel on the page: left, right, bottom and top,
// as fractions of the page.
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
  plvpor(panel::kFrame[0], panel::kFrame[1], panel::kFrame[2], panel::kFrame[3]);
  plwind(0, 1, 0, 1);
  draw(metrics.legend_width, metrics.legend_height);
  plend1();
  std::free(bytes);
  plsstrm(picture_stream);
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

// Colour map 0 of a picture: the panel's fixed colours, then the series
// panel's, then (with red noise) the red-noise curves'.
struct ColourMap {
  PLINT red[panel::kCount + 16] = {255, 0, 0, 200, 230, 0, 110, 150, 150};
  PLINT green[panel::kCount + 16] = {255, 0, 90, 0, 120, 140, 110, 0, 150};
  PLINT blue[panel::kCount + 16] = {255, 0, 181, 0, 0, 70, 110, 110, 150};
  int colours = panel::kCount;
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
  plcol0(panel::kInk);
  plvpor(kSeriesFrame[0], kSeriesFrame[1], kSeriesFrame[2], kSeriesFrame[3]);
  plschr(0, 0.85);
  plmtex("t", 3.6, 0.5, 0.5, picture_text(p.title).c_str());
  draw_series_panel(p, kSeriesFrame[0], kSeriesFrame[1], kSeriesFrame[2], kSeriesFrame[3],
                    c.series_colour, panel::kInk);
  plschr(0, 0.7);
  plvpor(panel::kFrame[0], panel::kFrame[1], panel::kFrame[2], panel::kFrame[3]);
}

}  // namespace

std::string periodogram_picture(const PeriodogramPicture& p, PictureFormat format) {
  std::string why;
  if (!picture_format_available(format, why)) fail("cannot draw the periodogram picture: " + why);
  panel::PlotRanges ranges = panel::plot_ranges(p);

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
          draw_red_noise_legend(p, colours.noise_colour, panel::kCurve, panel::kInk, panel::kPaper,
                                -1, w, h);
        },
        metrics);
  start_picture(p, format, colours, mem);

  const std::vector<panel::Level> levels = panel::limit_levels(p, ranges);
  panel::measure_frame(metrics);
  const PanelLayout layout = panel::lay_out(p, ranges, levels, metrics);
  panel::draw_frame(p, ranges);
  panel::draw_levels(levels, ranges);
  panel::draw_curves(p, ranges, colours.noise_colour, layout);
  const std::size_t labelled = panel::draw_peak_labels(p, ranges, layout, metrics);
  panel::draw_caption(p, ranges, labelled, layout.order.size());

  plend();
  std::string picture(bytes ? bytes : "", size);
  std::free(bytes);
  if (!abort_message().empty()) fail("cannot draw the periodogram picture: " + abort_message());
  return picture;
}

}  // namespace tarven
