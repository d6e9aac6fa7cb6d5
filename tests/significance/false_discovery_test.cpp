// Sidak's correction, the Benjamini-Hochberg q-values and the effective
// number of bands of the a-posteriori test against red noise.
#include "significance/false_discovery.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "significance/band_search.h"

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(FalseDiscovery, QValuesAreTheStepUpMinimaOfMPOverRankAndKeepNaN) {
  // m = 5 numbers ranked 0.001, 0.008, 0.039, 0.041, 0.6: m p / rank is
  // 0.005, 0.02, 0.065, 0.05125, 0.6; the minima from the top down give
  // 0.005, 0.02, 0.05125, 0.05125, 0.6.  Equal p-values share their q.
  struct Case {
    std::vector<double> p, q;
  } const kExpect[] = {
      {{0.039, 0.001, kNaN, 0.6, 0.041, 0.008}, {0.05125, 0.005, kNaN, 0.6, 0.05125, 0.02}},
      {{0.02, 0.02, 0.02}, {0.02, 0.02, 0.02}},
      {{0.9, 0.95}, {0.95, 0.95}},  // m p / rank 1.8, 0.95: the top one caps the other
      {{kNaN, kNaN}, {kNaN, kNaN}},
      {{}, {}},
  };
  for (const Case& c : kExpect) {
    SCOPED_TRACE(::testing::PrintToString(c.p));
    const std::vector<double> q = q_values(c.p);
    ASSERT_EQ(q.size(), c.q.size());
    for (std::size_t i = 0; i < q.size(); ++i) {
      if (std::isnan(c.q[i])) {
        EXPECT_TRUE(std::isnan(q[i])) << i;
      } else {
        EXPECT_NEAR(q[i], c.q[i], 1e-15) << i;
      }
    }
  }
  // The q-values do not depend on the order of the stations, bit for bit.
  const std::vector<double> a = q_values({0.3, 0.01, 0.2, 0.04, 0.04});
  const std::vector<double> b = q_values({0.04, 0.2, 0.01, 0.04, 0.3});
  EXPECT_EQ(a[0], b[4]);
  EXPECT_EQ(a[1], b[2]);
  EXPECT_EQ(a[2], b[1]);
  EXPECT_EQ(a[3], b[0]);
  EXPECT_EQ(a[4], b[3]);
}

TEST(FalseDiscovery, SidakCombinesTheSmallestOfTheTestedMonths) {
  // 1 - (1 - 0.01)^12 = 0.1136151...; NaN months are not tested.
  EXPECT_NEAR(sidak_p_value(0.01, 12), 1 - std::pow(0.99, 12), 1e-15);
  EXPECT_EQ(sidak_p_value(0.2, 1), 0.2);
  EXPECT_EQ(sidak_p_value(0, 12), 0);
  EXPECT_EQ(sidak_p_value(1, 12), 1);
  EXPECT_TRUE(std::isnan(sidak_p_value(kNaN, 3)));
  EXPECT_NEAR(sidak_of_smallest({0.3, kNaN, 0.05, 0.5}), 1 - std::pow(0.95, 3), 1e-15);
  EXPECT_TRUE(std::isnan(sidak_of_smallest({kNaN, kNaN})));
}

TEST(BandSearch, EffectiveBandsRunFromTheFourierShareToTheContinuousGrid) {
  // A Fourier grid of 50 bands: 0.9 x 50 = 45 bands at any level.
  EXPECT_NEAR(effective_bands(50, 1.0, 1e-3), 45, 1e-12);
  EXPECT_NEAR(effective_bands(50, 2.0, 1e-3), 45, 1e-12);  // coarser: no more than the bands
  // Two frequencies per Fourier band, p = e^-6: g_inf = sqrt(2 pi) = 2.5066,
  // (100 / 2) (2.5066 - (2.5066 - 0.9) / 2) = 50 x 1.7033 = 85.166.
  EXPECT_NEAR(effective_bands(100, 0.5, std::exp(-6.0)), 50 * (std::sqrt(2 * M_PI) + 0.9) / 2,
              1e-9);
  EXPECT_EQ(effective_bands(1, 1.0, 0.01), 1);  // one band chosen in advance
  // The a-posteriori p-value: 1 - (1 - p)^45 for the Fourier grid.
  EXPECT_NEAR(band_search_p_value(0.001, 50, 1.0), 1 - std::pow(0.999, 45), 1e-14);
  EXPECT_EQ(band_search_p_value(0.03, 1, 1.0), 0.03);
  EXPECT_TRUE(std::isnan(band_search_p_value(kNaN, 50, 1.0)));
  const REAL BAND[] = {0.5f, 1.0f, 1.5f, 2.0f};
  EXPECT_EQ(band_spacing(BAND, 4), 0.5);
}

}  // namespace
}  // namespace tarven
