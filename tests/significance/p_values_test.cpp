// The two p-values of the harmonic fit: the F-test of one band and
// Fisher's exact test of the largest R-square, against values computed
// independently at high precision.
#include "significance/p_values.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

namespace tarven {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The accuracy promised: an absolute error of at most 1e-12, and where the
// p-value is below 1e-3 (and a normal double) a relative error of at most 1e-9.
void expect_close(double got, long double want) {
  EXPECT_FALSE(std::isnan(got));
  const long double err = std::fabs((long double)got - want);
  EXPECT_LE(err, 1e-12L) << "got " << got << ", want " << double(want);
  if (want < 1e-3L && want >= (long double)DBL_MIN) {
    EXPECT_LE(err / want, 1e-9L) << "got " << got << ", want " << double(want);
  }
}

struct FCase {
  REAL rsq;
  INT nsel;
  long double p;
};

TEST(FTestPValue, AgreesWithTheIncompleteBetaFunction) {
  // P(F > f) for F(2, v), v = NSEL - 3, at f = R v / (2 (1 - R)) of the 32-bit
  // R: the regularized incomplete beta function I_{1-R}(v/2, 1), evaluated
  // with mpmath at 60 digits by tests/checks/p_value_check.py --f-table.
  const FCase kCases[] = {
      {9.999999974752427e-07f, 4, 0.99999949999987626232L},
      {0.009999999776482582f, 4, 0.99498743721894168341L},
      {0.13343000411987305f, 4, 0.93089741426224133278L},
      {0.5f, 4, 0.7071067811865475244L},
      {0.8999999761581421f, 4, 0.31622780371412300936L},
      {0.9990000128746033f, 4, 0.031622573035677038588L},
      {0.9999999403953552f, 4, 2.44140625e-4L},
      {9.999999974752427e-07f, 5, 0.99999900000000252476L},
      {0.009999999776482582f, 5, 0.99000000022351741791L},
      {0.13343000411987305f, 5, 0.86656999588012695313L},
      {0.5f, 5, 0.5L},
      {0.8999999761581421f, 5, 0.10000002384185791016L},
      {0.9990000128746033f, 5, 9.9998712539672851563e-4L},
      {0.9999999403953552f, 5, 5.9604644775390625e-8L},
      {9.999999974752427e-07f, 30, 0.99998650008440876036L},
      {0.009999999776482582f, 30, 0.87312239634216878038L},
      {0.13343000411987305f, 30, 0.14466026198198568898L},
      {0.5f, 30, 8.63167457503109771e-5L},
      {0.8999999761581421f, 30, 3.1622878384511233829e-14L},
      {0.9990000128746033f, 30, 3.1617280779434164521e-41L},
      {0.9999999403953552f, 30, 2.9260477216826239545e-98L},
      {9.999999974752427e-07f, 97, 0.99995300108110244331L},
      {0.009999999776482582f, 97, 0.62352540150769815541L},
      {0.13343000411987305f, 97, 0.0011933599361368973112L},
      {0.5f, 97, 7.1054273576010018587e-15L},
      {0.8999999761581421f, 97, 1.000011205734665729e-47L},
      {0.9990000128746033f, 97, 9.9939507279323931402e-142L},
      {0.9999999403953552f, 97, 2.7426152784462506605e-340L},
      {9.999999974752427e-07f, 1200, 0.99940167876783868397L},
      {0.009999999776482582f, 1200, 0.0024415410206413618784L},
      {0.13343000411987305f, 1200, 5.9632538315743786394e-38L},
      {0.5f, 1200, 6.8162827149216768286e-181L},
      {0.8999999761581421f, 1200, 3.1627289288396331836e-599L},
      {0.9990000128746033f, 1200, 3.1380043697479566435e-1796L},
      {0.9999999403953552f, 1200, 1.0119109199226586735e-4324L},
  };
  for (const FCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "R-square " << c.rsq << ", NSEL " << c.nsel);
    expect_close(f_test_p_value(c.rsq, c.nsel), c.p);
  }
}

TEST(FTestPValue, SimpleCasesAndDegenerateOnes) {
  // With v = 2 the p-value is 1 - R exactly; with v = 4 it is (1 - R)^2.
  EXPECT_EQ(f_test_p_value(0.25f, 5), 0.75);
  EXPECT_EQ(f_test_p_value(0.5f, 7), 0.25);
  // No F-ratio without degrees of freedom, nor for an R-square that is no number.
  for (INT nsel : {3, 2, 0, -5}) EXPECT_TRUE(std::isnan(f_test_p_value(0.5f, nsel))) << nsel;
  EXPECT_TRUE(std::isnan(f_test_p_value(REAL(kNaN), 50)));
  // A perfect fit (or one past it by rounding) leaves no chance; no fit leaves all.
  EXPECT_EQ(f_test_p_value(1.0f, 50), 0.0);
  EXPECT_EQ(f_test_p_value(1.0000001f, 50), 0.0);
  EXPECT_EQ(f_test_p_value(REAL(kInf), 50), 0.0);
  EXPECT_EQ(f_test_p_value(0.0f, 50), 1.0);
  EXPECT_EQ(f_test_p_value(-1e-7f, 50), 1.0);
  EXPECT_EQ(f_test_p_value(REAL(-kInf), 50), 1.0);
  // Far out in the tail the value underflows to 0 rather than failing.
  EXPECT_EQ(f_test_p_value(0.9999999f, 1200), 0.0);
}

