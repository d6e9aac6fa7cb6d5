// Reading one station's data file into its observation series.
#pragma once

#include <string>
#include <string_view>

#include "base/run_stop.h"
#include "records/layout.h"
#include "tarven/kinds.h"
#include "tarven/types.h"

namespace tarven {

// The limit of each variable code at which a monthly value, as read, counts
// as missing: at or below it for PREC, SNOW and EVNT, at or above it for the
// others.
extern const Vec<REAL, 7> MISLIM;

// The smallest power that is applied; EXPON at or below it applies none.
inline constexpr REAL EXPMIN = 0.001f;

// True when variable IVAR counts a value missing at or below its limit
// (PREC, SNOW, EVNT), false when at or above it.
bool missing_at_or_below(const INT& IVAR);

// True when the monthly value DATIN of variable IVAR marks a missing observation.
LOGICAL MISSNG(const INT& IVAR, const REAL& DATIN);

// The layout of a data file record of variable IVAR: the year and twelve
// monthly values, integers for EVNT (IVAR 4), reals with one implied
// decimal otherwise.
const Layout& data_record_layout(const INT& IVAR);

// The value RDDAT stores for a monthly value DATIN that is not missing:
// FACTOR times DATIN, raised to EXPON when EXPON is above EXPMIN (in the
// all-months layout at extended precision throughout, otherwise rounded
// after each step); false, with the scaled value in VALUE, when that value
// is negative and EXPON applies (the run stops there).
bool scale_value(const LOGICAL& LONG, const REAL& FACTOR, const REAL& EXPON, const REAL& DATIN,
                 REAL& VALUE);

// The stop of RDDAT before a value would be stored past element NMAX; IYEAR
// is the year of the record that passes the limit.
struct TooManyValues : RunStop {
  INT IYEAR = 0;
};

// The report line of the stop for too many values of station IDNUM, read
// from the data file FILDAT: the run's limit LIMIT and the settings that
// lower the count.
std::string too_many_values_report(const INT& IDNUM, std::string_view FILDAT, const LOGICAL& LONG,
                                   const INT& IYEAR, const INT& LIMIT);

// The missing limit of variable IVAR (1 to 7; 0 for another code).
REAL missing_limit(INT IVAR);

// What RDDAT reads from a station's data file: the variable IVAR, the
// all-months layout LONG, the scaling FACTOR and EXPON, the station's years
// NYFST..NYLST, the years NFIRST..NLAST (narrowed in place to the station's)
// and the months MBEG..MEND (MEND raised to MBEG in place).
struct SeriesRequest {
  INT IVAR = 0;
  LOGICAL LONG = false;
  REAL FACTOR = 0;
  REAL EXPON = 0;
  INT NYFST = 0;
  INT NYLST = 0;
  INT NFIRST = 0;
  INT NLAST = 0;
  INT MBEG = 0;
  INT MEND = 0;
};

// Reads the station's years from Q.NFIRST (narrowed to Q.NYFST) up to the
// record reaching Q.NLAST (narrowed to Q.NYLST), one month or all twelve per
// record, into D.OBSD, D.TIME and D.NDATA; stops the run before a value
// would be stored past element NMAX.
void RDDAT(const INT& LUNOUT, const INT& NMAX, const INT& LUNIN, const REAL& XMISS,
           SeriesRequest& Q, SERIES& D);

}  // namespace tarven
