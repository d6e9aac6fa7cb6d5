// The checked network: the template, the stations, and what the template
// makes of a station (the months of its reports, their names, its work).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tarven/types.h"

namespace tarven::network {

// What a data file was when it was looked at: its size and modification
// time (size -1: it could not be looked at).
struct DataStamp {
  std::int64_t size = -1;
  std::int64_t mtime_ns = 0;  // nanoseconds since the epoch
  bool operator==(const DataStamp&) const = default;
};

// One station of the network: its record of the station list, as read, and
// its data file.
struct Station {
  std::string record;  // the station list record, without its line end
  std::int32_t idnum = 0, nyfst = 0, nylst = 0;
  std::string data;  // the data file, as an absolute path
  DataStamp stamp;   // the data file when the network was read
};

// A whole input file as read: its name, length and a hash of its bytes.
struct FileFingerprint {
  std::string path;  // absolute
  std::uint64_t bytes = 0, hash = 0;
  bool operator==(const FileFingerprint&) const = default;
};

// The template parameter file: its setting records as read and the settings
// they hold (the data file names and the station list name stay empty).
struct Template {
  std::vector<std::string> lines;  // the setting records, without line ends
  RUNPARMS settings;
};

// The checked network: template, stations and the problems found.
struct Network {
  Template tpl;
  std::vector<Station> stations;
  std::vector<std::string> problems;  // one line each: file, record, what is wrong
  FileFingerprint template_file, station_list;
  std::string data_list;  // the data file list, as an absolute path
};

// The months a run of the template writes reports for.
std::vector<int> report_months(const Template& t);

// The report file name of a station for a month (T0112345.DFT).
std::string station_report_name(const Template& t, std::int32_t idnum, int month);

// The estimated work of a station: observations times frequencies, over all
// months.
std::int64_t estimated_pairs(const Template& t, const Station& s);

}  // namespace tarven::network
