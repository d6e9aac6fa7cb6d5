// The seasonal cycle and a polynomial trend removed from a station's
// selected values.
#include "prepare/prepare_series.h"

#include <array>
#include <cmath>
#include <vector>

namespace tarven {
namespace {

// The calendar months of a series of all months.
constexpr int kMonths = 12;

// The selected values of a series with their times and calendar months
// (the entry's place among the twelve of its year).
struct Selected {
  std::vector<INT> entry;  // 1-based entries of D
  std::vector<XREAL> time;
  std::vector<int> month;  // 0-11
  std::vector<REAL> value;
};

Selected selected_values(const SERIES& D) {
  Selected s;
  for (INT k = 1; k <= D.NDATA; ++k) {
    if (!D.MASK(k)) continue;
    s.entry.push_back(k);
    s.time.push_back(XREAL(D.TIME(k)));
    s.month.push_back(int((k - 1) % kMonths));
    s.value.push_back(D.OBSD(k));
  }
  return s;
}

// The sum of the squared deviations of the values from their mean.
XREAL sum_of_squares(const std::vector<REAL>& x) {
  if (x.empty()) return 0;
  XREAL sum = 0;
  for (REAL v : x) sum += XREAL(v);
  const XREAL mean = sum / XREAL(x.size());
  XREAL ss = 0;
  for (REAL v : x) ss += (XREAL(v) - mean) * (XREAL(v) - mean);
  return ss;
}

// Removes each calendar month's mean over its values.
void remove_monthly_means(Selected& s) {
  std::array<XREAL, kMonths> sum{};
  std::array<long, kMonths> count{};
  for (std::size_t i = 0; i < s.value.size(); ++i) {
    sum[std::size_t(s.month[i])] += XREAL(s.value[i]);
    ++count[std::size_t(s.month[i])];
  }
  for (std::size_t i = 0; i < s.value.size(); ++i) {
    const std::size_t m = std::size_t(s.month[i]);
    s.value[i] = REAL(XREAL(s.value[i]) - sum[m] / XREAL(count[m]));
  }
}

// Solves the n x n system a c = b by Gaussian elimination with partial
// pivoting; false when the system is singular.
template <std::size_t N>
bool solve(std::array<std::array<XREAL, N>, N>& a, std::array<XREAL, N>& b, int n,
           std::array<XREAL, N>& c) {
  for (int col = 0; col < n; ++col) {
    int pivot = col;
    for (int r = col + 1; r < n; ++r)
      if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
    if (!(std::fabs(a[pivot][col]) > XREAL(1e-30L) * std::fabs(a[0][0]))) return false;
    std::swap(a[col], a[pivot]);
    std::swap(b[col], b[pivot]);
    for (int r = col + 1; r < n; ++r) {
      const XREAL f = a[r][col] / a[col][col];
      for (int k = col; k < n; ++k) a[r][k] -= f * a[col][k];
      b[r] -= f * b[col];
    }
  }
  for (int r = n - 1; r >= 0; --r) {
    XREAL v = b[r];
    for (int k = r + 1; k < n; ++k) v -= a[r][k] * c[k];
    c[r] = v / a[r][r];
  }
  return true;
}

// The times centred on the middle of their span and scaled by half of it
// (to -1 .. 1), so that the normal equations of a polynomial in them are
// well conditioned.
std::vector<XREAL> scaled_times(const Selected& s) {
  XREAL first = s.time[0], last = s.time[0];
  for (XREAL t : s.time) {
    first = std::fmin(first, t);
    last = std::fmax(last, t);
  }
  const XREAL centre = (first + last) / 2;
  const XREAL half = last > first ? (last - first) / 2 : XREAL(1);
  std::vector<XREAL> u(s.time.size());
  for (std::size_t i = 0; i < u.size(); ++i) u[i] = (s.time[i] - centre) / half;
  return u;
}

// Removes the least-squares polynomial of the given degree in the scaled
// times from the values; a degree the times cannot carry (too few distinct
// times) falls to the highest one they can.
void remove_trend(Selected& s, int degree) {
  const std::size_t n = s.value.size();
  if (n == 0 || degree <= 0) return;
  const std::vector<XREAL> u = scaled_times(s);
  constexpr std::size_t kMost = 3;
  for (int d = degree; d >= 0; --d) {
    const int terms = d + 1;
    std::array<std::array<XREAL, kMost>, kMost> a{};
    std::array<XREAL, kMost> b{}, c{};
    for (std::size_t i = 0; i < n; ++i) {
      std::array<XREAL, 2 * kMost> power{};
      power[0] = 1;
      for (int k = 1; k < 2 * terms - 1; ++k)
        power[std::size_t(k)] = power[std::size_t(k - 1)] * u[i];
      for (int r = 0; r < terms; ++r) {
        for (int k = 0; k < terms; ++k)
          a[std::size_t(r)][std::size_t(k)] += power[std::size_t(r + k)];
        b[std::size_t(r)] += power[std::size_t(r)] * XREAL(s.value[i]);
      }
    }
    if (!solve(a, b, terms, c)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      XREAL fit = 0;
      for (int k = terms - 1; k >= 0; --k) fit = fit * u[i] + c[std::size_t(k)];
      s.value[i] = REAL(XREAL(s.value[i]) - fit);
    }
    return;
  }
}

// Removes the seasonal cycle and the polynomial trend of the given degree
// fitted together: one least-squares fit of the values on an indicator of
// each calendar month present (which holds the constant) and the powers 1 ..
// degree of the scaled times. Month by month means taken before the trend
// would absorb the trend's rise within each year and leave a staircase, and
// a trend fitted to that a sawtooth of 12 months. A degree the times cannot
// carry falls to the highest one they can; with none left, the monthly means.
void remove_seasonal_cycle_and_trend(Selected& s, int degree) {
  const std::size_t n = s.value.size();
  if (n == 0) return;
  std::array<int, kMonths> column{};  // the column of each calendar month, -1 when absent
  column.fill(-1);
  int months = 0;
  for (int m : s.month)
    if (column[std::size_t(m)] < 0) column[std::size_t(m)] = months++;
  const std::vector<XREAL> u = scaled_times(s);
  constexpr std::size_t kMost = kMonths + 2;
  for (int d = degree; d >= 1; --d) {
    const int terms = months + d;
    std::array<std::array<XREAL, kMost>, kMost> a{};
    std::array<XREAL, kMost> b{}, c{};
    for (std::size_t i = 0; i < n; ++i) {
      // The row of the design: the month's indicator, then u, u^2.
      std::array<XREAL, kMost> row{};
      row[std::size_t(column[std::size_t(s.month[i])])] = 1;
      XREAL power = 1;
      for (int k = 0; k < d; ++k) row[std::size_t(months + k)] = power *= u[i];
      const XREAL y = XREAL(s.value[i]);
      for (int r = 0; r < terms; ++r) {
        if (row[std::size_t(r)] == 0) continue;
        for (int k = 0; k < terms; ++k)
          a[std::size_t(r)][std::size_t(k)] += row[std::size_t(r)] * row[std::size_t(k)];
        b[std::size_t(r)] += row[std::size_t(r)] * y;
      }
    }
    if (!solve(a, b, terms, c)) continue;
    for (std::size_t i = 0; i < n; ++i) {
      XREAL fit = 0;
      for (int k = d - 1; k >= 0; --k) fit = fit * u[i] + c[std::size_t(months + k)];
      fit = fit * u[i] + c[std::size_t(column[std::size_t(s.month[i])])];
      s.value[i] = REAL(XREAL(s.value[i]) - fit);
    }
    return;
  }
  remove_monthly_means(s);
}

// 1 - after / before, 0 when before has no variance.
double share_removed(XREAL before, XREAL after) {
  return before > 0 ? double(XREAL(1) - after / before) : 0.0;
}

}  // namespace

PreparedSeries prepare_series(SERIES& D, LOGICAL LONG, const Preparation& p) {
  PreparedSeries out;
  if (!p.any()) return out;
  Selected s = selected_values(D);
  const XREAL before = sum_of_squares(s.value);
  const int degree = trend_degree(p.trend);
  if (p.anomalies && LONG && degree > 0)
    remove_seasonal_cycle_and_trend(s, degree);
  else if (p.anomalies && LONG)
    remove_monthly_means(s);
  else
    remove_trend(s, degree);
  for (std::size_t i = 0; i < s.entry.size(); ++i) D.OBSD(s.entry[i]) = s.value[i];
  out.prepared = true;
  out.removed_share = share_removed(before, sum_of_squares(s.value));
  return out;
}

VarianceShares variance_shares(const SERIES& D, LOGICAL LONG) {
  VarianceShares out;
  const Selected s = selected_values(D);
  const XREAL before = sum_of_squares(s.value);
  Selected trend = s;
  remove_trend(trend, 1);
  out.trend = share_removed(before, sum_of_squares(trend.value));
  if (LONG) {
    Selected seasonal = s;
    remove_monthly_means(seasonal);
    out.seasonal = share_removed(before, sum_of_squares(seasonal.value));
  }
  return out;
}

}  // namespace tarven