struct FisherCase {
  INT m;
  REAL x;
  long double p;
};

TEST(FisherPValue, AgreesWithAnIndependentHighPrecisionSum) {
  // P(g > x) = sum_j (-1)^(j-1) C(m, j) (1 - j x)^(m-1) for the 32-bit x,
  // summed by mpmath with 40 digits more than the largest term has
  // (tests/checks/p_value_check.py --fisher-table).  The x are 1e-4, the 32-bit
  // neighbours of 1/m, 1.5/m, 2.5/m and 3/m (where the terms cancel most),
  // the a-posteriori limits 1 - (alpha/m)^(1/(m-1)) for alpha = 0.9, 0.5,
  // 0.1, 0.05, 0.01 and 1e-6, then 0.5, 0.9 and the float just below 1.
  const FisherCase kCases[] = {
      {2, 9.999999747378752e-05f, 1.0L},
      {2, 0.5f, 1.0L},
      {2, 0.5000000596046448f, 0.99999988079071044922L},
      {2, 0.550000011920929f, 0.89999997615814208984L},
      {2, 0.75f, 0.5L},
      {2, 0.8999999761581421f, 0.20000004768371582031L},
      {2, 0.949999988079071f, 0.10000002384185791016L},
      {2, 0.9750000238418579f, 0.049999952316284179688L},
      {2, 0.9950000047683716f, 0.0099999904632568359375L},
      {2, 0.9999995231628418f, 9.5367431640625e-7L},
      {2, 0.9999999403953552f, 1.1920928955078125e-7L},
      {5, 9.999999747378752e-05f, 1.0L},
      {5, 0.20000000298023224f, 1.0L},
      {5, 0.20000001788139343f, 1.0L},
      {5, 0.30000001192092896f, 0.94549997782706954297L},
      {5, 0.3486444354057312f, 0.81603206155858096048L},
      {5, 0.4376586675643921f, 0.49758331707707033631L},
      {5, 0.5f, 0.3125L},
      {5, 0.6000000238418579f, 0.12799996948242460348L},
      {5, 0.6239396929740906f, 0.099999997571953374823L},
      {5, 0.6837722063064575f, 0.050000017504287197382L},
      {5, 0.7885257601737976f, 0.00999999756719144871L},
      {5, 0.8999999761581421f, 5.0000047683732873341e-4L},
      {5, 0.9788525700569153f, 1.0000008841312688881e-6L},
      {5, 0.9999999403953552f, 6.3108872417680944433e-29L},
      {60, 9.999999747378752e-05f, 1.0L},
      {60, 0.01666666753590107f, 1.0L},
      {60, 0.01666666939854622f, 1.0L},
      {60, 0.02500000037252903f, 0.99999999999999999997L},
      {60, 0.0416666679084301f, 0.9997527072266573724L},
      {60, 0.05000000074505806f, 0.98487615747950968759L},
      {60, 0.06870710104703903f, 0.65030003442450542357L},
      {60, 0.07793902605772018f, 0.42448285738669272243L},
      {60, 0.10275160521268845f, 0.097755944078273619733L},
      {60, 0.11323103308677673f, 0.04953478262185505754L},
      {60, 0.1370939016342163f, 0.0099891216984506149432L},
      {60, 0.26181209087371826f, 9.9999994462635743242e-7L},
      {60, 0.5f, 1.0408340855860842566e-16L},
      {60, 0.8999999761581421f, 6.0000844007605591346e-58L},
      {60, 0.9999999403953552f, 3.3088523652086646042e-425L},
      {120, 9.999999747378752e-05f, 1.0L},
      {120, 0.008333333767950535f, 1.0L},
      {120, 0.00833333469927311f, 1.0L},
      {120, 0.012500000186264515f, 1.0L},
      {120, 0.02083333395421505f, 0.99999995739101403196L},
      {120, 0.02500000037252903f, 0.99982184816985649551L},
      {120, 0.04028259217739105f, 0.62995999877959748824L},
      {120, 0.04501131922006607f, 0.41336557482307276938L},
      {120, 0.057840291410684586f, 0.096875878397421722718L},
      {120, 0.06331220269203186f, 0.049284803473627497102L},
      {120, 0.07589532434940338f, 0.0099778573387584775523L},
      {120, 0.14472118020057678f, 9.9999906199223578914e-7L},
      {120, 0.5f, 1.8055593228630336122e-34L},
      {120, 0.8999999761581421f, 1.2000340466520173289e-117L},
      {120, 0.9999999403953552f, 2.1752723007891523764e-858L},
      {300, 9.999999747378752e-05f, 1.0L},
      {300, 0.0033333334140479565f, 1.0L},
      {300, 0.0033333336468786f, 1.0L},
      {300, 0.004999999888241291f, 1.0L},
      {300, 0.008333333767950535f, 0.99999999999999999978L},
      {300, 0.009999999776482582f, 0.99999999970930612437L},
      {300, 0.019241053611040115f, 0.61315391069516476018L},
      {300, 0.021167175844311714f, 0.40413116364485313279L},
      {300, 0.026421820744872093f, 0.096085078875166479476L},
      {300, 0.028676172718405724f, 0.049049316598557252214L},
      {300, 0.0338905043900013f, 0.0099655708390748732842L},
      {300, 0.06319667398929596f, 9.9999992874734401147e-7L},
      {300, 0.5f, 2.9454560791786359319e-88L},
      {300, 0.8999999761581421f, 3.000213869062926888e-297L},
      {300, 0.9999999403953552f, 1.931400635601761661e-2158L},
      {600, 9.999999747378752e-05f, 1.0L},
      {600, 0.0016666667070239782f, 1.0L},
      {600, 0.0016666668234393f, 1.0L},
      {600, 0.0024999999441206455f, 1.0L},
      {600, 0.004166666883975267f, 1.0L},
      {600, 0.004999999888241291f, 0.99999999999999999993L},
      {600, 0.010796536691486835f, 0.6055486513349845432L},
      {600, 0.011766746640205383f, 0.39996864576020096886L},
      {600, 0.014418440870940685f, 0.095719594890524510042L},
      {600, 0.015558270737528801f, 0.048938578993875628503L},
      {600, 0.018199792131781578f, 0.0099594584523628727401L},
      {600, 0.03318067267537117f, 1.0000000105465829586e-6L},
      {600, 0.5f, 2.8919038381234609413e-178L},
      {600, 0.8999999761581421f, 6.0008569374604682487e-597L},
      {600, 0.9999999403953552f, 1.4822913866054570412e-4325L},
  };
  for (const FisherCase& c : kCases) {
    SCOPED_TRACE(testing::Message() << "m " << c.m << ", x " << c.x);
    expect_close(fisher_p_value(c.x, c.m), c.p);
  }
}

