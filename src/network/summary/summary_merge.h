// The merged tables of a network run: the summary and the peak table.
#pragma once

#include "network/plan/plan.h"

namespace tarven::network {

// Merges the summaries of the finished shards into DIR/summary.csv, one
// header, the rows by station in network order and by month, with the
// corrections for many tests computed over all its rows when the shards'
// summaries have them; the file is replaced in one step, and a failure
// throws WriteError.
void merge_summaries(const Plan& p);

// Merges the peak tables (peaks.csv) of the finished shards into
// DIR/peaks.csv in the same way: one header, the lines by station in
// network order and by month, each station's and month's lines in the
// order of its shard's table, with the q-values of the merged summary.
void merge_peak_tables(const Plan& p);

}  // namespace tarven::network
