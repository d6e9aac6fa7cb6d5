// What a run reads of one station's data file.
#include "run/series_walk.h"

#include <algorithm>

#include "base/run_stop.h"
#include "input/series_reader.h"
#include "records/free_form.h"
#include "records/layout.h"
#include "run/input_finding.h"

namespace tarven {
namespace {

// Reads one data record's year and twelve monthly values; false, with the
// record layer's report in reason, when a field does not read.
bool read_data_record(const std::string& record, int record_no, std::string_view file,
                      const INT& IVAR, INT& IYEAR, Vec<REAL, 12>& DATIN, std::string& reason) {
  const Layout& layout = data_record_layout(IVAR);
  try {
    if (IVAR == 4) {
      Vec<INT, 12> IDATN{};
      read_records({record}, layout,
                   {IYEAR, IDATN(1), IDATN(2), IDATN(3), IDATN(4), IDATN(5), IDATN(6), IDATN(7),
                    IDATN(8), IDATN(9), IDATN(10), IDATN(11), IDATN(12)},
                   file, record_no);
      for (INT M = 1; M <= 12; ++M) DATIN(M) = REAL(IDATN(M));
    } else {
      read_records({record}, layout,
                   {IYEAR, DATIN(1), DATIN(2), DATIN(3), DATIN(4), DATIN(5), DATIN(6), DATIN(7),
                    DATIN(8), DATIN(9), DATIN(10), DATIN(11), DATIN(12)},
                   file, record_no);
    }
    return true;
  } catch (const RunStop& e) {
    reason = stop_reason(e);
    return false;
  }
}

// True when a record holds nothing but blanks.
bool blank_record(const std::string& record) {
  return record.find_first_not_of(" \t") == std::string::npos;
}

}  // namespace

INT stored_values(const RUNPARMS& P, std::size_t n) { return INT(n) * (P.LONG ? 12 : 1); }

SeriesWalk walk_series(const std::vector<std::string>& records, std::string_view file,
                       const RUNPARMS& P, const STATION& S, const StationLimits& limits) {
  SeriesWalk w;
  w.NFIRST = std::max(S.NYFST, P.NFIRST);
  w.NLAST = std::min(S.NYLST, P.NLAST);
  bool any_year = false;
  for (std::size_t i = 0; i < records.size(); ++i) {
    const int record_no = int(i + 1);
    TakenRecord t;
    t.record = record_no;
    w.records_read = record_no;
    w.end_record = record_no;
    if (!read_data_record(records[i], record_no, file, P.IVAR, t.IYEAR, t.DATIN, w.reason)) {
      w.end = WalkEnd::unreadable;
      return w;
    }
    w.end_year = t.IYEAR;
    if (!blank_record(records[i])) {
      w.first_year = any_year ? std::min(w.first_year, t.IYEAR) : t.IYEAR;
      w.last_year = any_year ? std::max(w.last_year, t.IYEAR) : t.IYEAR;
      any_year = true;
    }
    if (t.IYEAR < w.NFIRST) continue;
    // The record would pass the limit of stored values: RDDAT stops before
    // storing it.
    if (stored_values(P, w.taken.size() + 1) > limits.values) {
      w.end = WalkEnd::too_many_values;
      return w;
    }
    w.taken.push_back(t);
    if (t.IYEAR >= w.NLAST) {
      w.end = WalkEnd::last_year;
      return w;
    }
  }
  w.end = WalkEnd::end_of_file;
  return w;
}

}  // namespace tarven
