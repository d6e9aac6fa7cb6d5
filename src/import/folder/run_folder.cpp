// The run folder of an import.
#include "import/folder/run_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <unordered_set>

#include "base/thread_count.h"
#include "base/thread_team.h"
#include "import/folder/parameter_records.h"
#include "import/folder/station_files.h"
#include "import/folder/value_text.h"
#include "import/netcdf/grid_file.h"
#include "input/series_reader.h"
#include "run/report.h"
#include "tables/csv.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven::import {
namespace {

namespace fs = std::filesystem;

// The file names of the folder.
const char* const kParameterFile = "TARVEN.NL";
const char* const kStationList = "STATIONS.LST";
const char* const kDataFileList = "FILES.TXT";
const char* const kMapping = "stations.csv";

// The data file name of the n-th station (from 1): S0000001.DAT.
std::string data_file_name(std::size_t n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "S%07zu.DAT", n % 10000000);
  return buf;
}

// Creates the file name (which must not exist) in the folder being built
// with bytes in it; messages name it in the folder as it will be named.
void write_new(const fs::path& building, const fs::path& dir, const std::string& name,
               const std::string& bytes) {
  const fs::path path = building / name;
  const std::string shown = (dir / name).string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
  if (fd < 0) throw ImportError("cannot create \"" + shown + "\": " + std::strerror(errno));
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      const int err = errno;
      ::close(fd);
      throw ImportError("cannot write \"" + shown + "\": " + std::strerror(err));
    }
    done += std::size_t(n);
  }
  if (::close(fd) != 0)
    throw ImportError("cannot write \"" + shown + "\": " + std::strerror(errno));
}

// The folder named by --out, without trailing slashes ("bilt/" is "bilt").
fs::path out_folder(const std::string& out) {
  std::string path = out;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The message of a folder that exists already.
ImportError folder_exists(const std::string& out) {
  return ImportError("cannot create the folder \"" + out + "\": " + std::strerror(EEXIST) +
                     " (give a new folder; nothing is ever overwritten)");
}

// Gives the folder built its name dir, which must still be free: renamed
// whole, never onto a folder of that name.  A file system without
// RENAME_NOREPLACE gets a plain rename after a look that the name is free
// (a rename never replaces a folder that holds anything).
void give_folder_its_name(const fs::path& building, const fs::path& dir, const std::string& out) {
  if (::renameat2(AT_FDCWD, building.c_str(), AT_FDCWD, dir.c_str(), RENAME_NOREPLACE) == 0) return;
  int err = errno;
  if (err == EINVAL) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) == 0) throw folder_exists(out);
    if (::rename(building.c_str(), dir.c_str()) == 0) return;
    err = errno;
  }
  if (err == EEXIST || err == ENOTEMPTY) throw folder_exists(out);
  throw ImportError("cannot give the folder \"" + building.string() + "\" its name \"" + out +
                    "\": " + std::strerror(err));
}

// The default settings of an import: the years the data span, every month
// of the year as its own series, base period the number of values, the
// whole band grid and the full band table.
RUNPARMS default_settings(const RunFolderRequest& request, const SourceSet& source, INT first,
                          INT last, INT count) {
  RUNPARMS P;
  P.IVAR = request.IVAR;
  P.VUNITS.assign(source.units);
  P.VTIME.assign("YEARS");
  P.NS = 1;
  P.NQ = 1;
  P.MFIRST = 1;
  P.MLAST = 12;
  P.MONTH = 1;
  P.NFIRST = first;
  P.NLAST = last;
  P.ITIME = 0;
  P.NSTA = count;
  P.SAME = true;
  P.IBDBEG = 0;
  P.IBDEND = 99999;
  P.IBDINT = 1;
  P.IPHASE = 0;
  P.NYEARS = -1;
  P.EXPON = 0.0f;
  P.FACTOR = 1.0f;
  P.TREF = 0.0f;
  P.LONG = false;
  P.FULL = true;
  P.CUTOFF = 0.0f;
  return P;
}

// Removes the folder it was made for unless told that it is complete.
class FolderGuard {
 public:
  explicit FolderGuard(fs::path dir) : dir_(std::move(dir)) {}
  ~FolderGuard() {
    if (!complete_) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }
  void complete() { complete_ = true; }

 private:
  fs::path dir_;
  bool complete_ = false;
};

// The stations of the source with a value, with their years and numbers.
struct StationsToWrite {
  std::vector<const SourceStation*> stations;
  std::vector<std::pair<INT, INT>> years;  // the first and last year of each
  std::vector<INT> numbers;
};

