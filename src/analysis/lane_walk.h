// One group of frequencies of the station walk on the lanes of a kernel
// (the lane type L of lanes_sse2.h, lanes_avx2.h or lanes_avx512.h), one
// frequency per lane: the angles in double, the cosine and sine shortcut,
// the means, and the five running sums in double with a proved interval,
// each step checked to round to the REAL the extended step gives.  Lanes
// the intervals cannot decide go to the extended steps of station_sums.h.
// The argument is in docs/dev/fast-periodogram.md.  Included only by the
// lanes_*.cpp files, after lane_trig.h, inside their target regions.
#pragma once

#include "analysis/harmonic_fit.h"
#include "analysis/lane_trig.h"
#include "analysis/lanes.h"
#include "analysis/station_sums.h"

namespace tarven::lanes {
namespace {

// How far the double values may lie from the extended ones, relative to
// their size (see the argument): the angle's REAL and the cosine's angle
// (a running sum's step: kSumWidth of lanes.h).
constexpr double kArgWidth = 0x1p-50;
constexpr double kAngleRel = 0x1p-62;

// Observations per block of the first pass: their series stay in the
// nearest cache while the open lanes are settled and the means summed.
constexpr int kBlock = 64;

// One step of a running sum of squares, s = (REAL)(p + s) with p, s >= 0,
// for the interval's relative width; acc collects the lanes whose interval
// did not settle the REAL.
template <class L>
__attribute__((always_inline)) inline void square_step(typename L::D& s, typename L::D p,
                                                       typename L::D width, typename L::Acc& acc) {
  const typename L::D t = L::add(p, s);
  const typename L::D e = L::mul(t, width);
  const typename L::F lo = L::to_real(L::sub(t, e));
  const typename L::F hi = L::to_real(L::add(t, e));
  acc = L::acc_add(acc, lo, hi);
  s = L::from_real(lo);
}

// One step of a running sum of products of any sign, s = (REAL)(p + s),
// its interval 2 width max(|s|, |p|) >= width (|s| + |p|).
template <class L>
__attribute__((always_inline)) inline void cross_step(typename L::D& s, typename L::D p,
                                                      typename L::D width, typename L::Acc& acc) {
  const typename L::D t = L::add(p, s);
  const typename L::D e = L::mul(L::abs_max(s, p), L::add(width, width));
  const typename L::F lo = L::to_real(L::sub(t, e));
  const typename L::F hi = L::to_real(L::add(t, e));
  acc = L::acc_add(acc, lo, hi);
  s = L::from_real(lo);
}

// The first pass: the angles ARGX = (U * FREQ) * TP as the double pair
// p + xl (the exact product of U_hi and ft = FREQ * TP, exact as a double,
// by Dekker's halves or one fused multiply-add, plus U_lo * ft) with ARG = (REAL)ARGX settled by an
// interval, the cosines and sines by the shortcut and the open lanes by the long double functions,
// then the means of GETMN in REAL arithmetic.
template <class L>
void first_pass(const StationLanes& s, LaneGroup& g) {
  using D = typename L::D;
  using F = typename L::F;
  constexpr int kN = L::kLanes;
  constexpr unsigned kAll = (1u << kN) - 1;
  double freq_tp[kN], freq_tp_hi[kN], freq_tp_lo[kN];
  for (int j = 0; j < kN; ++j) {
    freq_tp[j] = double(g.FREQ[j]) * double(TWOPI);
    fast_trig::halves(freq_tp[j], freq_tp_hi[j], freq_tp_lo[j]);
  }
  const D ft = L::load(freq_tp), ft_hi = L::load(freq_tp_hi), ft_lo = L::load(freq_tp_lo);
  const int w = g.offsets, n = s.valid_count;
  const double *uh = s.u_hi[w], *uh1 = s.u_hi1[w], *uh2 = s.u_hi2[w], *ul = s.u_lo[w];
  REAL* cs = g.cos_sin;
  F avg2 = L::set_real(0.0f), avg3 = L::set_real(0.0f);
  for (int k0 = 0; k0 < n; k0 += kBlock) {
    const int kend = n - k0 < kBlock ? n : k0 + kBlock;
    // Three loops over the block: the angles and their reduction, the
    // polynomials, the intervals.  Each loop's chain of dependent steps is
    // short enough for the processor to overlap many observations.
    Reduced<L> red[kBlock];
    unsigned arg_open[kBlock];
    for (int k = k0; k < kend; ++k) {
      const D h = L::bcast(uh + k);
      const D p = L::mul(h, ft);
      D e;
      if constexpr (L::kFusedProductError) {
        e = L::product_error(h, ft, p);
      } else {
        const D h1 = L::bcast(uh1 + k), h2 = L::bcast(uh2 + k);
        e = L::add(
            L::add(L::add(L::sub(L::mul(h1, ft_hi), p), L::mul(h1, ft_lo)), L::mul(h2, ft_hi)),
            L::mul(h2, ft_lo));
      }
      const D xl = L::add(e, L::mul(L::bcast(ul + k), ft));
      const D wa = L::mul(L::abs(p), L::set(kArgWidth));
      const F arg = L::to_real(L::sub(p, wa));
      arg_open[k - k0] = ~L::same(arg, L::to_real(L::add(p, wa))) & kAll;
      red[k - k0] = reduce<L>(p, xl, L::from_real(arg));
    }
    Unrounded<L> y[kBlock];
    for (int k = k0; k < kend; ++k) y[k - k0] = polynomials<L>(red[k - k0]);
    int nopen = 0;
    for (int k = k0; k < kend; ++k) {
      const CosSin<L> r = rounded<L, false>(y[k - k0], kAngleRel);
      L::store_real(cs + 2 * kN * k, r.cos);
      L::store_real(cs + 2 * kN * k + kN, r.sin);
      const unsigned a_open = arg_open[k - k0];
      const unsigned open = (r.cos_open | a_open) | ((r.sin_open | a_open) << kN);
      if (__builtin_expect(open != 0, 0)) {
        g.open_index[nopen] = k;
        g.open_bits[nopen] = open;
        ++nopen;
      }
    }
    for (int i = 0; i < nopen; ++i) {
      const int k = g.open_index[i];
      for (int j = 0; j < kN && j < g.used; ++j) {
        const unsigned which =
            ((g.open_bits[i] >> j) & 1u) | (((g.open_bits[i] >> (kN + j)) & 1u) << 1);
        if (which == 0) continue;
        g.open_lanes += (which & 1u) + (which >> 1);
        settle_open_lane(uh[k], ul[k], g.FREQ[j], which, cs[2 * kN * k + j],
                         cs[2 * kN * k + kN + j]);
      }
    }
    for (int k = k0; k < kend; ++k) {
      avg2 = L::add_real(L::load_real(cs + 2 * kN * k), avg2);
      avg3 = L::add_real(L::load_real(cs + 2 * kN * k + kN), avg3);
    }
  }
  const F count = L::set_real(static_cast<REAL>(n));
  L::store_real(g.avg2, L::div_real(avg2, count));
  L::store_real(g.avg3, L::div_real(avg3, count));
}

// Observations per block of the second pass: a lane with a step its
// interval did not settle has that block's sums redone in extended
// precision from the block's start.
constexpr int kSumBlock = 256;

// The second pass: the five running sums in double, every step checked,
// a block of observations at a time; in a lane whose check failed
// anywhere in a block, the five sums of that block are redone in extended
// precision from the REALs at its start, so that every block starts from
// the literal steps' REALs.
template <class L>
void second_pass(const StationLanes& s, LaneGroup& g) {
  using D = typename L::D;
  constexpr int kN = L::kLanes;
  const int n = s.valid_count;
  const REAL* cs = g.cos_sin;
  const D m2 = L::from_real(L::load_real(g.avg2));
  const D m3 = L::from_real(L::load_real(g.avg3));
  D sums[5] = {L::set(0.0), L::set(0.0), L::set(0.0), L::set(0.0), L::set(0.0)};
  const D width = L::set(g.sum_width);
  const unsigned used = g.used >= kN ? (1u << kN) - 1 : (1u << g.used) - 1;
  unsigned redone = 0;
  for (int k0 = 0; k0 < n; k0 += kSumBlock) {
    const int kend = n - k0 < kSumBlock ? n : k0 + kSumBlock;
    D start[5];
    for (int i = 0; i < 5; ++i) start[i] = sums[i];
    typename L::Acc acc = L::acc_none();
    for (int k = k0; k < kend; ++k) {
      const D dcos = L::sub(L::from_real(L::load_real(cs + 2 * kN * k)), m2);
      const D dsin = L::sub(L::from_real(L::load_real(cs + 2 * kN * k + kN)), m3);
      const D dobs = L::bcast(s.dobs + k);
      square_step<L>(sums[0], L::mul(dcos, dcos), width, acc);
      square_step<L>(sums[1], L::mul(dsin, dsin), width, acc);
      cross_step<L>(sums[2], L::mul(dcos, dobs), width, acc);
      cross_step<L>(sums[3], L::mul(dsin, dobs), width, acc);
      cross_step<L>(sums[4], L::mul(dsin, dcos), width, acc);
    }
    const unsigned redo = L::acc_lanes(acc) & used;
    if (__builtin_expect(redo == 0, 1)) continue;
    // The block again for those lanes, from the REALs at its start (exact
    // in double).
    double at_start[5][kN], at_end[5][kN];
    for (int i = 0; i < 5; ++i) {
      L::store(at_start[i], start[i]);
      L::store(at_end[i], sums[i]);
    }
    for (int j = 0; j < kN; ++j) {
      if (!((redo >> j) & 1u)) continue;
      REAL block_sums[5];
      for (int i = 0; i < 5; ++i) block_sums[i] = static_cast<REAL>(at_start[i][j]);
      extended_sums(kend - k0, s.value + k0, s.avg1, cs + 2 * kN * k0 + j,
                    cs + 2 * kN * k0 + kN + j, 2 * kN, g.avg2[j], g.avg3[j], block_sums);
      for (int i = 0; i < 5; ++i) at_end[i][j] = block_sums[i];
    }
    for (int i = 0; i < 5; ++i) sums[i] = L::load(at_end[i]);
    redone |= redo;
  }
  for (int i = 0; i < 5; ++i) L::store_real(g.sums[i], L::to_real(sums[i]));
  g.redone_lanes += __builtin_popcount(redone);
}

// Both passes over the group.
template <class L>
void evaluate_group(const StationLanes& s, LaneGroup& g) {
  first_pass<L>(s, g);
  second_pass<L>(s, g);
}

}  // namespace
}  // namespace tarven::lanes
