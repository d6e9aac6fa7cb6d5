// The fastest walk of the periodogram against its literal walk:
// identical bits in every output array, identical console bytes and
// identical stops, on randomised and on hand-picked stations, with one
// thread, with several and with all cores, under every kernel the machine
// runs (SSE2, AVX2, AVX-512).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "analysis/kernels.h"
#include "analysis/periodogram.h"
#include "analysis/station_walk.h"
#include "analysis/time_base.h"
#include "base/run_stop.h"
#include "input/observation_mask.h"
#include "tarven/constants.h"
#include "tarven/types.h"
#include "test_support.h"

namespace tarven {
namespace {

using tests::ConsoleCapture;

// The inputs of one call: a station's series and the run's parameters.
struct Inputs {
  std::string what;
  SERIES s;
  REAL XMISS = tarven::XMISS;
  INT NYEARS = 0, IBDINT = 1, IBDBEG = 0, IBDEND = 0;
  REAL FAC = 0.0f, TREF = 0.0f, SNS = 1.0f;
  INT frequency_limit = MAXFRQ;  // a run's 12000, or more for large stations
};

// Everything one call leaves behind.
struct Outputs {
  Outputs(int values, int frequencies) : s(values), sp(frequencies, values) {}
  SERIES s;
  SPECTRUM sp;
  Vec<REAL, 3> AVG{}, SD{};
  GridSettings G;  // the grid of the call, its band range clamped by it
  std::string console;
  std::optional<RunStop> stopped;
};

// Sets TARVEN_THREADS for the lifetime of the object ("" leaves it unset).
class ThreadSetting {
 public:
  explicit ThreadSetting(const char* value) {
    if (*value) {
      setenv("TARVEN_THREADS", value, 1);
    } else {
      unsetenv("TARVEN_THREADS");
    }
  }
  ~ThreadSetting() { unsetenv("TARVEN_THREADS"); }
};

// The same arbitrary bits, NaNs among them, in every result array and in
// AVG and SD before a call, so that entries a call leaves alone must agree
// too.
void fill_garbage(Outputs& o) {
  std::mt19937 g(99);
  auto fill = [&](REAL* p, int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint32_t bits = g() % 5 == 0 ? 0x7fc00000u + (g() & 0xffu) : g();
      std::memcpy(&p[i], &bits, 4);
    }
  };
  for (Array<REAL>* a :
       {&o.sp.BAND, &o.sp.FREQ, &o.sp.RSQ, &o.sp.AMP, &o.sp.PHA, &o.sp.FRATIO, &o.sp.WORK})
    fill(a->v, a->size());
  fill(o.AVG.v, 3);
  fill(o.SD.v, 3);
  o.sp.NFREQ = -7;
}

// One call of the periodogram by the given walk on a copy of the inputs.
std::unique_ptr<Outputs> run(PeriodWalk walk, const Inputs& in) {
  auto o = std::make_unique<Outputs>(in.s.OBSD.size(), in.frequency_limit);
  fill_garbage(*o);
  o->s = in.s;
  o->G = {.NYEARS = in.NYEARS,
          .FAC = in.FAC,
          .TREF = in.TREF,
          .IBDINT = in.IBDINT,
          .IBDBEG = in.IBDBEG,
          .IBDEND = in.IBDEND,
          .SNS = in.SNS};
  const INT LUNOUT = 20;
  ConsoleCapture con;
  try {
    periodogram(walk, LUNOUT, o->s, in.XMISS, o->G, o->AVG, o->SD, o->sp, in.frequency_limit);
  } catch (const RunStop& stop) {
    o->stopped = stop;
  }
  o->console = con.text();
  return o;
}

// The first index at which two arrays differ in their bits, or -1.
template <class T>
int first_difference(const T* a, const T* b, int n) {
  for (int i = 0; i < n; ++i) {
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0) return i;
  }
  return -1;
}

