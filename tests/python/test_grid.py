"""periodogram_grid: every cell exactly as a single call of periodogram,
on any thread count; cells the run would not analyse stay NaN."""
import numpy as np
import pytest
import xarray as xr

import tarven

SPECTRUM = ["r_square", "amplitude", "phase", "f_ratio", "f_p_value"]


def grid_of_cells():
    """200 cells (lat 10 x lon 20) of 120 months: a 12-month and a 40-month
    wave under noise, 5% missing; cell (0, 0) all missing, (0, 1) one
    value, (0, 2) constant."""
    rng = np.random.default_rng(20)
    t = np.arange(120)
    waves = (np.cos(2 * np.pi * t / 12)[:, None, None] * rng.uniform(0, 3, (1, 10, 20))
             + np.sin(2 * np.pi * t / 40)[:, None, None])
    values = waves + rng.normal(size=(120, 10, 20))
    values[rng.random(values.shape) < 0.05] = np.nan
    values[:, 0, 0] = np.nan
    values[1:, 0, 1] = np.nan
    values[:, 0, 2] = 4.5
    return xr.DataArray(values, dims=("time", "lat", "lon"),
                        coords={"time": t, "lat": np.linspace(-45, 45, 10),
                                "lon": np.arange(20) * 18.0, "label": ("lon", list("abcdefghij") * 2)})


SETTINGS = dict(subdivisions=2, first_band=3, phase_origin=(1900.0, 0.25))


@pytest.fixture(scope="module")
def cells():
    da = grid_of_cells()
    return da, tarven.periodogram_grid(da, threads=4, **SETTINGS)


def test_layout_and_coordinates(cells):
    da, ds = cells
    assert ds.r_square.dims == ("frequency", "lat", "lon")
    assert ds.selected.dims == ("lat", "lon")
    assert ds.r_square.dtype == np.float32 and ds.f_p_value.dtype == np.float64
    assert list(ds.lat.values) == list(da.lat.values) and list(ds.label.values) == list(da.label.values)
    assert ds.attrs["entries"] == 120 and ds.attrs["base_period"] == 120


def test_every_cell_equals_a_single_call(cells):
    da, ds = cells
    single = tarven.periodogram(da.isel(lat=5, lon=5).values, **SETTINGS)
    assert np.array_equal(ds.frequency.values, single.frequency.to_numpy())
    assert np.array_equal(ds.band.values, single.band.to_numpy())
    assert np.array_equal(ds.period.values, single.period.to_numpy())
    analysed = 0
    for i in range(10):
        for j in range(20):
            values = da.isel(lat=i, lon=j).values
            cell = ds.isel(lat=i, lon=j)
            assert int(cell.selected) == np.count_nonzero(~np.isnan(values))
            try:
                one = tarven.periodogram(values, **SETTINGS)
            except ValueError:
                # Not analysed by the run: NaN throughout.
                assert (i, j) in {(0, 0), (0, 1), (0, 2)}
                for name in SPECTRUM + ["fisher_p_value"]:
                    assert np.isnan(cell[name].values).all(), name
                continue
            analysed += 1
            for name in SPECTRUM:
                assert np.array_equal(cell[name].values, one[name].to_numpy()), (i, j, name)
            assert cell["mean"].values == one.attrs["mean"] and cell["sd"].values == one.attrs["sd"]
            assert cell.fisher_p_value.values == one.attrs["fisher_p_value"]
    assert analysed == 197


def test_thread_counts_agree(cells):
    da, ds = cells
    for threads in (1, 7):
        other = tarven.periodogram_grid(da, threads=threads, **SETTINGS)
        for name in SPECTRUM:
            assert np.array_equal(other[name].values, ds[name].values, equal_nan=True), name


def test_time_dimension_anywhere_and_one_cell():
    da = grid_of_cells().isel(lat=slice(3, 5), lon=slice(4, 7))
    moved = tarven.periodogram_grid(da.transpose("lat", "time", "lon"), **SETTINGS)
    assert moved.r_square.dims == ("lat", "frequency", "lon")
    flat = tarven.periodogram_grid(da.isel(lat=0, lon=0), **SETTINGS)
    assert flat.r_square.dims == ("frequency",)
    assert np.array_equal(flat.r_square.values, moved.r_square.isel(lat=0, lon=0).values)


@pytest.mark.parametrize("shape, dims, message", [
    ((0, 3), ("time", "x"), r"^da's dimension 'time' has no steps.*'time': 0, 'x': 3"),
    ((0,), ("time",), r"^da's dimension 'time' has no steps"),
    ((0, 0), ("x", "time"), r"^da's dimension 'time' has no steps"),
    ((10, 0), ("time", "x"), r"^da holds no cells: its dimension 'x' has no steps"),
    ((10, 3, 0), ("time", "x", "y"), r"^da holds no cells: its dimension 'y' has no steps"),
    ((1, 3), ("time", "x"), r"^the band grid holds no frequency"),
], ids=["no steps", "no steps alone", "neither", "no cells", "no cells of two", "one step"])
def test_degenerate_shapes_are_clear_errors(shape, dims, message):
    """No steps along the time dimension, no cells, a single step: a
    ValueError that names what is missing."""
    da = xr.DataArray(np.ones(shape), dims=dims)
    with pytest.raises(ValueError, match=message):
        tarven.periodogram_grid(da)
