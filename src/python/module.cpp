// The compiled part of the Python package tarven (tarven._core): the
// periodogram of one series and of a grid of cells, the test of one series
// against red noise, Fisher's limits, the p-values and the phase offset,
// on numpy arrays, with the GIL released while the periodogram and the
// test run.  The package's Python part gives them their pandas and xarray
// forms and their documentation.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "analysis/time_base.h"
#include "periodogram_call.h"
#include "records/units.h"
#include "red_noise_call.h"
#include "run/run_driver.h"
#include "significance/ar1_surrogates.h"
#include "significance/false_discovery.h"
#include "significance/p_values.h"
#include "significance/worker_processes.h"
#include "stats/significance.h"
#include "tarven/version.h"

namespace py = pybind11;

namespace tarven {
namespace {

using FloatArray = py::array_t<float, py::array::c_style | py::array::forcecast>;

// The call's settings from the Python arguments (last_band -1: the Nyquist
// band; threads 0: thread_count()).
CallSettings call_settings(INT nyears, INT first_band, INT last_band, INT subdivisions, float tref,
                           float fac, INT threads, bool large, const std::string& detrend,
                           bool anomalies) {
  CallSettings s;
  if (detrend != "none") {
    const std::string why = read_detrend_option(detrend, false, s.preparation);
    if (!why.empty())
      throw std::invalid_argument("detrend must be None, \"linear\" or \"quadratic\", not \"" +
                                  detrend + "\"");
  }
  s.preparation.anomalies = anomalies;
  s.NYEARS = nyears;
  s.IBDBEG = first_band;
  if (last_band >= 0) s.IBDEND = last_band;
  s.IBDINT = subdivisions;
  s.TREF = tref;
  s.FAC = fac;
  s.threads = threads;
  if (large) {
    const StationLimits limits = large_station_limits();
    s.max_values = limits.values;
    s.max_frequencies = limits.frequencies;
  }
  return s;
}

// A new one-dimensional float array of n entries.
FloatArray float_array(std::int64_t n) { return FloatArray(py::ssize_t(n)); }

// The band table's columns of one series' periodogram, NFREQ entries each.
struct BandColumns {
  explicit BandColumns(INT NFREQ)
      : band(float_array(NFREQ)),
        freq(float_array(NFREQ)),
        period(float_array(NFREQ)),
        rsq(float_array(NFREQ)),
        amp(float_array(NFREQ)),
        pha(float_array(NFREQ)),
        fratio(float_array(NFREQ)),
        fp(NFREQ) {}

  // Where the periodogram stores them.
  SpectrumOut out() {
    return {band.mutable_data(), freq.mutable_data(), period.mutable_data(), rsq.mutable_data(),
            amp.mutable_data(),  pha.mutable_data(),  fratio.mutable_data(), fp.mutable_data()};
  }