// Every output of the fastest walk equals the literal walk's, bit for bit.
void expect_same(const Outputs& want, const Outputs& got) {
  EXPECT_EQ(got.console, want.console);
  ASSERT_EQ(got.stopped.has_value(), want.stopped.has_value());
  if (want.stopped) {
    EXPECT_EQ(got.stopped->with_text, want.stopped->with_text);
    EXPECT_EQ(got.stopped->text, want.stopped->text);
    EXPECT_EQ(got.stopped->report, want.stopped->report);
  }
  EXPECT_EQ(got.sp.NFREQ, want.sp.NFREQ);
  EXPECT_EQ(got.G.IBDBEG, want.G.IBDBEG);
  EXPECT_EQ(got.G.IBDEND, want.G.IBDEND);
  EXPECT_EQ(got.s.NDATA, want.s.NDATA);
  EXPECT_EQ(got.s.NSEL, want.s.NSEL);
  const struct {
    const char* name;
    const REAL* a;
    const REAL* b;
    int n;
  } kReals[] = {
      {"BAND", want.sp.BAND.v, got.sp.BAND.v, want.sp.BAND.size()},
      {"FREQ", want.sp.FREQ.v, got.sp.FREQ.v, want.sp.FREQ.size()},
      {"RSQ", want.sp.RSQ.v, got.sp.RSQ.v, want.sp.RSQ.size()},
      {"AMP", want.sp.AMP.v, got.sp.AMP.v, want.sp.AMP.size()},
      {"PHA", want.sp.PHA.v, got.sp.PHA.v, want.sp.PHA.size()},
      {"FRATIO", want.sp.FRATIO.v, got.sp.FRATIO.v, want.sp.FRATIO.size()},
      {"WORK", want.sp.WORK.v, got.sp.WORK.v, want.sp.WORK.size()},
      {"AVG", want.AVG.v, got.AVG.v, 3},
      {"SD", want.SD.v, got.SD.v, 3},
      {"OBSD", want.s.OBSD.v, got.s.OBSD.v, want.s.OBSD.size()},
      {"TIME", want.s.TIME.v, got.s.TIME.v, want.s.TIME.size()},
  };
  for (const auto& r : kReals) {
    const int i = first_difference(r.a, r.b, r.n);
    EXPECT_EQ(i, -1) << r.name << "(" << i + 1 << "): " << std::hexfloat << r.a[i < 0 ? 0 : i]
                     << " wanted, " << r.b[i < 0 ? 0 : i] << " given";
  }
  EXPECT_EQ(first_difference(want.s.MASK.v, got.s.MASK.v, want.s.MASK.size()), -1) << "MASK";
}

// The literal walk's results, then the fastest walk's under each kernel
// and each thread setting, compared.
void check_station(const Inputs& in, std::initializer_list<const char*> settings) {
  SCOPED_TRACE(in.what);
  const auto want = run(PeriodWalk::literal, in);
  for (Kernel kernel : machine_kernels()) {
    SCOPED_TRACE(std::string("kernel ") + kernel_name(kernel));
    KernelOverride chosen(kernel);
    for (const char* setting : settings) {
      SCOPED_TRACE(std::string("TARVEN_THREADS=") + setting);
      ThreadSetting threads(setting);
      const auto got = run(PeriodWalk::fastest, in);
      expect_same(*want, *got);
    }
  }
}

// The flags and NSEL as the run driver sets them.
void driver_flags(Inputs& in) {
  const LOGICAL on = true;
  GETMSK(in.s.OBSD, in.s.NDATA, in.XMISS, on, in.s.MASK, in.s.NSEL);
}

// Number of frequencies of a grid after the clamps, as the grid walk counts
// them.
std::int64_t grid_size(INT ndata, INT nyears, INT beg, INT end, INT bdint) {
  const INT nbands = nyears > 0 ? nyears / 2 : ndata / 2;
  if (end > nbands) end = nbands;
  if (beg < 0) beg = 0;
  if (beg > end) beg = end;
  std::int64_t n = 0;
  for (INT band = beg; band <= end; ++band) {
    for (INT ibd = 1; ibd <= bdint; ++ibd) {
      if (ibd > 1 && band == end) break;
      if (ibd == 1 && band == 0) continue;
      ++n;
    }
  }
  return n;
}

