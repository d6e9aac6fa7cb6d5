// The import command: a source in one of three formats into a run folder.
#include "import/command/import_main.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "import/csv/csv_source.h"
#include "import/folder/run_folder.h"
#include "import/ghcnm/ghcnm_source.h"
#include "import/netcdf/netcdf_reader_process.h"
#include "tarven/version.h"

namespace tarven::import {
namespace {

// --help prints this text to stdout and usage_error prints it to stderr. It contains a percent
// sign ("the 95% level"), so it must be passed as data, as with fputs or a %s argument, and not as
// a printf format. Its option list is kept by hand alongside the branches of parse.
const char* const kUsage =
    "usage: tarven-import csv    FILE... [--stations META.csv] [--layout wide|long] --out DIR "
    "[options]\n"
    "       tarven-import ghcnm  DATA --inventory INV [--keep-flagged] [--element NAME] --out DIR "
    "[options]\n"
    "       tarven-import netcdf FILE --var NAME [--lat NAME --lon NAME --time NAME] --out DIR "
    "[options]\n"
    "       tarven-import --help | --version\n"
    "\n"
    "Turns station series into a run folder DIR (created new) that tarven and\n"
    "tarven-network run as it is: STATIONS.LST, one data file per station,\n"
    "TARVEN.NL, FILES.TXT (the data file list of tarven-network) and\n"
    "stations.csv (each station number with its source identifier, name,\n"
    "position, years, values and missing values).\n"
    "\n"
    "csv      wide (a year column and twelve month columns; a station column\n"
    "         for several stations) or long (station,date,value with YYYY-MM\n"
    "         or YYYY-MM-DD dates); comma, semicolon or tab; NA or empty is\n"
    "         missing; --stations names a station,name,latitude,longitude,\n"
    "         elevation file; --station-id N numbers a single-station file.\n"
    "ghcnm    the monthly station format of GHCN-M (version 4 and the\n"
    "         three-flag layout) with its inventory; values with a quality\n"
    "         control flag are missing unless --keep-flagged.\n"
    "netcdf   CF-convention gridded monthly data: each grid cell with data\n"
    "         becomes a station.\n"
    "\n"
    "options:\n"
    "  --variable temp|prec|snow|evnt|pres|corn|hony   the variable (default temp)\n"
    "  --missing CODE      a value that means missing (more than one may be given)\n"
    "  --set NAME=VALUE    a setting of TARVEN.NL by its name (NFIRST=1950,\n"
    "                      LONG=T, FACTOR=10, ...); the defaults fit the data:\n"
    "                      the years it spans, every month as its own series\n"
    "                      (SAME), NYEARS -1, the whole band grid, the full table,\n"
    "                      CUTOFF the 95% level of one band's F-test for the\n"
    "                      longest series (1 - 0.05^(2/(n-3)) for n values)\n"
    "  --all-months        one series of all months per station (LONG=T), one\n"
    "                      analysis each (SAME=F, also for --set LONG=T)\n"
    "\n"
    "A value that the run would read as missing, that does not fit its columns\n"
    "or whose digits the data file would change stops the import with the\n"
    "station, year, month and value and what to do; every data file is read\n"
    "back by the run's own reader to the source's 32-bit values. An import\n"
    "that stops leaves no folder behind.\n"
    "\n"
    "Exit status: 0 after an import, 1 after an error, 2 for a bad command line.\n";

// Prints a bad use of the command line with the usage text; returns 2.
int usage_error(const std::string& message) {
  // The message comes before the usage text, which is many lines long. Both go to stderr, so a
  // script that captures stdout gets none of it.
  std::fprintf(stderr, "tarven-import: %s\n\n%s", message.c_str(), kUsage);
  return 2;
}

// The variable code of a --variable name, or 0.
INT variable_code(const std::string& name) {
  // The position in this list is the code: temp gives 1, prec 2 and hony 7. Reordering or
  // inserting a name changes the codes of those after it, and the loop bound of 7 must match the
  // length. The comparison is case-sensitive.
  const char* const kNames[] = {"temp", "prec", "snow", "evnt", "pres", "corn", "hony"};
  for (INT k = 0; k < 7; ++k)
    if (name == kNames[k]) return k + 1;
  return 0;
}

// What the command line asks for.
struct Command {
  std::string format;
  std::vector<std::string> files;
  // Filled in two stages: parse sets the folder, variable and settings, then import_main adds the
  // source name and the interrupt check before write_run_folder gets it.
  RunFolderRequest request;
  CsvOptions csv;
  GhcnmOptions ghcnm;
  NetcdfOptions netcdf;
  // Collected here first because --missing belongs to every format; parse hands the list to the
  // format options once the whole line is read.
  std::vector<std::string> missing;
};

// Reads the command line into c; an error text when it is not a command.
std::string parse(int argc, char** argv, Command& c) {
  // The format has to be the first argument, since the option branches below test it while the
  // rest of the line is read.
  if (argc < 2) return "a format is needed: csv, ghcnm or netcdf";
  c.format = argv[1];
  if (c.format != "csv" && c.format != "ghcnm" && c.format != "netcdf")
    return "unknown format \"" + c.format + "\" (csv, ghcnm or netcdf)";
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves i past it, so the loop doesn't read
    // it again. The value may begin with a dash: "--missing -9999" stores "-9999". At the end of
    // the line it returns false and leaves dest alone.
    auto value = [&](std::string& dest) -> bool {
      if (i + 1 >= argc) return false;
      dest = argv[++i];
      return true;
    };
    std::string v;
    // Sources may stand before, between or after the options. A lone "-" or an empty argument also
    // counts as a source, while "-5" goes on to the option branches and ends as an unknown option.
    if (a.size() < 2 || a[0] != '-') {
      c.files.push_back(a);
    } else if (a == "--out") {
      if (!value(c.request.out)) return "--out needs a folder";
    } else if (a == "--variable") {
      // The code is stored and tested in one step. An unknown name stores 0, but parse then
      // returns an error, so no import runs with it. Without --variable the request keeps its
      // initial value.
      if (!value(v) || (c.request.IVAR = variable_code(v)) == 0)
        return "--variable takes temp, prec, snow, evnt, pres, corn or hony";
    } else if (a == "--missing") {
      if (!value(v)) return "--missing needs a code";
      c.missing.push_back(v);
    } else if (a == "--all-months") {
      // One analysis of all months per station: LONG, and with it SAME false.
      c.request.settings.emplace_back("LONG", "T");
    } else if (a == "--set") {
      // The search for "=" comes first, so front() is never called on an empty string. "=5" is
      // refused for its missing name, while "NAME=" passes with an empty value.
      if (!value(v) || v.find('=') == std::string::npos || v.front() == '=')
        return "--set takes NAME=VALUE";
      // Splits at the first "=", so later ones stay in the value: "A=B=C" gives the name "A" and
      // the value "B=C". The name itself isn't checked here.
      c.request.settings.emplace_back(v.substr(0, v.find('=')), v.substr(v.find('=') + 1));
    } else if (a == "--station-id" && c.format == "csv") {
      char* end = nullptr;
      if (!value(v)) return "--station-id needs a number";
      const long n = std::strtol(v.c_str(), &end, 10);
      // "12x" fails because strtol stops at the x and leaves *end non-zero. An empty value is
      // refused too, and a number too large for long comes back clamped to the limit of long,
      // which the range test refuses.
      if (*end || v.empty() || n < 1 || n > 99999999)
        return "--station-id takes a station number from 1 to 99999999, not \"" + v + "\"";
      c.csv.station_id = std::int32_t(n);
    } else if (a == "--stations" && c.format == "csv") {
      if (!value(c.csv.stations_file)) return "--stations needs a file";
    } else if (a == "--layout" && c.format == "csv") {
      if (!value(v) || (v != "wide" && v != "long")) return "--layout takes wide or long";
      // Only "wide" and "long" get this far, so whatever isn't wide is the long form.
      c.csv.layout = v == "wide" ? CsvLayout::wide : CsvLayout::long_form;
    } else if (a == "--inventory" && c.format == "ghcnm") {
      if (!value(c.ghcnm.inventory)) return "--inventory needs a file";
    } else if (a == "--keep-flagged" && c.format == "ghcnm") {
      c.ghcnm.keep_flagged = true;
    } else if (a == "--element" && c.format == "ghcnm") {
      if (!value(c.ghcnm.element)) return "--element needs a name";
    } else if (a == "--var" && c.format == "netcdf") {
      if (!value(c.netcdf.variable)) return "--var needs a variable name";
    } else if (a == "--lat" && c.format == "netcdf") {
      if (!value(c.netcdf.latitude)) return "--lat needs a variable name";
    } else if (a == "--lon" && c.format == "netcdf") {
      if (!value(c.netcdf.longitude)) return "--lon needs a variable name";
    } else if (a == "--time" && c.format == "netcdf") {
      if (!value(c.netcdf.time)) return "--time needs a variable name";
    } else {
      // An option of another format also ends here, because its branch tests the format: "--var"
      // with csv is reported as unknown for csv.
      return "unknown option \"" + a + "\" for " + c.format;
    }
  }
  // What is required is checked only after the loop, because options and sources may come in any
  // order. import_main and read_source rely on the check for an empty file list when they call
  // files.front().
  if (c.request.out.empty()) return "--out DIR is needed";
  if (c.files.empty()) return "no source file given";
  if (c.format != "csv" && c.files.size() > 1) return c.format + " takes one source file";
  if (c.format == "ghcnm" && c.ghcnm.inventory.empty()) return "ghcnm needs --inventory INV";
  if (c.format == "netcdf" && c.netcdf.variable.empty()) return "netcdf needs --var NAME";
  if (c.csv.station_id && c.files.size() > 1) return "--station-id numbers a single file";
  // All three option sets get the codes, so nothing here depends on the format; read_source passes
  // on just the set of the chosen one.
  c.csv.missing_codes = c.ghcnm.missing_codes = c.netcdf.missing_codes = c.missing;
  return "";
}

// Reads the source the command names.
SourceSet read_source(const Command& c) {
  // parse has already limited the format to three names, so what is neither csv nor ghcnm is
  // netcdf. Only csv passes the whole file list, as parse refuses a second file for the others.
  if (c.format == "csv") return read_csv_sources(c.files, c.csv);
  if (c.format == "ghcnm") return read_ghcnm(c.files.front(), c.ghcnm);
  return read_netcdf_in_reader_process(c.files.front(), c.netcdf);
}

}  // namespace

