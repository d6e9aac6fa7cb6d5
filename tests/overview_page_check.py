#!/usr/bin/env python3
"""The overview page in a real browser: headless Chromium opens index.html.

    tests/overview_page_check.py TARVEN-BINARY [--network TARVEN-NETWORK] [--screenshot PNG]

Runs the built program on a generated network of 8 stations (7 cosines of
known periods with noise, one constant station that is skipped) over two
months with --summary out/summary.csv --overview --plot --csv (or, with
--network, the network command on the same stations in shards of 3 with
--csv --plot, its reports, tables and pictures in out/reports/), opens
out/index.html from the disk in headless Chromium (DevTools protocol over a
pipe) and checks, against the summary file read here: no console error,
exception, dialog or failed load, and no load from anywhere but the disk;
one table row per station and month; sorting by fisher_p_value puts the
rows in the order of their p-values, smallest first; each filter narrows
the rows to those the summary says; a click on a station's mark and on a
table row shows that station with its picture (loaded), report and band
table (in the folder of the reports); a click on the picture shows it at its own full size over
the page, and Escape closes it; a station name holding HTML shows as text; a screenshot is not
blank.  Exits 77 (a skip for CTest) when Chromium cannot start.
"""

import csv
import math
import os
import random
import subprocess
import sys
import tempfile
import time
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tools"))
import headless_chromium as hc  # noqa: E402

HOSTILE = "</script><b>x</b>"
# Station number, name, latitude, longitude, period in years (0: noise
# only, None: constant), amplitude.
STATIONS = [
    (101, "NORTHFIELD", 52.1, 5.2, 7.5, 2.0),
    (202, "LOW MARSH", 40.0, -100.0, 20.0, 1.5),
    (303, HOSTILE, -33.9, 18.4, 4.0, 1.0),
    (404, 'A & B "Q"', 35.7, 139.7, 3.0, 0.5),
    (505, "HIGH PLAIN", -23.5, -46.6, 0, 0),
    (606, "COAST ROAD", 64.1, -21.9, 12.0, 2.0),
    (707, "DRY VALLEY", -31.9, 115.9, 2.5, 1.2),
    (808, "STILL WATER", 0.0, 30.0, None, 0),
]
FIRST, LAST, MONTHS = 1931, 1990, 2


def make_run(folder, stations_of_run=STATIONS, months_of_run=MONTHS):
    """Writes the run's parameter file, station list and data files."""
    rng = random.Random(19)
    params = [("IVAR", "1"), ("VUNITS", "DEG C"), ("VTIME", "YEARS"), ("NS", "1"), ("NQ", "1"),
              ("MFIRST", "1"), ("MLAST", str(months_of_run)), ("MONTH", "1"), ("NFIRST", str(FIRST)),
              ("NLAST", str(LAST)), ("ITIME", "0"), ("NSTA", str(len(stations_of_run))), ("SAME", "T"),
              ("IBDBEG", "1"), ("IBDEND", "30"), ("IBDINT", "1"), ("IPHASE", "0"),
              ("NYEARS", str(LAST - FIRST + 1)), ("EXPON", "0.0"), ("FACTOR", "1.0"),
              ("TREF", "1900."), ("LONG", "F"), ("FULL", "F"), ("CUTOFF", "0.05")]
    lines = ["%-7s%s" % (name + "=", v) for name, v in params]
    stations = []
    for k, (number, name, lat, lon, period, amplitude) in enumerate(stations_of_run):
        data = "S%d.DAT" % (k + 1)
        lines.append("FILDAT " + data)
        stations.append("%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s" %
                        (number, FIRST, LAST, lat, lon, 10 * k, name))
        records = []
        for year in range(FIRST, LAST + 1):
            months = []
            for month in range(12):
                if period is None:
                    v = 5.0
                else:
                    wave = amplitude / (1 + month) * math.cos(
                        2 * math.pi * (year - FIRST) / period) if period else 0
                    v = 10 + wave + rng.gauss(0, 1)
                months.append("%9.1f" % v)
            records.append("%8d" % year + "".join(months))
        with open(os.path.join(folder, data), "w", newline="") as f:
            f.write("\r\n".join(records) + "\r\n")
    lines.append("FILHDR STATIONS.LST")
    with open(os.path.join(folder, "files.txt"), "w") as f:
        f.write("".join("S%d.DAT\n" % (k + 1) for k in range(len(stations_of_run))))
    with open(os.path.join(folder, "TARVEN.NL"), "w", newline="") as f:
        f.write("\r\n".join(lines) + "\r\n")
    with open(os.path.join(folder, "STATIONS.LST"), "w", newline="") as f:
        f.write("\r\n".join(stations) + "\r\n")


