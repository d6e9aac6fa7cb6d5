// One input of each fuzz target, shared by the libFuzzer entry points in
// fuzz/ and by the regression cases of the ordinary test suite.  Each
// function returns normally for every input that the system handles as it
// should (a value read, a stop of the run, a refused layout string) and
// aborts the process with a message when a check on the result fails.
#pragma once

#include <string_view>

namespace tarven::fuzz {

// Parses the bytes as a layout string; a refusal (std::logic_error) is fine.
void layout_parse(std::string_view bytes);

// Builds a layout of the system's descriptors from the leading bytes, reads
// the remaining bytes (split at line feeds) as records through it, checks
// every value read against an independent reading of its columns, and writes
// each value back with its descriptor.
void field_input(std::string_view bytes);

// Writes the bytes as a parameter file and reads it with read_parameters.
void parameter_file(std::string_view bytes);

// Takes RDDAT's arguments from the leading bytes, writes the rest (repeated
// as the leading bytes say) as a station data file and reads it with RDDAT.
void series_reader(std::string_view bytes);

// Splits the bytes at NUL bytes into a parameter file, a station list, two
// data files and the console input, and runs the whole program on them in a
// scratch folder.
void whole_run(std::string_view bytes);

// Splits the bytes after the first (the options) at the first NUL into a
// CSV file and its station metadata and imports them: read as a wide or a
// long file, and when they read, written as a run folder whose station list
// is read back.
void csv_wide(std::string_view bytes);
void csv_long(std::string_view bytes);

// The same for a GHCN-M data file and its inventory.
void ghcnm(std::string_view bytes);

// Takes a calendar from the first byte and parses the bytes up to a NUL as
// a CF time unit; the bytes after it are time values (doubles) whose
// months must rise with them.
void cf_time_unit(std::string_view bytes);

// Builds a classic NetCDF file from the bytes (its format, grid, time axis,
// types, attributes, values, record count, a length cut off), reads it with
// read_netcdf and, when it reads, writes its run folder; a file shorter
// than its header says must not read, and the parameter file must keep
// one setting a line.
void netcdf_import(std::string_view bytes);

}  // namespace tarven::fuzz
