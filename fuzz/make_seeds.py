#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/seeds/<target>/.

The seeds are well-formed inputs of each target: the program's own layout
strings, the descriptors of its records, a parameter file, station data
files of both layouts, a whole run, CSV files of the import (wide and long,
with station metadata), GHCN-M data with an inventory and CF time units.  The fuzzers mutate them from there.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

LAYOUTS = [
    "(7X,I5)", "(7X,A8)", "(7X,L5)", "(7X,F6.4)", "(7X,A12)", "(7X,A30)", "(A3)", "(A8)",
    "(I8,12(F9.1))", "(I8,12(2X,I7))", "(I8,2(5X,I4),2(1X,F8.1),F7.0,A18)",
    "(I1//////////////////////////////////////////////////////)", "(3(F13.5,1X))",
    "(F14.4,2F13.7,4(F13.5))", "('RUN DATE: ',1X,A10)", "(' OUTPUT FILENAME IS:',2X,A12)",
    "('TREF=',F10.5,'FAC=',F10.5)",
    "('\" DFT FOR \"',I7,'\"',A18,'\"',1X,'\"LAT =\"',F8.1,1X,'\"LON =\"',F8.1,1X,"
    "'\"ELV =\"',F7.0,/,4X,'\"',A5,A9,'\"',A8,'\"(S)\"',I5,'-',I4,'  (',I3,"
    "' NON-MISSING ',A4,I3,' MISSING ',A4,')\"')",
    "('\"MEAN = \"',G14.8,5X,'\"SD = \"',G14.8,3X,'\"',A8,'\"',//,9X,'\"BAND\"')",
    "('IPHASE=',I5,'ITIME=',I5,'MOFST=',I5,'MOLST=',I5,'NFIRST=',I5)",
]

# Descriptor codes of the field_input target: kind (I F A L X /), width - 1,
# decimals; the A kind's destination length is chosen by kind // 6.
I, F, A, L, X, SLASH = range(6)


def descriptors(items, repeat=0, lo=0, hi=0, records=b""):
    """An input of field_input: the descriptors, the group around lo..hi, the records."""
    out = bytes([len(items) - 1])
    for kind, w, d in items:
        out += bytes([kind, w - 1, d])
    return out + bytes([repeat, lo, hi - lo]) + records


def params(nsta=1, names=("D1.DAT",), eol="\r\n", ivar="1", long="F", full="T", same="F",
           mlast="12"):
    """A parameter file with the given values and the defaults of the tests."""
    values = [("IVAR=  ", ivar), ("VUNITS=", "DEG C"), ("VTIME= ", "YEARS"), ("NS  =  ", "1"),
              ("NQ  =  ", "1"), ("MFIRST=", "1"), ("MLAST= ", mlast), ("MONTH= ", "1"),
              ("NFIRST=", "1900"), ("NLAST= ", "2100"), ("ITIME= ", "0"),
              ("NSTA=  ", str(nsta)), ("SAME=  ", same), ("IBDBEG=", "1"), ("IBDEND=", "3"),
              ("IBDINT=", "1"), ("IPHASE=", "0"), ("NYEARS=", "8"), ("EXPON= ", "0.0"),
              ("FACTOR=", "1.0"), ("TREF=  ", "1900."), ("LONG=  ", long), ("FULL=  ", full),
              ("CUTOFF=", "0.0")]
    s = "".join(label + value + eol for label, value in values)
    s += "".join("FILDAT " + n + eol for n in names)
    return (s + "FILHDR STATIONS.LST" + eol).encode()


def station(idnum, first, last, name):
    """One station list record."""
    return ("%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s\r\n"
            % (idnum, first, last, 52.1, 5.2, 2, name)).encode()


def real_records(first, years):
    """Records of (I8,12(F9.1)) for the given number of years from first."""
    s = ""
    for k in range(years):
        s += "%8d" % (first + k) + "".join("%9.1f" % (10 + (k * 7 + m) % 5) for m in range(12))
        s += "\r\n"
    return s.encode()


