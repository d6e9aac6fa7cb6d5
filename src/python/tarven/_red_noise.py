"""The test of one series against red noise (AR(1) noise)."""

import numpy as np

from . import _core
from ._periodogram import COLUMNS, _integer, _whole, series_call, series_frame

#: The red-noise columns of the band table, in the order of the program's.
AR1_COLUMNS = ("ar1_background", "ar1_p_value")
MONTE_CARLO_COLUMNS = ("mc_p_value", "mc_level_95", "mc_level_99")


def _surrogates(monte_carlo, seed, station):
    """The surrogate count, the seed and the numbers that pick the streams."""
    count = _whole("monte_carlo", monte_carlo, low=0)
    if count > _core.most_surrogates:
        raise ValueError(f"monte_carlo is {count}: at most {_core.most_surrogates} surrogates, "
                         f"as tarven --monte-carlo takes")
    seed = _integer("seed", seed)
    if not 0 <= seed <= 2**64 - 1:
        raise ValueError(f"seed is {seed}: it must lie within 0 to 2^64-1, as tarven --seed "
                         f"takes")
    if station is None:
        station = (0, 0, 0)
    if not isinstance(station, (tuple, list)) or len(station) != 3:
        raise ValueError(f"station must be a triple (variable, number, month), not {station!r}")
    variable, number, month = (_whole(name, v) for name, v in
                               zip(("station's variable", "station's number",
                                    "station's month"), station))
    return count, seed, variable, number, month


