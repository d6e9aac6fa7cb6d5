// The CSV tables that a run writes on request: one band table beside each
// report and one summary of the whole run.
#include "tables/tables.h"

#include <cmath>
#include <vector>

#include "significance/p_values.h"
#include "stats/peak_list.h"
#include "stats/significance.h"
#include "tables/csv.h"
#include "tarven/constants.h"

namespace tarven {
namespace {

// Builds the CSV text of the band table and the run summary as strings and leaves writing them to
// the caller. A band table first marks the listed peaks, then turns each band into one row, with
// the frequency scaled as the report shows it. A summary line picks the band of the largest
// R-square and tests that value for significance. Headers and summary lines end in CR LF, and the
// functions that append columns cut exactly those two characters before adding their own text and
// a new line break.
const char* const kEol = "\r\n";

// The period of a shown frequency, 1 / f rounded to 32 bits.
REAL period_of(REAL f) { return REAL(XREAL(1) / XREAL(f)); }

}  // namespace

REAL shown_frequency(const SPECTRUM& F, INT k, const REAL& SNS, bool FREQ_SHOWN) {
  if (FREQ_SHOWN) return F.FREQ(k);
  // The product is formed in XREAL and rounded to REAL once, on return.
  return REAL(XREAL(F.FREQ(k)) * XREAL(SNS));
}

std::vector<bool> listed_peaks(const SPECTRUM& F, const REAL& CUTOFF) {
  // A negative NFREQ counts as no bands, which keeps the vector sizes below valid.
  const INT N = F.NFREQ > 0 ? F.NFREQ : 0;
  std::vector<INT> listed(std::size_t(N) + 1);
  INT NPEAK = 0;
  // LISTPK only reads RSQ; it takes it as the array argument FINDPK passes.
  LISTPK(CUTOFF, Ref1<REAL>(const_cast<REAL*>(F.RSQ.v)), N, Ref1<INT>(listed.data()), NPEAK);
  std::vector<bool> peak(std::size_t(N) + 1, false);
  // The list holds band numbers from position 0, while the flags are indexed by band: a list of 3
  // and 7 with NPEAK = 2 sets peak[3] and peak[7].
  for (INT l = 1; l <= NPEAK; ++l) peak[std::size_t(listed[std::size_t(l - 1)])] = true;
  return peak;
}

const char* const kBandTableHeader =
    "band,frequency,period,r_square,amplitude,phase,f_ratio,f_p_value,peak\r\n";

std::string band_table(const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF) {
  // Empty AppendedColumns carry neither names nor a routine, so the header and the rows stay as
  // they are.
  return band_table(F, SNS, FREQ_SHOWN, NSEL, CUTOFF, AppendedColumns{});
}

std::string band_table(const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF, const AppendedColumns& more) {
  const std::vector<bool> peak = listed_peaks(F, CUTOFF);
  std::string t = kBandTableHeader;
  if (!more.names.empty()) {
    // Drops the header's CR LF so that the names join the same line. They are added unquoted, so
    // each must already be valid CSV text.
    t.resize(t.size() - 2);
    for (const std::string& name : more.names) t += "," + name;
    t += kEol;
  }
  for (INT k = 1; k <= F.NFREQ; ++k) {
    const REAL f = shown_frequency(F, k, SNS, FREQ_SHOWN);
    CsvRecord row;
    row.field(csv_number(F.BAND(k)))
        .field(csv_number(f))
        .field(csv_number(period_of(f)))
        .field(csv_number(F.RSQ(k)))
        .field(csv_number(F.AMP(k)))
        .field(csv_number(F.PHA(k)))
        .field(csv_number(F.FRATIO(k)))
        .field(csv_number(f_test_p_value(F.RSQ(k), NSEL)))
        .field(csv_truth(peak[std::size_t(k)]));
    // Calling an empty std::function would throw. The routine must add one field per name, or the
    // rows no longer match the header.
    if (more.fields) more.fields(k, row);
    t += row.text() + kEol;
  }
  return t;
}

std::string month_field(const RUNPARMS& P) { return P.LONG ? "" : std::to_string(P.MONTH); }

const char* const kSummaryHeader =
    "station,name,latitude,longitude,elevation,variable,month,entries,selected,mean,sd,status,"
    "frequency,period,r_square,amplitude,phase,f_p_value,fisher_p_value,significant_99,"
    "significant_95\r\n";

std::string summary_header(const std::vector<std::string>& more) {
  std::string h = kSummaryHeader;
  h.resize(h.size() - 2);
  for (const std::string& name : more) h += "," + name;
  return h + kEol;
}

INT largest_band(const SPECTRUM& F) {
  INT top = 0;
  for (INT k = 1; k <= F.NFREQ; ++k) {
    // A NaN taken as top would stay there, since every comparison with it is false. R-squares NaN,
    // 0.2, 0.5, 0.5 give band 3.
    if (std::isnan(F.RSQ(k))) continue;
    if (top == 0 || F.RSQ(k) > F.RSQ(top)) top = k;
  }
  return top;
}

std::string with_fields(const std::string& line, const std::vector<std::string>& more) {
  // The line must already end in CR LF, as whatever its last two characters are is cut.
  std::string l = line.substr(0, line.size() - 2);
  for (const std::string& field : more) l += "," + field;
  return l + kEol;
}

std::string summary_line(const StationResult& r, const Text<4>& VLABEL) {
  const STATION& S = r.S;
  const SERIES& D = r.D;
  const SPECTRUM* F = r.F;
  // A line break inside a name would split the line: it becomes a blank.
  std::string name(S.STNAME.trimmed());
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  CsvRecord l;
  l.field(std::to_string(S.IDNUM))
      .field(csv_text(name))
      .field(known_position(S.LAT) ? csv_number(S.LAT) : "")
      .field(known_position(S.LON) ? csv_number(S.LON) : "")
      .field(csv_number(S.ELV))
      .field(csv_text(VLABEL.trimmed()))
      .field(month_field(r.P))
      .field(std::to_string(D.NDATA))
      .field(std::to_string(D.NSEL))
      .field(csv_number(r.AVG))
      .field(csv_number(r.SD));
  // The nine empty fields stand for the columns from frequency to significant_95, so every line
  // keeps the header's 21 columns.
  if (!F) return l.field("skipped: variance too small").empty(9).text() + kEol;
  l.field("analysed");

  // The band of the largest R-square, none when no band has a number.
  const INT top = largest_band(*F);
  if (top == 0) return l.empty(9).text() + kEol;

  Vec<REAL, 3> P{};
  Vec<REAL, 3> Q{};
  REAL W = 0;
  FISHLM(D.NDATA, P, Q, W);
  const REAL x = F->RSQ(top);
  const REAL f = shown_frequency(*F, top, r.SNS, r.FREQ_SHOWN);
  // The F-test counts the selected entries, the Fisher test half of all entries in integer
  // division (121 gives 60). An R-square equal to a limit counts as significant.
  l.field(csv_number(f))
      .field(csv_number(period_of(f)))
      .field(csv_number(x))
      .field(csv_number(F->AMP(top)))
      .field(csv_number(F->PHA(top)))
      .field(csv_number(f_test_p_value(x, D.NSEL)))
      .field(csv_number(fisher_p_value(x, D.NDATA / 2)))
      .field(csv_truth(x >= P(1)))
      .field(csv_truth(x >= P(2)));
  return l.text() + kEol;
}

}  // namespace tarven
