// The files that a run writes on request besides the reports: a CSV band
// table and an SVG picture beside each report, one summary of the run, and
// beside the summary a table of every listed peak and the overview page.
#include "run/extra_outputs.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "analysis/band_grid.h"
#include "base/new_file.h"
#include "base/run_stop.h"
#include "input/file_names.h"
#include "input/variable_labels.h"
#include "page/overview_page.h"
#include "picture/periodogram_plot.h"
#include "picture/plplot_loading.h"
#include "picture/series_panel.h"
#include "run/out_folder.h"
#include "significance/red_noise.h"
#include "stats/peak_list.h"
#include "stats/significance.h"
#include "tables/csv.h"
#include "tables/fdr_columns.h"
#include "tables/peak_table.h"
#include "tables/red_noise_columns.h"
#include "tables/tables.h"

namespace tarven {
namespace {

// Creates name for writing, failing when it exists; stops the run on error.
std::FILE* create_new(const std::string& name) {
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) {
    int err = errno;
    if (err == EEXIST)
      fail("cannot create file \"" + name + "\": a file of that name exists (it is left as it is)");
    fail("cannot create file \"" + name + "\": " + std::strerror(err));
  }
  std::FILE* f = ::fdopen(fd, "wb");
  if (!f) {
    int err = errno;
    ::close(fd);
    fail("cannot create file \"" + name + "\": " + std::strerror(err));
  }
  return f;
}

// Writes bytes to f and flushes them; stops the run on error.
void put(std::FILE* f, std::string_view bytes, const std::string& name) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fflush(f) != 0) {
    int err = errno;
    fail("cannot write file \"" + name + "\": " + std::strerror(err));
  }
}

// A file name without its trailing blanks.
std::string trimmed_name(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return std::string(name);
}

// A text without its trailing blanks.
template <int N>
std::string trimmed(const Text<N>& t) {
  return std::string(t.trimmed());
}

}  // namespace

void check_summary_names(const ExtraOutputs& outputs) {
  std::vector<std::string> names;
  if (outputs.overview)
    names = {overview_page_name(outputs.summary), beside_file(outputs.summary, "peaks.csv")};
  names.push_back(outputs.summary);
  for (const std::string& name : names) {
    struct stat st;
    if (::lstat(name.c_str(), &st) == 0)
      fail("cannot create file \"" + name + "\": a file of that name exists (it is left as it is)");
  }
}

namespace {

// Creates the summary file of the outputs (an existing name stops the run
// with an error) and writes its header line (with the red-noise columns
// when the outputs ask for them); with the overview, creates the peak table
// beside it with its header line in the same way.
void open_summary(ExtraOutputs& outputs) {
  const std::string peaks = beside_file(outputs.summary, "peaks.csv");
  std::vector<std::string> more;
  if (outputs.red_noise) more = red_noise_summary_names(outputs.monte_carlo > 0);
  if (outputs.preparation.any()) more.insert(more.end(), {"prepared", "removed_share"});
  const std::string header = more.empty() ? std::string(kSummaryHeader) : summary_header(more);
  if (outputs.fdr) {  // held until the end of the run, whose every row the q-values need
    outputs.held = true;
    outputs.held_summary = header;
    if (outputs.overview) outputs.held_peaks = kPeakTableHeader;
    return;
  }
  outputs.summary_file = create_new(outputs.summary);
  put(outputs.summary_file, header, outputs.summary);
  if (outputs.overview) {
    outputs.peaks_file = create_new(peaks);
    put(outputs.peaks_file, kPeakTableHeader, peaks);
  }
}

// Writes lines to the summary, or holds them with it.
void put_summary(ExtraOutputs& outputs, const std::string& lines) {
  if (outputs.held) {
    outputs.held_summary += lines;
  } else {
    put(outputs.summary_file, lines, outputs.summary);
  }
}

// Writes lines to the peak table, or holds them with it.
void put_peaks(ExtraOutputs& outputs, const std::string& lines) {
  if (outputs.held) {
    outputs.held_peaks += lines;
  } else if (outputs.peaks_file) {
    put(outputs.peaks_file, lines, beside_file(outputs.summary, "peaks.csv"));
  }
}

}  // namespace

void close_summary(ExtraOutputs& outputs) {
  if (outputs.summary_file) std::fclose(outputs.summary_file);
  outputs.summary_file = nullptr;
  if (outputs.peaks_file) std::fclose(outputs.peaks_file);
  outputs.peaks_file = nullptr;
}

void check_preparation(const ExtraOutputs& outputs, const LOGICAL& LONG) {
  if (outputs.preparation.anomalies && !LONG) fail(anomalies_need_all_months());
}

