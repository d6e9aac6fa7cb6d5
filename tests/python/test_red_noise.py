"""tarven.red_noise against runs of the built program: the band table's
(--csv) and the summary's red-noise columns of every shipped example
station, with --red-noise and with --monte-carlo, bit for bit; the white-
noise case, series without persistence, bad arguments, calls from
several threads at once, and Ctrl-C while the surrogates run."""
import concurrent.futures
import os
import shutil
import signal
import subprocess
import sys

import numpy as np
import pandas as pd
import pytest

import tarven
from conftest import EXAMPLES, children_of, series, settings, stations
from tarven._reports import float32_from_text

LETTER = {1: "T", 2: "R"}
FLOAT32_COLUMNS = ("band", "frequency", "period", "r_square", "amplitude", "phase", "f_ratio")
DOUBLE_COLUMNS = ("f_p_value", "ar1_background", "ar1_p_value", "mc_p_value", "mc_level_95",
                  "mc_level_99")
SUMMARY_COLUMNS = ("ar1_rho", "ar1_tau", "ar1_p_value", "mc_max_p_value", "mc_max_period")

# The runs compared: options, and the same as red_noise's arguments.
RUNS = {
    "red_noise": (["--red-noise"], dict(monte_carlo=0)),
    "monte_carlo": (["--monte-carlo", "200", "--seed", "7"], dict(monte_carlo=200, seed=7)),
}


def same(a, b):
    """Equal bit for bit as numbers of one type, NaN equal to NaN."""
    a, b = np.asarray(a), np.asarray(b)
    return a.dtype == b.dtype and np.array_equal(a, b, equal_nan=True)