def event_records(first, years):
    """Records of (I8,12(2X,I7)) for the given number of years from first."""
    s = ""
    for k in range(years):
        s += "%8d" % (first + k) + "".join("  %7d" % ((k + m) % 4) for m in range(12)) + "\r\n"
    return s.encode()


def reader_header(ivar_index, long, mbeg, mend, nyfst, nylst, nfirst, nlast, repeat=0):
    """The leading bytes of a series_reader input: RDDAT's arguments."""
    # IVAR index, LONG, MBEG + 1, MEND + 1, FACTOR 1.0, EXPON 0.0, four years
    # as offsets from 1900, the repeat byte.
    return bytes([ivar_index, long, mbeg + 1, mend + 1, 0, 0,
                  nyfst - 1900, nylst - 1900, nfirst - 1900, nlast - 1900, repeat])


R_WIDE = ('"","year","Jan","Feb","Mar","Apr","May","Jun","Jul","Aug","Sep","Oct","Nov","Dec"\n'
          '"1",1901,-1.2,0.5,3.25,7.1,11.8,15,16.9,16.4,13.2,9.1,4.3,NA\n'
          '"2",1902,-2.1,NA,2.7,6.9,12.4,14.8,17.3,16,12.9,8.8,3.7,0.1\n')


def csv_input(options, data, metadata=None):
    """An input of csv_wide or csv_long: the options byte, the file, its metadata."""
    out = bytes([options]) + data.encode()
    return out if metadata is None else out + b"\0" + metadata.encode()


def long_csv(stations, years, day=False, sep=","):
    """A long file station,date,value of the stations over the years."""
    s = sep.join(["station", "date", "value"]) + "\n"
    for st in stations:
        for y in years:
            for m in range(1, 13):
                date = "%d-%02d" % (y, m) + ("-15" if day else "")
                s += sep.join([st, date, "%.1f" % (5 + (y * 12 + m) % 9 - 2.5)]) + "\n"
    return s


def ghcnm_line(station_id, year, element, values, flags="   "):
    """A GHCN-M data line: ID, YEAR, ELEMENT, then VALUE and three flags per month."""
    return ("%s%4d%s" % (station_id, year, element)
            + "".join("%5d%s" % (v, flags) for v in values) + "\n")


def ghcnm_input(options, data, inventory=None):
    """An input of ghcnm: the options byte, the data file, its inventory."""
    out = bytes([options]) + data.encode()
    return out if inventory is None else out + b"\0" + inventory.encode()


def time_unit(calendar, unit, values=()):
    """An input of cf_time_unit: the calendar's index, the unit, the time values."""
    return bytes([calendar]) + unit.encode() + b"\0" + b"".join(struct.pack("<d", v) for v in values)


def netcdf_input(version=1, flags=0, nt=24, ny=2, nx=3, type_index=3, unit=0, calendar=0,
                 year=1951, attributes=0x41, modes=0, units=b"K", huge=None, records=None,
                 numbers=b"\xfe", cut=None, times=(), values=None):
    """An input of netcdf_import: the builder's choices in the order it takes them."""
    # Bits 2-6 are the flags (4 record time, 8 a level dimension, 16 a dimension length
    # given, 32 a cut, 64 a record count given); the byte modulo 3 picks the format.
    shape = next(flags + b for b in (0, 1, 2) if (flags + b) % 3 == (1, 2, 5).index(version))
    out = bytes([shape, nt, ny, nx, type_index, unit, calendar, (year - 1) // 8, attributes,
                 modes, len(units)]) + units
    if huge is not None:
        out += bytes([huge[0]]) + huge[1].to_bytes(4, "little")
    if records is not None:
        out += records.to_bytes(4, "little")
    out += b"".join((t & 0xFFFFFFFF).to_bytes(4, "little") for t in times)
    out += numbers
    if values is None:
        values = bytes((7 * k) % 60 for k in range(nt * ny * nx))
    out += values
    if cut is not None:
        out += cut.to_bytes(2, "little")
    return out


