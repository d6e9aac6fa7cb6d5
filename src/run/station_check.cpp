// The input check of a station list record.
#include "run/station_check.h"

#include <vector>

#include "base/quoted_text.h"
#include "base/run_stop.h"
#include "records/free_form.h"
#include "run/record_columns.h"
#include "run/report.h"

namespace tarven {
namespace {

// The names of the station record's fields, in layout order.
const char* const kStationFields[] = {"IDNUM", "NYFST", "NYLST", "LAT", "LON", "ELV", "STNAME"};

// The value of field k of the station record as the check shows it.
std::string station_field_value(const STATION& S, std::size_t k) {
  switch (k) {
    case 0: return std::to_string(S.IDNUM);
    case 1: return std::to_string(S.NYFST);
    case 2: return std::to_string(S.NYLST);
    case 3: return value_text(S.LAT);
    case 4: return value_text(S.LON);
    case 5: return value_text(S.ELV);
    default: return quoted(S.STNAME.trimmed());
  }
}

// Lists each run of characters outside the record's fields, with the field
// next to it and what that field reads as.
void check_station_columns(const std::string& record, int record_no, std::string_view file,
                           const STATION& S, const std::string& subject, Findings& out) {
  const std::vector<FieldSpan> spans = field_spans(station_record_layout());
  for (const StrayColumns& r : stray_columns(record, spans)) {
    const bool past_end = r.field >= spans.size();
    const std::size_t k = past_end ? spans.size() - 1 : r.field;
    std::string what = columns_text(r.first, r.last) + (r.first == r.last ? " holds " : " hold ") +
                       quoted(r.text) + ", which no field reads, " +
                       (past_end ? "after " : "before ") + kStationFields[k] + " (" +
                       columns_text(spans[k].first, spans[k].last) + "): " + kStationFields[k] +
                       " reads as " + station_field_value(S, k);
    out.push_back({std::string(file), record_place(record_no, subject), what,
                   "write each value within its columns of " + std::string(kStationLayout)});
  }
}

}  // namespace

bool check_station_record(const std::string& record, int record_no, std::string_view file,
                          const RUNPARMS& P, STATION& S, Findings& out) {
  try {
    read_records({record}, station_record_layout(),
                 {S.IDNUM, S.NYFST, S.NYLST, S.LAT, S.LON, S.ELV, S.STNAME}, file, record_no);
  } catch (const RunStop& e) {
    out.push_back({std::string(file), record_place(record_no),
                   stop_reason(e) + ": the run stops there",
                   "write each value within its columns of " + std::string(kStationLayout)});
    return false;
  }
  const std::string subject = "station " + std::to_string(S.IDNUM);
  check_station_columns(record, record_no, file, S, subject, out);
  const std::vector<FieldSpan> spans = field_spans(station_record_layout());
  const std::string years = std::to_string(S.NYFST) + "-" + std::to_string(S.NYLST);
  if (S.NYFST > S.NYLST) {
    out.push_back({std::string(file), record_place(record_no, subject),
                   "the first year NYFST " + std::to_string(S.NYFST) +
                       " is after the last year NYLST " + std::to_string(S.NYLST) +
                       ": the run takes a single year of this station",
                   "write the station's first and last year in " +
                       columns_text(spans[1].first, spans[1].last) + " and " +
                       columns_text(spans[2].first, spans[2].last)});
  } else if (P.NFIRST <= P.NLAST && (S.NYLST < P.NFIRST || S.NYFST > P.NLAST)) {
    out.push_back({std::string(file), record_place(record_no, subject),
                   "the station's years " + years + " miss the run's years NFIRST-NLAST " +
                       std::to_string(P.NFIRST) + "-" + std::to_string(P.NLAST) +
                       " entirely: the run takes a single year of this station, or stops at the "
                       "end of its data file",
                   "correct NYFST-NYLST, or NFIRST-NLAST"});
  }
  return true;
}

}  // namespace tarven
