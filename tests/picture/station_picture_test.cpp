// The station picture looked at in its rendering: rsvg-convert turns the
// SVG into pixels, and the marks, labels and the fitted wave are found
// where the axes put them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "csv_reader.h"
#include "picture/periodogram_plot.h"
#include "picture_svg.h"
#include "png_pixels.h"
#include "run_fixture.h"

namespace tarven::tests {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Runs a command; returns its exit status.
int shell(const std::string& cmd) {
  const int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// The pixels of the SVG file svg rendered by rsvg-convert.
Pixels rendered(const TempDir& dir, const std::string& svg) {
  const std::string png = dir.file(svg + ".png");
  EXPECT_EQ(shell("'" RSVG_CONVERT "' --format=png -o '" + png + "' '" + dir.file(svg) + "'"), 0);
  return read_png(png);
}

// The colours of the picture's ink, curve, marks and labels, leaders and wave.
bool dark(const Rgb& p) { return p.r < 90 && p.g < 90 && p.b < 90; }
bool near(const Rgb& p, const Rgb& c, int tolerance) {
  const int dr = p.r - c.r, dg = p.g - c.g, db = p.b - c.b;
  return dr * dr + dg * dg + db * db < tolerance * tolerance;
}
const Rgb kCurve{0, 90, 181}, kMark{150, 0, 110}, kWave{225, 110, 0};
// A label's ink, plain or blended with the paper: far more red than green.
bool label_ink(const Rgb& p) { return p.r - p.g > 25; }

// The centres of the leftmost and rightmost dark vertical lines that span
// most of the rows y0..y1: the frame's left and right sides.
std::pair<double, double> frame_sides(const Pixels& img, int y0, int y1) {
  std::vector<int> count(std::size_t(img.width));
  for (int x = 0; x < img.width; ++x)
    for (int y = y0; y < y1; ++y) count[std::size_t(x)] += dark(img.at(x, y));
  std::vector<int> lines;
  for (int x = 0; x < img.width; ++x)
    if (count[std::size_t(x)] > 0.6 * (y1 - y0)) lines.push_back(x);
  if (lines.empty()) return {NAN, NAN};
  auto centre = [&](int x) {
    double s = 0, w = 0;
    for (int c = std::max(0, x - 1); c <= std::min(img.width - 1, x + 1); ++c) {
      s += c * count[std::size_t(c)];
      w += count[std::size_t(c)];
    }
    return s / w;
  };
  return {centre(lines.front()), centre(lines.back())};
}

// The centres of the topmost and lowest dark horizontal lines within rows
// y0..y1 that span most of the columns left..right: the frame's top and bottom.
std::pair<double, double> frame_ends(const Pixels& img, int y0, int y1, double left, double right) {
  std::map<int, int> count;
  const int x0 = int(left) + 3, x1 = int(right) - 2;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) count[y] += dark(img.at(x, y));
  std::vector<int> lines;
  for (auto [y, n] : count)
    if (n > 0.8 * (x1 - x0)) lines.push_back(y);
  if (lines.empty()) return {NAN, NAN};
  auto centre = [&](int y) {
    double s = 0, w = 0;
    for (int c = y - 1; c <= y + 1; ++c) {
      s += c * count[c];
      w += count[c];
    }
    return s / w;
  };
  return {centre(lines.front()), centre(lines.back())};
}

// The centres (x) of the groups of neighbouring points (within 2 pixels)
// of at least min_size points.
std::vector<double> group_centres(const std::set<std::pair<int, int>>& points,
                                  std::size_t min_size) {
  std::set<std::pair<int, int>> left = points;
  std::vector<double> out;
  while (!left.empty()) {
    std::vector<std::pair<int, int>> todo = {*left.begin()}, group;
    left.erase(left.begin());
    while (!todo.empty()) {
      const auto [x, y] = todo.back();
      todo.pop_back();
      group.push_back({x, y});
      for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -2; dy <= 2; ++dy) {
          auto it = left.find({x + dx, y + dy});
          if (it == left.end()) continue;
          todo.push_back(*it);
          left.erase(it);
        }
    }
    if (group.size() < min_size) continue;
    double s = 0;
    for (const auto& p : group) s += p.first;
    out.push_back(s / double(group.size()));
  }
  return out;
}