// A randomised station: length, time axis, values, missing values, phase
// reference, base period and grid drawn from g; the grid is narrowed so
// that the literal walk costs at most about BUDGET products of a frequency
// and an observation.
Inputs random_station(std::mt19937_64& g, int index, std::int64_t budget) {
  auto pick = [&](int n) { return int(g() % unsigned(n)); };
  auto uniform = [&](double a, double b) {
    return std::uniform_real_distribution<double>(a, b)(g);
  };
  Inputs in;
  in.what = "random station " + std::to_string(index);
  INT ndata = 0;
  switch (pick(4)) {
    case 0: ndata = 5 + pick(36); break;
    case 1: ndata = 41 + pick(160); break;
    case 2: ndata = 201 + pick(400); break;
    default: ndata = 601 + pick(600); break;
  }
  in.s.NDATA = ndata;

  // Time axis: consecutive years (or all-months months counted from the
  // first year), months counted from 1900, decimal years, or uneven times.
  const INT nyfst = 1850 + pick(120);
  const int time_style = pick(4);
  for (INT i = 1; i <= ndata; ++i) {
    XREAL t = 0;
    switch (time_style) {
      case 0: t = nyfst + (i - 1); break;
      case 1: t = 12.0L * XREAL(nyfst - 1900) + XREAL(i - 1) + 0.5L; break;
      case 2: t = XREAL(nyfst) + (XREAL(i - 1) + 0.5L) / 12.0L; break;
      default: t = XREAL(nyfst) + XREAL(i) + XREAL(i % 3) * 0.3L + uniform(-0.01, 0.01); break;
    }
    in.s.TIME(i) = REAL(t);
  }

  // Values: temperatures, precipitation with zeros, pressures, counts, a
  // wave with noise, or a near-constant series.
  const int value_style = pick(6);
  const double period = uniform(2.0, 40.0), phase = uniform(0.0, 6.3);
  for (INT i = 1; i <= ndata; ++i) {
    double v = 0;
    switch (value_style) {
      case 0: v = uniform(-30.0, 40.0); break;
      case 1: v = pick(3) == 0 ? 0.0 : uniform(0.0, 500.0); break;
      case 2: v = 1013.0 + uniform(-25.0, 25.0); break;
      case 3: v = double(pick(12)); break;
      case 4: v = 7.0 + 3.0 * std::cos(6.2831853 * i / period + phase) + uniform(-1.0, 1.0); break;
      default: v = 123.4 + (pick(10) == 0 ? 0.1 : 0.0); break;
    }
    in.s.OBSD(i) = REAL(v);
  }
  // Missing values: XFILL, a value above XMISS, or exactly XMISS (valid for
  // the driver's flags, missing for the screening).
  const double missing_rate = std::vector<double>{0.0, 0.03, 0.2, 0.6}[pick(4)];
  for (INT i = 1; i <= ndata; ++i) {
    if (uniform(0.0, 1.0) >= missing_rate) continue;
    const int kind = pick(6);
    in.s.OBSD(i) = kind < 4 ? XFILL : kind == 4 ? tarven::XMISS : 150000.0f;
  }
  driver_flags(in);

  // Phase reference: IPHASE 0 (TREF the first year), 1 (1900, FAC from
  // PHSPC in years or months) or 2 (TREF as read); now and then an odd FAC.
  const int iphase = pick(3);
  const INT itime = pick(2);
  in.TREF = iphase == 0   ? REAL(nyfst)
            : iphase == 1 ? 1900.0f
                          : std::vector<REAL>{0.19f, 1957.5f, 1970.0f}[pick(3)];
  {
    ConsoleCapture quiet;
    const INT LUNOUT = 20, mfirst = 1 + pick(12), mlast = 12;
    PHSPC(LUNOUT, iphase, itime, mfirst, mlast, nyfst, in.FAC);
  }
  if (pick(8) == 0) in.FAC = REAL(uniform(-50.0, 1500.0));

  // Base period: NDATA, a value near it (even or odd), another length, or
  // negative (NDATA is the base period).
  switch (pick(5)) {
    case 0: in.NYEARS = ndata; break;
    case 1: in.NYEARS = ndata + 1; break;
    case 2: in.NYEARS = ndata > 6 ? ndata - 3 : ndata; break;
    case 3: in.NYEARS = 2 + pick(80); break;
    default: in.NYEARS = -1 - pick(3); break;
  }
  const INT nbands = in.NYEARS > 0 ? in.NYEARS / 2 : ndata / 2;

  // Grid: subdivisions from none to twenty, band 0 or later, IBDEND past
  // the last band or inside; narrowed to the budget.
  in.IBDINT = std::vector<INT>{-1, 0, 1, 1, 2, 3, 4, 5, 10, 20}[pick(10)];
  in.IBDBEG = std::vector<INT>{-3, 0, 0, 1, pick(nbands + 1)}[pick(5)];
  in.IBDEND = std::vector<INT>{nbands, nbands + 5, pick(nbands + 1), 99999}[pick(4)];
  while (in.IBDINT > 1 &&
         grid_size(ndata, in.NYEARS, in.IBDBEG, in.IBDEND, in.IBDINT) * ndata > budget)
    in.IBDINT = in.IBDINT / 2;
  while (grid_size(ndata, in.NYEARS, in.IBDBEG, in.IBDEND, in.IBDINT) * ndata > budget) {
    const INT end = in.IBDEND > nbands ? nbands : in.IBDEND;
    const INT beg = in.IBDBEG < 0 ? 0 : in.IBDBEG;
    in.IBDBEG = beg + (end - beg) / 2 + 1;
  }
  return in;
}

