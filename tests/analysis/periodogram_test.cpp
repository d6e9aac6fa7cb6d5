// The harmonic periodogram: grid walk, console lines, fits, the Nyquist band,
// degenerate fits and the lasting effects on the caller's arrays.
#include "analysis/periodogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/run_stop.h"
#include "input/observation_mask.h"
#include "records/free_form.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"
#include "tarven/types.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

const XREAL kPi = std::acos(-1.0L);

// One station's series, the run's parameters that the periodogram reads, and
// the results.
struct Station {
  SERIES s;
  std::unique_ptr<SPECTRUM> sp = std::make_unique<SPECTRUM>();
  Vec<REAL, 3> AVG{};
  Vec<REAL, 3> SD{};
  INT NYEARS = 0, IBDINT = 1, IBDBEG = 0, IBDEND = 0;
  REAL FAC = 0.0f, TREF = 0.0f, SNS = 1.0f;

  // NDATA entries at TIME(i) = t0 + i, each value from f(TIME).
  template <class Fn>
  void series(INT ndata, REAL t0, Fn f) {
    s.NDATA = ndata;
    for (INT i = 1; i <= ndata; ++i) {
      s.TIME(i) = REAL(t0 + REAL(i));
      s.OBSD(i) = REAL(f(XREAL(s.TIME(i))));
    }
    flags();
  }
  // The flags and NSEL as the run driver sets them before the periodogram.
  void flags() {
    const LOGICAL on = true;
    GETMSK(s.OBSD, s.NDATA, XMISS, on, s.MASK, s.NSEL);
  }
  void grid(INT nyears, INT beg, INT end, INT bdint) {
    NYEARS = nyears;
    IBDBEG = beg;
    IBDEND = end;
    IBDINT = bdint;
  }
  void call() {
    const INT LUNOUT = 20;
    GridSettings G{.NYEARS = NYEARS,
                   .FAC = FAC,
                   .TREF = TREF,
                   .IBDINT = IBDINT,
                   .IBDBEG = IBDBEG,
                   .IBDEND = IBDEND,
                   .SNS = SNS};
    PERIOD(LUNOUT, s, XMISS, G, AVG, SD, *sp);
    IBDBEG = G.IBDBEG;
    IBDEND = G.IBDEND;
  }
  SPECTRUM& r() { return *sp; }
};

// A series with some variety and no structure.
XREAL rough(XREAL t) {
  const long k = std::lround(t * 4.0L);
  return 10.0L + XREAL((k * 37 + 11) % 23) / 4.0L - XREAL((k * k) % 7) / 3.0L;
}

int count_lines(const std::string& text) {
  int n = 0;
  for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 1)) ++n;
  return n;
}

// Distance of two phases in cycles, one cycle being no distance.
double phase_gap(double a, double b) {
  double d = std::fmod(std::fabs(a - b), 1.0);
  return d > 0.5 ? 1.0 - d : d;
}