NETCDF_SEEDS = [
    netcdf_input(),
    netcdf_input(2, 4, nt=36, ny=1, nx=1, type_index=1, unit=1, calendar=4,
                 attributes=0x4C, units=b"mm", numbers=b"\x01\x02"),
    netcdf_input(5, 8, nt=12, ny=3, nx=2, type_index=8, unit=2, calendar=8, attributes=0x60,
                 numbers=b"\x80", units=b"hPa"),
    netcdf_input(1, 0, nt=48, ny=1, nx=2, type_index=4, unit=3, calendar=3, attributes=0x50,
                 numbers=b"\x00\x70", units=b"degC"),
]

# The findings the target led to, replayed by the ordinary tests
# (tests/fuzz_cases/netcdf_import/).
NETCDF_CASES = {
    "cut-short-fixed": netcdf_input(flags=32, cut=300),
    "cut-short-records": netcdf_input(2, 4 | 32, nt=48, ny=1, nx=1, cut=4),
    "cut-short-cdf5": netcdf_input(5, 32, nt=30, ny=1, nx=1, cut=4),
    "huge-declared-grid": netcdf_input(5, 16, nt=12, ny=1, nx=1, huge=(2, 1 << 27)),
    "time-axis-without-records": netcdf_input(1, 4 | 64, records=0),
    "units-with-a-line-break": netcdf_input(units=b"deg\nC"),
    "units-too-wide-for-vunits": netcdf_input(units=b"degrees Celsius\r\n"),
    "years-beyond-9999": netcdf_input(nt=2, ny=1, nx=1, modes=1, year=1700,
                                      times=(14, 46000000), values=b"\x10\x12"),
}