// A picture's texts, one a line, each with its character references
// undone (PLplot's SVG device writes every character as one).
std::string svg_texts(const std::string& svg) {
  std::string out;
  for (std::size_t at = 0; (at = svg.find("<text", at)) != std::string::npos;) {
    const std::size_t open = svg.find('>', at), close = svg.find("</text>", at);
    if (open == std::string::npos || close == std::string::npos) break;
    std::string t = svg.substr(open + 1, close - open - 1);
    std::string plain;
    for (bool tag = false; char c : t) {
      if (c == '<') tag = true;
      if (!tag) plain += c;
      if (c == '>') tag = false;
    }
    // Character references (&#x41;) as the characters, ASCII only.
    std::string text;
    for (std::size_t i = 0; i < plain.size(); ++i) {
      const std::size_t end = plain.find(';', i);
      if (plain.compare(i, 3, "&#x") == 0 && end != std::string::npos) {
        text += char(std::stoi(plain.substr(i + 3, end - i - 3), nullptr, 16));
        i = end;
      } else {
        text += plain[i];
      }
    }
    out += text + "\n";
    at = close;
  }
  return out;
}

// The sum of cosines of periods 11, 3.7 and 2.2 years (amplitudes 8, 5 and
// a small 1.5) over 407 years, a whole number of each period, so that the
// band grid of base period 407 holds the three frequencies exactly.
struct ThreeCycles {
  TempDir dir;
  Params p;
  ThreeCycles() {
    std::string data;
    for (int year = 1600; year <= 2006; ++year) {
      const double t = year - 1600;
      const double v = 20 + 8 * std::cos(2 * kPi * t / 11) + 5 * std::cos(2 * kPi * t / 3.7 + 1) +
                       1.5 * std::cos(2 * kPi * t / 2.2 + 2);
      data += data_record(year, {v, 0, 0});
    }
    dir.write("D1.DAT", data);
    dir.write("STATIONS.LST", station_record(4711, 1600, 2006, 50, 10, 100, "THREE CYCLES"));
    p.NFIRST = "1600";
    p.NLAST = "2006";
    p.NYEARS = "407";
    p.IBDBEG = "1";
    p.IBDEND = "203";
    p.FULL = "F";
    p.CUTOFF = "0.01";
    dir.write("TARVEN.NL", p.text());
  }
};