int import_main(int argc, char** argv) {
  // Looks through the whole line before parse does, so help and version work without a format and
  // even beside arguments that parse would refuse. Whichever comes first wins.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (a == "--version") {
      std::printf("tarven-import %s\n", version_text());
      return 0;
    }
  }
  Command c;
  const std::string error = parse(argc, argv, c);
  if (!error.empty()) return usage_error(error);
  // With several CSV files the request records only the first one as its source.
  c.request.source = c.files.front();
  // An interrupt waits until the folder is whole, then removes it before it
  // takes its name: an import either completes or leaves no folder.  (The
  // reader of a NetCDF source watches for one itself and ends at once,
  // before any folder.)
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&interrupts, sig);
  // A blocked signal doesn't end the process but stays pending, which is what the check below
  // looks for. This has to come before the reading starts. A child process created later inherits
  // the mask.
  sigprocmask(SIG_BLOCK, &interrupts, nullptr);
  // sigpending only looks and doesn't consume the signal, so once one of the three has arrived,
  // later calls keep returning true.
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
    // The source is read in full before write_run_folder is called, so an ImportError from reading
    // skips the writing altogether. The set is kept for the report below.
    const SourceSet source = read_source(c);
    const RunFolderSummary s = write_run_folder(source, c.request);
    std::printf("%zu station%s, %d-%d, %zu monthly values (%zu months missing) written to %s\n",
                s.stations, s.stations == 1 ? "" : "s", s.first_year, s.last_year, s.values,
                s.missing, c.request.out.c_str());
    // This count and the two after it are printed only when they aren't zero, so a plain import
    // reports a single line of totals.
    if (s.stations_empty > 0)
      std::printf("%zu stations without any value left out\n", s.stations_empty);
    if (source.cells_all_missing > 0)
      std::printf("%zu grid cells without any value left out\n", source.cells_all_missing);
    if (s.dropped_flagged > 0)
      std::printf(
          "%zu values with a quality-control flag left out at %zu stations "
          "(stations.csv, column dropped_flagged)\n",
          s.dropped_flagged, s.stations_flagged);
    // Notes from the reader come first, then the writer's warnings under the same prefix. They go
    // to stdout and appear only once the folder has been written.
    for (const std::string& n : source.notes) std::printf("note: %s\n", n.c_str());
    for (const std::string& w : s.warnings) std::printf("note: %s\n", w.c_str());
    // Suggests a command to run next: 350 stations still get tarven, started inside the folder,
    // while 351 get tarven-network with the paths of the folder's files.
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
    // Reading and writing both report failure by this exception, so either ends in one message on
    // stderr and status 1, apart from the 2 of a bad command line.
    std::fprintf(stderr, "tarven-import: %s\n", e.what());
    return 1;
  }
}

}  // namespace tarven::import
