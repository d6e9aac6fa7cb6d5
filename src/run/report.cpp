#include "run/report.h"

#include "base/thread_count.h"
#include "records/layout.h"
#include "records/record_rows.h"
#include "records/units.h"
#include "stats/significance.h"

namespace tarven {

const char* const kStationLayout = "(I8,2(5X,I4),2(1X,F8.1),F7.0,A18)";

const Layout& station_record_layout() {
  static const Layout kStation(kStationLayout);
  return kStation;
}

void write_station_header(const INT& LUNOUT, const STATION& S) {
  static const Layout kHeader(kStationLayout);
  write(LUNOUT, kHeader, {S.IDNUM, S.NYFST, S.NYLST, S.LAT, S.LON, S.ELV, S.STNAME});
}

void write_run_date(const INT& unit, const Text<10>& RUNDAT) {
  static const Layout kDate("('RUN DATE: ',1X,A10)");
  write(unit, kDate, {RUNDAT});
}

void write_report_heading(const INT& LUNOUT, const StationResult& r, const Text<4>& VLABEL,
                          const Text<12>& FILDAT) {
  static const Layout kTitle(
      "('\" DFT FOR \"',I7,'\"',A18,'\"',1X,'\"LAT =\"',F8.1,1X,'\"LON =\"',F8.1,1X,"
      "'\"ELV =\"',F7.0,/,4X,'\"',A5,A9,'\"',A8,'\"(S)\"',I5,'-',I4,'  (',I3,"
      "' NON-MISSING ',A4,I3,' MISSING ',A4,')\"')");
  static const Layout kFiducial("('\"FIDUCIAL POINT=\"',F11.1,'\" NO. OF FREQ. EVALUATED=\"',I5)");
  static const Layout kUnits("('\"TIME UNITS ARE=',A8,'DATA SOURCE FILE IS  ',A12,'\"')");
  static const Layout kMean(
      "('\"MEAN = \"',G14.8,5X,'\"SD = \"',G14.8,3X,'\"',A8,'\"',//,"
      "9X,'\"BAND\"',3X,'\"FREQUENCY\"',3X,'\"PERIOD\"',4X,'\"R-SQUARE\"',3X,"
      "'\"AMPLITUDE\"',5X,'\"PHASE\"',5X,'\"F-RATIO\"',/,"
      "18X,'[1/',A4,']',8X,'[',A4,']',17X,'[',A8,']',/,"
      "10X,'----    ---------',5X,'--------',5X,'--------',4X,'---------',7X,'-----',7X,"
      "'-------')");

  const STATION& S = r.S;
  const RUNPARMS& P = r.P;
  const SERIES& D = r.D;
  INT missing = D.NDATA - D.NSEL;
  write(LUNOUT, kTitle,
        {S.IDNUM, S.STNAME, S.LAT, S.LON, S.ELV, r.MLABEL, VLABEL, P.VTIME, r.NFIRST, r.NLAST,
         D.NSEL, P.VTIME, missing, P.VTIME});
  write(LUNOUT, kFiducial, {P.TREF, r.F->NFREQ});
  write(LUNOUT, kUnits, {P.VTIME, FILDAT});
  FISHHD(LUNOUT, D.NDATA);
  write(LUNOUT, kMean, {r.AVG, r.SD, P.VUNITS, P.VTIME, P.VTIME, P.VUNITS});
}

void write_band_table(const INT& LUNOUT, SPECTRUM& F, const REAL& SNS) {
  static const Layout kRow("(F14.4,2F13.7,4(F13.5))");
  write_rows(LUNOUT, F.NFREQ, thread_count(), [&F, &SNS](INT k, RecordBlock& rows) {
    F.FREQ(k) = REAL(XREAL(F.FREQ(k)) * XREAL(SNS));
    REAL PER = REAL(XREAL(1) / XREAL(F.FREQ(k)));
    rows.add(kRow, {F.BAND(k), F.FREQ(k), PER, F.RSQ(k), F.AMP(k), F.PHA(k), F.FRATIO(k)});
  });
}

}  // namespace tarven