TEST(StationPicture, MarksStandAtTheKnownPeriodsOnALogAxis) {
  ThreeCycles s;
  const RunResult r = run_tarven(s.dir, "--csv --plot TARVEN.NL");
  ASSERT_EQ(r.status, 0) << r.err;
  // A grid from 1/407 to 203/407 spans more than a decade: the picture
  // takes a log-frequency axis by itself.
  EXPECT_NE(svg_texts(s.dir.read("T0104711.svg")).find("Frequency [1/YEARS], log scale"),
            std::string::npos);

  // The run's band table drawn without labels, so that the marks' colour is
  // theirs alone.
  PeriodogramPicture pic;
  pic.title = "three cycles";
  pic.time_unit = "YEARS";
  const auto rows = parse_csv(s.dir.read("T0104711.csv"));
  ASSERT_GT(rows.size(), 200u);
  std::vector<double> listed;
  for (std::size_t i = 1; i < rows.size(); ++i) {
    pic.frequency.push_back(std::stod(rows[i][1]));
    pic.period.push_back(std::stod(rows[i][2]));
    pic.r_square.push_back(std::stod(rows[i][3]));
    if (rows[i][8] == "true") {
      pic.peaks.push_back(int(i - 1));
      listed.push_back(std::stod(rows[i][2]));
    }
  }
  ASSERT_EQ(listed.size(), 3u) << "the peak list holds the three cycles alone";
  pic.axis = PlotAxis::log_frequency;
  pic.drawn_label = -2;
  s.dir.write("marks.svg", periodogram_svg(pic));
  const Pixels img = rendered(s.dir, "marks.svg");
  const auto [left, right] = frame_sides(img, int(0.55 * img.height), int(0.85 * img.height));
  ASSERT_TRUE(right - left > 0.5 * img.width) << left << " " << right;
  std::set<std::pair<int, int>> marks;
  for (int y = int(0.45 * img.height); y < int(0.9 * img.height); ++y)
    for (int x = 0; x < img.width; ++x)
      if (near(img.at(x, y), kMark, 70)) marks.insert({x, y});
  const std::vector<double> centres = group_centres(marks, 8);
  ASSERT_EQ(centres.size(), 3u);
  const double lo = std::log10(1.0 / 407), hi = std::log10(203.0 / 407);
  for (double period : {11.0, 3.7, 2.2}) {
    SCOPED_TRACE(period);
    const double want = left + (std::log10(1 / period) - lo) / (hi - lo) * (right - left);
    double best = centres.front();
    for (double c : centres)
      if (std::fabs(c - want) < std::fabs(best - want)) best = c;
    EXPECT_NEAR(best, want, 1.5) << "frame " << left << ".." << right;
  }
}

TEST(StationPicture, LabelsOfACrowdedPeriodogramNeverMeet) {
  // Thirty peaks, most of them crowded at the high frequencies of a log
  // axis, some of them small beside large ones.
  PeriodogramPicture pic;
  pic.title = "crowded";
  pic.time_unit = "YEARS";
  pic.limit99 = 0.3;
  pic.limit95 = 0.25;
  pic.limit90 = 0.22;
  pic.white_noise = 0.02;
  std::vector<int> tops;
  for (int k = 1; k <= 400; ++k) {
    const double f = k / 800.0;
    pic.frequency.push_back(f);
    pic.period.push_back(1 / f);
    pic.r_square.push_back(0.004);
  }
  for (int i = 0; i < 30; ++i) {
    const int band = i < 3 ? 10 + 20 * i : 150 + 8 * i;
    const double height = i % 3 == 0 ? 0.35 : i % 3 == 1 ? 0.12 : 0.05;
    for (int d = -2; d <= 2; ++d)
      pic.r_square[std::size_t(band + d)] = height / (1 + 2 * std::abs(d));
    pic.peaks.push_back(band);
  }
  pic.axis = PlotAxis::log_frequency;
  TempDir dir;
  pic.drawn_label = -2;
  const std::string none = periodogram_svg(pic);
  dir.write("none.svg", none);
  const Pixels base = rendered(dir, "none.svg");
  struct Box {
    int x0 = 1 << 30, x1 = -1, y0 = 1 << 30, y1 = -1;
    bool empty() const { return x1 < 0; }
  };
  std::vector<Box> boxes;
  std::vector<std::vector<std::pair<int, int>>> leaders;
  for (int i = 0; i < int(pic.peaks.size()); ++i) {
    pic.drawn_label = i;
    const std::string name = "label" + std::to_string(i) + ".svg";
    dir.write(name, periodogram_svg(pic));
    const Pixels one = rendered(dir, name);
    Box b;
    std::vector<std::pair<int, int>> line;
    for (int y = 0; y < one.height; ++y)
      for (int x = 0; x < one.width; ++x) {
        if (one.at(x, y) == base.at(x, y)) continue;
        if (!label_ink(one.at(x, y))) {
          line.push_back({x, y});
          continue;
        }
        b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
        b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y);
      }
    if (b.empty()) continue;
    boxes.push_back(b);
    leaders.push_back(line);
  }
  // The caption counts the labels that the renderings show.
  const std::string caption = std::to_string(boxes.size()) + " of 30 peaks labelled";
  EXPECT_NE(svg_texts(none).find(caption), std::string::npos) << svg_texts(none);
  EXPECT_GE(boxes.size(), 5u);
  EXPECT_LT(boxes.size(), 30u);
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    const Box& a = boxes[i];
    for (std::size_t j = 0; j < boxes.size(); ++j) {
      const Box& b = boxes[j];
      if (j > i) {
        EXPECT_FALSE(a.x0 <= b.x1 && b.x0 <= a.x1 && a.y0 <= b.y1 && b.y0 <= a.y1)
            << "labels " << i << " and " << j << " meet: (" << a.x0 << "," << a.y0 << ")-(" << a.x1
            << "," << a.y1 << ") and (" << b.x0 << "," << b.y0 << ")-(" << b.x1 << "," << b.y1
            << ")";
        // And keep a visible gap.
        EXPECT_GE(std::max({b.x0 - a.x1, a.x0 - b.x1, b.y0 - a.y1, a.y0 - b.y1}), 6)
            << "labels " << i << " and " << j << " run together";
      }
      if (j == i) continue;
      for (auto [x, y] : leaders[j])
        EXPECT_FALSE(x >= a.x0 && x <= a.x1 && y >= a.y0 && y <= a.y1)
            << "the leader of label " << j << " crosses label " << i;
    }
    int curve = 0;
    for (int y = a.y0; y <= a.y1; ++y)
      for (int x = a.x0; x <= a.x1; ++x) curve += near(base.at(x, y), kCurve, 60);
    EXPECT_EQ(curve, 0) << "the curve runs through label " << i;
  }
}

