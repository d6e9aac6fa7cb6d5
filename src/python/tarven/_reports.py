"""Report files and run summaries read into pandas objects."""
from fractions import Fraction

import numpy as np

from ._statistics import LEVELS

#: The columns of a report's band table or peak list, and their fields
#: (start, end) of the layout (F14.4, 2F13.7, 4(F13.5)).
TABLE = ("band", "frequency", "period", "r_square", "amplitude", "phase", "f_ratio")
_ROW = [(0, 14)] + [(14 + 13 * k, 27 + 13 * k) for k in range(6)]

#: The line of a report's first band row (after the heading's 17 lines).
_FIRST_ROW = 17


def _number(field):
    """A printed number: NaN for a blank, an undefined (?) or too wide (*)
    field, an infinity for a field of + or -."""
    text = field.strip()
    if not text or set(text) <= {"?"} or set(text) <= {"*"}:
        return np.nan
    if set(text) == {"+"}:
        return np.inf
    if len(text) > 1 and set(text) == {"-"}:
        return -np.inf
    return float(text)


def _text(field):
    """A text field of a report that the run copied from its inputs (the
    field's bytes read one to a character) as the UTF-8 text it holds, each
    byte or cut sequence that is not UTF-8 shown as U+FFFD."""
    return field.encode("latin-1").decode("utf-8", errors="replace")


def _count(field):
    """A printed count, None when it is too wide for its field (***)."""
    text = field.strip()
    return None if not text or set(text) <= {"*"} else int(text)


def _position(text):
    """A latitude or longitude of the station record: NaN for the marker
    999.0 of an unknown position."""
    value = _number(text)
    return float("nan") if value == 999.0 else value


def _heading(lines, path):
    """The heading of a report: its first 17 lines."""
    if len(lines) < _FIRST_ROW:
        raise ValueError(f"{path}: the report ends within its heading (line {len(lines)})")
    station, title, fiducial, units = lines[0], lines[3], lines[4], lines[5]
    mean = lines[12]
    level = {99: lines[8], 95: lines[9], 90: lines[10]}
    return {
        "status": "analysed",
        "station": int(station[0:8]),
        "name": _text(station[51:69]).rstrip(),
        "latitude": _position(station[27:35]),
        "longitude": _position(station[36:44]),
        "elevation": _number(station[44:51]),
        "station_first_year": int(station[13:17]),
        "station_last_year": int(station[22:26]),
        "run_date": lines[1][11:21].strip(),
        "month": title[5:10].strip(),
        "variable": title[10:19].strip(),
        "time_unit": title[20:28].strip(),
        "first_year": int(title[33:38]),
        "last_year": int(title[39:43]),
        "selected": _count(title[46:49]),
        "missing": _count(title[66:69]),
        "fiducial_point": _number(fiducial[17:28]),
        "frequencies": int(fiducial[54:59]),
        "data_file": _text(units[45:57]).strip(),
        "fisher": {
            "a_posteriori": {lv: _number(level[lv][25:35]) for lv in LEVELS},
            "a_priori": {lv: _number(level[lv][40:50]) for lv in LEVELS},
            "white_noise": _number(lines[11][40:50]),
        },
        "mean": _number(mean[9:23]),
        "sd": _number(mean[35:49]),
        "units": mean[53:61].strip(),
    }


def read_report(path):
    """A report file (``.DFT``) as its band table or peak list and its heading.

    Parameters
    ----------
    path : str or os.PathLike
        The report, as the program writes it (lines ending in CR LF or LF).

    Returns
    -------
    table : pandas.DataFrame
        One row per printed band: ``band``, ``frequency``, ``period``,
        ``r_square``, ``amplitude``, ``phase``, ``f_ratio``, the printed
        numbers (4, 7, 7 and 5 decimals; NaN for a field of ``?`` or ``*``,
        an infinity for ``+`` or ``-``).
    heading : dict
        ``status`` ("analysed", or "skipped: variance too small" for the
        empty report of a skipped station, whose heading holds nothing
        else); the station record: ``station``, ``name``, ``latitude``,
        ``longitude`` (NaN for the marker 999.0 of an unknown position),
        ``elevation``, ``station_first_year``,
        ``station_last_year``; ``run_date``; ``month`` and ``variable``
        (the labels, "JAN", "TEMP"), ``time_unit``; the analysed years
        ``first_year``-``last_year``; the counts ``selected`` and
        ``missing`` (None where the report shows ``***``);
        ``fiducial_point``; ``frequencies`` (the count evaluated);
        ``data_file`` (it and ``name`` read as UTF-8, a byte that is not
        UTF-8 as U+FFFD, the replacement character); ``fisher``, Fisher's
        limits as :func:`fisher_limits` gives them (as printed, 8
        decimals); ``mean``, ``sd`` and ``units``; ``table``: "bands" for the full band table,
        "peaks" for a peak list, which adds ``peaks`` (the count of the
        closing line) and ``cutoff``.

    Raises
    ------
    ValueError
        For a file that ends within the heading or holds a line that does
        not read as the report's layout.
    """
    import pandas as pd
    with open(path, "r", encoding="latin-1", newline="") as f:
        text = f.read()
    lines = [line[:-1] if line.endswith("\r") else line for line in text.split("\n")]
    while lines and not lines[-1]:
        lines.pop()
    if not lines:
        empty = pd.DataFrame({name: pd.Series(dtype="float64") for name in TABLE})
        return empty, {"status": "skipped: variance too small"}
    heading = _heading(lines, path)
    body = lines[_FIRST_ROW:]
    heading["table"] = "bands"
    if body and body[-1].startswith(" NO. OF DISPLAYED PEAKS:"):
        closing = body.pop()
        heading.update(table="peaks", peaks=int(closing[25:30]), cutoff=_number(closing[46:59]))
    try:
        rows = [[_number(line[a:b]) for a, b in _ROW] for line in body]
    except ValueError as e:
        raise ValueError(f"{path}: a band row does not read ({e})") from None
    table = pd.DataFrame(rows, columns=list(TABLE), dtype="float64")
    return table, heading


