// The parameter file of an import: the 24 settings written from values,
// each read back through the run's own reader before it is kept.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "tarven/types.h"

namespace tarven::import {

// Sets the setting NAME of P from the text VALUE (--set NAME=VALUE): an
// integer, a real number, T or F, or a text of up to 8 characters as the
// setting takes; an unknown name, a value of the wrong kind or the station
// count NSTA (the import's own) is an ImportError.
void apply_setting(RUNPARMS& P, const std::string& name, const std::string& value);

// The default CUTOFF of an import as the text of its field: the R-square
// that one band must reach to be significant at the 95% level in the
// F-test against white noise, 1 - 0.05^(2 / (n - 3)) for n values (the
// fitted wave and the mean take 3 degrees of freedom), rounded up to four
// decimals.  n is the longest series of the run: NFIRST to NLAST, one value
// a year, or twelve with LONG; a shorter station's own level is higher, so
// the peak list holds every band of it that is significant at that level.
std::string default_cutoff_text(INT NFIRST, INT NLAST, LOGICAL LONG);

// The 24 setting records of P (each with its label in columns 1-7 and its
// value from column 8), every one checked to read back as P holds it
// through the run's reader; a value that no text of its field gives back is
// an ImportError.
std::vector<std::string> setting_records(const RUNPARMS& P);

// The checks a run makes of its settings before the first station, as
// messages naming the setting (empty when all pass): the variable code, NQ
// and NYEARS not 0, the month 1 to 12 and within MFIRST-MLAST for SAME,
// IBDINT above 0, and the phase reference month.
std::vector<std::string> setting_problems(const RUNPARMS& P);

// The whole parameter file: the settings, one FILDAT record per data file
// name and the FILHDR record of the station list, with CR LF line ends.
std::string parameter_file_text(const RUNPARMS& P, const std::vector<std::string>& data_files,
                                const std::string& station_list);

}  // namespace tarven::import
