// The CSV tables that a run writes on request: one band table beside each
// report and one summary of the whole run.
#include "run/tables.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "stats/p_values.h"
#include "stats/peak_list.h"
#include "stats/significance.h"

namespace tarven {
namespace {

const char* const kEol = "\r\n";

// The shortest round-trip text of a finite or non-finite value of type T.
template <class T>
std::string shortest(T v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  (void)ec;
  return std::string(buf, end);
}

const char* truth(bool b) { return b ? "true" : "false"; }

// The period of a shown frequency, 1 / f rounded to 32 bits.
REAL period_of(REAL f) { return REAL(XREAL(1) / XREAL(f)); }

}  // namespace

std::string csv_number(REAL v) { return shortest(v); }

std::string csv_number(double v) { return shortest(v); }

std::string csv_text(std::string_view s) {
  if (s.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(s);
  std::string q = "\"";
  for (char c : s) {
    if (c == '"') q += '"';
    q += c;
  }
  return q + "\"";
}

REAL shown_frequency(const SPECTRUM& F, INT k, const REAL& SNS, bool FREQ_SHOWN) {
  if (FREQ_SHOWN) return F.FREQ(k);
  return REAL(XREAL(F.FREQ(k)) * XREAL(SNS));
}

const char* const kBandTableHeader =
    "band,frequency,period,r_square,amplitude,phase,f_ratio,f_p_value,peak\r\n";

std::string band_table(const SPECTRUM& F, const REAL& SNS, bool FREQ_SHOWN, const INT& NSEL,
                       const REAL& CUTOFF) {
  const INT N = F.NFREQ > 0 ? F.NFREQ : 0;
  std::vector<INT> listed(std::size_t(N) + 1);
  INT NPEAK = 0;
  // LISTPK only reads RSQ; it takes it as the array argument FINDPK passes.
  LISTPK(CUTOFF, Ref1<REAL>(const_cast<REAL*>(F.RSQ.v)), N, Ref1<INT>(listed.data()), NPEAK);
  std::vector<bool> peak(std::size_t(N) + 1, false);
  for (INT l = 1; l <= NPEAK; ++l) peak[std::size_t(listed[std::size_t(l - 1)])] = true;

  std::string t = kBandTableHeader;
  for (INT k = 1; k <= N; ++k) {
    const REAL f = shown_frequency(F, k, SNS, FREQ_SHOWN);
    t += csv_number(F.BAND(k)) + ',' + csv_number(f) + ',' + csv_number(period_of(f)) + ',' +
         csv_number(F.RSQ(k)) + ',' + csv_number(F.AMP(k)) + ',' + csv_number(F.PHA(k)) + ',' +
         csv_number(F.FRATIO(k)) + ',' + csv_number(f_test_p_value(F.RSQ(k), NSEL)) + ',' +
         truth(peak[std::size_t(k)]) + kEol;
  }
  return t;
}

const char* const kSummaryHeader =
    "station,name,latitude,longitude,elevation,variable,month,entries,selected,mean,sd,status,"
    "frequency,period,r_square,amplitude,phase,f_p_value,fisher_p_value,significant_99,"
    "significant_95\r\n";

std::string summary_line(const STATION& S, const Text<4>& VLABEL, const INT& MONTH,
                         const SERIES& D, const REAL& AVG, const REAL& SD, const SPECTRUM* F,
                         const REAL& SNS, bool FREQ_SHOWN) {
  // A line break inside a name would split the line: it becomes a blank.
  std::string name(S.STNAME.trimmed());
  for (char& c : name)
    if (c == '\r' || c == '\n') c = ' ';
  std::string l = std::to_string(S.IDNUM) + ',' + csv_text(name) + ',' +
                  csv_number(S.LAT) + ',' + csv_number(S.LON) + ',' + csv_number(S.ELV) + ',' +
                  csv_text(VLABEL.trimmed()) + ',' + std::to_string(MONTH) + ',' +
                  std::to_string(D.NDATA) + ',' + std::to_string(D.NSEL) + ',' +
                  csv_number(AVG) + ',' + csv_number(SD) + ',';
  if (!F) return l + "skipped: variance too small,,,,,,,,," + kEol;
  l += "analysed,";

  // The band of the largest R-square: the first of equal ones, and none
  // when no band has a number for its R-square.
  INT top = 0;
  for (INT k = 1; k <= F->NFREQ; ++k) {
    if (std::isnan(F->RSQ(k))) continue;
    if (top == 0 || F->RSQ(k) > F->RSQ(top)) top = k;
  }
  if (top == 0) return l + ",,,,,,,," + kEol;

  Vec<REAL, 3> P{};
  Vec<REAL, 3> Q{};
  REAL W = 0;
  FISHLM(D.NDATA, P, Q, W);
  const REAL x = F->RSQ(top);
  const REAL f = shown_frequency(*F, top, SNS, FREQ_SHOWN);
  return l + csv_number(f) + ',' + csv_number(period_of(f)) + ',' + csv_number(x) + ',' +
         csv_number(F->AMP(top)) + ',' + csv_number(F->PHA(top)) + ',' +
         csv_number(f_test_p_value(x, D.NSEL)) + ',' +
         csv_number(fisher_p_value(x, D.NDATA / 2)) + ',' + truth(x >= P(1)) + ',' +
         truth(x >= P(2)) + kEol;
}

}  // namespace tarven