TEST(Period, GridWalk) {
  struct Case {
    const char* what;
    INT ndata, nyears, beg, end, bdint;
    INT want_beg, want_end;
    std::vector<double> bands;  // IBAND + (IBD - 1)/IBDINT of every frequency
  };
  const double t = 1.0 / 3.0;
  const Case kCases[] = {
      {"band 0 skips frequency zero", 40, 40, 0, 2, 1, 0, 2, {1, 2}},
      {"band 0 keeps its subdivisions", 40, 40, 0, 1, 2, 0, 1, {0.5, 1}},
      {"last band gives one frequency",
       40,
       40,
       1,
       3,
       4,
       1,
       3,
       {1, 1.25, 1.5, 1.75, 2, 2.25, 2.5, 2.75, 3}},
      {"thirds from band 0", 40, 40, 0, 2, 3, 0, 2, {t, 2 * t, 1, 1 + t, 1 + 2 * t, 2}},
      {"IBDEND lowered to NBANDS", 40, 10, 4, 50, 2, 4, 5, {4, 4.5, 5}},
      {"IBDBEG above the clamped IBDEND", 40, 10, 8, 20, 3, 5, 5, {5}},
      {"negative IBDBEG raised to 0", 40, 40, -3, 1, 2, 0, 1, {0.5, 1}},
      {"IBDINT 0", 40, 40, 1, 3, 0, 1, 3, {}},
      {"IBDINT negative", 40, 40, 1, 3, -2, 1, 3, {}},
      {"band 0 alone", 40, 40, 0, 0, 5, 0, 0, {}},
      {"IBDEND below 0 pulls IBDBEG down", 40, 40, 2, -2, 1, -2, -2, {-2}},
      {"odd NYEARS", 41, 41, 18, 30, 1, 18, 20, {18, 19, 20}},
      {"NYEARS 1 has no band above 0", 41, 1, 0, 30, 4, 0, 0, {}},
      {"negative NYEARS uses NDATA", 30, -1, 13, 99, 2, 13, 15, {13, 13.5, 14, 14.5, 15}},
      {"negative NYEARS, odd NDATA", 31, -5, 14, 99, 1, 14, 15, {14, 15}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Station run;
    run.series(c.ndata, 0.0f, rough);
    run.grid(c.nyears, c.beg, c.end, c.bdint);
    ConsoleCapture con;
    run.call();
    EXPECT_EQ(run.IBDBEG, c.want_beg);
    EXPECT_EQ(run.IBDEND, c.want_end);
    ASSERT_EQ(run.r().NFREQ, INT(c.bands.size()));
    EXPECT_EQ(count_lines(con.text()), run.r().NFREQ);
    const double d = c.nyears > 0 ? c.nyears : c.ndata;
    for (INT k = 1; k <= run.r().NFREQ; ++k) {
      SCOPED_TRACE(k);
      EXPECT_FLOAT_EQ(run.r().FREQ(k), REAL(c.bands[k - 1] / d));
      EXPECT_FLOAT_EQ(run.r().BAND(k), REAL(c.ndata * c.bands[k - 1] / d));
    }
  }
}

// With NYEARS < 0 the band number is the grid's own band number, exactly.
TEST(Period, BandIsTheBandNumberWhenNdataIsTheBasePeriod) {
  Station run;
  run.series(30, 1900.0f, rough);
  run.grid(-1, 1, 15, 4);
  ConsoleCapture con;
  run.call();
  ASSERT_EQ(run.r().NFREQ, 57);
  for (INT k = 1; k <= run.r().NFREQ; ++k) {
    EXPECT_EQ(run.r().BAND(k), 1.0f + 0.25f * REAL(k - 1)) << k;
  }
}

// One console line per frequency, "(3(F13.5,1X))": band, period, frequency;
// the leading blank is the carriage control, the trailing blank the 1X.
TEST(Period, ConsoleLinePerFrequency) {
  Station run;
  run.series(20, 1950.0f, rough);
  run.grid(20, 1, 2, 2);  // frequencies 0.05, 0.075 and 0.1
  ConsoleCapture con;
  run.call();
  const std::string b5(5, ' '), b6(6, ' ');
  EXPECT_EQ(con.text(), "\r\n" + b5 + "1.00000 " + b5 + "20.00000 " + b6 + "0.05000 " + "\r\n" +
                            b5 + "1.50000 " + b5 + "13.33333 " + b6 + "0.07500 " + "\r\n" + b5 +
                            "2.00000 " + b5 + "10.00000 " + b6 + "0.10000 ");
}

// The grid is counted after the clamp: band 0 gives IBDINT - 1 frequencies,
// the last band one, every other band IBDINT.
TEST(Period, MoreThan12000FrequenciesStop) {
  struct Case {
    const char* what;
    INT beg, end, bdint;
    INT count;  // frequencies of the grid
    bool stops;
  };
  const Case kCases[] = {
      {"exactly 12000 from band 0", 0, 12, 1000, 12000, false},
      {"11001 from band 1", 1, 12, 1000, 11001, false},
      {"10000 after lowering IBDEND", 0, 1000, 200, 10000, false},
      {"12001", 1, 13, 1000, 12001, true},
      {"13000", 0, 13, 1000, 13000, true},
      {"beyond the integer range", 0, 50, 2147483647, 2147483647, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Station run;
    run.series(30, 0.0f, rough);
    run.grid(100, c.beg, c.end, c.bdint);  // NBANDS = 50
    ConsoleCapture con;
    if (c.stops) {
      EXPECT_THROW(run.call(), RunStop);
      EXPECT_EQ(con.text(), "\r\n ***** ERROR ***** (PERIOD): MORE THAN 12000 FREQUENCIES" +
                                write_I(c.count, 11));
      EXPECT_EQ(run.r().NFREQ, 0);
    } else {
      run.call();
      EXPECT_EQ(run.r().NFREQ, c.count);
      EXPECT_EQ(count_lines(con.text()), c.count);
      EXPECT_FLOAT_EQ(run.r().FREQ(c.count), REAL(run.IBDEND / 100.0));
    }
  }
}

// m + A cos(2 pi (f (t - TREF + FAC) + p)) at a grid frequency below the
// Nyquist band is recovered: RSQ = 1, AMP = A, PHA = p.  Over 40 whole years
// the other bands see nothing of it.
TEST(Period, NoiseFreeWaveRecovered) {
  struct Case {
    const char* what;
    REAL fac;
    double p;
  };
  const Case kCases[] = {
      {"first quadrant", 0.0f, 0.1},
      {"second quadrant", 0.0f, 0.35},
      {"third quadrant", 0.0f, -0.4},
      {"fourth quadrant", 0.0f, -0.15},
      {"zero phase", 0.0f, 0.0},
      {"offset, first quadrant", 51.041752f, 0.2},
      {"offset, second quadrant", 51.041752f, 0.45},
      {"offset, third quadrant", 51.041752f, -0.3},
      {"offset, fourth quadrant", 51.041752f, -0.05},
      {"negative offset", -0.6f, 0.3},
  };
  const double m = 12.5, A = 3.0, f = 0.1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Station run;
    run.FAC = c.fac;
    run.TREF = 1970.0f;
    const XREAL fac = c.fac;
    run.series(40, 1950.0f, [&](XREAL t) {
      return m + A * std::cos(2 * kPi * (f * (t - 1970.0L + fac) + c.p));
    });
    run.grid(40, 3, 5, 1);  // bands 3, 4, 5: f = 0.075, 0.1, 0.125
    ConsoleCapture con;
    run.call();
    SPECTRUM& r = run.r();
    ASSERT_EQ(r.NFREQ, 3);
    EXPECT_NEAR(r.RSQ(2), 1.0, 1e-5);
    EXPECT_NEAR(r.AMP(2), A, 1e-4);
    EXPECT_LT(phase_gap(r.PHA(2), c.p), 1e-5);
    EXPECT_GT(r.PHA(2), -0.5f);
    EXPECT_LE(r.PHA(2), 0.5f);
    EXPECT_GT(std::fabs(r.FRATIO(2)), 1e5f);  // RSQ may round above 1
    EXPECT_LT(r.RSQ(1), 1e-6);
    EXPECT_LT(r.RSQ(3), 1e-6);
    EXPECT_NEAR(run.AVG(1), m, 1e-5);
    EXPECT_NEAR(run.SD(1), A / std::sqrt(2.0), 1e-5);
  }
}

// NYEARS odd: the last band is fitted with two terms like every other band,
// and FAC stays in the phase angle.
TEST(Period, OddBasePeriodHasNoNyquistBand) {
  const double m = -4.0, A = 2.0, p = -0.3, f = 20.0 / 41.0;
  Station run;
  run.FAC = 51.041752f;
  run.TREF = 1970.0f;
  const XREAL fac = run.FAC;
  run.series(41, 1950.0f,
             [&](XREAL t) { return m + A * std::cos(2 * kPi * (f * (t - 1970.0L + fac) + p)); });
  run.grid(41, 19, 30, 1);
  ConsoleCapture con;
  run.call();
  SPECTRUM& r = run.r();
  ASSERT_EQ(r.NFREQ, 2);
  EXPECT_EQ(run.IBDEND, 20);
  EXPECT_FLOAT_EQ(r.FREQ(2), REAL(20.0L / 41.0L));
  EXPECT_NEAR(r.RSQ(2), 1.0, 1e-5);
  EXPECT_NEAR(r.AMP(2), A, 1e-4);
  EXPECT_LT(phase_gap(r.PHA(2), p), 1e-5);
}

// NYEARS even: the last band, 0.5 cycle per year, is a one-term fit on the
// cosine series built without FAC; its amplitude is |c| and its phase makes
// AMP cos(2 pi (0.5 (t - TREF + FAC) + PHA)) the Nyquist part of the series
// with the caller's FAC.  A wave at band 4 keeps its own fit, with FAC.  With
// A = 3 and |c| = 1.5 the two share the variance as 4.5 : 2.25.
TEST(Period, NyquistBand) {
  struct Case {
    const char* what;
    REAL fac;
    double c;
    REAL pha;  // from the Nyquist term's own rule
  };
  const Case kCases[] = {
      {"no offset, positive", 0.0f, 1.5, 0.0f},
      {"no offset, negative", 0.0f, -1.5, -0.5f},
      {"offset, positive", 51.041752f, 1.5, 0.4791240692138672f},
      {"offset, negative", 51.041752f, -1.5, -0.020875930786132812f},
  };
  const double m = 7.0, A = 3.0, p = 0.2, f = 0.1;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Station run;
    run.FAC = c.fac;
    run.TREF = 1970.0f;
    const XREAL fac = c.fac;
    run.series(40, 1950.0f, [&](XREAL t) {
      const long n = std::lround(t - 1970.0L);
      return m + A * std::cos(2 * kPi * (f * (t - 1970.0L + fac) + p)) + (n % 2 ? -c.c : c.c);
    });
    run.grid(40, 3, 25, 1);  // bands 3 to 20
    ConsoleCapture con;
    run.call();
    SPECTRUM& r = run.r();
    ASSERT_EQ(run.IBDEND, 20);
    ASSERT_EQ(r.NFREQ, 18);
    const INT ny = r.NFREQ;
    EXPECT_EQ(r.FREQ(ny), 0.5f);
    EXPECT_EQ(r.BAND(ny), 20.0f);
    EXPECT_NEAR(r.AMP(ny), std::fabs(c.c), 1e-4);
    EXPECT_NEAR(r.RSQ(ny), 1.0 / 3.0, 1e-5);
    EXPECT_EQ(r.PHA(ny), c.pha);
    for (INT i = 1; i <= run.s.NDATA; ++i) {
      const XREAL t = run.s.TIME(i);
      const long n = std::lround(t - 1970.0L);
      const double fit = r.AMP(ny) * std::cos(2 * kPi * (0.5L * (t - 1970.0L + fac) + r.PHA(ny)));
      EXPECT_NEAR(fit, n % 2 ? -c.c : c.c, 1e-4) << i;
      // The last series in WORK is the Nyquist band's cosine, without FAC.
      EXPECT_NEAR(r.WORK(i), n % 2 ? -1.0 : 1.0, 1e-6) << i;
    }
    // Band 4 (entry 2) is fitted with FAC as usual.
    EXPECT_NEAR(r.RSQ(2), 2.0 / 3.0, 1e-5);
    EXPECT_NEAR(r.AMP(2), A, 1e-4);
    EXPECT_LT(phase_gap(r.PHA(2), p), 1e-5);
    EXPECT_LT(r.RSQ(1), 1e-6);
  }
}

