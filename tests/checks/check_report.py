#!/usr/bin/env python3
"""Checks report files against a computation of their own from the run's
inputs: the series each station's data file gives, its mean and standard
deviation, Fisher's limits, the frequency grid, and for every listed band the
least-squares fit of one cosine wave (R-square, amplitude, phase, F-ratio),
solved here by the normal equations in double precision.  The program's
32-bit arithmetic agrees with it to the printed decimals up to a unit or two
in the last place.

    tests/checks/check_report.py RUN-FOLDER [REPORT-FOLDER]

RUN-FOLDER holds TARVEN.NL, the station list and the data files; the reports
are read from REPORT-FOLDER (default: RUN-FOLDER/expected).  Exit status 0
when every report agrees, 1 otherwise.
"""
import math
import os
import sys

MISLIM = {1: 99.0, 2: -1.0, 3: -1.0, 4: -1.0, 5: 9999.9, 6: 999999.9, 7: 999999.9}
LETTER = {1: "T", 2: "R", 3: "S", 4: "E", 5: "P", 6: "C"}
MONTHS = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC"
LABELS = "TEMPPRECSNOWEVNTPRESCORNHONY"


def parameters(path):
    lines = [l.rstrip("\r\n") for l in open(path, newline="")]
    v = [l[7:] for l in lines]
    num = lambda s: float(s.strip())
    p = dict(IVAR=int(v[0][:5]), VUNITS=v[1][:8].ljust(8), VTIME=v[2][:8].ljust(8),
             NS=int(v[3][:5]), NQ=int(v[4][:5]), MLAST=int(v[6][:5]), MONTH=int(v[7][:5]), NFIRST=int(v[8][:5]),
             NLAST=int(v[9][:5]), NSTA=int(v[11][:5]), SAME=v[12].strip()[:1] in "Tt", IBDBEG=int(v[13][:5]),
             IBDEND=int(v[14][:5]), IBDINT=int(v[15][:5]), IPHASE=int(v[16][:5]),
             NYEARS=int(v[17][:5]), EXPON=num(v[18][:6]), FACTOR=num(v[19][:6]),
             TREF=num(v[20][:6]), LONG=v[21].strip()[:1] in "Tt", FULL=v[22].strip()[:1] in "Tt",
             CUTOFF=num(v[23][:6]))
    p["FILDAT"] = [v[24 + i][:12].strip() for i in range(p["NSTA"])]
    p["FILHDR"] = v[24 + p["NSTA"]][:30].strip()
    return p


def series(p, station, path, month):
    """(t, x) of the valid observations and the counts, as the reader forms them."""
    nfirst, nlast = max(p["NFIRST"], station["first"]), min(p["NLAST"], station["last"])
    t, x, ndata = [], [], 0
    for line in open(path, newline=""):
        line = line.rstrip("\r\n")
        year = int(line[:8])
        if year < nfirst:
            continue
        months = range(1, 13) if p["LONG"] else [month]
        for m in months:
            raw = float(line[8 + 9 * (m - 1):17 + 9 * (m - 1)])
            ndata += 1
            missing = raw <= MISLIM[p["IVAR"]] if p["IVAR"] in (2, 3, 4) else raw >= MISLIM[p["IVAR"]]
            if missing:
                continue
            value = p["FACTOR"] * raw
            if p["EXPON"] > 0.001:
                value = value ** p["EXPON"]
            t.append(nfirst + 12 * (year - nfirst) + (m - 1) if p["LONG"] else year)
            x.append(value)
        if year >= nlast:
            break
    return t, x, ndata, nfirst, nlast


def solve(a, b):
    n = len(b)
    m = [row[:] + [b[i]] for i, row in enumerate(a)]
    for c in range(n):
        piv = max(range(c, n), key=lambda r: abs(m[r][c]))
        m[c], m[piv] = m[piv], m[c]
        for r in range(n):
            if r != c:
                q = m[r][c] / m[c][c]
                m[r] = [m[r][j] - q * m[c][j] for j in range(n + 1)]
    return [m[i][n] / m[i][i] for i in range(n)]


