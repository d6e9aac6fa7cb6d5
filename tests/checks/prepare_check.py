#!/usr/bin/env python3
"""Independent check of the preparation of a station's series.

    tests/checks/prepare_check.py TARVEN_PREPARED_VALUES

Runs the station's steps with a preparation (the built helper
tarven_prepared_values, which calls the routine the run, --check and Python
share) on generated series and compares each prepared value with numpy in
float64 from the same 32-bit inputs: each calendar month's mean removed
(entries 12 apart are one month), the least-squares polynomial in time
(numpy's lstsq on the times centred and scaled to -1 .. 1), and both in one
lstsq on the powers of the times and an indicator column of each calendar
month present. The series:
yearly and monthly, CO2-like (a large mean, a trend, an annual cycle) and
temperature-like, with random gaps, with one calendar month missing in
every year, and with the first and the last selected years missing. A
series of a strong trend under a seasonal cycle must keep no seasonal
cycle beyond its noise after both are removed.

A prepared value may differ from numpy's by the rounding of the 32-bit
storage: 4 units of the last place of the largest raw value (the inputs
are rounded there and so is each stored step) plus 2 of its own. The share
of the variance removed must agree to 1e-5. Exit status 0 when every case
holds, 1 otherwise.
"""
import subprocess
import sys

import numpy as np

EPS32 = float(np.finfo(np.float32).eps) / 2  # a unit in the last place, relative


def reference(t, x, monthly, degree, anomalies):
    """The prepared values of float64 x (NaN: missing) at times t.

    With the anomalies of a monthly series and a trend, one least-squares fit
    on an indicator of each calendar month present and the powers 1 .. degree
    of the scaled times; each alone, the monthly means or the polynomial with
    its constant.
    """
    y = x.copy()
    ok = ~np.isnan(y)
    seasonal = anomalies and monthly
    if seasonal and degree == 0:
        month = np.arange(len(y)) % 12
        for m in range(12):
            sel = ok & (month == m)
            if sel.any():
                y[sel] -= y[sel].mean()
    if degree > 0:
        tt = t[ok]
        centre = (tt.min() + tt.max()) / 2
        half = (tt.max() - tt.min()) / 2 or 1.0
        u = (tt - centre) / half
        basis = np.vander(u, degree + 1)
        if seasonal:
            month = (np.arange(len(y)) % 12)[ok]
            dummies = month[:, None] == np.unique(month)
            basis = np.column_stack([basis[:, :-1], dummies.astype(float)])
        coef, *_ = np.linalg.lstsq(basis, y[ok], rcond=None)
        y[ok] -= basis @ coef
    return y


def share(x, y):
    ok = ~np.isnan(x)
    before = ((x[ok] - x[ok].mean()) ** 2).sum()
    after = ((y[ok] - y[ok].mean()) ** 2).sum()
    return 1 - after / before


def run_helper(helper, t, x32, monthly, trend, anomalies):
    lines = "".join(f"{ti:.9g} {'nan' if np.isnan(v) else format(float(v), '.9g')}\n"
                    for ti, v in zip(t, x32))
    out = subprocess.run([helper, "1" if monthly else "0", trend, "1" if anomalies else "0"],
                         input=lines, capture_output=True, text=True, check=True).stdout.split("\n")
    values = np.array([float(v) for v in out[:len(t)]])
    removed = float(out[len(t)].split()[1])
    return values, removed


def series(rng, kind):
    """Times (float32 as the run stores them), float32 values, whether monthly."""
    if kind.startswith("yearly"):
        t = np.arange(1901, 2001, dtype=np.float64)
        x = 12.0 + 0.02 * (t - 1950) + 0.0004 * (t - 1950) ** 2 + rng.normal(0, 0.6, t.size)
        monthly = False
    else:
        years = 60
        k = np.arange(12 * years)
        t = 1958 + k.astype(np.float64)  # NFIRST + 12 (year - NFIRST) + month - 1
        if kind.startswith("co2"):
            x = (315 + 1.3 * k / 12 + 0.01 * (k / 12) ** 2 + 3.0 * np.cos(2 * np.pi * k / 12)
                 + rng.normal(0, 0.3, k.size))
        else:
            x = 8 + 9 * np.cos(2 * np.pi * (k - 6) / 12) + 0.002 * k + rng.normal(0, 1.5, k.size)
        monthly = True
    x32 = x.astype(np.float32).astype(np.float64)
    t = t.astype(np.float32).astype(np.float64)
    n = x32.size
    if kind.endswith("gaps"):
        x32[rng.random(n) < 0.15] = np.nan
    if kind.endswith("month_missing"):
        x32[np.arange(n) % 12 == 1] = np.nan  # every February
    if kind.endswith("ends_missing"):
        x32[:12 if monthly else 3] = np.nan  # the first and last selected years
        x32[-(12 if monthly else 3):] = np.nan
    return t, x32, monthly