// Ordinary least squares of the observations on 1, cosine and sine, in long
// double: R-square, amplitude and phase of the fitted cosine term.
struct Fit {
  double rsq, amp, pha;
};
Fit least_squares(const Station& run, REAL freq) {
  const XREAL tp = XREAL(6.2831854820251465f);
  XREAL S[3][4] = {};
  XREAL sy = 0, syy = 0;
  int n = 0;
  for (INT i = 1; i <= run.s.NDATA; ++i) {
    if (run.s.OBSD(i) >= XMISS) continue;
    const XREAL a = (XREAL(run.s.TIME(i)) - run.TREF + run.FAC) * freq * tp;
    const XREAL x[3] = {1.0L, std::cos(a), std::sin(a)};
    const XREAL y = run.s.OBSD(i);
    for (int j = 0; j < 3; ++j) {
      for (int k = 0; k < 3; ++k) S[j][k] += x[j] * x[k];
      S[j][3] += x[j] * y;
    }
    sy += y;
    syy += y * y;
    ++n;
  }
  for (int j = 0; j < 3; ++j) {  // Gauss-Jordan elimination
    for (int k = 0; k < 3; ++k) {
      if (k == j) continue;
      const XREAL q = S[k][j] / S[j][j];
      for (int l = 0; l < 4; ++l) S[k][l] -= q * S[j][l];
    }
  }
  const XREAL b0 = S[0][3] / S[0][0], a = S[1][3] / S[1][1], b = S[2][3] / S[2][2];
  XREAL ssr = 0;
  for (INT i = 1; i <= run.s.NDATA; ++i) {
    if (run.s.OBSD(i) >= XMISS) continue;
    const XREAL g = (XREAL(run.s.TIME(i)) - run.TREF + run.FAC) * freq * tp;
    const XREAL e = run.s.OBSD(i) - (b0 + a * std::cos(g) + b * std::sin(g));
    ssr += e * e;
  }
  const XREAL sst = syy - sy * sy / n;
  // a cos g + b sin g = AMP cos(g + phi) with phi = atan2(-b, a).
  return {double(1 - ssr / sst), double(std::sqrt(a * a + b * b)),
          double(std::atan2(-b, a) / (2 * kPi))};
}

