#!/usr/bin/env python3
"""Times tarven.periodogram_grid on a Dask cluster against the call in memory.

    PYTHONPATH=build/python /usr/bin/python3 bench/dask_grid_bench.py [--repeat N]
        [--workers 4] [--cells 200] [--months 600] [--chunk 25]

A grid of CELLS x CELLS cells of MONTHS months (an annual cycle, a 7.7-year
wave and noise; 600 months: 300 frequencies a cell), made block by block
(each block of CHUNK x CHUNK cells from its own random stream), held once
in this process's memory and once by the workers of a
distributed.LocalCluster of WORKERS worker processes that have as many
threads between them as there are cores:

1. in memory: periodogram_grid on all cores;
2. Dask: periodogram_grid(...).persist() until the blocks are computed and
   held by the workers (one task a block, one thread a task), and then
   compute() gathering the Dataset into this process, timed apart.

The workers are started without the MALLOC_TRIM_THRESHOLD_ of Dask's
default configuration (see the guide's Dask section). Each round starts a
new cluster (not timed) and times the in-memory call
and the Dask one in turn, so that both see the same load of the machine;
each figure is the best of N rounds (default 3), wall-clock seconds. The
Datasets are compared bit for bit (NaN where NaN).
"""
import argparse
import math
import os
import time

import dask
import dask.array
import distributed
import numpy as np
import xarray as xr

import tarven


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
    # The workers without the MALLOC_TRIM_THRESHOLD_ that Dask's nanny gives
    # them by default: it makes glibc unmap and map again the memory of
    # every cell's periodogram, which takes twice as long on several threads.
    dask.config.set({"distributed.nanny.pre-spawn-environ": {
        k: v for k, v in dask.config.get("distributed.nanny.pre-spawn-environ").items()
        if k != "MALLOC_TRIM_THRESHOLD_"}})
    memory, held, gathered, equal = [], [], [], True
    for _ in range(a.repeat):
        start = time.perf_counter()
        expected = tarven.periodogram_grid(in_memory)
        memory.append(time.perf_counter() - start)
        with distributed.LocalCluster(n_workers=a.workers, threads_per_worker=threads,
                                      processes=True, dashboard_address=None) as cluster, \
                distributed.Client(cluster):
            on_workers = lazy.persist()
            distributed.wait(on_workers)
            start = time.perf_counter()
            result = tarven.periodogram_grid(on_workers).persist()
            distributed.wait(result)
            held.append(time.perf_counter() - start)
            start = time.perf_counter()
            got = result.compute()
            gathered.append(time.perf_counter() - start)
        equal = equal and same(got, expected)
        del expected, got, result
    print(f"  in memory, {cores} threads                          {min(memory):8.3f} s")
    print(f"  Dask, {a.workers} workers x {threads} threads: computed on them  {min(held):8.3f} s")
    print(f"                            gathered here     {min(gathered):8.3f} s")
    print(f"  equal bit for bit: {equal}; rounds in memory "
          + ", ".join(f"{t:.2f}" for t in memory) + "; on the workers "
          + ", ".join(f"{t:.2f}" for t in held))


if __name__ == "__main__":
    main()
