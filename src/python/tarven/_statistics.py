"""Fisher's limits and the p-values of the harmonic fit.

The spectrum's tests against white noise live here: Fisher's limits and
exact p-value of the largest R-square, the F-test of one band (the test
against red noise, which needs the series itself, is in _red_noise); and
the q-values of many stations' p-values.
"""
import numpy as np

from . import _core
from ._periodogram import _whole

#: The levels of Fisher's limits, in percent, in the report's order.
LEVELS = (99, 95, 90)


def fisher_limits(ndata):
    """Fisher's (1929) significance limits for the R-squares of a series.

    The numbers of the report's section ``FISHER(1929) SIGNIFICANCE LIMITS
    FOR HARMONIC R**2 VALUES``, as 32-bit floats, for M = ndata // 2
    harmonics.

    Parameters
    ----------
    ndata : int
        The number of values of the series, missing ones included (the
        report's NDATA; ``attrs["entries"]`` of a periodogram); at least 2.

    Returns
    -------
    dict
        ``a_posteriori``: ``{99: ..., 95: ..., 90: ...}``, the R-square that
        the largest of all bands must reach to be significant at that level,
        1 - (alpha / M)^(1 / (M - 1)); ``a_priori``: the same for one band
        chosen in advance, 1 - alpha^(1 / (M - 1)); ``white_noise``: the
        R-square one band carries on average for white noise, 1 / M.

    Examples
    --------
    >>> lim = fisher_limits(100)
    >>> round(float(lim["a_posteriori"][99]), 8), round(float(lim["white_noise"]), 8)
    (0.15955205, 0.02)
    """
    posterior, prior, noise = _core.fisher_limits(_whole("ndata", ndata))
    return {
        "a_posteriori": {level: np.float32(v) for level, v in zip(LEVELS, posterior)},
        "a_priori": {level: np.float32(v) for level, v in zip(LEVELS, prior)},
        "white_noise": np.float32(noise),
    }


def _r_squares(r_square):
    """R-squares as the 32-bit values the program holds."""
    with np.errstate(over="ignore", invalid="ignore"):
        return np.asarray(r_square, dtype=np.float64).astype(np.float32)


def _counts(name, counts, low):
    """Whole-number counts, each at least low."""
    array = np.asarray(counts)
    if array.dtype.kind not in "iu":
        raise TypeError(f"{name} must be whole numbers, not {array.dtype}")
    if array.size and array.min() < low:
        raise ValueError(f"{name} must be at least {low}, not {array.min()}")
    if array.size and array.max() > 2**31 - 1:
        raise ValueError(f"{name} must be at most {2**31 - 1}")
    return array.astype(np.int32)


def fisher_p_value(r_square, m):
    """Fisher's exact p-value of the largest of m harmonic R-squares.

    The chance that white noise gives some band of the m Fourier
    frequencies an R-square at least this large,
    P(g > x) = sum over j = 1 .. floor(1/x) of (-1)^(j-1) C(m, j) (1 - j x)^(m - 1),
    as the run summary's ``fisher_p_value``: the number to read when the
    band was found by looking at the whole spectrum. Absolute error at most
    1e-12, relative error at most 1e-9 below 1e-3.

    Parameters
    ----------
    r_square : float or array_like
        The largest R-square, taken as the 32-bit value the program holds;
        NaN gives NaN.
    m : int or array_like of int
        The number of harmonics, ndata // 2; at least 2. Broadcast against
        ``r_square``.

    Returns
    -------
    float or numpy.ndarray
        1 for r_square <= 1/m, 0 for r_square >= 1.

    Examples
    --------
    >>> round(fisher_p_value(0.19664, 50), 6)
    0.001095
    """
    return _core.fisher_p_value(_r_squares(r_square), _counts("m", m, 2))


def f_p_value(r_square, nsel):
    """The F-test p-value of one band chosen in advance.

    P(F > f) for F with 2 and nsel - 3 degrees of freedom at the band's
    F-ratio, that is (1 - r_square)^((nsel - 3) / 2), as the band table's
    and the run summary's ``f_p_value``. For the band of the largest
    R-square it overstates the significance: see :func:`fisher_p_value`.

    Parameters
    ----------
    r_square : float or array_like
        The band's R-square, taken as the 32-bit value the program holds;
        NaN gives NaN.
    nsel : int or array_like of int
        The number of values used (not missing); at least 4. Broadcast
        against ``r_square``.

    Returns
    -------
    float or numpy.ndarray
        1 for r_square <= 0, 0 for r_square >= 1.

    Examples
    --------
    >>> round(f_p_value(0.19664, 97), 6)
    3.4e-05
    """
    return _core.f_p_value(_r_squares(r_square), _counts("nsel", nsel, 4))


def q_values(p_values):
    """The Benjamini-Hochberg q-values of an array of p-values.

    With the m p-values that are not NaN ranked rising, the q-value of
    rank i is the smallest over the ranks j >= i of m p_(j) / j, at most
    1: the stations whose q-value is at most ``a`` are the discoveries at
    the false discovery rate ``a`` (Benjamini and Hochberg 1995), the
    share of false ones among them expected at most ``a``. The numbers are
    those of ``tarven --fdr``'s q-value columns, for the same p-values.

    Parameters
    ----------
    p_values : array_like of float
        One p-value per station (for a station of several months its
        p-value with the months combined, as the summary's
        ``*_station_p_value``); NaN for none, which keeps NaN and does not
        count in m.

    Returns
    -------
    numpy.ndarray
        float64, of the shape of ``p_values``.

    Examples
    --------
    >>> q_values([0.01, 0.04, float("nan"), 0.03, 0.5]).round(3).tolist()
    [0.04, 0.053, nan, 0.053, 0.5]
    """
    array = np.asarray(p_values, dtype=np.float64)
    return np.asarray(_core.q_values(array.ravel().tolist()), dtype=np.float64).reshape(array.shape)
