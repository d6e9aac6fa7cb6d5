// The overview page of a network run, DIR/index.html.
#pragma once

#include "network/plan/plan.h"

namespace tarven::network {

// The name of the page in the output folder.
inline constexpr const char* kNetworkPage = "index.html";

// Writes DIR/index.html from the merged summary, its links relative to the
// page: the reports, band tables and pictures in DIR/reports/ and the peak
// table DIR/peaks.csv; replaces the page of an earlier merge in one step.
// False (the reason told on the standard error stream) when the summary
// does not read; a failure to write throws WriteError.
bool write_network_page(const Plan& p);

}  // namespace tarven::network