// Hundreds of randomised stations; most take the station walk, and a share
// of them is large enough to be spread over threads.
TEST(PeriodDifferential, RandomStations) {
  std::mt19937_64 g(20240611);
  int walks = 0, threaded = 0, stations = 0;
  for (int index = 0; index < 260; ++index) {
    const std::int64_t budget = index % 5 == 0 ? 60000 : 3000;
    const Inputs in = random_station(g, index, budget);
    const std::int64_t nfreq = grid_size(in.s.NDATA, in.NYEARS, in.IBDBEG, in.IBDEND, in.IBDINT);
    Inputs copy = in;
    if (station_walk_applies(copy.s.OBSD, in.XMISS, copy.s.TIME, in.s.NDATA, in.FAC, in.TREF,
                             INT(nfreq))) {
      ++walks;
      INT nvalid = 0;
      for (INT i = 1; i <= in.s.NDATA; ++i) nvalid += in.s.OBSD(i) < in.XMISS ? 1 : 0;
      if (station_walk_threads(4, INT(nfreq), nvalid) > 1) ++threaded;
    }
    ++stations;
    if (index % 5 == 0) {
      check_station(in, {"1", "4", ""});
    } else {
      check_station(in, {"1", "3"});
    }
    if (::testing::Test::HasFailure()) break;
  }
  EXPECT_GE(walks, stations * 7 / 10) << walks << " of " << stations;
  EXPECT_GE(threaded, 12) << threaded;
}

// The station walk sums the means in REAL arithmetic where GETMN forms each
// sum with a 64-bit significand and rounds it to a REAL: the two agree for
// every sum of two REALs and every quotient by a count, exact ties and
// near-ties included, over all exponent gaps and both signs.
TEST(PeriodDifferential, RealSumsAgreeWithExtendedSums) {
  std::mt19937_64 g(5);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  long differ = 0, tried = 0;
  auto check_sum = [&](REAL a, REAL b) {
    ++tried;
    const REAL extended = static_cast<REAL>(XREAL(a) + XREAL(b));
    const REAL real = a + b;
    if (std::memcmp(&extended, &real, 4) != 0 && ++differ <= 5)
      ADD_FAILURE() << std::hexfloat << a << " + " << b;
  };
  for (int i = 0; i < 200000; ++i) {
    const REAL a = static_cast<REAL>(unit(g) * std::exp2(double(int(g() % 40) - 20)));
    const REAL b = static_cast<REAL>(double(a) * unit(g) * std::exp2(-double(g() % 60)));
    check_sum(a, b);
    check_sum(b, a);
    // Ties and their neighbours: a REAL plus half of its ulp, give or take
    // the smallest step of b.
    const REAL ulp = std::nextafter(a, 2.0f * a) - a;
    const REAL half = ulp / 2;
    check_sum(a, half);
    check_sum(a, std::nextafter(half, 0.0f));
    check_sum(a, std::nextafter(half, 1.0f));
    check_sum(a, -half);
  }
  for (int n = 1; n <= NMAX; ++n) {
    for (int i = 0; i < 50; ++i) {
      const REAL a = static_cast<REAL>(unit(g) * n);
      const REAL extended = static_cast<REAL>(XREAL(a) / XREAL(n));
      const REAL real = a / static_cast<REAL>(n);
      ++tried;
      if (std::memcmp(&extended, &real, 4) != 0 && ++differ <= 5)
        ADD_FAILURE() << std::hexfloat << a << " / " << n;
    }
  }
  EXPECT_EQ(differ, 0) << " of " << tried;
}

