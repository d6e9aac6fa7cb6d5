"""The periodogram of every cell of a Dask-backed xarray.DataArray, lazily:
one task per block of cells, run where Dask runs its tasks."""
import numpy as np

from . import _core
from ._grid import CELLS, SPECTRUM, grid_dataset
from ._periodogram import float32_series

#: The types of the variables, in the order of SPECTRUM and CELLS.
_TYPES = {"r_square": np.float32, "amplitude": np.float32, "phase": np.float32,
          "f_ratio": np.float32, "f_p_value": np.float64, "selected": np.int32,
          "mean": np.float32, "sd": np.float32, "fisher_p_value": np.float64}


def check_blocks(da, dim, others):
    """Refuses a Dask-backed da whose dimension dim is split over chunks, or
    whose type holds no numbers, without computing any of it."""
    blocks = da.chunksizes[dim]
    if len(blocks) > 1:
        raise ValueError(
            f"da's dimension {dim!r} is split into {len(blocks)} chunks (of {_listed(blocks)} "
            f"steps): each cell's series must lie whole in one chunk; rechunk it, for example "
            f"da.chunk({{{dim!r}: -1}}), chunking the other dimensions {others} so that a "
            f"block stays small")
    float32_series("da", np.empty(0, dtype=da.dtype))


def lazy_grid(da, dim, others, axis, args):
    """The Dataset of periodogram_grid for a Dask-backed da (checked by
    check_blocks), its variables Dask arrays chunked as da's cells are:
    nothing of da is computed here. The settings are checked and the
    frequency axis formed at once (on a cell of missing values); a bad
    value raises when its block is computed, naming the cell as the call on
    the whole grid in memory does."""
    import xarray as xr
    probe = _core.periodogram_cells(np.full((1, axis.shape[0]), np.nan, dtype=np.float32), axis,
                                    *args)
    outputs = xr.apply_ufunc(
        _periodogram_block, da, _cell_numbers(da, others), input_core_dims=[[dim], []],
        output_core_dims=[["frequency"]] * len(SPECTRUM) + [[]] * len(CELLS),
        kwargs={"axis": axis, "args": args}, dask="parallelized",
        output_dtypes=[_TYPES[name] for name in SPECTRUM + CELLS],
        dask_gufunc_kwargs={"output_sizes": {"frequency": probe["frequency"].shape[0]}})
    data = {name: out.variable for name, out in zip(SPECTRUM + CELLS, outputs)}
    return grid_dataset(data, probe, da, dim, args)


def _listed(sizes):
    """A few chunk sizes as text."""
    shown = ", ".join(str(s) for s in sizes[:4])
    return shown + (", ..." if len(sizes) > 4 else "")


def _cell_numbers(da, others):
    """The number of each cell in the whole grid (its row in the call on the
    grid in memory), as a lazy array chunked as da's cells are."""
    import dask.array
    import xarray as xr
    numbers = xr.DataArray(np.int64(0))
    stride = 1
    for d in reversed(others):
        along = dask.array.arange(da.sizes[d], chunks=(da.chunksizes[d],), dtype=np.int64)
        numbers = numbers + xr.DataArray(along, dims=(d,)) * stride
        stride *= da.sizes[d]
    return numbers.transpose(*others)


def _periodogram_block(values, numbers, axis, args):
    """The periodograms of one block of cells (values: cells' shape x steps),
    on the threads asked for, one when none were (the worker runs as many
    blocks at once as it has threads)."""
    shape = values.shape[:-1]
    cells = np.ascontiguousarray(float32_series("da", values).reshape(-1, values.shape[-1]))
    threads = args[6] if args[6] >= 1 else 1
    result = _core.periodogram_cells(cells, axis, *args[:6], threads, *args[7:],
                                     cell_numbers=np.broadcast_to(numbers, shape).reshape(-1))
    return (tuple(result[name].reshape(shape + (-1,)) for name in SPECTRUM)
            + tuple(result[name].reshape(shape) for name in CELLS))
