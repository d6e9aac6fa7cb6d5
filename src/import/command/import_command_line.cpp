// The command line of the import: the format word, then the sources and
// the options of that format and of every format.
#include "import/command/import_command_line.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/quoted_text.h"

namespace tarven::import {
namespace {

// The usage lines and what the import does, before the lists of options.
const char* const kSynopsis =
    "usage: tarven-import csv    FILE... [--stations META.csv] [--layout wide|long] "
    "[--months COL,...] --out DIR [options]\n"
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
    "position, years, values and missing values).\n";

// What the usage text says after the lists of options.
const char* const kClosing =
    "\n"
    "The format comes first, then its source files and options in any order,\n"
    "each value after a blank or an equals sign (--out run or --out=run).\n"
    "\n"
    "A value that the run would read as missing, that does not fit its columns\n"
    "or whose digits the data file would change stops the import with the\n"
    "station, year, month and value and what to do; every data file is read\n"
    "back by the run's own reader to the source's 32-bit values. An import\n"
    "that stops leaves no folder behind.\n"
    "\n"
    "Exit status: 0 after an import, 1 after an error, 2 for a bad command line.\n";

// The formats, in the order of the usage text.
const char* const kFormats[] = {"csv", "ghcnm", "netcdf"};

// The help column of the lists of options.
constexpr std::size_t kHelpColumn = 24;

// The options of every format, read into c.
std::vector<OptionRow> common_options(ImportCommand& c) {
  const std::vector<std::pair<std::string, INT>> variables = {
      {"temp", 1}, {"prec", 2}, {"snow", 3}, {"evnt", 4}, {"pres", 5}, {"corn", 6}, {"hony", 7}};
  return {
      {"--out", "DIR", "the run folder to create (needed)", take_text(c.request.out), "a folder"},
      {"--variable", "temp|prec|snow|evnt|pres|corn|hony", "the variable (default temp)",
       take_choice(c.request.IVAR, variables, "takes"),
       "temp, prec, snow, evnt, pres, corn or hony"},
      {"--missing", "CODE",
       "a value that means missing (more than one may be given; it may start with a dash: "
       "--missing -9999)",
       add_text(c.missing), "a code", OptionValue::needed, true, true},
      {"--set", "NAME=VALUE",
       "a setting of TARVEN.NL by its name (NFIRST=1950, LONG=T, FACTOR=10, ...); the defaults "
       "fit the data: the years it spans, every month as its own series (SAME), NYEARS -1, the "
       "whole band grid, the full table, CUTOFF the 95% level of one band's F-test for the "
       "longest series (1 - 0.05^(2/(n-3)) for n values)",
       [&c](const std::string& v) {
         const std::size_t equals = v.find('=');
         if (equals == std::string::npos || equals == 0) return std::string("takes NAME=VALUE");
         c.request.settings.emplace_back(v.substr(0, equals), v.substr(equals + 1));
         return std::string();
       },
       "NAME=VALUE", OptionValue::needed, true},
      {"--all-months", "",
       "one series of all months per station (LONG=T), one analysis each (SAME=F, also for "
       "--set LONG=T)",
       [&c](const std::string&) {
         c.request.settings.emplace_back("LONG", "T");
         return std::string();
       },
       "", OptionValue::none},
      {"--help", "", "print this text and exit", nullptr, "", OptionValue::none},
      {"--version", "", "print the version and exit", nullptr, "", OptionValue::none},
  };
}

// Reads the value of --months (twelve column names separated by commas,
// January first) into names; what it needs when it is not that.
std::string read_month_names(const std::string& value, std::vector<std::string>& names) {
  names.clear();
  for (std::size_t begin = 0;;) {
    const std::size_t end = value.find(',', begin);
    names.push_back(value.substr(begin, end == std::string::npos ? end : end - begin));
    if (names.back().empty()) return std::string("takes twelve column names separated by commas");
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  if (names.size() != 12)
    return "takes twelve column names (January first), not " + std::to_string(names.size());
  for (std::size_t a = 0; a < names.size(); ++a)
    for (std::size_t b = 0; b < a; ++b)
      if (names[a] == names[b]) return "names the column " + quoted(names[a]) + " twice";
  return std::string();
}

// The options of csv, read into c.
std::vector<OptionRow> csv_options(ImportCommand& c) {
  return {
      {"--months", "COL,...",
       "the twelve month columns of a wide file by name, January first, when no other reading "
       "fits",
       [&c](const std::string& v) { return read_month_names(v, c.csv.month_names); },
       "twelve column names"},
      {"--stations", "META.csv",
       "a station,name,latitude,longitude,elevation file naming the stations",
       take_text(c.csv.stations_file), "a file"},
      {"--layout", "wide|long",
       "wide (default: a year column and twelve month columns, named Jan..Dec or 1..12, "
       "numbered as m1..m12, M01..M12, X1..X12, or the twelve after the year; a station column "
       "for several stations) or long (station,date,value with YYYY-MM or YYYY-MM-DD dates, or "
       "station,year,month,value)",
       take_choice(c.csv.layout, {{"wide", CsvLayout::wide}, {"long", CsvLayout::long_form}},
                   "takes"),
       "wide or long"},
      {"--station-id", "N",
       "the station number of a single-station file (default: the files numbered 1 up in their "
       "order)",
       [&c, number = 0](const std::string& v) mutable {
         const std::string needs =
             take_whole_number(number, 1, 99999999, "takes a station number")(v);
         if (needs.empty()) c.csv.station_id = std::int32_t(number);
         return needs;
       },
       "a number"},
  };
}

// The options of ghcnm, read into c.
std::vector<OptionRow> ghcnm_options(ImportCommand& c) {
  return {
      {"--inventory", "INV", "the inventory of the data file's stations (needed)",
       take_text(c.ghcnm.inventory), "a file"},
      {"--keep-flagged", "",
       "keep the values with a quality control flag, which are missing without it",
       set_flag(c.ghcnm.keep_flagged), "", OptionValue::none},
      {"--element", "NAME", "the element to take (TAVG ...) of a file of several",
       take_text(c.ghcnm.element), "a name"},
  };
}

// The options of netcdf, read into c.
std::vector<OptionRow> netcdf_options(ImportCommand& c) {
  const auto coordinate = [](const char* name, const char* what, std::string& target) {
    return OptionRow{name, "NAME",
                     std::string("the ") + what +
                         " coordinate variable (default: the one the CF conventions name)",
                     take_text(target), "a variable name"};
  };
  return {
      {"--var", "NAME", "the data variable (needed)", take_text(c.netcdf.variable),
       "a variable name"},
      coordinate("--lat", "latitude", c.netcdf.latitude),
      coordinate("--lon", "longitude", c.netcdf.longitude),
      coordinate("--time", "time", c.netcdf.time),
  };
}

// The options of the format alone, read into c.
std::vector<OptionRow> format_options(const std::string& format, ImportCommand& c) {
  if (format == "csv") return csv_options(c);
  if (format == "ghcnm") return ghcnm_options(c);
  return netcdf_options(c);
}

// What is wrong with an option that the format does not take: an option
// of another format is named with its format.
std::string not_of_format(const OptionFault& fault, const std::string& format) {
  const std::string name = fault.argument.substr(0, fault.argument.find('='));
  ImportCommand c;
  for (const char* other : kFormats)
    for (const OptionRow& row : format_options(other, c))
      if (row.name == name) return name + " is an option of " + other + ", not of " + format;
  return "unknown option " + quoted(fault.argument) + " for " + format;
}

// What keeps the sources and options read from making an import, or the
// empty string.
std::string command_disagrees(const ImportCommand& c) {
  if (c.request.out.empty()) return "--out DIR is needed";
  if (c.files.empty()) return "no source file given";
  if (c.format != "csv" && c.files.size() > 1) return c.format + " takes one source file";
  if (c.format == "ghcnm" && c.ghcnm.inventory.empty()) return "ghcnm needs --inventory INV";
  if (c.format == "netcdf" && c.netcdf.variable.empty()) return "netcdf needs --var NAME";
  if (c.csv.station_id && c.files.size() > 1) return "--station-id numbers a single file";
  return "";
}

}  // namespace

OptionTable import_options(const std::string& format, ImportCommand& c) {
  OptionTable table;
  table.option_word = "";
  table.rows = format_options(format, c);
  for (OptionRow& row : common_options(c)) table.rows.push_back(std::move(row));
  return table;
}

const std::string& import_usage_text() {
  static const std::string kUsage = [] {
    const char* const kAbout[] = {
        "wide or long files of monthly values; comma, semicolon or tab; NA or empty is missing.",
        ("the monthly station format of GHCN-M (version 4 and the three-flag layout) with its "
         "inventory."),
        ("CF-convention monthly data: each grid cell with data becomes a station, or each "
         "station of a station (timeSeries) dimension with its identifier, name and position.")};
    ImportCommand c;
    std::string text = kSynopsis;
    for (std::size_t k = 0; k < std::size(kFormats); ++k)
      text += "\n" + option_help({{kFormats[k], "", kAbout[k], nullptr}}, 0, 9) +
              option_help(format_options(kFormats[k], c), 2, kHelpColumn);
    return text + "\noptions of every format:\n" + option_help(common_options(c), 2, kHelpColumn) +
           kClosing;
  }();
  return kUsage;
}

std::string parse_import_command(int argc, char** argv, ImportCommand& c) {
  if (argc < 2) return "a format is needed: csv, ghcnm or netcdf";
  c.format = argv[1];
  if (c.format != "csv" && c.format != "ghcnm" && c.format != "netcdf")
    return "unknown format " + quoted(c.format) + " (csv, ghcnm or netcdf)";
  OptionsRead read;
  OptionFault fault;
  if (!read_options(import_options(c.format, c), 2, argc, argv, read, fault))
    return fault.unknown ? not_of_format(fault, c.format) : fault.message;
  c.files = read.positionals;
  const std::string disagrees = command_disagrees(c);
  if (!disagrees.empty()) return disagrees;
  c.csv.missing_codes = c.ghcnm.missing_codes = c.netcdf.missing_codes = c.missing;
  return "";
}

}  // namespace tarven::import