// A plain station for the hand-picked cases: 48 yearly observations of a
// wave with noise.
Inputs plain_station(const char* what) {
  Inputs in;
  in.what = what;
  in.s.NDATA = 48;
  for (INT i = 1; i <= 48; ++i) {
    in.s.TIME(i) = REAL(1931 + i);
    in.s.OBSD(i) = REAL(12.0 + 2.5 * std::cos(0.9 * i) + ((i * 37) % 11) / 7.0);
  }
  in.NYEARS = 48;
  in.IBDBEG = 0;
  in.IBDEND = 24;
  in.IBDINT = 3;
  in.TREF = 1955.0f;
  in.FAC = 51.041752f;
  driver_flags(in);
  return in;
}

// Stations at the edges: stops of the run, the literal walk's own cases,
// degenerate fits, the Nyquist band, angles beyond the shortcut's range and
// angles that are exactly zero.
TEST(PeriodDifferential, HandPickedStations) {
  struct Case {
    const char* what;
    void (*edit)(Inputs&);
  };
  const Case kCases[] = {
      {"plain", [](Inputs&) {}},
      {"odd base period", [](Inputs& in) { in.NYEARS = 47; }},
      {"negative base period, even NDATA", [](Inputs& in) { in.NYEARS = -1; }},
      {"negative base period, odd NDATA",
       [](Inputs& in) {
         in.s.NDATA = 47;
         in.NYEARS = -1;
         driver_flags(in);
       }},
      {"every observation missing: GETMN stops",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
         driver_flags(in);
       }},
      {"one valid observation: GETSD stops",
       [](Inputs& in) {
         for (INT i = 2; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
         driver_flags(in);
       }},
      {"two selected, one equal to XMISS: GETSD stops",
       [](Inputs& in) {
         for (INT i = 3; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
         in.s.OBSD(2) = tarven::XMISS;
         driver_flags(in);
       }},
      {"only XMISS values: GETMN stops",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.OBSD(i) = tarven::XMISS;
         driver_flags(in);
       }},
      {"two valid observations: degenerate fits",
       [](Inputs& in) {
         for (INT i = 3; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
         driver_flags(in);
       }},
      {"three valid observations",
       [](Inputs& in) {
         for (INT i = 4; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
         driver_flags(in);
       }},
      {"a NaN observation",
       [](Inputs& in) { in.s.OBSD(5) = std::numeric_limits<REAL>::quiet_NaN(); }},
      {"an infinite observation",
       [](Inputs& in) { in.s.OBSD(5) = -std::numeric_limits<REAL>::infinity(); }},
      {"huge observations", [](Inputs& in) { in.s.OBSD(9) = -3.0e35f; }},
      {"an infinite time",
       [](Inputs& in) { in.s.TIME(4) = std::numeric_limits<REAL>::infinity(); }},
      {"an infinite TREF", [](Inputs& in) { in.TREF = -std::numeric_limits<REAL>::infinity(); }},
      {"a NaN FAC", [](Inputs& in) { in.FAC = std::numeric_limits<REAL>::quiet_NaN(); }},
      {"XMISS below 1: the series are screened too", [](Inputs& in) { in.XMISS = 0.5f; }},
      {"XMISS negative", [](Inputs& in) { in.XMISS = -2.0f; }},
      {"no subdivisions: nothing evaluated", [](Inputs& in) { in.IBDINT = 0; }},
      {"more than 12000 frequencies: the run stops",
       [](Inputs& in) {
         in.s.NDATA = 1200;
         for (INT i = 1; i <= 1200; ++i) {
           in.s.TIME(i) = REAL(i);
           in.s.OBSD(i) = REAL(i % 17);
         }
         in.NYEARS = 1200;
         in.IBDEND = 600;
         in.IBDINT = 21;
         driver_flags(in);
       }},
      {"zero angles: FAC 0 and a TIME equal to TREF",
       [](Inputs& in) {
         in.FAC = 0.0f;
         in.TREF = in.s.TIME(10);
       }},
      {"negative zero FAC", [](Inputs& in) { in.FAC = -0.0f; }},
      {"angles beyond 2^17 radians",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.TIME(i) = REAL(40000 + 1000 * i);
         in.TREF = 0.0f;
       }},
      {"angles on both sides of 2^17 radians",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.TIME(i) = REAL(41000 + 40 * i);
         in.TREF = 0.0f;
       }},
      {"angles beyond 2^20 radians",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.TIME(i) = REAL(400000 + 1000 * i);
         in.TREF = 0.0f;
       }},
      {"angles on both sides of 2^20 radians",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.TIME(i) = REAL(332000 + 40 * i);
         in.TREF = 0.0f;
       }},
      {"all months, times in months",
       [](Inputs& in) {
         in.s.NDATA = 360;
         for (INT i = 1; i <= 360; ++i) {
           in.s.TIME(i) = REAL(1961 + (i - 1));
           in.s.OBSD(i) = REAL(5.0 + 10.0 * std::cos(6.2831853 * i / 12.0) + (i % 7) * 0.3);
         }
         in.NYEARS = 360;
         in.IBDEND = 180;
         in.IBDINT = 1;
         in.TREF = 1900.0f;
         in.FAC = 733.5f;
         driver_flags(in);
       }},
      {"constant series of a value no REAL holds",
       [](Inputs& in) {
         for (INT i = 1; i <= in.s.NDATA; ++i) in.s.OBSD(i) = 123.4f;
         driver_flags(in);
       }},
      {"full-length station, band 0 in tenths",
       [](Inputs& in) {
         in.s.NDATA = 1200;
         for (INT i = 1; i <= 1200; ++i) {
           in.s.TIME(i) = REAL(1900 + i);
           in.s.OBSD(i) = REAL(10.0L + 3.0L * std::cos(0.7L * i) + XREAL((i * 37) % 11) / 7.0L);
         }
         in.s.OBSD(77) = XFILL;
         in.s.OBSD(501) = tarven::XMISS;
         in.NYEARS = 1200;
         in.IBDBEG = 0;
         in.IBDEND = 4;
         in.IBDINT = 10;
         driver_flags(in);
       }},
  };
  for (const Case& c : kCases) {
    Inputs in = plain_station(c.what);
    c.edit(in);
    check_station(in, {"1", "4", ""});
  }
}