def red_noise(values, times=None, *, nyears=-1, first_band=0, last_band=None, subdivisions=1,
              phase_origin=None, monte_carlo=0, seed=_core.default_seed, station=None,
              threads=None, large=False, detrend=None, anomalies=False):
    """The periodogram of one series tested against red noise, as the program does.

    The series' periodogram (as :func:`periodogram` gives it) with the
    columns that ``tarven --red-noise --csv`` adds to the band table and
    the values that it adds to the run summary (``--summary``): the
    persistence of the series as an AR(1) process fitted at its own times
    (its gaps included), the R-square that such red noise gives each band
    on average, the chance that it gives a band the R-square the series
    has, and with ``monte_carlo=N`` (``tarven --monte-carlo N``) the levels
    of N AR(1) surrogates of the series run through the same periodogram.
    The numbers are, bit for bit, those of a run for the same series and
    settings with the frequency scale NS/NQ = 1.

    Parameters
    ----------
    values, times, nyears, first_band, last_band, subdivisions, phase_origin, large
        As for :func:`periodogram`.
    detrend, anomalies
        As for :func:`periodogram`: the persistence, the background and the
        surrogates are those of the prepared series, as in a run with
        ``--detrend`` and ``--anomalies``.
    monte_carlo : int, default 0
        The number of AR(1) surrogates, 0 (none: no Monte Carlo columns) to
        1,000,000, as ``tarven --monte-carlo N``. Each has the series'
        persistence, standard deviation, times and missing values.
    seed : int, default 1
        The seed of the surrogates' random streams, 0 to 2^64-1, as
        ``tarven --seed S``.
    station : (int, int, int), optional
        The variable IVAR, station number and MONTH of the run that the
        streams also depend on; (0, 0, 0) by default. Give a station's to
        get its run's Monte Carlo numbers: surrogate k of a station draws
        from a stream of the seed, these three and k.
    threads : int, optional
        As for :func:`periodogram`; with ``monte_carlo`` also the most
        worker processes the surrogates are spread over (each runs its
        periodograms on one thread). The numbers are the same for every
        count. The GIL is released while the test runs.

    Returns
    -------
    pandas.DataFrame
        The columns of :func:`periodogram`, then those of the band table of
        a run with ``--red-noise`` (float64):

        ============== =================================================
        ar1_background the R-square the band takes on average from an
                       AR(1) series of the station's persistence at its
                       times, scaled so that its mean over the Fourier
                       bands 1 to M is the white-noise value 1 / M
                       (M = entries // 2)
        ar1_p_value    the chance that such a series gives the band an
                       R-square at least as large (for a band chosen in
                       advance)
        mc_p_value     with ``monte_carlo``: the share of surrogates whose
                       R-square at the band is at least the series'
        mc_level_95,   with ``monte_carlo``: the ceil(0.95 N)-th and
        mc_level_99    ceil(0.99 N)-th smallest of the surrogates'
                       R-squares at the band
        ============== =================================================

        ``attrs`` holds those of :func:`periodogram` and the summary's
        red-noise fields: ``ar1_rho`` (the persistence as the lag-one
        autocorrelation of neighbouring entries), ``ar1_tau`` (the
        persistence time, in time units; 0 for white noise) and
        ``ar1_p_value`` (of the band of the largest R-square, for a band
        chosen in advance), ``ar1_max_p_value`` (the a-posteriori test of
        the whole grid: the chance that such red noise gives some band a
        ratio to its background at least as large as the series' largest,
        without surrogates) and ``ar1_clamped`` (whether the persistence ran
        into its limit 0.9999, as a trend or seasonal cycle left in the series
        makes it), with
        ``monte_carlo`` also ``mc_max_p_value`` (the share of surrogates
        whose band that stands out most from its own fitted background
        stands out at least as much as the series' does) and
        ``mc_max_period`` (float32, the period of the series' band that
        stands out most: that of the smallest ar1_p_value); and
        ``monte_carlo`` and ``seed``. A series of fewer than four values
        that are not missing has no persistence: NaN in all of them (and,
        for the Monte Carlo columns, wherever the R-square is NaN).

    Raises
    ------
    ValueError
        As :func:`periodogram` does; and for a count of surrogates, a seed
        or a station out of range.
    TypeError
        For an argument of the wrong kind.
    RuntimeError
        When the surrogates cannot be computed: more than 4 GiB of their
        R-squares, or a worker process that cannot start or fails.
    KeyboardInterrupt
        For Ctrl-C while the surrogates run (or what another signal's
        Python handler raises): their worker processes are ended first.

    See Also
    --------
    periodogram : the periodogram alone.
    fisher_p_value : the test of the largest R-square against white noise.

    Examples
    --------
    An AR(1) series with no cycle in it: its largest R-square passes
    Fisher's test against white noise at 5%, but not the tests against red
    noise of the series' own persistence.

    >>> import numpy as np, tarven
    >>> rng = np.random.default_rng(3)
    >>> x = np.zeros(100)
    >>> for i in range(1, 100):
    ...     x[i] = 0.7 * x[i - 1] + rng.standard_normal()
    >>> r = tarven.red_noise(x, np.arange(1901, 2001), monte_carlo=200, seed=7)
    >>> round(r.attrs["ar1_rho"], 2), round(r.attrs["fisher_p_value"], 3)
    (0.58, 0.019)
    >>> round(r.attrs["ar1_p_value"], 3), r.attrs["mc_max_p_value"]
    (0.074, 0.49)
    >>> r.nlargest(2, "r_square")[["period", "r_square", "f_p_value", "ar1_p_value",
    ...                              "mc_p_value"]]
          period  r_square  f_p_value  ar1_p_value  mc_p_value
    3  25.000000  0.148354   0.000415     0.074388        0.07
    2  33.333336  0.102350   0.005317     0.202483        0.25
    """
    series, axis, args = series_call(values, times, nyears, first_band, last_band,
                                     subdivisions, phase_origin, threads, large, detrend,
                                     anomalies)
    count, seed, variable, number, month = _surrogates(monte_carlo, seed, station)
    result = _core.red_noise(series, axis, *args, count, seed, variable, number, month)
    return _red_noise_frame(result, count, seed, args)


def _red_noise_frame(result, count, seed, args):
    """The series' frame with the red-noise columns (the Monte Carlo ones for
    a count of surrogates) and the summary's red-noise fields in its attrs."""
    names = COLUMNS + AR1_COLUMNS + (MONTE_CARLO_COLUMNS if count else ())
    frame = series_frame(result, names, args)
    frame.attrs.update(ar1_rho=result["ar1_rho"], ar1_tau=result["ar1_tau"],
                       ar1_p_value=result["summary_ar1_p_value"],
                       ar1_clamped=bool(result["ar1_clamped"]),
                       ar1_max_p_value=result["ar1_max_p_value"])
    if count:
        frame.attrs.update(mc_max_p_value=result["mc_max_p_value"],
                           mc_max_period=np.float32(result["mc_max_period"]))
    frame.attrs.update(monte_carlo=count, seed=seed)
    return frame