#: The run summary's columns by kind.
_SUMMARY_INTS = ("station", "month", "entries", "selected")
_SUMMARY_TEXTS = ("name", "variable", "status", "prepared")
_SUMMARY_DOUBLES = ("f_p_value", "fisher_p_value", "ar1_rho", "ar1_tau", "ar1_p_value",
                    "mc_max_p_value", "removed_share")
_SUMMARY_FLAGS = ("significant_99", "significant_95", "ar1_clamped")


def float32_from_text(texts):
    """Decimal texts (``inf``, ``nan``; empty: NaN) as the nearest float32.

    The text is read as a double and rounded to float32; where that double
    lies within one of its units of the midpoint between two floats, the
    second rounding could go the wrong way, and the exact decimal decides
    (a tie to the float whose last significand bit is 0).
    """
    texts = list(texts)
    wide = np.array([float(t) if t.strip() else np.nan for t in texts], dtype=np.float64)
    with np.errstate(over="ignore", invalid="ignore"):
        narrow = wide.astype(np.float32)
        finite = np.isfinite(narrow) & np.isfinite(wide)
        for toward in (np.float32(np.inf), np.float32(-np.inf)):
            neighbour = np.nextafter(narrow, toward)
            midpoint = (narrow.astype(np.float64) + neighbour.astype(np.float64)) / 2
            close = finite & (np.abs(wide - midpoint) <= np.spacing(np.abs(wide)))
            for i in np.flatnonzero(close):
                exact, middle = Fraction(texts[i].strip()), Fraction(float(midpoint[i]))
                if exact == middle:
                    if narrow[i:i + 1].view(np.int32)[0] & 1:
                        narrow[i] = neighbour[i]
                elif (exact > middle) == (toward > 0):
                    narrow[i] = neighbour[i]
    return narrow


def read_summary(path):
    """A run summary (``tarven --summary FILE``, ``tarven-network``'s
    ``summary.csv``) as a DataFrame with the columns' own types.

    Parameters
    ----------
    path : str or os.PathLike
        The CSV file, one line per station and month.

    Returns
    -------
    pandas.DataFrame
        ``station``, ``month``, ``entries``, ``selected``: int64 (``month``
        pandas' nullable ``Int64`` where an analysis of all months leaves
        it empty, NA for those rows);
        ``name``, ``variable``, ``status``: str; ``latitude``,
        ``longitude``, ``elevation``, ``mean``, ``sd``, ``frequency``,
        ``period``, ``r_square``, ``amplitude``, ``phase`` (and with
        ``--monte-carlo`` ``mc_max_period``): float32, the very 32-bit
        values the run held; ``f_p_value``, ``fisher_p_value`` (and with
        ``--red-noise`` ``ar1_rho``, ``ar1_tau``, ``ar1_p_value``,
        ``mc_max_p_value``; with ``--detrend`` or ``--anomalies``
        ``removed_share``): float64; ``significant_99``, ``significant_95``
        (and with ``--red-noise`` ``ar1_clamped``): pandas' nullable
        ``boolean``; ``prepared`` (with ``--detrend`` or ``--anomalies``):
        str. ``nan``, ``inf`` and ``-inf`` read as such; an empty
        field (the band columns of a skipped station) is NaN, or NA for the
        flags. The texts are read as UTF-8: a byte of a name that is not
        UTF-8 reads as U+FFFD (the replacement character).
    """
    import pandas as pd
    # A byte that is not UTF-8 (a name cut within a character) becomes
    # U+FFFD in its own field; the other fields read as they are.
    raw = pd.read_csv(path, dtype=str, keep_default_na=False, na_filter=False, encoding="utf-8",
                      encoding_errors="replace")
    columns = {}
    for name in raw.columns:
        texts = raw[name]
        if name == "month" and (texts == "").any():
            # An analysis of all months has no month: NA in a nullable column.
            columns[name] = pd.Series([int(t) if t else pd.NA for t in texts], dtype="Int64",
                                      index=raw.index)
        elif name in _SUMMARY_INTS:
            columns[name] = texts.astype("int64")
        elif name in _SUMMARY_TEXTS:
            columns[name] = texts.astype(object)
        elif name in _SUMMARY_DOUBLES:
            columns[name] = pd.Series([float(t) if t else np.nan for t in texts],
                                      dtype="float64", index=raw.index)
        elif name in _SUMMARY_FLAGS:
            flags = {"true": True, "false": False, "": pd.NA}
            columns[name] = pd.Series([flags[t] for t in texts], dtype="boolean",
                                      index=raw.index)
        else:
            columns[name] = pd.Series(float32_from_text(texts), dtype="float32", index=raw.index)
    return pd.DataFrame(columns, columns=raw.columns)
