// The lane operations of the AVX-512 kernel: eight doubles side by side,
// masks in mask registers.  Only lanes_avx512.cpp includes this file, inside
// its AVX-512 target region, before lane_trig.h and lane_walk.h.
#pragma once

#include <immintrin.h>

#include "tarven/kinds.h"

namespace tarven::lanes {
namespace {

// Eight lanes of doubles, their masks, their REALs and the accumulated bit
// differences of REALs.
struct Avx512 {
  static constexpr int kLanes = 8;
  using D = __m512d;
  using M = __mmask8;
  using F = __m256;
  using Acc = __m256i;

  // The rounding error of a product by one fused multiply-add: a * b - p
  // rounded once, which is that error exactly (see the argument).
  static constexpr bool kFusedProductError = true;
  static D product_error(D a, D b, D p) { return _mm512_fmsub_pd(a, b, p); }

  // Every lane x.
  static D set(double x) { return _mm512_set1_pd(x); }
  // Every lane *p.
  static D bcast(const double* p) { return _mm512_set1_pd(*p); }
  // The lanes p[0] to p[7].
  static D load(const double* p) { return _mm512_loadu_pd(p); }
  // p[0] to p[7] = the lanes.
  static void store(double* p, D a) { _mm512_storeu_pd(p, a); }
  // The lane-wise sum, rounded to double.
  static D add(D a, D b) { return _mm512_add_pd(a, b); }
  // The lane-wise difference, rounded to double.
  static D sub(D a, D b) { return _mm512_sub_pd(a, b); }
  // The lane-wise product, rounded to double.
  static D mul(D a, D b) { return _mm512_mul_pd(a, b); }
  // a * b + c rounded once (a fused multiply-add).
  static D mul_add(D a, D b, D c) { return _mm512_fmadd_pd(a, b, c); }
  // c - a * b rounded once.
  static D neg_mul_add(D a, D b, D c) { return _mm512_fnmadd_pd(a, b, c); }
  // The lane-wise magnitude.
  static D abs(D a) { return _mm512_abs_pd(a); }
  // The larger magnitude of a and b, lane by lane (one range operation:
  // the larger magnitude, its sign cleared).
  static D abs_max(D a, D b) { return _mm512_range_pd(a, b, 0x0b); }
  // The lanes where a <= b (never where either is a NaN).
  static M le(D a, D b) { return _mm512_cmp_pd_mask(a, b, _CMP_LE_OQ); }
  // The mask as bits, lane j as bit j.
  static unsigned bits(M m) { return m; }
  // a where m, else b.
  static D select(M m, D a, D b) { return _mm512_mask_blend_pd(m, b, a); }
  // The lanes whose quadrant K (the low bits of shifted) is odd.
  static M odd(D shifted) {
    return _mm512_test_epi64_mask(_mm512_castpd_si512(shifted), _mm512_set1_epi64(1));
  }
  // y with its sign changed in the lanes where bit 1 of K + add is set.
  static D signed_by_quadrant(D y, D shifted, int add) {
    const __m512i q = _mm512_add_epi64(_mm512_castpd_si512(shifted), _mm512_set1_epi64(add));
    const __mmask8 negative = _mm512_test_epi64_mask(q, _mm512_set1_epi64(2));
    return _mm512_mask_xor_pd(y, negative, y, _mm512_set1_pd(-0.0));
  }
  // Each lane rounded to REAL.
  static F to_real(D a) { return _mm512_cvtpd_ps(a); }
  // The REALs as doubles (exact).
  static D from_real(F a) { return _mm512_cvtps_pd(a); }
  // The lanes whose REALs have the same bits, as bits.
  static unsigned same(F a, F b) {
    return _mm256_cmpeq_epi32_mask(_mm256_castps_si256(a), _mm256_castps_si256(b));
  }
  // p[0] to p[kLanes - 1] = the REAL lanes.
  static void store_real(REAL* p, F a) { _mm256_storeu_ps(p, a); }
  // The REAL lanes p[0] to p[kLanes - 1].
  static F load_real(const REAL* p) { return _mm256_loadu_ps(p); }
  // The lane-wise REAL sum.
  static F add_real(F a, F b) { return _mm256_add_ps(a, b); }
  // The lane-wise REAL quotient.
  static F div_real(F a, F b) { return _mm256_div_ps(a, b); }
  // Every REAL lane x.
  static F set_real(REAL x) { return _mm256_set1_ps(x); }
  // No differences accumulated.
  static Acc acc_none() { return _mm256_setzero_si256(); }
  // acc with the bits in which a and b differ added.
  static Acc acc_add(Acc acc, F a, F b) {
    return _mm256_ternarylogic_epi32(acc, _mm256_castps_si256(a), _mm256_castps_si256(b), 0xf6);
  }
  // The lanes with any difference accumulated, as bits.
  static unsigned acc_lanes(Acc acc) { return _mm256_test_epi32_mask(acc, acc); }
};

}  // namespace
}  // namespace tarven::lanes
