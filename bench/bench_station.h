// The benchmarks' station: yearly values from 1901 on, a cosine of period
// about 9 years with a repeating ripple, the same in every benchmark of the
// walk.
#pragma once

#include <cmath>
#include <memory>

#include "input/observation_mask.h"
#include "tarven/constants.h"
#include "tarven/types.h"

namespace tarven {

// Value i (1-based) of the benchmarks' station.
inline REAL bench_value(INT i) {
  return REAL(10.0L + 3.0L * std::cos(0.7L * i) + XREAL((i * 37) % 11) / 7.0L);
}

// The benchmarks' station of ndata values at the years 1901 on, its mask
// set.
inline std::unique_ptr<SERIES> bench_series(INT ndata) {
  auto s = std::make_unique<SERIES>();
  s->NDATA = ndata;
  for (INT i = 1; i <= ndata; ++i) {
    s->TIME(i) = REAL(1900 + i);
    s->OBSD(i) = bench_value(i);
  }
  const LOGICAL on = true;
  GETMSK(s->OBSD, s->NDATA, XMISS, on, s->MASK, s->NSEL);
  return s;
}

}  // namespace tarven
