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
#include "records/record_layout.h"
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

}  // namespace

RunFolderSummary write_run_folder(const SourceSet& source, const RunFolderRequest& request) {
  RunFolderSummary summary;

  // The stations with a value, their years and numbers.
  std::vector<const SourceStation*> stations;
  std::vector<std::pair<INT, INT>> years;
  for (const SourceStation& s : source.stations) {
    INT first = 0, last = 0;
    if (!value_years(s, first, last)) {
      ++summary.stations_empty;
      continue;
    }
    if (first < 0 || last > 9999) {
      // Named by where the year that does not fit came from.
      std::string origin = request.source;
      for (const SourceYear& y : s.years)
        if (y.year == (first < 0 ? first : last) && !y.origin.empty()) origin = y.origin;
      throw ImportError(origin + ": station " + s.id + ": years " + std::to_string(first) + "-" +
                        std::to_string(last) + " do not fit the station list's four columns");
    }
    stations.push_back(&s);
    years.emplace_back(first, last);
  }
  if (stations.empty()) throw ImportError(request.source + ": no station has a value");
  const std::vector<INT> numbers = station_numbers(stations);
  // The station list, every record checked before anything is written.
  std::string list;
  for (std::size_t k = 0; k < stations.size(); ++k)
    list += station_record(numbers[k], years[k].first, years[k].second, *stations[k]) + "\r\n";
  summary.stations = stations.size();
  summary.first_year = years.front().first;
  summary.last_year = years.front().second;
  for (const auto& [first, last] : years) {
    summary.first_year = std::min(summary.first_year, first);
    summary.last_year = std::max(summary.last_year, last);
  }

  // The settings, checked as the run checks them.
  RUNPARMS P = default_settings(request, source, summary.first_year, summary.last_year,
                                INT(stations.size()));
  for (const auto& [name, value] : request.settings) apply_setting(P, name, value);
  const std::vector<std::string> problems = setting_problems(P);
  setting_records(P);  // every setting must fit its field and read back
  if (!problems.empty()) {
    std::string m = "the settings would stop the run:";
    for (const std::string& p : problems) m += "\n  " + p;
    throw ImportError(m);
  }

  // The folder, built under a temporary name beside it (DIR.incomplete-PID)
  // and removed again if anything fails; it takes its name only when whole,
  // so that no stop, not even a kill, leaves a part of it under that name.
  const fs::path dir = out_folder(request.out);
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0) throw folder_exists(request.out);
  const fs::path building = dir.string() + ".incomplete-" + std::to_string(::getpid());
  if (::mkdir(building.c_str(), 0777) != 0)
    throw ImportError(
        "cannot create the folder \"" + request.out + "\": " + std::strerror(errno) +
        (errno == EEXIST ? " (\"" + building.string() + "\" is in the way: remove it)" : ""));
  FolderGuard guard(building);

  std::string files,
      mapping =
          "station,id,name,latitude,longitude,elevation,first_year,last_year,values,missing,"
          "dropped_flagged,data_file,grid_y,grid_x\r\n";
  std::vector<std::string> data_files;
  std::vector<std::int32_t> grid_station;
  if (source.grid)
    grid_station.assign(source.grid->latitude.size() * source.grid->longitude.size(), 0);
  // The data files, made and read back on several threads, written in order.
  struct StationFile {
    std::string text, error;
    RunFolderSummary counts;
  };
  std::vector<StationFile> made(stations.size());
  try {
    parallel_for(stations.size(), int(thread_count()), [&](std::size_t k) {
      const auto [first, last] = years[k];
      try {
        made[k].text = data_file_text(*stations[k], numbers[k], first, last, P, made[k].counts);
        read_back(made[k].text, *stations[k], numbers[k], first, last, P);
      } catch (const ImportError& e) {
        made[k].error = e.what();
        throw;  // the first error stops the import
      }
    });
  } catch (const ImportError&) {
    // Told below: the error of the first station in order that has one.
  }
  for (const StationFile& f : made)
    if (!f.error.empty()) throw ImportError(f.error);
  for (std::size_t k = 0; k < stations.size(); ++k) {
    const SourceStation& s = *stations[k];
    const auto [first, last] = years[k];
    const std::string name = data_file_name(k + 1);
    write_new(building, dir, name, made[k].text);
    made[k].text.clear();
    files += name + "\n";
    data_files.push_back(name);
    mapping += mapping_line(numbers[k], s, first, last, made[k].counts.values,
                            made[k].counts.missing, name);
    summary.values += made[k].counts.values;
    summary.missing += made[k].counts.missing;
    summary.dropped_flagged += std::size_t(s.dropped_flagged);
    if (s.dropped_flagged > 0) ++summary.stations_flagged;
    if (source.grid && s.grid_y && s.grid_x)
      grid_station[*s.grid_y * source.grid->longitude.size() + *s.grid_x] = numbers[k];
  }

  write_new(building, dir, kStationList, list);
  write_new(building, dir, kDataFileList, files);
  write_new(building, dir, kParameterFile, parameter_file_text(P, data_files, kStationList));
  write_new(building, dir, kMapping, mapping);
  if (source.grid)
    write_grid_file({*source.grid, grid_station}, (building / kGridFileName).string());

  // What a run of the folder will meet.
  if (stations.size() > std::size_t(MAXSTA))
    summary.warnings.push_back(std::to_string(stations.size()) +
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
  if (request.interrupted && request.interrupted())
    throw ImportError("interrupted; the folder " + request.out + " was removed");
  give_folder_its_name(building, dir, request.out);
  guard.complete();
  return summary;
}

}  // namespace tarven::import
