// The command line of the import: tarven-import FORMAT SOURCE... --out DIR
// [options], each format with its own options besides those of every
// format.
#pragma once

#include <string>
#include <vector>

#include "base/option_table.h"
#include "import/csv/csv_source.h"
#include "import/folder/run_folder.h"
#include "import/ghcnm/ghcnm_source.h"
#include "import/netcdf/netcdf_source.h"

namespace tarven::import {

// What the command line asks for.
struct ImportCommand {
  std::string format;              // csv, ghcnm or netcdf
  std::vector<std::string> files;  // the sources
  RunFolderRequest request;
  CsvOptions csv;
  GhcnmOptions ghcnm;
  NetcdfOptions netcdf;
  std::vector<std::string> missing;  // every --missing CODE, for the source's reader
};

// The options of the format's command line (its own, then those of every
// format), read into c.
OptionTable import_options(const std::string& format, ImportCommand& c);

// The usage text, as --help prints it and a bad use shows it.
const std::string& import_usage_text();

// Reads the command line into c; the empty string when it makes an import,
// else what is wrong with it.
std::string parse_import_command(int argc, char** argv, ImportCommand& c);

}  // namespace tarven::import
