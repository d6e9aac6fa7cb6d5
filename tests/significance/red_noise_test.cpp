// Significance against red noise, in the run's own routines on simulated
// stations: the p-value against an AR(1) background and its white-noise
// case, the calibration of ar1_p_value and of mc_max_p_value on AR(1)
// series, a cycle in red noise found, and the Monte Carlo's surrogates
// reproducible and silent on the console.
#include "significance/red_noise.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "analysis/periodogram.h"
#include "base/thread_count.h"
#include "input/observation_mask.h"
#include "records/units.h"
#include "significance/ar1_surrogates.h"
#include "significance/p_values.h"
#include "significance/worker_processes.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"
#include "test_support.h"

namespace tarven {
namespace {

const double kPi = std::acos(-1.0);

// One station of whole years 1901 .. 1900 + n analysed as a run does it:
// flags, mean and standard deviation, the periodogram of bands 1 .. n/2.
struct Station {
  RUNPARMS P;
  STATION S;
  SERIES D;
  std::unique_ptr<SPECTRUM> F = std::make_unique<SPECTRUM>();
  Vec<REAL, 3> AVG{}, SD{};

  // x: the values, not-a-number for a missing one.
  Station(const std::vector<double>& x, INT id) {
    const INT n = INT(x.size());
    D.NDATA = n;
    for (INT i = 1; i <= n; ++i) {
      D.TIME(i) = REAL(1900 + i);
      D.OBSD(i) = std::isnan(x[std::size_t(i - 1)]) ? XFILL : REAL(x[std::size_t(i - 1)]);
    }
    const LOGICAL on = true;
    GETMSK(D.OBSD, D.NDATA, XMISS, on, D.MASK, D.NSEL);
    GETMN(D.OBSD, D.MASK, D.NDATA, on, AVG(1));
    GETSD(D.OBSD, D.MASK, D.NDATA, on, AVG(1), SD(1));
    P.IVAR = 5;
    P.MONTH = 1;
    P.NYEARS = n;
    P.IBDBEG = 1;
    P.IBDEND = n / 2;
    P.IBDINT = 1;
    P.TREF = 1901;
    S.IDNUM = id;
    GridSettings G{.NYEARS = P.NYEARS,
                   .FAC = 0,
                   .TREF = P.TREF,
                   .IBDINT = P.IBDINT,
                   .IBDBEG = P.IBDBEG,
                   .IBDEND = P.IBDEND,
                   .SNS = 1};
    periodogram(PeriodWalk::fastest, 0, D, XMISS, G, AVG, SD, *F);
  }
  StationResult result() const {
    return {
        .report = "", .P = P, .S = S, .D = D, .F = F.get(), .SNS = 1, .AVG = AVG(1), .SD = SD(1)};
  }
};

// The console sent nowhere for the life of the object.
struct QuietConsole {
  std::FILE* sink = std::fopen("/dev/null", "w");
  QuietConsole() { set_console(sink, stdin); }
  ~QuietConsole() {
    set_console(stdout, stdin);
    std::fclose(sink);
  }
};

// n values of an AR(1) series of lag-one correlation rho (sd 10), a share
// gap of them missing at random: the test's own generator.
std::vector<double> ar1_series(std::mt19937_64& g, int n, double rho, double gap) {
  std::normal_distribution<double> z;
  std::uniform_real_distribution<double> u;
  std::vector<double> x(static_cast<std::size_t>(n));
  double level = z(g);
  for (int i = 0; i < n; ++i) {
    if (i > 0) level = rho * level + std::sqrt(1 - rho * rho) * z(g);
    x[std::size_t(i)] = u(g) < gap ? std::nan("") : 10 * level;
  }
  return x;
}

// The share p of B trials and its binomial bound 3 sqrt(0.05 0.95 / K) around
// 0.05, K the number of independent units (series).
struct Share {
  int hits = 0, trials = 0;
  double value() const { return double(hits) / trials; }
};
double bound(int units) { return 3 * std::sqrt(0.05 * 0.95 / units); }

TEST(RedNoise, PValueAgainstABackground) {
  // Ratio 1 is the F-test, bit for bit.
  for (INT NSEL : {4, 20, 97, 600})
    for (REAL R : {1e-6f, 0.01f, 0.2f, 0.5f, 0.9f, 0.999999f}) {
      SCOPED_TRACE(testing::Message() << "NSEL=" << NSEL << " R=" << R);
      EXPECT_EQ(ar1_p_value(R, NSEL, 1.0), f_test_p_value(R, NSEL));
    }
  // Other ratios: (1 + u / ratio)^(-(NSEL - 3) / 2), u = R / (1 - R).
  struct Case {
    REAL R;
    INT NSEL;
    double ratio;
  } const kCases[] = {{0.1f, 100, 2.0}, {0.1f, 100, 0.5}, {0.3f, 40, 3.7}, {0.02f, 600, 0.2}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "R=" << c.R << " ratio=" << c.ratio);
    const long double u = (long double)c.R / (1 - (long double)c.R);
    const double p = double(std::pow(1 + u / c.ratio, -(c.NSEL - 3) / 2.0L));
    EXPECT_NEAR(ar1_p_value(c.R, c.NSEL, c.ratio), p, 1e-13 * p);
    // The level of 0.05 gives back 0.05.
    const double level = ar1_level(0.05, c.NSEL, c.ratio);
    const long double v = (long double)level / (1 - (long double)level);
    EXPECT_NEAR(double(std::pow(1 + v / c.ratio, -(c.NSEL - 3) / 2.0L)), 0.05, 1e-12);
  }
  EXPECT_EQ(ar1_p_value(0, 50, 2), 1.0);
  EXPECT_EQ(ar1_p_value(-0.1f, 50, 2), 1.0);
  EXPECT_EQ(ar1_p_value(1, 50, 2), 0.0);
  for (double ratio : {0.0, -1.0, std::nan(""), double(INFINITY)})
    EXPECT_TRUE(std::isnan(ar1_p_value(0.1f, 50, ratio))) << ratio;
  EXPECT_TRUE(std::isnan(ar1_p_value(0.1f, 3, 2)));
  EXPECT_TRUE(std::isnan(ar1_p_value(std::nanf(""), 50, 2)));
  EXPECT_TRUE(std::isnan(ar1_level(0.05, 3, 2)));
  EXPECT_TRUE(std::isnan(ar1_level(1.0, 50, 2)));
}

TEST(RedNoise, OnWhiteNoiseTheF_TestsAnswer) {
  // 1000 white-noise series of 100 values: where the persistence estimate
  // is 0 (about half of them) every band's ar1_p_value is its F-test p-value
  // bit for bit and the background is 1/M; over all, both tests find about
  // 5% of the bands below 0.05.
  QuietConsole quiet;
  std::mt19937_64 g(11);
  Share ar1, f;
  int white = 0;
  const int K = 1000;
  for (int s = 0; s < K; ++s) {
    const Station st(ar1_series(g, 100, 0.0, 0.0), s + 1);
    const RedNoise rn = red_noise(st.result(), 0, kDefaultSeed);
    const bool zero = rn.persistence.tau == 0;
    white += zero;
    for (INT k = 1; k < st.F->NFREQ; ++k) {  // not the Nyquist band
      const double pf = f_test_p_value(st.F->RSQ(k), st.D.NSEL);
      const double pa = rn.p_value[std::size_t(k - 1)];
      if (zero) {
        ASSERT_EQ(pa, pf) << "series " << s << " band " << k;
        ASSERT_EQ(rn.background[std::size_t(k - 1)], 1.0 / 50);
      }
      ar1.hits += pa < 0.05, f.hits += pf < 0.05;
      ++ar1.trials, ++f.trials;
    }
  }
  EXPECT_GT(white, K / 3);
  EXPECT_NEAR(f.value(), 0.05, bound(K));
  EXPECT_NEAR(ar1.value(), 0.05, bound(K));
  EXPECT_NEAR(ar1.value(), f.value(), 0.005);
}

TEST(RedNoise, Ar1PValueIsCalibratedOnRedNoise) {
  // 2000 AR(1) series of 100 values, rho 0.5, half of them with a fifth of
  // the values missing: the share of bands (the Nyquist band aside) with
  // ar1_p_value < 0.05 is within 0.05 +- 3 sqrt(0.05 0.95 / 2000) = +-1.5
  // points, counting each series as one independent unit (the bands of a
  // series share its persistence estimate), over all bands and over the
  // five lowest; the F-test's share is outside that bound.
  QuietConsole quiet;
  std::mt19937_64 g(12);
  Share ar1, low, f;
  const int K = 2000;
  for (int s = 0; s < K; ++s) {
    const Station st(ar1_series(g, 100, 0.5, s % 2 ? 0.2 : 0.0), s + 1);
    const RedNoise rn = red_noise(st.result(), 0, kDefaultSeed);
    for (INT k = 1; k < st.F->NFREQ; ++k) {
      const bool hit = rn.p_value[std::size_t(k - 1)] < 0.05;
      ar1.hits += hit, ++ar1.trials;
      if (k <= 5) low.hits += hit, ++low.trials;
      f.hits += f_test_p_value(st.F->RSQ(k), st.D.NSEL) < 0.05, ++f.trials;
    }
  }
  EXPECT_NEAR(ar1.value(), 0.05, bound(K));
  EXPECT_NEAR(low.value(), 0.05, bound(K));
  EXPECT_GT(std::fabs(f.value() - 0.05), bound(K)) << f.value();
}

TEST(RedNoise, MonteCarloMaxPValueIsCalibratedOnRedNoise) {
  // 2000 AR(1) series of 64 values, rho 0.5, a third of them with gaps, 19
  // surrogates each: mc_max_p_value < 0.05 means that no surrogate reached
  // the station, which for an exchangeable station has the chance 1/20.
  // The share is within 0.05 +- 3 sqrt(0.05 0.95 / 2000).  The surrogates
  // run in this process (the worker processes give the same, as the next
  // tests show, but would start 2000 of them).
  QuietConsole quiet;
  std::mt19937_64 g(13);
  Share mc;
  const int K = 2000;
  for (int s = 0; s < K; ++s) {
    const Station st(ar1_series(g, 64, 0.5, s % 3 ? 0.0 : 0.15), s + 1);
    const RedNoise rn = red_noise(st.result(), 19, 99, SurrogateSpread::this_process);
    mc.hits += rn.mc_max_p_value < 0.05, ++mc.trials;
  }
  EXPECT_NEAR(mc.value(), 0.05, bound(K)) << mc.value();
}

TEST(RedNoise, ACycleInRedNoiseIsFound) {
  // Red noise of rho 0.6 and a cycle of 13 periods in 120 years (amplitude
  // about the noise's standard deviation): the cycle's band has the smallest
  // ar1_p_value, below 1e-4, no surrogate reaches it, and the band standing
  // out most from the background (mc_max_period) is the cycle's with
  // mc_max_p_value below 0.01.
  QuietConsole quiet;
  std::mt19937_64 g(14);
  std::vector<double> x = ar1_series(g, 120, 0.6, 0.1);
  for (std::size_t i = 0; i < x.size(); ++i) x[i] += 10 * std::cos(2 * kPi * 13 * double(i) / 120);
  const Station st(x, 77);
  const RedNoise rn = red_noise(st.result(), 199, kDefaultSeed);
  ASSERT_EQ(st.F->BAND(13), 13.0f);
  EXPECT_LT(rn.p_value[12], 1e-4);
  for (std::size_t k = 0; k < rn.p_value.size(); ++k) {
    if (k != 12) {
      EXPECT_GT(rn.p_value[k], rn.p_value[12]) << k;
    }
  }
  EXPECT_EQ(rn.peak_band, 12);
  EXPECT_EQ(rn.mc_p_value[12], 0.0);
  EXPECT_GT(st.F->RSQ(13), rn.mc_level_99[12]);
  EXPECT_LT(rn.mc_max_p_value, 0.01);
  EXPECT_GT(rn.persistence.tau, 0.5);  // the persistence of the noise is seen
}

TEST(RedNoise, WorkerProcessesRunOnOneThreadWhateverTheCallerSet) {
  // A caller that spreads the surrogates over its own count (the Python
  // module does): the worker processes still run their periodograms on one
  // thread each, not on that count each.
  setenv("TARVEN_THREADS", "6", 1);
  ThreadCountOverride caller(5);
  SharedBlock block(3 * sizeof(INT), "the counts");
  INT* seen = static_cast<INT*>(block.data());
  run_in_worker_processes(
      3, [&](int w, int) { seen[w] = thread_count(); }, "the counts");
  unsetenv("TARVEN_THREADS");
  EXPECT_EQ(thread_count(), 5);
  for (int w = 0; w < 3; ++w) EXPECT_EQ(seen[w], 1) << w;
}

TEST(RedNoise, SurrogatesAreTheSameForEveryThreadCountAndWriteNoConsole) {
  // 1000 surrogates of 108 values and 60 bands: enough work for a worker
  // process per thread, so one, four and all cores spread it differently.
  std::mt19937_64 g(15);
  const std::unique_ptr<Station> made = [&] {
    QuietConsole quiet;
    return std::make_unique<Station>(ar1_series(g, 120, 0.7, 0.1), 4242);
  }();
  const Station& st = *made;
  std::vector<RedNoise> runs;
  for (const char* threads : {"1", "4", ""}) {
    SCOPED_TRACE(threads);
    if (*threads) {
      setenv("TARVEN_THREADS", threads, 1);
    } else {
      unsetenv("TARVEN_THREADS");
    }
    // The console holds what the run wrote around the surrogates, and no
    // more: no line of the surrogates' periodograms, the open line kept.
    std::string text, plain;
    {
      tests::ConsoleCapture console;
      free_write({"BEFORE"});
      runs.push_back(red_noise(st.result(), 1000, 5));
      free_write({"AFTER"});
      end_console();
      text = console.text();
    }
    {
      tests::ConsoleCapture console;
      free_write({"BEFORE"});
      free_write({"AFTER"});
      end_console();
      plain = console.text();
    }
    EXPECT_EQ(text, plain);
  }
  unsetenv("TARVEN_THREADS");
  for (const RedNoise& r : runs) {
    EXPECT_EQ(r.mc_p_value, runs[0].mc_p_value);
    EXPECT_EQ(r.mc_level_95, runs[0].mc_level_95);
    EXPECT_EQ(r.mc_level_99, runs[0].mc_level_99);
    EXPECT_EQ(r.mc_max_p_value, runs[0].mc_max_p_value);
  }
  // The levels are the 950th and 990th smallest of the 1000 surrogates'
  // R-squares: a band's R-square is above its 95% (99%) level exactly when
  // at most 50 (10) surrogates reach it.
  const RedNoise& r = runs[0];
  for (INT k = 1; k <= st.F->NFREQ; ++k) {
    const std::size_t b = std::size_t(k - 1);
    const double R = st.F->RSQ(k);
    EXPECT_LE(r.mc_level_95[b], r.mc_level_99[b]) << k;
    EXPECT_EQ(R > r.mc_level_95[b], r.mc_p_value[b] <= 0.05) << k;
    EXPECT_EQ(R > r.mc_level_99[b], r.mc_p_value[b] <= 0.01) << k;
  }
  // In this process, one surrogate after the other: the same again.
  QuietConsole quiet;
  const RedNoise here = red_noise(st.result(), 1000, 5, SurrogateSpread::this_process);
  EXPECT_EQ(here.mc_p_value, runs[0].mc_p_value);
  EXPECT_EQ(here.mc_level_95, runs[0].mc_level_95);
  EXPECT_EQ(here.mc_max_p_value, runs[0].mc_max_p_value);
  // Another seed draws other surrogates; the AR(1) columns stay.
  const RedNoise other = red_noise(st.result(), 1000, 6);
  EXPECT_NE(other.mc_level_95, runs[0].mc_level_95);
  EXPECT_EQ(other.p_value, runs[0].p_value);
  // Each part of a surrogate's key changes its stream.
  const std::uint64_t key = surrogate_stream(5, 5, 4242, 1, 7);
  for (std::uint64_t k : {surrogate_stream(6, 5, 4242, 1, 7), surrogate_stream(5, 4, 4242, 1, 7),
                          surrogate_stream(5, 5, 4243, 1, 7), surrogate_stream(5, 5, 4242, 2, 7),
                          surrogate_stream(5, 5, 4242, 1, 8)})
    EXPECT_NE(k, key);
}

}  // namespace
}  // namespace tarven
