#!/usr/bin/env python3
"""Independent check of the red-noise statistics of `tarven --red-noise`.

    tests/checks/red_noise_check.py TARVEN-BINARY

Simulates AR(1) series of known lag-one autocorrelation rho with numpy, with
and without gaps (missing values at random), writes them as the stations of
ordinary runs, runs the built program with --red-noise --csv --summary and
checks, with computations of its own:

- the persistence of every station: the least-squares coefficient of the
  model x_i = a^(d_i) x_{i-1} + e_i (d_i the lag in mean spacings; sign(a)
  |a|^d_i below 0) found on a dense grid over a refined twice, corrected as
  (n a + 1) / (n - 3) and kept within 0 and 0.9999, against the ar1_tau of
  the summary (as exp(-spacing / tau)); and the summary's ar1_rho;
- over the stations of each configuration, that the mean of the estimated
  rho lies within 3.5 standard errors of the rho simulated, and that their
  spread lies within 0.85 to 1.25 times sqrt((1 - rho^2) / n) n / (n - 3),
  the large-sample spread of the least-squares estimate for n values times
  the factor of the bias correction;
- for a few stations per configuration, the ar1_background and ar1_p_value
  of every band of the band table, from an orthonormal basis of the centred
  cosine and sine (numpy's QR), the covariance matrix exp(-|t_i - t_j| / tau)
  written out, the expected share trace(Q' Sigma Q) (doubled for a one-term
  band), its ratio to the mean over the Fourier bands j / NDATA, and the
  p-value (1 + u / ratio)^(-(n - 3) / 2) with u = R / (1 - R).

Prints the figures of each configuration; exit status 0 when every check
holds, 1 otherwise.
"""
import csv
import math
import os
import subprocess
import sys
import tempfile

os.environ.setdefault("OPENBLAS_NUM_THREADS", "1")  # small matrices: one thread is fastest
import numpy as np  # noqa: E402

K_MAX = 0.9999
STATIONS = 200  # per configuration
BAND_CHECKS = 3  # stations per configuration whose band tables are checked

# (values, rho, share of missing values, all months of each year)
CONFIGURATIONS = [
    (100, 0.3, 0.0, False),
    (100, 0.7, 0.0, False),
    (100, 0.3, 0.2, False),
    (100, 0.7, 0.2, False),
    (600, 0.6, 0.2, True),
]

PARAMETERS = """IVAR=  5
VUNITS=HPA
VTIME= {vtime}
NS=    1
NQ=    1
MFIRST=1
MLAST= 12
MONTH= 1
NFIRST=1901
NLAST= {nlast}
ITIME= 0
NSTA=  {nsta}
SAME=  F
IBDBEG=1
IBDEND={nbands}
IBDINT=1
IPHASE=0
NYEARS=-1
EXPON= 0.0
FACTOR=1.0
TREF=  1900.
LONG=  {long}
FULL=  T
CUTOFF=0.0
"""


def simulate(rng, n, rho):
    """n values of a unit-variance AR(1) series of lag-one correlation rho."""
    x = np.empty(n)
    x[0] = rng.standard_normal()
    z = rng.standard_normal(n) * math.sqrt(1 - rho * rho)
    for i in range(1, n):
        x[i] = rho * x[i - 1] + z[i]
    return x


def write_run(folder, series, long):
    """A run folder with one station per series (texts of the values, None
    for a missing one)."""
    years = len(series[0]) // 12 if long else len(series[0])
    nlast = 1900 + years
    with open(os.path.join(folder, "TARVEN.NL"), "w", newline="") as f:
        f.write(PARAMETERS.format(vtime="MONTHS" if long else "YEARS", nlast=nlast,
                                  nsta=len(series), nbands=len(series[0]) // 2,
                                  long="T" if long else "F").replace("\n", "\r\n"))
        for s in range(len(series)):
            f.write("FILDAT S%04d.DAT\r\n" % (s + 1))
        f.write("FILHDR STATIONS.LST\r\n")
    with open(os.path.join(folder, "STATIONS.LST"), "w", newline="") as f:
        for s in range(len(series)):
            f.write("%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s\r\n"
                    % (s + 1, 1901, nlast, 50.0, 5.0, 10, "SIM %d" % (s + 1)))
    for s, texts in enumerate(series):
        with open(os.path.join(folder, "S%04d.DAT" % (s + 1)), "w", newline="") as f:
            for y in range(years):
                months = texts[12 * y:12 * y + 12] if long else [texts[y]] + ["0.0"] * 11
                f.write("%8d" % (1901 + y) + "".join("%9s" % m for m in months) + "\r\n")


def least_squares(t, x):
    """The least-squares a of the mean spacing, and the mean spacing."""
    y = x - x.mean()
    n = len(y)
    spacing = (t[-1] - t[0]) / (n - 1)
    lengths, which = np.unique(np.diff(t) / spacing, return_inverse=True)
    prev, this = y[:-1], y[1:]

    def squares(a):
        a = np.asarray(a)[:, None]
        c = (np.sign(a) * np.abs(a) ** lengths[None, :])[:, which]
        return ((this[None, :] - c * prev[None, :]) ** 2).sum(axis=1)

    grid = np.linspace(-K_MAX, K_MAX, 2001)
    for _ in range(4):
        best = grid[np.argmin(squares(grid))]
        step = grid[1] - grid[0]
        grid = np.clip(np.linspace(best - 2 * step, best + 2 * step, 101), -K_MAX, K_MAX)
    return grid[np.argmin(squares(grid))], spacing


