// The cosine and sine shortcut on lanes of doubles, for any lane type L of
// lanes_sse2.h, lanes_avx2.h or lanes_avx512.h: lane j gives the cosine of
// the angle XH + XL and the sine of the REAL angle A, each rounded to REAL,
// bit for bit as (REAL)cosl and (REAL)sinl, or is left open for the long
// double functions.  The proof is in docs/dev/fast-periodogram.md.  Included
// only by the lanes_*.cpp files, after the lane type, inside its target
// region.
#pragma once

#include "analysis/fast_trig.h"

namespace tarven::lanes {
namespace {

// The results of one vector of lanes: the REALs and the lanes left open
// (bit j for lane j).
template <class L>
struct CosSin {
  typename L::F cos, sin;
  unsigned cos_open, sin_open;
};

// P(Z) by Estrin's scheme for the seven coefficients c.
template <class L>
__attribute__((always_inline)) inline typename L::D estrin(typename L::D z, const double* c) {
  using D = typename L::D;
  const D z2 = L::mul(z, z);
  const D z4 = L::mul(z2, z2);
  const D p01 = L::mul_add(L::set(c[1]), z, L::set(c[0]));
  const D p23 = L::mul_add(L::set(c[3]), z, L::set(c[2]));
  const D p45 = L::mul_add(L::set(c[5]), z, L::set(c[4]));
  const D p46 = L::mul_add(L::set(c[6]), z2, p45);
  const D p03 = L::mul_add(p23, z2, p01);
  return L::mul_add(p46, z4, p03);
}

// The REAL of y when both ends of [y - w, y + w] round to it: the REAL of
// the lower end, and the lanes where the two ends agree.
template <class L>
__attribute__((always_inline)) inline typename L::F settle(typename L::D y, typename L::D w,
                                                           unsigned& agree) {
  const typename L::F lo = L::to_real(L::sub(y, w));
  const typename L::F hi = L::to_real(L::add(y, w));
  agree = L::same(lo, hi);
  return lo;
}

// The reduced angles of one vector of lanes (cos_sin's first half): R =
// X - K pi/2 and RS = A - K pi/2, K in the low bits of shifted, |XH| for
// the cosine's interval and the lanes in range (bit j for lane j).
template <class L>
struct Reduced {
  typename L::D r, rs, shifted, xh_abs;
  unsigned in;
};

// The quadrant K of XH and the reduced angles of XH + XL and of the REAL
// angle A.
template <class L>
__attribute__((always_inline)) inline Reduced<L> reduce(typename L::D xh, typename L::D xl,
                                                        typename L::D a) {
  using D = typename L::D;
  using namespace fast_trig;
  Reduced<L> out;
  // Range: |XH| <= 2^20 (a NaN fails the comparison and is left open).
  out.xh_abs = L::abs(xh);
  out.in = L::bits(L::le(out.xh_abs, L::set(kRange)));

  // K and the quadrant: the sum with 1.5*2^52 holds K in its low bits.
  out.shifted = L::add(L::mul(xh, L::set(kInvPio2)), L::set(kShift));
  const D k = L::sub(out.shifted, L::set(kShift));
  // K*P1 and K*P2 are exact, so each step below rounds once whether the
  // kernel fuses it or not.
  const D p1 = L::set(kP1), p2 = L::set(kP2);
  const D kp3 = L::mul(k, L::set(kP3));
  out.r = L::add(L::sub(L::neg_mul_add(k, p2, L::neg_mul_add(k, p1, xh)), kp3), xl);
  out.rs = L::sub(L::neg_mul_add(k, p2, L::neg_mul_add(k, p1, a)), kp3);
  return out;
}

// Cosine and sine before their rounding to REAL (yc and ys), with what
// their intervals need.
template <class L>
struct Unrounded {
  typename L::D yc, ys, xh_abs, rs;
  unsigned in;
};

// Cosine of the angle X and sine of the angle A from their reduced angles,
// as doubles.  For even K the cosine is +-cos R and the sine +-sin RS; for
// odd K the cosine is -+sin R and the sine +-cos RS: so one sine
// polynomial and one cosine polynomial serve both results of a lane.
template <class L>
__attribute__((always_inline)) inline Unrounded<L> polynomials(const Reduced<L>& red) {
  using D = typename L::D;
  using namespace fast_trig;
  // The sine polynomial takes R for odd K, RS for even K; the cosine
  // polynomial the other one.
  const typename L::M odd = L::odd(red.shifted);
  const D ra = L::select(odd, red.r, red.rs);
  const D rb = L::select(odd, red.rs, red.r);
  const D za = L::mul(ra, ra);
  const D zb = L::mul(rb, rb);
  const D sin_ra = L::mul_add(L::mul(ra, za), estrin<L>(za, kS), ra);
  const D cos_rb = L::mul_add(zb, estrin<L>(zb, kC), L::set(1.0));
  Unrounded<L> out;
  out.yc = L::signed_by_quadrant(L::select(odd, sin_ra, cos_rb), red.shifted, 1);
  out.ys = L::signed_by_quadrant(L::select(odd, cos_rb, sin_ra), red.shifted, 0);
  out.xh_abs = red.xh_abs;
  out.rs = red.rs;
  out.in = red.in;
  return out;
}

// The REALs of the cosine and sine where their intervals settle them.
template <class L, bool kCheckReach>
__attribute__((always_inline)) inline CosSin<L> rounded(const Unrounded<L>& y, double angle_rel) {
  using D = typename L::D;
  using namespace fast_trig;
  // The intervals [Y - W, Y + W] and the REAL of each end.
  const D wc = L::add(L::mul(L::abs(y.yc), L::set(kRelWidth)),
                      L::mul(y.xh_abs, L::set(angle_rel + kAngleWidth)));
  const D ws = L::add(L::mul(L::abs(y.ys), L::set(kRelWidth)), L::set(kAbsWidth));
  CosSin<L> out;
  unsigned cos_agree = 0, sin_agree = 0;
  out.cos = settle<L>(y.yc, wc, cos_agree);
  out.sin = settle<L>(y.ys, ws, sin_agree);
  constexpr unsigned kAll = (1u << L::kLanes) - 1;
  out.cos_open = ~(cos_agree & y.in) & kAll;
  if (kCheckReach) {
    // RS must lie where the polynomials are proved.
    out.sin_open = ~(sin_agree & y.in & L::bits(L::le(L::abs(y.rs), L::set(kSineReach)))) & kAll;
  } else {
    out.sin_open = ~(sin_agree & y.in) & kAll;
  }
  return out;
}

// Cosine of XH + XL (known within angle_rel * |XH| of the angle X whose
// cosine is wanted) and sine of the REAL angle A, lane by lane.  With
// kCheckReach false the caller guarantees |A - X| <= 2^-24 |X| (A is X
// rounded to REAL), so that RS lies where the polynomials are proved.
template <class L, bool kCheckReach>
__attribute__((always_inline)) inline CosSin<L> cos_sin(typename L::D xh, typename L::D xl,
                                                        typename L::D a, double angle_rel) {
  return rounded<L, kCheckReach>(polynomials<L>(reduce<L>(xh, xl, a)), angle_rel);
}

// Lanes 0 to count - 1 of cos_sin over the arrays, kLanes at a time (the
// last vector filled up with zero angles): open[j] gets bit 0 when the
// cosine of lane j is left open, bit 1 when its sine is.
template <class L>
inline void cos_sin_arrays(int count, const double* xh, const double* xl, const double* a,
                           double angle_rel, REAL* cos, REAL* sin, unsigned char* open) {
  constexpr int kN = L::kLanes;
  for (int j0 = 0; j0 < count; j0 += kN) {
    const int n = count - j0 < kN ? count - j0 : kN;
    CosSin<L> r;
    if (n == kN) {
      r = cos_sin<L, true>(L::load(xh + j0), L::load(xl + j0), L::load(a + j0), angle_rel);
      L::store_real(cos + j0, r.cos);
      L::store_real(sin + j0, r.sin);
    } else {
      double h[kN], l[kN], s[kN];
      REAL c[kN], t[kN];
      for (int j = 0; j < kN; ++j) {
        h[j] = j < n ? xh[j0 + j] : 0.0;
        l[j] = j < n ? xl[j0 + j] : 0.0;
        s[j] = j < n ? a[j0 + j] : 0.0;
      }
      r = cos_sin<L, true>(L::load(h), L::load(l), L::load(s), angle_rel);
      L::store_real(c, r.cos);
      L::store_real(t, r.sin);
      for (int j = 0; j < n; ++j) {
        cos[j0 + j] = c[j];
        sin[j0 + j] = t[j];
      }
    }
    for (int j = 0; j < n; ++j) {
      open[j0 + j] =
          static_cast<unsigned char>(((r.cos_open >> j) & 1u) | (((r.sin_open >> j) & 1u) << 1));
    }
  }
}

}  // namespace
}  // namespace tarven::lanes
