// The summary's and the peak table's columns of the corrections for many
// tests, which need every row of a run: per test (Fisher's test of the
// largest R-square, and with the red-noise columns the a-posteriori test
// against red noise), each station's p-value with its months combined and
// its Benjamini-Hochberg q-value over all stations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// The names of the columns a summary with the header columns gains: for
// fisher_p_value, and for ar1_max_p_value when the header has it, the
// station's p-value (NAME_station_p_value) and q-value (NAME_q_value).
std::vector<std::string> fdr_summary_names(const std::vector<std::string>& columns);

// Whether a header holds the correction columns already.
bool has_fdr_columns(const std::vector<std::string>& columns);

// A summary and its peak table with the correction columns.
struct CorrectedTables {
  std::string summary, peaks;
};

// The summary's text (a header, then one line per station and month, each
// ending in eol) with the correction columns appended to its header and
// lines, and the peak table's text (empty for none) with the q-value
// columns appended to each line of a station, its q-values; correction
// columns that the texts hold already are replaced, so that a merged
// summary of runs that had them gets the columns of all its rows.  A
// station's p-value is Sidak's 1 - (1 - p)^k for the smallest p of its k
// months that have one; the q-values are taken over the stations (by the
// summary's first column) whose p-value is a number.
CorrectedTables with_fdr_columns(std::string_view summary, std::string_view peaks,
                                 std::string_view eol);

}  // namespace tarven