  FloatArray band, freq, period, rsq, amp, pha, fratio;
  py::array_t<double> fp;
};

// Adds the band table's columns to d under the names of the report's CSV
// table: a series' (one value a frequency) or a grid's (a row a cell).
void put_band_columns(py::dict& d, py::handle band, py::handle freq, py::handle period,
                      py::handle rsq, py::handle amp, py::handle pha, py::handle fratio,
                      py::handle fp) {
  d["band"] = band;
  d["frequency"] = freq;
  d["period"] = period;
  d["r_square"] = rsq;
  d["amplitude"] = amp;
  d["phase"] = pha;
  d["f_ratio"] = fratio;
  d["f_p_value"] = fp;
}
void put_band_columns(py::dict& d, const BandColumns& b) {
  put_band_columns(d, b.band, b.freq, b.period, b.rsq, b.amp, b.pha, b.fratio, b.fp);
}

// Adds the counts, mean, standard deviation, Fisher's p-value and base
// period to d: a series' (single values) or a grid's (one a cell).
void put_outcome(py::dict& d, const CallGrid& g, py::handle selected, py::handle mean,
                 py::handle sd, py::handle fisher) {
  d["entries"] = g.NDATA;
  d["selected"] = selected;
  d["mean"] = mean;
  d["sd"] = sd;
  d["fisher_p_value"] = fisher;
  d["base_period"] = g.NDIV;
}
void put_series_outcome(py::dict& d, const CallGrid& g, const SeriesOutcome& o) {
  put_outcome(d, g, py::cast(o.NSEL), py::cast(o.AVG), py::cast(o.SD), py::cast(o.fisher_p_value));
  d["removed_share"] = o.removed_share;
}

// The settings and grid of a call on one series at its times, after the
// checks of their shapes, the settings and the values.
struct SeriesCall {
  CallSettings s;
  CallGrid g;
};

SeriesCall checked_series(const FloatArray& values, const FloatArray& times, INT nyears,
                          INT first_band, INT last_band, INT subdivisions, float tref, float fac,
                          INT threads, bool large, const std::string& detrend, bool anomalies) {
  if (values.ndim() != 1 || times.ndim() != 1 || times.size() != values.size())
    throw std::invalid_argument("values and times must be one-dimensional and of one length");
  SeriesCall c;
  c.s = call_settings(nyears, first_band, last_band, subdivisions, tref, fac, threads, large,
                      detrend, anomalies);
  const std::int64_t n = values.size();
  c.g = call_grid(c.s, n);
  check_series(values.data(), times.data(), n);
  return c;
}

// The periodogram of one series: its band table's columns and its counts,
// mean, standard deviation and Fisher's p-value.
py::dict periodogram_one(const FloatArray& values, const FloatArray& times, INT nyears,
                         INT first_band, INT last_band, INT subdivisions, float tref, float fac,
                         INT threads, bool large, const std::string& detrend, bool anomalies) {
  const auto [s, g] = checked_series(values, times, nyears, first_band, last_band, subdivisions,
                                     tref, fac, threads, large, detrend, anomalies);
  BandColumns bands(g.NFREQ);
  const SpectrumOut out = bands.out();
  SeriesOutcome o;
  {
    py::gil_scoped_release unlocked;
    o = series_periodogram(values.data(), times.data(), s, g, out);
  }
  if (!o.skipped.empty()) throw std::invalid_argument(o.skipped);
  py::dict d;
  put_band_columns(d, bands);
  put_series_outcome(d, g, o);
  return d;
}

using CellNumbers = py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>;

// The periodogram of every row of a (cells, n) array at the same times.  A
// bad value is told by its row, or by the row's entry of cell_numbers when
// given (a part of a larger grid tells the cell's number in the whole).
py::dict periodogram_cells(const FloatArray& values, const FloatArray& times, INT nyears,
                           INT first_band, INT last_band, INT subdivisions, float tref, float fac,
                           INT threads, bool large, const std::string& detrend, bool anomalies,
                           const std::optional<CellNumbers>& cell_numbers) {
  if (values.ndim() != 2 || times.ndim() != 1 || times.shape(0) != values.shape(1))
    throw std::invalid_argument("values must be (cells, times) and times one-dimensional");
  const CallSettings s = call_settings(nyears, first_band, last_band, subdivisions, tref, fac,
                                       threads, large, detrend, anomalies);
  const std::int64_t cells = values.shape(0);
  const std::int64_t n = values.shape(1);
  if (cell_numbers && (cell_numbers->ndim() != 1 || cell_numbers->shape(0) != cells))
    throw std::invalid_argument("cell_numbers must hold one number per row of values");
  const std::int64_t* numbers = cell_numbers ? cell_numbers->data() : nullptr;
  const CallGrid g = call_grid(s, n);
  {
    py::gil_scoped_release unlocked;
    for (std::int64_t c = 0; c < cells; ++c)
      check_series(values.data() + c * n, times.data(), n, numbers ? numbers[c] : c);
  }
  const py::ssize_t shape[2] = {py::ssize_t(cells), py::ssize_t(g.NFREQ)};
  FloatArray rsq(shape), amp(shape), pha(shape), fratio(shape);
  py::array_t<double> fp(shape);
  py::array_t<INT> nsel(cells);
  FloatArray avg = float_array(cells), sd = float_array(cells);
  py::array_t<double> fisher(cells);
  const GridOut out{{nullptr, nullptr, nullptr, rsq.mutable_data(), amp.mutable_data(),
                     pha.mutable_data(), fratio.mutable_data(), fp.mutable_data()},
                    nsel.mutable_data(),
                    avg.mutable_data(),
                    sd.mutable_data(),
                    fisher.mutable_data()};
  FloatArray band = float_array(g.NFREQ), freq = float_array(g.NFREQ),
             period = float_array(g.NFREQ);
  {
    py::gil_scoped_release unlocked;
    grid_periodogram(values.data(), cells, times.data(), s, g, out);
    grid_axis(s, g, band.mutable_data(), freq.mutable_data(), period.mutable_data());
  }
  py::dict d;
  put_band_columns(d, band, freq, period, rsq, amp, pha, fratio, fp);
  put_outcome(d, g, nsel, avg, sd, fisher);
  return d;
}

// Runs the handlers of the signals that have come to the process since the
// last look (Python's own handlers only take note of them), taking the GIL
// for as long; what they raise (KeyboardInterrupt for Ctrl-C) is thrown.
void take_python_signals() {
  py::gil_scoped_acquire gil;
  if (PyErr_CheckSignals() != 0) throw py::error_already_set();
}

// The test against red noise of one series: its periodogram's columns and
// counts as periodogram_one gives them, the band table's red-noise columns
// and the summary's red-noise fields, with `surrogates` Monte Carlo
// surrogates (0: none) whose streams the seed, variable, station and month
// pick; a signal whose handler raises (Ctrl-C) stops the surrogates and
// raises.
py::dict red_noise_one(const FloatArray& values, const FloatArray& times, INT nyears,
                       INT first_band, INT last_band, INT subdivisions, float tref, float fac,
                       INT threads, bool large, const std::string& detrend, bool anomalies,
                       int surrogates, std::uint64_t seed, INT variable, INT station, INT month) {
  const auto [s, g] = checked_series(values, times, nyears, first_band, last_band, subdivisions,
                                     tref, fac, threads, large, detrend, anomalies);
  BandColumns bands(g.NFREQ);
  py::array_t<double> background(g.NFREQ), ar1_p(g.NFREQ);
  const py::ssize_t mc_size = surrogates > 0 ? g.NFREQ : 0;
  py::array_t<double> mc_p(mc_size), mc_95(mc_size), mc_99(mc_size);
  const SpectrumOut out = bands.out();
  const RedNoiseOut columns{background.mutable_data(), ar1_p.mutable_data(), mc_p.mutable_data(),
                            mc_95.mutable_data(), mc_99.mutable_data()};
  const SurrogateSettings mc{surrogates, seed, variable, station, month};
  SeriesOutcome o;
  RedNoiseSummary summary;
  {
    py::gil_scoped_release unlocked;
    // A signal raises while the surrogates run (their worker processes
    // stopped), not after them.
    const WorkerWaitCheck signals(take_python_signals);
    summary = series_red_noise(values.data(), times.data(), s, g, mc, out, columns, o);
  }
  py::dict d;
  put_band_columns(d, bands);
  d["ar1_background"] = background;
  d["ar1_p_value"] = ar1_p;
  d["mc_p_value"] = mc_p;
  d["mc_level_95"] = mc_95;
  d["mc_level_99"] = mc_99;
  put_series_outcome(d, g, o);
  d["ar1_rho"] = summary.ar1_rho;
  d["ar1_tau"] = summary.ar1_tau;
  d["summary_ar1_p_value"] = summary.ar1_p_value;
  d["mc_max_p_value"] = summary.mc_max_p_value;
  d["mc_max_period"] = summary.mc_max_period;
  d["ar1_clamped"] = summary.ar1_clamped;
  d["ar1_max_p_value"] = summary.ar1_max_p_value;
  return d;
}

// Fisher's limits for ndata entries: the a-posteriori and a-priori limits
// at 99, 95 and 90% and the white-noise R-square.
py::tuple fisher_limits(INT ndata) {
  if (ndata < 2) throw std::invalid_argument("ndata must be at least 2 (one harmonic)");
  Vec<REAL, 3> P{};
  Vec<REAL, 3> Q{};
  REAL W = 0;
  FISHLM(ndata, P, Q, W);
  return py::make_tuple(py::make_tuple(P(1), P(2), P(3)), py::make_tuple(Q(1), Q(2), Q(3)), W);
}

// PHSPC's offset FAC with IPHASE 1: from 0 January 1900 to the middle of
// month `month` of `year`, in years (in months when in_months).
float phase_offset(INT month, INT year, bool in_months) {
  if (month < 1 || month > 12)
    throw std::invalid_argument("month " + std::to_string(month) +
                                " is not in 1-12 (PHSPC: MONTH NOT IN 1-12)");
  ConsoleDiversion console;
  REAL FAC = 0;
  PHSPC(0, 1, in_months ? 1 : 0, month, month, year, FAC);
  return FAC;
}

}  // namespace
}  // namespace tarven

