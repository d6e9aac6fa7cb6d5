// The end of a run: what a stop writes, and the closing of its files.
#pragma once

#include <cstdio>

#include "base/run_stop.h"

namespace tarven {

// Writes what a stop writes (the console's final line break, then the
// report and the stop line on err) and returns the exit status: 0 after a
// stop with a text, 1 after an error stop.  A console that cannot be
// written makes any stop an error stop with its report.
int finish(const RunStop& s, std::FILE* err = stderr);

}  // namespace tarven
