// The station walk of the periodogram: the screening, flags, mean and
// standard deviation of the observations once per station, then per group
// of frequencies side by side (one per lane of the chosen kernel) only the
// valid observations, every running sum with the literal walk's expression
// in its index order, and the groups over threads while the calling thread
// writes the console lines.  Why the bits are the literal walk's:
// docs/dev/fast-periodogram.md.
#include "analysis/station_walk.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "analysis/harmonic_fit.h"
#include "analysis/kernels.h"
#include "analysis/lane_station.h"
#include "analysis/lanes.h"
#include "base/thread_count.h"
#include "base/thread_team.h"
#include "input/observation_mask.h"
#include "stats/mean_sd.h"
#include "tarven/constants.h"

namespace tarven {
namespace {

// Largest observation magnitude the station walk takes: no sum of products
// of the walk can then overflow a REAL.
constexpr REAL kBiggestObservation = 1.0e30f;

// Most threads one call starts; frequencies handed out per grab.
constexpr INT kMaxThreads = 256;
constexpr INT kChunk = 8;

// What the station walk computes once per station.
struct StationTerms {
  INT NDATA = 0;
  INT valid_count = 0;
  INT first_without_fac = 0;  // first frequency whose working FAC is 0 (NFREQ + 1 if none)
  REAL avg1 = 0.0f;           // AVG(1) and SD(1)
  REAL sd1 = 0.0f;
  REAL FNSEL3 = 0.0f;
  REAL XFILL = 0.0f;
  std::vector<INT> index;           // positions of the valid observations, rising
  lanes::PreparedStation prepared;  // their values and terms
  lanes::StationLanes lanes;        // the views the kernels read
};

// The once-per-station part: screens D.OBSD, sets D.MASK, AVG(1) and SD(1)
// as the first GETCOR call does, and fills t.
void prepare_station(SERIES& D, REAL XMISS, REAL FAC, REAL TREF, Ref1<REAL> AVG, Ref1<REAL> SD,
                     StationTerms& t) {
  Ref1<REAL> OBSD(D.OBSD), TIME(D.TIME);
  Ref1<LOGICAL> MASK(D.MASK);
  const INT NDATA = D.NDATA, NSEL = D.NSEL;
  static const LOGICAL USEMSK = true;
  t.NDATA = NDATA;
  t.XFILL = make_xfill(XMISS);
  for (INT I = 1; I <= NDATA; ++I) {
    if (OBSD(I) >= XMISS) OBSD(I) = t.XFILL;
  }
  INT NCOUNT = 0;
  GETMSK(OBSD, NDATA, XMISS, USEMSK, MASK, NCOUNT);
  GETMN(OBSD, MASK, NDATA, USEMSK, AVG(1));
  GETSD(OBSD, MASK, NDATA, USEMSK, AVG(1), SD(1));
  t.avg1 = AVG(1);
  t.sd1 = SD(1);
  t.FNSEL3 = static_cast<REAL>(NSEL - 3);
  const REAL FACW[2] = {FAC, 0.0f};
  t.valid_count = 0;
  for (INT I = 1; I <= NDATA; ++I) {
    if (!MASK(I)) continue;
    t.index.push_back(I);
    t.prepared.add(OBSD(I), TIME(I), TREF, FACW, t.avg1);
    t.valid_count = t.valid_count + 1;
  }
  t.lanes = t.prepared.view(t.avg1);
}

// The results of the last frequency, which the walk leaves behind.
struct LastFrequency {
  REAL avg2 = 0.0f, avg3 = 0.0f, sd2 = 0.0f, sd3 = 0.0f;
  Vec<REAL, 3> C = {{0.0f, 0.0f, 0.0f}};
};

// The frequencies of the station walk handed out to the threads, the
// kernel and the arrays they fill.
struct SharedWalk {
  const StationTerms* terms;
  INT NFREQ;
  Ref1<REAL> FREQ, AMP, PHA, RSQ, FRATIO, WORK;
  void (*evaluate_group)(const lanes::StationLanes&, lanes::LaneGroup&);
  int lanes;
  std::atomic<INT> next_frequency{1};
  LastFrequency* last;
  std::atomic<long> open_lanes{0}, redone_lanes{0};
};

// One thread's scratch for the groups it evaluates, and its counts of the
// lanes left open and redone.
struct GroupScratch {
  lanes::GroupScratch kernel;
  long open_lanes = 0, redone_lanes = 0;
  GroupScratch(int lanes, INT valid_count) : kernel(lanes, int(valid_count)) {}
};

// The last frequency of the group that starts at IFREQ, at most the
// kernel's lanes, never past last and never across the first frequency
// without FAC.
INT group_end(const SharedWalk& s, INT IFREQ, INT last) {
  INT end = IFREQ + s.lanes - 1;
  if (end > last) end = last;
  const INT split = s.terms->first_without_fac;
  if (IFREQ < split && end >= split) end = split - 1;
  return end;
}

// Evaluates and fits the frequencies IFREQ to end (one group), and leaves
// WORK and the last frequency's terms as the literal walk would.
void evaluate_group(SharedWalk& s, INT IFREQ, INT end, GroupScratch& scratch) {
  const StationTerms& t = *s.terms;
  lanes::LaneGroup& g = scratch.kernel.group;
  g.offsets = IFREQ >= t.first_without_fac ? 1 : 0;
  for (int j = 0; j < s.lanes; ++j) g.FREQ[j] = s.FREQ(IFREQ + j <= end ? IFREQ + j : end);
  g.used = end - IFREQ + 1;
  g.open_lanes = 0;
  g.redone_lanes = 0;
  s.evaluate_group(t.lanes, g);
  scratch.open_lanes += g.open_lanes;
  scratch.redone_lanes += g.redone_lanes;

  // GETSD's last steps, then the final steps of GETCOR: observations-
  // cosine, observations-sine, cosine-sine; then the fit.
  const XREAL N = XREAL(t.valid_count);
  for (INT IF = IFREQ; IF <= end; ++IF) {
    const int j = IF - IFREQ;
    const REAL VAR2 = static_cast<REAL>(XREAL(g.sums[0][j]) / N);
    const REAL VAR3 = static_cast<REAL>(XREAL(g.sums[1][j]) / N);
    const REAL sd_cos = static_cast<REAL>(std::sqrt(XREAL(VAR2)));
    const REAL sd_sin = static_cast<REAL>(std::sqrt(XREAL(VAR3)));
    Vec<REAL, 3> C;
    C(1) = static_cast<REAL>(((XREAL(g.sums[2][j]) / XREAL(t.sd1)) / XREAL(sd_cos)) / N);
    C(2) = static_cast<REAL>(((XREAL(g.sums[3][j]) / XREAL(t.sd1)) / XREAL(sd_sin)) / N);
    C(3) = static_cast<REAL>(((XREAL(g.sums[4][j]) / XREAL(sd_cos)) / XREAL(sd_sin)) / N);
    const Vec<REAL, 3> SDV = {{t.sd1, sd_cos, sd_sin}};
    fit_cosine_term(C, SDV, t.FNSEL3, s.RSQ(IF), s.AMP(IF), s.PHA(IF), s.FRATIO(IF));
    if (IF == s.NFREQ) {
      const INT ndata = t.NDATA;
      const int stride = 2 * s.lanes;
      for (INT I = 1; I <= 2 * ndata; ++I) s.WORK(I) = t.XFILL;
      for (INT k = 0; k < t.valid_count; ++k) {
        s.WORK(t.index[k]) = g.cos_sin[std::size_t(k) * stride + j];
        s.WORK(ndata + t.index[k]) = g.cos_sin[std::size_t(k) * stride + s.lanes + j];
      }
      *s.last = {g.avg2[j], g.avg3[j], sd_cos, sd_sin, C};
    }
  }
}

// Evaluates and fits the frequencies first to last, a group at a time.
void evaluate_range(SharedWalk& s, INT first, INT last, GroupScratch& scratch) {
  for (INT IFREQ = first; IFREQ <= last;) {
    const INT end = group_end(s, IFREQ, last);
    evaluate_group(s, IFREQ, end, scratch);
    IFREQ = end + 1;
  }
}

// Takes frequencies from the shared walk, kChunk at a time, until none is
// left.
void take_chunks(SharedWalk& s) {
  GroupScratch scratch(s.lanes, s.terms->valid_count);
  for (;;) {
    const INT first = s.next_frequency.fetch_add(kChunk);
    if (first > s.NFREQ) break;
    const INT last = first + kChunk - 1 < s.NFREQ ? first + kChunk - 1 : s.NFREQ;
    evaluate_range(s, first, last, scratch);
  }
  s.open_lanes += scratch.open_lanes;
  s.redone_lanes += scratch.redone_lanes;
}

}  // namespace

LOGICAL station_walk_applies(Ref1<REAL> OBSD, REAL XMISS, Ref1<REAL> TIME, INT NDATA, REAL FAC,
                             REAL TREF, INT NFREQ) {
  if (NFREQ < 1 || NDATA < 2) return false;
  const REAL XFILL = make_xfill(XMISS);
  if (!std::isfinite(XMISS) || !(XMISS > 1.0f) || !std::isfinite(XFILL) || !(XFILL > XMISS))
    return false;
  if (!std::isfinite(TREF) || !std::isfinite(FAC)) return false;
  INT valid = 0;
  for (INT I = 1; I <= NDATA; ++I) {
    if (OBSD(I) >= XMISS) continue;
    if (!std::isfinite(OBSD(I)) || std::fabs(OBSD(I)) > kBiggestObservation ||
        !std::isfinite(TIME(I)))
      return false;
    valid = valid + 1;
  }
  return valid >= 2;
}

// At most one thread per 20000 products of a frequency and an observation,
// one per kChunk frequencies, and kMaxThreads.
INT station_walk_threads(INT max_threads, INT NFREQ, INT valid_count) {
  const std::int64_t by_work = (std::int64_t(NFREQ) * std::int64_t(valid_count)) / 20000 + 1;
  const std::int64_t by_chunk = (std::int64_t(NFREQ) + kChunk - 1) / kChunk;
  std::int64_t n = max_threads;
  if (n > by_work) n = by_work;
  if (n > by_chunk) n = by_chunk;
  if (n > kMaxThreads) n = kMaxThreads;
  return n < 1 ? 1 : static_cast<INT>(n);
}

void station_walk(const BandGrid& grid, SERIES& D, const REAL& XMISS, const GridSettings& G,
                  Ref1<REAL> AVG, Ref1<REAL> SD, SPECTRUM& F, Vec<REAL, 3>& C, WalkCounts* counts) {
  const INT NDATA = D.NDATA;
  INT& NFREQ = F.NFREQ;
  // The grid first, then the once-per-station terms.
  StationTerms t;
  t.first_without_fac = static_cast<INT>(grid.NCOUNT) + 1;
  walk_grid(grid, G.IBDBEG, G.IBDEND, G.IBDINT, G.FAC,
            [&](INT IBAND, INT IBD, REAL, LOGICAL dropped) {
              start_frequency(IBAND, IBD, G.IBDINT, grid.NDIV, NDATA, NFREQ, F.FREQ, F.BAND);
              if (dropped && t.first_without_fac > NFREQ) t.first_without_fac = NFREQ;
            });
  prepare_station(D, XMISS, G.FAC, G.TREF, AVG, SD, t);

  // The kernel, then the frequencies: on one thread with the console lines
  // in step, or on several while the calling thread writes the console
  // lines.
  const Kernel kernel = kernel_choice();
  LastFrequency last;
  SharedWalk s{&t,
               NFREQ,
               F.FREQ,
               F.AMP,
               F.PHA,
               F.RSQ,
               F.FRATIO,
               F.WORK,
               kernel_entry(kernel).entry_points->evaluate_group,
               kernel_lanes(kernel),
               {1},
               &last};
  const INT nthreads = station_walk_threads(thread_count(), NFREQ, t.valid_count);
  if (nthreads <= 1) {
    GroupScratch scratch(s.lanes, t.valid_count);
    for (INT IFREQ = 1; IFREQ <= NFREQ;) {
      const INT end = group_end(s, IFREQ, NFREQ);
      for (INT IF = IFREQ; IF <= end; ++IF) write_frequency_line(F.BAND(IF), F.FREQ(IF));
      evaluate_group(s, IFREQ, end, scratch);
      IFREQ = end + 1;
    }
    s.open_lanes += scratch.open_lanes;
    s.redone_lanes += scratch.redone_lanes;
  } else {
    share_work(
        nthreads, [&s] { take_chunks(s); },
        [&] {
          for (INT IFREQ = 1; IFREQ <= NFREQ; ++IFREQ)
            write_frequency_line(F.BAND(IFREQ), F.FREQ(IFREQ));
        },
        [&] { s.next_frequency.store(NFREQ + 1); });
  }
  AVG(2) = last.avg2;
  AVG(3) = last.avg3;
  SD(2) = last.sd2;
  SD(3) = last.sd3;
  C = last.C;
  if (counts != nullptr) {
    counts->kernel = kernel;
    counts->pairs = std::int64_t(NFREQ) * t.valid_count;
    counts->open_lanes = s.open_lanes;
    counts->frequencies = NFREQ;
    counts->redone_frequencies = s.redone_lanes;
  }
}

}  // namespace tarven
