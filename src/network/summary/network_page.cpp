// The overview page of a network run.
#include "network/summary/network_page.h"

#include <cstdio>
#include <string>

#include "base/run_stop.h"
#include "network/files/text_files.h"
#include "page/overview_page.h"

namespace tarven::network {

bool write_network_page(const Plan& p) {
  OverviewSource source;
  source.summary = (p.out / "summary.csv").string();
  source.reports_folder = (p.out / "reports").string();
  source.peaks = "peaks.csv";
  std::string page;
  // The page is built whole in memory before anything is written. When overview_page stops with a
  // RunStop, the function returns before write_file, so a page already in the folder stays as it
  // was.
  try {
    page = overview_page(source, p.out.string());
  } catch (const RunStop& s) {
    std::fprintf(stderr, "tarven-network: no page %s: %s\n", (p.out / kNetworkPage).c_str(),
                 s.report.c_str());
    return false;
  }
  write_file(p.out / kNetworkPage, page);
  return true;
}

}  // namespace tarven::network
