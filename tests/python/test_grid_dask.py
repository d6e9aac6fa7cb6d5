"""periodogram_grid on a Dask-backed DataArray: a lazy Dataset whose
compute() runs one task per block of cells, on a distributed cluster's
worker processes too, with the numbers of the call on the grid in memory."""
import os
import threading

import numpy as np
import pytest
import xarray as xr

dask = pytest.importorskip("dask", reason="python3-dask is not installed (tools/deps.sh test)")
distributed = pytest.importorskip(
    "distributed", reason="python3-distributed is not installed (tools/deps.sh test)")
import dask.array  # noqa: E402

import tarven  # noqa: E402
from test_grid import SETTINGS, grid_of_cells  # noqa: E402

NAMES = ["r_square", "amplitude", "phase", "f_ratio", "f_p_value", "selected", "mean", "sd",
         "fisher_p_value", "frequency", "band", "period", "lat", "lon", "label"]


def assert_same(lazy, in_memory):
    """Every variable and coordinate bit for bit (NaN where NaN), the same
    dimensions, types and attrs."""
    assert set(lazy.variables) == set(in_memory.variables) == set(NAMES)
    for name in NAMES:
        a, b = lazy[name], in_memory[name]
        assert a.dims == b.dims and a.dtype == b.dtype, name
        assert np.array_equal(a.values, b.values, equal_nan=a.dtype.kind == "f"), name
    assert lazy.attrs == in_memory.attrs


class CountedBlocks:
    """An array whose reads (one per block Dask computes) are counted."""

    def __init__(self, values):
        self.values, self.shape, self.dtype, self.ndim = values, values.shape, values.dtype, 3
        self.reads, self.lock = 0, threading.Lock()

    def __getitem__(self, key):
        part = self.values[key]
        if part.size:
            with self.lock:
                self.reads += 1
        return part


@pytest.fixture(scope="module")
def in_memory():
    return tarven.periodogram_grid(grid_of_cells(), threads=2, **SETTINGS)


def test_the_call_computes_no_block_and_compute_reads_each_once(in_memory):
    da = grid_of_cells().transpose("lat", "time", "lon")
    counted = CountedBlocks(da.values)
    lazy_input = da.copy(data=dask.array.from_array(counted, chunks=(4, -1, 5), asarray=False))
    ds = tarven.periodogram_grid(lazy_input, **SETTINGS)
    assert counted.reads == 0
    assert ds.r_square.dims == ("lat", "frequency", "lon")
    assert ds.r_square.chunks == ((4, 4, 2), (ds.sizes["frequency"],), (5,) * 4)
    computed = ds.compute(scheduler="threads")
    assert counted.reads == 3 * 4
    assert_same(computed, in_memory.transpose("lat", "frequency", "lon"))


def test_on_a_cluster_of_worker_processes(in_memory):
    da = grid_of_cells().chunk({"time": -1, "lat": 5, "lon": 4})
    with distributed.LocalCluster(n_workers=3, threads_per_worker=2, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client, \
            distributed.get_task_stream(client) as stream:
        ds = tarven.periodogram_grid(da, **SETTINGS)
        assert len(stream.data) == 0
        computed = ds.compute()
        pids = client.run(os.getpid)
    assert len(set(pids.values()) - {os.getpid()}) == 3
    assert_same(computed, in_memory)
    # One periodogram task per block of 5 x 4 cells, run by the workers.
    ran = [t["worker"] for t in stream.data if t["key"].startswith("('periodogram_block-")]
    assert len(ran) == 2 * 5
    assert set(ran) <= set(pids) and len(set(ran)) >= 2


def test_errors_at_the_call_and_at_compute():
    da = grid_of_cells()
    with pytest.raises(ValueError, match=r"^da's dimension 'time' is split into 2 chunks "
                                         r"\(of 60, 60 steps\).*da.chunk\(\{'time': -1\}\)"):
        tarven.periodogram_grid(da.chunk({"time": 60}))
    with pytest.raises(ValueError, match=r"^the band grid holds no frequency"):
        tarven.periodogram_grid(da.isel(time=[0]).chunk({"lat": 5}))
    with pytest.raises(TypeError, match=r"^da holds dates"):
        tarven.periodogram_grid(xr.DataArray(np.arange(12).astype("datetime64[D]"),
                                             dims="time").chunk())
    # A bad value is told by its cell's number in the whole grid.
    bad = da.copy()
    bad[7, 6, 13] = np.inf
    with pytest.raises(ValueError) as whole:
        tarven.periodogram_grid(bad, **SETTINGS)
    assert "value 7 of cell 133 is" in str(whole.value)
    lazy = tarven.periodogram_grid(bad.chunk({"lat": 4, "lon": 5}), **SETTINGS)
    with pytest.raises(ValueError) as block:
        lazy.compute(scheduler="synchronous")
    assert str(block.value) == str(whole.value)
