// The steps the kernels' intervals must refuse, built to lie on the two
// sides of a midpoint of two REALs in double and in extended precision: a
// running sum's step and an angle's REAL.  Every kernel must leave them to
// the extended steps and give the literal walk's bits.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "analysis/fast_trig.h"
#include "analysis/harmonic_fit.h"
#include "analysis/kernels.h"
#include "analysis/lanes.h"
#include "station_lanes_support.h"

namespace tarven::tests {
namespace {

// The steps an interval must refuse.  Two observations of the value 1
// with AVG(1) = -(2^-53 - 2^-60), so that V - AVG(1) is exact in extended
// precision and 1 in double.  Lane 0: the cosines 0.5 + 2^-24 and 2^-25,
// AVG(2) = 2^-25: the first product of the observations-cosine sum is
// (0.5 + 2^-25)(1 + 2^-53 - 2^-60), just above the midpoint 0.5 + 2^-25 of
// two REALs, which the double product hits exactly.  The other lanes: cosines
// C1 and C2 = -C1 + a few units of the last place with an AVG(2) whose
// differences are not exact in double either, so that the second step
// cancels the first; among such draws those are kept where a plain double
// evaluation of the steps rounds to another REAL than the extended one, at
// least 2^-55 (|S| + |P|) from the midpoint between them.  Every lane must
// be redone, with the extended bits.
TEST(StationLanesHard, HardStepsAreRedone) {
  std::mt19937_64 g(1729);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  Station s;
  s.avg1 = -0x1.fcp-54f;
  s.time = {1990.0f, 1991.0f};
  s.value = {1.0f, 1.0f};
  s.prepare();
  for (Kernel kernel : machine_kernels()) {
    SCOPED_TRACE(kernel_name(kernel));
    const int lanes = kernel_lanes(kernel);
    Group r;
    evaluate(kernel, s, std::vector<REAL>(lanes, 0.25f).data(), 0, lanes::kSumWidth, r);
    std::vector<Literal> want(lanes);
    int draws = 0;
    for (int j = 0; j < lanes; ++j) {
      Literal& w = want[j];
      w.sin = {0.25f, -0.5f};
      w.avg3 = 0.0f;
      for (;;) {
        ASSERT_LT(++draws, 10000000) << "no hard step found";
        const REAL cos1 = j == 0 ? 0.5f + 0x1p-24f : REAL(0.5 + 0.5 * unit(g));
        w.avg2 = j == 0 ? 0x1p-25f : REAL(unit(g) * 0x1p-31);
        const REAL cos2 = j == 0 ? w.avg2 : -cos1 + REAL(int(g() % 129) - 64) * 0x1p-24f;
        w.cos = {cos1, cos2};
        for (REAL& x : w.sums) x = 0.0f;
        literal_sums(s, w);
        if (j == 0) break;
        const double y = double(s.value[0]) - double(s.avg1);
        const double p1 = (double(cos1) - double(w.avg2)) * y;
        const double p2 = (double(cos2) - double(w.avg2)) * y;
        const REAL s1 = static_cast<REAL>(p1);
        const double t2 = p2 + double(s1);
        const REAL s2 = static_cast<REAL>(t2);
        if (bits(s2) == bits(w.sums[2])) continue;
        const double mid = (double(s2) + double(w.sums[2])) / 2;
        if (std::fabs(t2 - mid) >= 0x1p-55 * (std::fabs(double(s1)) + std::fabs(p2))) break;
      }
      for (int k = 0; k < 2; ++k) {
        r.cos_sin[std::size_t(2 * lanes * k + j)] = w.cos[k];
        r.cos_sin[std::size_t(2 * lanes * k + lanes + j)] = w.sin[k];
      }
      r.group.avg2[j] = w.avg2;
      r.group.avg3[j] = w.avg3;
    }
    r.group.redone_lanes = 0;
    kernel_entry(kernel).entry_points->running_sums(s.view, r.group);
    EXPECT_EQ(r.group.redone_lanes, lanes) << draws << " draws";
    for (int j = 0; j < lanes; ++j) {
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(bits(r.group.sums[i][j]), bits(want[j].sums[i])) << "sum " << i << " lane " << j;
      }
    }
  }
}

// An angle whose REAL the interval must leave open: one observation at
// TIME 1030 with a TREF next to 0 that puts ARGX = (((1030 - TREF) + FAC) *
// 0.15) * TP next to a midpoint of two REALs, and a FAC of a few 2^-46 that
// gives U more bits than a double holds; among such FACs one where the
// double product p of U's double part and 0.15 * TP lies on the other side
// of the midpoint, at least 2^-53 |p| away (a unit of its last place: U's
// rest times 0.15 * TP reaches almost a unit of p's last place, since
// 1030 * 0.94 stays in the binade of 970).  Rounding p would give the
// neighbouring REAL angle, whose sine differs in the REAL; every lane must
// give the literal bits.
TEST(StationLanesHard, HardAnglesAreLeftOpen) {
  const REAL FREQ = 0.15f;
  const double freq_tp = double(FREQ) * double(TWOPI);
  const XREAL argx0 = (XREAL(1030.0f) * XREAL(FREQ)) * TP;
  const REAL below = static_cast<REAL>(argx0);
  const XREAL mid = (XREAL(below) + XREAL(std::nextafter(below, 1.0e9f))) / 2;
  const REAL tref = static_cast<REAL>(1030.0L - mid / (XREAL(FREQ) * TP));
  REAL fac = 0.0f;
  bool found = false;
  for (int k = -(1 << 17); k <= (1 << 17) && !found; ++k) {
    fac = static_cast<REAL>(k * 0x1p-46);
    const XREAL U = (XREAL(1030.0f) - XREAL(tref)) + XREAL(fac);
    const XREAL ARGX = (U * XREAL(FREQ)) * TP;
    double hi = 0, lo = 0;
    fast_trig::split(U, hi, lo);
    const double p = hi * freq_tp;
    const REAL rx = static_cast<REAL>(ARGX), rp = static_cast<REAL>(p);
    if (bits(rx) == bits(rp)) continue;
    const double m = (double(rx) + double(rp)) / 2;
    found = std::fabs(p - m) >= 0x1p-53 * std::fabs(p);
  }
  ASSERT_TRUE(found);
  Station s;
  s.time = {1030.0f, 1003.0f, 1011.0f};
  s.value = {2.0f, -1.0f, 0.5f};
  s.tref = tref;
  s.fac = fac;
  s.avg1 = 0.5f;
  s.prepare();
  for (Kernel kernel : machine_kernels()) {
    SCOPED_TRACE(kernel_name(kernel));
    const int lanes = kernel_lanes(kernel);
    Group r;
    evaluate(kernel, s, std::vector<REAL>(lanes, FREQ).data(), 0, lanes::kSumWidth, r);
    const Literal want = literal(s, FREQ, 0);
    int wrong = 0;
    for (int j = 0; j < lanes; ++j) wrong += compare(r, lanes, j, want);
    EXPECT_EQ(wrong, 0);
    EXPECT_GE(r.group.open_lanes, 2 * lanes);
  }
}

}  // namespace
}  // namespace tarven::tests
