"""read_report and read_summary, and the arguments of periodogram mapped
to a run's settings: runs of the built program (its band tables, --csv,
and its summary, --summary) against calls of the module."""
import math
import shutil
import subprocess

import numpy as np
import pandas as pd
import pytest

import tarven
from conftest import EXAMPLES, series, settings, stations
from tarven._reports import float32_from_text


def test_heading_of_the_readme_report():
    """The numbers of "Reading a report" in docs/guide/reports.md."""
    table, h = tarven.read_report(EXAMPLES / "temperature" / "expected" / "T0106260.DFT")
    assert (h["station"], h["name"], h["latitude"], h["longitude"], h["elevation"]) == (
        6260, "NORTHFIELD", 52.1, 5.2, 2.0)
    assert (h["run_date"], h["month"], h["variable"], h["time_unit"]) == (
        "9603051407", "JAN", "TEMP", "YEARS")
    assert (h["first_year"], h["last_year"], h["selected"], h["missing"]) == (1901, 2000, 97, 3)
    assert (h["fiducial_point"], h["frequencies"], h["data_file"]) == (1901.0, 100, "T1.DAT")
    assert h["fisher"]["a_posteriori"] == {99: 0.15955205, 95: 0.13148862, 90: 0.11911547}
    assert h["fisher"]["a_priori"] == {99: 0.08970182, 95: 0.05930601, 90: 0.04590452}
    assert h["fisher"]["white_noise"] == 0.02
    assert (h["mean"], h["sd"], h["units"], h["table"]) == (2.3494847, 2.0125442, "DEG C", "bands")
    assert len(table) == 100 and list(table.columns) == list(tarven._reports.TABLE)
    assert table.loc[25].tolist()[:4] == [13.0, 0.13, 7.6923079, 0.19664]


def test_peak_list_empty_report_and_wide_counts(tmp_path):
    table, h = tarven.read_report(EXAMPLES / "precipitation" / "expected" / "R0710420.DFT")
    assert (h["table"], h["peaks"], h["cutoff"], len(table)) == ("peaks", 3, 0.1, 3)
    assert table.band.tolist() == [9.775, 12.325, 24.225]
    (tmp_path / "empty.DFT").write_bytes(b"")
    empty, h = tarven.read_report(tmp_path / "empty.DFT")
    assert h == {"status": "skipped: variance too small"} and len(empty) == 0
    text = (EXAMPLES / "all_months" / "expected" / "T0106344.DFT").read_text()
    (tmp_path / "wide.DFT").write_text(text.replace("(360 NON-MISSING MONT  0", "(*** NON-MISSING MONT***"))
    _, h = tarven.read_report(tmp_path / "wide.DFT")
    assert h["selected"] is None and h["missing"] is None
    (tmp_path / "cut.DFT").write_text("\n".join(text.splitlines()[:9]))
    with pytest.raises(ValueError, match="ends within its heading"):
        tarven.read_report(tmp_path / "cut.DFT")


def test_float32_from_text_rounds_once():
    """1 + 2^-24 is the midpoint between 1 and the float after it; the text
    below lies 2.5e-17 above it, so the nearest float is the one after 1,
    while reading it as a double first lands on the midpoint (ties to 1)."""
    texts = ["1.0000000596046448", "1.000000059604644775390625", "0.1", "inf", "-inf", "nan", ""]
    got = float32_from_text(texts)
    assert np.float32(float(texts[0])) == 1.0
    assert got[0] == np.nextafter(np.float32(1), np.float32(2))
    assert got[1] == 1.0 and got[2] == np.float32(0.1)
    assert got[3] == np.inf and got[4] == -np.inf and np.isnan(got[5]) and np.isnan(got[6])


SUMMARY = (
    "station,name,latitude,longitude,elevation,variable,month,entries,selected,mean,sd,status,"
    "frequency,period,r_square,amplitude,phase,f_p_value,fisher_p_value,significant_99,"
    "significant_95\r\n"
    '6260,"NORTH, FIELD",52.1,5.2,2,TEMP,1,100,97,2.3494847,2.0125442,analysed,0.13,7.692308,'
    "0.19664,1.2,-0.25,3.3e-05,0.0011,true,false\r\n"
    "7,NA,-1.5,inf,nan,PREC,7,30,30,1,0,skipped: variance too small,,,,,,,,,\r\n")


