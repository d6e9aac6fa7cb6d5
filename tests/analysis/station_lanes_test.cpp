// One group of frequencies on the lanes of every kernel the machine runs,
// against the literal walk's steps computed here in extended precision:
// the same bits in the cosine and sine series, the means and the five
// running sums; a wider interval for the sums only redoes more lanes; the
// kernels leave the same lanes to the extended steps; and they seldom do.
// The steps the kernels must refuse: station_lanes_hard_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/band_grid.h"
#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"
#include "analysis/kernels.h"
#include "analysis/lanes.h"
#include "analysis/station_walk.h"
#include "input/observation_mask.h"
#include "station_lanes_support.h"
#include "tarven/constants.h"
#include "tarven/types.h"
#include "test_support.h"

namespace tarven::tests {
namespace {

// The test stations: months of temperatures with a phase offset; values
// spanning forty orders of magnitude (differences not exact in double);
// a constant series (every observation equal to AVG(1)); observations far
// from the phase origin (angles beyond 2^17 radians, and on both sides of
// the shortcut's range); a short series of exact zeros and ones.
std::vector<Station> stations() {
  std::vector<Station> list;
  std::mt19937_64 g(42);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  {
    Station s;
    s.what = "months of temperatures";
    for (int k = 0; k < 600; ++k) {
      if (k % 17 == 5) continue;
      s.time.push_back(REAL(1901 + k));
      s.value.push_back(REAL(8.0 + 9.0 * std::cos(0.5236 * k) + 2.0 * unit(g)));
    }
    s.tref = 1900.0f;
    s.fac = 51.041752f;
    s.avg1 = 8.7f;
    list.push_back(s);
  }
  {
    Station s;
    s.what = "forty orders of magnitude";
    for (int k = 0; k < 300; ++k) {
      s.time.push_back(REAL(1850 + k));
      s.value.push_back(REAL((k % 2 ? 1 : -1) * std::pow(10.0, -20.0 + 40.0 * unit(g))));
    }
    s.tref = 1850.0f;
    s.fac = -12.25f;
    s.avg1 = 3.0e-25f;
    list.push_back(s);
  }
  {
    Station s;
    s.what = "a constant series";
    for (int k = 0; k < 97; ++k) {
      s.time.push_back(REAL(1931 + k));
      s.value.push_back(123.4f);
    }
    s.tref = 1955.0f;
    s.avg1 = 123.4f;
    list.push_back(s);
  }
  {
    Station s;
    s.what = "angles beyond 2^17 radians";
    for (int k = 0; k < 120; ++k) {
      s.time.push_back(REAL(41000 + 40 * k));
      s.value.push_back(REAL(unit(g) * 50.0));
    }
    s.avg1 = 25.0f;
    list.push_back(s);
  }
  {
    Station s;
    s.what = "angles on both sides of 2^20 radians";
    for (int k = 0; k < 120; ++k) {
      s.time.push_back(REAL(332000 + 40 * k));
      s.value.push_back(REAL(unit(g) * 50.0));
    }
    s.avg1 = 25.0f;
    list.push_back(s);
  }
  {
    Station s;
    s.what = "zeros and ones, an observation at the phase origin";
    for (int k = 0; k < 9; ++k) {
      s.time.push_back(REAL(1990 + k));
      s.value.push_back(k % 3 == 0 ? 1.0f : 0.0f);
    }
    s.tref = 1994.0f;
    s.avg1 = 0.0f;
    list.push_back(s);
  }
  for (Station& s : list) s.prepare();
  return list;
}

// Forty frequencies: grid frequencies k/n of the base period, random ones
// up to the Nyquist frequency, and the Nyquist frequency itself.
std::vector<REAL> frequencies(int n) {
  std::vector<REAL> f;
  std::mt19937_64 g(n);
  for (int k = 1; k <= 20; ++k) f.push_back(static_cast<REAL>(XREAL(k) / XREAL(n)));
  for (int k = 0; k < 19; ++k) f.push_back(REAL(0.5 * std::uniform_real_distribution<>(0, 1)(g)));
  f.push_back(0.5f);
  return f;
}

// Every kernel, every lane: the literal steps' bits, with both offsets.
TEST(StationLanes, GroupsGiveTheLiteralStepsBits) {
  for (const Station& s : stations()) {
    SCOPED_TRACE(s.what);
    const std::vector<REAL> FREQ = frequencies(int(s.value.size()));
    for (int w = 0; w < 2; ++w) {
      std::vector<Literal> want;
      for (REAL f : FREQ) want.push_back(literal(s, f, w));
      for (Kernel kernel : machine_kernels()) {
        SCOPED_TRACE(kernel_name(kernel));
        const int lanes = kernel_lanes(kernel);
        Group r;
        int wrong = 0;
        for (std::size_t j0 = 0; j0 < FREQ.size(); j0 += lanes) {
          evaluate(kernel, s, &FREQ[j0], w, lanes::kSumWidth, r);
          for (int j = 0; j < lanes; ++j) wrong += compare(r, lanes, j, want[j0 + j]);
        }
        EXPECT_EQ(wrong, 0);
      }
    }
  }
}

// A wider interval for the running sums decides fewer steps, so more lanes
// are redone in extended precision, with the same bits; the widest redoes
// every lane.
TEST(StationLanes, WiderIntervalsOnlyRedoMoreLanes) {
  const std::vector<Station> list = stations();
  const Station& s = list[0];
  const std::vector<REAL> FREQ = frequencies(int(s.value.size()));
  for (Kernel kernel : machine_kernels()) {
    SCOPED_TRACE(kernel_name(kernel));
    const int lanes = kernel_lanes(kernel);
    int redone[3] = {0, 0, 0}, wrong = 0;
    const double kWidths[3] = {lanes::kSumWidth, 0x1p-39, 1.0};
    for (std::size_t j0 = 0; j0 < FREQ.size(); j0 += lanes) {
      for (int i = 0; i < 3; ++i) {
        Group r;
        evaluate(kernel, s, &FREQ[j0], 0, kWidths[i], r);
        redone[i] += r.group.redone_lanes;
        for (int j = 0; j < lanes; ++j) wrong += compare(r, lanes, j, literal(s, FREQ[j0 + j], 0));
      }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_LT(redone[0], redone[1]);
    EXPECT_LT(redone[1], int(FREQ.size()));
    EXPECT_EQ(redone[2], int(FREQ.size()));
  }
}

// The kernels that fuse the polynomials' steps (AVX2, AVX-512) evaluate the
// same double operations, lane by lane, so they leave the same cosines and
// sines to the long double functions; every kernel forms the running sums
// from the same REALs, so all leave the same sums to the extended steps.
TEST(StationLanes, KernelsLeaveTheSameLanesOpen) {
  for (const Station& s : stations()) {
    SCOPED_TRACE(s.what);
    const std::vector<REAL> FREQ = frequencies(int(s.value.size()));
    std::vector<long> open, redone;
    for (Kernel kernel : machine_kernels()) {
      const int lanes = kernel_lanes(kernel);
      long o = 0, d = 0;
      for (std::size_t j0 = 0; j0 < FREQ.size(); j0 += lanes) {
        Group r;
        evaluate(kernel, s, &FREQ[j0], 0, 0x1p-40, r);
        o += r.group.open_lanes;
        d += r.group.redone_lanes;
      }
      open.push_back(o);
      redone.push_back(d);
    }
    for (std::size_t i = 1; i < open.size(); ++i) {
      const Kernel kernel = machine_kernels()[i];
      if (kernel == Kernel::avx512) {
        EXPECT_EQ(open[i], open[i - 1]) << kernel_name(kernel);
      }
      EXPECT_EQ(redone[i], redone[0]) << kernel_name(kernel);
    }
  }
}

// On a full-size station (1200 yearly values, frequencies of the grid in
// twentieths of a band) and at high bands of a long series of months (1200
// months 10,000 years after the phase origin, frequencies up to the
// Nyquist frequency: angles from 2^17 to 2^19 radians), the shortcut
// leaves fewer than one cosine or sine in a hundred thousand open, and the
// sums' intervals decide every step of at least 99 frequencies in a
// hundred.
TEST(StationLanes, FallbacksAreRare) {
  const struct {
    const char* what;
    REAL first_time, tref, fac;
    int first, last, per_cycle;  // FREQ = k / per_cycle for k = first to last
  } kCases[] = {
      {"1200 years, the whole grid", 1901.0f, 2500.0f, 51.041752f, 1, 12000, 20 * 1200},
      {"1200 months at high bands", 120001.0f, 1.0f, 0.0f, 6000, 12000, 24000},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    Station s;
    for (int i = 1; i <= 1200; ++i) {
      s.time.push_back(c.first_time + REAL(i - 1));
      s.value.push_back(REAL(10.0L + 3.0L * std::cos(0.7L * i) + XREAL((i * 37) % 11) / 7.0L));
    }
    s.tref = c.tref;
    s.fac = c.fac;
    s.avg1 = 11.4f;
    s.prepare();
    const Kernel kernel = best_kernel();
    const int lanes = kernel_lanes(kernel);
    long open = 0, redone = 0, frequencies = 0;
    for (int k = c.first; k <= c.last; k += 7 * lanes) {
      REAL FREQ[lanes::kMaxLanes];
      for (int j = 0; j < lanes; ++j)
        FREQ[j] = static_cast<REAL>(XREAL(k + j) / XREAL(c.per_cycle));
      Group r;
      evaluate(kernel, s, FREQ, 0, lanes::kSumWidth, r);
      open += r.group.open_lanes;
      redone += r.group.redone_lanes;
      frequencies += lanes;
    }
    const long pairs = frequencies * 1200;
    EXPECT_LT(open, 2 * pairs / 100000) << open << " of " << 2 * pairs;
    EXPECT_LE(redone, frequencies / 100) << redone << " of " << frequencies;
  }
}

// A whole station walk by each kernel, on a grid whose groups end part
// filled (1750 frequencies, the last one without FAC): the same counts of
// cosines and sines left open and of frequencies redone, the lanes that
// only repeat a frequency not counted.
TEST(StationLanes, WalksCountTheSameFallbacks) {
  std::vector<WalkCounts> counts;
  for (Kernel kernel : machine_kernels()) {
    KernelOverride chosen(kernel);
    setenv("TARVEN_THREADS", "1", 1);
    SERIES s(NMAX);
    SPECTRUM sp(MAXFRQ, NMAX);
    s.NDATA = 500;
    for (INT i = 1; i <= 500; ++i) {
      s.TIME(i) = REAL(1801 + i);
      s.OBSD(i) = i % 29 == 0 ? XFILL : REAL(4.0 + 2.0 * std::cos(0.31 * i) + (i * 13 % 7) / 3.0);
    }
    const LOGICAL on = true;
    GETMSK(s.OBSD, s.NDATA, XMISS, on, s.MASK, s.NSEL);
    GridSettings G{.NYEARS = 500,
                   .FAC = 3.5f,
                   .TREF = 1900.0f,
                   .IBDINT = 7,
                   .IBDBEG = 0,
                   .IBDEND = 250,
                   .SNS = 1.0f};
    const BandGrid grid = band_grid(G.NYEARS, s.NDATA, G.IBDINT, G.IBDBEG, G.IBDEND);
    Vec<REAL, 3> AVG{}, SD{}, C{};
    WalkCounts c;
    sp.NFREQ = 0;
    {
      tests::ConsoleCapture quiet;
      station_walk(grid, s, XMISS, G, AVG, SD, sp, C, &c);
    }
    EXPECT_EQ(sp.NFREQ, 1750);
    EXPECT_EQ(c.kernel, kernel);
    counts.push_back(c);
    unsetenv("TARVEN_THREADS");
  }
  for (const WalkCounts& c : counts) {
    SCOPED_TRACE(kernel_name(c.kernel));
    EXPECT_EQ(c.pairs, counts[0].pairs);
    EXPECT_EQ(c.open_lanes, counts[0].open_lanes);
    EXPECT_EQ(c.frequencies, counts[0].frequencies);
    EXPECT_EQ(c.redone_frequencies, counts[0].redone_frequencies);
  }
}

}  // namespace
}  // namespace tarven::tests