// A rough series on uneven times with two missing observations: every band
// agrees with an ordinary least-squares fit, and FRATIO has 2 and NSEL - 3
// degrees of freedom.
TEST(Period, AgreesWithLeastSquares) {
  Station run;
  run.series(60, 1900.0f, rough);
  for (INT i = 1; i <= 60; ++i) run.s.TIME(i) = REAL(1900.0L + i + XREAL(i % 3) * 0.3L);
  run.s.OBSD(9) = XFILL;
  run.s.OBSD(31) = XFILL;
  run.flags();
  ASSERT_EQ(run.s.NSEL, 58);
  run.FAC = 12.25f;
  run.TREF = 1930.0f;
  run.grid(60, 0, 30, 3);
  ConsoleCapture con;
  run.call();
  SPECTRUM& r = run.r();
  ASSERT_EQ(r.NFREQ, 90);
  for (INT k = 1; k < r.NFREQ; ++k) {  // the last entry is the Nyquist band
    SCOPED_TRACE(k);
    const Fit want = least_squares(run, r.FREQ(k));
    EXPECT_NEAR(r.RSQ(k), want.rsq, 2e-5);
    EXPECT_NEAR(r.AMP(k), want.amp, 1e-4 * (1 + want.amp));
    if (want.amp > 1e-2) {
      EXPECT_LT(phase_gap(r.PHA(k), want.pha), 1e-4);
    }
    const double F = double(r.RSQ(k)) * 55.0 / ((1.0 - double(r.RSQ(k))) * 2.0);
    EXPECT_NEAR(r.FRATIO(k), F, 1e-5 * (1 + F));
  }
}

