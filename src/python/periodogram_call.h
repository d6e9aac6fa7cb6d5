// The periodogram of series handed over from Python: the run's steps for a
// station's series (GETMSK, GETMN, GETSD, the variance test, PERIOD) on
// values and times given in memory, one series or a grid of cells.
#pragma once

#include <cstdint>
#include <limits>
#include <string>

#include "prepare/preparation.h"
#include "tarven/constants.h"
#include "tarven/kinds.h"
#include "tarven/types.h"

namespace tarven {

// The settings of a call, in the run's terms.
struct CallSettings {
  INT NYEARS = -1;                               // base period; not positive: the number of values
  INT IBDBEG = 0;                                // first band
  INT IBDEND = std::numeric_limits<INT>::max();  // last band, lowered to the Nyquist band
  INT IBDINT = 1;                                // frequencies per band
  REAL TREF = 0.0f;                              // fiducial point
  REAL FAC = 0.0f;                               // phase offset (PHSPC's, with IPHASE 1)
  INT max_values = NMAX;                         // the limits of a station (--large lifts them)
  INT max_frequencies = MAXFRQ;
  INT threads = 0;  // the threads asked for; 0: thread_count()
  // What is removed from each series first; its anomalies take the entries
  // as consecutive months (entries 12 apart are one calendar month).
  Preparation preparation;
};

// The band grid of a call: NDATA entries, NFREQ frequencies, base period NDIV.
struct CallGrid {
  INT NDATA = 0;
  INT NFREQ = 0;
  INT NDIV = 0;
};

// Checks the settings for a series of n entries as the run would and gives
// its grid; a setting the run stops at, or a count beyond the limits, throws
// std::invalid_argument with what to change.
CallGrid call_grid(const CallSettings& s, std::int64_t n);

// Checks that the n values are a series the run could hold (finite or NaN,
// below the missing-value code XMISS) and the times finite; throws
// std::invalid_argument naming the first that is not (of cell `cell` when
// cell is not negative).
void check_series(const float* values, const float* times, std::int64_t n, std::int64_t cell = -1);

// Where the results of one series go: NFREQ entries each (BAND, FREQ and
// PERIOD not stored when null).
struct SpectrumOut {
  REAL* BAND;
  REAL* FREQ;
  REAL* PERIOD;
  REAL* RSQ;
  REAL* AMP;
  REAL* PHA;
  REAL* FRATIO;
  double* f_p_value;
};

// What one series gives besides its spectrum.
struct SeriesOutcome {
  INT NSEL = 0;                                       // values not missing
  REAL AVG = std::numeric_limits<REAL>::quiet_NaN();  // their mean (GETMN)
  REAL SD = std::numeric_limits<REAL>::quiet_NaN();   // and standard deviation (GETSD)
  double fisher_p_value = std::numeric_limits<double>::quiet_NaN();  // of the largest R-square
  double removed_share = 0;  // the share of the variance the preparation removed
  std::string skipped;       // why the series was not analysed; empty when it was
};

// The arrays of one series, as large as a call's grid needs.
struct SeriesWork {
  SERIES D;
  SPECTRUM F;
  explicit SeriesWork(const CallGrid& g);
};

// The run's steps for one checked series of g.NDATA values in w, on the
// calling thread's thread count, with the console diverted: w.D and w.F
// are then the station's series and spectrum as the run holds them, out
// as series_periodogram fills it; a stop of the run becomes
// std::runtime_error with the run's message.
SeriesOutcome analyse_series(const float* values, const float* times, const CallSettings& s,
                             const CallGrid& g, SeriesWork& w, const SpectrumOut& out);

// The spectrum of one checked series of g.NDATA values (NaN: missing) at
// the given times into out, as the run's report holds it with NS/NQ = 1;
// NaN throughout for a series the run would not analyse (fewer than two
// values, or a standard deviation of at most 1.0E-5), with the reason.
SeriesOutcome series_periodogram(const float* values, const float* times, const CallSettings& s,
                                 const CallGrid& g, const SpectrumOut& out);

// Where the results of a grid of cells go: cells x NFREQ entries each
// (cell by cell; BAND, FREQ and PERIOD are not stored, see grid_axis), and one entry
// per cell for the counts, means, standard deviations and Fisher's p-values.
struct GridOut {
  SpectrumOut spectrum;
  INT* NSEL;
  REAL* AVG;
  REAL* SD;
  double* fisher_p_value;
};

// The spectra of `cells` checked series of g.NDATA values each (cell by
// cell) at the same times, the cells spread over s.threads threads (0:
// thread_count()), each cell on one thread; equal to one call per cell.
void grid_periodogram(const float* values, std::int64_t cells, const float* times,
                      const CallSettings& s, const CallGrid& g, const GridOut& out);

// The frequency axis of a grid of g.NFREQ frequencies: BAND, FREQ and PERIOD
// as every analysed series' band table shows them (with NS/NQ = 1).
void grid_axis(const CallSettings& s, const CallGrid& g, REAL* BAND, REAL* FREQ, REAL* PERIOD);

}  // namespace tarven
