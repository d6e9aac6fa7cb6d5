// The network overview page.
#include "page/overview_page.h"

#include <filesystem>

#include "base/run_stop.h"
#include "page/coastlines.h"
#include "page/overview_data.h"
#include "page/page_assets.h"
#include "picture/plplot_loading.h"

namespace tarven {
namespace {

namespace fs = std::filesystem;

// The URL path from the folder from to the folder to: empty for the same
// folder, otherwise ending in '/'.
std::string folder_url(const std::string& from, const std::string& to) {
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(fs::absolute(from.empty() ? "." : from, ec), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(to.empty() ? "." : to, ec), ec);
  fs::path rel = b.lexically_relative(a);
  if (rel.empty()) rel = b;
  const std::string text = rel.generic_string();
  if (text == ".") return "";
  return url_path(text) + "/";
}

// The folder of a file name, "." for a name without one.
std::string folder_of(std::string_view file) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(file.substr(0, slash));
}

}  // namespace

std::string beside_file(std::string_view file, std::string_view name) {
  const std::size_t slash = file.rfind('/');
  if (slash == std::string_view::npos) return std::string(name);
  return std::string(file.substr(0, slash + 1)) + std::string(name);
}

std::string overview_page_name(std::string_view summary) {
  return beside_file(summary, "index.html");
}

std::string overview_page(const OverviewSource& source, const std::string& page_folder) {
  const SummaryTable table = read_summary(source.summary);
  PageData d;
  const std::size_t slash = source.summary.rfind('/');
  d.summary_name = slash == std::string::npos ? source.summary : source.summary.substr(slash + 1);
  d.peaks_name = source.peaks;
  d.folder_url = folder_url(page_folder, source.reports_folder);
  d.reports_folder = source.reports_folder;
  d.report_names = source.report_names;

  // The template holds each marker once; what fills one is never searched.
  const std::string_view page = kOverviewTemplate;
  const std::string_view coast_marker = "@@COAST@@", data_marker = "@@DATA@@";
  const std::size_t coast = page.find(coast_marker);
  const std::size_t data = page.find(data_marker);
  std::string out;
  out.append(page.substr(0, coast));
  load_plplot();
  out.append(coastline_path());
  out.append(page.substr(coast + coast_marker.size(), data - coast - coast_marker.size()));
  out.append(page_json(table, d));
  out.append(page.substr(data + data_marker.size()));
  return out;
}

void write_overview_page(const OverviewSource& source) {
  const std::string page = overview_page_name(source.summary);
  write_new_file(page, overview_page(source, folder_of(source.summary)));
}

}  // namespace tarven