// Exact zeros.  At f = 0.25 the times +-2 and +-4 give phase angles of
// +-pi and +-2pi as 32-bit floats: the cosine series is exactly -1 or 1 and
// the sine series a tiny odd value, so every cross product is exact and the
// sums below cancel exactly.
// - Times in equal pairs with observations 11, 9 in each pair: C(1) = C(2) =
//   C(3) = +0, so CAPA = -0 and CAPB = +0: two zeros, phase 0.
// - Observations 11 where the cosine is -1 and 9 where it is 1: C(1) = -1,
//   C(2) = C(3) = +0, so CAPA = -1 and CAPB = -0: phase +0.5.
TEST(Period, ZeroArgumentsOfTheArctangent) {
  struct Case {
    const char* what;
    std::vector<REAL> time, obsd;
    REAL amp, pha;
  };
  const Case kCases[] = {
      {"two zeros", {-2, -2, 2, 2, -4, -4, 4, 4}, {11, 9, 11, 9, 11, 9, 11, 9}, 0.0f, 0.0f},
      {"negative zero and a negative CAPA", {-2, 2, -4, 4}, {11, 11, 9, 9}, 1.0f, 0.5f},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Station run;
    run.s.NDATA = INT(c.time.size());
    for (INT i = 1; i <= run.s.NDATA; ++i) {
      run.s.TIME(i) = c.time[i - 1];
      run.s.OBSD(i) = c.obsd[i - 1];
    }
    run.flags();
    run.grid(12, 3, 3, 1);  // f = 3/12 = 0.25, not the Nyquist band
    ConsoleCapture con;
    run.call();
    SPECTRUM& r = run.r();
    ASSERT_EQ(r.NFREQ, 1);
    ASSERT_EQ(r.FREQ(1), 0.25f);
    for (INT i = 1; i <= run.s.NDATA; ++i) {
      EXPECT_EQ(std::fabs(r.WORK(i)), 1.0f) << i;
      EXPECT_LT(std::fabs(r.WORK(run.s.NDATA + i)), 1e-6f) << i;
    }
    EXPECT_EQ(r.AMP(1), c.amp);
    EXPECT_EQ(r.PHA(1), c.pha);
    EXPECT_FALSE(std::signbit(r.PHA(1)));
  }
}

