#!/usr/bin/env python3
"""The a-posteriori test against red noise on simulated stations, in the
sizes too long for the test suite, through the tarven module.

    tools/red_noise_null_networks.py BUILD/python [--networks K] [--years Y ...] [--jobs J]

1. K all-null networks (default 40) of 3000 AR(1) stations of 100 years
   each (persistence 0.3 to 0.8, half of them with a fifth of their values
   missing, the Fourier grid and two frequencies per band; the stations of
   tests/checks/fdr_check.py, network k from seed 10 + k, so the first four
   are the test suite's): per network the stations at false discovery rates
   of 5% and 10% (Benjamini-Hochberg over ar1_max_p_value), and the number
   of networks with any discovery at 5% against the binomial bound; over
   all their stations, how many have ar1_max_p_value at most 1e-2 .. 1e-7
   against the number expected.
2. With --years: for each length Y, 8000 stations of 12 months of Y years
   (four draws of 2000, the first the test suite's at 50 years), the share
   whose month-combined (Sidak) p-value falls below 0.05, in all and per
   draw, below 0.01, and the per-month share below 1 - 0.95^(1/12) that it
   implies.
Prints the figures; exit status 0 when the share of networks with a
discovery stays within the bound, 1 otherwise.  About a minute and a half
on 6 cores.
"""
import argparse
import os
import sys
from math import comb
from multiprocessing import Pool

import numpy as np

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests",
                                "checks"))


# The seeds of the stations of 12 months: the first is the test suite's.
MONTH_SEEDS = (2, 3, 6, 7)


def binomial_tail(k, n, p):
    """P(X >= k) for X binomial(n, p)."""
    return sum(comb(n, j) * p ** j * (1 - p) ** (n - j) for j in range(k, n + 1))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("python")
    parser.add_argument("--networks", type=int, default=40)
    parser.add_argument("--years", type=int, nargs="*", default=[])
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1))
    options = parser.parse_args()
    sys.path.insert(0, options.python)
    import tarven
    from fdr_check import pool_of

    with Pool(options.jobs) as pool:
        for years in options.years:
            draws = [pool_of(pool, "months", 2000, seed, years) for seed in MONTH_SEEDS]
            p = np.concatenate(draws)
            share = np.mean(p < 0.05)
            month = 1 - (1 - share) ** (1 / 12)
            each = ", ".join(f"{100 * np.mean(d < 0.05):.2f}" for d in draws)
            print(f"12 months of {years} years: {100 * share:.2f}% of {p.size} stations below 0.05 "
                  f"(each 2000: {each}%), {100 * np.mean(p < 0.01):.2f}% below 0.01; a month "
                  f"below {1 - 0.95 ** (1 / 12):.5f}: {100 * month:.3f}% "
                  f"(nominal {100 * (1 - 0.95 ** (1 / 12)):.3f}%)", flush=True)
        found_5, found_10, tail = [], [], []
        for k in range(options.networks):
            p = pool_of(pool, "red", 3000, 10 + k)
            tail.append([int(np.sum(p <= 10.0 ** -e)) for e in range(2, 8)])
            q = tarven.q_values(p)
            found_5.append(int(np.sum(q <= 0.05)))
            found_10.append(int(np.sum(q <= 0.1)))
            print(f"network {k + 1} (seed {10 + k}): {found_5[-1]} at a false discovery rate of "
                  f"5%, {found_10[-1]} at 10%, smallest q-value {np.nanmin(q):.3g}", flush=True)
    if not options.networks:
        return 0
    n = options.networks
    bound = next(k for k in range(n + 1) if binomial_tail(k + 1, n, 0.05) < 0.005)
    any_5 = sum(f > 0 for f in found_5)
    any_10 = sum(f > 0 for f in found_10)
    print(f"{any_5} of {n} networks with a discovery at a false discovery rate of 5% (at most "
          f"{bound}: P(X >= {bound + 1}) = {binomial_tail(bound + 1, n, 0.05):.4f} for X "
          f"binomial({n}, 0.05)); {any_10} at 10%; {n - any_5} without any station significant")
    total = 3000 * n
    for e, count in zip(range(2, 8), np.sum(tail, axis=0)):
        print(f"  ar1_max_p_value <= 1e-{e}: {count} of {total} stations (expected "
              f"{total * 10.0 ** -e:g})")
    return 0 if any_5 <= bound else 1


if __name__ == "__main__":
    sys.exit(main())
