// The network overview page: one static HTML file that shows a run's
// summary as a map of the stations, a histogram of their dominant
// periods, a sortable and filterable table, and each station's picture,
// report and band table; it loads nothing from the network.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarven {

// What the page is made from.
struct OverviewSource {
  std::string summary;                    // the run summary's CSV file
  std::string reports_folder = ".";       // the folder of the reports, band tables and pictures
  std::vector<std::string> report_names;  // per summary row, its report; empty: MKFNAM's name
  std::string peaks;                      // the peak table's name beside the page, or empty
};

// The name of the file name in the folder of file (the working folder
// when file names none).
std::string beside_file(std::string_view file, std::string_view name);

// The name of the page of a summary: index.html beside it.
std::string overview_page_name(std::string_view summary);

// The page's bytes for source, for a page in the folder page_folder (its
// links to the reports' folder are relative to it).
std::string overview_page(const OverviewSource& source, const std::string& page_folder);

// Writes the page of source beside its summary under its temporary name
// and names it when whole; an existing page or a failure to read the
// summary or write the page stops the run with an error.
void write_overview_page(const OverviewSource& source);

}  // namespace tarven
