// The import command: a source in one of three formats into a run folder.
#include "import/command/import_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/option_table.h"
#include "import/command/import_command_line.h"
#include "import/csv/csv_source.h"
#include "import/folder/run_folder.h"
#include "import/ghcnm/ghcnm_source.h"
#include "import/netcdf/netcdf_reader_process.h"
#include "tarven/version.h"

namespace tarven::import {
namespace {

// Prints a bad use of the command line with the usage text; returns
// kBadCommandLine.
int usage_error(const std::string& message) {
  std::fprintf(stderr, "tarven-import: %s\n\n%s", message.c_str(), import_usage_text().c_str());
  return kBadCommandLine;
}

// Reads the source the command names.
SourceSet read_source(const ImportCommand& c) {
  if (c.format == "csv") return read_csv_sources(c.files, c.csv);
  if (c.format == "ghcnm") return read_ghcnm(c.files.front(), c.ghcnm);
  return read_netcdf_in_reader_process(c.files.front(), c.netcdf);
}

}  // namespace

int import_main(int argc, char** argv) {
  if (help_asked(argc, argv)) {
    std::fputs(import_usage_text().c_str(), stdout);
    return 0;
  }
  if (option_asked(argc, argv, "--version")) {
    std::printf("tarven-import %s\n", version_text());
    return 0;
  }
  ImportCommand c;
  const std::string error = parse_import_command(argc, argv, c);
  if (!error.empty()) return usage_error(error);
  c.request.source = c.files.front();
  // An interrupt waits until the folder is whole, then removes it before it
  // takes its name: an import either completes or leaves no folder.  (The
  // reader of a NetCDF source watches for one itself and ends at once,
  // before any folder.)
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, sig);
  sigprocmask(SIG_BLOCK, &interrupts, nullptr);
  c.request.interrupted = [] {
    sigset_t pending;
    sigpending(&pending);
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
      if (sigismember(&pending, sig)) return true;
    return false;
  };
  // A write past the file size limit fails (EFBIG) and stops the import as
  // an error, instead of ending the process.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    const SourceSet source = read_source(c);
    const RunFolderSummary s = write_run_folder(source, c.request);
    std::printf("%zu station%s, %d-%d, %zu monthly values (%zu months missing) written to %s%s\n",
                s.stations, s.stations == 1 ? "" : "s", s.first_year, s.last_year, s.values,
                s.missing, c.request.out.c_str(),
                source.reading.empty() ? "" : ("; " + source.reading).c_str());
    if (s.stations_empty > 0)
      std::printf("%zu stations without any value left out\n", s.stations_empty);
    if (source.cells_all_missing > 0)
      std::printf("%zu grid cells without any value left out\n", source.cells_all_missing);
    if (s.dropped_flagged > 0)
      std::printf(
          "%zu values with a quality-control flag left out at %zu stations "
          "(stations.csv, column dropped_flagged)\n",
          s.dropped_flagged, s.stations_flagged);
    for (const std::string& n : source.notes) std::printf("note: %s\n", n.c_str());
    for (const std::string& w : s.warnings) std::printf("note: %s\n", w.c_str());
    if (s.stations <= 350) {
      std::printf("run it: cd %s && tarven TARVEN.NL\n", c.request.out.c_str());
    } else {
      std::printf(
          "run it: tarven-network --params %s/TARVEN.NL --stations %s/STATIONS.LST "
          "--data %s/FILES.TXT --out RESULTS\n",
          c.request.out.c_str(), c.request.out.c_str(), c.request.out.c_str());
    }
    return 0;
  } catch (const ImportError& e) {
    std::fprintf(stderr, "tarven-import: %s\n", e.what());
    return 1;
  }
}

}  // namespace tarven::import
