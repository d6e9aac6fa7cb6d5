// The input check of a run: the parameter file's records, the station list
// and every station's data file.
#include "run/input_check.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "records/units.h"
#include "run/parameter_file.h"
#include "run/series_check.h"
#include "run/setting_check.h"
#include "run/station_check.h"
#include "tarven/types.h"

namespace tarven {
namespace {

// The records of a file, or nothing with a finding at place of the file
// that names it when the file cannot be read.
bool read_named_file(std::string_view name, std::string_view naming_file, std::string place,
                     std::vector<std::string>& records, Findings& out) {
  // A file that cannot be read ends the run, but here the stop becomes a finding at the place that
  // names the file, so the check can go on. The false result tells the caller that records holds
  // nothing to use.
  try {
    records = read_file_records(name);
    return true;
  } catch (const RunStop& e) {
    out.push_back({std::string(naming_file), std::move(place),
                   stop_reason(e) + ": the run stops there",
                   "give the name of a file that exists"});
    return false;
  }
}

// Lists a station count NSTA that differs from the number of data file
// names before the station list name, and a count the run refuses.
void check_station_count(const RUNPARMS& P, int names, int list_record, std::string_view file,
                         Findings& out) {
  // The data file names start right after the 24 settings, at record 25.
  const int first = kSettingCount + 1;
  const std::string place = record_place(find_setting("NSTA")->record, "NSTA");
  const std::string nsta = "NSTA is " + std::to_string(P.NSTA);
  if (P.NSTA != names) {
    // With three names this reads "records 25-27 hold 3 data file names".
    std::string held = names == 0   ? "no record holds a data file name"
                       : names == 1 ? record_place(first) + " holds 1 data file name"
                                    : records_place(first, first + names - 1) + " hold " +
                                          std::to_string(names) + " data file names";
    // The run counts names by NSTA alone. With three names in records 25-27 and the list name in
    // record 28, NSTA 5 makes it take record 28 as a fourth data file name and then meet the end
    // of the file, while NSTA 2 makes it take record 27 (25 + 2) as the station list name.
    std::string run =
        P.NSTA > names
            ? "the run takes the station list name as a data file name and stops "
              "at the end of the file"
            : "the run takes " + record_place(first + P.NSTA) + " as the station list name";
    std::string fix = "set NSTA to " + std::to_string(names);
    if (P.NSTA > 0)
      fix += ", or give " + std::to_string(P.NSTA) +
             (P.NSTA == 1 ? " data file name" : " data file names");
    // Replaces the text chosen above, which for a zero or negative NSTA would name a record the
    // run never gets to.
    if (P.NSTA <= 0) run = "the run stops with NO STATIONS SPECIFIED";
    out.push_back({std::string(file), place,
                   nsta + " but " + held + " before the station list name (" +
                       record_place(list_record) + "): " + run,
                   fix});
  } else if (P.NSTA <= 0) {
    out.push_back({std::string(file), place, nsta + ": the run stops with NO STATIONS SPECIFIED",
                   "give one data file name per station and set NSTA to their number"});
  }
  // Tested apart from the comparison above, since a file can have both too many names and an NSTA
  // that differs from their number.
  if (names > MAXSTA)
    out.push_back({std::string(file), place,
                   std::to_string(names) + " data file names, more than the " +
                       std::to_string(MAXSTA) + " stations a run takes: the run stops",
                   "split the stations over several runs, or run them with tarven-network"});
}

// Checks each station: its station list record and its data file.
void check_stations(const RUNPARMS& P, const std::vector<Text<12>>& FILDAT, const Text<30>& FILHDR,
                    int list_record, std::string_view file, const StationLimits& limits,
                    const Preparation& prep, Findings& out) {
  // The findings show the name without its padding, while the file is opened by the full field.
  const std::string list_name(FILHDR.trimmed());
  std::vector<std::string> list;
  // Without the station list no station can be checked, so its one finding ends the work here.
  if (!read_named_file(FILHDR.view(), file, record_place(list_record, "FILHDR"), list, out)) return;
  // The loop goes by the names found in the file and not by NSTA, so a wrong NSTA does not hide
  // the stations after it. Station i + 1 belongs to record i + 1 of the list.
  for (std::size_t i = 0; i < FILDAT.size(); ++i) {
    const int station = int(i + 1);
    // The first station without a record gets the only finding of this kind, as every later one
    // would lack its record too. With two records for three names, that is station 3.
    if (i >= list.size()) {
      out.push_back({list_name, record_place(station),
                     "the station list has " + counted(list.size(), "record") + " for " +
                         counted(FILDAT.size(), "station") +
                         ": the run stops with an end-of-file error at station " +
                         std::to_string(station),
                     "give one station record per data file name, in the same order"});
      return;
    }
    // A new S for each station keeps values of the previous one out of the series check. When the
    // station's record fails its check, its data file is not opened.
    STATION S;
    if (!check_station_record(list[i], station, list_name, P, S, out)) continue;
    std::vector<std::string> data;
    const std::string place =
        record_place(kSettingCount + station, "FILDAT " + std::to_string(station));
    // An unreadable data file costs only its own station, and the loop goes on with the next.
    if (!read_named_file(FILDAT[i].view(), file, place, data, out)) continue;
    check_station_series(data, FILDAT[i].trimmed(), P, S, out, limits, prep);
  }
}

}  // namespace

Findings check_run_inputs(std::string_view parameter_file, const StationLimits& limits,
                          const Preparation& prep) {
  const std::string file(parameter_file);
  // Stands outside any try block: a parameter file that cannot be read leaves nothing to check, so
  // the stop goes up to the caller, and run_check turns it into exit status 1.
  const std::vector<std::string> records = read_file_records(parameter_file);
  Findings out;
  RUNPARMS P;
  const SettingsRead read = check_setting_records(records, file, P, out);
  // When the file ends within the settings, there are no names after them to look at.
  if (read == SettingsRead::file_ended) return out;
  // The values of settings that did not read are not the run's: the run
  // stops at the first of them.
  if (read == SettingsRead::complete) check_setting_values(P, file, out);
  // Looks at LONG only after a complete read, because otherwise P may not hold the file's value.
  if (read == SettingsRead::complete && prep.anomalies && !P.LONG)
    out.push_back({file, record_place(find_setting("LONG")->record, "LONG"),
                   anomalies_need_all_months() + ": the run stops before its first station",
                   "set LONG to T to analyse all months, or leave out --anomalies"});

  // The station list name is the last record that is not blank; the data
  // file names stand between it and the settings.
  int last = int(records.size());
  // Blank records at the end would otherwise be taken for the station list name. An empty record
  // counts as blank too, since the search finds no other character in it.
  while (last > 0 && records[std::size_t(last - 1)].find_first_not_of(" \t") == std::string::npos)
    --last;
  // From here on last is at least 25, which keeps the number of names below from going negative.
  if (last <= kSettingCount) {
    out.push_back({file, record_place(kSettingCount + 1, "FILHDR"),
                   "the file ends after the " + std::to_string(kSettingCount) +
                       " settings, without data file names and station list name: the run "
                       "stops at its end",
                   "add one data file name record per station and the station list name record"});
    return out;
  }
  // With last at 28 there are 28 - 24 - 1 = 3 names, in records 25-27; with last at 25 there are
  // none and that record is the station list name.
  const int names = last - kSettingCount - 1;
  check_station_count(P, names, last, file, out);
  // Sized by the names found and not by MAXSTA, so names past that limit are checked as well.
  std::vector<Text<12>> FILDAT(static_cast<std::size_t>(names));
  // Name i is in record 24 + i, at index 24 + i - 1 of the zero-based vector.
  for (int i = 1; i <= names; ++i)
    check_data_file_name(records[std::size_t(kSettingCount + i - 1)], kSettingCount + i, i, file,
                         FILDAT[std::size_t(i - 1)], out);
  Text<30> FILHDR;
  check_station_list_name(records[std::size_t(last - 1)], last, file, FILHDR, out);
  check_stations(P, FILDAT, FILHDR, last, file, limits, prep, out);
  return out;
}

int run_check(std::string_view parameter_file, const StationLimits& limits,
              const Preparation& prep) {
  Findings findings;
  try {
    findings = check_run_inputs(parameter_file, limits, prep);
  } catch (const RunStop& s) {
    std::fprintf(stderr, "%s\n", s.report.c_str());
    return 1;
  }
  // The findings go to standard output and everything else to standard error, so redirected output
  // holds finding lines alone. A failed write gives status 1 even when there are no findings.
  if (const int err = print_findings(stdout, findings)) {
    std::fprintf(stderr, "tarven --check: cannot write the standard output: %s\n",
                 std::strerror(err));
    return 1;
  }
  const std::string count = findings.empty() ? "no findings" : counted(findings.size(), "finding");
  std::fprintf(stderr, "tarven --check: %s in the inputs of %s\n", count.c_str(),
               std::string(parameter_file).c_str());
  return findings.empty() ? 0 : 1;
}

}  // namespace tarven
