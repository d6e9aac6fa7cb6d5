// The input check of a run (tarven --check): every input read as the run
// reads it, nothing run, and what looks wrong listed.
#pragma once

#include <string_view>

#include "prepare/preparation.h"
#include "run/input_finding.h"
#include "run/run_driver.h"

namespace tarven {

// Reads the parameter file, the station list and the data files as a run of
// parameter_file with the station limits limits would, writing nothing, and
// lists what looks wrong in them; a parameter file that cannot be read is a
// run-time error of the record layer. The stations' series are prepared as
// prep asks, and a trend or seasonal cycle it leaves in is listed.
Findings check_run_inputs(std::string_view parameter_file, const StationLimits& limits = {},
                          const Preparation& prep = {});

// Checks the inputs of a run of parameter_file with the station limits
// limits and writes one line per finding to the standard output stream and
// their count to the standard error stream; returns the exit status: 0 when
// nothing was found, 1 otherwise (and after the record layer's message when
// the parameter file cannot be read).
int run_check(std::string_view parameter_file, const StationLimits& limits,
              const Preparation& prep = {});

}  // namespace tarven
