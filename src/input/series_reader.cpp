// Reading one station's data file into its observation series.
#include "input/series_reader.h"

#include <algorithm>
#include <cmath>

#include "base/run_stop.h"
#include "records/layout.h"
#include "records/units.h"
#include "tarven/constants.h"

namespace tarven {

const Vec<REAL, 7> MISLIM = {{99.0f, -1.0f, -1.0f, -1.0f, 9999.9f, 999999.9f, 999999.9f}};

bool missing_at_or_below(const INT& IVAR) { return IVAR == 2 || IVAR == 3 || IVAR == 4; }

LOGICAL MISSNG(const INT& IVAR, const REAL& DATIN) {
  if (missing_at_or_below(IVAR)) return DATIN <= MISLIM(IVAR);
  return DATIN >= MISLIM(IVAR);
}

const Layout& data_record_layout(const INT& IVAR) {
  static const Layout kReal("(I8,12(F9.1))");
  static const Layout kEvnt("(I8,12(2X,I7))");
  return IVAR == 4 ? kEvnt : kReal;
}

bool scale_value(const LOGICAL& LONG, const REAL& FACTOR, const REAL& EXPON, const REAL& DATIN,
                 REAL& VALUE) {
  if (LONG) {
    XREAL X = XREAL(FACTOR) * XREAL(DATIN);
    if (EXPON > EXPMIN) {
      if (X < 0) {
        VALUE = REAL(X);
        return false;
      }
      X = std::pow(X, XREAL(EXPON));
    }
    VALUE = REAL(X);
    return true;
  }
  VALUE = REAL(XREAL(FACTOR) * XREAL(DATIN));
  if (EXPON > EXPMIN) {
    if (VALUE < 0) return false;
    VALUE = REAL(std::pow(XREAL(VALUE), XREAL(EXPON)));
  }
  return true;
}

std::string too_many_values_report(const INT& IDNUM, std::string_view FILDAT, const LOGICAL& LONG,
                                   const INT& IYEAR, const INT& LIMIT) {
  while (!FILDAT.empty() && FILDAT.back() == ' ') FILDAT.remove_suffix(1);
  const std::string limit = std::to_string(LIMIT);
  return "station " + std::to_string(IDNUM) + " (file \"" + std::string(FILDAT) +
         "\") has more than " + limit + " values from year " + std::to_string(IYEAR) +
         " on; the run takes at most " + limit + " values per station: narrow NFIRST-NLAST" +
         (LONG ? ", or analyse one month (LONG = F)" : "") +
         (LIMIT <= NMAX ? ", or run with --large" : "");
}

REAL missing_limit(INT IVAR) { return IVAR >= 1 && IVAR <= 7 ? MISLIM(IVAR) : 0.0f; }

namespace {

// Stops the run before an observation would be stored past element NMAX.
[[noreturn]] void TOOMNY(const INT& NMAX, const INT& IYEAR) {
  const std::string text =
      " ***** ERROR ***** (RDDAT): MORE THAN " + std::to_string(NMAX) + " VALUES";
  free_write({std::string_view(text), IYEAR});
  TooManyValues s;
  s.IYEAR = IYEAR;
  throw s;
}

// Stops the run for a negative scaled value, which has no real power.
[[noreturn]] void NEGEXP(const INT& IYEAR, const INT& M, const REAL& VALUE) {
  free_write({" ***** ERROR ***** (RDDAT): NEGATIVE VALUE WITH EXPON", IYEAR, M, VALUE});
  stop();
}

// The value RDDAT stores for month M of the record of IYEAR, read as DATIN:
// XFILL for a missing value, else DATIN scaled and raised to EXPON.
REAL stored_value(const INT& IVAR, const LOGICAL& LONG, const REAL& FACTOR, const REAL& EXPON,
                  const REAL& XFILL, const REAL& DATIN, const INT& IYEAR, const INT& M) {
  if (MISSNG(IVAR, DATIN)) return XFILL;
  REAL VALUE = 0;
  if (!scale_value(LONG, FACTOR, EXPON, DATIN, VALUE)) NEGEXP(IYEAR, M, VALUE);
  return VALUE;
}

}  // namespace

// Reads the station's years from NFIRST (narrowed to NYFST) up to the record
// reaching NLAST (narrowed to NYLST) into OBSD, TIME and NDATA, one month or
// all twelve per record, scaled, raised to EXPON, XFILL for missing values.
void RDDAT(const INT& LUNOUT, const INT& NMAX, const INT& LUNIN, const REAL& XMISS,
           SeriesRequest& Q, SERIES& D) {
  const INT& IVAR = Q.IVAR;
  const LOGICAL& LONG = Q.LONG;
  const REAL& FACTOR = Q.FACTOR;
  const REAL& EXPON = Q.EXPON;
  INT& NFIRST = Q.NFIRST;
  INT& NLAST = Q.NLAST;
  const INT& MBEG = Q.MBEG;
  INT& MEND = Q.MEND;
  Ref1<REAL> OBSD(D.OBSD);
  Ref1<REAL> TIME(D.TIME);
  INT& NDATA = D.NDATA;
  const Layout& data_layout = data_record_layout(IVAR);
  (void)LUNOUT;
  const REAL XFILL = make_xfill(XMISS);

  // Variable code check.
  if (IVAR < 1 || IVAR > 7) {
    free_write({" ***** ERROR ***** (RDDAT): VARIABLE NOT IN 1-7", " (", IVAR, ")"});
    stop();
  }
  // Month range: the last month is raised to the first, then both are checked.
  if (MEND < MBEG) MEND = MBEG;
  if (MEND > 12 || MBEG < 1) {
    free_write({" ***** ERROR ***** (RDDAT): MONTHS ARE NOT IN ", "1-", 12, " (", MBEG, MEND, ")"});
    stop();
  }
  // Narrow the year range to the station's own years.
  NFIRST = std::max(Q.NYFST, NFIRST);
  NLAST = std::min(Q.NYLST, NLAST);

  INT NYR = 0;
  NDATA = 0;
  INT IYEAR = 0;
  Vec<REAL, 12> DATIN{};
  Vec<INT, 12> IDATN{};
  for (;;) {
    // Next record: the year and the twelve monthly values.
    if (IVAR == 4) {
      read(LUNIN, data_layout,
           {IYEAR, IDATN(1), IDATN(2), IDATN(3), IDATN(4), IDATN(5), IDATN(6), IDATN(7), IDATN(8),
            IDATN(9), IDATN(10), IDATN(11), IDATN(12)});
      for (INT M = 1; M <= 12; ++M) DATIN(M) = REAL(IDATN(M));
    } else {
      read(LUNIN, data_layout,
           {IYEAR, DATIN(1), DATIN(2), DATIN(3), DATIN(4), DATIN(5), DATIN(6), DATIN(7), DATIN(8),
            DATIN(9), DATIN(10), DATIN(11), DATIN(12)});
    }
    if (IYEAR < NFIRST) continue;
    NYR = NYR + 1;

    if (LONG) {
      // All months: month M of the NYR-th accepted year at 12(NYR-1) + M; one
      // unit of TIME is one month, counted from NFIRST.
      for (INT M = 1; M <= 12; ++M) {
        INT K = 12 * (NYR - 1) + M;
        if (K > NMAX) TOOMNY(NMAX, IYEAR);
        OBSD(K) = stored_value(IVAR, LONG, FACTOR, EXPON, XFILL, DATIN(M), IYEAR, M);
        TIME(K) = REAL(XREAL(NFIRST) + XREAL(12) * (XREAL(IYEAR) - XREAL(NFIRST)) + XREAL(M - 1));
        NDATA = NDATA + 1;
      }
    } else {
      // One month: each month of the range overwrites element NYR.
      if (NYR > NMAX) TOOMNY(NMAX, IYEAR);
      for (INT M = MBEG; M <= MEND; ++M) {
        OBSD(NYR) = stored_value(IVAR, LONG, FACTOR, EXPON, XFILL, DATIN(M), IYEAR, M);
        free_write({" (RDDAT)  READING DATA:", IYEAR, NYR, M});
      }
      TIME(NYR) = REAL(IYEAR);
      NDATA = NDATA + 1;
    }

    // The record that reaches or passes NLAST is the last one stored.
    if (IYEAR >= NLAST) return;
  }
}

}  // namespace tarven