CASES = [(kind, trend, anomalies)
         for kind in ("yearly", "yearly_gaps", "yearly_ends_missing")
         for trend in ("linear", "quadratic") for anomalies in (False,)] + \
        [(kind, trend, anomalies)
         for kind in ("co2", "co2_gaps", "co2_month_missing", "co2_ends_missing",
                      "temperature_gaps", "temperature_month_missing")
         for trend in ("none", "linear", "quadratic") for anomalies in (False, True)
         if trend != "none" or anomalies]


def r_square(r, basis):
    """The share of the variance of r that a least-squares fit on basis takes."""
    coef, *_ = np.linalg.lstsq(basis, r, rcond=None)
    return 1 - ((r - basis @ coef) ** 2).sum() / ((r - r.mean()) ** 2).sum()


def seasonal_left_check(helper, rng):
    """Failures of the seasonal cycle left by --anomalies --detrend linear.

    A series of 60 years with a strong trend (1.3 a year), an annual cycle
    and white noise of 0.3, whole and with gaps. Month by month means taken
    before the trend absorb the trend's rise within each year (a staircase);
    the line fitted to that leaves a 12-month sawtooth of peak b 11/24, whose
    annual harmonic has an amplitude near 0.4, an R-square of about 0.4 of
    what is left. With gaps each month's mean also takes the trend at the
    mean time of its own years, offsets of about a year's rise.

    Noise alone puts, in the mean, 2/n of its variance on the cosine and
    sine of the annual frequency (a chi-square of 2 degrees over n) and
    11/n on the twelve calendar months (11 degrees); more than 10/n and
    30/n have the probabilities exp(-5) = 0.0067 and 0.0016. The R-squares
    of the prepared values on them must stay below these bounds.
    """
    failures = 0
    k = np.arange(12 * 60)
    for gaps in (False, True):
        x = (10 + 1.3 * k / 12 + 3.0 * np.cos(2 * np.pi * (k - 4) / 12)
             + rng.normal(0, 0.3, k.size))
        x32 = x.astype(np.float32).astype(np.float64)
        if gaps:
            x32[rng.random(k.size) < 0.15] = np.nan
        t = (1958 + k).astype(np.float32).astype(np.float64)
        got, _ = run_helper(helper, t, x32, True, "linear", True)
        ok = ~np.isnan(x32)
        r, kk = got[ok], k[ok]
        annual = r_square(r, np.column_stack([np.ones(r.size), np.cos(2 * np.pi * kk / 12),
                                              np.sin(2 * np.pi * kk / 12)]))
        months = r_square(r, (kk[:, None] % 12 == np.arange(12)).astype(float))
        good = annual < 10 / r.size and months < 30 / r.size
        failures += not good
        print(f"left after anomalies+linear, {'gaps' if gaps else 'whole'}: R-square of the "
              f"annual band {annual:.3g} (bound {10 / r.size:.3g}), of the months {months:.3g} "
              f"(bound {30 / r.size:.3g}) {'ok' if good else 'FAILED'}")
    return failures


def main():
    helper = sys.argv[1]
    rng = np.random.default_rng(20240611)
    failures = seasonal_left_check(helper, np.random.default_rng(1958))
    for kind, trend, anomalies in CASES:
        t, x32, monthly = series(rng, kind)
        degree = {"none": 0, "linear": 1, "quadratic": 2}[trend]
        want = reference(t, x32, monthly, degree, anomalies)
        got, removed = run_helper(helper, t, x32, monthly, trend, anomalies)
        ok = ~np.isnan(x32)
        tol = 4 * EPS32 * np.nanmax(np.abs(x32)) + 2 * EPS32 * np.abs(want[ok])
        worst = np.max(np.abs(got[ok] - want[ok]) / tol)
        missing_kept = np.all(np.isnan(got[~ok]))
        share_error = abs(removed - share(x32, want))
        good = worst <= 1 and missing_kept and share_error <= 1e-5
        failures += not good
        print(f"{kind:26s} {trend:9s} anomalies={anomalies!s:5s} worst/tolerance {worst:.3f} "
              f"share {removed:.6f} (numpy {share(x32, want):.6f}) {'ok' if good else 'FAILED'}")
    print("prepare check:", "FAILED" if failures else "all cases hold")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