// Picks the stations with a value (counting those without in summary);
// years that do not fit the station list are an ImportError named by where
// the year came from, and a source without a value is one too.
StationsToWrite stations_with_values(const SourceSet& source, const RunFolderRequest& request,
                                     RunFolderSummary& summary) {
  StationsToWrite w;
  for (const SourceStation& s : source.stations) {
    INT first = 0, last = 0;
    if (!value_years(s, first, last)) {
      ++summary.stations_empty;
      continue;
    }
    if (first < 0 || last > 9999) {
      std::string origin = request.source;
      for (const SourceYear& y : s.years)
        if (y.year == (first < 0 ? first : last) && !y.origin.empty()) origin = y.origin;
      throw ImportError(origin + ": station " + s.id + ": years " + std::to_string(first) + "-" +
                        std::to_string(last) + " do not fit the station list's four columns");
    }
    w.stations.push_back(&s);
    w.years.emplace_back(first, last);
  }
  if (w.stations.empty()) throw ImportError(request.source + ": no station has a value");
  w.numbers = station_numbers(w.stations);
  return w;
}

// The station list, every record checked before anything is written.
std::string station_list_text(const StationsToWrite& w) {
  std::string list;
  for (std::size_t k = 0; k < w.stations.size(); ++k)
    list +=
        station_record(w.numbers[k], w.years[k].first, w.years[k].second, *w.stations[k]) + "\r\n";
  return list;
}

// Counts the stations in summary and sets the years they span together.
void count_stations_and_years(const StationsToWrite& w, RunFolderSummary& summary) {
  summary.stations = w.stations.size();
  summary.first_year = w.years.front().first;
  summary.last_year = w.years.front().second;
  for (const auto& [first, last] : w.years) {
    summary.first_year = std::min(summary.first_year, first);
    summary.last_year = std::max(summary.last_year, last);
  }
}

// Whether the request's --set values name the setting.
bool setting_given(const RunFolderRequest& request, const char* name) {
  for (const auto& setting : request.settings)
    if (setting.first == name) return true;
  return false;
}

// The default settings with the request's --set values, checked as the run
// checks them: every setting must fit its field and read back, and settings
// that would stop the run are an ImportError that lists them.  An analysis
// of all months (LONG) is one per station: SAME is false unless --set says
// otherwise, and its time unit VTIME the month; CUTOFF is the per-band 95%
// level unless --set gives it.
RUNPARMS checked_settings(const RunFolderRequest& request, const SourceSet& source,
                          const RunFolderSummary& summary) {
  RUNPARMS P = default_settings(request, source, summary.first_year, summary.last_year,
                                INT(summary.stations));
  for (const auto& [name, value] : request.settings) apply_setting(P, name, value);
  if (P.LONG && !setting_given(request, "SAME")) P.SAME = false;
  // The time unit is the series' step: a month in a series of all months.
  if (P.LONG && !setting_given(request, "VTIME")) P.VTIME.assign("MONTHS");
  if (!setting_given(request, "CUTOFF"))
    apply_setting(P, "CUTOFF", default_cutoff_text(P.NFIRST, P.NLAST, P.LONG));
  const std::vector<std::string> problems = setting_problems(P);
  setting_records(P);
  if (!problems.empty()) {
    std::string m = "the settings would stop the run:";
    for (const std::string& p : problems) m += "\n  " + p;
    throw ImportError(m);
  }
  return P;
}

// Creates the folder that is built under a temporary name beside dir
// (DIR.incomplete-PID); dir itself must not exist.
fs::path make_building_folder(const fs::path& dir, const std::string& out) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) throw folder_exists(out);
  const fs::path building = dir.string() + ".incomplete-" + std::to_string(::getpid());
  if (::mkdir(building.c_str(), 0777) != 0)
    throw ImportError(
        "cannot create the folder \"" + out + "\": " + std::strerror(errno) +
        (errno == EEXIST ? " (\"" + building.string() + "\" is in the way: remove it)" : ""));
  return building;
}

// One station's data file, made and read back, with its counts.
struct StationFile {
  std::string text, error;
  RunFolderSummary counts;
};

// The stations whose data files are made together, so that the texts held
// at once stay few whatever the number of stations.
constexpr std::size_t kStationsMadeTogether = 1024;

// Makes the data files of the stations begin to begin + made.size() and
// reads them back, on several threads; the error of the first station in
// order that has one is an ImportError.
void make_data_files(const StationsToWrite& w, const RUNPARMS& P, std::size_t begin,
                     std::vector<StationFile>& made) {
  try {
    parallel_for(made.size(), int(thread_count()), [&](std::size_t j) {
      const std::size_t k = begin + j;
      StationFile& file = made[j];
      const auto [first, last] = w.years[k];
      try {
        file.text = data_file_text(*w.stations[k], w.numbers[k], first, last, P, file.counts);
        read_back(file.text, *w.stations[k], w.numbers[k], first, last, P);
      } catch (const ImportError& e) {
        file.error = e.what();
        throw;  // the first error stops the import
      }
    });
  } catch (const ImportError&) {
    // Told below: the error of the first station in order that has one.
  }
  for (const StationFile& f : made)
    if (!f.error.empty()) throw ImportError(f.error);
}