// The August sea surface temperature of a Nino-3-like area, 1871-2020: a
// mean of 25.4 DEG C, ENSO-like cycles of 2.3 to 12 years (the strongest of
// 3.57 years) and red noise, an AR(1) of factor 0.5 over sums of four
// uniform numbers of a fixed linear congruential generator.  Its picture
// with the red-noise curves has a legend of four lines and the largest
// peak in the frame's upper right quarter.
struct NinoThreeAugust {
  TempDir dir;
  NinoThreeAugust() {
    std::uint64_t state = 5;
    const auto uniform = [&state] {
      state = state * 6364136223846793005ULL + 1442695040888963407ULL;
      return double(state >> 11) / 9007199254740992.0;  // 2^53
    };
    const struct {
      double period, amplitude, phase;
    } cycles[] = {{3.57, 0.6, 0.3}, {2.76, 0.33, 2.0}, {2.30, 0.33, 4.0}, {3.38, 0.25, 1.1},
                  {4.8, 0.28, 0.7}, {6.25, 0.25, 5.1}, {12, 0.2, 3},      {5.6, 0.2, 2}};
    double noise = 0;
    std::string data;
    for (int year = 1871; year <= 2020; ++year) {
      double sum = uniform();
      for (int i = 0; i < 3; ++i) sum += uniform();
      noise = 0.5 * noise + 0.5 * (sum - 2.0);
      double v = 25.4 + noise;
      for (const auto& c : cycles)
        v += c.amplitude * std::cos(2 * kPi * (year - 1871) / c.period + c.phase);
      data += data_record(year, {0, 0, 0, 0, 0, 0, 0, v});
    }
    dir.write("D1.DAT", data);
    dir.write("STATIONS.LST", station_record(3, 1871, 2020, 0, -120, 0, "NINO-3 AREA"));
    Params p;
    p.MFIRST = p.MLAST = p.MONTH = "8";
    p.NFIRST = "1871";
    p.NLAST = "2020";
    p.NYEARS = "150";
    p.IBDBEG = "1";
    p.IBDEND = "75";
    p.FULL = "F";
    p.CUTOFF = "0.03";
    dir.write("TARVEN.NL", p.text());
  }
};