def fit(t, x, f, tref, one_term=False):
    """R-square, amplitude, phase (cycles) of AMP cos(2 pi (f (t - tref) + PHA))."""
    rows = [[1.0, math.cos(2 * math.pi * f * (ti - tref))] +
            ([] if one_term else [math.sin(2 * math.pi * f * (ti - tref))]) for ti in t]
    k = len(rows[0])
    ata = [[sum(r[i] * r[j] for r in rows) for j in range(k)] for i in range(k)]
    atx = [sum(r[i] * xi for r, xi in zip(rows, x)) for i in range(k)]
    c = solve(ata, atx)
    mean = sum(x) / len(x)
    ss = sum((xi - sum(ci * ri for ci, ri in zip(c, r))) ** 2 for r, xi in zip(rows, x))
    sst = sum((xi - mean) ** 2 for xi in x)
    rsq = 1 - ss / sst
    if one_term:
        return rsq, abs(c[1]), 0.0 if c[1] >= 0 else -0.5
    return rsq, math.hypot(c[1], c[2]), math.atan2(-c[2], c[1]) / (2 * math.pi)


def close(a, b, tol):
    return abs(a - b) <= tol


def check(run, reports):
    p = parameters(os.path.join(run, "TARVEN.NL"))
    problems = []
    stations = []
    for line in open(os.path.join(run, p["FILHDR"]), newline=""):
        line = line.rstrip("\r\n")
        stations.append(dict(id=int(line[:8]), first=int(line[13:17]), last=int(line[22:26])))
    sns = p["NS"] / p["NQ"]
    # A SAME run writes a report per station and month, MONTH to MLAST.
    months = range(p["MONTH"], p["MLAST"] + 1) if p["SAME"] else [p["MONTH"]]
    for month, (s, datafile) in ((m, sd) for m in months for sd in zip(stations, p["FILDAT"])):
        name = "%s%02d%05d.DFT" % (LETTER.get(p["IVAR"], "H"), month, s["id"] % 100000)
        report = open(os.path.join(reports, name), newline="").read().split("\r\n")
        where = lambda what: problems.append("%s: %s" % (name, what))
        t, x, ndata, nfirst, nlast = series(p, s, os.path.join(run, datafile), month)
        tref = s["first"] if p["IPHASE"] <= 0 else 1900.0 if p["IPHASE"] == 1 else p["TREF"]
        if p["IPHASE"] == 1:
            where("IPHASE 1 is not covered by this check")
        label = MONTHS[3 * month - 3:3 * month] + "  "
        # I3 fields: a count above 999 is written as asterisks.
        i3 = lambda n: "%3d" % n if -99 <= n <= 999 else "***"
        head = '    "%s%9s"%s"(S)"%5d-%4d  (%s NON-MISSING %s%s MISSING %s)"' % (
            label, LABELS[4 * p["IVAR"] - 4:4 * p["IVAR"]], p["VTIME"], nfirst, nlast, i3(len(x)),
            p["VTIME"][:4], i3(ndata - len(x)), p["VTIME"][:4])
        if report[3] != head:
            where("heading line 2 is %r, expected %r" % (report[3], head))
        m = ndata // 2
        for i, alpha in enumerate((0.01, 0.05, 0.10)):
            line = report[8 + i]
            post, prior = float(line[25:35]), float(line[40:50])
            if not (close(post, 1 - (alpha / m) ** (1 / (m - 1)), 2e-7) and
                    close(prior, 1 - alpha ** (1 / (m - 1)), 2e-7)):
                where("significance line %r" % line)
        mean = sum(x) / len(x)
        sd = math.sqrt(sum((v - mean) ** 2 for v in x) / len(x))
        if not (close(float(report[12][9:23]), mean, 2e-5 * max(1, abs(mean))) and
                close(float(report[12][35:49]), sd, 2e-5 * max(1, sd))):
            where("mean line %r (mean %.7f, sd %.7f)" % (report[12], mean, sd))

        # The grid and the fit of every band.
        nbands = (p["NYEARS"] if p["NYEARS"] > 0 else ndata) // 2
        div = p["NYEARS"] if p["NYEARS"] > 0 else ndata
        odd = (p["NYEARS"] if p["NYEARS"] > 0 else ndata) % 2 == 1
        end = min(p["IBDEND"], nbands)
        beg = min(max(p["IBDBEG"], 0), end)
        grid = []
        for band in range(beg, end + 1):
            for ibd in range(1, p["IBDINT"] + 1):
                if ibd > 1 and band == end:
                    break
                if ibd == 1 and band == 0:
                    continue
                grid.append((band + (ibd - 1) / p["IBDINT"]) / div)
        fits = [fit(t, x, f, tref, one_term=(not odd and f * div == nbands)) for f in grid]
        nsel = len(x)
        body = [l for l in report[17:] if l]
        if p["FULL"]:
            listed = list(range(len(grid)))
        else:
            r = [q[0] for q in fits]
            listed = [i for i in range(len(r))
                      if (i == 0 or r[i] > r[i - 1]) and (i + 1 == len(r) or r[i] > r[i + 1])
                      and r[i] >= p["CUTOFF"]]
            count = " NO. OF DISPLAYED PEAKS: %5d     CUTOFF R^2:%13.5f" % (len(listed), p["CUTOFF"])
            if body[-1:] != [count]:
                where("count line %r, expected %r" % (body[-1:], count))
            body = body[:-1]
        if len(body) != len(listed):
            where("%d rows, expected %d" % (len(body), len(listed)))
            continue
        for row, i in zip(body, listed):
            f = grid[i]
            v = [float(row[0:14])] + [float(row[14 + 13 * k:27 + 13 * k]) for k in range(6)]
            rsq, amp, pha = fits[i]
            fratio = rsq * (nsel - 3) / ((1 - rsq) * 2)
            nyquist = not odd and f * div == nbands
            # The program's sums are 32-bit running sums over the series: its
            # coefficients carry errors of about 1e-6 of the standard
            # deviation for a series of up to 400 values; beyond that they
            # grow, at worst, with the square of the number of terms (each of
            # the N roundings of a running sum is up to one unit of the sum
            # so far).  A small amplitude turns them into a larger phase
            # error, and a R-square near 1 into a larger F-ratio error.
            terms = max(1.0, nsel / 400.0) ** 2
            tol_coef = 2e-5 * max(1, amp) + 2e-6 * sd * terms
            tol_pha = 2e-5 + tol_coef / (2 * math.pi * max(amp, 1e-12))
            tol_f = 2e-5 * max(1, fratio) + 3e-6 * terms * (nsel - 3) / (2 * (1 - rsq) ** 2)
            ok = (close(v[0], ndata * f, 1e-4) and close(v[1], f * sns, 2e-7) and
                  close(v[2], 1 / (f * sns), 2e-6 * v[2]) and close(v[3], rsq, 2e-5) and
                  close(v[4], amp, tol_coef) and
                  (close(v[5], pha, tol_pha) or close(abs(v[5]), 0.5, tol_pha) and close(abs(pha), 0.5, tol_pha)) and
                  (nyquist or close(v[6], fratio, tol_f)))
            if not ok:
                where("band row %r, expected R2 %.6f AMP %.6f PHA %.6f F %.6f" % (row, rsq, amp, pha, fratio))
    return problems


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    run = sys.argv[1]
    reports = sys.argv[2] if len(sys.argv) == 3 else os.path.join(run, "expected")
    problems = check(run, reports)
    for pr in problems:
        print(pr)
    print("%s: %s" % (run, "reports agree" if not problems else "%d problems" % len(problems)))
    sys.exit(1 if problems else 0)


if __name__ == "__main__":
    main()
