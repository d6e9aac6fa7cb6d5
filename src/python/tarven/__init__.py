"""tarven: the exact harmonic periodogram of climatological series.

The functions of the program tarven on numpy, pandas and xarray data:

periodogram
    The periodogram of one series, as a ``pandas.DataFrame`` holding, bit
    for bit, the 32-bit numbers of the band table that a run of the program
    reports for the same series and settings.
periodogram_grid
    The periodogram of every cell of an ``xarray.DataArray`` along its time
    dimension, the cells spread over threads, as an ``xarray.Dataset``.
phase_offset
    The phase offset of a run with IPHASE = 1 (the program's PHSPC).
red_noise
    The periodogram of one series tested against red noise: the
    persistence, the AR(1) background and its p-values, and the Monte Carlo
    levels of AR(1) surrogates, as ``tarven --red-noise`` and
    ``--monte-carlo N`` give them.
fisher_limits, fisher_p_value, f_p_value
    Fisher's (1929) significance limits for the largest R-square, Fisher's
    exact p-value of the largest of M R-squares, and the F-test p-value of
    one band chosen in advance.
q_values
    The Benjamini-Hochberg q-values of many stations' p-values, which
    control the false discovery rate over a network.
read_report, read_summary
    A report file (``.DFT``) or a run summary (``--summary``) as pandas
    objects.

The numbers are those of the program itself: the same compiled code runs,
on the values rounded to 32-bit floats as the program stores them.
"""
from . import _core
from ._grid import periodogram_grid
from ._periodogram import periodogram, phase_offset
from ._red_noise import red_noise
from ._reports import read_report, read_summary
from ._statistics import f_p_value, fisher_limits, fisher_p_value, q_values

__version__ = _core.version.split(" ")[0]

__all__ = [
    "periodogram",
    "periodogram_grid",
    "phase_offset",
    "red_noise",
    "fisher_limits",
    "fisher_p_value",
    "f_p_value",
    "q_values",
    "read_report",
    "read_summary",
]