void write_held_summary(ExtraOutputs& outputs) {
  if (!outputs.held) return;
  const CorrectedTables t = with_fdr_columns(outputs.held_summary, outputs.held_peaks, "\r\n");
  write_new_file(outputs.summary, t.summary);
  if (outputs.overview) write_new_file(beside_file(outputs.summary, "peaks.csv"), t.peaks);
}

void write_overview(ExtraOutputs& outputs) {
  if (!outputs.overview || !(outputs.summary_file || outputs.held)) return;
  write_overview_page({.summary = outputs.summary,
                       .reports_folder = outputs.out.empty() ? "." : outputs.out,
                       .report_names = outputs.reports,
                       .peaks = "peaks.csv"});
}

namespace {

// The frequencies of the station's band grid as the periodogram walked them
// (cycles per time unit, the first at index 0); empty when the walk does not
// give the spectrum's count.
std::vector<REAL> walked_frequencies(const StationResult& r) {
  INT IBDBEG = r.P.IBDBEG, IBDEND = r.P.IBDEND;
  const BandGrid grid = band_grid(r.P.NYEARS, r.D.NDATA, r.P.IBDINT, IBDBEG, IBDEND);
  if (grid.NCOUNT != r.F->NFREQ) return {};
  std::vector<REAL> freq(std::size_t(r.F->NFREQ)), band(std::size_t(r.F->NFREQ));
  INT NFREQ = 0;
  walk_grid(grid, IBDBEG, IBDEND, r.P.IBDINT, r.FAC, [&](INT IBAND, INT IBD, REAL, LOGICAL) {
    start_frequency(IBAND, IBD, r.P.IBDINT, grid.NDIV, r.D.NDATA, NFREQ, Ref1<REAL>(freq.data()),
                    Ref1<REAL>(band.data()));
  });
  return freq;
}

// The wave of the band of the largest R-square (the first of equal ones)
// over the selected series.
FittedWave largest_wave(const StationResult& r, const std::vector<double>& time,
                        const std::vector<double>& value) {
  const SPECTRUM& F = *r.F;
  INT top = 0;
  for (INT k = 1; k <= F.NFREQ; ++k)
    if (std::isfinite(F.RSQ(k)) && (top == 0 || F.RSQ(k) > F.RSQ(top))) top = k;
  if (top == 0) return {};
  const std::vector<REAL> walked = walked_frequencies(r);
  const REAL shown = shown_frequency(F, top, r.SNS, r.FREQ_SHOWN);
  const double frequency =
      walked.empty() ? double(XREAL(shown) / XREAL(r.SNS)) : double(walked[std::size_t(top - 1)]);
  return wave_over_series(time, value, frequency, double(REAL(XREAL(1) / XREAL(shown))), F.AMP(top),
                          F.PHA(top), double(r.P.TREF) - double(r.FAC));
}

// The picture of an analysed station: its selected series with the fitted
// wave, its periodogram with Fisher's limits and the listed peaks, and the
// red-noise curves of rn when given, drawn as the outputs ask.
PeriodogramPicture station_picture(const StationResult& r, const Text<4>& VLABEL,
                                   const RedNoise* rn, const ExtraOutputs& outputs) {
  const RUNPARMS& P = r.P;
  const SPECTRUM& F = *r.F;
  PeriodogramPicture pic;
  std::string month = trimmed(r.MLABEL);
  if (P.LONG) {
    month = "all months";
  } else if (month.empty()) {
    month = "month " + std::to_string(P.MONTH);
  }
  pic.title = std::to_string(r.S.IDNUM) + " " + trimmed(r.S.STNAME) + "  -  " + trimmed(VLABEL) +
              ", " + month + ", " + std::to_string(r.NFIRST) + "-" + std::to_string(r.NLAST);
  pic.time_unit = trimmed(P.VTIME);
  for (INT k = 1; k <= F.NFREQ; ++k) {
    const REAL f = shown_frequency(F, k, r.SNS, r.FREQ_SHOWN);
    pic.frequency.push_back(f);
    pic.period.push_back(REAL(XREAL(1) / XREAL(f)));
    pic.r_square.push_back(F.RSQ(k));
  }
  const std::vector<bool> peak = listed_peaks(F, P.CUTOFF);
  for (INT k = 1; k <= F.NFREQ; ++k)
    if (peak[std::size_t(k)]) pic.peaks.push_back(k - 1);
  Vec<REAL, 3> LP{};
  Vec<REAL, 3> LQ{};
  REAL W = 0;
  FISHLM(r.D.NDATA, LP, LQ, W);
  pic.limit99 = LP(1);
  pic.limit95 = LP(2);
  pic.limit90 = LP(3);
  pic.white_noise = W;
  pic.cutoff = P.CUTOFF;
  if (rn) {
    pic.ar1_background = rn->background;
    pic.ar1_level_95 = rn->level_95;
    if (rn->monte_carlo) pic.mc_level_95 = rn->mc_level_95;
  }
  pic.value_unit = trimmed(P.VUNITS);
  if (outputs.preparation.any()) {
    char share[32];
    std::snprintf(share, sizeof share, "%.1f%%", 100.0 * r.removed_share);
    pic.series_note =
        preparation_words(outputs.preparation) + " removed (" + share + " of the variance)";
  }
  for (INT k = 1; k <= r.D.NDATA; ++k) {
    pic.series_time.push_back(r.D.TIME(k));
    pic.series_value.push_back(r.D.MASK(k) ? double(r.D.OBSD(k)) : NAN);
  }
  pic.wave = largest_wave(r, pic.series_time, pic.series_value);
  if (P.LONG) {  // months: NFIRST + 12 (year - NFIRST) + month - 1
    pic.times_per_year = 12;
    pic.calendar_origin = r.NFIRST;
  }
  pic.axis = outputs.plot_axis;
  pic.r_square_scale = outputs.plot_r_square;
  return pic;
}

// Tells on the standard error stream that the persistence of station and
// month r ran into its limit, and what may remove the cause.
void tell_ar1_clamped(const StationResult& r, const RedNoise& rn, const Preparation& p) {
  std::string remedy;
  if (p.trend == Trend::none) remedy = "--detrend linear";
  const bool both = !remedy.empty() && !p.anomalies && r.P.LONG;
  if (!p.anomalies && r.P.LONG)
    remedy += std::string(remedy.empty() ? "" : " and ") + "--anomalies";
  if (!remedy.empty()) remedy += both ? " remove it" : " removes it";
  std::string where = "station " + std::to_string(r.S.IDNUM);
  if (!r.P.LONG) where += ", month " + std::to_string(r.P.MONTH);
  char tau[48];
  std::snprintf(tau, sizeof tau, "%g", rn.persistence.tau);
  std::fprintf(stderr,
               "tarven: %s: the AR(1) persistence ran into its limit %.4f (tau %s): a trend or a "
               "seasonal cycle left in the series looks like persistence%s\n",
               where.c_str(), kMaxPersistence, tau, remedy.empty() ? "" : ("; " + remedy).c_str());
}

}  // namespace