// Stations at and beyond the run's limits of 1200 values and 12000
// frequencies, as a run with larger limits takes them: the same bits from
// both walks, and the frequency limit's stop where the grid passes it.
TEST(PeriodDifferential, StationsBeyondTheRunLimits) {
  const struct {
    int line;
    INT values, nyears, ibdbeg, ibdend, ibdint, frequency_limit;
    bool stops;
  } kCases[] = {
      // 265 years of months with missing values; a narrow band of the grid.
      {__LINE__, 3180, -1, 100, 140, 3, 1000000, false},
      // The same months next to the Nyquist band: angles up to 10^4
      // radians, where a fault of the angle's last bits shows.
      {__LINE__, 3180, -1, 1500, 1590, 3, 1000000, false},
      // 10,000 years of months at the highest bands: angles up to 3.8 *
      // 10^5 radians.
      {__LINE__, 120000, -1, 59990, 60000, 1, 1000000, false},
      // Exactly the run's 1200 values, and one more.
      {__LINE__, 1200, -1, 590, 600, 2, MAXFRQ, false},
      {__LINE__, 1201, -1, 590, 600, 2, 1000000, false},
      // 40 values and 700 frequencies a band: 20 * 700 = 14000 frequencies,
      // beyond 12000 (a stop with the run's limit, none with a larger one).
      {__LINE__, 40, -1, 0, 20, 700, 1000000, false},
      {__LINE__, 40, -1, 0, 20, 700, MAXFRQ, true},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.line);
    Inputs in;
    in.what = std::to_string(c.values) + " values";
    in.s = SERIES(std::max(c.values, NMAX));
    in.s.NDATA = c.values;
    for (INT i = 1; i <= c.values; ++i) {
      in.s.TIME(i) = REAL(1750 * 12 + i - 1);
      in.s.OBSD(i) =
          i % 23 == 0 ? XFILL : REAL(8.0 + 6.0 * std::cos(0.5236 * i) + (i * 37 % 11) / 9.0);
    }
    in.NYEARS = c.nyears;
    in.IBDBEG = c.ibdbeg;
    in.IBDEND = c.ibdend;
    in.IBDINT = c.ibdint;
    in.TREF = REAL(1750 * 12);
    in.frequency_limit = c.frequency_limit;
    driver_flags(in);
    const auto literal = run(PeriodWalk::literal, in);
    EXPECT_EQ(literal->stopped.has_value(), c.stops);
    if (c.stops) {
      EXPECT_NE(literal->console.find(" ***** ERROR ***** (PERIOD): MORE THAN 12000 FREQUENCIES"),
                std::string::npos);
    } else {
      EXPECT_EQ(literal->sp.NFREQ, grid_size(c.values, c.nyears, c.ibdbeg, c.ibdend, c.ibdint));
    }
    check_station(in, {"1", ""});
  }
}

