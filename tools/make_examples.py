#!/usr/bin/env python3
"""Writes the example runs in examples/: parameter files, station lists and
synthetic monthly data (a seasonal cycle, weak multi-year cycles, noise and
some missing months).  The numbers come from a fixed linear congruential
generator, so every file can be regenerated exactly:  tools/make_examples.py
"""
import math
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


class Lcg:
    """A 64-bit linear congruential generator (Knuth's MMIX constants)."""

    def __init__(self, seed):
        self.state = seed & (2**64 - 1)

    def uniform(self):
        self.state = (6364136223846793005 * self.state + 1442695040888963407) & (2**64 - 1)
        return ((self.state >> 11) + 0.5) / 2.0**53

    def normal(self):
        # Box-Muller, one value per call.
        u1, u2 = self.uniform(), self.uniform()
        return math.sqrt(-2.0 * math.log(u1)) * math.cos(2.0 * math.pi * u2)


def params(values, names, station_list):
    """A parameter file: label in columns 1-7, value from column 8."""
    labels = ["IVAR=", "VUNITS=", "VTIME=", "NS=", "NQ=", "MFIRST=", "MLAST=", "MONTH=",
              "NFIRST=", "NLAST=", "ITIME=", "NSTA=", "SAME=", "IBDBEG=", "IBDEND=", "IBDINT=",
              "IPHASE=", "NYEARS=", "EXPON=", "FACTOR=", "TREF=", "LONG=", "FULL=", "CUTOFF="]
    assert len(values) == len(labels)
    lines = ["%-7s%s" % (l, v) for l, v in zip(labels, values)]
    lines += ["FILDAT %s" % n for n in names]
    lines.append("FILHDR %s" % station_list)
    return "".join(l + "\r\n" for l in lines)


def station_record(idnum, first, last, lat, lon, elv, name):
    return "%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s\r\n" % (idnum, first, last, lat, lon, elv, name)


def data_file(years, value, missing_code, rng, p_missing, integer=False, gaps=()):
    """One record per year: (I8,12(F9.1)), or (I8,12(2X,I7)) for counts.
    Months are missing at random with probability p_missing, and at the
    (year, month) pairs of gaps."""
    out = []
    for y in years:
        rec = "%8d" % y
        for m in range(1, 13):
            v = value(y, m)
            if rng.uniform() < p_missing or (y, m) in gaps:
                v = missing_code
            rec += ("  %7d" % int(v)) if integer else ("%9.1f" % v)
        out.append(rec + "\r\n")
    return "".join(out)


def write(folder, name, text):
    path = os.path.join(ROOT, "examples", folder, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="") as f:
        f.write(text)


def temperature():
    """January temperatures of two stations, 1901-2000, full band table."""
    rng = Lcg(1901)
    stations = [(6260, 1901, 2000, 52.1, 5.2, 2, "NORTHFIELD", 0.0, ((1917, 1), (1944, 1), (1945, 1))),
                (6310, 1906, 2000, 51.4, 3.6, 8, "LOW MARSH", 0.4, ((1963, 1),))]
    names = []
    lst = ""
    for k, (idnum, first, last, lat, lon, elv, name, warm, gaps) in enumerate(stations, 1):
        def value(y, m, warm=warm):
            seasonal = 9.5 + warm - 7.5 * math.cos(2 * math.pi * (m - 1.5) / 12)
            cycles = 0.9 * math.cos(2 * math.pi * (y - 1901) / 7.7) + 0.5 * math.cos(2 * math.pi * (y - 1901) / 25.0 + 1.0)
            spread = 1.8 if m in (12, 1, 2) else 1.0
            return seasonal + cycles + spread * rng.normal()
        fname = "T%d.DAT" % k
        write("temperature", fname, data_file(range(first, last + 1), value, 99.9, rng, 0.02, gaps=gaps))
        names.append(fname)
        lst += station_record(idnum, first, last, lat, lon, elv, name)
    write("temperature", "STATIONS.LST", lst)
    write("temperature", "TARVEN.NL", params(
        ["1", "DEG C", "YEARS", "1", "1", "1", "1", "1", "1901", "2000", "0", "2", "F",
         "0", "50", "2", "0", "100", "0.0", "1.0", "1900.", "F", "T", "0.0"],
        names, "STATIONS.LST"))


def precipitation():
    """July precipitation of three stations with missing years; peak list of
    the square-root transformed totals."""
    rng = Lcg(1931)
    stations = [(10400, 1931, 1990, 47.3, 8.5, 556, "HILL FARM"),
                (10410, 1931, 1990, 46.9, 9.1, 1120, "UPPER VALLEY"),
                (10420, 1940, 1990, 47.6, 7.6, 277, "RIVER GAUGE")]
    names = []
    lst = ""
    for k, (idnum, first, last, lat, lon, elv, name) in enumerate(stations, 1):
        def value(y, m):
            mean = 70 + 35 * math.cos(2 * math.pi * (m - 7) / 12)
            mean *= 1 + 0.25 * math.cos(2 * math.pi * (y - 1931) / 5.2)
            v = mean * math.exp(0.45 * rng.normal() - 0.1)
            return max(v, 0.0)
        fname = "R%d.DAT" % k
        write("precipitation", fname, data_file(range(first, last + 1), value, -9.9, rng, 0.05))
        names.append(fname)
        lst += station_record(idnum, first, last, lat, lon, elv, name)
    write("precipitation", "STATIONS.LST", lst)
    write("precipitation", "TARVEN.NL", params(
        ["2", "MM", "YEARS", "1", "1", "7", "7", "7", "1931", "1990", "0", "3", "F",
         "1", "30", "2", "0", "60", "0.5", "1.0", "1900.", "F", "F", "0.1"],
        names, "STATIONS.LST"))


def all_months():
    """Every month of 30 years at one station: the annual cycle and its
    harmonics against a time axis in months."""
    rng = Lcg(1961)
    def value(y, m):
        seasonal = 10.0 - 8.0 * math.cos(2 * math.pi * (m - 1.5) / 12) + 1.2 * math.cos(4 * math.pi * (m - 1) / 12)
        return seasonal + 0.6 * math.cos(2 * math.pi * (y - 1961) / 6.0) + 1.1 * rng.normal()
    write("all_months", "M1.DAT", data_file(range(1961, 1991), value, 99.9, rng, 0.01))
    write("all_months", "STATIONS.LST", station_record(6344, 1961, 1990, 51.9, 4.4, -4, "POLDER WEST"))
    write("all_months", "TARVEN.NL", params(
        ["1", "DEG C", "MONTHS", "1", "1", "1", "12", "1", "1961", "1990", "1", "1", "F",
         "1", "180", "1", "0", "-1", "0.0", "1.0", "1900.", "T", "T", "0.0"],
        ["M1.DAT"], "STATIONS.LST"))


if __name__ == "__main__":
    temperature()
    precipitation()
    all_months()
