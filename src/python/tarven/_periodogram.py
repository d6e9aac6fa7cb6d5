"""The periodogram of one series, and the settings shared with the grid."""
import operator
import sys

import numpy as np

from . import _core

#: The columns of a periodogram, in the order of the program's band table.
COLUMNS = ("band", "frequency", "period", "r_square", "amplitude", "phase", "f_ratio",
           "f_p_value")

_INT32 = (-2**31, 2**31 - 1)


def _integer(name, value):
    """A whole-number argument as an int (a bool is refused)."""
    if isinstance(value, (bool, np.bool_)):
        raise TypeError(f"{name} must be a whole number, not {value!r}")
    try:
        return operator.index(value)
    except TypeError:
        raise TypeError(f"{name} must be a whole number, not {value!r}") from None


def _whole(name, value, low=_INT32[0]):
    """A whole-number argument as an int within the program's 32-bit range."""
    number = _integer(name, value)
    if not low <= number <= _INT32[1]:
        raise ValueError(f"{name} is {number}: it must lie within {low} to {_INT32[1]}")
    return number


def float32_series(name, data):
    """An array-like as float32 (None and pandas' NA as NaN), not rounded twice."""
    if hasattr(data, "dtype") and np.issubdtype(np.asarray(data).dtype, np.datetime64):
        raise TypeError(f"{name} holds dates: give the times as numbers in the time unit "
                        f"of the frequencies, for example da.time.dt.year or month counts")
    pd = sys.modules.get("pandas")
    if pd is not None and isinstance(data, (pd.Series, pd.Index,
                                            pd.api.extensions.ExtensionArray)):
        data = data.to_numpy(dtype="float64", na_value=np.nan)
    array = np.asarray(data)
    if array.dtype != np.float32:
        if array.dtype.kind not in "biuf" and array.dtype != object:
            raise TypeError(f"{name} must hold numbers, not {array.dtype}")
        with np.errstate(over="ignore", invalid="ignore"):
            array = np.asarray(array, dtype=np.float64).astype(np.float32)
    return np.ascontiguousarray(array)


def time_axis(times, n):
    """The times of a series of n entries: 0, 1, 2, ... when None."""
    if times is None:
        return np.arange(n, dtype=np.float32)
    axis = float32_series("times", times)
    if axis.ndim != 1 or axis.shape[0] != n:
        raise ValueError(f"times must be one-dimensional with one time per value "
                         f"({n}), not of shape {axis.shape}")
    return axis


def settings(times, nyears, first_band, last_band, subdivisions, phase_origin, threads, large,
             detrend=None, anomalies=False):
    """The program's settings of a call, as the compiled part takes them."""
    if detrend not in (None, "linear", "quadratic"):
        raise ValueError(f"detrend must be None, 'linear' or 'quadratic', not {detrend!r}")
    if not isinstance(anomalies, (bool, np.bool_)):
        raise TypeError(f"anomalies must be True or False, not {anomalies!r}")
    nyears = _whole("nyears", nyears)
    first_band = _whole("first_band", first_band)
    last_band = -1 if last_band is None else _whole("last_band", last_band, low=0)
    subdivisions = _whole("subdivisions", subdivisions)
    threads = 0 if threads is None else _whole("threads", threads, low=1)
    if not isinstance(large, (bool, np.bool_)):
        raise TypeError(f"large must be True or False, not {large!r}")
    if phase_origin is None:
        tref, fac = (float(times[0]) if len(times) else 0.0), 0.0
    elif isinstance(phase_origin, (tuple, list)):
        if len(phase_origin) != 2:
            raise ValueError("phase_origin must be a time or a pair (time, offset)")
        tref, fac = (float(v) for v in phase_origin)
    else:
        tref, fac = float(phase_origin), 0.0
    return (nyears, first_band, last_band, subdivisions, float(np.float32(tref)),
            float(np.float32(fac)), threads, bool(large), detrend or "none", bool(anomalies))


