// The lane operations of the SSE2 kernel: two doubles side by side.  Only
// lanes_sse2.cpp includes this file, before lane_trig.h and lane_walk.h.
#pragma once

#include <emmintrin.h>

#include "tarven/kinds.h"

namespace tarven::lanes {
namespace {

// Two lanes of doubles, their masks, their REALs (the low two of four) and
// the accumulated bit differences of REALs.
struct Sse2 {
  static constexpr int kLanes = 2;
  using D = __m128d;
  using M = __m128d;
  using F = __m128;
  using Acc = __m128i;

  // The rounding error of a product by Dekker's halves (no fused
  // multiply-add).
  static constexpr bool kFusedProductError = false;

  // Every lane x.
  static D set(double x) { return _mm_set1_pd(x); }
  // Every lane *p.
  static D bcast(const double* p) { return _mm_set1_pd(*p); }
  // The lanes p[0], p[1].
  static D load(const double* p) { return _mm_loadu_pd(p); }
  // p[0], p[1] = the lanes.
  static void store(double* p, D a) { _mm_storeu_pd(p, a); }
  // The lane-wise sum, rounded to double.
  static D add(D a, D b) { return _mm_add_pd(a, b); }
  // The lane-wise difference, rounded to double.
  static D sub(D a, D b) { return _mm_sub_pd(a, b); }
  // The lane-wise product, rounded to double.
  static D mul(D a, D b) { return _mm_mul_pd(a, b); }
  // a * b + c, the product and the sum each rounded (SSE2 has no fused
  // multiply-add).
  static D mul_add(D a, D b, D c) { return add(mul(a, b), c); }
  // c - a * b, the product and the difference each rounded.
  static D neg_mul_add(D a, D b, D c) { return sub(c, mul(a, b)); }
  // The lane-wise magnitude.
  static D abs(D a) {
    return _mm_and_pd(a, _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffffLL)));
  }
  // The larger magnitude of a and b, lane by lane.
  static D abs_max(D a, D b) { return _mm_max_pd(abs(a), abs(b)); }
  // The lanes where a <= b (never where either is a NaN).
  static M le(D a, D b) { return _mm_cmple_pd(a, b); }
  // The mask as bits, lane j as bit j.
  static unsigned bits(M m) { return unsigned(_mm_movemask_pd(m)); }
  // a where m, else b.
  static D select(M m, D a, D b) { return _mm_or_pd(_mm_and_pd(m, a), _mm_andnot_pd(m, b)); }
  // The lanes whose quadrant K (the low bits of shifted) is odd.
  static M odd(D shifted) {
    const __m128i one = _mm_set_epi32(0, 1, 0, 1);
    const __m128i odd32 = _mm_cmpeq_epi32(_mm_and_si128(_mm_castpd_si128(shifted), one), one);
    return _mm_castsi128_pd(_mm_shuffle_epi32(odd32, _MM_SHUFFLE(2, 2, 0, 0)));
  }
  // y with its sign changed in the lanes where bit 1 of K + add is set.
  static D signed_by_quadrant(D y, D shifted, int add) {
    const __m128i q = _mm_add_epi64(_mm_castpd_si128(shifted), _mm_set1_epi64x(add));
    return _mm_xor_pd(y,
                      _mm_castsi128_pd(_mm_slli_epi64(_mm_and_si128(q, _mm_set1_epi64x(2)), 62)));
  }
  // Each lane rounded to REAL.
  static F to_real(D a) { return _mm_cvtpd_ps(a); }
  // The REALs as doubles (exact).
  static D from_real(F a) { return _mm_cvtps_pd(a); }
  // The lanes whose REALs have the same bits, as bits.
  static unsigned same(F a, F b) {
    return unsigned(_mm_movemask_ps(
               _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b))))) &
           3u;
  }
  // p[0] to p[kLanes - 1] = the REAL lanes.
  static void store_real(REAL* p, F a) { _mm_storel_pi(reinterpret_cast<__m64*>(p), a); }
  // The REAL lanes p[0] to p[kLanes - 1].
  static F load_real(const REAL* p) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
  }
  // The lane-wise REAL sum.
  static F add_real(F a, F b) { return _mm_add_ps(a, b); }
  // The lane-wise REAL quotient.
  static F div_real(F a, F b) { return _mm_div_ps(a, b); }
  // Every REAL lane x.
  static F set_real(REAL x) { return _mm_set1_ps(x); }
  // No differences accumulated.
  static Acc acc_none() { return _mm_setzero_si128(); }
  // acc with the bits in which a and b differ added.
  static Acc acc_add(Acc acc, F a, F b) {
    return _mm_or_si128(acc, _mm_xor_si128(_mm_castps_si128(a), _mm_castps_si128(b)));
  }
  // The lanes with any difference accumulated, as bits.
  static unsigned acc_lanes(Acc acc) {
    return ~unsigned(_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(acc, _mm_setzero_si128())))) &
           3u;
  }
};

}  // namespace
}  // namespace tarven::lanes
