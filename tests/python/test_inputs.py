"""periodogram's inputs: missing values, the kinds of series it takes, the
limits and large=True, and bad input as Python exceptions with the
program's messages."""
import numpy as np
import pandas as pd
import pytest

import tarven

RNG = np.random.default_rng(7)
T = np.arange(1931.0, 1991.0)
X = 3 * np.cos(2 * np.pi * T / 5.2) + RNG.normal(size=60)
SPECTRUM = ["r_square", "amplitude", "phase", "f_ratio", "f_p_value"]


def test_a_missing_value_takes_no_part_in_the_fit():
    """A NaN value leaves the fit as if the entry were not there: with the
    base period and the times kept, the same bits for every band; only the
    entry count (and BAND = entries x frequency) changes."""
    holes = X.copy()
    holes[[3, 17, 40]] = np.nan
    kept = ~np.isnan(holes)
    with_nan = tarven.periodogram(holes, T, nyears=60, subdivisions=2)
    without = tarven.periodogram(X[kept], T[kept], nyears=60, subdivisions=2)
    for name in SPECTRUM + ["frequency", "period"]:
        assert np.array_equal(with_nan[name], without[name]), name
    assert with_nan.attrs["selected"] == without.attrs["selected"] == 57
    assert (with_nan.attrs["entries"], without.attrs["entries"]) == (60, 57)
    assert with_nan.attrs["mean"] == without.attrs["mean"]
    assert with_nan.attrs["sd"] == without.attrs["sd"]


def test_missing_markers_and_series_kinds():
    """None and pandas' NA are NaN; a pandas Series, a list and float32 or
    float64 arrays (rounded once to 32 bits) give the same result."""
    holes = X.copy()
    holes[5] = np.nan
    want = tarven.periodogram(holes, T)
    as_list = [None if np.isnan(v) else float(v) for v in holes]
    nullable = pd.Series(holes, dtype="Float64")
    nullable[5] = pd.NA
    for series in (as_list, nullable, pd.Series(holes), holes.astype(np.float32)):
        got = tarven.periodogram(series, pd.Series(T))
        for name in SPECTRUM:
            assert np.array_equal(got[name], want[name]), (type(series), name)


def test_default_times_and_phase_origins():
    base = tarven.periodogram(X)
    shifted = tarven.periodogram(X, T)
    assert base.attrs["fiducial_point"] == 0 and shifted.attrs["fiducial_point"] == 1931
    # Times counted from the first one: the same fit, phases and all.
    for name in SPECTRUM:
        assert np.array_equal(base[name], shifted[name]), name
    assert np.array_equal(shifted.phase, tarven.periodogram(X, T, phase_origin=1931).phase)
    other = tarven.periodogram(X, T, phase_origin=(1900.0, 0.5))
    assert other.attrs["phase_offset"] == np.float32(0.5)
    assert not np.array_equal(other.phase, shifted.phase)
    # The explained share does not depend on the origin (up to the 32-bit
    # sums' rounding).
    assert np.allclose(other.r_square, shifted.r_square, rtol=0, atol=1e-5)


def test_thread_counts_agree():
    x = RNG.normal(size=1200)
    one = tarven.periodogram(x, subdivisions=4, threads=1)
    for threads in (3, None):
        other = tarven.periodogram(x, subdivisions=4, threads=threads)
        for name in SPECTRUM:
            assert np.array_equal(one[name], other[name]), (threads, name)


@pytest.mark.parametrize("values, kwargs", [
    (np.arange(1201.0) % 7, {}),                  # 1201 values
    (np.arange(1200.0) % 7, {"subdivisions": 21}),  # 600 x 21 = 12600 frequencies
])
def test_large_lifts_the_limits(values, kwargs):
    with pytest.raises(ValueError, match="MORE THAN 1200 VALUES|MORE THAN 12000 FREQUENCIES"):
        tarven.periodogram(values, **kwargs)
    spectrum = tarven.periodogram(values, large=True, **kwargs)
    assert len(spectrum) == (600 if len(values) == 1201 else 12600)


