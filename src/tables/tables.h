// The CSV tables that a run writes on request: one band table beside each
// report and one summary of the whole run.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tarven/station_result.h"
#include "tarven/types.h"

namespace tarven {

// The frequency of band k as the report shows it: FREQ(k) x SNS, or FREQ(k)
// itself when FREQ_SHOWN says that the full band table has scaled it already.
REAL shown_frequency(const SPECTRUM& F, INT k, const REAL& SNS, bool FREQ_SHOWN);

// Per band 1 to NFREQ (index 0 unused): whether the peak list for CUTOFF
// shows the band.
std::vector<bool> listed_peaks(const SPECTRUM& F, const REAL& CUTOFF);

// The header line of the band table, with its line break.
extern const char* const kBandTableHeader;

class CsvRecord;

// Columns appended to the rows of a table after its own: their names, and
// a routine that appends the fields of row k (the band, 1 to NFREQ).
struct AppendedColumns {
  std::vector<std::string> names;
  std::function<void(INT k, CsvRecord& row)> fields;
};

// The band table of one station: the header, then one line per band 1 to
// NFREQ with the report's columns, the F-test p-value for NSEL selected
// entries and whether the peak list for CUTOFF shows the band.
std::string band_table(const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF);

// The band table with the columns more appended to the header and rows.
std::string band_table(const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF, const AppendedColumns& more);

// The month field of the summary and the peak table: the month analysed,
// empty for an analysis of all months (LONG).
std::string month_field(const RUNPARMS& P);

// The header line of the run summary, with its line break.
extern const char* const kSummaryHeader;

// The header line of the run summary with the names more appended.
std::string summary_header(const std::vector<std::string>& more);

// The band of the largest R-square (the first of equal ones; bands whose
// R-square is not a number take no part), 0 when there is none.
INT largest_band(const SPECTRUM& F);

// One summary line (with its line break) of the station and month r: the
// station record (a latitude or longitude that is kUnknownPosition an empty
// field), the variable label VLABEL, the month, the entry counts,
// the mean and standard deviation, and, when r.F is given (an analysed
// station), the band of the largest R-square with its F-test and Fisher
// p-values and the verdicts of the 99% and 95% a-posteriori limits; without
// r.F the station is marked skipped and the band columns stay empty.  The
// line holds no other line break (a CR or LF in the name is written as a
// blank).
std::string summary_line(const StationResult& r, const Text<4>& VLABEL);

// A summary line (with its line break) with the fields more (CSV text
// already) appended after its own.
std::string with_fields(const std::string& line, const std::vector<std::string>& more);

}  // namespace tarven
