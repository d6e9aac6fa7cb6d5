// The harmonic periodogram over the band grid.
//
// Two ways of evaluating the frequencies give the same bits.  The literal
// walk follows the steps frequency by frequency: console line, cosine and
// sine series, three GETCOR calls, fit.  The station walk, taken whenever
// it provably gives the same results, does once per station what every
// frequency would redo identically, and spreads the frequencies over
// threads:
// - The screening, flags, mean AVG(1) and standard deviation SD(1) of the
//   observations are the same at every frequency: the cosine and sine
//   series never reach XMISS (|value| <= 1 < XMISS), so a pair is screened
//   exactly where the observation is not below XMISS, and the flags come
//   out true exactly at the other observations.
// - Per frequency, only the valid observations are visited, two
//   frequencies side by side; the two means are summed while the series are
//   built (in REAL arithmetic, which gives the same sums, see
//   evaluate_frequencies), and the two standard deviations and three cross
//   sums in one pass, each with GETSD's and GETCOR's own expression, the
//   rounding after every addition and the index order, so each sum is the
//   same value.
// - Cosine and sine come from fast_trig, which gives the bits of the long
//   double functions rounded to REAL.
// - The console lines depend only on the grid; they are written in order
//   by the calling thread.  The lasting values (AVG, SD, MASK, WORK, OBSD)
//   are those of the last frequency, as the literal walk leaves them.
// The literal walk serves the stations where the station walk's
// preconditions fail (too few valid observations, where the run stops at
// the first frequency; non-finite or huge values; an XMISS not above 1; no
// frequency at all).
#include "analysis/periodogram.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <limits>
#include <thread>

#include "analysis/correlation.h"
#include "analysis/fast_trig.h"
#include "analysis/nyquist.h"
#include "analysis/thread_count.h"
#include "input/observation_mask.h"
#include "layout/record_layout.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"

