// The peak list: which bands are listed, the rows and the count line.
#include "stats/peak_list.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "records/units.h"
#include "test_support.h"

namespace tarven {
namespace {

// A copy of values placed so that the element after the last one lies on a
// page that cannot be read: reading past the end ends the test process.
class Guarded {
 public:
  explicit Guarded(const std::vector<REAL>& v) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t pages = (v.size() * sizeof(REAL) + page - 1) / page;
    size_ = (pages + 1) * page;
    base_ = static_cast<char*>(
        mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    char* guard = base_ + pages * page;
    mprotect(guard, page, PROT_NONE);
    first_ = reinterpret_cast<REAL*>(guard) - v.size();
    for (std::size_t k = 0; k < v.size(); ++k) first_[k] = v[k];
  }
  ~Guarded() { munmap(base_, size_); }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  Ref1<REAL> ref() { return Ref1<REAL>(first_); }
  REAL operator()(int k) const { return first_[k - 1]; }

 private:
  char* base_;
  std::size_t size_;
  REAL* first_;
};

std::string fixed(double v, int w, int d) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%*.*f", w, d, v);
  return buf;
}

std::string count_line(int count, REAL cutoff) {
  return " NO. OF DISPLAYED PEAKS: " + fixed(count, 5, 0).substr(0, 5) +
         "     CUTOFF R^2:" + fixed(cutoff, 13, 5);
}

// Runs the peak list over R (band k has BAND k, FREQ k/64) with every array
// ending just before an unreadable page; returns the report's records.
std::vector<std::string> peak_list(const std::vector<REAL>& R, REAL CUTOFF, INT NFREQ = -99) {
  if (NFREQ == -99) NFREQ = INT(R.size());
  std::vector<REAL> band, freq, amp, pha, frat;
  for (std::size_t k = 1; k <= R.size(); ++k) {
    band.push_back(REAL(k));
    freq.push_back(REAL(k) / 64.0f);
    amp.push_back(10.0f + REAL(k));
    pha.push_back(-0.5f + REAL(k) / 100.0f);
    frat.push_back(100.0f + REAL(k));
  }
  Guarded RSQ(R), BAND(band), FREQ(freq), AMP(amp), PHA(pha), FRATIO(frat);
  tests::TempDir dir;
  const INT LUNOUT = 40;
  EXPECT_TRUE(open_new(LUNOUT, dir.file("peaks.dft")));
  const REAL SNS = 1.0f;
  FINDPK(CUTOFF, RSQ.ref(), BAND.ref(), FREQ.ref(), SNS, NFREQ, AMP.ref(), PHA.ref(), FRATIO.ref(),
         LUNOUT);
  close(LUNOUT);
  for (std::size_t k = 1; k <= R.size(); ++k) EXPECT_EQ(FREQ(int(k)), freq[k - 1]);
  std::string bytes = dir.read("peaks.dft");
  std::vector<std::string> recs;
  std::size_t pos = 0, end;
  while ((end = bytes.find("\r\n", pos)) != std::string::npos) {
    recs.push_back(bytes.substr(pos, end - pos));
    pos = end + 2;
  }
  EXPECT_EQ(pos, bytes.size());
  return recs;
}

// The listed bands (read back from the first column) and a check of the
// count line that must follow them.
std::vector<int> listed(const std::vector<REAL>& R, REAL CUTOFF, INT NFREQ = -99) {
  std::vector<std::string> recs = peak_list(R, CUTOFF, NFREQ);
  std::vector<int> bands;
  if (recs.empty()) {
    ADD_FAILURE() << "no count line";
    return bands;
  }
  for (std::size_t j = 0; j + 1 < recs.size(); ++j) {
    EXPECT_EQ(recs[j].size(), 92u);
    bands.push_back(int(std::atof(recs[j].substr(0, 14).c_str())));
  }
  EXPECT_EQ(recs.back(), count_line(int(bands.size()), CUTOFF));
  return bands;
}

struct Case {
  int line;
  std::vector<REAL> R;
  std::vector<int> bands;  // listed, with CUTOFF 0
};

TEST(PeakList, BandsListedAlongTheSequence) {
  const Case kCases[] = {
      // Single peaks inside the sequence.
      {__LINE__, {0.1f, 0.5f, 0.2f, 0.7f, 0.3f}, {2, 4}},
      // Band 1 above band 2 at the start.
      {__LINE__, {0.9f, 0.5f, 0.2f, 0.4f, 0.1f}, {1, 4}},
      // Two equal bands at the start followed by a fall.
      {__LINE__, {0.9f, 0.9f, 0.5f, 0.6f, 0.2f}, {1, 2, 4}},
      // Two equal bands at the start followed by a rise: no plateau peak.
      {__LINE__, {0.4f, 0.4f, 0.6f, 0.2f}, {3}},
      // Three equal bands at the start.
      {__LINE__, {0.4f, 0.4f, 0.4f, 0.2f, 0.5f}, {5}},
      // An interior plateau of two bands, entered by a rise, left by a fall.
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.2f, 0.3f, 0.1f}, {2, 3, 5}},
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.2f}, {2, 3}},
      // A plateau left by a rise is no peak; the band after it is.
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.8f, 0.2f}, {4}},
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.8f}, {4}},
      // A plateau entered by a fall is no peak.
      {__LINE__, {0.3f, 0.9f, 0.5f, 0.5f}, {2}},
      {__LINE__, {0.3f, 0.9f, 0.5f, 0.5f, 0.1f}, {2}},
      // Three equal bands inside the sequence: no row.
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.6f, 0.2f, 0.1f}, {}},
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.6f, 0.2f, 0.3f}, {6}},
      // Rising to the last band.
      {__LINE__, {0.5f, 0.1f, 0.3f, 0.8f}, {1, 4}},
      // Two equal bands at the end after a rise: both.
      {__LINE__, {0.5f, 0.1f, 0.2f, 0.7f, 0.7f}, {1, 4, 5}},
      {__LINE__, {0.1f, 0.2f, 0.7f, 0.7f}, {3, 4}},
      // Three equal bands at the end after a rise: the last two.
      {__LINE__, {0.5f, 0.1f, 0.2f, 0.7f, 0.7f, 0.7f}, {1, 5, 6}},
      // Four equal bands at the end after a rise: the scan passes the third
      // with no rise before it, so the end rule does not apply.
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.6f, 0.6f}, {}},
      {__LINE__, {0.1f, 0.6f, 0.6f, 0.6f, 0.6f, 0.6f}, {}},
      // A valley plateau between two peaks.
      {__LINE__, {0.1f, 0.5f, 0.2f, 0.2f, 0.6f, 0.1f}, {2, 5}},
      // Alternating, falling, rising, flat.
      {__LINE__, {0.2f, 0.1f, 0.2f, 0.1f, 0.2f}, {1, 3, 5}},
      {__LINE__, {0.5f, 0.4f, 0.3f, 0.2f}, {1}},
      {__LINE__, {0.1f, 0.2f, 0.3f, 0.4f}, {4}},
      {__LINE__, {0.3f, 0.3f, 0.3f, 0.3f, 0.3f}, {}},
      // Four bands after two equal ones at the start: the first pass reads band 4.
      {__LINE__, {0.5f, 0.5f, 0.3f, 0.4f}, {1, 2, 4}},
      {__LINE__, {0.5f, 0.5f, 0.5f, 0.4f}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(listed(c.R, 0.0f), c.bands);
  }
}