// A box of pixels, its edges included.
struct PixelBox {
  double x0 = 1e9, x1 = -1e9, y0 = 1e9, y1 = -1e9;
  bool empty() const { return x1 < x0; }
  // The distance between the two boxes along the axis that parts them
  // most; negative when they overlap.
  double apart(const PixelBox& o) const {
    return std::max({o.x0 - x1, x0 - o.x1, o.y0 - y1, y0 - o.y1});
  }
};

TEST(StationPicture, ANinoThreeAugustPictureLabelsItsLargestPeakClearOfLinesLabelsAndLegend) {
  NinoThreeAugust s;
  const RunResult r = run_tarven(s.dir, "--monte-carlo 200 --csv --plot TARVEN.NL");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = s.dir.read("T0800003.svg");

  // The period of the largest R-square as its label writes it (three digits).
  const auto rows = parse_csv(s.dir.read("T0800003.csv"));
  std::size_t top = 1;
  for (std::size_t i = 1; i < rows.size(); ++i)
    if (std::stod(rows[i][3]) > std::stod(rows[top][3])) top = i;
  char largest[32];
  std::snprintf(largest, sizeof largest, "%.3g", std::stod(rows[top][2]));
  ASSERT_STREQ(largest, "3.57");

  // The labels: the texts in the marks' colour that are not marks.
  const std::vector<SvgText> texts = svg_text_elements(svg);
  std::vector<SvgText> labels;
  for (const SvgText& t : texts)
    if (t.fill == "#96006E" && t.text != "\u25cb") labels.push_back(t);
  ASSERT_GE(labels.size(), 4u);
  EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [&](const SvgText& t) {
    return t.text == largest;
  })) << "the largest peak is not labelled";

  // Each label's ink: the picture with that label alone against the
  // picture without labels.
  auto with_label = [&](int keep) {
    std::string out;
    std::size_t from = 0;
    for (int i = 0; i < int(labels.size()); ++i) {
      if (i == keep) continue;
      out += svg.substr(from, labels[std::size_t(i)].begin - from);
      from = labels[std::size_t(i)].end;
    }
    return out + svg.substr(from);
  };
  s.dir.write("none.svg", with_label(-1));
  const Pixels base = rendered(s.dir, "none.svg");
  std::vector<PixelBox> boxes;
  for (int i = 0; i < int(labels.size()); ++i) {
    const std::string name = "label" + std::to_string(i) + ".svg";
    s.dir.write(name, with_label(i));
    const Pixels one = rendered(s.dir, name);
    PixelBox b;
    for (int y = 0; y < one.height; ++y)
      for (int x = 0; x < one.width; ++x)
        if (!(one.at(x, y) == base.at(x, y))) {
          b.x0 = std::min(b.x0, double(x)), b.x1 = std::max(b.x1, double(x));
          b.y0 = std::min(b.y0, double(y)), b.y1 = std::max(b.y1, double(y));
        }
    ASSERT_FALSE(b.empty()) << labels[std::size_t(i)].text;
    boxes.push_back(b);
  }
  const double px = base.width / 960.0;  // pixels a point of the page

  // Labels stand apart from each other by a visible gap.
  for (std::size_t i = 0; i < boxes.size(); ++i)
    for (std::size_t j = i + 1; j < boxes.size(); ++j)
      EXPECT_GE(boxes[i].apart(boxes[j]), 6.0)
          << "labels " << labels[i].text << " and " << labels[j].text << " run together";

  // Nothing but paper (or a leader) within 2 pixels of a label: no line of
  // Fisher's limits or of white noise, no curve, no mark, no frame or tick.
  const Rgb kLines[] = {{200, 0, 0},   {230, 120, 0}, {0, 140, 70},  {110, 110, 110}, {0, 90, 181},
                        {160, 82, 45}, {120, 40, 20}, {0, 140, 150}, {150, 0, 110}};
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    int near_line = 0;
    for (int y = int(boxes[i].y0) - 2; y <= int(boxes[i].y1) + 2; ++y)
      for (int x = int(boxes[i].x0) - 2; x <= int(boxes[i].x1) + 2; ++x) {
        const Rgb& c = base.at(x, y);
        near_line += dark(c) || std::any_of(std::begin(kLines), std::end(kLines),
                                            [&](const Rgb& l) { return near(c, l, 40); });
      }
    EXPECT_EQ(near_line, 0) << "label " << labels[i].text << " sits on a line";
  }

  // The legend (its box filled with the paper's colour) covers no curve or
  // line drawn before it, no mark and no label.
  const std::vector<SvgPolyline> lines = svg_polylines(svg);
  const auto legend = std::find_if(lines.begin(), lines.end(),
                                   [](const SvgPolyline& l) { return l.fill == "#FFFFFF"; });
  ASSERT_NE(legend, lines.end());
  PixelBox area;  // in points
  for (auto [x, y] : legend->points) {
    area.x0 = std::min(area.x0, x), area.x1 = std::max(area.x1, x);
    area.y0 = std::min(area.y0, y), area.y1 = std::max(area.y1, y);
  }
  const char* const coloured[] = {"#005AB5", "#C80000", "#E67800", "#008C46",
                                  "#6E6E6E", "#A0522D", "#782814", "#008C96"};
  for (auto l = lines.begin(); l != legend; ++l) {
    if (std::find(std::begin(coloured), std::end(coloured), l->stroke) == std::end(coloured))
      continue;
    int covered = 0;
    for (std::size_t k = 0; k + 1 < l->points.size(); ++k) {
      const auto [xa, ya] = l->points[k];
      const auto [xb, yb] = l->points[k + 1];
      const int steps = 1 + int(4 * std::hypot(xb - xa, yb - ya));
      for (int t = 0; t <= steps; ++t) {
        const double x = xa + (xb - xa) * t / steps, y = ya + (yb - ya) * t / steps;
        covered += x > area.x0 + 0.5 && x < area.x1 - 0.5 && y > area.y0 + 0.5 && y < area.y1 - 0.5;
      }
    }
    EXPECT_EQ(covered, 0) << "the legend covers a line of colour " << l->stroke;
  }
  const PixelBox legend_px{area.x0 * px, area.x1 * px, area.y0 * px, area.y1 * px};
  for (std::size_t i = 0; i < boxes.size(); ++i)
    EXPECT_GE(boxes[i].apart(legend_px), 3.0) << "the legend covers label " << labels[i].text;
  int marks = 0;
  for (int y = int(legend_px.y0); y <= int(legend_px.y1); ++y)
    for (int x = int(legend_px.x0); x <= int(legend_px.x1); ++x)
      marks += near(base.at(x, y), kMark, 70);
  EXPECT_EQ(marks, 0) << "the legend covers a mark";
}