def periodogram(values, times=None, *, nyears=-1, first_band=0, last_band=None,
                subdivisions=1, phase_origin=None, threads=None, large=False, detrend=None,
                anomalies=False):
    """The exact harmonic periodogram of one series, as the program reports it.

    At every frequency of the band grid one cosine wave (a mean, a cosine
    and a sine term) is fitted to the values by least squares, with the
    program's own code and 32-bit arithmetic: the numbers are, bit for bit,
    those of the band table of a run's report (``tarven --csv`` writes them
    in full) for the same series and settings, with the frequency scale
    NS/NQ = 1.

    Parameters
    ----------
    values : array_like, one-dimensional
        The series; NaN (or None, or pandas' NA) marks a missing value,
        which takes no part in the fit. The values are rounded to 32-bit
        floats, as the program stores them; they must be finite (or NaN)
        and below 99999, the program's missing-value code.
    times : array_like, optional
        The time of each value, in the time unit of the frequencies (years,
        months...); 0, 1, 2, ... by default. Rounded to 32-bit floats.
    nyears : int, default -1
        NYEARS, the base period: the frequencies are k / nyears cycles per
        time unit. Not positive: the number of values (missing ones
        included), as ``NYEARS = -1`` in a run.
    first_band : int, default 0
        IBDBEG, the first band (band 0, frequency zero, is never fitted).
    last_band : int, optional
        IBDEND, the last band; None, or a band above it, means the Nyquist
        band, half the base period (the run lowers IBDEND so). A first band
        above the Nyquist band is lowered to it, as in a run.
    subdivisions : int, default 1
        IBDINT, the frequencies per band: band k gives the frequencies
        (k + j / subdivisions) / base period, j = 0 .. subdivisions - 1
        (the last band only its first). 1: the Fourier frequencies.
    phase_origin : float or (float, float), optional
        The fiducial point TREF of the phases, in time units, optionally
        with PHSPC's offset FAC: a phase p says that the wave is
        ``amplitude * cos(2 pi (f (t - TREF + FAC) + p))``. None: the first
        time, as a run with IPHASE = 0 does for a station whose series
        starts in its first year. A number: TREF itself with FAC = 0, as
        IPHASE = 2 with that TREF. IPHASE = 1 is
        ``(1900.0, phase_offset(MFIRST, NFIRST))`` (``in_months=True`` when
        ITIME is 1). From the Nyquist band on FAC is 0, as in a run.
    threads : int, optional
        The threads the frequencies are spread over, as ``TARVEN_THREADS``
        sets them for the program (without changing it): None takes
        ``TARVEN_THREADS``, or all cores when it is unset. The numbers are
        the same for every count. Python's other threads run meanwhile: the
        GIL is released while the periodogram runs.
    large : bool, default False
        Lift the limits of 1200 values and 12000 frequencies to 120000 and
        1000000, as ``tarven --large`` does.
    detrend : {None, "linear", "quadratic"}, default None
        Remove the least-squares polynomial in time over the values that
        are not missing (at their own times) first, as ``tarven --detrend``.
    anomalies : bool, default False
        Take the values as consecutive months (entries 12 apart are one
        calendar month, a missing month NaN, as a run's series of all
        months) and remove each calendar month's mean over the years, as
        ``tarven --anomalies``; with ``detrend`` both are fitted together.

    Returns
    -------
    pandas.DataFrame
        One row per frequency, in rising frequency:

        ========== ========= =================================================
        band       float32   BAND: the number of values times the frequency
        frequency  float32   FREQUENCY, cycles per time unit
        period     float32   PERIOD, 1 / frequency
        r_square   float32   R-SQUARE, the share of the variance explained
        amplitude  float32   AMPLITUDE, in the values' unit
        phase      float32   PHASE, in cycles, -0.5 to 0.5
        f_ratio    float32   F-RATIO, F with 2 and n - 3 degrees of freedom
        f_p_value  float64   the F-test p-value of the band chosen in advance,
                             (1 - R-square)^((n - 3) / 2), n the values used
        ========== ========= =================================================

        ``attrs`` holds ``entries`` (values, missing ones included; the
        report's NDATA), ``selected`` (values used), ``mean`` and ``sd``
        (the report's MEAN and SD), ``fisher_p_value`` (Fisher's exact
        p-value of the largest R-square for M = entries // 2 harmonics, as
        the run summary gives it), ``base_period``, ``fiducial_point`` and
        ``phase_offset``; with ``detrend`` or ``anomalies`` also ``prepared``
        (as the run summary names the preparation) and ``removed_share``
        (the share of the variance it removed), the mean and sd then those
        of the prepared values. The Nyquist band is a one-term fit: its f_ratio
        keeps the two-term value, as in the report.

    Raises
    ------
    ValueError
        For a setting the run stops at (``nyears=0``), a band grid without a
        frequency, more than 1200 values or 12000 frequencies without
        ``large=True``, a value that is infinite or not below 99999, a time
        that is not finite, fewer than two values that are not missing, or
        a standard deviation of at most 1.0E-5 (the run skips such a
        station: VARIANCE TOO SMALL).
    TypeError
        For an argument of the wrong kind (a band that is not a whole
        number, dates as times).

    See Also
    --------
    periodogram_grid : the same for every cell of an xarray.DataArray.
    fisher_limits : the report's significance limits for the R-squares.

    Examples
    --------
    >>> import numpy as np, tarven
    >>> t = np.arange(1901, 2001)
    >>> x = 2.0 * np.cos(2 * np.pi * t / 7.7) + np.sin(t)
    >>> p = tarven.periodogram(x, t, subdivisions=2)
    >>> p.loc[p.r_square.idxmax(), ["band", "period"]].round(2).tolist()
    [13.0, 7.69]
    """
    series, axis, args = series_call(values, times, nyears, first_band, last_band,
                                     subdivisions, phase_origin, threads, large, detrend,
                                     anomalies)
    return series_frame(_core.periodogram(series, axis, *args), COLUMNS, args)