// A small station checked value for value against an independent emulation
// in Python (exact rational arithmetic, every expression rounded to a 64-bit
// significand and every stored value to a 32-bit float as described for each
// step, sines and cosines from 80-digit decimals): 14 observations at
// 1951.25 to 1964.25, one missing and one equal to XMISS, NYEARS 14, bands 0
// to 7 in thirds (21 frequencies, the last the Nyquist band), FAC 51.041752,
// TREF 1957.  Each result is compared exactly, so every rounding point counts.
TEST(Period, SmallStationValueForValue) {
  struct Entry {
    REAL band, freq, rsq, amp, pha, fratio;
  };
  const Entry kWant[] = {
      {0x1.555556p-2f, 0x1.861862p-6f, 0x1.19f722p-8f, 0x1.e85e84p-1f, -0x1.def5c8p-3f,
       0x1.61faccp-6f},  // 0.333333 0.0238095 0.00430245 0.953846 -0.233867 0.0216052
      {0x1.555556p-1f, 0x1.861862p-5f, 0x1.af9d78p-8f, 0x1.819f98p-2f, -0x1.e2bcc8p-2f,
       0x1.0f8c4p-5f},  // 0.666667 0.047619 0.00658592 0.376585 -0.471423 0.0331479
      {0x1p+0f, 0x1.24924ap-4f, 0x1.94ca7ep-7f, 0x1.668a0ap-2f, 0x1.1dfabp-2f,
       0x1.0028a4p-4f},  // 1 0.0714286 0.0123532 0.350136 0.279277 0.0625388
      {0x1.555556p+0f, 0x1.861862p-4f, 0x1.71447ep-6f, 0x1.e7afa2p-2f, 0x1.103366p-5f,
       0x1.d83a46p-4f},  // 1.33333 0.0952381 0.0225383 0.476256 0.0332276 0.11529
      {0x1.aaaaaap+0f, 0x1.e79e7ap-4f, 0x1.f1a9bcp-7f, 0x1.9e80ep-2f, -0x1.8984aap-3f,
       0x1.3bd60ep-4f},  // 1.66667 0.119048 0.0151875 0.404788 -0.192148 0.0771084
      {0x1p+1f, 0x1.24924ap-3f, 0x1.5615fcp-10f, 0x1.de960cp-4f, -0x1.838b98p-4f,
       0x1.ac2a84p-8f},  // 2 0.142857 0.00130495 0.116842 -0.0946155 0.0065333
      {0x1.2aaaacp+1f, 0x1.555556p-3f, 0x1.21c6ep-4f, 0x1.a568ccp-1f, -0x1.0c3fe4p-2f,
       0x1.85cc3ep-2f},  // 2.33333 0.166667 0.0707463 0.823065 -0.261962 0.380662
      {0x1.555556p+1f, 0x1.861862p-3f, 0x1.2b516cp-2f, 0x1.a7feb2p+0f, -0x1.e0939ep-2f,
       0x1.08577p+1f},  // 2.66667 0.190476 0.292303 1.65623 -0.469313 2.06517
      {0x1.8p+1f, 0x1.b6db6ep-3f, 0x1.fe3326p-2f, 0x1.12f2fp+1f, 0x1.1db89ep-2f,
       0x1.3dc1f4p+2f},  // 3 0.214286 0.498242 2.14804 0.279025 4.96496
      {0x1.aaaaaap+1f, 0x1.e79e7ap-3f, 0x1.cf6588p-2f, 0x1.083f46p+1f, 0x1.e69aa4p-6f,
       0x1.088358p+2f},  // 3.33333 0.238095 0.452536 2.06443 0.0297 4.13302
      {0x1.d55558p+1f, 0x1.0c30c4p-2f, 0x1.3e4a7ap-3f, 0x1.30b8fp+0f, -0x1.9956e4p-3f,
       0x1.d71382p-1f},  // 3.66667 0.261905 0.155415 1.19032 -0.199873 0.920071
      {0x1p+2f, 0x1.24924ap-2f, 0x1.4731b4p-6f, 0x1.d20b84p-2f, 0x1.1195d8p-2f,
       0x1.a153acp-4f},  // 4 0.285714 0.0199703 0.455122 0.267173 0.101886
      {0x1.155556p+2f, 0x1.3cf3dp-2f, 0x1.0028dep-2f, 0x1.a98c96p+0f, -0x1.69c984p-4f,
       0x1.ab058p+0f},  // 4.33333 0.309524 0.250156 1.6623 -0.0883269 1.66805
      {0x1.2aaaacp+2f, 0x1.555556p-2f, 0x1.198ba4p-1f, 0x1.5b34b6p+1f, -0x1.43f1c8p-2f,
       0x1.86f15ep+2f},  // 4.66667 0.333333 0.549893 2.71255 -0.316352 6.10848
      {0x1.4p+2f, 0x1.6db6dcp-2f, 0x1.47c00cp-2f, 0x1.d75fecp+0f, 0x1.b4e854p-2f,
       0x1.2d4576p+1f},  // 5 0.357143 0.320069 1.84131 0.426668 2.35368
      {0x1.555556p+2f, 0x1.861862p-2f, 0x1.6064dcp-5f, 0x1.43cdcep-1f, 0x1.66abdp-3f,
       0x1.cc4af6p-3f},  // 5.33333 0.380952 0.0430168 0.63243 0.175132 0.224752
      {0x1.6aaaacp+2f, 0x1.9e79e8p-2f, 0x1.2d4b0ap-5f, 0x1.2ed08p-1f, 0x1.b2074cp-2f,
       0x1.86ff32p-3f},  // 5.66667 0.404762 0.0367789 0.591434 0.423856 0.190916
      {0x1.8p+2f, 0x1.b6db6ep-2f, 0x1.e505c8p-3f, 0x1.7d73cp+0f, 0x1.561316p-3f,
       0x1.8d358ap+0f},  // 6 0.428571 0.236827 1.49005 0.167029 1.5516
      {0x1.955556p+2f, 0x1.cf3cf4p-2f, 0x1.b3685cp-2f, 0x1.2710d2p+1f, -0x1.eb1e7p-4f,
       0x1.d96fa8p+1f},  // 6.33333 0.452381 0.425203 2.3052 -0.119902 3.69872
      {0x1.aaaaaap+2f, 0x1.e79e7ap-2f, 0x1.075d1ap-2f, 0x1.8d8cb2p+0f, -0x1.25fd72p-2f,
       0x1.bb3056p+0f},  // 6.66667 0.47619 0.257191 1.55293 -0.2871 1.73121
      {0x1.cp+2f, 0x1p-1f, 0x1.d21976p-4f, 0x1.067a5cp+0f, 0x1.ea9f8p-2f,
       0x1.48b818p-1f},  // 7 0.5 0.113794 1.0253 0.479124 0.64203
  };
  const REAL kAvg[] = {0x1.8eaaaap+3f, 0x1.aaaaaap-25f, 0x1.555556p-25f};
  const REAL kSd[] = {0x1.131944p+1f, 0x1.6a09e6p-1f, 0x1.6a09eap-1f};
  const REAL kCos[] = {0x1.6a09f2p-1f, -0x1.6a09fp-1f, 0x1.6a09eep-1f, -0x1.6a09ecp-1f,
                       0x1.6a09eap-1f, 0x1.8703p+16f,  0x1.6a09e6p-1f, -0x1.6a09e4p-1f,
                       0x1.8703p+16f,  -0x1.6a09ep-1f, 0x1.6a09dep-1f, -0x1.6a09dcp-1f,
                       0x1.6a09dap-1f, -0x1.6a09d8p-1f};
  const REAL kSin[] = {0x1.6a09ecp-1f, -0x1.6a09dep-1f, 0x1.6a09e6p-1f, -0x1.6a09d6p-1f,
                       0x1.6a09dep-1f, 0x1.8703p+16f,   0x1.6a09e6p-1f, -0x1.6a09eap-1f,
                       0x1.8703p+16f,  -0x1.6a09eep-1f, 0x1.6a09f6p-1f, -0x1.6a09fep-1f,
                       0x1.6a09fp-1f,  -0x1.6a09ep-1f};
  const REAL kObsd[] = {12.3f, 14.1f, 9.8f,  11.0f, 15.2f, XFILL, 13.7f,
                        10.4f, XMISS, 12.9f, 16.3f, 8.7f,  11.8f, 13.3f};
  Station run;
  run.s.NDATA = 14;
  for (INT i = 1; i <= 14; ++i) {
    run.s.TIME(i) = REAL(1950.25L + i);
    run.s.OBSD(i) = kObsd[i - 1];
  }
  run.flags();
  ASSERT_EQ(run.s.NSEL, 13);
  run.FAC = 51.041752f;
  run.TREF = 1957.0f;
  run.grid(14, 0, 9, 3);
  ConsoleCapture con;
  run.call();
  SPECTRUM& r = run.r();
  ASSERT_EQ(r.NFREQ, 21);
  for (INT k = 1; k <= 21; ++k) {
    SCOPED_TRACE(k);
    const Entry& w = kWant[k - 1];
    EXPECT_EQ(r.BAND(k), w.band);
    EXPECT_EQ(r.FREQ(k), w.freq);
    EXPECT_EQ(r.RSQ(k), w.rsq);
    EXPECT_EQ(r.AMP(k), w.amp);
    EXPECT_EQ(r.PHA(k), w.pha);
    EXPECT_EQ(r.FRATIO(k), w.fratio);
  }
  for (INT j = 1; j <= 3; ++j) {
    EXPECT_EQ(run.AVG(j), kAvg[j - 1]) << j;
    EXPECT_EQ(run.SD(j), kSd[j - 1]) << j;
  }
  for (INT i = 1; i <= 14; ++i) {
    EXPECT_EQ(r.WORK(i), kCos[i - 1]) << i;
    EXPECT_EQ(r.WORK(14 + i), kSin[i - 1]) << i;
  }
}

