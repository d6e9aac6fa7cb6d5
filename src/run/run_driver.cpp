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
#include "run/out_folder.h"
#include "run/parameter_file.h"
#include "run/report.h"
#include "run/run_date.h"
#include "stats/peak_list.h"
#include "tarven/types.h"

namespace tarven {
namespace {

// 32-bit integer addition that wraps around, as the run's integers do.
INT wrap_add(INT a, INT b) { return INT(std::uint32_t(a) + std::uint32_t(b)); }

// Everything the run owns, made by TARVEN for the run it drives.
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
  INT NFIRST = 0;  // the station's years: the parameter file's, narrowed by RDDAT
  INT NLAST = 0;
  double removed_share = 0;        // the share of the variance the series' preparation removed
  ExtraOutputs* extras = nullptr;  // the files asked for besides the reports
  StationLimits limits;            // the most values and frequencies of a station
};

const INT LUNHD = 10;
const INT LUNNL = 11;
const REAL XMISSC = XMISS;

// Raises the capacity of F to the frequencies of the station's grid G
// (a copy: the grid's clamping is the periodogram's), when they are within
// the limits.
void make_room(SPECTRUM& F, INT NDATA, GridSettings G, const StationLimits& limits) {
  const BandGrid grid = band_grid(G.NYEARS, NDATA, G.IBDINT, G.IBDBEG, G.IBDEND);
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

// The console line that names the station's report.
void write_output_line(const Run& R) {
  static const Layout kOutput("(' OUTPUT FILENAME IS:',2X,A12)");
  write(CONSOLE, kOutput, {outnam_file_name(R.OUTNAM)});
}

// Reads the station record and opens the station's data file and its
// report: named from variable, month and station, created new (an existing
// name leads to the operator question).
void open_station_files(Run& R) {
  static const Layout kReading("('READING INPUT DATA FILE:  ',A12)");
  const Layout& kStation = station_record_layout();
  const RUNPARMS& P = R.P;
  read(LUNHD, kStation, {R.S.IDNUM, R.S.NYFST, R.S.NYLST, R.S.LAT, R.S.LON, R.S.ELV, R.S.STNAME});
  write(CONSOLE, kReading, {P.FILDAT(R.LOC)});
  open_old(R.LUNIN, P.FILDAT(R.LOC).view());
  // The phase reference is the first month of the run.
  R.MOFST = P.MFIRST;
  R.MOLST = P.MFIRST;
  Text<12> FNAME;
  MKFNAM(P.IVAR, 2, P.MONTH, R.S.IDNUM, 3, FNAME);
  std::memcpy(R.OUTNAM.c, FNAME.c, 12);
  std::memset(R.OUTNAM.c + 12, 0, 3);
  for (;;) {
    write_output_line(R);
    const std::string report = in_out_folder(R.extras->out, outnam_file_name(R.OUTNAM));
    if (open_new(R.LUNOUT, report)) break;
    // The folder of --out was empty: the run asks nothing and overwrites nothing.
    if (!R.extras->out.empty())
      fail("the report \"" + report +
           "\" exists: two stations of the run give reports of the same name");
    existing_file_dialogue(R);
  }
}

// Reads the station's series over the parameter file's years narrowed to
// its own, then takes its selection flags, mean and standard deviation;
// returns whether its variance is too small for the periodogram.  A
// station of too many values stops the run with a report line that names
// the station, its file and the limit.
bool read_series(Run& R) {
  const RUNPARMS& P = R.P;
  SeriesRequest Q{.IVAR = P.IVAR,
                  .LONG = P.LONG,
                  .FACTOR = P.FACTOR,
                  .EXPON = P.EXPON,
                  .NYFST = R.S.NYFST,
                  .NYLST = R.S.NYLST,
                  .NFIRST = P.NFIRST,
                  .NLAST = P.NLAST,
                  .MBEG = P.MONTH,
                  .MEND = P.MONTH};
  const INT NMAXC = R.limits.values;
  try {
    RDDAT(R.LUNOUT, NMAXC, R.LUNIN, XMISSC, Q, R.D);
  } catch (const TooManyValues& s) {
    fail(too_many_values_report(R.S.IDNUM, P.FILDAT(R.LOC).view(), P.LONG, s.IYEAR, NMAXC));
  }
  R.NFIRST = Q.NFIRST;
  R.NLAST = Q.NLAST;
  free_write({"RETURNED FROM RDDAT  - CALLING MASK"});
  const StationSteps steps = station_steps(R.D, StepsTrail::run, {R.extras->preparation, R.P.LONG});
  R.removed_share = steps.prepared.removed_share;
  R.AVG(1) = steps.AVG;
  R.SD(1) = steps.SD;
  if (steps.too_small) {
    free_write({" ***** ERROR ***** (TARVEN): VARIANCE TOO             SMALL; DFT NOT EVALUATED",
                R.SD(1)});
  }
  return steps.too_small;
}

// The phase reference FAC and the fiducial point TREF (the station's
// first year, or 1900 with a phase reference), then the report's station
// header and run date.
void phase_reference(Run& R) {
  static const Layout kTref("('TREF=',F10.5,'FAC=',F10.5)");
  static const Layout kPhase("('IPHASE=',I5,'ITIME=',I5,'MOFST=',I5,'MOLST=',I5,'NFIRST=',I5)");
  RUNPARMS& P = R.P;
  PHSPC(R.LUNOUT, P.IPHASE, P.ITIME, R.MOFST, R.MOLST, R.NFIRST, R.FAC);
  free_write({"RETURNED FROM PHSPC"});
  if (P.IPHASE <= 0) {
    P.TREF = REAL(R.S.NYFST);
  } else if (P.IPHASE == 1) {
    P.TREF = 1900.0f;
  }
  write(CONSOLE, kTref, {P.TREF, R.FAC});
  write_output_line(R);
  write_station_header(R.LUNOUT, R.S);
  write_run_date(CONSOLE, R.RUNDAT);
  write_run_date(R.LUNOUT, R.RUNDAT);
  write(CONSOLE, kPhase, {P.IPHASE, P.ITIME, R.MOFST, R.MOLST, R.NFIRST});
}

// What the station gave, for its report heading and its extras; the
// spectrum is absent for a station skipped for too small a variance.  The
// full band table leaves the shown frequencies in FREQ.
StationResult station_result(const Run& R, bool analysed) {
  StationResult r{.report = outnam_file_name(R.OUTNAM),
                  .P = R.P,
                  .S = R.S,
                  .D = R.D,
                  .AVG = R.AVG(1),
                  .SD = R.SD(1),
                  .removed_share = R.removed_share};
  if (analysed) {
    r.F = &R.F;
    r.SNS = R.SNS;
    r.FAC = R.FAC;
    r.FREQ_SHOWN = R.P.FULL;
    r.NFIRST = R.NFIRST;
    r.NLAST = R.NLAST;
    r.MLABEL = R.MLABEL;
  }
  return r;
}

// The periodogram over the station's band grid (its band range the
// parameter file's), then the report: the heading with the significance
// limits, and the full band table or the peak list.
void periodogram_and_report(Run& R) {
  const RUNPARMS& P = R.P;
  SCREEN();
  GridSettings G = grid_settings(P, R.FAC, R.SNS);
  if (R.limits.frequencies > MAXFRQ) make_room(R.F, R.D.NDATA, G, R.limits);
  periodogram(PeriodWalk::fastest, R.LUNOUT, R.D, XMISSC, G, R.AVG, R.SD, R.F,
              R.limits.frequencies);
  INT MONTH2 = P.MONTH;
  SETNAM(P.IVAR, P.MONTH, MONTH2, R.MLABEL, R.VLABEL);
  write_report_heading(R.LUNOUT, station_result(R, true), R.VLABEL, P.FILDAT(R.LOC));
  if (P.FULL) {
    write_band_table(R.LUNOUT, R.F, R.SNS);
    write_output_line(R);
  } else {
    write_output_line(R);
    free_write({"CALLING FINDPK"});
    FINDPK(P.CUTOFF, R.F.RSQ, R.F.BAND, R.F.FREQ, R.SNS, R.F.NFREQ, R.F.AMP, R.F.PHA, R.F.FRATIO,
           R.LUNOUT, thread_count());
  }
}

// One station: its station record, data file and report file, the series
// with its mean and standard deviation, then (unless the variance is too
// small) the phase reference, the periodogram and the report, and the
// requested extras.
void station(Run& R) {
  open_station_files(R);
  const bool skipped = read_series(R);
  if (!skipped) {
    phase_reference(R);
    periodogram_and_report(R);
  }
  // The data file is rewound and left open; the report is closed (a report
  // that did not reach the disk whole stops the run here) and the next
  // station writes to the next unit.  The requested files come only with a
  // report written whole.
  rewind(R.LUNIN);
  close(R.LUNOUT);
  write_station_extras(*R.extras, station_result(R, !skipped));
  R.LUNOUT = wrap_add(R.LUNOUT, 1);
}

// The whole run, from the summary file and the run date to the stop.
[[noreturn]] void TARVEN(std::string_view parameter_file, ExtraOutputs& extras,
                         const StationLimits& limits) {
  Run run;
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
  check_preparation(extras, P.LONG);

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
  write_held_summary(extras);
  write_overview(extras);
  stop("END TARVEN2 PROGRAM");
}

}  // namespace

int run_main(int argc, char** argv) {
  remove_pending_files_on_interrupt();
  CommandLine c;
  const int status = read_command_line(argc, argv, c);
  if (status >= 0) return status;
  if (c.check) return run_check(c.parameter_file, c.limits, c.extras.preparation);
  if (!c.extras.out.empty()) {
    const std::string problem = out_folder_problem(c.extras.out);
    if (!problem.empty()) {
      std::fprintf(stderr, "tarven: %s\n", problem.c_str());
      return 1;
    }
  }
  try {
    TARVEN(c.parameter_file, c.extras, c.limits);
  } catch (const RunStop& s) {
    close_summary(c.extras);
    return finish(s);
  }
}

}  // namespace tarven