// What the data files leave for the files that list them.
struct DataFileLists {
  std::string files;  // FILES.TXT
  std::string mapping =
      "station,id,name,latitude,longitude,elevation,first_year,last_year,values,missing,"
      "dropped_flagged,data_file,grid_y,grid_x\r\n";
  std::vector<std::string> data_files;     // the parameter file's FILDAT names
  std::vector<std::int32_t> grid_station;  // the station number of every grid cell, or 0
};

// Makes and writes the data files in station order into the folder being
// built, a few stations at a time, adding each to the lists and its counts
// to summary.
DataFileLists write_data_files(const fs::path& building, const fs::path& dir,
                               const SourceSet& source, const StationsToWrite& w, const RUNPARMS& P,
                               RunFolderSummary& summary) {
  DataFileLists lists;
  if (source.grid)
    lists.grid_station.assign(source.grid->latitude.size() * source.grid->longitude.size(), 0);
  std::vector<StationFile> made;
  for (std::size_t k = 0; k < w.stations.size(); ++k) {
    const std::size_t j = k % kStationsMadeTogether;
    if (j == 0) {
      made.assign(std::min(kStationsMadeTogether, w.stations.size() - k), StationFile());
      make_data_files(w, P, k, made);
    }
    const SourceStation& s = *w.stations[k];
    const auto [first, last] = w.years[k];
    const std::string name = data_file_name(k + 1);
    write_new(building, dir, name, made[j].text);
    std::string().swap(made[j].text);
    lists.files += name + "\n";
    lists.data_files.push_back(name);
    lists.mapping += mapping_line(w.numbers[k], s, first, last, made[j].counts.values,
                                  made[j].counts.missing, name);
    summary.values += made[j].counts.values;
    summary.missing += made[j].counts.missing;
    summary.dropped_flagged += std::size_t(s.dropped_flagged);
    if (s.dropped_flagged > 0) ++summary.stations_flagged;
    if (source.grid && s.grid_y && s.grid_x)
      lists.grid_station[*s.grid_y * source.grid->longitude.size() + *s.grid_x] = w.numbers[k];
  }
  return lists;
}

// Warns in summary of what a run of the folder will meet: more stations
// than one run holds, or years that give a station more values than a run
// reads.
void warn_of_run_limits(const RUNPARMS& P, RunFolderSummary& summary) {
  if (summary.stations > std::size_t(MAXSTA))
    summary.warnings.push_back(std::to_string(summary.stations) +
                               " stations: one run of tarven holds " + std::to_string(MAXSTA) +
                               "; run them with tarven-network");
  const INT span = P.NLAST - P.NFIRST + 1;
  if (P.LONG && INT64_C(12) * span > NMAX)
    summary.warnings.push_back(
        "LONG is T and the years span " + std::to_string(span) + ": a station of more than " +
        std::to_string(NMAX / 12) + " years has more than " + std::to_string(NMAX) +
        " values and stops its run (narrow NFIRST-NLAST, or run with --large)");
  if (!P.LONG && span > NMAX)
    summary.warnings.push_back("the years span " + std::to_string(span) +
                               ": a station of more than " + std::to_string(NMAX) +
                               " years stops its run (narrow NFIRST-NLAST, or run with --large)");
}

}  // namespace

RunFolderSummary write_run_folder(const SourceSet& source, const RunFolderRequest& request) {
  RunFolderSummary summary;
  const StationsToWrite w = stations_with_values(source, request, summary);
  const std::string list = station_list_text(w);
  count_stations_and_years(w, summary);
  const RUNPARMS P = checked_settings(request, source, summary);

  // The folder is built under a temporary name and removed again if
  // anything fails; it takes its name only when whole, so that no stop,
  // not even a kill, leaves a part of it under that name.
  const fs::path dir = out_folder(request.out);
  const fs::path building = make_building_folder(dir, request.out);
  FolderGuard guard(building);
  const DataFileLists lists = write_data_files(building, dir, source, w, P, summary);
  write_new(building, dir, kStationList, list);
  write_new(building, dir, kDataFileList, lists.files);
  write_new(building, dir, kParameterFile, parameter_file_text(P, lists.data_files, kStationList));
  write_new(building, dir, kMapping, lists.mapping);
  if (source.grid)
    write_grid_file({*source.grid, lists.grid_station}, (building / kGridFileName).string());

  warn_of_run_limits(P, summary);
  if (request.interrupted && request.interrupted())
    throw ImportError("interrupted; the folder " + request.out + " was removed");
  give_folder_its_name(building, dir, request.out);
  guard.complete();
  return summary;
}

}  // namespace tarven::import
