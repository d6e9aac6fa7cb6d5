// The cosine and sine shortcut of every kernel the machine runs (SSE2,
// AVX2, AVX-512) against the long double functions: the same REAL bits as
// (REAL)cosl and (REAL)sinl on millions of angles, random over the range and
// beyond it, formed as the periodogram forms them, at special values, and
// constructed to lie close to the rounding boundaries of REAL; and the
// shortcut declines the angles it cannot decide.  The angles go to the
// kernels in batches, so every lane of a vector sees them.
#include "analysis/fast_trig.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "analysis/kernels.h"

namespace tarven {
namespace {

std::uint32_t bits(REAL f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

const XREAL kPi = std::acos(-1.0L);

// Tallies of one group of angles: how many were tried, how many differ from
// the long double function, and how many the shortcut left open.
struct Tally {
  long tried = 0, wrong = 0, open = 0;
};

// The angles of a test, queued and handed to the kernel in batches of an
// odd size (so that the last vector of a batch is part filled).  A cosine
// item also carries the sine of its angle rounded to REAL, as the
// periodogram pairs them; that sine must be right wherever it is proved.
class Checker {
 public:
  explicit Checker(Kernel kernel) : kernel_(kernel) {}
  ~Checker() { flush(); }

  // Checks the cosine of X against (REAL)cosl(X) and counts it.
  void cos(XREAL X, Tally& t) {
    Item it;
    it.x = X;
    fast_trig::split(X, it.xh, it.xl);
    it.a = std::fabs(X) < 0x1p20L ? double(static_cast<REAL>(X)) : 0.0;
    it.is_cos = true;
    it.tally = &t;
    push(it);
  }

  // Checks the sine of A against (REAL)sinl(A) and counts it.
  void sin(REAL A, Tally& t) {
    Item it;
    it.x = A;
    it.xh = it.a = A;
    it.xl = 0.0;
    it.is_cos = false;
    it.tally = &t;
    push(it);
  }

  // Checks every queued angle.
  void flush() {
    const int n = int(items_.size());
    if (n == 0) return;
    std::vector<double> xh(n), xl(n), a(n);
    for (int i = 0; i < n; ++i) {
      xh[i] = items_[i].xh;
      xl[i] = items_[i].xl;
      a[i] = items_[i].a;
    }
    std::vector<REAL> c(n), s(n);
    std::vector<unsigned char> open(n);
    fast_trig::cos_sin_lanes(kernel_, n, xh.data(), xl.data(), a.data(), 0.0, c.data(), s.data(),
                             open.data());
    for (int i = 0; i < n; ++i) {
      const Item& it = items_[i];
      Tally& t = *it.tally;
      ++t.tried;
      if (it.is_cos) {
        const REAL want = static_cast<REAL>(std::cos(it.x));
        const bool is_open = (open[i] & 1) != 0;
        if (is_open) ++t.open;
        if (bits(fast_trig::cos_real(it.x, kernel_)) != bits(want) ||
            (!is_open && bits(c[i]) != bits(want))) {
          if (++t.wrong <= 5) ADD_FAILURE() << "cos " << std::hexfloat << it.x;
        }
        const REAL want_sin = static_cast<REAL>(std::sin(XREAL(REAL(it.a))));
        if (!(open[i] & 2) && bits(s[i]) != bits(want_sin)) {
          if (++t.wrong <= 5) ADD_FAILURE() << "paired sin " << std::hexfloat << it.a;
        }
      } else {
        const REAL A = static_cast<REAL>(it.x);
        const REAL want = static_cast<REAL>(std::sin(XREAL(A)));
        const bool is_open = (open[i] & 2) != 0;
        if (is_open) ++t.open;
        if (bits(fast_trig::sin_real(A, kernel_)) != bits(want) ||
            (!is_open && bits(s[i]) != bits(want))) {
          if (++t.wrong <= 5) ADD_FAILURE() << "sin " << std::hexfloat << A;
        }
      }
    }
    items_.clear();
  }

 private:
  struct Item {
    XREAL x;
    double xh, xl, a;
    bool is_cos;
    Tally* tally;
  };
  void push(const Item& it) {
    items_.push_back(it);
    if (int(items_.size()) == kBatch) flush();
  }
  static constexpr int kBatch = 1021;
  Kernel kernel_;
  std::vector<Item> items_;
};

// Distance of a long double value from the nearest rounding boundary of
// REAL (a midpoint of two neighbouring REALs), relative to the value.
double boundary_distance(XREAL v) {
  const REAL f = static_cast<REAL>(v);
  const XREAL up = std::nextafter(f, std::numeric_limits<REAL>::infinity());
  const XREAL down = std::nextafter(f, -std::numeric_limits<REAL>::infinity());
  const XREAL d =
      std::fmin(std::fabs(v - (XREAL(f) + up) / 2), std::fabs(v - (XREAL(f) + down) / 2));
  return double(d / std::fabs(v));
}

// Every test runs once per kernel; a kernel the machine lacks is skipped.
class FastTrig : public ::testing::TestWithParam<Kernel> {
 protected:
  void SetUp() override {
    if (static_cast<int>(GetParam()) > static_cast<int>(best_kernel()))
      GTEST_SKIP() << "this machine lacks " << kernel_name(GetParam());
  }
};

// Random angles: uniform over +-1.1 * 2^17 radians and over the shortcut's
// range and a little beyond, and log-uniform from 2^-40 to 2^21 radians,
// both signs; the shortcut proves almost all of those in range.
TEST_P(FastTrig, RandomAngles) {
  std::mt19937_64 g(7);
  std::uniform_real_distribution<double> wide(-1.1 * 131072.0, 1.1 * 131072.0);
  std::uniform_real_distribution<double> wider(-1.1 * 1048576.0, 1.1 * 1048576.0);
  std::uniform_real_distribution<double> expo(-40.0, 21.0);
  Tally cosines, sines;
  {
    Checker check(GetParam());
    for (int i = 0; i < 600000; ++i) {
      XREAL x = XREAL(wide(g)) + XREAL(wide(g)) * 0x1p-50L;
      if (i % 4 == 2) x = XREAL(wider(g)) + XREAL(wide(g)) * 0x1p-47L;
      if (i % 2)
        x = std::copysign(std::exp2(XREAL(expo(g))), x) * (1.0L + XREAL(wide(g)) * 0x1p-30L);
      check.cos(x, cosines);
      check.sin(static_cast<REAL>(x), sines);
    }
  }
  EXPECT_EQ(cosines.wrong, 0);
  EXPECT_EQ(sines.wrong, 0);
  // Beyond 2^20 radians (about a twentieth of the wider uniform draws) and
  // below about 2^-30 (the log-uniform draws) the shortcut declines;
  // elsewhere it almost never does.
  EXPECT_LT(cosines.open, cosines.tried / 10);
  EXPECT_LT(sines.open, sines.tried / 10);
}

// Angles as the periodogram forms them: ((TIME - TREF) + FAC) * FREQ * 2pi
// in extended precision, TIME in years or months, TREF and FAC as the run
// driver sets them, FREQ on grids of one to twenty subdivisions; the sine
// of the stored REAL angle.  The open share stays below one in ten
// thousand (zero angles, whose sine the shortcut always leaves open, are
// left out here).
TEST_P(FastTrig, PeriodogramAngles) {
  const XREAL TP = XREAL(6.2831854820251465f);
  const struct {
    REAL t0, step, tref, fac;
    int ndata, nyears, bdint;
  } kStations[] = {
      {1901.0f, 1.0f, 1950.0f, 51.041752f, 1200, 1200, 20},
      {1850.0f, 1.0f, 1850.0f, 0.0f, 160, 160, 10},
      {1961.0f, 1.0f, 1900.0f, 733.5f, 720, 720, 3},
      {1900.04166f, 1.0f / 12.0f, 0.19f, 0.0f, 600, -1, 5},
      {1931.0f, 1.0f, 1955.0f, -12.25f, 47, 47, 4},
      // 10,000 years of months, times in months: angles up to 4 * 10^5.
      {1.0f, 1.0f, 1.0f, 0.0f, 119988, -1, 10},
  };
  Tally cosines, sines;
  {
    Checker check(GetParam());
    for (const auto& s : kStations) {
      const int D = s.nyears > 0 ? s.nyears : s.ndata;
      const int nf = (D / 2) * s.bdint;
      const int fstep = nf > 2400 ? nf / 2400 : 1;
      const int istep = s.ndata > 120 ? s.ndata / 120 : 1;
      for (int k = 1; k <= nf; k += fstep) {
        const REAL F = static_cast<REAL>(
            (XREAL(k % s.bdint) / XREAL(s.bdint) + XREAL(k / s.bdint)) / XREAL(D));
        for (int i = 1; i <= s.ndata; i += istep) {
          const REAL T = static_cast<REAL>(XREAL(s.t0) + XREAL(i - 1) * XREAL(s.step));
          const XREAL ARGX = ((XREAL(T) - XREAL(s.tref)) + XREAL(s.fac)) * XREAL(F) * TP;
          if (ARGX == 0.0L) continue;
          check.cos(ARGX, cosines);
          check.sin(static_cast<REAL>(ARGX), sines);
        }
      }
    }
  }
  EXPECT_EQ(cosines.wrong, 0);
  EXPECT_EQ(sines.wrong, 0);
  EXPECT_GT(cosines.tried, 500000);
  EXPECT_LT(cosines.open, cosines.tried / 10000 + 5);
  EXPECT_LT(sines.open, sines.tried / 10000 + 5);
}

// Cosines on and near the rounding boundaries of REAL: X = acos(M + E) for
// midpoints M of neighbouring REALs in (-1, 1) and offsets E from 0 to 2^-24
// of M, also shifted by whole turns up to 2^17 radians.  Where cos X lies
// within 2^-60 of a midpoint the shortcut must decline; where it lies
// farther than 2^-40 it must prove; everywhere its proved results must be
// those of cosl.
TEST_P(FastTrig, CosinesNearRoundingBoundaries) {
  std::mt19937_64 g(11);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::uniform_int_distribution<int> turns(-20000, 20000);
  Tally at, between, far, shifted;
  {
    Checker check(GetParam());
    for (int i = 0; i < 10000; ++i) {
      REAL f = static_cast<REAL>(unit(g) * std::exp2(-double(g() % 24)));
      if (f == 0.0f) continue;
      const REAL next = std::nextafter(f, g() % 2 ? 2.0f : -2.0f);
      const XREAL mid = (XREAL(f) + XREAL(next)) / 2;
      for (int k = -1; k <= 36; k += 1) {
        const XREAL e = k < 0 ? 0.0L : std::fabs(mid) * std::exp2(-24.0L - k) * (g() % 2 ? 1 : -1);
        const XREAL v = mid + e;
        if (std::fabs(v) >= 1.0L) continue;
        const XREAL x0 = std::acos(v);
        const double d = boundary_distance(std::cos(x0));
        Tally& t = d < 0x1p-60 ? at : d > 0x1p-40 ? far : between;
        check.cos(x0, t);
        check.cos(-x0, t);
        check.cos(x0 + 2 * kPi * XREAL(turns(g)), shifted);
      }
    }
  }
  EXPECT_EQ(at.wrong + between.wrong + far.wrong + shifted.wrong, 0);
  EXPECT_GT(at.tried, 3000);
  EXPECT_GT(between.tried, 100000);
  EXPECT_EQ(at.open, at.tried);
  EXPECT_EQ(far.open, 0);
  EXPECT_GT(far.tried, 100000);
}

// Sines near the rounding boundaries: every REAL angle of windows of 2^17
// consecutive REALs (near 0.7, pi, 1000, 65000, on both sides of 2^17
// radians, and on both sides of 2^20 radians, where the shortcut's range
// ends), those whose sine lies within 2^-30 of a midpoint counted apart.
TEST_P(FastTrig, SinesNearRoundingBoundaries) {
  const REAL kStarts[] = {0.7f,      3.1415f,    1000.0f,    65000.0f,
                          131071.0f, -131000.0f, 1044000.0f, -1046000.0f};
  Tally all, near;
  {
    Checker check(GetParam());
    for (REAL start : kStarts) {
      REAL a = start;
      for (int i = 0; i < (1 << 17); ++i) {
        check.sin(a, all);
        if (boundary_distance(std::sin(XREAL(a))) < 0x1p-30) check.sin(a, near);
        a = std::nextafter(a, std::numeric_limits<REAL>::infinity());
      }
    }
  }
  EXPECT_EQ(all.wrong, 0);
  EXPECT_GT(near.tried, 1000);
}

// Special angles: zeros, the smallest values, angles next to the multiples
// of pi/2 (cosine near 0, sine near 0 or +-1), the ends of the shortcut's
// range, huge values, infinities and NaNs.
TEST_P(FastTrig, SpecialAngles) {
  Tally cosines, sines;
  {
    Checker check(GetParam());
    const XREAL kCos[] = {0.0L,
                          -0.0L,
                          0x1p-16445L,
                          LDBL_MIN,
                          0x1p-40L,
                          0x1p17L,
                          -0x1p17L,
                          std::nextafter(0x1p17L, 0.0L),
                          std::nextafter(0x1p17L, 1.0e6L),
                          0x1.8p17L,
                          0x1p20L,
                          -0x1p20L,
                          std::nextafter(0x1p20L, 0.0L),
                          std::nextafter(0x1p20L, 1.0e7L),
                          -std::nextafter(0x1p20L, 1.0e7L),
                          1.0e6L,
                          1.0e30L,
                          LDBL_MAX,
                          std::numeric_limits<XREAL>::infinity(),
                          -std::numeric_limits<XREAL>::infinity(),
                          std::numeric_limits<XREAL>::quiet_NaN()};
    for (XREAL x : kCos) check.cos(x, cosines);
    const REAL kSin[] = {0.0f,
                         -0.0f,
                         FLT_TRUE_MIN,
                         FLT_MIN,
                         0x1p-40f,
                         131072.0f,
                         -131072.0f,
                         131073.0f,
                         1048576.0f,
                         -1048576.0f,
                         1048576.125f,
                         1048575.9375f,
                         1.0e6f,
                         FLT_MAX,
                         std::numeric_limits<REAL>::infinity(),
                         std::numeric_limits<REAL>::quiet_NaN()};
    for (REAL a : kSin) check.sin(a, sines);
    // Multiples of pi/2 up to 2^17 radians densely, then up to 2^20.
    for (int k = -700000; k <= 700000; k += k >= -83000 && k < 83000 ? 7 : 61) {
      const XREAL x = XREAL(k) * (kPi / 2);
      check.cos(x, cosines);
      check.cos(std::nextafter(x, 1.0e9L), cosines);
      const REAL a = static_cast<REAL>(x);
      check.sin(a, sines);
      check.sin(std::nextafter(a, -1.0e9f), sines);
    }
  }
  EXPECT_EQ(cosines.wrong, 0);
  EXPECT_EQ(sines.wrong, 0);
}

// The array form: every lane as a call of one lane gives it, proved or
// open alike, whatever its place in the vector, and every proved lane the
// long double function's REAL, also where the sine's angle lies far from
// the cosine's.
TEST_P(FastTrig, SeriesListsOpenLanes) {
  constexpr int N = 64;
  double XH[N], XL[N], A[N];
  for (int k = 0; k < N; ++k) {
    const XREAL x = k % 5 == 0 ? 2.0e6L + k : 0.37L * k + 1.0e-3L;  // beyond the range every fifth
    fast_trig::split(x, XH[k], XL[k]);
    A[k] = k % 9 == 0 ? 0.0 : double(static_cast<REAL>(1.7L * k));
  }
  REAL CS[N], SN[N];
  unsigned char OPEN[N];
  fast_trig::cos_sin_lanes(GetParam(), N, XH, XL, A, 0.0, CS, SN, OPEN);
  int nopen = 0;
  for (int k = 0; k < N; ++k) {
    REAL c = 0.0f, s = 0.0f;
    unsigned char open = 0;
    fast_trig::cos_sin_lanes(GetParam(), 1, XH + k, XL + k, A + k, 0.0, &c, &s, &open);
    EXPECT_EQ(OPEN[k], open) << k;
    if (!(open & 1)) {
      EXPECT_EQ(bits(CS[k]), bits(c)) << k;
      EXPECT_EQ(bits(c), bits(static_cast<REAL>(std::cos(XREAL(XH[k]) + XREAL(XL[k]))))) << k;
    }
    if (!(open & 2)) {
      EXPECT_EQ(bits(SN[k]), bits(s)) << k;
      EXPECT_EQ(bits(s), bits(static_cast<REAL>(std::sin(XREAL(A[k]))))) << k;
    }
    nopen += (open & 1) + (open >> 1);
  }
  // Every fifth cosine is out of range and every ninth sine is of a zero
  // angle, which the shortcut leaves to the long double function; the sines
  // of the lanes out of range (K unknown) are left open too.
  EXPECT_GE(nopen, N / 5 + N / 9);
}

INSTANTIATE_TEST_SUITE_P(Kernels, FastTrig,
                         ::testing::Values(Kernel::sse2, Kernel::avx2, Kernel::avx512),
                         [](const ::testing::TestParamInfo<Kernel>& info) {
                           return std::string(kernel_name(info.param));
                         });

// The kernel settings: each name, the fallback to the widest kernel the
// machine runs for an absent, empty or unknown setting, and never a kernel
// wider than the machine runs.
TEST(KernelChoice, Settings) {
  struct Case {
    const char* setting;
    Kernel best, want;
  };
  const Case kCases[] = {
      {nullptr, Kernel::avx512, Kernel::avx512},  {"", Kernel::avx2, Kernel::avx2},
      {"sse2", Kernel::avx512, Kernel::sse2},     {"avx2", Kernel::avx512, Kernel::avx2},
      {"avx512", Kernel::avx512, Kernel::avx512}, {"avx512", Kernel::avx2, Kernel::avx2},
      {"avx512", Kernel::sse2, Kernel::sse2},     {"avx2", Kernel::sse2, Kernel::sse2},
      {"AVX2", Kernel::avx512, Kernel::avx512},   {"avx", Kernel::avx2, Kernel::avx2},
      {"sse2 ", Kernel::avx2, Kernel::avx2},
  };
  for (const Case& c : kCases) {
    EXPECT_EQ(kernel_setting(c.setting, c.best), c.want)
        << (c.setting ? c.setting : "(unset)") << " on " << kernel_name(c.best);
  }
  EXPECT_EQ(kernel_lanes(Kernel::sse2), 2);
  EXPECT_EQ(kernel_lanes(Kernel::avx2), 4);
  EXPECT_EQ(kernel_lanes(Kernel::avx512), 8);
}

// A kernel override holds on its own thread only, nests, and gives way to
// the choice before it when it ends; it never picks a kernel wider than the
// machine runs.
TEST(KernelChoice, OverridesHoldOnTheirThreadOnly) {
  const Kernel process = kernel_choice();
  {
    KernelOverride outer(Kernel::sse2);
    EXPECT_EQ(kernel_choice(), Kernel::sse2);
    Kernel seen_elsewhere = Kernel::sse2;
    std::thread([&] { seen_elsewhere = kernel_choice(); }).join();
    EXPECT_EQ(seen_elsewhere, process);
    {
      KernelOverride inner(Kernel::avx512);
      EXPECT_EQ(kernel_choice(), best_kernel());
    }
    EXPECT_EQ(kernel_choice(), Kernel::sse2);
  }
  EXPECT_EQ(kernel_choice(), process);
}

}  // namespace
}  // namespace tarven