def test_summary_types(tmp_path):
    (tmp_path / "s.csv").write_text(SUMMARY, newline="")
    s = tarven.read_summary(tmp_path / "s.csv")
    assert s.station.dtype == np.int64 and s.entries.dtype == np.int64
    assert s.r_square.dtype == np.float32 and s.f_p_value.dtype == np.float64
    assert str(s.significant_99.dtype) == "boolean"
    assert s.name.tolist() == ["NORTH, FIELD", "NA"] and s.status[1].startswith("skipped")
    assert s.period[0] == np.float32(7.692308) and s.elevation[0] == 2.0
    assert s.longitude[1] == np.inf and np.isnan(s.elevation[1]) and np.isnan(s.r_square[1])
    assert np.isnan(s.fisher_p_value[1]) and s.significant_95[1] is pd.NA
    assert bool(s.significant_99[0]) and not bool(s.significant_95[0])


def test_summary_of_all_months_and_an_unknown_position(tmp_path):
    # An analysis of all months leaves the month empty, a station without a
    # position its latitude and longitude.
    header = SUMMARY.splitlines()[0]
    rows = ["7,A,,,0,TEMP,,120,118,0.5,1,analysed,,,,,,,,,",
            "9,B,52.5,5.25,2,TEMP,,120,120,0.5,1,analysed,,,,,,,,,"]
    (tmp_path / "s.csv").write_text("\r\n".join([header] + rows) + "\r\n", newline="")
    s = tarven.read_summary(tmp_path / "s.csv")
    assert str(s.month.dtype) == "Int64" and s.month.isna().all()
    assert np.isnan(s.latitude[0]) and np.isnan(s.longitude[0]) and s.latitude[1] == 52.5


# Names as the summary's and the report's bytes hold them, and as read:
# UTF-8 as it is; each byte, or cut sequence, that is not UTF-8 one U+FFFD
# (a lead byte cut from its character, a Latin-1 letter, a surrogate's
# bytes, a lead byte before a comma of the name).
NAMES = [
    (b"Z\xc3\xbcrich", "Z\u00fcrich"),
    (b"Z\xc3", "Z\ufffd"),
    (b"Sa\xe2\x82", "Sa\ufffd"),
    (b"\xfcber", "\ufffdber"),
    (b"\xed\xa0\x80x", "\ufffd\ufffd\ufffdx"),
    (b'"a\xc3,b"', "a\ufffd,b"),
]


def test_summary_names_with_bytes_that_are_not_utf8(tmp_path):
    """A bad byte of one name makes that name's U+FFFD, not an error of the
    file: every row and its other fields read as they are."""
    header, first, second = SUMMARY.encode().split(b"\r\n")[:3]
    rows = [first.replace(b'"NORTH, FIELD"', name).replace(b"6260,", b"%d," % (100 + k), 1)
            for k, (name, _) in enumerate(NAMES)]
    (tmp_path / "s.csv").write_bytes(b"\r\n".join([header, *rows, second, b""]))
    s = tarven.read_summary(tmp_path / "s.csv")
    assert s.name.tolist() == [want for _, want in NAMES] + ["NA"]
    assert s.station.tolist() == [100 + k for k in range(len(NAMES))] + [7]
    assert (s.r_square[:-1] == np.float32(0.19664)).all() and s.status.iloc[-1].startswith("skipped")


def test_report_names_with_bytes_that_are_not_utf8(tmp_path):
    """The report's name field (18 bytes from column 52) and its data file
    name read as UTF-8, a character cut at the field's end as U+FFFD; the
    other fields as before."""
    source = EXAMPLES / "temperature" / "expected" / "T0106260.DFT"
    _, want = tarven.read_report(source)
    name, data_file = b"Z\xc3\xbcrich\xe2\x82 ", b"\xc3\xa9t\xc3.DAT"  # as long as the fields'
    text = source.read_bytes().replace(b"NORTHFIELD", name).replace(b"T1.DAT  ", data_file)
    (tmp_path / "names.DFT").write_bytes(text)
    table, h = tarven.read_report(tmp_path / "names.DFT")
    assert (h.pop("name"), h.pop("data_file")) == ("Z\u00fcrich\ufffd", "\u00e9t\ufffd.DAT")
    assert h == {k: v for k, v in want.items() if k not in ("name", "data_file")}
    assert len(table) == 100


def run(tarven_bin, folder, *options):
    subprocess.run([tarven_bin, *options, "TARVEN.NL"], cwd=folder, check=True,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)


