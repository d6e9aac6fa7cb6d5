// What a run reads of one station's data file: the records whose values it
// takes and how its reading ends, without storing a series.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven {

// One record whose values the run takes.
struct TakenRecord {
  int record = 0;  // its number in the data file, from 1
  INT IYEAR = 0;
  Vec<REAL, 12> DATIN{};
};

// How the run's reading of a data file ends.
enum class WalkEnd {
  last_year,        // a record reached the last year: the series is complete
  end_of_file,      // the file ended first: the run stops with an end-of-file error
  unreadable,       // a field did not read: the run stops there
  too_many_values,  // a record would pass the station limit: the run stops there
};

// What the run reads of one station's data file.
struct SeriesWalk {
  INT NFIRST = 0;                  // the run's first year narrowed to the station's
  INT NLAST = 0;                   // the run's last year narrowed to the station's
  std::vector<TakenRecord> taken;  // the records whose values the run takes, in order
  WalkEnd end = WalkEnd::end_of_file;
  int end_record = 0;  // the record the reading ended at; the last one at the end of the file
  INT end_year = 0;    // that record's year (not set when it does not read)
  std::string reason;  // the record layer's report when a field does not read
  int records_read = 0;
  INT first_year = 0;  // the smallest year of the non-blank records read
  INT last_year = 0;   // the largest year of the non-blank records read
};

// Reads the records of station S's data file (named file) as RDDAT does
// under the settings P: the same layout, the same narrowing of the years,
// the same limit of values (most_values), each record's twelve monthly
// values as read.
SeriesWalk walk_series(const std::vector<std::string>& records, std::string_view file,
                       const RUNPARMS& P, const STATION& S, INT most_values = NMAX);

// The number of values the run stores from n taken records.
INT stored_values(const RUNPARMS& P, std::size_t n);

}  // namespace tarven
