#include "run/run_driver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "analysis/band_grid.h"
#include "analysis/periodogram.h"
#include "analysis/station_steps.h"
#include "analysis/time_base.h"
#include "base/new_file.h"
#include "base/run_stop.h"
#include "base/thread_count.h"
#include "base/thread_team.h"
#include "input/file_names.h"
#include "input/series_reader.h"
#include "input/variable_labels.h"
#include "records/layout.h"
#include "records/stop.h"
#include "records/units.h"
#include "run/command_line.h"
#include "run/extra_outputs.h"
#include "run/input_check.h"
#include "run/parameter_file.h"
#include "run/report.h"
#include "run/run_date.h"
#include "stats/peak_list.h"
#include "tarven/types.h"

namespace tarven {
namespace {

// 32-bit integer addition that wraps around, as the run's integers do.
INT wrap_add(INT a, INT b) { return INT(std::uint32_t(a) + std::uint32_t(b)); }

// Everything the run owns; one instance for the whole run.
struct Run {
  RUNPARMS P;
  STATION S;
  SERIES D;
  SPECTRUM F;
  Vec<REAL, 3> AVG{};
  Vec<REAL, 3> SD{};
  Text<10> RUNDAT;
  Text<15> OUTNAM;
  Text<3> ANS;
  Text<8> NEWNAM;
  Text<7> MLABEL;
  Text<4> VLABEL;
  REAL SNS = 0;
  REAL FAC = 0;
  INT LOC = 0;
  INT LUNIN = 0;
  INT LUNOUT = 0;
  INT MOFST = 0;
  INT MOLST = 0;
  ExtraOutputs* extras = nullptr;  // the files asked for besides the reports
  StationLimits limits;            // the most values and frequencies of a station
};

const INT LUNHD = 10;
const INT LUNNL = 11;
const REAL XMISSC = XMISS;

// Raises the capacity of F to the frequencies of the station's grid, when
// they are within the limits.
void make_room(SPECTRUM& F, INT NDATA, INT NYEARS, INT IBDINT, INT IBDBEG, INT IBDEND,
               const StationLimits& limits) {
  const BandGrid grid = band_grid(NYEARS, NDATA, IBDINT, IBDBEG, IBDEND);
  if (grid.NCOUNT <= limits.frequencies) F.reserve(INT(grid.NCOUNT), NDATA);
}

// The file name that OUTNAM holds: its first 12 characters.
std::string_view outnam_file_name(const Text<15>& OUTNAM) { return std::string_view(OUTNAM.c, 12); }

// The existing-file dialogue; returns when the operator gave a new name.
void existing_file_dialogue(Run& R) {
  static const Layout kAnswer("(A3)");
  static const Layout kName("(A8)");
  free_write({" ***** ERROR *****  (TARVEN):  OUTPUT FILE (", R.OUTNAM, ") EXISTS."});
  free_write({" ***** ENTER NEW FILE NAME ?? (Y or N)"});
  read(CONSOLE, kAnswer, {R.ANS});
  free_write({" ANS = ", R.ANS, "FILENAME=", R.OUTNAM});
  if (!(R.ANS == "y  " || R.ANS == "Y  ")) stop("END TARVEN2 PROGRAM");
  free_write({" NEW OUTPUT FILE NAME WITH NO EXTENDER IS:"});
  read(CONSOLE, kName, {R.NEWNAM});
  std::memcpy(R.OUTNAM.c, R.NEWNAM.c, 8);
}

// One station: its station record, data file and report file, the series
// with its mean and standard deviation, then (unless the variance is too
// small) the phase reference, the periodogram, the report heading and the
// band table or peak list, and the requested extras.
void station(Run& R) {
  static const Layout kStation(kStationLayout);
  static const Layout kReading("('READING INPUT DATA FILE:  ',A12)");
  static const Layout kOutput("(' OUTPUT FILENAME IS:',2X,A12)");
  static const Layout kTref("('TREF=',F10.5,'FAC=',F10.5)");
  static const Layout kPhase("('IPHASE=',I5,'ITIME=',I5,'MOFST=',I5,'MOLST=',I5,'NFIRST=',I5)");
  RUNPARMS& P = R.P;

  // The station's own year and band ranges, from the parameter file's.
  INT NFIRST = P.NFIRST;
  INT NLAST = P.NLAST;
  INT IBDBEG = P.IBDBEG;
  INT IBDEND = P.IBDEND;

  read(LUNHD, kStation, {R.S.IDNUM, R.S.NYFST, R.S.NYLST, R.S.LAT, R.S.LON, R.S.ELV, R.S.STNAME});
  write(CONSOLE, kReading, {P.FILDAT(R.LOC)});
  open_old(R.LUNIN, P.FILDAT(R.LOC).view());
  // The phase reference is the first month of the run.
  R.MOFST = P.MFIRST;
  R.MOLST = P.MFIRST;
  // The report: named from variable, month and station, created new (an
  // existing name leads to the operator question).
  Text<12> FNAME;
  MKFNAM(P.IVAR, 2, P.MONTH, R.S.IDNUM, 3, FNAME);
  std::memcpy(R.OUTNAM.c, FNAME.c, 12);
  std::memset(R.OUTNAM.c + 12, 0, 3);
  for (;;) {
    write(CONSOLE, kOutput, {outnam_file_name(R.OUTNAM)});
    if (open_new(R.LUNOUT, outnam_file_name(R.OUTNAM))) break;
    existing_file_dialogue(R);
  }

  // The series, its selection flags, mean and standard deviation.
  SERIES& D = R.D;
  // A station of too many values stops the run with a report line that
  // names the station, its file and the limit.
  const INT NMAXC = R.limits.values;
  try {
    RDDAT(R.LUNOUT, NMAXC, P.IVAR, R.LUNIN, P.LONG, XMISSC, P.FACTOR, P.EXPON, R.S.NYFST, R.S.NYLST,
          NFIRST, NLAST, P.MONTH, P.MONTH, D.OBSD, D.TIME, D.NDATA);
  } catch (const TooManyValues& s) {
    fail(too_many_values_report(R.S.IDNUM, P.FILDAT(R.LOC).view(), P.LONG, s.IYEAR, NMAXC));
  }
  free_write({"RETURNED FROM RDDAT  - CALLING MASK"});
  const StationSteps steps = station_steps(D, StepsTrail::run);
  R.AVG(1) = steps.AVG;
  R.SD(1) = steps.SD;

  // A station of (nearly) constant values is skipped with a message.
  const bool skipped = steps.too_small;
  if (skipped) {
    free_write({" ***** ERROR ***** (TARVEN): VARIANCE TOO             SMALL; DFT NOT EVALUATED",
                R.SD(1)});
  } else {
    PHSPC(R.LUNOUT, P.IPHASE, P.ITIME, R.MOFST, R.MOLST, NFIRST, R.FAC);
    free_write({"RETURNED FROM PHSPC"});
    // The fiducial point: the station's first year, or 1900 with a phase
    // reference.
    if (P.IPHASE <= 0) {
      P.TREF = REAL(R.S.NYFST);
    } else if (P.IPHASE == 1) {
      P.TREF = 1900.0f;
    }
    write(CONSOLE, kTref, {P.TREF, R.FAC});
    write(CONSOLE, kOutput, {outnam_file_name(R.OUTNAM)});
    write_station_header(R.LUNOUT, R.S);
    write_run_date(CONSOLE, R.RUNDAT);
    write_run_date(R.LUNOUT, R.RUNDAT);
    write(CONSOLE, kPhase, {P.IPHASE, P.ITIME, R.MOFST, R.MOLST, NFIRST});
    // The periodogram over the band grid.
    SCREEN();
    SPECTRUM& F = R.F;
    if (R.limits.frequencies > MAXFRQ)
      make_room(F, D.NDATA, P.NYEARS, P.IBDINT, IBDBEG, IBDEND, R.limits);
    periodogram(PeriodWalk::fastest, R.LUNOUT, D.OBSD, XMISSC, D.MASK, D.TIME, D.NDATA, D.NSEL,
                P.NYEARS, R.FAC, P.TREF, P.IBDINT, IBDBEG, IBDEND, R.SNS, R.AVG, R.SD, F.BAND,
                F.FREQ, F.AMP, F.PHA, F.RSQ, F.FRATIO, F.WORK, F.NFREQ, R.limits.frequencies);
    // The report: heading with the significance limits, then the full band
    // table or the peak list.
    INT MONTH2 = P.MONTH;
    SETNAM(P.IVAR, P.MONTH, MONTH2, R.MLABEL, R.VLABEL);
    write_report_heading(R.LUNOUT, R.S, P, NFIRST, NLAST, D, R.MLABEL, R.VLABEL, F.NFREQ,
                         P.FILDAT(R.LOC), R.AVG(1), R.SD(1));
    if (P.FULL) {
      write_band_table(R.LUNOUT, F, R.SNS);
      write(CONSOLE, kOutput, {outnam_file_name(R.OUTNAM)});
    } else {
      write(CONSOLE, kOutput, {outnam_file_name(R.OUTNAM)});
      free_write({"CALLING FINDPK"});
      FINDPK(P.CUTOFF, F.RSQ, F.BAND, F.FREQ, R.SNS, F.NFREQ, F.AMP, F.PHA, F.FRATIO, R.LUNOUT,
             thread_count());
    }
  }

  // The data file is rewound and left open; the report is closed (a report
  // that did not reach the disk whole stops the run here) and the next
  // station writes to the next unit.
  rewind(R.LUNIN);
  close(R.LUNOUT);
  // The requested files come only with a report written whole; the full
  // band table has left the shown frequencies in FREQ.
  if (!skipped) {
    write_station_extras(*R.extras, {.report = outnam_file_name(R.OUTNAM),
                                     .P = P,
                                     .S = R.S,
                                     .D = D,
                                     .F = &R.F,
                                     .SNS = R.SNS,
                                     .FAC = R.FAC,
                                     .FREQ_SHOWN = P.FULL,
                                     .NFIRST = NFIRST,
                                     .NLAST = NLAST,
                                     .MLABEL = R.MLABEL,
                                     .AVG = R.AVG(1),
                                     .SD = R.SD(1)});
  } else {
    write_station_extras(*R.extras, {.report = outnam_file_name(R.OUTNAM),
                                     .P = P,
                                     .S = R.S,
                                     .D = D,
                                     .AVG = R.AVG(1),
                                     .SD = R.SD(1)});
  }
  R.LUNOUT = wrap_add(R.LUNOUT, 1);
}

// The whole run, from the summary file and the run date to the stop.
[[noreturn]] void TARVEN(std::string_view parameter_file, ExtraOutputs& extras,
                         const StationLimits& limits) {
  static Run run;
  Run& R = run;
  RUNPARMS& P = R.P;
  R.extras = &extras;
  R.limits = limits;
  // The helper threads of the periodogram and the report come into being
  // while the parameter file and the first station are read.
  start_thread_team(thread_count() - 1);
  if (limits.values > NMAX) {
    R.D = SERIES(limits.values);
    R.F.reserve(MAXFRQ, limits.values);
  }
  if (!extras.summary.empty()) check_summary_names(extras);

  GETDATE(R.RUNDAT);
  open_old(LUNNL, parameter_file);
  read_parameters(LUNNL, P);

  R.LUNIN = LUNNL + 1;
  R.LUNOUT = wrap_add(R.LUNIN, P.NSTA);
  R.SNS = REAL(XREAL(P.NS) / XREAL(P.NQ));

  if (R.LUNOUT < 2 || R.LUNIN < 2) {
    free_write({" ***** ERROR ***** (TARVEN): LUNIN OR LUNOUT <2", R.LUNIN, R.LUNOUT});
    stop();
  }
  if (P.NSTA <= 0) {
    free_write({" ***** ERROR *****  (TARVEN): ", " NO STATIONS SPECIFIED"});
    stop();
  }
  if (P.NSTA > MAXSTA) {
    free_write({" ***** ERROR ***** (TARVEN): MORE THAN 350 STATIONS", P.NSTA});
    stop();
  }
  if (P.NYEARS == 0 || P.NQ == 0) {
    free_write({" ***** ERROR ***** (TARVEN): NQ OR NYEARS =0", P.NQ, P.NYEARS});
    stop();
  }
  if (P.SAME && (P.MONTH > P.MLAST || P.MONTH < P.MFIRST)) {
    free_write({" ***** ERROR *****  (TARVEN): INITIAL ", "MONTH (", P.MONTH,
                ") OUTSIDE BOUNDS:", P.MFIRST, P.MLAST});
    stop();
  }
  if (P.IBDINT <= 0) {
    free_write({" ***** WARNING ***** (TARVEN):", "IBINT MUST BE > 0", P.IBDINT});
  }
  open_old(LUNHD, P.FILHDR.view());
  R.LOC = 0;

  for (;;) {
    // A pass over the stations; a further month's pass starts at the first
    // station's header record, without the scrolling block.
    bool further = R.LOC != 0;
    R.LOC = 0;
    R.LUNIN = LUNNL + 1;
    for (;;) {
      ++R.LOC;
      if (!further || R.LOC > 1) SCREEN();
      station(R);
      if (R.LOC >= P.NSTA) break;
      R.LUNIN = R.LUNIN + 1;
    }
    // A SAME run repeats the pass for the following months up to MLAST.
    if (!P.SAME) break;
    rewind(LUNHD);
    P.MONTH = wrap_add(P.MONTH, 1);
    if (P.MONTH > P.MLAST) break;
  }
  write_overview(extras);
  stop("END TARVEN2 PROGRAM");
}

}  // namespace

int run_main(int argc, char** argv) {
  remove_pending_files_on_interrupt();
  CommandLine c;
  const int status = read_command_line(argc, argv, c);
  if (status >= 0) return status;
  if (c.check) return run_check(c.parameter_file, c.limits);
  try {
    TARVEN(c.parameter_file, c.extras, c.limits);
  } catch (const RunStop& s) {
    close_summary(c.extras);
    return finish(s);
  }
}

}  // namespace tarven
