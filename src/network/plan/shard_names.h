// The names in a shard folder: those its run writes, and the links to its
// stations' data files, which never take one of them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarven::network {

// True when a shard's run writes or may write a file of this name (the
// case not counting): its parameter file, station list, console and error
// trails, exit status, summary and pid file; a report, table or picture
// (.DFT, .csv, .svg, and each extension of beside_report: the files its
// options write beside the reports, .png with --plot-format png); a
// temporary file of tarven or of the driver; a name starting with a dot;
// with overview also its page, index.html (its peak table is a .csv).
bool shard_file_name(std::string_view name, bool overview = false,
                     const std::vector<std::string>& beside_report = {});

// The names under which a shard's stations read their data files, given as
// paths in station order: each file's own name when a parameter file can
// hold it (12 characters at most, no blank), no earlier station of the
// shard has it and the shard's run does not write a file of that name
// (shard_file_name, with overview and beside_report of the run's options);
// else D00001.DAT, D00002.DAT ..., from the station's place on, the first
// that no other station has.
std::vector<std::string> data_link_names(const std::vector<std::string>& paths,
                                         bool overview = false,
                                         const std::vector<std::string>& beside_report = {});

}  // namespace tarven::network
