// The lane operations of the AVX2 kernel: four doubles side by side, with
// FMA for a product's rounding error and the polynomials' steps.  Only lanes_avx2.cpp includes this
// file, inside its AVX2 and FMA target region, before lane_trig.h and
// lane_walk.h.
#pragma once

#include <immintrin.h>

#include "tarven/kinds.h"

namespace tarven::lanes {
namespace {

// Four lanes of doubles, their masks, their REALs and the accumulated bit
// differences of REALs.
struct Avx2 {
  static constexpr int kLanes = 4;
  using D = __m256d;
  using M = __m256d;
  using F = __m128;
  using Acc = __m128i;

  // The rounding error of a product by one fused multiply-add (the kernel
  // is chosen only where the processor has FMA beside AVX2).
  static constexpr bool kFusedProductError = true;
  static D product_error(D a, D b, D p) { return _mm256_fmsub_pd(a, b, p); }

  // Every lane x.
  static D set(double x) { return _mm256_set1_pd(x); }
  // Every lane *p.
  static D bcast(const double* p) { return _mm256_broadcast_sd(p); }
  // The lanes p[0] to p[3].
  static D load(const double* p) { return _mm256_loadu_pd(p); }
  // p[0] to p[3] = the lanes.
  static void store(double* p, D a) { _mm256_storeu_pd(p, a); }
  // The lane-wise sum, rounded to double.
  static D add(D a, D b) { return _mm256_add_pd(a, b); }
  // The lane-wise difference, rounded to double.
  static D sub(D a, D b) { return _mm256_sub_pd(a, b); }
  // The lane-wise product, rounded to double.
  static D mul(D a, D b) { return _mm256_mul_pd(a, b); }
  // a * b + c rounded once (a fused multiply-add).
  static D mul_add(D a, D b, D c) { return _mm256_fmadd_pd(a, b, c); }
  // c - a * b rounded once.
  static D neg_mul_add(D a, D b, D c) { return _mm256_fnmadd_pd(a, b, c); }
  // The lane-wise magnitude.
  static D abs(D a) {
    return _mm256_and_pd(a, _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffffLL)));
  }
  // The larger magnitude of a and b, lane by lane.
  static D abs_max(D a, D b) { return _mm256_max_pd(abs(a), abs(b)); }
  // The lanes where a <= b (never where either is a NaN).
  static M le(D a, D b) { return _mm256_cmp_pd(a, b, _CMP_LE_OQ); }
  // The mask as bits, lane j as bit j.
  static unsigned bits(M m) { return unsigned(_mm256_movemask_pd(m)); }
  // a where m, else b (the sign bit of each lane of m decides).
  static D select(M m, D a, D b) { return _mm256_blendv_pd(b, a, m); }
  // The lanes whose quadrant K (the low bits of shifted) is odd, in the
  // sign bits.
  static M odd(D shifted) {
    return _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_castpd_si256(shifted), 63));
  }
  // y with its sign changed in the lanes where bit 1 of K + add is set.
  static D signed_by_quadrant(D y, D shifted, int add) {
    const __m256i q = _mm256_add_epi64(_mm256_castpd_si256(shifted), _mm256_set1_epi64x(add));
    return _mm256_xor_pd(
        y, _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_and_si256(q, _mm256_set1_epi64x(2)), 62)));
  }
  // Each lane rounded to REAL.
  static F to_real(D a) { return _mm256_cvtpd_ps(a); }
  // The REALs as doubles (exact).
  static D from_real(F a) { return _mm256_cvtps_pd(a); }
  // The lanes whose REALs have the same bits, as bits.
  static unsigned same(F a, F b) {
    return unsigned(_mm_movemask_ps(
        _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a), _mm_castps_si128(b)))));
  }
  // p[0] to p[kLanes - 1] = the REAL lanes.
  static void store_real(REAL* p, F a) { _mm_storeu_ps(p, a); }
  // The REAL lanes p[0] to p[kLanes - 1].
  static F load_real(const REAL* p) { return _mm_loadu_ps(p); }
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
           15u;
  }
};

}  // namespace
}  // namespace tarven::lanes
