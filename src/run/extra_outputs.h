// The files that a run writes on request besides the reports: a CSV band
// table and an SVG picture beside each report, one summary of the run, and
// beside the summary a table of every listed peak and the overview page.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "picture/periodogram_plot.h"
#include "prepare/preparation.h"
#include "significance/ar1_surrogates.h"
#include "tarven/station_result.h"
#include "tarven/types.h"

namespace tarven {

// The options of a run beyond its parameter file, and the summary file
// while it is open (from the first station that finishes to the end of the
// run).
struct ExtraOutputs {
  bool csv = false;                                   // a band table beside each report
  bool plot = false;                                  // a periodogram picture beside each report
  PlotAxis plot_axis = PlotAxis::automatic;           // the picture's frequency axis
  RSquareScale plot_r_square = RSquareScale::linear;  // the picture's R-square scale
  PictureFormat plot_format = PictureFormat::svg;     // the picture's file format
  std::string summary;                                // the summary file's name; empty for none
  std::FILE* summary_file = nullptr;                  // open from the first finished station on
  bool red_noise = false;                // the tables and the picture test against red noise
  int monte_carlo = 0;                   // Monte Carlo surrogates per station (with red_noise)
  std::uint64_t seed = kDefaultSeed;     // the seed of the surrogates' random streams
  bool overview = false;                 // the peak table and the overview page beside the summary
  bool fdr = false;                      // the corrections for many tests in the summary
  bool held = false;                     // with fdr: the summary is held, from the first station on
  std::string held_summary, held_peaks;  // with fdr: the tables, written at the end of the run
  std::FILE* peaks_file = nullptr;       // the peak table, open like the summary
  std::vector<std::string> reports;      // with overview: the report of each summary line
  Preparation preparation;               // what is removed from each series before its periodogram
  std::string out;  // --out: the folder of the reports and tables; empty: the working directory
};

// At the start of a run with a summary: stops the run with an error when a
// file stands under the name of the summary or, with the overview, of the
// page or the peak table beside it.  The summary and the peak table come
// into being with the first station that finishes, so that a run that
// finishes none leaves neither.
void check_summary_names(const ExtraOutputs& outputs);

// Closes the summary file and the peak table of the outputs, if open.
void close_summary(ExtraOutputs& outputs);

// At the normal end of a run with fdr: writes the held summary and peak
// table with their corrections for many tests (an existing name stops the
// run with an error).
void write_held_summary(ExtraOutputs& outputs);

// At the normal end of a run with the overview: writes the overview page
// beside the summary (an existing name stops the run with an error).
void write_overview(ExtraOutputs& outputs);

// With preparation.anomalies, stops the run with an error when the series
// hold one month of each year (LONG false), before the first station.
void check_preparation(const ExtraOutputs& outputs, const LOGICAL& LONG);

// Writes the requested files of one station and month after its report,
// which is whole: for an analysed station the band table and the picture
// beside the report and its lines of the peak table, and for every station
// its summary line (the first station creates the summary and the peak
// table with their header lines); with red_noise, each with its red-noise
// columns or curves.
void write_station_extras(ExtraOutputs& outputs, const StationResult& result);

}  // namespace tarven
