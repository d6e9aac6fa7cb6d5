// The input check of a network: what looks wrong in the template's
// settings, the station records and the data files, as warnings that never
// stop the network.
#pragma once

#include "network/plan/network.h"
#include "network/plan/options.h"
#include "run/input_finding.h"

namespace tarven::network {

// Checks the template's setting records, every station's record and every
// station's data file of the checked network n as a run of its shard would
// read them (with the limits of --large when o asks for it), on up to jobs
// threads (0: the number of cores); the findings come in network order.
Findings input_warnings(const Options& o, const Network& n, int jobs);

// Writes each warning as a line of the standard error stream, then their
// count.
void print_warnings(const Findings& warnings);

}  // namespace tarven::network