TEST(StationPicture, TheWaveOverTheSeriesIsTheFittedCosine) {
  // A cosine of period 8 years with a gap of eight missing years: the fit
  // is exact, so the drawn wave must be this cosine wherever the program's
  // amplitude, phase, phase origin and level put it.
  TempDir dir;
  std::string data;
  const auto value = [](double t) { return 20 + 6 * std::cos(2 * kPi * (t - 1950.3) / 8); };
  for (int year = 1951; year <= 1990; ++year)
    data += data_record(year, {year >= 1965 && year <= 1972 ? 99999.0 : value(year), 0, 0});
  dir.write("D1.DAT", data);
  dir.write("STATIONS.LST", station_record(815, 1951, 1990, 50, 10, 100, "GAPPED WAVE"));
  Params p;
  p.NFIRST = "1951";
  p.NLAST = "1990";
  p.NYEARS = "40";
  p.IBDBEG = "1";
  p.IBDEND = "20";
  p.FULL = "F";
  p.CUTOFF = "0.1";
  p.IPHASE = "1";
  dir.write("TARVEN.NL", p.text());
  const RunResult r = run_tarven(dir, "--plot TARVEN.NL");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = dir.read("T0100815.svg");
  EXPECT_NE(svg_texts(svg).find("Fitted wave of the largest R-square: period 8 YEARS"),
            std::string::npos)
      << svg_texts(svg);
  const Pixels img = rendered(dir, "T0100815.svg");
  const auto [left, right] = frame_sides(img, int(0.15 * img.height), int(0.3 * img.height));
  const auto [top, bottom] =
      frame_ends(img, int(0.05 * img.height), int(0.4 * img.height), left, right);
  ASSERT_TRUE(bottom - top > 0.15 * img.height) << top << " " << bottom;
  // The frame: the entries' times, and the values 14 to 26 (the wave's
  // range) with 8% more on either side.
  const double v0 = 14 - 0.96, v1 = 26 + 0.96;
  for (double t : {1965.4, 1966.5, 1967.9, 1969.2, 1970.6, 1971.8}) {
    SCOPED_TRACE(t);
    // The column nearest t, and the time at its centre.
    const int col = int(std::lround(left + (t - 1951) / (1990 - 1951) * (right - left)));
    const double at = 1951 + (col - left) / (right - left) * (1990 - 1951);
    const double want = top + (v1 - value(at)) / (v1 - v0) * (bottom - top);
    double s = 0;
    int n = 0;
    for (int y = int(top) + 2; y < int(bottom) - 1; ++y)
      if (near(img.at(col, y), kWave, 70)) s += y, ++n;
    ASSERT_GT(n, 0);
    EXPECT_NEAR(s / n, want, 1.5);
  }
}

