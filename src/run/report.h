// The lines of the station report that the run driver writes.
#pragma once

#include "tarven/station_result.h"
#include "tarven/types.h"

namespace tarven {

class Layout;

// Layout of a station list record; the report's first line uses it too.
extern const char* const kStationLayout;

// The station list record layout kStationLayout, parsed.
const Layout& station_record_layout();

// The station header record (report line 1).
void write_station_header(const INT& LUNOUT, const STATION& S);

// The run date line on a unit (the console and the report).
void write_run_date(const INT& unit, const Text<10>& RUNDAT);

// The heading of the analysed station r, whose data file is FILDAT and
// whose variable label is VLABEL: two title lines, the fiducial point, the
// time units, the significance limits, and the mean with the column
// headings.
void write_report_heading(const INT& LUNOUT, const StationResult& r, const Text<4>& VLABEL,
                          const Text<12>& FILDAT);

// The full band table; scales FREQ in place by SNS.  The rows are
// formatted on the periodogram's threads (thread_count) and written in
// order.
void write_band_table(const INT& LUNOUT, SPECTRUM& F, const REAL& SNS);

}  // namespace tarven