// The module tarven._core: the functions above under the names the package calls.
PYBIND11_MODULE(_core, m) {
  using namespace tarven;
  m.doc() = "The compiled part of tarven; use the functions of the package tarven.";
  m.attr("version") = version_text();
  m.def("periodogram", &periodogram_one);
  m.def("periodogram_cells", &periodogram_cells, py::arg("values"), py::arg("times"),
        py::arg("nyears"), py::arg("first_band"), py::arg("last_band"), py::arg("subdivisions"),
        py::arg("tref"), py::arg("fac"), py::arg("threads"), py::arg("large"), py::arg("detrend"),
        py::arg("anomalies"), py::arg("cell_numbers") = py::none());
  m.def("red_noise", &red_noise_one);
  m.attr("default_seed") = kDefaultSeed;
  m.attr("most_surrogates") = kMostSurrogates;
  m.def("fisher_limits", &fisher_limits);
  m.def("fisher_p_value", py::vectorize([](float x, INT M) { return fisher_p_value(x, M); }));
  m.def("f_p_value", py::vectorize([](float x, INT NSEL) { return f_test_p_value(x, NSEL); }));
  m.def("q_values", [](const std::vector<double>& p) { return q_values(p); });
  m.def("phase_offset", &phase_offset);
  m.def("limits", [](bool large) {
    const StationLimits l = large ? large_station_limits() : StationLimits{};
    return py::make_tuple(l.values, l.frequencies);
  });
}
