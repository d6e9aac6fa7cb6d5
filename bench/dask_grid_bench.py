#!/usr/bin/env python3
"""Times tarven.periodogram_grid on a Dask cluster against the call in memory.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_grid_bench.py [--repeat N]
        [--workers 4] [--cells 200] [--months 600] [--chunk 25]

A grid of CELLS x CELLS cells of MONTHS months (an annual cycle, a 7.7-year
wave and noise; 600 months: 301 frequencies a cell), made block by block
(each block of CHUNK x CHUNK cells from its own random stream):

1. in memory: the blocks made beforehand into one numpy array, then
   periodogram_grid on all cores (the time of the call alone);
2. Dask: a distributed.LocalCluster of WORKERS worker processes, as many
   threads between them as there are cores; periodogram_grid(...).compute()
   makes the blocks on the workers, runs each block's periodogram there
   (one thread a block) and gathers the Dataset in this process.

The two Datasets are compared bit for bit (NaN where NaN). Each figure is
the best of N runs (default 3), wall-clock seconds.
"""
import argparse
import math
import os
import time

import dask.array
import distributed
import numpy as np
import xarray as xr

import tarven


def best(repeat, call):
    """The shortest of repeat runs of call, in seconds, and its result."""
    times, result = [], None
    for _ in range(repeat):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return min(times), result


def monthly_block(block, block_info=None):
    """One block of (months, lat, lon) cells, from the stream of its place."""
    place = block_info[None]["chunk-location"]
    rng = np.random.default_rng([2024, *place])
    t = np.arange(block.shape[0], dtype=np.float64)[:, None, None]
    wave = 5 * np.cos(2 * np.pi * t / 12) + np.sin(2 * np.pi * t / 92.4)
    return (wave + rng.normal(size=block.shape)).astype(np.float32)


def lazy_grid(cells, months, chunk):
    """The grid as a Dask-backed DataArray, whole in time."""
    shape, chunks = (months, cells, cells), (months, chunk, chunk)
    template = dask.array.empty(shape, chunks=chunks, dtype=np.float32)
    values = dask.array.map_blocks(monthly_block, template, dtype=np.float32)
    return xr.DataArray(values, dims=("time", "lat", "lon"))


def same(a, b):
    """Whether two Datasets hold the same numbers, NaN where NaN."""
    return set(a.variables) == set(b.variables) and all(
        a[n].dims == b[n].dims and a[n].dtype == b[n].dtype
        and np.array_equal(a[n].values, b[n].values, equal_nan=a[n].dtype.kind == "f")
        for n in a.variables) and a.attrs == b.attrs


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--workers", type=int, default=4)
    parser.add_argument("--cells", type=int, default=200)
    parser.add_argument("--months", type=int, default=600)
    parser.add_argument("--chunk", type=int, default=25)
    a = parser.parse_args()
    cores = os.cpu_count()
    threads = max(1, math.ceil(cores / a.workers))
    lazy = lazy_grid(a.cells, a.months, a.chunk)
    blocks = math.prod(len(c) for c in lazy.chunks)
    print(f"tarven {tarven.__version__}, {cores} cores, best of {a.repeat}: "
          f"{a.cells} x {a.cells} cells x {a.months} months, {blocks} blocks")

    in_memory = lazy.copy(data=lazy.data.compute(scheduler="synchronous"))
    memory_time, expected = best(a.repeat, lambda: tarven.periodogram_grid(in_memory))
    print(f"  in memory, {cores} threads                       {memory_time:8.3f} s")

    with distributed.LocalCluster(n_workers=a.workers, threads_per_worker=threads,
                                  processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster):
        dask_time, got = best(a.repeat, lambda: tarven.periodogram_grid(lazy).compute())
    print(f"  Dask, {a.workers} worker processes x {threads} threads       {dask_time:8.3f} s")
    print(f"  equal bit for bit: {same(got, expected)}; "
          f"{expected.sizes['frequency']} frequencies a cell")


if __name__ == "__main__":
    main()