def corrected(a, n):
    return min(max((n * a + 1) / (n - 3), 0.0), K_MAX)


def background(t, tau, band, ndata):
    """Per band its ratio to white noise, the background and the basis sizes."""
    n = len(t)
    sigma = np.exp(-np.abs(t[:, None] - t[None, :]) / tau) if tau > 0 else np.eye(n)

    def level(f):
        a = 2 * np.pi * f * (t - t[0])
        q, r = np.linalg.qr(np.column_stack([np.ones(n), np.cos(a), np.sin(a)]))
        keep = [j for j in (1, 2) if abs(r[j, j]) > 1e-6 * math.sqrt(n)]
        if not keep:
            return math.nan
        basis = q[:, keep]
        return 2 / len(keep) * np.trace(basis.T @ sigma @ basis)

    fourier = [level(j / ndata) for j in range(1, ndata // 2 + 1)]
    mean = np.nanmean(fourier)
    return np.array([level(b / ndata) / mean for b in band])


def check_configuration(binary, rng, n, rho, gap, long, work):
    """Runs one configuration; returns a list of failures."""
    failures = []
    series, kept = [], []
    for _ in range(STATIONS):
        x = 10 * simulate(rng, n, rho)
        missing = rng.random(n) < gap
        texts = ["9999.9" if m else "%.4f" % v for v, m in zip(x, missing)]
        series.append(texts)
        kept.append(~missing)
    folder = tempfile.mkdtemp(dir=work)
    write_run(folder, series, long)
    run = subprocess.run([binary, "--red-noise", "--csv", "--summary", "s.csv", "TARVEN.NL"],
                         cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    if run.returncode != 0:
        return ["the run failed: " + run.stderr.decode(errors="replace")[-500:]]
    with open(os.path.join(folder, "s.csv"), newline="") as f:
        rows = list(csv.DictReader(f))
    times = np.arange(n, dtype=float) + 1901  # TIME of entry i in either layout
    estimates = []
    worst = 0.0
    for s, row in enumerate(rows):
        t = times[kept[s]]
        x = np.array([np.float32(v) for v, k in zip(series[s], kept[s]) if k], dtype=float)
        a, spacing = least_squares(t, x)
        want = corrected(a, len(x))
        tau = float(row["ar1_tau"])
        got = math.exp(-spacing / tau) if tau > 0 else 0.0
        worst = max(worst, abs(got - want))
        if abs(got - want) > 2e-6:
            failures.append("station %d: corrected a %.9f, numpy %.9f" % (s + 1, got, want))
        rho_hat = float(row["ar1_rho"])
        if abs(rho_hat - (math.exp(-1 / tau) if tau > 0 else 0.0)) > 1e-12:
            failures.append("station %d: ar1_rho %s is not exp(-1 / ar1_tau)" % (s + 1, rho_hat))
        estimates.append(rho_hat)

        if s < BAND_CHECKS:
            with open(os.path.join(folder, "P01%05d.csv" % (s + 1)), newline="") as f:
                table = list(csv.DictReader(f))
            band = np.array([float(np.float32(r["band"])) for r in table])
            ratio = background(t, tau, band, n)
            nsel = len(x)
            for r, k in zip(table, ratio):
                R = float(np.float32(r["r_square"]))
                u = R / (1 - R)
                p = (1 + u / k) ** (-(nsel - 3) / 2)
                bg = float(r["ar1_background"])
                pv = float(r["ar1_p_value"])
                if abs(bg - k / (n // 2)) > 1e-9 * abs(bg):
                    failures.append("station %d band %s: ar1_background %s, numpy %r"
                                    % (s + 1, r["band"], r["ar1_background"], k / (n // 2)))
                if abs(pv - p) > 1e-9 * p + 1e-15:
                    failures.append("station %d band %s: ar1_p_value %s, numpy %r"
                                    % (s + 1, r["band"], r["ar1_p_value"], p))
    e = np.array(estimates)
    mean, sd = e.mean(), e.std(ddof=1)
    se = sd / math.sqrt(len(e))
    nsel = np.mean([k.sum() for k in kept])
    theory = math.sqrt((1 - rho * rho) / nsel) * nsel / (nsel - 3)
    print("n=%d rho=%.2f missing=%.0f%%: mean %.4f (%+.4f, se %.4f), spread %.4f (%.2f of %.4f),"
          " largest difference from numpy %.1e" % (n, rho, 100 * gap, mean, mean - rho, se, sd,
                                                    sd / theory, theory, worst))
    if abs(mean - rho) > 3.5 * se:
        failures.append("n=%d rho=%.2f: mean estimate %.4f is %.1f standard errors off"
                        % (n, rho, mean, abs(mean - rho) / se))
    if not 0.85 <= sd / theory <= 1.25:
        failures.append("n=%d rho=%.2f: spread %.4f is %.2f times %.4f"
                        % (n, rho, sd, sd / theory, theory))
    return failures


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    rng = np.random.default_rng(20240607)
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for n, rho, gap, long in CONFIGURATIONS:
            failures += check_configuration(binary, rng, n, rho, gap, long, work)
    for f in failures[:20]:
        print("FAIL:", f)
    if failures:
        print("%d failures" % len(failures))
        return 1
    print("red-noise check: every estimate, background and p-value agrees")
    return 0


if __name__ == "__main__":
    sys.exit(main())