def example_copy(tmp_path, example, **changes):
    """A copy of an example's run folder with settings changed (NAME: the
    value written from column 8)."""
    folder = tmp_path / example
    shutil.copytree(EXAMPLES / example, folder, ignore=shutil.ignore_patterns("expected"))
    lines = (folder / "TARVEN.NL").read_text().splitlines()
    for name, value in changes.items():
        at = next(i for i, l in enumerate(lines) if l.startswith(name + "="))
        lines[at] = lines[at][:7] + value
    (folder / "TARVEN.NL").write_text("\r\n".join(lines) + "\r\n", newline="")
    return folder


def test_summary_of_a_run_is_the_periodogram(tmp_path, tarven_bin):
    folder = example_copy(tmp_path, "precipitation")
    run(tarven_bin, folder, "--summary", "summary.csv")
    s = tarven.read_summary(folder / "summary.csv")
    p = settings(folder)
    assert len(s) == 3
    for row, (number, first, last), datafile in zip(s.itertuples(), stations(folder, p), p["FILDAT"]):
        values, times = series(folder, p, first, last, datafile)
        sp = tarven.periodogram(values, times, nyears=60, first_band=1, last_band=30, subdivisions=2)
        top = sp.loc[sp.r_square.idxmax()]
        assert (row.station, row.entries, row.selected) == (number, sp.attrs["entries"], sp.attrs["selected"])
        assert (row.mean, row.sd) == (sp.attrs["mean"], sp.attrs["sd"])
        for name in ("frequency", "period", "r_square", "amplitude", "phase", "f_p_value"):
            assert getattr(row, name) == top[name], name
        assert row.fisher_p_value == sp.attrs["fisher_p_value"]
        limits = tarven.fisher_limits(sp.attrs["entries"])["a_posteriori"]
        assert row.significant_99 == (top.r_square >= limits[99])


# Settings of a run and the same settings as periodogram's arguments, per
# station (first year, first analysed year).
MAPPINGS = [
    ({"IPHASE": "1"}, lambda first, nfirst: dict(phase_origin=(1900.0, tarven.phase_offset(1, nfirst)))),
    ({"IPHASE": "1", "ITIME": "1", "MFIRST": "3"},
     lambda first, nfirst: dict(phase_origin=(1900.0, tarven.phase_offset(3, nfirst, in_months=True)))),
    ({"IPHASE": "2", "TREF": "1950.5"}, lambda first, nfirst: dict(phase_origin=1950.5)),
    ({"NFIRST": "1911"}, lambda first, nfirst: dict(phase_origin=float(first))),
    ({"NYEARS": "-1", "IBDBEG": "5", "IBDEND": "20", "IBDINT": "3"},
     lambda first, nfirst: dict(nyears=-1, first_band=5, last_band=20, subdivisions=3)),
    ({"NYEARS": "64", "IBDEND": "99", "IBDINT": "1"},
     lambda first, nfirst: dict(nyears=64, last_band=None)),
]


@pytest.mark.parametrize("changes, arguments", MAPPINGS, ids=[str(c) for c, _ in MAPPINGS])
def test_arguments_are_the_run_settings(tmp_path, tarven_bin, changes, arguments):
    """Every band of the run's CSV band table (shortest digits of its
    32-bit values) equals the module's, for the same settings."""
    folder = example_copy(tmp_path, "temperature", **changes)
    run(tarven_bin, folder, "--csv")
    p = settings(folder)
    base = dict(nyears=p["NYEARS"], first_band=p["IBDBEG"], last_band=p["IBDEND"],
                subdivisions=p["IBDINT"])
    for number, first, last in stations(folder, p):
        datafile = p["FILDAT"][[s[0] for s in stations(folder, p)].index(number)]
        values, times = series(folder, p, first, last, datafile)
        nfirst = max(p["NFIRST"], first)
        sp = tarven.periodogram(values, times, **(base | arguments(first, nfirst)))
        raw = pd.read_csv(folder / ("T01%05d.csv" % number), dtype=str, keep_default_na=False)
        assert len(raw) == len(sp)
        for name in ("band", "frequency", "period", "r_square", "amplitude", "phase", "f_ratio"):
            assert np.array_equal(float32_from_text(raw[name]), sp[name].to_numpy()), name
        assert [float(v) for v in raw.f_p_value] == sp.f_p_value.tolist()
