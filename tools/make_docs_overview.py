#!/usr/bin/env python3
"""Redraws docs/overview-page.png, the overview page's screenshot in docs/guide/outputs.md.

    tools/make_docs_overview.py

Runs the built program (build/tarven) on a generated network of 60
stations over Europe (60 Januaries each, a cosine of one of five periods
with noise) with --summary --overview --plot --csv --red-noise --fdr, so
that its counts give the stations at false discovery rates, opens the page in
headless Chromium, sorts the table by fisher_p_value, clicks its first
row and takes a screenshot of the page's top.
"""

import math
import os
import random
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tools"))
import headless_chromium as hc  # noqa: E402

FIRST, LAST, STATIONS = 1931, 1990, 60
PERIODS = [2.5, 4.0, 7.5, 11.0, 20.0]


def main():
    rng = random.Random(7)
    with tempfile.TemporaryDirectory() as folder:
        params = [("IVAR", "1"), ("VUNITS", "DEG C"), ("VTIME", "YEARS"), ("NS", "1"),
                  ("NQ", "1"), ("MFIRST", "1"), ("MLAST", "1"), ("MONTH", "1"),
                  ("NFIRST", str(FIRST)), ("NLAST", str(LAST)), ("ITIME", "0"),
                  ("NSTA", str(STATIONS)), ("SAME", "F"), ("IBDBEG", "1"), ("IBDEND", "30"),
                  ("IBDINT", "1"), ("IPHASE", "0"), ("NYEARS", str(LAST - FIRST + 1)),
                  ("EXPON", "0.0"), ("FACTOR", "1.0"), ("TREF", "1900."), ("LONG", "F"),
                  ("FULL", "F"), ("CUTOFF", "0.05")]
        lines = ["%-7s%s" % (name + "=", v) for name, v in params]
        records = []
        for k in range(STATIONS):
            lat, lon = rng.uniform(37, 62), rng.uniform(-8, 30)
            period = PERIODS[int((lon + 8) / 38 * len(PERIODS)) % len(PERIODS)]
            amplitude = rng.uniform(0.2, 1.4)
            data = "S%02d.DAT" % (k + 1)
            lines.append("FILDAT " + data)
            records.append("%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s" %
                           (1001 + k, FIRST, LAST, lat, lon, rng.randrange(0, 900),
                            "STATION %d" % (1001 + k)))
            with open(os.path.join(folder, data), "w", newline="") as f:
                for year in range(FIRST, LAST + 1):
                    v = 2 + amplitude * math.cos(2 * math.pi * (year - FIRST) / period) + \
                        rng.gauss(0, 1)
                    f.write("%8d" % year + "%9.1f" % v + "%9.1f" % 0 * 11 + "\r\n")
        lines.append("FILHDR STATIONS.LST")
        with open(os.path.join(folder, "TARVEN.NL"), "w", newline="") as f:
            f.write("\r\n".join(lines) + "\r\n")
        with open(os.path.join(folder, "STATIONS.LST"), "w", newline="") as f:
            f.write("\r\n".join(records) + "\r\n")
        subprocess.run([os.path.join(root, "build", "tarven"), "--summary", "summary.csv",
                        "--overview", "--plot", "--csv", "--red-noise", "--fdr", "TARVEN.NL"], cwd=folder, check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       env=dict(os.environ, SOURCE_DATE_EPOCH="826034820", TZ="UTC"))
        page = os.path.join(folder, "index.html")
        with hc.Browser(width=1280, height=1000) as browser:
            browser.open(urllib.parse.urljoin("file:", urllib.request.pathname2url(page)))
            browser.evaluate("document.querySelector('th[data-column=\"fisher_p_value\"]').click()")
            browser.evaluate("document.querySelector('#table-body tr').click()")
            browser.evaluate("new Promise((done) => { const i = document.getElementById("
                             "'station-picture'); if (i.complete) done(); else i.onload = done; })")
            browser.evaluate("window.scrollTo(0, 0)")
            if browser.problems():
                sys.exit("the page reported: %s" % browser.problems())
            png = browser.screenshot()
    with open(os.path.join(root, "docs", "overview-page.png"), "wb") as f:
        f.write(png)
    print("docs/overview-page.png: %d bytes" % len(png))


if __name__ == "__main__":
    main()
