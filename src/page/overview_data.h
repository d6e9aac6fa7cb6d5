// The data of the network overview page: the run summary read back from its
// CSV file and written as one JSON document that an HTML script element can
// hold, with the names of each row's report, band table and picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// A text as a JSON string literal (with its quotes) that is safe inside an
// HTML script element: '<', '>', '&', the quotes, control characters and
// U+2028/U+2029 are written as \u escapes, so that neither "</script" nor
// "<!--" can occur; bytes that are not UTF-8 become U+FFFD (\ufffd), one
// for each maximal subpart of an ill-formed sequence (a character cut at
// the end of a name is one).
std::string json_text(std::string_view s);

// A CSV number as a JSON number: the shortest text of its double, null
// for nan or an empty field, 1e999 and -1e999 (read as infinities) for inf
// and -inf; an empty result when the field is not a number.
std::string json_number(std::string_view field);

// A file path as the path of a relative URL: every byte but the letters,
// digits, '-', '.', '_', '~' and '/' percent-encoded.
std::string url_path(std::string_view path);

// The run summary as read: its header's column names and its data rows,
// each padded or cut to the header's length.
struct SummaryTable {
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

// Reads the summary file name; a file that cannot be read or has no header
// stops the run with an error.
SummaryTable read_summary(const std::string& name);

// The column whose p-value measures a row's significance on the page: a
// test of the whole band grid, the first of mc_max_p_value, ar1_max_p_value
// and fisher_p_value that the summary has (the red-noise ones when
// computed), but ar1_max_p_value when its q-values are there; empty for none.
std::string significance_column(const std::vector<std::string>& columns);

// The column of the q-values over the stations of the significance
// column's test (fisher_q_value, ar1_max_q_value), or empty for none.
std::string q_value_column(const std::vector<std::string>& columns);

// The report name (T0112345.DFT) that MKFNAM gives a summary row from its
// variable, month and station columns, or empty when they do not read.
std::string report_name_of(const SummaryTable& t, std::size_t row);

// What the page's data says beside the summary's rows.
struct PageData {
  std::string summary_name;    // the summary file's name as shown
  std::string peaks_name;      // the peak table beside the page, empty for none
  std::string folder_url;      // from the page to the reports' folder, "" or ending in '/'
  std::string reports_folder;  // that folder on the disk, to look for files
  std::vector<std::string> report_names;  // per row, its report; empty: report_name_of
};

// The JSON document of the page: the summary's columns and rows (numbers
// as numbers, true/false as booleans, other texts as strings), the chosen
// significance column with its q-value column, and per row the URL stem of its files with a mask
// of those present (1 report, 2 band table, 4 picture).
std::string page_json(const SummaryTable& t, const PageData& d);

}  // namespace tarven
