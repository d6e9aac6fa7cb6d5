#!/usr/bin/env python3
"""The calibration of the a-posteriori test against red noise and of the
false discovery rate, on simulated stations run through the tarven module.

    tests/checks/fdr_check.py BUILD/python

1. 2000 AR(1) stations of 100 years (persistence 0.3 to 0.8, half of them
   with a fifth of their values missing, Fourier grid and two frequencies
   per band): the share with ar1_max_p_value below 0.05 lies within
   5% +- 3 sqrt(0.05 x 0.95 / 2000) = 1.46 points.
2. 2000 stations of 12 months of 50 years each: the share whose months'
   p-values, combined by Sidak's correction, fall below 0.05, the same.
3. All-null networks of 3000 stations: of 40 white-noise networks (Fisher's
   p-value of the Fourier R-squares from the FFT, through the module's
   fisher_p_value) at most 6 have any discovery at a false discovery rate
   of 5% (P(X >= 7) = 0.003 for X binomial(40, 0.05)); of 4 red-noise
   networks (ar1_max_p_value) at most 1 (tools/red_noise_null_networks.py
   runs 40 of them, and the month combination at other lengths).
4. 40 networks of 3000 stations, 20% with a planted cycle: the mean false
   share among the discoveries at 5% is at most 5% + 1.5 points, and the
   power is at least Bonferroni's; the figures are printed.
Exit status 0 when all hold, 1 otherwise.
"""
import os
import sys
from multiprocessing import Pool

import numpy as np

sys.path.insert(0, sys.argv[1] if len(sys.argv) > 1 else "build/python")


def ar1(rng, n, rho):
    e = rng.standard_normal(n)
    x = np.empty(n)
    x[0] = e[0]
    for i in range(1, n):
        x[i] = rho * x[i - 1] + np.sqrt(1 - rho * rho) * e[i]
    return x


def stations(args):
    """The p-values of count stations of one kind, from their own seed (and
    of years values a month, 50 for 12 months, 100 for one month, unless
    given)."""
    import tarven
    kind, seed, count = args[:3]
    rng = np.random.default_rng(seed)
    out = []
    for k in range(count):
        months = 12 if kind == "months" else 1
        n = args[3] if len(args) > 3 else 50 if kind == "months" else 100
        p = []
        for _ in range(months):
            x = ar1(rng, n, rng.uniform(0.3, 0.8))
            if kind == "cycle":
                x += 0.9 * np.cos(2 * np.pi * np.arange(n) / rng.uniform(5, 12))
            if k % 2:
                x[rng.random(n) < 0.2] = np.nan
            r = tarven.red_noise(x, subdivisions=1 + k % 2 if kind == "red" else 1, threads=1)
            p.append(r.attrs["ar1_max_p_value"])
        out.append(1 - (1 - min(p)) ** len(p))
    return kind, np.array(out)


def white_network(rng, count):
    """Fisher's p-values of count white-noise stations of 100 values: the
    R-squares of the Fourier bands from the FFT (the Nyquist band a
    one-term fit), through the module's fisher_p_value."""
    import tarven
    x = rng.standard_normal((count, 100))
    x -= x.mean(axis=1, keepdims=True)
    power = np.abs(np.fft.rfft(x, axis=1)[:, 1:]) ** 2
    power[:, :-1] *= 2
    rsq = power / (100 * (x ** 2).sum(axis=1, keepdims=True) / 100) / 100
    return tarven.fisher_p_value(rsq.max(axis=1), 50)


def pool_of(pool, kind, total, seed, *years):
    chunks = [(kind, seed * 1000 + c, 100, *years) for c in range(total // 100)]
    return np.concatenate([p for _, p in pool.map(stations, chunks)])


def main():
    import tarven
    failures = 0
    with Pool(min(8, os.cpu_count() or 1)) as pool:
        red = pool_of(pool, "red", 2000, 1)
        months = pool_of(pool, "months", 2000, 2)
        cycle = pool_of(pool, "cycle", 1000, 4)
        red_networks = [pool_of(pool, "red", 3000, 10 + k) for k in range(4)]
    bound = 3 * np.sqrt(0.05 * 0.95 / 2000)
    for name, p in (("one month", red), ("12 months, Sidak", months)):
        share = np.mean(p < 0.05)
        ok = abs(share - 0.05) <= bound
        failures += not ok
        print(f"{name}: {100 * share:.2f}% of 2000 AR(1) stations below 0.05 "
              f"(5 +- {100 * bound:.2f}) {'ok' if ok else 'FAILED'}")
    rng = np.random.default_rng(5)
    white = [white_network(rng, 3000) for _ in range(40)]
    any_found = sum(np.any(tarven.q_values(p) <= 0.05) for p in white)
    ok = any_found <= 6
    failures += not ok
    print(f"all-null networks (white): {any_found} of 40 with a discovery at FDR 5% "
          f"(at most 6) {'ok' if ok else 'FAILED'}")
    any_found = sum(np.any(tarven.q_values(p) <= 0.05) for p in red_networks)
    ok = any_found <= 1
    failures += not ok
    print(f"all-null networks (red): {any_found} of 4 with a discovery at FDR 5% "
          f"(at most 1: P(X >= 2) = 0.014 for X binomial(4, 0.05)) {'ok' if ok else 'FAILED'}")
    false_shares, power, power_bonferroni = [], [], []
    for _ in range(40):
        planted = rng.choice(cycle, 600)
        p = np.concatenate([planted, rng.choice(red, 2400)])
        found = tarven.q_values(p) <= 0.05
        false_shares.append(found[600:].sum() / max(1, found.sum()))
        power.append(found[:600].mean())
        power_bonferroni.append(np.mean(planted <= 0.05 / 3000))
    share, pw, pb = np.mean(false_shares), np.mean(power), np.mean(power_bonferroni)
    ok = share <= 0.065 and pw >= pb
    failures += not ok
    print(f"20% planted cycles: false share among discoveries {100 * share:.2f}% (at most 6.5), "
          f"power {100 * pw:.1f}% (Bonferroni {100 * pb:.1f}%) {'ok' if ok else 'FAILED'}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
