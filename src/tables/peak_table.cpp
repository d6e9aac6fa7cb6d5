// The table of every listed peak of a run.
#include "tables/peak_table.h"

#include <vector>

#include "significance/p_values.h"
#include "tables/csv.h"
#include "tables/tables.h"

namespace tarven {

const char* const kPeakTableHeader =
    "station,name,variable,month,band,frequency,period,r_square,amplitude,phase,f_p_value\r\n";

std::string peak_lines(const STATION& S, const Text<4>& VLABEL, const std::string& month,
                       const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF) {
  const std::vector<bool> peak = listed_peaks(F, CUTOFF);
  // A line break inside a name would split the line: it becomes a blank,
  // as in the summary.
  std::string name(S.STNAME.trimmed());
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  const std::string lead = CsvRecord()
                               .field(std::to_string(S.IDNUM))
                               .field(csv_text(name))
                               .field(csv_text(VLABEL.trimmed()))
                               .field(month)
                               .text();
  std::string lines;
  for (INT k = 1; k <= F.NFREQ; ++k) {
    if (!peak[std::size_t(k)]) continue;
    const REAL f = shown_frequency(F, k, SNS, FREQ_SHOWN);
    CsvRecord row;
    row.field(lead)
        .field(csv_number(F.BAND(k)))
        .field(csv_number(f))
        .field(csv_number(REAL(XREAL(1) / XREAL(f))))
        .field(csv_number(F.RSQ(k)))
        .field(csv_number(F.AMP(k)))
        .field(csv_number(F.PHA(k)))
        .field(csv_number(f_test_p_value(F.RSQ(k), NSEL)));
    lines += row.text() + "\r\n";
  }
  return lines;
}

}  // namespace tarven