def main():
    """Writes every seed file."""
    seeds = {
        "layout_parse": [s.encode() for s in LAYOUTS],
        "field_input": [
            descriptors([(I, 8, 0), (F, 9, 1)], 12, 1, 1, b"    1951     12.3  -1 2.5"),
            descriptors([(X, 7, 0), (I, 5, 0)], records=b"IVAR=  1\n"),
            descriptors([(X, 7, 0), (L, 5, 0)], records=b"SAME=  .TRUE.\n"),
            descriptors([(X, 7, 0), (F, 6, 4)], records=b"TREF=  1900.\n"),
            descriptors([(X, 7, 0), (A + 6 * 5, 12, 0)], records=b"FILDAT D1.DAT\n"),
            descriptors([(I, 8, 0), (X, 2, 0), (I, 7, 0)], 12, 1, 2,
                        b"    1951       3      -1\n"),
            descriptors([(I, 3, 0), (SLASH, 1, 0), (I, 3, 0)], records=b"  1\n  2\n"),
            descriptors([(F, 9, 1), (F, 9, 1)], records=b"  1.5E+03 -.5D-2\n"),
        ],
        "parameter_file": [params(), params(eol="\n"),
                           params(3, ("A.DAT", "B.DAT", "C.DAT"), long="T", full="F")],
        "series_reader": [
            reader_header(0, 0, 1, 1, 1951, 1958, 1900, 2100) + real_records(1951, 8),
            reader_header(0, 1, 1, 1, 1951, 1958, 1900, 2100) + real_records(1951, 8),
            reader_header(3, 0, 3, 1, 1951, 1958, 1955, 1957) + event_records(1951, 8),
            reader_header(1, 1, 1, 1, 1951, 2149, 1900, 2149, 220)
            + real_records(1951, 1),
        ],
        "whole_run": [
            params() + b"\0" + station(12345, 1951, 1958, "DE BILT") + b"\0"
            + real_records(1951, 8) + b"\0\0",
            params(2, ("D1.DAT", "D2.DAT"), full="F") + b"\0"
            + station(12345, 1951, 1958, "DE BILT") + station(777, 1951, 1960, "UKKEL")
            + b"\0" + real_records(1951, 8) + b"\0" + real_records(1951, 10) + b"\0y\nNEW\n",
            # The same station twice: the second report exists, a new name.
            params(2, ("D1.DAT", "D2.DAT")) + b"\0" + station(12345, 1951, 1958, "DE BILT") * 2
            + b"\0" + real_records(1951, 8) + b"\0" + real_records(1951, 8) + b"\0y\nNEW\n",
            params(1, same="T", mlast="3") + b"\0" + station(12345, 1951, 1958, "DE BILT")
            + b"\0" + real_records(1951, 8) + b"\0\0",
            params(1, ivar="4", long="T") + b"\0" + station(12345, 1951, 1958, "EVENTS")
            + b"\0" + event_records(1951, 8) + b"\0\0",
            params(-11, ()) + b"\0\0\0\0",
        ],
        "csv_wide": [
            csv_input(0, R_WIDE),
            csv_input(4, R_WIDE.replace("NA", "")),
            csv_input(8, "Year;1;2;3;4;5;6;7;8;9;10;11;12\r\n"
                         "1901;-1,2;0,5;3,25;7,1;11,8;15;16,9;16.4;13,2;9,1;4,3;-99,9\r\n"),
            csv_input(0, "station,year,jan,feb,mar,apr,may,jun,jul,aug,sep,oct,nov,dec\n"
                         "6260,1902,1,2,3,4,5,6,7,8,9,10,11,12\n"
                         "DE BILT,1901,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8,0.9,1.0,1.1,1.2\n",
                      "station,name,latitude,longitude,elevation\n"
                      "6260,Sankt P\u00f6lten S\u00fcd,48.2,15.6,270\n"
                      "DE BILT,\"De Bilt, Utrecht\",52.1,5.18,2\n"),
        ],
        "csv_long": [
            csv_input(0, long_csv(["S1", "S2"], range(1950, 1953))),
            csv_input(0, long_csv(["7"], range(1900, 1902), day=True),
                      "station,name,lat,lon,elev\n7,\u6771\u4eac \u5927\u624b\u753a,35.7,139.8,25\n"),
            csv_input(2, long_csv(["A"], range(2000, 2002), sep=";").replace(".", ",")),
        ],
        "ghcnm": [
            ghcnm_input(0, ghcnm_line("ACW00011604", 1961, "TAVG", range(-142, 1058, 100))
                        + ghcnm_line("ACW00011604", 1962, "TAVG", [-9999] * 6 + [250] * 6),
                        "ACW00011604  57.7667   11.8667   18.0 SAVE\n"),
            ghcnm_input(1, ghcnm_line("USW00094728", 1900, "TAVG", [5] * 12, "  O"),
                        "USW00094728  40.7789  -73.9692   39.6 NEW YORK CNTRL PK\n"),
            ghcnm_input(6, ghcnm_line("ACW00011604", 1961, "TAVG", [-9998] * 12)
                        + ghcnm_line("ACW00011604", 1961, "TMAX", [900] * 12)),
        ],
        "cf_time_unit": [
            time_unit(0, "days since 1901-01-01", [14, 45, 365.5, -1e3, 1e9]),
            time_unit(1, "hours since 1950-01-01T06:00:00Z", [0, 744, -744, 8.76e5]),
            time_unit(5, "months since 1901-1-1 00:00 -6:00", [0, 1, 11.5, 12, -13]),
            time_unit(3, "seconds since 1970-01-01 00:00:00.5 +0530", [0, 86400 * 59, 3.1e10]),
            time_unit(2, "years since 0001-01-01", [0, 1900, 1900.9]),
            time_unit(4, "days since 2000-02-29", [0, 1, 366]),
        ],
        "netcdf_import": NETCDF_SEEDS,
    }
    for target, inputs in seeds.items():
        folder = os.path.join(HERE, "seeds", target)
        os.makedirs(folder, exist_ok=True)
        for k, data in enumerate(inputs):
            with open(os.path.join(folder, "seed%02d" % k), "wb") as f:
                f.write(data)
    cases = os.path.join(HERE, "..", "tests", "fuzz_cases", "netcdf_import")
    os.makedirs(cases, exist_ok=True)
    for name, data in NETCDF_CASES.items():
        with open(os.path.join(cases, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