// Two valid observations: every correlation is +-1 and the fit degenerates;
// whatever the arithmetic gives is stored and the run goes on.
TEST(Period, DegenerateFitDoesNotStop) {
  Station run;
  run.series(6, 0.0f, rough);
  for (INT i : {2, 3, 5, 6}) run.s.OBSD(i) = XFILL;
  run.flags();
  ASSERT_EQ(run.s.NSEL, 2);
  run.grid(6, 1, 3, 2);
  ConsoleCapture con;
  EXPECT_NO_THROW(run.call());
  EXPECT_EQ(run.r().NFREQ, 5);
  EXPECT_EQ(count_lines(con.text()), 5);
}

// Lasting effects: an observation equal to XMISS counts for the driver's
// flags but is screened out and rewritten as XFILL; the flags, AVG, SD and
// WORK belong to the last frequency, with XFILL at the missing observations.
TEST(Period, LastingEffects) {
  Station run;
  run.series(24, 1960.0f, rough);
  run.s.OBSD(3) = XFILL;
  run.s.OBSD(7) = XMISS;
  run.flags();
  ASSERT_EQ(run.s.NSEL, 23);
  ASSERT_TRUE(run.s.MASK(7));
  Array<REAL> before = run.s.OBSD;
  run.TREF = 1972.0f;
  run.FAC = 3.5f;
  run.grid(24, 2, 5, 2);
  ConsoleCapture con;
  run.call();
  SPECTRUM& r = run.r();
  const INT n = run.s.NDATA;
  ASSERT_EQ(r.NFREQ, 7);
  EXPECT_EQ(run.s.OBSD(7), XFILL);
  for (INT i = 1; i <= n; ++i) {
    SCOPED_TRACE(i);
    const bool missing = i == 3 || i == 7;
    EXPECT_EQ(run.s.MASK(i), !missing);
    if (missing) {
      EXPECT_EQ(r.WORK(i), XFILL);
      EXPECT_EQ(r.WORK(n + i), XFILL);
    } else {
      EXPECT_EQ(run.s.OBSD(i), before(i));
      const XREAL a = (XREAL(run.s.TIME(i)) - 1972.0L + 3.5L) * r.FREQ(7) * 2 * kPi;
      EXPECT_NEAR(r.WORK(i), std::cos(a), 1e-5);
      EXPECT_NEAR(r.WORK(n + i), std::sin(a), 1e-5);
    }
  }
  // The statistics of the three series over the 22 valid observations.
  const LOGICAL on = true;
  REAL m = 0, sd = 0;
  GETMN(run.s.OBSD, run.s.MASK, n, on, m);
  GETSD(run.s.OBSD, run.s.MASK, n, on, m, sd);
  EXPECT_EQ(run.AVG(1), m);
  EXPECT_EQ(run.SD(1), sd);
  Ref1<REAL> wsin(&r.WORK(n + 1));
  GETMN(r.WORK, run.s.MASK, n, on, m);
  GETSD(r.WORK, run.s.MASK, n, on, m, sd);
  EXPECT_EQ(run.AVG(2), m);
  EXPECT_EQ(run.SD(2), sd);
  GETMN(wsin, run.s.MASK, n, on, m);
  GETSD(wsin, run.s.MASK, n, on, m, sd);
  EXPECT_EQ(run.AVG(3), m);
  EXPECT_EQ(run.SD(3), sd);
}

}  // namespace
}  // namespace tarven
