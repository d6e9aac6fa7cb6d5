#!/usr/bin/env python3
"""The preparation of the series in runs of the built program.

    tests/checks/prepare_run_check.py TARVEN-BINARY

Two runs of generated monthly series (LONG = T), judged with numbers of
this script's own (the planted periods, Fisher's limit, the simulated
persistence):

- CO2: a series of the shape of Mauna Loa's (315 ppm, a trend of 1.3 ppm a
  year rising slowly, an annual cycle of amplitude 3 ppm, noise), 60 years.
  With --detrend quadratic the band of 12 months has the largest R-square,
  reaches Fisher's a-posteriori 99% limit of the report and has an AR(1)
  p-value below 0.01; without it the lowest band takes the largest one.
- A network of STATIONS stations of 50 years: AR(1) noise of lag-one
  correlation 0.6 with cycles planted at 600/14 and 600/7 months (3.6 and
  7.1 years), once as they are and once with a seasonal cycle and a trend
  added. With --anomalies --detrend linear the mean fitted rho of the
  second lies within 0.05 of 0.6, and the share of planted cycles the
  red-noise test finds (ar1_p_value of the planted band at most 0.05)
  within 10 points of its share on the first run without preparation. The
  two runs share their noise, so the difference of the shares is far
  tighter than the binomial spread of one share, sqrt(p (1 - p) / N)
  (at most 2.9 points for 300 stations, 4.1 for 150).

Prints the figures; exit status 0 when every check holds, 1 otherwise.
"""
import csv
import glob
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import numpy as np  # noqa: E402
from red_noise_check import simulate, write_run  # noqa: E402

STATIONS = 300
YEARS = 50
PLANTED = (14, 7)  # Fourier bands of the planted cycles: 600/14 and 600/7 months
AMPLITUDE = (0.25, 0.25)  # of the unit-variance noise


def run(tarven, folder, options):
    out = subprocess.run([tarven, "TARVEN.NL", "--csv", "--summary", "s.csv", "--red-noise"]
                         + options, cwd=folder, capture_output=True, text=True)
    if out.returncode != 0 and "END TARVEN2 PROGRAM" not in out.stderr:
        raise SystemExit(f"tarven failed in {folder}: {out.stderr[-400:]}")
    with open(os.path.join(folder, "s.csv"), newline="") as f:
        return list(csv.DictReader(f)), out.stderr


def band_table(folder, station):
    """The band table of station (the report's name: variable, month, number)."""
    (name,) = glob.glob(os.path.join(folder, "?01%05d.csv" % station))
    with open(name, newline="") as f:
        return list(csv.DictReader(f))


def texts(x):
    return ["%.1f" % v for v in x]


def co2_check(tarven, rng):
    k = np.arange(12 * 60)
    x = 315 + 1.3 * k / 12 + 0.006 * (k / 12) ** 2 + 3.0 * np.cos(2 * np.pi * (k - 4) / 12) \
        + rng.normal(0, 0.4, k.size)
    ok = True
    for options in ([], ["--detrend", "quadratic"]):
        with tempfile.TemporaryDirectory() as d:
            write_run(d, [texts(x)], True)
            (row,), _ = run(tarven, d, options)
            table = band_table(d, 1)
            top = max(table, key=lambda r: float(r["r_square"]))
        # Fisher's 99% a-posteriori limit for M = 360 harmonics: the x with
        # 1 - (1 - x)^(M-1) M = 0.01 to first order, x = 1 - (0.01/M)^(1/(M-1)).
        limit = 1 - (0.01 / 360) ** (1 / 359)
        period = float(top["period"])
        print(f"CO2 {' '.join(options) or 'raw':20s} largest R-square {float(top['r_square']):.3f} "
              f"at {period:.1f} months (Fisher 99% {limit:.4f}), ar1_p_value "
              f"{float(top['ar1_p_value']):.3g}, rho {float(row['ar1_rho']):.4f}, "
              f"clamped {row['ar1_clamped']}, removed {row.get('removed_share', '-')}")
        if options:
            ok &= abs(period - 12) < 1e-3 and float(top["r_square"]) >= limit \
                and float(top["ar1_p_value"]) < 0.01 and row["significant_99"] == "true" \
                and row["prepared"] == "quadratic"
        else:
            ok &= period > 100
    return ok


def network_check(tarven, rng):
    n = 12 * YEARS
    k = np.arange(n)
    noise = [simulate(rng, n, 0.6) for _ in range(STATIONS)]
    cycles = [sum(a * np.cos(2 * np.pi * (b * k / n + rng.random())) for a, b in
                  zip(AMPLITUDE, PLANTED)) for _ in range(STATIONS)]
    seasonal = 3.0 * np.cos(2 * np.pi * (k - 6) / 12) + 1.0 * np.cos(4 * np.pi * k / 12)
    trend = 0.03 * k / 12
    scale = 10  # the data files keep one decimal
    plain = [scale * (e + c) for e, c in zip(noise, cycles)]
    full = [scale * (e + c + seasonal + trend) for e, c in zip(noise, cycles)]
    found = {}
    rho = {}
    with tempfile.TemporaryDirectory() as d1, tempfile.TemporaryDirectory() as d2, \
            tempfile.TemporaryDirectory() as d3:
        for key, folder, series, options in (
                ("red noise alone", d1, plain, []),
                ("seasonal and trend", d2, full, []),
                ("prepared", d3, full, ["--anomalies", "--detrend", "linear"])):
            write_run(folder, [texts(s) for s in series], True)
            rows, _ = run(tarven, folder, options)
            rho[key] = np.mean([float(r["ar1_rho"]) for r in rows])
            hits = np.zeros(len(PLANTED))
            fisher = np.zeros(len(PLANTED))
            for s in range(STATIONS):
                table = band_table(folder, s + 1)
                for i, b in enumerate(PLANTED):
                    row = next(r for r in table if float(r["band"]) == b)
                    hits[i] += float(row["ar1_p_value"]) <= 0.05
                    fisher[i] += float(row["f_p_value"]) <= 0.05
            found[key] = 100 * hits / STATIONS
            print(f"{key:20s} mean rho {rho[key]:.3f}; planted cycles found against red noise "
                  f"{found[key][0]:.1f}% and {found[key][1]:.1f}%, by the F-test "
                  f"{100 * fisher[0] / STATIONS:.1f}% and {100 * fisher[1] / STATIONS:.1f}%")
    ok = abs(rho["prepared"] - 0.6) <= 0.05
    ok &= bool(np.all(np.abs(found["prepared"] - found["red noise alone"]) <= 10))
    return ok


def main():
    tarven = os.path.abspath(sys.argv[1])
    rng = np.random.default_rng(1958)
    ok = co2_check(tarven, rng)
    ok &= network_check(tarven, rng)
    print("prepare run check:", "all checks hold" if ok else "FAILED")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
