// The table of every listed peak of a run (peaks.csv): one line per band
// that the peak list shows, for every station and month.
#pragma once

#include <string>

#include "tarven/types.h"

namespace tarven {

// The header line of the peak table, with its line break.
extern const char* const kPeakTableHeader;

// The lines (each with its line break) of one station and month: one per
// band that the peak list for CUTOFF shows (the band table's peak column),
// in band order, with the station, its name, the variable label, the month
// field (empty for all months), the band's columns as the band table writes
// them and its F-test p-value for NSEL selected entries.
std::string peak_lines(const STATION& S, const Text<4>& VLABEL, const std::string& month,
                       const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF);

}  // namespace tarven