def number(text):
    return float(text) if text not in ("", "nan") else math.nan


class Check:
    def __init__(self):
        self.failures = 0

    def equal(self, what, got, want):
        if got != want:
            self.failures += 1
            print("FAIL %s: got %r, want %r" % (what, got, want))
        else:
            print("ok   %s" % what)

    def true(self, what, ok, detail=""):
        self.equal(what + (" (%s)" % detail if detail and not ok else ""), bool(ok), True)


def wait_for(browser, expression, timeout=120):
    """Whether expression comes true in the page; the time limit only ends a
    page that never gets there (a loaded machine takes its time)."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if browser.evaluate(expression):
            return True
        time.sleep(0.05)
    return False


def shown_rows(browser):
    """The summary rows (0-based) of the table's page, top to bottom."""
    return browser.evaluate(
        "[...document.querySelectorAll('#table-body tr')].map((tr) => Number(tr.dataset.row))")


def centre_of(browser, selector):
    """The centre of an element on the screen, scrolled into view first."""
    return browser.evaluate(
        "(() => { const e = document.querySelector(%r); e.scrollIntoView({block: 'center'});"
        " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"
        % selector)


def set_filter(browser, element, value):
    event = "change" if element == "filter-significance" else "input"
    browser.evaluate("(() => { const e = document.getElementById(%r); e.value = %r; "
                     "e.dispatchEvent(new Event(%r)); })()" % (element, value, event))
    return int(browser.evaluate("document.getElementById('summary-table').dataset.shown"))


def picture_loaded(browser, stem):
    """Waits for the station picture and returns whether it is stem.svg, loaded."""
    return browser.evaluate(
        "new Promise((done) => { const i = document.getElementById('station-picture');"
        " if (!i || !i.src.endsWith(%r)) return done(false);"
        " const ok = () => done(i.complete && i.naturalWidth > 0);"
        " if (i.complete) ok(); else { i.onload = ok; i.onerror = () => done(false); } })"
        % ("/" + stem + ".svg"))


def press_escape(browser):
    """A real press of the Escape key."""
    for kind in ("keyDown", "keyUp"):
        browser.page("Input.dispatchKeyEvent", {"type": kind, "key": "Escape", "code": "Escape",
                                                "windowsVirtualKeyCode": 27})


def count_texts(browser):
    """The page's counts, its header line, its table's row count and the
    titles of its histogram's bars."""
    return browser.evaluate(
        "[document.getElementById('counts').textContent,"
        " document.getElementById('source').textContent,"
        " document.getElementById('row-count').textContent,"
        " [...document.querySelectorAll('#histogram title')].map((t) => t.textContent)]")


def counted(n, noun):
    """'1 station', '2 stations'."""
    return "%d %s%s" % (n, noun, "" if n == 1 else "s")


