"""The periodogram of every cell of an xarray.DataArray."""
import numpy as np

from . import _core
from ._periodogram import float32_series, settings, time_axis

#: The per-frequency variables of the grid's Dataset.
SPECTRUM = ("r_square", "amplitude", "phase", "f_ratio", "f_p_value")
#: The per-cell variables.
CELLS = ("selected", "mean", "sd", "fisher_p_value")


def _check_shape(da, dim, others):
    """Refuses a DataArray without a step along dim or without a cell."""
    if da.sizes[dim] == 0:
        raise ValueError(f"da's dimension {dim!r} has no steps: each cell needs a series of "
                         f"at least one value along it (da has the sizes {dict(da.sizes)})")
    empty = [d for d in others if da.sizes[d] == 0]
    if empty:
        raise ValueError(f"da holds no cells: its dimension {empty[0]!r} has no steps (da has "
                         f"the sizes {dict(da.sizes)}); every dimension other than {dim!r} "
                         f"needs at least one")


def periodogram_grid(da, dim="time", *, times=None, nyears=-1, first_band=0, last_band=None,
                     subdivisions=1, phase_origin=None, threads=None, large=False,
                     detrend=None, anomalies=False):
    """The periodogram of every cell of a DataArray along its time dimension.

    Each cell (each point of the dimensions other than ``dim``) is one
    series, analysed exactly as :func:`periodogram` analyses it: its numbers
    are bit for bit those of a call of :func:`periodogram` on the cell's
    values with the same settings. The cells are spread over the threads,
    one cell on one thread at a time, with the GIL released.

    A Dask-backed DataArray (whole along ``dim`` in each chunk) gives a
    lazy Dataset: nothing of ``da`` is computed by the call, and its
    ``compute()`` runs one task per block of cells where Dask runs its
    tasks, each block on one thread unless ``threads`` is given, with the
    numbers of the call on the grid in memory.

    Parameters
    ----------
    da : xarray.DataArray
        The values, of any shape with the dimension ``dim``; NaN marks a
        missing value. Rounded to 32-bit floats. Held in memory or by Dask
        (``da.chunk(...)``); a ``dim`` split over chunks is refused.
    dim : str, default "time"
        The time dimension.
    times : array_like, optional
        The time of each step of ``dim``, in the time unit of the
        frequencies; 0, 1, 2, ... by default (for monthly data: months, as
        a run with LONG = T counts them). Pass ``da[dim]`` to use a numeric
        coordinate, or for dates, for example,
        ``da.time.dt.year + (da.time.dt.month - 1) / 12``.
    nyears, first_band, last_band, subdivisions, phase_origin, large, detrend, anomalies
        As for :func:`periodogram` (each cell prepared on its own); the frequency grid is the same for all
        cells (it depends on the number of steps, not on the missing
        values).
    threads : int, optional
        The threads the cells are spread over (at most 256): None takes
        ``TARVEN_THREADS``, or all cores when it is unset; for a
        Dask-backed ``da`` the threads of each block, None one.

    Returns
    -------
    xarray.Dataset
        With the dimension ``frequency`` in the place of ``dim`` and the
        other dimensions and their coordinates as in ``da``; coordinates
        ``frequency``, ``band`` and ``period`` along ``frequency``;

        - ``r_square``, ``amplitude``, ``phase``, ``f_ratio`` (float32) and
          ``f_p_value`` (float64) per cell and frequency, as the columns of
          :func:`periodogram`;
        - ``selected`` (the values used), ``mean``, ``sd`` and
          ``fisher_p_value`` (of the cell's largest R-square) per cell.

        A cell that the run would not analyse (all values missing, fewer
        than two that are not, or a standard deviation of at most 1.0E-5)
        is NaN throughout (``selected`` still counts its values). ``attrs``
        holds ``entries``, ``base_period``, ``fiducial_point`` and
        ``phase_offset``.

    Raises
    ------
    ValueError, TypeError
        As :func:`periodogram`, for the settings and for any cell's values;
        a ValueError also for a ``dim`` of no steps and for a DataArray of
        no cells (another dimension of no steps).

    Examples
    --------
    >>> import numpy as np, xarray as xr, tarven
    >>> t = np.arange(600)
    >>> cells = np.cos(2 * np.pi * t / 12)[:, None, None] + np.zeros((1, 3, 4))
    >>> da = xr.DataArray(cells + np.random.default_rng(1).normal(size=(600, 3, 4)),
    ...                   dims=("time", "lat", "lon"))
    >>> ds = tarven.periodogram_grid(da)
    >>> ds.r_square.dims
    ('frequency', 'lat', 'lon')
    >>> float(ds.period[ds.r_square.isel(lat=0, lon=0).argmax("frequency")])
    12.0
    """
    others = _grid_dims(da, dim)
    if da.chunks is not None:
        from ._grid_lazy import check_blocks, lazy_grid
        check_blocks(da, dim, others)
    else:
        values = float32_series("da", da.transpose(*others, dim).values)
        cells = np.ascontiguousarray(values.reshape(-1, values.shape[-1]))
    axis = time_axis(times, da.sizes[dim])
    args = settings(axis, nyears, first_band, last_band, subdivisions, phase_origin, threads,
                    large, detrend, anomalies)
    if da.chunks is not None:
        return lazy_grid(da, dim, others, axis, args)
    result = _core.periodogram_cells(cells, axis, *args)
    shape = tuple(da.sizes[d] for d in others)
    data = {}
    for name in SPECTRUM:
        data[name] = (others + ("frequency",), result[name].reshape(shape + (-1,)))
    for name in CELLS:
        data[name] = (others, result[name].reshape(shape))
    return grid_dataset(data, result, da, dim, args)


def _grid_dims(da, dim):
    """The dimensions of da other than dim, checked."""
    import xarray as xr
    if not isinstance(da, xr.DataArray):
        raise TypeError(f"da must be an xarray.DataArray, not {type(da).__name__}")
    if dim not in da.dims:
        raise ValueError(f"da has no dimension {dim!r} (it has {da.dims})")
    others = tuple(d for d in da.dims if d != dim)
    _check_shape(da, dim, others)
    return others


def grid_dataset(data, result, da, dim, args):
    """The cells' periodograms (data: the variables of SPECTRUM and CELLS)
    as a Dataset with the dimension frequency in the place of dim, da's
    other coordinates, result's frequency axis and the settings in its
    attrs."""
    import xarray as xr
    coords = {name: c for name, c in da.coords.items() if dim not in c.dims}
    coords["frequency"] = ("frequency", result["frequency"])
    coords["band"] = ("frequency", result["band"])
    coords["period"] = ("frequency", result["period"])
    ds = xr.Dataset(data, coords=coords)
    order = tuple("frequency" if d == dim else d for d in da.dims)
    ds = ds.transpose(*order)
    ds.attrs.update(entries=result["entries"], base_period=result["base_period"],
                    fiducial_point=np.float32(args[4]), phase_offset=np.float32(args[5]))
    return ds