@pytest.mark.parametrize("kind", RUNS)
@pytest.mark.parametrize("example", ["temperature", "precipitation", "all_months"])
def test_example_stations_are_the_run(tmp_path, tarven_bin, example, kind):
    options, arguments = RUNS[kind]
    folder = tmp_path / example
    shutil.copytree(EXAMPLES / example, folder, ignore=shutil.ignore_patterns("expected"))
    subprocess.run([tarven_bin, *options, "--csv", "--summary", "summary.csv", "TARVEN.NL"],
                   cwd=folder, check=True, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    p = settings(folder)
    summary = tarven.read_summary(folder / "summary.csv")
    checked = 0
    for (number, first, last), datafile in zip(stations(folder, p), p["FILDAT"]):
        values, times = series(folder, p, first, last, datafile)
        r = tarven.red_noise(values, times, nyears=p["NYEARS"], first_band=p["IBDBEG"],
                             last_band=p["IBDEND"], subdivisions=p["IBDINT"],
                             station=(p["IVAR"], number, p["MONTH"]), **arguments)
        name = "%s%02d%05d.csv" % (LETTER[p["IVAR"]], p["MONTH"], number % 100000)
        table = pd.read_csv(folder / name, dtype=str, keep_default_na=False)
        shown = [c for c in table.columns if c != "peak"]
        assert shown == list(r.columns)
        assert len(table) == len(r)
        for column in FLOAT32_COLUMNS:
            assert same(float32_from_text(table[column]), r[column].to_numpy()), column
        for column in set(DOUBLE_COLUMNS) & set(shown):
            assert same([float(v) for v in table[column]], r[column].to_numpy()), column

        at = summary.index[summary.station == number][0]
        columns = [c for c in SUMMARY_COLUMNS if c in summary.columns]
        assert columns == list(SUMMARY_COLUMNS[:5 if arguments["monte_carlo"] else 3])
        for column in columns:
            assert same(summary[column][at], r.attrs[column]), column
        # Monte Carlo columns that say something: not all 0 or all 1.
        if arguments["monte_carlo"]:
            assert 0 < r.mc_p_value.mean() < 1 and 0 <= r.attrs["mc_max_p_value"] <= 1
        checked += 1
    assert checked == p["NSTA"]


def alternating(n, seed=1):
    """A series with strongly negative lag-one correlation: no persistence."""
    rng = np.random.default_rng(seed)
    return (-1.0) ** np.arange(n) + 0.3 * rng.standard_normal(n)


def test_without_persistence_the_background_is_white_noise():
    """A persistence time of 0: the background is 1 / M at every band and
    ar1_p_value is the F-test's f_p_value to the last bit."""
    r = tarven.red_noise(alternating(80))
    assert r.attrs["ar1_tau"] == 0 and r.attrs["ar1_rho"] == 0
    np.testing.assert_allclose(r.ar1_background, 1 / 40, rtol=1e-12)
    assert same(r.ar1_p_value, r.f_p_value)
    top = r.r_square.idxmax()
    assert r.attrs["ar1_p_value"] == r.f_p_value[top]


def test_red_noise_background_falls_with_frequency():
    """An AR(1) series of lag-one correlation 0.8 without gaps: the fitted
    rho is near it and the background follows the AR(1) spectrum
    (1 - rho^2) / (1 - 2 rho cos(2 pi f) + rho^2), scaled to a mean of 1 / M
    over the Fourier bands."""
    rng = np.random.default_rng(11)
    x = np.zeros(400)
    for i in range(1, 400):
        x[i] = 0.8 * x[i - 1] + rng.standard_normal()
    r = tarven.red_noise(x)
    rho = r.attrs["ar1_rho"]
    assert abs(rho - 0.8) < 0.05
    assert r.attrs["ar1_tau"] == pytest.approx(-1 / np.log(rho), rel=1e-9)
    f = r.frequency.to_numpy(np.float64)
    spectrum = (1 - rho**2) / (1 - 2 * rho * np.cos(2 * np.pi * f) + rho**2)
    expected = spectrum / spectrum.mean() / 200
    # The exact expectation at 400 times differs from the spectrum's shape
    # by a few percent at most, the Nyquist band (one term) aside.
    np.testing.assert_allclose(r.ar1_background[:-1], expected[:-1], rtol=0.05)
    assert r.ar1_background[0] > 20 * r.ar1_background[len(r) // 2]


def test_fewer_than_four_values_have_no_persistence():
    """Three values that are not missing (NaN, None and pandas' NA alike):
    a periodogram, but NaN for the persistence and all it gives."""
    values = pd.array([1.0, None, np.nan, pd.NA, 2.0, None, None, None, np.nan, 5.0],
                      dtype="Float64")
    r = tarven.red_noise(values, monte_carlo=10)
    assert r.attrs["selected"] == 3 and not r.r_square.isna().all()
    for name in ("ar1_rho", "ar1_tau", "ar1_p_value", "mc_max_p_value", "mc_max_period"):
        assert np.isnan(r.attrs[name]), name
    for name in ("ar1_background", "ar1_p_value", "mc_p_value", "mc_level_95", "mc_level_99"):
        assert r[name].isna().all(), name


def test_seed_and_station_pick_the_surrogates():
    x = np.cumsum(np.random.default_rng(5).standard_normal(60))
    base = tarven.red_noise(x, monte_carlo=40, seed=3, station=(1, 6260, 1))
    assert tarven.red_noise(x, monte_carlo=40, seed=3, station=(1, 6260, 1)).equals(base)
    assert "mc_p_value" not in tarven.red_noise(x).columns
    for changed in (dict(seed=4, station=(1, 6260, 1)), dict(seed=3, station=(1, 6260, 2)),
                    dict(seed=3)):
        other = tarven.red_noise(x, monte_carlo=40, **changed)
        assert other.ar1_p_value.equals(base.ar1_p_value)
        assert not other.mc_level_95.equals(base.mc_level_95), changed
    top = tarven.red_noise(x, monte_carlo=5, seed=2**64 - 1)
    assert top.attrs["seed"] == 2**64 - 1 and top.mc_p_value.notna().all()


BAD = [
    (dict(monte_carlo=-1), ValueError, "monte_carlo is -1"),
    (dict(monte_carlo=1_000_001), ValueError, "at most 1000000 surrogates"),
    (dict(monte_carlo=2.5), TypeError, "monte_carlo must be a whole number"),
    (dict(seed=-1), ValueError, "seed is -1: it must lie within 0 to 2^64-1"),
    (dict(seed=2**64), ValueError, "seed is 18446744073709551616"),
    (dict(seed=True), TypeError, "seed must be a whole number"),
    (dict(station=(1, 6260)), ValueError, "station must be a triple"),
    (dict(station=(1, 2.5, 1)), TypeError, "station's number must be a whole number"),
    (dict(nyears=0), ValueError, "NQ OR NYEARS =0"),
    (dict(monte_carlo=1_000_000, subdivisions=25), RuntimeError,
     "^cannot hold the Monte Carlo surrogates: 1000000 surrogates of 1250 frequencies take more than 4 GiB; ask for fewer"),
]


@pytest.mark.parametrize("arguments, error, message", BAD, ids=[str(a) for a, _, _ in BAD])
def test_bad_arguments(arguments, error, message):
    with pytest.raises(error, match=message.replace("2^", r"2\^")):
        tarven.red_noise(alternating(100), **arguments)


@pytest.mark.parametrize("values, message", [
    (np.full(50, 3.0), "VARIANCE TOO SMALL"),
    (np.full(50, np.nan), "GETMN: NO DATA VALUES"),
    (np.r_[1.0, np.inf, 2.0], "value 1 is inf"),
    (np.arange(1500.0), r"pass large=True"),
])
def test_bad_series(values, message):
    with pytest.raises(ValueError, match=message):
        tarven.red_noise(values, monte_carlo=10)


def test_threads_and_concurrent_calls_give_the_same():
    """The surrogates' worker processes started from calls on several
    Python threads at once, while periodograms run on others, and with
    any thread count: the numbers of one call alone."""
    rng = np.random.default_rng(2)
    xs = [np.cumsum(rng.standard_normal(120)) for _ in range(6)]
    alone = [tarven.red_noise(x, monte_carlo=100, threads=1) for x in xs]
    for x, want in zip(xs, alone):
        assert tarven.red_noise(x, monte_carlo=100, threads=4).equals(want)
    with concurrent.futures.ThreadPoolExecutor(8) as pool:
        spectra = [pool.submit(tarven.periodogram, x, subdivisions=8) for x in xs]
        tested = [pool.submit(tarven.red_noise, x, monte_carlo=100) for x in xs]
        for future, want in zip(tested, alone):
            assert future.result().equals(want)
        for future, x in zip(spectra, xs):
            assert future.result().equals(tarven.periodogram(x, subdivisions=8))


# A call of many surrogates (about a minute's work on two cores) in a
# Python of its own, which says when the call starts, how many worker
# processes run when its SIGINT handler runs, and how the call ends; then
# it waits for its standard input.
INTERRUPTED_CALL = """
import os, signal, sys
import numpy as np
import tarven
from conftest import children_of

def interrupted(number, frame):
    print("workers at the interrupt:", len(children_of(os.getpid())), flush=True)
    raise KeyboardInterrupt

signal.signal(signal.SIGINT, interrupted)
x = np.cumsum(np.random.default_rng(4).standard_normal(1200))
print("calling", flush=True)
try:
    tarven.red_noise(x, last_band=20, monte_carlo=100_000, threads=2)
    print("returned", flush=True)
except KeyboardInterrupt:
    print("KeyboardInterrupt", flush=True)
sys.stdin.read()
"""


def test_ctrl_c_stops_the_surrogates():
    """SIGINT while the surrogates' worker processes run: Python's handler
    runs while they still run (not after the call has waited for them all),
    the call raises KeyboardInterrupt, and every worker is ended and
    reaped."""
    call = subprocess.Popen([sys.executable, "-c", INTERRUPTED_CALL], stdin=subprocess.PIPE,
                            stdout=subprocess.PIPE, text=True, cwd=os.path.dirname(__file__))
    try:
        assert call.stdout.readline() == "calling\n"
        while not children_of(call.pid):
            assert call.poll() is None, "the call ended before a worker process was seen"
        os.kill(call.pid, signal.SIGINT)
        seen = call.stdout.readline()
        assert seen.startswith("workers at the interrupt:") and int(seen.split(":")[1]) >= 1, seen
        assert call.stdout.readline() == "KeyboardInterrupt\n"
        assert children_of(call.pid) == []
        call.stdin.close()
        assert call.wait() == 0
    finally:
        call.kill()
        call.wait()
