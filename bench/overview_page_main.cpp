// Writes the overview page of a summary file that a run did not write
// itself (a generated network for the page's speed check): index.html
// beside the summary, linking the reports, band tables and pictures of
// the folder given (by default the summary's own).
#include <cstdio>
#include <string>

#include "base/run_stop.h"
#include "page/overview_page.h"

// Writes the page; the exit status is 0 when it is written, 1 otherwise.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: tarven_overview_page SUMMARY [REPORTS-FOLDER]\n");
    return 2;
  }
  const std::string summary = argv[1];
  const std::size_t slash = summary.rfind('/');
  tarven::OverviewSource source;
  source.summary = summary;
  source.reports_folder =
      argc == 3 ? argv[2] : (slash == std::string::npos ? "." : summary.substr(0, slash));
  try {
    tarven::write_overview_page(source);
  } catch (const tarven::RunStop& s) {
    std::fprintf(stderr, "%s\n", s.report.c_str());
    return 1;
  }
  return 0;
}
