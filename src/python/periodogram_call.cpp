// The periodogram of series handed over from Python, by the run's steps.
#include "periodogram_call.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/band_grid.h"
#include "analysis/periodogram.h"
#include "analysis/station_steps.h"
#include "base/run_stop.h"
#include "base/thread_count.h"
#include "base/thread_team.h"
#include "records/units.h"
#include "significance/p_values.h"
#include "tarven/types.h"

namespace tarven {
namespace {

const REAL kNaN = std::numeric_limits<REAL>::quiet_NaN();

// Most threads a grid starts, as the station walk's own limit.
constexpr INT kMaxGridThreads = 256;

// A number as the messages show it: %g.
std::string shown(double v) {
  // Six significant digits with sign and exponent fit well within 32 characters, and snprintf
  // would cut a longer text rather than overrun buf.
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

// The frequency as the band table shows it with NS/NQ = 1, and its period.
REAL shown_frequency(REAL FREQ) { return REAL(XREAL(FREQ) * XREAL(1.0f)); }
// Callers pass the frequency already put through shown_frequency, so the period belongs to the
// value shown, not to the one before conversion.
REAL shown_period(REAL f) { return REAL(XREAL(1) / XREAL(f)); }

// Fills the spectrum of a series that is not analysed with NaN.
void fill_not_analysed(const CallGrid& g, const SpectrumOut& out) {
  for (INT k = 0; k < g.NFREQ; ++k) {
    // The null test on BAND alone decides for all three axis arrays, so a caller gives all of them
    // or none.
    if (out.BAND != nullptr) out.BAND[k] = out.FREQ[k] = out.PERIOD[k] = kNaN;
    out.RSQ[k] = out.AMP[k] = out.PHA[k] = out.FRATIO[k] = kNaN;
    out.f_p_value[k] = std::numeric_limits<double>::quiet_NaN();
  }
}

}  // namespace

// The arrays never shrink below NMAX and MAXFRQ. Only a call beyond those limits makes them
// larger, and F is sized by the series length as well as by the frequencies.
SeriesWork::SeriesWork(const CallGrid& g)
    : D(g.NDATA > NMAX ? g.NDATA : NMAX),
      F(g.NFREQ > MAXFRQ ? g.NFREQ : MAXFRQ, g.NDATA > NMAX ? g.NDATA : NMAX) {}

// Copies the series into w.D, lets station_steps prepare and measure it, then runs the periodogram
// into w.F and copies the columns to out. A series that cannot be analysed returns early with NaN
// columns and the reason in skipped; only a stop of the run throws.
SeriesOutcome analyse_series(const float* values, const float* times, const CallSettings& s,
                             const CallGrid& g, SeriesWork& w, const SpectrumOut& out) {
  // Declared outside the try block so that the handler can still read the last console record.
  ConsoleDiversion console;
  SeriesOutcome o;
  SERIES& D = w.D;
  SPECTRUM& F = w.F;
  try {
    // The series as RDDAT leaves it: XFILL for a missing value.
    D.NDATA = g.NDATA;
    // The caller's arrays count from 0, those of D from 1.
    for (INT I = 1; I <= g.NDATA; ++I) {
      const float v = values[I - 1];
      D.OBSD(I) = std::isnan(v) ? XFILL : v;
      D.TIME(I) = times[I - 1];
    }
    const StationSteps steps =
        station_steps(D, StepsTrail::quiet, {s.preparation, s.preparation.anomalies});
    // NSEL is read after station_steps and stored before the early returns, so a skipped series
    // reports its count too.
    o.NSEL = D.NSEL;
    o.removed_share = steps.prepared.removed_share;
    if (!steps.measured) {
      // One value of 120 gives "(1 of 120)" with the GETSD message; none gives the GETMN one. AVG
      // and SD stay NaN in the outcome.
      o.skipped = "fewer than two values are not missing (" + std::to_string(D.NSEL) + " of " +
                  std::to_string(g.NDATA) + "): the run stops at such a series (" +
                  (D.NSEL < 1 ? "GETMN: NO DATA VALUES" : "GETSD: LESS THAN 2 VALUES") + ")";
      fill_not_analysed(g, out);
      return o;
    }
    Vec<REAL, 3> AVG{};
    Vec<REAL, 3> SD{};
    AVG(1) = steps.AVG;
    SD(1) = steps.SD;
    o.AVG = AVG(1);
    o.SD = SD(1);
    // Here the mean and deviation are already in o, so unlike the case above they are reported
    // with the skipped series.
    if (steps.too_small) {
      o.skipped = "the standard deviation " + shown(SD(1)) + " is at most " +
                  kMinimumDeviationText +
                  ": the run skips such a series (VARIANCE TOO SMALL; DFT "
                  "NOT EVALUATED)";
      fill_not_analysed(g, out);
      return o;
    }
    GridSettings G{.NYEARS = s.NYEARS,
                   .FAC = s.FAC,
                   .TREF = s.TREF,
                   .IBDINT = s.IBDINT,
                   .IBDBEG = s.IBDBEG,
                   .IBDEND = s.IBDEND,
                   .SNS = 1.0f};
    periodogram(PeriodWalk::fastest, 0, D, XMISS, G, AVG, SD, F, s.max_frequencies);
  } catch (const RunStop& stop) {
    // The message joins the last console record, without its leading blanks, and the stop's own
    // report by "; ". If one is empty, the other stands without a separator.
    std::string text = console.last_record();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (!stop.report.empty()) text += (text.empty() ? "" : "; ") + stop.report;
    throw std::runtime_error("the run stopped: " + text);
  }
  // The caller's arrays were sized from g.NFREQ while the loop below runs to F.NFREQ, so the two
  // must agree before anything is stored.
  if (F.NFREQ != g.NFREQ)
    throw std::logic_error("the periodogram gave " + std::to_string(F.NFREQ) +
                           " frequencies, its grid " + std::to_string(g.NFREQ));

  // The band table's columns with NS/NQ = 1, and the p-values of the
  // summary: the F-test of every band, Fisher's of the largest R-square.
  INT top = 0;
  for (INT k = 1; k <= F.NFREQ; ++k) {
    if (out.BAND != nullptr) {
      out.BAND[k - 1] = F.BAND(k);
      out.FREQ[k - 1] = shown_frequency(F.FREQ(k));
      // Needs FREQ[k - 1] stored just before, as the period is taken from it.
      out.PERIOD[k - 1] = shown_period(out.FREQ[k - 1]);
    }
    out.RSQ[k - 1] = F.RSQ(k);
    out.AMP[k - 1] = F.AMP(k);
    out.PHA[k - 1] = F.PHA(k);
    out.FRATIO[k - 1] = F.FRATIO(k);
    out.f_p_value[k - 1] = f_test_p_value(F.RSQ(k), D.NSEL);
    // top is a band number from 1, with 0 for none yet. NaN is passed over and the first of equal
    // values wins: 0.2, NaN, 0.5, 0.5 gives 3.
    if (!std::isnan(F.RSQ(k)) && (top == 0 || F.RSQ(k) > F.RSQ(top))) top = k;
  }
  // Integer division of all entries, missing ones included: 101 entries give 50. Without a usable
  // R-square the p-value stays NaN.
  if (top != 0) o.fisher_p_value = fisher_p_value(F.RSQ(top), D.NDATA / 2);
  return o;
}

CallGrid call_grid(const CallSettings& s, std::int64_t n) {
  if (n < 1) throw std::invalid_argument("the series holds no values");
  // Checked while n is still 64 bits wide, so the later cast to INT loses nothing. The hint at
  // large=True appears only while the limit is not already raised.
  if (n > s.max_values) {
    throw std::invalid_argument(
        "the series holds " + std::to_string(n) + " values, more than the " +
        std::to_string(s.max_values) + " the run takes (MORE THAN " + std::to_string(s.max_values) +
        " VALUES)" +
        (s.max_values <= NMAX ? ": shorten it, or pass large=True (as tarven --large)" : ""));
  }
  if (s.NYEARS == 0)
    throw std::invalid_argument(
        "nyears is 0: the run stops at it (NQ OR NYEARS =0); give a "
        "positive base period, or a negative one for the number of "
        "values");
  if (s.IBDINT < 1)
    throw std::invalid_argument("subdivisions is " + std::to_string(s.IBDINT) +
                                ": it must be at least 1 (IBINT MUST BE > 0)");
  if (s.IBDBEG < 0)
    throw std::invalid_argument("first_band is " + std::to_string(s.IBDBEG) +
                                ": it must be 0 or more");
  if (s.IBDEND < s.IBDBEG)
    throw std::invalid_argument("last_band " + std::to_string(s.IBDEND) + " is below first_band " +
                                std::to_string(s.IBDBEG));
  if (!std::isfinite(s.TREF) || !std::isfinite(s.FAC))
    throw std::invalid_argument("the phase origin " + shown(s.TREF) + " with offset " +
                                shown(s.FAC) + " is not finite");
  CallGrid g;
  g.NDATA = static_cast<INT>(n);
  // Working copies, as s is const and the last band may be lowered to the Nyquist band. The
  // messages below then show the bands actually used.
  INT IBDBEG = s.IBDBEG;
  INT IBDEND = s.IBDEND;
  const BandGrid grid = band_grid(s.NYEARS, g.NDATA, s.IBDINT, IBDBEG, IBDEND);
  if (grid.NCOUNT > s.max_frequencies) {
    throw std::invalid_argument(
        "the band grid holds " + std::to_string(grid.NCOUNT) + " frequencies, more than the " +
        std::to_string(s.max_frequencies) + " the run takes (MORE THAN " +
        std::to_string(s.max_frequencies) + " FREQUENCIES): narrow first_band to last_band, " +
        "lower subdivisions" + (s.max_frequencies <= MAXFRQ ? ", or pass large=True" : ""));
  }
  if (grid.NCOUNT < 1)
    throw std::invalid_argument("the band grid holds no frequency (bands " +
                                std::to_string(IBDBEG) + " to " + std::to_string(IBDEND) +
                                " of a base period of " + std::to_string(grid.NDIV) + ")");
  g.NFREQ = static_cast<INT>(grid.NCOUNT);
  g.NDIV = grid.NDIV;
  return g;
}

void check_series(const float* values, const float* times, std::int64_t n, std::int64_t cell) {
  const std::string where = cell >= 0 ? " of cell " + std::to_string(cell) : "";
  for (std::int64_t i = 0; i < n; ++i) {
    const float v = values[i];
    // Must come before the finite test, which NaN would fail although it is allowed as a missing
    // value.
    if (std::isnan(v)) continue;
    if (!std::isfinite(v))
      throw std::invalid_argument("value " + std::to_string(i) + where + " is " + shown(v) +
                                  ": a value must be finite (NaN for a missing one)");
    // The bound is one-sided: large negative values pass.
    if (v >= XMISS)
      throw std::invalid_argument("value " + std::to_string(i) + where + " is " + shown(v) +
                                  ", at or above 99999, which the run takes for missing: " +
                                  "rescale the values, or give NaN for a missing one");
  }
  // Unlike a value, a time may not be NaN.
  for (std::int64_t i = 0; i < n; ++i) {
    if (!std::isfinite(times[i]))
      throw std::invalid_argument("time " + std::to_string(i) + " is " + shown(times[i]) +
                                  ": every time must be finite");
  }
}

SeriesOutcome series_periodogram(const float* values, const float* times, const CallSettings& s,
                                 const CallGrid& g, const SpectrumOut& out) {
  SeriesWork w(g);
  // Stays in force until the function returns, so it covers the whole analysis.
  ThreadCountOverride threads(s.threads >= 1 ? s.threads : thread_count());
  return analyse_series(values, times, s, g, w, out);
}

void grid_periodogram(const float* values, std::int64_t cells, const float* times,
                      const CallSettings& s, const CallGrid& g, const GridOut& out) {
  std::int64_t count = s.threads >= 1 ? s.threads : thread_count();
  // No more threads than cells: 8 asked for with 3 cells gives 3.
  if (count > cells) count = cells;
  if (count > kMaxGridThreads) count = kMaxGridThreads;
  // Each thread keeps its own work arrays from one cell to the next.
  std::vector<std::unique_ptr<SeriesWork>> works(static_cast<std::size_t>(count));
  parallel_for(std::size_t(cells), int(count), [&](std::size_t cell, int thread) {
    // The cells already occupy the threads, so each analysis keeps to one instead of starting
    // more.
    ThreadCountOverride one(1);
    // Indexed by thread, not by cell, so no two threads share work arrays and no lock is needed.
    // The slot is filled at the thread's first cell.
    std::unique_ptr<SeriesWork>& w = works[std::size_t(thread)];
    if (!w) w = std::make_unique<SeriesWork>(g);
    const std::int64_t c = std::int64_t(cell);
    // Computed in 64 bits, as cells times frequencies can exceed a 32-bit count. With 60
    // frequencies, cell 2 starts at entry 120.
    const std::int64_t at = c * g.NFREQ;
    const SpectrumOut cell_out{nullptr,
                               nullptr,
                               nullptr,
                               out.spectrum.RSQ + at,
                               out.spectrum.AMP + at,
                               out.spectrum.PHA + at,
                               out.spectrum.FRATIO + at,
                               out.spectrum.f_p_value + at};
    const SeriesOutcome o = analyse_series(values + c * g.NDATA, times, s, g, *w, cell_out);
    // The reason for a skipped cell is not passed on; it shows by its NaN spectrum.
    out.NSEL[c] = o.NSEL;
    out.AVG[c] = o.AVG;
    out.SD[c] = o.SD;
    out.fisher_p_value[c] = o.fisher_p_value;
  });
}

void grid_axis(const CallSettings& s, const CallGrid& g, REAL* BAND, REAL* FREQ, REAL* PERIOD) {
  INT IBDBEG = s.IBDBEG;
  INT IBDEND = s.IBDEND;
  // The same settings and NDATA as in call_grid, so the axis matches the columns and fits arrays
  // of g.NFREQ entries.
  const BandGrid grid = band_grid(s.NYEARS, g.NDATA, s.IBDINT, IBDBEG, IBDEND);
  INT NFREQ = 0;
  walk_grid(grid, IBDBEG, IBDEND, s.IBDINT, s.FAC, [&](INT IBAND, INT IBD, REAL, LOGICAL) {
    start_frequency(IBAND, IBD, s.IBDINT, grid.NDIV, g.NDATA, NFREQ, Ref1<REAL>(FREQ),
                    Ref1<REAL>(BAND));
  });
  for (INT k = 0; k < NFREQ; ++k) {
    // Overwrites the raw frequency first, then derives the period from it, in the same order as
    // analyse_series.
    FREQ[k] = shown_frequency(FREQ[k]);
    PERIOD[k] = shown_period(FREQ[k]);
  }
}

}  // namespace tarven