def series_call(values, times, nyears, first_band, last_band, subdivisions, phase_origin,
                threads, large, detrend=None, anomalies=False):
    """One series' float32 values, its time axis and the call's settings, checked."""
    series = float32_series("values", values)
    if series.ndim != 1:
        raise ValueError(f"values must be one-dimensional, not of shape {series.shape}")
    axis = time_axis(times, series.shape[0])
    args = settings(axis, nyears, first_band, last_band, subdivisions, phase_origin, threads,
                    large, detrend, anomalies)
    return series, axis, args


def series_frame(result, names, args):
    """The columns names of a series' call as a DataFrame, the series' counts,
    mean, standard deviation, Fisher's p-value and settings in its attrs."""
    import pandas as pd
    frame = pd.DataFrame({name: result[name] for name in names})
    frame.attrs.update(
        entries=result["entries"], selected=result["selected"],
        mean=np.float32(result["mean"]), sd=np.float32(result["sd"]),
        fisher_p_value=result["fisher_p_value"], base_period=result["base_period"],
        fiducial_point=np.float32(args[4]), phase_offset=np.float32(args[5]))
    detrend, anomalies = args[8], args[9]
    if detrend != "none" or anomalies:
        names = (["anomalies"] if anomalies else []) + ([detrend] if detrend != "none" else [])
        frame.attrs.update(prepared="+".join(names), removed_share=result["removed_share"])
    return frame


def phase_offset(month, year, *, in_months=False):
    """The phase offset FAC of a run with IPHASE = 1 (the program's PHSPC).

    Parameters
    ----------
    month : int
        The month of the phase reference, MFIRST (1-12).
    year : int
        The station's first analysed year, NFIRST narrowed to the station's
        years.
    in_months : bool, default False
        ITIME = 1: the offset in months rather than years.

    Returns
    -------
    numpy.float32
        The time from 0 January 1900 to the middle of that month, in years
        of 365.25 days (or in months): with ``phase_origin=(1900.0, FAC)``
        the phases are those of the run.
    """
    return np.float32(_core.phase_offset(_whole("month", month), _whole("year", year),
                                         bool(in_months)))
