// The files that a run writes on request besides the reports: a CSV band
// table and an SVG picture beside each report, and one summary of the run.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "tarven/types.h"

namespace tarven {

// The options of a run beyond its parameter file.
struct Extras {
  bool csv = false;               // a band table beside each report
  bool plot = false;              // a periodogram picture beside each report
  std::string summary;            // the summary file's name; empty for none
  std::FILE* summary_file = nullptr;  // open from the start of the run to its end
};

// Creates the file name, which must not exist yet, and writes bytes into
// it; an existing name or a failure to write stops the run with an error.
void write_new_file(std::string_view name, std::string_view bytes);

// The name of the file beside a report: the report's name with its
// extension (from the last point on) replaced by extension.
std::string beside_report(std::string_view report, std::string_view extension);

// Creates the summary file of X (an existing name stops the run with an
// error) and writes its header line.
void open_summary(Extras& X);

// Appends one line to the summary file of X and flushes it to disk.
void append_summary(Extras& X, const std::string& line);

// Closes the summary file of X, if it is open.
void close_summary(Extras& X);

// The variable label of IVAR (TEMP ...), blank for a code outside 1 to 7.
Text<4> variable_label(const INT& IVAR);

// Writes the requested files of an analysed station, after its report:
// the band table and the picture beside the report named report, and its
// summary line.  FREQ_SHOWN says that FREQ holds the frequencies as the
// report shows them (after the full band table).
void write_station_extras(Extras& X, std::string_view report, const RUNPARMS& P,
                          const STATION& S, const SERIES& D, const SPECTRUM& F, const REAL& SNS,
                          bool FREQ_SHOWN, const INT& NFIRST, const INT& NLAST,
                          const Text<7>& MLABEL, const REAL& AVG, const REAL& SD);

// Writes the summary line of a station skipped for too small a variance.
void write_skipped_extras(Extras& X, const RUNPARMS& P, const STATION& S, const SERIES& D,
                          const REAL& AVG, const REAL& SD);

}  // namespace tarven
