#!/usr/bin/env python3
"""Writes a synthetic station network for the network driver:

    tools/make_network.py DIR STATIONS [YEARS]

DIR gets template.nl (all twelve months of every year, time in months,
every band of the station's own length with two frequencies per band),
stations.lst, files.txt and data/S0000001.DAT ... with YEARS years (default
50) of monthly temperatures each: a seasonal cycle, a multi-year cycle,
noise from a fixed generator, and some missing months.
"""
import math
import os
import sys


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    out, n = sys.argv[1], int(sys.argv[2])
    years = int(sys.argv[3]) if len(sys.argv) == 4 else 50
    os.makedirs(os.path.join(out, "data"), exist_ok=True)
    state = 12345
    def uniform():
        nonlocal state
        state = (6364136223846793005 * state + 1442695040888963407) % 2**64
        return ((state >> 11) + 0.5) / 2.0**53
    labels = ["IVAR=", "VUNITS=", "VTIME=", "NS=", "NQ=", "MFIRST=", "MLAST=", "MONTH=",
              "NFIRST=", "NLAST=", "ITIME=", "NSTA=", "SAME=", "IBDBEG=", "IBDEND=", "IBDINT=",
              "IPHASE=", "NYEARS=", "EXPON=", "FACTOR=", "TREF=", "LONG=", "FULL=", "CUTOFF="]
    values = ["1", "DEG C", "MONTHS", "1", "1", "1", "1", "1", "1800", "2100", "1", "1", "F",
              "1", "600", "2", "0", "-1", "0.0", "1.0", "1900.", "T", "T", "0.0"]
    with open(os.path.join(out, "template.nl"), "w", newline="") as f:
        for l, v in zip(labels, values):
            f.write("%-7s%s\r\n" % (l, v))
        f.write("FILDAT X.DAT\r\nFILHDR STATIONS.LST\r\n")
    with open(os.path.join(out, "stations.lst"), "w", newline="") as lst, \
         open(os.path.join(out, "files.txt"), "w") as files:
        for k in range(n):
            first = 1900 + k % 40
            lst.write("%8d     %4d     %4d %8.1f %8.1f%7.0f%-18s\r\n" % (
                k + 1, first, first + years - 1, -60 + (k * 7) % 120, -180 + (k * 11) % 360,
                k % 3000, "STATION %d" % (k + 1)))
            name = "S%07d.DAT" % (k + 1)
            files.write("data/%s\n" % name)
            with open(os.path.join(out, "data", name), "w", newline="") as d:
                for y in range(first, first + years):
                    rec = "%8d" % y
                    for m in range(1, 13):
                        v = 10 - 8 * math.cos(2 * math.pi * (m - 1.5) / 12) + \
                            0.7 * math.cos(2 * math.pi * y / 7.3 + k) + 1.5 * (uniform() - 0.5) * 2
                        if uniform() < 0.02:
                            v = 99.9
                        rec += "%9.1f" % v
                    d.write(rec + "\r\n")


if __name__ == "__main__":
    main()