def check_one_station_page(browser, tarven, env, check):
    """A run of one station over one month: every count of its page in the
    singular ('1 station', '1 row')."""
    with tempfile.TemporaryDirectory(prefix="tarven-overview-one-") as folder:
        make_run(folder, STATIONS[:1], 1)
        os.mkdir(os.path.join(folder, "out"))
        run = subprocess.run([tarven, "--summary", "out/summary.csv", "--overview", "TARVEN.NL"],
                             cwd=folder, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        check.equal("the one-station run's exit status", run.returncode, 0)
        with open(os.path.join(folder, "out", "summary.csv"), newline="") as f:
            p = number(next(csv.DictReader(f))["fisher_p_value"])
        check.true("its station is significant at 0.01", p <= 0.01, p)
        page = os.path.join(folder, "out", "index.html")
        browser.open(urllib.parse.urljoin("file:", urllib.request.pathname2url(page)))
        check.true("its page is ready", wait_for(browser, "document.body.dataset.ready"))
        counts, source, row_count, bars = count_texts(browser)
        check.true("its counts in the singular",
                   counts.startswith("1 station, 1 row (station and month), 1 analysed. ")
                   and "1 station with p \u2264 0.01, 1 with p \u2264 0.05." in counts, counts)
        check.true("its header line: 1 station", source.startswith("1 station of summary.csv"),
                   source)
        check.equal("its table: 1 row", row_count, "1 row")
        check.equal("its histogram's bar: 1 station", bars, ["1 station"])


def main():
    tarven = os.path.abspath(sys.argv[1])
    options = dict(zip(sys.argv[2::2], sys.argv[3::2]))
    screenshot = options.get("--screenshot")
    network = options.get("--network")
    check = Check()
    with tempfile.TemporaryDirectory(prefix="tarven-overview-") as folder:
        make_run(folder)
        env = dict(os.environ, SOURCE_DATE_EPOCH="826034820", TZ="UTC")
        if network:
            command = [os.path.abspath(network), "--params", "TARVEN.NL", "--stations",
                       "STATIONS.LST", "--data", "files.txt", "--out", "out", "--shard-size", "3",
                       "--csv", "--plot", "--red-noise", "--fdr"]
            reports = os.path.join(folder, "out", "reports")
        else:
            os.mkdir(os.path.join(folder, "out"))
            command = [tarven, "--summary", "out/summary.csv", "--overview", "--plot", "--csv",
                       "TARVEN.NL"]
            reports = folder
        run = subprocess.run(command, cwd=folder, env=env, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        check.equal("the run's exit status", run.returncode, 0)
        page = os.path.join(folder, "out", "index.html")
        if run.returncode != 0 or not os.path.exists(page):
            print(run.stderr.decode(errors="replace"))
            return 1
        with open(os.path.join(folder, "out", "summary.csv"), newline="") as f:
            summary = list(csv.DictReader(f))
        n = len(summary)
        check.equal("summary rows: one per station and month", n, len(STATIONS) * MONTHS)

        try:
            browser = hc.Browser(width=1280, height=1000)
        except hc.ChromiumMissing as e:
            print("SKIP: %s" % e)
            return 77
        with browser:
            browser.page("Network.enable")
            browser.open(urllib.parse.urljoin("file:", urllib.request.pathname2url(page)))
            check.true("the page is ready", wait_for(browser, "document.body.dataset.ready"))
            table = "document.getElementById('summary-table').dataset"
            check.equal("rows in the page's data", int(browser.evaluate(table + ".total")), n)
            check.equal("rows in the table", len(shown_rows(browser)), n)
            check.equal("stations counted",
                        browser.evaluate("document.getElementById('count-stations').textContent"),
                        str(len(STATIONS)))
            counts, source, row_count, bars = count_texts(browser)
            check.true("the counts in the plural",
                       counts.startswith("%s, %s (station and month), " % (
                           counted(len(STATIONS), "station"), counted(n, "row"))), counts)
            check.true("the header line: N stations",
                       source.startswith(counted(len(STATIONS), "station") + " of "), source)
            check.equal("the table: N rows", row_count, counted(n, "row"))
            check.true("each histogram bar names its count of stations", bars and all(
                b == counted(int(b.split()[0]), "station") for b in bars), bars)
            # The station counts: each station's p-value with its months
            # combined (Sidak, computed here), and with --fdr its q-value.
            column = "ar1_max_p_value" if "ar1_max_q_value" in summary[0] else "fisher_p_value"
            station_rows = {}
            for i, r in enumerate(summary):
                station_rows.setdefault(r["station"], []).append(i)
            station_p = {}
            for st, rs in station_rows.items():
                ps = [number(summary[i][column]) for i in rs]
                ps = [v for v in ps if not math.isnan(v)]
                station_p[st] = 1 - (1 - min(ps)) ** len(ps) if ps else math.nan
            text = lambda i: browser.evaluate("document.getElementById('%s').textContent" % i)
            check.equal("stations at p <= 0.05, months combined", text("count-p05"),
                        str(sum(v <= 0.05 for v in station_p.values())))
            q_column = column.replace("_p_value", "_q_value")
            if q_column in summary[0]:
                station_q = {r["station"]: number(r[q_column]) for r in summary}
                check.equal("stations at a false discovery rate of 5%", text("count-q05"),
                            str(sum(v <= 0.05 for v in station_q.values())))
                check.equal("stations at a false discovery rate of 10%", text("count-q10"),
                            str(sum(v <= 0.1 for v in station_q.values())))
                check.true("the counts name the test and the correction",
                           "Benjamini-Hochberg" in text("counts") and q_column in text("counts"))

            # Sorting: a real click on the column head.
            head = "th[data-column=\"fisher_p_value\"]"
            browser.click(*centre_of(browser, head))
            p = [number(r["fisher_p_value"]) for r in summary]
            want = sorted(range(n), key=lambda r: (math.isnan(p[r]), 0 if math.isnan(p[r]) else p[r], r))
            check.equal("rows sorted by fisher_p_value, smallest first", shown_rows(browser), want)
            check.true("the smallest p-value on top", p[shown_rows(browser)[0]] == min(
                v for v in p if not math.isnan(v)))
            browser.click(*centre_of(browser, head))
            top = shown_rows(browser)[0]
            check.true("a second click: the largest on top",
                       p[top] == max(v for v in p if not math.isnan(v)))

            # Filters, each against the summary.
            periods = [number(r["period"]) for r in summary]
            cases = [
                ("filter-name", "marsh", sum("marsh" in r["name"].lower() for r in summary)),
                ("filter-name", "", n),
                ("filter-period-min", "2", sum(v >= 2 for v in periods)),
                ("filter-period-max", "7", sum(2 <= v <= 7 for v in periods)),
                ("filter-period-min", "", sum(v <= 7 for v in periods)),
                ("filter-period-max", "", n),
                ("filter-significance", "0.01",
                 sum(number(r[column]) < 0.01 for r in summary)),
                ("filter-significance", "s0.05",
                 sum(station_p[r["station"]] <= 0.05 for r in summary)),
                ("filter-significance", "1", n),
            ]
            if q_column in summary[0]:
                cases.insert(-1, ("filter-significance", "q0.1",
                                  sum(station_q[r["station"]] <= 0.1 for r in summary)))
            for element, value, expected in cases:
                got = set_filter(browser, element, value)
                check.equal("%s = %r narrows to the rows the summary says" % (element, value),
                            got, expected)
                check.equal("  and the table shows them", len(shown_rows(browser)), expected)
            check.true("a filter narrows", 0 < cases[0][2] < n and 0 < cases[3][2] < n)

            # A real click on a station's mark on the map.
            number_, name, lat, lon = STATIONS[1][:4]
            rows_of = [r for r in summary if r["station"] == str(number_)]
            best = min(rows_of, key=lambda r: number(r["fisher_p_value"]))
            stem = "T%02d%05d" % (int(best["month"]), number_ % 100000)
            at = browser.evaluate(
                "(() => { const m = document.getElementById('map'); m.scrollIntoView();"
                " const k = Number(m.dataset.lonScale);"
                " const q = new DOMPoint(%r * k, %r).matrixTransform(m.getScreenCTM());"
                " return [q.x, q.y]; })()" % (lon, -lat))
            browser.click(*at)
            check.equal("a click on the map shows the station",
                        browser.evaluate("document.getElementById('station-title').textContent"),
                        "%d %s" % (number_, name))
            check.true("its picture of its most significant month loads", picture_loaded(browser, stem))
            links = browser.evaluate("[...document.querySelectorAll('#station-detail .links a')]"
                                     ".map((a) => a.href)")
            extensions = (".DFT", ".csv", ".svg")
            check.equal("it links its report, band table and picture",
                        [os.path.basename(h) for h in links], [stem + e for e in extensions])
            check.equal("the links lead to the files in the reports' folder",
                        [urllib.request.url2pathname(urllib.parse.urlparse(h).path) for h in links],
                        [os.path.join(reports, stem + e) for e in extensions])
            check.true("  and the files are there",
                       all(os.path.exists(os.path.join(reports, stem + e)) for e in extensions))

            # A real click on the picture: the picture at its own size over the page.
            browser.click(*centre_of(browser, "#station-picture"))
            view = "document.getElementById('picture-view')"
            full = "document.getElementById('picture-full')"
            opened = wait_for(browser, "%s?.open && %s?.complete && %s.naturalWidth > 0"
                              % (view, full, full), timeout=10)
            check.true("a click on the picture opens its full-size view", opened)
            if opened:
                shown, natural, small, source = browser.evaluate(
                    "(() => { const i = %s; return [i.getBoundingClientRect().width, i.naturalWidth,"
                    " document.getElementById('station-picture').getBoundingClientRect().width,"
                    " i.src]; })()" % full)
                check.equal("  the station's picture", os.path.basename(source), stem + ".svg")
                check.equal("  at its own width", shown, natural)
                check.true("  wider than in the station's panel", shown > 1.5 * small,
                           "%s against %s" % (shown, small))
                press_escape(browser)
                check.true("Escape closes the view", wait_for(browser, "!%s.open" % view))

            # A click on a table row: the station of that row, that month.
            set_filter(browser, "filter-name", "<b>")
            row = shown_rows(browser)[0]
            browser.evaluate("document.querySelector('#table-body tr').click()")
            r = summary[row]
            check.equal("a row is the station named with HTML", r["name"], HOSTILE)
            check.equal("a click on the row shows the station, its name as text",
                        browser.evaluate("document.getElementById('station-title').textContent"),
                        "%s %s" % (r["station"], HOSTILE))
            check.true("that row's picture loads",
                       picture_loaded(browser, "T%02d%05d" % (int(r["month"]), int(r["station"]))))
            check.equal("no element was made from a name",
                        browser.evaluate("document.querySelectorAll('td b, h3 b, #map b').length"), 0)
            set_filter(browser, "filter-name", "")

            requests = [e["params"]["request"]["url"] for e in browser.events
                        if e["method"] == "Network.requestWillBeSent"]
            check.true("everything loaded comes from the disk",
                       requests and all(u.split(":")[0] in ("file", "data") for u in requests),
                       requests)
            check.equal("console errors, exceptions, failed loads, dialogs", browser.problems(), [])

            # The screenshot: many pixels that are not white, of many colours.
            browser.evaluate("window.scrollTo(0, 0)")
            width, height, pixels = hc.png_pixels(browser.screenshot(scale=0.5))
            inked = [px for line in pixels for px in line if min(px) < 235]
            colours = {(r >> 4, g >> 4, b >> 4) for r, g, b in inked}
            check.true("the screenshot is not blank", len(inked) > 0.05 * width * height and
                       len(colours) >= 20, "%d inked pixels, %d colours" % (len(inked), len(colours)))
            if screenshot:
                with open(screenshot, "wb") as f:
                    f.write(browser.screenshot())
            if not network:
                check_one_station_page(browser, tarven, env, check)
    print("%d failed" % check.failures)
    return 1 if check.failures else 0


if __name__ == "__main__":
    sys.exit(main())