void write_station_extras(ExtraOutputs& outputs, const StationResult& r) {
  const Text<4> VLABEL = variable_label(r.P.IVAR);
  // The red-noise results, when a file asked for will show them.
  std::unique_ptr<RedNoise> rn;
  const bool summary = !outputs.summary.empty();
  if (r.F && outputs.red_noise && (outputs.csv || outputs.plot || summary)) {
    rn = std::make_unique<RedNoise>(red_noise(r, outputs.monte_carlo, outputs.seed));
    if (ar1_clamped(*rn)) tell_ar1_clamped(r, *rn, outputs.preparation);
  }
  if (r.F && outputs.csv) {
    const std::string table = rn ? band_table(*r.F, r.SNS, r.FREQ_SHOWN, r.D.NSEL, r.P.CUTOFF,
                                              red_noise_band_columns(*rn))
                                 : band_table(*r.F, r.SNS, r.FREQ_SHOWN, r.D.NSEL, r.P.CUTOFF);
    write_new_file(in_out_folder(outputs.out, beside_report(r.report, ".csv")), table);
  }
  if (r.F && outputs.plot) {
    load_plplot();
    write_new_file(
        in_out_folder(outputs.out, beside_report(r.report, picture_extension(outputs.plot_format))),
        periodogram_picture(station_picture(r, VLABEL, rn.get(), outputs), outputs.plot_format));
  }
  if (summary && !outputs.summary_file && !outputs.held) open_summary(outputs);
  if (r.F && outputs.overview && summary)
    put_peaks(outputs, peak_lines(r.S, VLABEL, month_field(r.P), *r.F, r.SNS, r.FREQ_SHOWN,
                                  r.D.NSEL, r.P.CUTOFF));
  if (summary) {
    std::string line = summary_line(r, VLABEL);
    if (outputs.red_noise)
      line = with_fields(line, red_noise_summary_fields(rn.get(), r.F, r.SNS, r.FREQ_SHOWN,
                                                        outputs.monte_carlo > 0));
    if (outputs.preparation.any())
      line =
          with_fields(line, {preparation_name(outputs.preparation), csv_number(r.removed_share)});
    put_summary(outputs, line);
    if (outputs.overview) outputs.reports.push_back(trimmed_name(r.report));
  }
}

}  // namespace tarven
