"""Helpers of the Python module's tests: the shipped examples' run settings
and each station's series read from its data file as the program's reader
forms it, the report's rounding of a printed number, and the child
processes of a process."""
import os
from decimal import ROUND_HALF_DOWN, Decimal
from pathlib import Path

import numpy as np
import pytest

SOURCE = Path(os.environ.get("TARVEN_SOURCE_DIR", Path(__file__).resolve().parents[2]))
EXAMPLES = SOURCE / "examples"
MISSING_AT_OR_BELOW = {2: -1.0, 3: -1.0, 4: -1.0}
MISSING_AT_OR_ABOVE = {1: 99.0, 5: 9999.9, 6: 999999.9, 7: 999999.9}


def settings(folder):
    """The 24 settings and the file names of a parameter file (value from
    column 8), as plain Python values."""
    lines = [l.rstrip("\r\n") for l in open(folder / "TARVEN.NL", newline="")]
    v = [l[7:] for l in lines]
    whole = lambda i: int(v[i][:5])
    real = lambda i: float(v[i][:6])
    flag = lambda i: v[i].strip()[:1] in "Tt"
    p = dict(IVAR=whole(0), NS=whole(3), NQ=whole(4), MFIRST=whole(5), MONTH=whole(7),
             NFIRST=whole(8), NLAST=whole(9), ITIME=whole(10), NSTA=whole(11), SAME=flag(12),
             IBDBEG=whole(13), IBDEND=whole(14), IBDINT=whole(15), IPHASE=whole(16),
             NYEARS=whole(17), EXPON=real(18), FACTOR=real(19), TREF=real(20), LONG=flag(21),
             FULL=flag(22), CUTOFF=real(23))
    p["FILDAT"] = [v[24 + i][:12].strip() for i in range(p["NSTA"])]
    p["FILHDR"] = v[24 + p["NSTA"]][:30].strip()
    return p


def stations(folder, p):
    """(number, first year, last year) of each station record."""
    rows = open(folder / p["FILHDR"], newline="").read().splitlines()
    return [(int(r[:8]), int(r[13:17]), int(r[22:26])) for r in rows[:p["NSTA"]]]


def series(folder, p, first, last, datafile):
    """The station's values (NaN for a missing one) and times as the reader
    stores them: 32-bit values of the F9.1 fields, the years narrowed to the
    station's, one month or (LONG) all twelve at NFIRST + 12 (year - NFIRST)
    + month - 1; the examples take no FACTOR and at most a square root."""
    assert p["FACTOR"] == 1.0 and p["EXPON"] in (0.0, 0.5)
    nfirst, nlast = max(p["NFIRST"], first), min(p["NLAST"], last)
    values, times = [], []
    for line in open(folder / datafile, newline=""):
        year = int(line[:8])
        if year < nfirst:
            continue
        for m in range(1, 13) if p["LONG"] else [p["MONTH"]]:
            field = line[8 + 9 * (m - 1):17 + 9 * (m - 1)]
            assert "." in field
            x = np.float32(float(field))
            low, high = MISSING_AT_OR_BELOW.get(p["IVAR"]), MISSING_AT_OR_ABOVE.get(p["IVAR"])
            missing = x <= np.float32(low) if low is not None else x >= np.float32(high)
            if not missing and p["EXPON"] == 0.5:
                # The square root of a float is rounded once whether formed
                # in double or in extended precision (53 >= 2 x 24 + 2).
                x = np.float32(np.sqrt(np.float64(x)))
            values.append(np.nan if missing else x)
            times.append(nfirst + 12 * (year - nfirst) + m - 1 if p["LONG"] else year)
        if year >= nlast:
            break
    return np.array(values, dtype=np.float32), np.array(times, dtype=np.float32)


def printed(value, decimals):
    """A 32-bit value as a report field of that many decimals shows it: the
    exact decimal expansion rounded to nearest, a tie rounding toward zero."""
    exact = Decimal(float(np.float32(value)))
    return float(exact.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_DOWN))


def printed_general(value, digits=8):
    """A value as the report's G14.8 field shows it, for 0.1 <= |value| <
    10^digits: digits significant digits in fixed form."""
    exact = Decimal(float(np.float32(value)))
    assert Decimal("0.1") <= abs(exact) < Decimal(10) ** digits
    return printed(value, digits - (exact.adjusted() + 1))


def children_of(pid):
    """The processes whose parent is pid, zombies among them."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                stat = f.read()
        except OSError:
            continue  # it ended meanwhile
        # pid (name) state ppid ...: the name may hold blanks and parentheses.
        if int(stat[stat.rindex(")") + 2:].split()[1]) == pid:
            found.append(int(entry))
    return found


@pytest.fixture(scope="session")
def tarven_bin():
    """The built program, when the test run names it (TARVEN_BIN)."""
    path = os.environ.get("TARVEN_BIN")
    if not path:
        pytest.fail("TARVEN_BIN is not set: run the tests through ctest")
    return path