BAD = [
    ({"nyears": 0}, ValueError, r"NQ OR NYEARS =0"),
    ({"subdivisions": 0}, ValueError, r"at least 1 \(IBINT MUST BE > 0\)"),
    ({"first_band": -1}, ValueError, r"first_band is -1"),
    ({"first_band": 10, "last_band": 5}, ValueError, r"last_band 5 is below first_band 10"),
    ({"last_band": -3}, ValueError, r"last_band is -3"),
    ({"first_band": 1.5}, TypeError, r"first_band must be a whole number"),
    ({"nyears": True}, TypeError, r"nyears must be a whole number"),
    ({"threads": 0}, ValueError, r"threads is 0"),
    ({"large": "yes"}, TypeError, r"large must be True or False"),
    ({"phase_origin": (1.0, 2.0, 3.0)}, ValueError, r"phase_origin must be"),
    ({"phase_origin": float("inf")}, ValueError, r"not finite"),
    ({"times": T[:-1]}, ValueError, r"one time per value"),
    ({"times": pd.date_range("1931", periods=60, freq="YS")}, TypeError, r"holds dates"),
]


@pytest.mark.parametrize("kwargs, error, message", BAD)
def test_bad_settings(kwargs, error, message):
    with pytest.raises(error, match=message):
        tarven.periodogram(X, **({"times": T} | kwargs))


def with_value(i, v):
    x = X.copy()
    x[i] = v
    return x


@pytest.mark.parametrize("values, times, message", [
    (with_value(4, np.inf), T, r"value 4 is inf: a value must be finite"),
    (with_value(9, 1e39), T, r"value 9 is inf"),
    (with_value(2, 99999.0), T, r"value 2 is 99999, at or above 99999"),
    (X, with_value(6, np.nan) + 0 * X, r"time 6 is nan"),
    (np.full(60, np.nan), T, r"fewer than two values are not missing \(0 of 60\).*NO DATA VALUES"),
    (with_value(slice(1, None), np.nan), T, r"\(1 of 60\).*LESS THAN 2 VALUES"),
    (np.full(60, 12.5), T, r"standard deviation 0 is at most 1.0E-5.*VARIANCE TOO SMALL"),
    (X.reshape(6, 10), None, r"one-dimensional"),
    ([], None, r"holds no values"),
])
def test_bad_series(values, times, message):
    with pytest.raises(ValueError, match=message):
        tarven.periodogram(values, times)


def test_phase_offset():
    """PHSPC: from 0 January 1900 to 16 January 1901 is 365 + 16 days."""
    assert tarven.phase_offset(1, 1901) == np.float32(381 / 365.25)
    assert tarven.phase_offset(1, 1901, in_months=True) == np.float32(381 / 365.25 * 12)
    with pytest.raises(ValueError, match="MONTH NOT IN 1-12"):
        tarven.phase_offset(13, 1901)


@pytest.mark.parametrize("detrend, anomalies", [("linear", False), ("quadratic", True),
                                                (None, True)])
def test_prepared_series_is_numpys(detrend, anomalies):
    """detrend= and anomalies= give the periodogram of the series less its
    monthly means and polynomial (both in one fit when both are given),
    fitted independently with numpy here."""
    rng = np.random.default_rng(11)
    k = np.arange(480, dtype=np.float64)
    x = (300 + 0.1 * k + 2e-4 * k ** 2 + 3 * np.cos(2 * np.pi * k / 12) + rng.normal(0, 1, k.size)
         ).astype(np.float32).astype(np.float64)
    x[rng.random(k.size) < 0.1] = np.nan
    y, ok = x.copy(), ~np.isnan(x)
    if anomalies and not detrend:
        for m in range(12):
            sel = ok & (k % 12 == m)
            y[sel] -= y[sel].mean()
    if detrend:
        u = k[ok] - (k[ok].min() + k[ok].max()) / 2
        basis = np.vander(u / ((k[ok].max() - k[ok].min()) / 2), 3 if detrend == "quadratic" else 2)
        if anomalies:  # the constant goes to the calendar months' columns
            basis = np.column_stack([basis[:, :-1], k[ok, None] % 12 == np.arange(12)])
        y[ok] -= basis @ np.linalg.lstsq(basis, y[ok], rcond=None)[0]
    got = tarven.periodogram(x, k, detrend=detrend, anomalies=anomalies)
    want = tarven.periodogram(y, k)
    np.testing.assert_allclose(got.r_square, want.r_square, atol=2e-4)
    assert got.attrs["prepared"] == "+".join((["anomalies"] if anomalies else [])
                                             + ([detrend] if detrend else []))
    assert 0 < got.attrs["removed_share"] < 1
    assert "prepared" not in tarven.periodogram(x, k).attrs
    with pytest.raises(ValueError, match="detrend must be"):
        tarven.periodogram(x, k, detrend="cubic")