TEST(FisherPValue, ClosedFormsForFewShares) {
  // m = 2: P(g > x) = 2 (1 - x) above 1/2.  m = 3: 3 (1 - x)^2 above 1/2, and
  // 3 (1 - x)^2 - 3 (1 - 2x)^2 between 1/3 and 1/2.
  struct Case {
    INT m;
    REAL x;
    double p;
  } const kCases[] = {
      {2, 0.75f, 0.5},       {2, 0.625f, 0.75},    {2, 0.5f, 1.0},
      {3, 0.75f, 0.1875},    {3, 0.5f, 0.75},      {3, 0.375f, 3 * 0.390625 - 3 * 0.0625},
      {5, 0.5f, 5 * 0.0625}, {4, 0.5f, 4 * 0.125},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "m " << c.m << ", x " << c.x);
    EXPECT_NEAR(fisher_p_value(c.x, c.m), c.p, 1e-15);
  }
}

TEST(FisherPValue, EdgesOfTheRange) {
  // The largest of m shares is at least 1/m: every x up to 1/m is exceeded.
  for (INT m : {2, 5, 60, 600}) {
    SCOPED_TRACE(m);
    EXPECT_EQ(fisher_p_value(0.0f, m), 1.0);
    EXPECT_EQ(fisher_p_value(-0.5f, m), 1.0);
    EXPECT_EQ(fisher_p_value(REAL(-kInf), m), 1.0);
    EXPECT_EQ(fisher_p_value(1e-30f, m), 1.0);
    EXPECT_EQ(fisher_p_value(1.0f / REAL(m) * 0.999f, m), 1.0);
    // No share reaches 1 or more.
    EXPECT_EQ(fisher_p_value(1.0f, m), 0.0);
    EXPECT_EQ(fisher_p_value(1.5f, m), 0.0);
    EXPECT_EQ(fisher_p_value(REAL(kInf), m), 0.0);
    EXPECT_TRUE(std::isnan(fisher_p_value(REAL(kNaN), m)));
  }
  // Fewer than two shares: no test.
  for (INT m : {1, 0, -4}) EXPECT_TRUE(std::isnan(fisher_p_value(0.5f, m))) << m;
}

TEST(FisherPValue, FallsWithTheLargestShareAndStaysInTheUnitInterval) {
  for (INT m : {2, 5, 60, 120, 300, 600}) {
    SCOPED_TRACE(m);
    double last = 1;
    for (int i = 1; i < 4000; ++i) {
      const REAL x = REAL(i) / 4000.0f;
      const double p = fisher_p_value(x, m);
      ASSERT_FALSE(std::isnan(p)) << x;
      EXPECT_GE(p, 0.0);
      EXPECT_LE(p, 1.0);
      EXPECT_LE(p, last + 1e-12) << x;
      last = p;
    }
  }
}

}  // namespace
}  // namespace tarven
