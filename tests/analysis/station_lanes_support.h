// One group of frequencies on the lanes of a kernel, for the tests: a
// station prepared as the station walk prepares it, the literal walk's
// steps for one frequency computed in extended precision, and the group
// evaluated and compared lane by lane.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "analysis/harmonic_fit.h"
#include "analysis/kernels.h"
#include "analysis/lane_station.h"
#include "analysis/lanes.h"

namespace tarven::tests {

// The bits of a REAL.
inline std::uint32_t bits(REAL f) {
  std::uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A station's valid observations, prepared for the kernels as the station
// walk prepares them.
struct Station {
  std::string what;
  std::vector<REAL> time, value;
  REAL tref = 0.0f, fac = 0.0f, avg1 = 0.0f;
  lanes::PreparedStation terms;
  lanes::StationLanes view;

  // Fills the terms and the view from time, value, tref, fac and avg1.
  void prepare() {
    const REAL FACW[2] = {fac, 0.0f};
    for (std::size_t k = 0; k < value.size(); ++k) terms.add(value[k], time[k], tref, FACW, avg1);
    view = terms.view(avg1);
  }
};

// One frequency by the literal walk's steps: the series, GETMN's means and
// the running sums of GETSD and GETCOR, each rounded to REAL as stored.
struct Literal {
  std::vector<REAL> cos, sin;
  REAL avg2 = 0.0f, avg3 = 0.0f;
  REAL sums[5] = {};
};

// The running sums of r's series and means.
inline void literal_sums(const Station& s, Literal& r) {
  for (std::size_t k = 0; k < r.cos.size(); ++k) {
    const XREAL o = XREAL(s.value[k]) - XREAL(s.avg1);
    const XREAL c = XREAL(r.cos[k]) - XREAL(r.avg2);
    const XREAL d = XREAL(r.sin[k]) - XREAL(r.avg3);
    r.sums[0] = static_cast<REAL>(c * c + XREAL(r.sums[0]));
    r.sums[1] = static_cast<REAL>(d * d + XREAL(r.sums[1]));
    r.sums[2] = static_cast<REAL>(c * o + XREAL(r.sums[2]));
    r.sums[3] = static_cast<REAL>(d * o + XREAL(r.sums[3]));
    r.sums[4] = static_cast<REAL>(d * c + XREAL(r.sums[4]));
  }
}

// Frequency FREQ of the station by the literal steps, offsets w (0: with FAC).
inline Literal literal(const Station& s, REAL FREQ, int w) {
  Literal r;
  const REAL FACW = w == 0 ? s.fac : 0.0f;
  const int n = int(s.value.size());
  for (int k = 0; k < n; ++k) {
    const XREAL ARGX = ((XREAL(s.time[k]) - XREAL(s.tref)) + XREAL(FACW)) * XREAL(FREQ) * TP;
    const REAL ARG = static_cast<REAL>(ARGX);
    r.cos.push_back(static_cast<REAL>(std::cos(ARGX)));
    r.sin.push_back(static_cast<REAL>(std::sin(XREAL(ARG))));
    r.avg2 = static_cast<REAL>(XREAL(r.cos[k]) + XREAL(r.avg2));
    r.avg3 = static_cast<REAL>(XREAL(r.sin[k]) + XREAL(r.avg3));
  }
  r.avg2 = static_cast<REAL>(XREAL(r.avg2) / XREAL(n));
  r.avg3 = static_cast<REAL>(XREAL(r.avg3) / XREAL(n));
  literal_sums(s, r);
  return r;
}

// The group of the given frequencies (as many as the kernel's lanes) by the
// kernel, with scratch of its own.
using Group = lanes::GroupScratch;

// Evaluates the group of frequencies FREQ (the kernel's lanes of them), offsets
// w, with the running sums' interval width sum_width.
inline void evaluate(Kernel kernel, const Station& s, const REAL* FREQ, int w, double sum_width,
                     Group& r) {
  const int lanes = kernel_lanes(kernel);
  r = lanes::GroupScratch(lanes, int(s.value.size()));
  // Values no step writes, so that an entry a step leaves alone shows.
  std::fill(r.cos_sin.begin(), r.cos_sin.end(), -7.0f);
  std::fill(r.open_index.begin(), r.open_index.end(), -1);
  r.group.offsets = w;
  r.group.sum_width = sum_width;
  for (int j = 0; j < lanes; ++j) r.group.FREQ[j] = FREQ[j];
  kernel_entry(kernel).entry_points->evaluate_group(s.view, r.group);
}

// Lane j of the group against the literal steps; the count of differences.
inline int compare(const Group& r, int lanes, int j, const Literal& want) {
  int wrong = 0;
  const int n = int(want.cos.size());
  for (int k = 0; k < n; ++k) {
    const REAL c = r.cos_sin[std::size_t(2 * lanes * k + j)];
    const REAL s = r.cos_sin[std::size_t(2 * lanes * k + lanes + j)];
    if (bits(c) != bits(want.cos[k]) || bits(s) != bits(want.sin[k])) {
      if (++wrong <= 3) ADD_FAILURE() << "series at observation " << k << " lane " << j;
    }
  }
  if (bits(r.group.avg2[j]) != bits(want.avg2) || bits(r.group.avg3[j]) != bits(want.avg3)) {
    ++wrong;
    ADD_FAILURE() << "means of lane " << j;
  }
  for (int i = 0; i < 5; ++i) {
    if (bits(r.group.sums[i][j]) != bits(want.sums[i])) {
      ++wrong;
      ADD_FAILURE() << "sum " << i << " of lane " << j << ": " << std::hexfloat << want.sums[i]
                    << " wanted, " << r.group.sums[i][j] << " given";
    }
  }
  return wrong;
}

}  // namespace tarven::tests