TEST(StationPicture, AnAllMonthsSeriesIsDrawnAgainstCalendarYears) {
  // A sunspot-like monthly series, 1749-1848 (an 11-year cycle), with one
  // spike in July 1790; frequencies per year (NS = 12), so the report's
  // time unit is YEARS.
  TempDir dir;
  std::string data;
  for (int year = 1749; year <= 1848; ++year) {
    std::vector<double> months;
    for (int m = 1; m <= 12; ++m) {
      const int k = 12 * (year - 1749) + m - 1;
      months.push_back(year == 1790 && m == 7 ? 60 : 10 + 8 * std::cos(2 * kPi * k / 132));
    }
    data += data_record(year, months);
  }
  dir.write("D1.DAT", data);
  dir.write("STATIONS.LST", station_record(2, 1749, 1848, 47, 8, 400, "SUNSPOTS"));
  Params p;
  p.LONG = "T";
  p.NS = "12";
  p.NFIRST = "1749";
  p.NLAST = "1848";
  p.NYEARS = "-1";
  p.IBDBEG = "1";
  p.IBDEND = "600";
  p.FULL = "F";
  p.CUTOFF = "0.05";
  dir.write("TARVEN.NL", p.text());
  const RunResult r = run_tarven(dir, "--plot TARVEN.NL");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string svg = dir.read("T0100002.svg");
  const std::string texts = svg_texts(svg);
  EXPECT_NE(texts.find("Time [years]"), std::string::npos) << texts;
  EXPECT_EQ(texts.find("Time [YEARS]"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Period [YEARS]"), std::string::npos) << texts;

  // The series panel's bottom (a third of the page from its top) and the
  // numbers below it: its time axis's labels, each at its tick.
  const double bottom = svg_page_height(svg) * (1 - 0.665);
  std::vector<std::pair<double, double>> ticks;  // page x, value
  for (const SvgText& t : svg_text_elements(svg)) {
    char* end = nullptr;
    const double v = std::strtod(t.text.c_str(), &end);
    if (end != t.text.c_str() && *end == 0 && t.y > bottom && t.y < bottom + 30)
      ticks.push_back({t.x, v});
  }
  ASSERT_GE(ticks.size(), 3u);
  for (auto [x, v] : ticks) {
    SCOPED_TRACE(v);
    EXPECT_GE(v, 1749);
    EXPECT_LE(v, 1849);
  }
  // The spike, the highest point of the series' line, stands at July 1790:
  // 1790 + 6/12 on the axis that the labels' places give (a straight line
  // through the first and the last).
  const std::vector<SvgPolyline> lines = svg_polylines(svg);
  std::pair<double, double> spike{0, 1e9};
  for (const SvgPolyline& l : lines)
    if (l.stroke == "#5A5A5A")
      for (auto point : l.points)
        if (point.second < spike.second) spike = point;
  const auto [xa, va] = ticks.front();
  const auto [xb, vb] = ticks.back();
  EXPECT_NEAR(va + (spike.first - xa) / (xb - xa) * (vb - va), 1790.5, 0.02);
}

TEST(StationPicture, PngAndPdfThroughPlplotsDevicesLeaveTheReportAlone) {
  ThreeCycles plain, png, pdf;
  const RunResult without = run_tarven(plain.dir, "TARVEN.NL");
  ASSERT_EQ(without.status, 0);
  const RunResult a =
      run_tarven(png.dir, "--plot --plot-format png --plot-axis log-period TARVEN.NL");
  ASSERT_EQ(a.status, 0) << a.err;
  const RunResult b = run_tarven(pdf.dir, "--plot-format=pdf --plot-r-square log --plot TARVEN.NL");
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(png.dir.read("T0104711.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(pdf.dir.read("T0104711.pdf").substr(0, 5), "%PDF-");
  for (ThreeCycles* s : {&png, &pdf}) {
    EXPECT_FALSE(std::filesystem::exists(s->dir.file("T0104711.svg")));
    EXPECT_EQ(s->dir.read("T0104711.DFT"), plain.dir.read("T0104711.DFT"));
  }
  EXPECT_EQ(a.out, without.out);
  EXPECT_EQ(b.out, without.out);
  // The PNG is the picture: at least the size of the SVG's page.
  const Pixels img = read_png(png.dir.file("T0104711.png"));
  EXPECT_GE(img.width, 900);
  EXPECT_GE(img.height, 700);
}

TEST(StationPicture, AFormatWithoutItsDeviceStopsBeforeTheRun) {
  // A PLplot that finds its SVG driver alone.
  ThreeCycles s;
  const std::string drivers = PLPLOT_DRIVERS;
  if (!std::filesystem::exists(drivers + "/svg.so"))
    GTEST_SKIP() << "no PLplot drivers at " << drivers;
  std::filesystem::create_directory(s.dir.file("drivers"));
  for (const char* f : {"svg.so", "svg.driver_info"})
    std::filesystem::create_symlink(drivers + "/" + f, s.dir.file("drivers/") + f);
  const std::string env = "PLPLOT_DRV_DIR='" + s.dir.file("drivers") + "'";
  for (const char* format : {"png", "pdf"}) {
    SCOPED_TRACE(format);
    const RunResult r =
        run_tarven(s.dir, std::string("--plot --plot-format ") + format + " TARVEN.NL", "", env);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, std::string("tarven: cannot draw ") + format + " pictures: PLplot has no " +
                         format +
                         "cairo device (Debian's package plplot-driver-cairo brings it)\n");
    EXPECT_FALSE(std::filesystem::exists(s.dir.file("T0104711.DFT")));
  }
  EXPECT_EQ(run_tarven(s.dir, "--plot TARVEN.NL", "", env).status, 0);
  EXPECT_TRUE(std::filesystem::exists(s.dir.file("T0104711.svg")));
}

}  // namespace
}  // namespace tarven::tests
