// Julian day numbers and the phase-reference offset of a station.
#include "analysis/time_base.h"

#include "base/run_stop.h"
#include "records/layout.h"
#include "records/units.h"

namespace tarven {

// Julian day number JD of day ID of month IM of year IY (Gregorian calendar,
// day 0 being the last day of the month before); integer quotients truncate.
void JULDATE(const INT& ID, const INT& IM, const INT& IY, INT& JD) {
  const INT T1 = 275 * IM / 9;
  const INT T2 = (IM + 9) / 12;
  const INT T3 = 7 * (IY + T2) / 4;
  const INT T4 = (IM - 9) / 7;
  const INT T5 = (IY + T4) / 100;
  const INT T6 = 3 * (T5 + 1) / 4;
  JD = 367 * IY - T3 - T6 + T1 + ID + 1721029;
}

// FAC: days from 0 January 1900 to the middle day of month MFIRST of IYEAR,
// in years of 365.25 days (in months when ITIME is 1); 0 unless IPHASE is 1.
void PHSPC(const INT& LUNOUT, const INT& IPHASE, const INT& ITIME, const INT& MFIRST,
           const INT& MLAST, const INT& IYEAR, REAL& FAC) {
  (void)LUNOUT;
  (void)MLAST;
  static const Vec<INT, 12> IDAY = {{16, 14, 16, 15, 16, 15, 16, 16, 15, 16, 15, 16}};
  static const Layout kCalled("('PHSPC SUBROUTINE CALLED')");
  write(CONSOLE, kCalled);

  if (IPHASE != 1) {
    FAC = 0.0f;
    return;
  }
  if (MFIRST < 1 || MFIRST > 12) {
    free_write({" ***** ERROR ***** (PHSPC): MONTH NOT IN 1-12", MFIRST});
    stop();
  }
  const INT IMONTH = MFIRST;
  INT JD = 0;
  JULDATE(IDAY(IMONTH), IMONTH, IYEAR, JD);
  INT JD0 = 0;
  JULDATE(0, 1, 1900, JD0);
  const XREAL Q = XREAL(JD - JD0) / 365.25L;
  FAC = static_cast<REAL>(Q);
  if (ITIME == 1) FAC = static_cast<REAL>(Q * 12.0L);
}

}  // namespace tarven