// A station whose grid the shortcut's preconditions admit is evaluated by
// the station walk; the literal walk's own cases are recognised.
TEST(PeriodDifferential, StationWalkPreconditions) {
  struct Case {
    const char* what;
    void (*edit)(Inputs&);
    bool walk;
  };
  const Case kCases[] = {
      {"plain", [](Inputs&) {}, true},
      {"one valid observation",
       [](Inputs& in) {
         for (INT i = 2; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
       },
       false},
      {"two valid observations",
       [](Inputs& in) {
         for (INT i = 3; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
       },
       true},
      {"second valid one equal to XMISS",
       [](Inputs& in) {
         for (INT i = 3; i <= in.s.NDATA; ++i) in.s.OBSD(i) = XFILL;
         in.s.OBSD(2) = tarven::XMISS;
       },
       false},
      {"NaN", [](Inputs& in) { in.s.OBSD(5) = std::numeric_limits<REAL>::quiet_NaN(); }, false},
      {"huge negative value", [](Inputs& in) { in.s.OBSD(5) = -2.0e30f; }, false},
      {"huge positive value, missing", [](Inputs& in) { in.s.OBSD(5) = 2.0e30f; }, true},
      {"infinite time", [](Inputs& in) { in.s.TIME(5) = std::numeric_limits<REAL>::infinity(); },
       false},
      {"NaN FAC", [](Inputs& in) { in.FAC = std::numeric_limits<REAL>::quiet_NaN(); }, false},
      {"infinite TREF", [](Inputs& in) { in.TREF = std::numeric_limits<REAL>::infinity(); }, false},
      {"XMISS 1", [](Inputs& in) { in.XMISS = 1.0f; }, false},
      {"no frequency", [](Inputs& in) { in.IBDINT = 0; }, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Inputs in = plain_station(c.what);
    c.edit(in);
    const INT nfreq = INT(grid_size(in.s.NDATA, in.NYEARS, in.IBDBEG, in.IBDEND, in.IBDINT));
    EXPECT_EQ(
        station_walk_applies(in.s.OBSD, in.XMISS, in.s.TIME, in.s.NDATA, in.FAC, in.TREF, nfreq),
        c.walk);
  }
}

// The thread count of the station walk: never more than asked for, one per
// 20000 products of a frequency and an observation, one per eight
// frequencies, and at least one.
TEST(PeriodDifferential, StationWalkThreads) {
  struct Case {
    INT asked, nfreq, nvalid, want;
  };
  const Case kCases[] = {
      {1, 12000, 1200, 1}, {15, 12000, 1200, 15}, {300, 12000, 1200, 256},
      {15, 500, 100, 3},   {15, 10, 4000, 2},     {15, 1, 1200, 1},
      {4, 200, 99, 1},     {4, 200, 100, 2},      {8, 16, 2500, 2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(station_walk_threads(c.asked, c.nfreq, c.nvalid), c.want)
        << c.asked << " " << c.nfreq << " " << c.nvalid;
  }
}

}  // namespace
}  // namespace tarven