TEST(PeakList, ShortSequencesReadNoBandPastTheLast) {
  const Case kCases[] = {
      // One band: no neighbour, it is the peak.
      {__LINE__, {0.5f}, {1}},
      // Two bands: the higher one; two equal ones form a plateau at both ends.
      {__LINE__, {0.5f, 0.3f}, {1}},
      {__LINE__, {0.3f, 0.5f}, {2}},
      {__LINE__, {0.5f, 0.5f}, {1, 2}},
      // Three bands, the first two equal.
      {__LINE__, {0.5f, 0.5f, 0.3f}, {1, 2}},
      {__LINE__, {0.5f, 0.5f, 0.7f}, {3}},
      {__LINE__, {0.5f, 0.5f, 0.5f}, {}},
      // Three bands, the first two different.
      {__LINE__, {0.9f, 0.5f, 0.7f}, {1, 3}},
      {__LINE__, {0.9f, 0.5f, 0.5f}, {1}},
      {__LINE__, {0.9f, 0.5f, 0.3f}, {1}},
      {__LINE__, {0.3f, 0.5f, 0.4f}, {2}},
      {__LINE__, {0.3f, 0.5f, 0.5f}, {2, 3}},
      {__LINE__, {0.3f, 0.5f, 0.7f}, {3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(listed(c.R, 0.0f), c.bands);
  }
  // No bands: the count line alone, and not one band is read.
  for (INT NFREQ : {0, -1, -12000}) {
    SCOPED_TRACE(NFREQ);
    EXPECT_EQ(peak_list({}, 0.25f, NFREQ), std::vector<std::string>{count_line(0, 0.25f)});
  }
}

TEST(PeakList, CutOff) {
  const std::vector<REAL> R = {0.1f, 0.5f, 0.2f, 0.7f, 0.3f};
  // A peak below the cut-off is left out, its neighbours are not listed in
  // its place; a peak at the cut-off is listed.
  EXPECT_EQ(listed(R, 0.6f), std::vector<int>{4});
  EXPECT_EQ(listed(R, 0.5f), (std::vector<int>{2, 4}));
  EXPECT_EQ(listed(R, 0.7f), std::vector<int>{4});
  EXPECT_EQ(listed({0.9f, 0.9f, 0.1f}, 0.95f), std::vector<int>{});
  // No qualifying peak: the count line alone, showing 0 and the cut-off.
  const std::vector<std::string> none = peak_list(R, 0.8f);
  EXPECT_EQ(none, std::vector<std::string>{count_line(0, 0.8f)});
  ASSERT_FALSE(none.empty()) << "no count line";
  EXPECT_EQ(none.back(), " NO. OF DISPLAYED PEAKS:     0     CUTOFF R^2:      0.80000");
  EXPECT_EQ(peak_list({0.5f}, 0.6f), std::vector<std::string>{count_line(0, 0.6f)});
}

// The rows of single bands, written with the scaled frequency and its period.
std::string row_of(REAL SNS, REAL FREQ, REAL BAND, REAL RSQ, REAL AMP, REAL PHA, REAL FRATIO) {
  Vec<REAL, 3> R = {{0.0f, RSQ, 0.0f}}, B = {{0, BAND, 0}}, F = {{1, FREQ, 1}}, A = {{0, AMP, 0}},
               P = {{0, PHA, 0}}, X = {{0, FRATIO, 0}};
  tests::TempDir dir;
  EXPECT_TRUE(open_new(41, dir.file("row.dft")));
  const INT NFREQ = 3, LUNOUT = 41;
  const REAL CUTOFF = 0.0f;
  FINDPK(CUTOFF, R, B, F, SNS, NFREQ, A, P, X, LUNOUT);
  close(41);
  EXPECT_EQ(F(2), FREQ);  // FREQ is not scaled in place
  std::string bytes = dir.read("row.dft");
  return bytes.substr(0, bytes.find("\r\n"));
}

TEST(PeakList, RowsShowTheScaledFrequencyAndItsPeriod) {
  EXPECT_EQ(row_of(2.0f, 0.25f, 30.0f, 0.75f, 1.5f, -0.25f, 12.0f),
            "       30.0000    0.5000000    2.0000000      0.75000      1.50000     -0.25000"
            "     12.00000");
  // The period is taken of the scaled frequency as rounded to 32 bits:
  // (1/3) x 2.25 rounds to 0.75, whose period 1.33333337 shows as
  // 1.3333334 (the unrounded product would give 1.3333333).
  EXPECT_EQ(row_of(1.0f / 3.0f, 2.25f, 81.0f, 0.5f, 0.0f, 0.0f, 0.0f),
            "       81.0000    0.7500000    1.3333334      0.50000      0.00000      0.00000"
            "      0.00000");
  // A frequency of 0 has an infinite period.
  EXPECT_EQ(row_of(2.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.0f, 1.0f),
            "        0.0000    0.0000000+++++++++++++      0.50000      1.00000      0.00000"
            "      1.00000");
}

// The bands that LISTPK gives for R, with every array ending just before an
// unreadable page.
std::vector<int> list_only(const std::vector<REAL>& R, REAL CUTOFF) {
  Guarded RSQ(R);
  std::vector<INT> IPEAK(R.size() + 1, -7);
  INT NPEAK = -1;
  const INT NFREQ = INT(R.size());
  LISTPK(CUTOFF, RSQ.ref(), NFREQ, Ref1<INT>(IPEAK.data()), NPEAK);
  EXPECT_GE(NPEAK, 0);
  EXPECT_LE(std::size_t(NPEAK), R.size());
  EXPECT_EQ(IPEAK[std::size_t(NPEAK)], -7) << "nothing written past the list";
  return std::vector<int>(IPEAK.begin(), IPEAK.begin() + std::max(NPEAK, 0));
}

// The peak rules restated over plateaus (maximal runs of equal R-squares),
// independently of the band-by-band scan: a plateau of one or two bands
// is listed when the band before it is lower or there is none, and the band
// after it is lower or there is none; a plateau of three at the end, reached
// by a rise, lists its last two bands; no other plateau is listed.  A listed
// band also needs an R-square at or above the cut-off.
std::vector<int> plateau_peaks(const std::vector<REAL>& R, REAL CUTOFF) {
  std::vector<int> bands;
  const int n = int(R.size());
  for (int s = 0, e = 0; s < n; s = e + 1) {
    for (e = s; e + 1 < n && R[e + 1] == R[s];) ++e;
    const int len = e - s + 1;
    const bool rise_before = s > 0 && R[s - 1] < R[s];
    const bool fall_or_end_after = e + 1 == n || R[e + 1] < R[e];
    int from = 0, to = -1;  // the listed plateau bands, 0-based
    if (len <= 2 && (s == 0 || rise_before) && fall_or_end_after) from = s, to = e;
    if (len == 3 && e + 1 == n && rise_before) from = s + 1, to = e;
    for (int k = from; k <= to; ++k)
      if (R[k] >= CUTOFF) bands.push_back(k + 1);
  }
  return bands;
}

TEST(PeakList, EverySequenceOfThreeLevelsFollowsThePlateauRules) {
  // All 3279 sequences of 1 to 7 bands over the levels 0.1, 0.2 and 0.3, so
  // plateaus of every length meet rises, falls and both ends; the cut-off
  // 0.25 keeps the peaks at 0.3 only.
  const REAL kLevel[] = {0.1f, 0.2f, 0.3f};
  int checked = 0;
  for (int n = 1; n <= 7; ++n) {
    int count = 1;
    for (int k = 0; k < n; ++k) count *= 3;
    for (int code = 0; code < count; ++code) {
      std::vector<REAL> R;
      for (int k = 0, c = code; k < n; ++k, c /= 3) R.push_back(kLevel[c % 3]);
      for (REAL cutoff : {0.0f, 0.25f}) {
        SCOPED_TRACE(::testing::PrintToString(R) + ", cut-off " + std::to_string(cutoff));
        const std::vector<int> want = plateau_peaks(R, cutoff);
        ASSERT_EQ(list_only(R, cutoff), want);
        // The written list for the shorter ones (a file each).
        if (n <= 4) {
          ASSERT_EQ(listed(R, cutoff), want);
        }
        ++checked;
      }
    }
  }
  EXPECT_EQ(checked, 2 * 3279);  // 3 + 9 + ... + 2187 sequences, two cut-offs
}

TEST(PeakList, TheListWithoutWritingIsTheOneThePeakListWrites) {
  // Sequences with single peaks, plateaus at the start, inside and at the
  // end, flat runs, and a pseudo-random one; each with several cut-offs.
  std::vector<REAL> noisy;
  unsigned state = 12345;
  for (int k = 0; k < 300; ++k) {
    state = state * 1103515245u + 12345u;
    noisy.push_back(REAL((state >> 8) % 64) / 64.0f);  // many equal neighbours
  }
  const std::vector<std::vector<REAL>> kSequences = {
      {0.1f, 0.5f, 0.2f, 0.7f, 0.3f},
      {0.9f, 0.9f, 0.5f, 0.6f, 0.2f},
      {0.1f, 0.6f, 0.6f, 0.2f, 0.3f, 0.1f},
      {0.1f, 0.6f, 0.6f, 0.6f, 0.2f, 0.3f},
      {0.5f, 0.1f, 0.2f, 0.7f, 0.7f, 0.7f},
      {0.5f, 0.5f},
      {0.5f},
      noisy,
  };
  for (std::size_t s = 0; s < kSequences.size(); ++s) {
    for (REAL cutoff : {0.0f, 0.3f, 0.55f, 2.0f}) {
      SCOPED_TRACE(::testing::Message() << "sequence " << s << ", cut-off " << cutoff);
      EXPECT_EQ(list_only(kSequences[s], cutoff), listed(kSequences[s], cutoff));
      EXPECT_EQ(list_only(kSequences[s], cutoff), plateau_peaks(kSequences[s], cutoff));
    }
  }
  EXPECT_EQ(list_only({0.1f, 0.5f, 0.2f, 0.7f, 0.3f}, 0.0f), (std::vector<int>{2, 4}));
  EXPECT_EQ(list_only({}, 0.0f), std::vector<int>{});
}

}  // namespace
}  // namespace tarven