namespace tarven {

namespace {

// 2*pi rounded to the nearest 32-bit float.
constexpr REAL TWOPI = 6.2831854820251465f;
const XREAL TP = XREAL(TWOPI);

// Largest observation magnitude the station walk takes: no sum of products
// of the walk can then overflow a REAL.
constexpr REAL BIGOBS = 1.0e30f;

// Most threads one call starts; frequencies handed out per grab.
constexpr INT MAXTHR = 256;
constexpr INT CHUNK = 8;

// Four-quadrant arctangent of Y/X in (-pi, pi] that treats a zero argument
// as +0 whatever its sign: two zeros give 0, a zero Y with X < 0 gives +pi.
XREAL ATAN2(XREAL Y, XREAL X) {
  if (Y == 0.0L) Y = 0.0L;
  if (X == 0.0L) X = 0.0L;
  return std::atan2(Y, X);
}


// Walks the band grid in rising frequency and hands every frequency's IBAND,
// IBD and working FAC to EVAL, the working FAC set to 0 from the Nyquist
// band on.
template <class Fn>
void walk_grid(INT IBDBEG, INT IBDEND, INT IBDINT, INT NBANDS, LOGICAL ODD, REAL FAC, Fn&& EVAL) {
  REAL FACW = FAC;
  LOGICAL NOFAC = false;
  for (INT IBAND = IBDBEG; IBAND <= IBDEND; ++IBAND) {
    for (INT IBD = 1; IBD <= IBDINT; ++IBD) {
      if (IBD > 1 && IBAND == IBDEND) break;
      if (IBD == 1 && IBAND == 0) continue;
      if (!ODD && IBAND == NBANDS) {
        FACW = 0.0f;
        NOFAC = true;
      }
      EVAL(IBAND, IBD, FACW, NOFAC);
    }
  }
}

// Steps 1 to 3 of one frequency: the next index NFREQ, its FREQ and BAND.
void start_frequency(INT IBAND, INT IBD, INT IBDINT, INT NDIV, INT NDATA, INT& NFREQ,
                     Ref1<REAL> FREQ, Ref1<REAL> BAND) {
  NFREQ = NFREQ + 1;
  const INT IFREQ = NFREQ;
  FREQ(IFREQ) = static_cast<REAL>((XREAL(IBD - 1) / XREAL(IBDINT) + XREAL(IBAND)) / XREAL(NDIV));
  BAND(IFREQ) = static_cast<REAL>(XREAL(NDATA) * XREAL(FREQ(IFREQ)));
}

// Step 4: the console line of one frequency: band, period and frequency.
void write_line(REAL BAND, REAL FREQ) {
  static const Layout kLine("(3(F13.5,1X))");
  const REAL PER = static_cast<REAL>(1.0L / XREAL(FREQ));
  write(CONSOLE, kLine, {BAND, PER, FREQ});
}

// Steps 7 to 13: R-square, amplitude, phase and F-ratio of the cosine-plus-
// sine term from the correlations C and the standard deviations SD.
void fit_term(const Vec<REAL, 3>& C, const Vec<REAL, 3>& SD, REAL FNSEL3, REAL& RSQ, REAL& AMP,
              REAL& PHA, REAL& FRATIO) {
  const XREAL C1 = C(1), C2 = C(2), C3 = C(3);
  const XREAL DENX = 1.0L - C3 * C3;
  const REAL DEN = static_cast<REAL>(DENX);
  const XREAL CAPAX = -((C3 * C2 - C1) * XREAL(SD(1))) / (DENX * XREAL(SD(2)));
  const REAL CAPA = static_cast<REAL>(CAPAX);
  const XREAL CAPBX = ((C3 * C1 - C2) * XREAL(SD(1))) / (XREAL(DEN) * XREAL(SD(3)));
  const REAL CAPB = static_cast<REAL>(CAPBX);
  RSQ = static_cast<REAL>(-(((2.0L * C1) * C2) * C3 - (C1 * C1 + C2 * C2)) / XREAL(DEN));
  const REAL SUMSQ = static_cast<REAL>(CAPAX * CAPAX + CAPBX * CAPBX);
  AMP = static_cast<REAL>(std::sqrt(XREAL(SUMSQ)));
  PHA = static_cast<REAL>(ATAN2(XREAL(CAPB), XREAL(CAPA)) / TP);
  FRATIO = static_cast<REAL>((XREAL(RSQ) * XREAL(FNSEL3)) / ((1.0L - XREAL(RSQ)) * 2.0L));
}

// What the station walk computes once per station.
struct StationTerms {
  INT NDATA = 0;
  INT NVALID = 0;
  INT NOFAC = 0;   // first frequency whose working FAC is 0 (NFREQ + 1 if none)
  REAL AVG1 = 0.0f;
  REAL SD1 = 0.0f;
  REAL FNSEL3 = 0.0f;
  REAL XFILL = 0.0f;
  std::array<INT, NMAX> IDX;   // positions of the valid observations, rising
  std::array<REAL, NMAX> OBS;  // their values
  // (TIME - TREF) + working FAC of every valid observation, as the exact
  // double pair UH + UL of the extended value; [0] with FAC, [1] with 0.
  std::array<double, NMAX> UH[2];
  std::array<double, NMAX> UL[2];
};

// The series and statistics of one frequency.
struct FrequencyTerms {
  REAL AVG2 = 0.0f, AVG3 = 0.0f, SD2 = 0.0f, SD3 = 0.0f;
  Vec<REAL, 3> C = {{0.0f, 0.0f, 0.0f}};
  // Cosine and sine series at the valid observations, interleaved: CS[2K]
  // the cosine, CS[2K + 1] the sine at the K-th valid observation.
  alignas(16) std::array<REAL, 2 * NMAX> CS;
};

// The once-per-station part: screens OBSD, sets MASK, AVG(1) and SD(1) as
// the first GETCOR call does, and fills T.
void prepare_station(Ref1<REAL> OBSD, REAL XMISS, Ref1<LOGICAL> MASK, Ref1<REAL> TIME,
                     INT NDATA, INT NSEL, REAL FAC, REAL TREF, Ref1<REAL> AVG, Ref1<REAL> SD,
                     StationTerms& T) {
  static const LOGICAL USEMSK = true;
  T.NDATA = NDATA;
  T.XFILL = make_xfill(XMISS);
  for (INT I = 1; I <= NDATA; ++I) {
    if (OBSD(I) >= XMISS) OBSD(I) = T.XFILL;
  }
  INT NCOUNT = 0;
  GETMSK(OBSD, NDATA, XMISS, USEMSK, MASK, NCOUNT);
  GETMN(OBSD, MASK, NDATA, USEMSK, AVG(1));
  GETSD(OBSD, MASK, NDATA, USEMSK, AVG(1), SD(1));
  T.AVG1 = AVG(1);
  T.SD1 = SD(1);
  T.FNSEL3 = static_cast<REAL>(NSEL - 3);
  const REAL FACW[2] = {FAC, 0.0f};
  T.NVALID = 0;
  for (INT I = 1; I <= NDATA; ++I) {
    if (!MASK(I)) continue;
    const INT K = T.NVALID;
    T.IDX[K] = I;
    T.OBS[K] = OBSD(I);
    for (int W = 0; W < 2; ++W) {
      const XREAL U = (XREAL(TIME(I)) - XREAL(TREF)) + XREAL(FACW[W]);
      fast_trig::split(U, T.UH[W][K], T.UL[W][K]);
    }
    T.NVALID = K + 1;
  }
}

// NF frequencies of the station walk side by side (IFREQ and the NF - 1
// after it): the cosine and sine series at the valid observations with
// their means, then their standard deviations and the three correlations,
// each sum as GETMN, GETSD and GETCOR form it.
//
// The means are summed in REAL arithmetic: GETMN's step stores the sum of
// two REALs formed with a 64-bit significand, and rounding an exact sum or
// quotient of two 24-bit numbers first to 64 and then to 24 bits gives the
// same as rounding it once to 24 bits, since 64 >= 2*24 + 2 (Figueroa, "When
// is double rounding innocuous?", 1995); so the REAL sum and the REAL
// quotient by the count (exact as a REAL) are the same values.  The other
// sums keep GETSD's and GETCOR's extended expressions, whose operands are
// not all REALs.
template <int NF>
void evaluate_frequencies(const StationTerms& T, INT IFREQ, Ref1<REAL> FREQ,
                          FrequencyTerms* const* R) {
  const INT NV = T.NVALID;
  const double* UH[NF];
  const double* UL[NF];
  XREAL XF[NF];
  for (int J = 0; J < NF; ++J) {
    const int W = IFREQ + J >= T.NOFAC ? 1 : 0;
    UH[J] = T.UH[W].data();
    UL[J] = T.UL[W].data();
    XF[J] = XREAL(FREQ(IFREQ + J));
  }

  // Step 5, BLOCK observations at a time: the extended angles with their
  // double parts and REAL values, then the shortcut, then the long double
  // functions for the lanes it leaves open; with the means of GETMN.
  constexpr INT BLOCK = 128;
  alignas(16) double XA[NF][2 * BLOCK];
  double XL[NF][BLOCK];
  int OPEN[2 * BLOCK];
  REAL AVG2[NF], AVG3[NF];
  for (int J = 0; J < NF; ++J) AVG2[J] = AVG3[J] = 0.0f;
  for (INT K0 = 0; K0 < NV; K0 += BLOCK) {
    const INT NB = NV - K0 < BLOCK ? NV - K0 : BLOCK;
    for (INT K = 0; K < NB; ++K) {
#pragma GCC unroll 4
      for (int J = 0; J < NF; ++J) {
        const XREAL ARGX = (XREAL(UH[J][K0 + K]) + XREAL(UL[J][K0 + K])) * XF[J] * TP;
        const REAL ARG = static_cast<REAL>(ARGX);
        fast_trig::split(ARGX, XA[J][2 * K], XL[J][K]);
        XA[J][2 * K + 1] = double(ARG);
      }
    }
    for (int J = 0; J < NF; ++J) {
      REAL* CS = &R[J]->CS[2 * K0];
      const int NOPEN = fast_trig::cos_sin_series(NB, XA[J], XL[J], CS, OPEN);
      for (int L = 0; L < NOPEN; ++L) {
        const INT K = K0 + OPEN[L] / 2;
        const XREAL ARGX = (XREAL(UH[J][K]) + XREAL(UL[J][K])) * XF[J] * TP;
        const REAL ARG = static_cast<REAL>(ARGX);
        CS[OPEN[L]] = OPEN[L] % 2 == 0 ? fast_trig::cos_fallback(ARGX) : fast_trig::sin_fallback(ARG);
      }
      for (INT K = 0; K < 2 * NB; K += 2) {
        AVG2[J] = CS[K] + AVG2[J];
        AVG3[J] = CS[K + 1] + AVG3[J];
      }
    }
  }
  const REAL RNV = static_cast<REAL>(NV);
  for (int J = 0; J < NF; ++J) {
    AVG2[J] = AVG2[J] / RNV;
    AVG3[J] = AVG3[J] / RNV;
  }

  // The sums of GETSD and GETCOR.
  REAL SD2[NF], SD3[NF], CORR1[NF], CORR2[NF], CORR3[NF];
  for (int J = 0; J < NF; ++J) SD2[J] = SD3[J] = CORR1[J] = CORR2[J] = CORR3[J] = 0.0f;
  const REAL AVG1 = T.AVG1;
  for (INT K = 0; K < NV; ++K) {
    const XREAL DO = XREAL(T.OBS[K]) - XREAL(AVG1);
#pragma GCC unroll 4
    for (int J = 0; J < NF; ++J) {
      const XREAL DC = XREAL(R[J]->CS[2 * K]) - XREAL(AVG2[J]);
      const XREAL DS = XREAL(R[J]->CS[2 * K + 1]) - XREAL(AVG3[J]);
      SD2[J] = static_cast<REAL>(DC * DC + XREAL(SD2[J]));
      SD3[J] = static_cast<REAL>(DS * DS + XREAL(SD3[J]));
      CORR1[J] = static_cast<REAL>(DC * DO + XREAL(CORR1[J]));
      CORR2[J] = static_cast<REAL>(DS * DO + XREAL(CORR2[J]));
      CORR3[J] = static_cast<REAL>(DS * DC + XREAL(CORR3[J]));
    }
  }

  // GETSD's last steps, then the final steps of GETCOR: observations-
  // cosine, observations-sine, cosine-sine.
  const XREAL N = XREAL(NV);
  for (int J = 0; J < NF; ++J) {
    const REAL VAR2 = static_cast<REAL>(XREAL(SD2[J]) / N);
    const REAL VAR3 = static_cast<REAL>(XREAL(SD3[J]) / N);
    const REAL S2 = static_cast<REAL>(std::sqrt(XREAL(VAR2)));
    const REAL S3 = static_cast<REAL>(std::sqrt(XREAL(VAR3)));
    R[J]->C(1) = static_cast<REAL>(((XREAL(CORR1[J]) / XREAL(T.SD1)) / XREAL(S2)) / N);
    R[J]->C(2) = static_cast<REAL>(((XREAL(CORR2[J]) / XREAL(T.SD1)) / XREAL(S3)) / N);
    R[J]->C(3) = static_cast<REAL>(((XREAL(CORR3[J]) / XREAL(S2)) / XREAL(S3)) / N);
    R[J]->AVG2 = AVG2[J];
    R[J]->AVG3 = AVG3[J];
    R[J]->SD2 = S2;
    R[J]->SD3 = S3;
  }
}

// The frequencies of the station walk handed out to the threads, and the
// arrays they fill.
struct SharedWalk {
  const StationTerms* T;
  INT NFREQ;
  Ref1<REAL> FREQ, AMP, PHA, RSQ, FRATIO, WORK;
  std::atomic<INT> NEXT{1};
  FrequencyTerms* LAST;  // receives the last frequency's terms
};

// Evaluates and fits NF frequencies from IFREQ on, and leaves WORK and the
// last frequency's terms as the literal walk would.
template <int NF>
void evaluate_some(SharedWalk& S, INT IFREQ, FrequencyTerms* const* R) {
  const StationTerms& T = *S.T;
  evaluate_frequencies<NF>(T, IFREQ, S.FREQ, R);
  for (int J = 0; J < NF; ++J) {
    const INT IF = IFREQ + J;
    const Vec<REAL, 3> SDV = {{T.SD1, R[J]->SD2, R[J]->SD3}};
    fit_term(R[J]->C, SDV, T.FNSEL3, S.RSQ(IF), S.AMP(IF), S.PHA(IF), S.FRATIO(IF));
    if (IF == S.NFREQ) {
      const INT N = T.NDATA;
      for (INT I = 1; I <= 2 * N; ++I) S.WORK(I) = T.XFILL;
      for (INT K = 0; K < T.NVALID; ++K) {
        S.WORK(T.IDX[K]) = R[J]->CS[2 * K];
        S.WORK(N + T.IDX[K]) = R[J]->CS[2 * K + 1];
      }
      *S.LAST = *R[J];
    }
  }
}

// Evaluates and fits the frequencies FIRST to LAST, two at a time.
void evaluate_range(SharedWalk& S, INT FIRST, INT LAST, FrequencyTerms* const* R) {
  INT IFREQ = FIRST;
  for (; IFREQ + 1 <= LAST; IFREQ += 2) evaluate_some<2>(S, IFREQ, R);
  if (IFREQ <= LAST) evaluate_some<1>(S, IFREQ, R);
}

// Takes frequencies from the shared walk, CHUNK at a time, until none is
// left.
void work_through(SharedWalk& S) {
  FrequencyTerms R0, R1;
  FrequencyTerms* const R[2] = {&R0, &R1};
  for (;;) {
    const INT FIRST = S.NEXT.fetch_add(CHUNK);
    if (FIRST > S.NFREQ) return;
    const INT LAST = FIRST + CHUNK - 1 < S.NFREQ ? FIRST + CHUNK - 1 : S.NFREQ;
    evaluate_range(S, FIRST, LAST, R);
  }
}

}  // namespace

// The number of frequencies of the grid walk over bands IBDBEG..IBDEND with
// IBDINT frequencies per band: the last band gives one, band 0 one fewer.
std::int64_t grid_count(INT IBDBEG, INT IBDEND, INT IBDINT) {
  if (IBDINT <= 0 || IBDBEG > IBDEND) return 0;
  std::int64_t n = (std::int64_t(IBDEND) - std::int64_t(IBDBEG)) * std::int64_t(IBDINT) + 1;
  if (IBDBEG <= 0 && 0 <= IBDEND) n = n - 1;
  return n;
}

// Whether the station walk gives the literal walk's results for this
// station: at least one frequency, 2 to NMAX entries, XMISS finite and above
// 1 with XFILL above it, finite TREF and FAC, at least two observations below
// XMISS, and every such observation finite, not above BIGOBS in magnitude,
// at a finite TIME.
LOGICAL station_walk_applies(Ref1<REAL> OBSD, REAL XMISS, Ref1<REAL> TIME, INT NDATA, REAL FAC,
                             REAL TREF, INT NFREQ) {
  if (NFREQ < 1 || NDATA < 2 || NDATA > NMAX) return false;
  const REAL XFILL = make_xfill(XMISS);
  if (!std::isfinite(XMISS) || !(XMISS > 1.0f) || !std::isfinite(XFILL) || !(XFILL > XMISS))
    return false;
  if (!std::isfinite(TREF) || !std::isfinite(FAC)) return false;
  INT NVALID = 0;
  for (INT I = 1; I <= NDATA; ++I) {
    if (OBSD(I) >= XMISS) continue;
    if (!std::isfinite(OBSD(I)) || std::fabs(OBSD(I)) > BIGOBS || !std::isfinite(TIME(I)))
      return false;
    NVALID = NVALID + 1;
  }
  return NVALID >= 2;
}

// The number of threads the station walk uses for NFREQ frequencies over
// NVALID valid observations when NTHR threads are allowed: at most one per
// 20000 products of a frequency and an observation, one per CHUNK
// frequencies, and MAXTHR.
INT station_walk_threads(INT NTHR, INT NFREQ, INT NVALID) {
  const std::int64_t NBYWORK = (std::int64_t(NFREQ) * std::int64_t(NVALID)) / 20000 + 1;
  const std::int64_t NBYCHUNK = (std::int64_t(NFREQ) + CHUNK - 1) / CHUNK;
  std::int64_t N = NTHR;
  if (N > NBYWORK) N = NBYWORK;
  if (N > NBYCHUNK) N = NBYCHUNK;
  if (N > MAXTHR) N = MAXTHR;
  return N < 1 ? 1 : static_cast<INT>(N);
}

// Fits the observations to one cosine-plus-sine term at every frequency
// (IBAND + (IBD-1)/IBDINT)/D of the clamped band grid and stores BAND, FREQ,
// RSQ, AMP, PHA and FRATIO per frequency, the Nyquist band by a one-term fit;
// stops the run when the grid holds more than 12000 frequencies.
void PERIOD(const INT& LUNOUT, Ref1<REAL> OBSD, const REAL& XMISS, Ref1<LOGICAL> MASK,
            Ref1<REAL> TIME, const INT& NDATA, const INT& NSEL, const INT& NYEARS,
            const REAL& FAC, const REAL& TREF, const INT& IBDINT, INT& IBDBEG, INT& IBDEND,
            const REAL& SNS, Ref1<REAL> AVG, Ref1<REAL> SD, Ref1<REAL> BAND, Ref1<REAL> FREQ,
            Ref1<REAL> AMP, Ref1<REAL> PHA, Ref1<REAL> RSQ, Ref1<REAL> FRATIO, Ref1<REAL> WORK,
            INT& NFREQ) {
  (void)LUNOUT;
  (void)SNS;
  static const LOGICAL USEMSK = true;

  // Set-up: base period, band range, working values.
  NFREQ = 0;
  INT NBANDS = 0;
  LOGICAL ODD = false;
  INT NDIV = 0;
  if (NYEARS > 0) {
    NBANDS = NYEARS / 2;
    ODD = (NYEARS % 2) != 0;
    NDIV = NYEARS;
  } else {
    NBANDS = NDATA / 2;
    ODD = (NDATA % 2) != 0;
    NDIV = NDATA;
  }
  if (IBDEND > NBANDS) IBDEND = NBANDS;
  if (IBDBEG < 0) IBDBEG = 0;
  if (IBDBEG > IBDEND) IBDBEG = IBDEND;

  const std::int64_t NCOUNT = grid_count(IBDBEG, IBDEND, IBDINT);
  if (NCOUNT > 12000) {
    const INT NSHOW = NCOUNT > std::numeric_limits<INT>::max() ? std::numeric_limits<INT>::max()
                                                                : static_cast<INT>(NCOUNT);
    free_write({" ***** ERROR ***** (PERIOD): MORE THAN 12000 FREQUENCIES", NSHOW});
    stop();
  }
  const REAL FNSEL3 = static_cast<REAL>(NSEL - 3);
  Vec<REAL, 3> C = {{0.0f, 0.0f, 0.0f}};

  if (!station_walk_applies(OBSD, XMISS, TIME, NDATA, FAC, TREF, static_cast<INT>(NCOUNT))) {
    // Literal walk: every frequency by its steps.
    Ref1<REAL> WCOS(&WORK(1));
    Ref1<REAL> WSIN(&WORK(NDATA + 1));
    walk_grid(IBDBEG, IBDEND, IBDINT, NBANDS, ODD, FAC,
              [&](INT IBAND, INT IBD, REAL FACW, LOGICAL) {
                start_frequency(IBAND, IBD, IBDINT, NDIV, NDATA, NFREQ, FREQ, BAND);
                const INT IFREQ = NFREQ;
                write_line(BAND(IFREQ), FREQ(IFREQ));
                for (INT IDATA = 1; IDATA <= NDATA; ++IDATA) {
                  const XREAL ARGX =
                      ((XREAL(TIME(IDATA)) - XREAL(TREF)) + XREAL(FACW)) * XREAL(FREQ(IFREQ)) * TP;
                  const REAL ARG = static_cast<REAL>(ARGX);
                  WORK(IDATA) = static_cast<REAL>(std::cos(ARGX));
                  WORK(NDATA + IDATA) = static_cast<REAL>(std::sin(XREAL(ARG)));
                }
                INT NPAIR = 0;
                REAL PERR = 0.0f;
                GETCOR(XMISS, NDATA, USEMSK, OBSD, WCOS, MASK, MASK, NPAIR, AVG(1), AVG(2),
                       SD(1), SD(2), C(1), PERR);
                GETCOR(XMISS, NDATA, USEMSK, OBSD, WSIN, MASK, MASK, NPAIR, AVG(1), AVG(3),
                       SD(1), SD(3), C(2), PERR);
                GETCOR(XMISS, NDATA, USEMSK, WCOS, WSIN, MASK, MASK, NPAIR, AVG(2), AVG(3),
                       SD(2), SD(3), C(3), PERR);
                const Vec<REAL, 3> SDV = {{SD(1), SD(2), SD(3)}};
                fit_term(C, SDV, FNSEL3, RSQ(IFREQ), AMP(IFREQ), PHA(IFREQ), FRATIO(IFREQ));
              });
  } else {
    // Station walk: the grid first, then the frequencies on the threads.
    StationTerms T;
    T.NOFAC = static_cast<INT>(NCOUNT) + 1;
    walk_grid(IBDBEG, IBDEND, IBDINT, NBANDS, ODD, FAC,
              [&](INT IBAND, INT IBD, REAL, LOGICAL NOFAC) {
                start_frequency(IBAND, IBD, IBDINT, NDIV, NDATA, NFREQ, FREQ, BAND);
                if (NOFAC && T.NOFAC > NFREQ) T.NOFAC = NFREQ;
              });
    prepare_station(OBSD, XMISS, MASK, TIME, NDATA, NSEL, FAC, TREF, AVG, SD, T);

    FrequencyTerms LAST;
    SharedWalk S{&T, NFREQ, FREQ, AMP, PHA, RSQ, FRATIO, WORK, {1}, &LAST};
    const INT NTHR = station_walk_threads(thread_count(), NFREQ, T.NVALID);
    if (NTHR <= 1) {
      FrequencyTerms R0, R1;
      FrequencyTerms* const R[2] = {&R0, &R1};
      for (INT IFREQ = 1; IFREQ <= NFREQ; IFREQ += 2) {
        const INT LAST = IFREQ + 1 <= NFREQ ? IFREQ + 1 : NFREQ;
        for (INT IF = IFREQ; IF <= LAST; ++IF) write_line(BAND(IF), FREQ(IF));
        evaluate_range(S, IFREQ, LAST, R);
      }
    } else {
      std::array<std::thread, MAXTHR> POOL;
      for (INT K = 1; K < NTHR; ++K) POOL[K] = std::thread([&S] { work_through(S); });
      try {
        for (INT IFREQ = 1; IFREQ <= NFREQ; ++IFREQ) write_line(BAND(IFREQ), FREQ(IFREQ));
      } catch (...) {
        S.NEXT.store(NFREQ + 1);
        for (INT K = 1; K < NTHR; ++K) POOL[K].join();
        throw;
      }
      work_through(S);
      for (INT K = 1; K < NTHR; ++K) POOL[K].join();
    }
    AVG(2) = LAST.AVG2;
    AVG(3) = LAST.AVG3;
    SD(2) = LAST.SD2;
    SD(3) = LAST.SD3;
    C = LAST.C;
  }

  // Nyquist band: one-term fit on the cosine series built without FAC.
  if (!ODD && IBDEND == NBANDS && NFREQ > 0) {
    const INT IFREQ = NFREQ;
    AMP(IFREQ) = static_cast<REAL>((XREAL(C(1)) / XREAL(SD(2))) * XREAL(SD(1)));
    RSQ(IFREQ) = static_cast<REAL>(XREAL(C(1)) * XREAL(C(1)));
    NYQIST(FAC, AMP(IFREQ), PHA(IFREQ));
  }
}

}  // namespace tarven
