// The parameter file: 24 settings, the data file names, the station list name.
#pragma once

#include "tarven/types.h"

namespace tarven {

// Reads the parameter file on unit LUNNL into P, echoing every value to the
// console right after it is read.
void read_parameters(const INT& LUNNL, RUNPARMS& P);

}  // namespace tarven
