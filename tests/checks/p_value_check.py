#!/usr/bin/env python3
"""Reference values of the two p-values of the program, and a check of its
Fisher p-value.

The program's Fisher p-value, P(g > x) for the largest of m
harmonic R-squares, against an independent high-precision evaluation of

    P(g > x) = sum over j = 1 .. floor(1/x) of (-1)^(j-1) C(m, j) (1 - j x)^(m-1)

with mpmath, at a working precision of 40 digits more than the largest term
has, so the alternating sum keeps every digit that a double can show.

    tests/checks/p_value_check.py [--points N]
    tests/checks/p_value_check.py --fisher-table
    tests/checks/p_value_check.py --f-table

The first form compiles a small driver with src/significance/p_values.cpp, has it
evaluate every 32-bit x of a dense grid for m = 2, 5, 60, 120, 300 and 600
(geometric and uniform in x from just above 1/m to just below 1, Fisher's
limits at several levels, the 32-bit neighbours of 1/m and of 1) and reports
the largest absolute and relative errors.  The accuracy promised is an
absolute error of at most 1e-12 everywhere and a relative error of at most
1e-9 where p < 1e-3 (for p a normal double); exit status 0 when it holds at
every point, 1 otherwise.

--fisher-table prints the Fisher reference table of the unit test
(tests/significance/p_values_test.cpp); --f-table its F-test table:
P(F > f) for F with 2 and v = NSEL - 3 degrees of freedom at the band's
F-ratio f = R v / (2 (1 - R)), from the regularized incomplete beta function,
P(F > f) = I_{v / (v + 2 f)}(v / 2, 1) with v / (v + 2 f) = 1 - R.
"""
import math
import os
import struct
import subprocess
import sys
import tempfile

import mpmath as mp

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
MS = [2, 5, 60, 120, 300, 600]

DRIVER = r"""
#include <cstdio>
#include <cstring>
#include <cstdint>
#include "significance/p_values.h"
int main() {
  int m; unsigned bits;
  while (std::scanf("%d %x", &m, &bits) == 2) {
    float x; std::memcpy(&x, &bits, 4);
    std::printf("%.17g\n", tarven::fisher_p_value(x, m));
  }
}
"""


def f32(v):
    """The 32-bit float nearest to v, as a Python float."""
    return struct.unpack("<f", struct.pack("<f", float(v)))[0]


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def next_up(x):
    return struct.unpack("<f", struct.pack("<I", bits(x) + 1))[0]


def next_down(x):
    return struct.unpack("<f", struct.pack("<I", bits(x) - 1))[0]


def reference(m, x):
    """P(g > x) for the 32-bit x, exactly enough for a double."""
    if x * m <= 1:
        return mp.mpf(1)
    if x >= 1:
        return mp.mpf(0)
    jmax = min(m, math.ceil(1 / x) + 1)
    top = 0.0
    for j in range(1, jmax + 1):
        if j * x >= 1:
            break
        lt = (math.lgamma(m + 1) - math.lgamma(j + 1) - math.lgamma(m - j + 1)
              + (m - 1) * math.log1p(-j * x))
        top = max(top, lt / math.log(10))
    with mp.workdps(int(top) + 40):
        xm = mp.mpf(x)
        s = mp.mpf(0)
        c = mp.mpf(1)
        for j in range(1, m + 1):
            if j * xm >= 1:
                break
            c = c * (m - j + 1) / j
            t = c * (1 - j * xm) ** (m - 1)
            s += t if j % 2 else -t
        return +s


def limit(m, alpha):
    """Fisher's a-posteriori limit 1 - (alpha/m)^(1/(m-1)) as a 32-bit float."""
    return f32(1 - (alpha / m) ** (1 / (m - 1)))


def grid(m, n):
    lo = 1.0 / m
    xs = set()
    for i in range(1, n):
        xs.add(f32(lo * (1 / lo) ** (i / n)))
        xs.add(f32(lo + (1 - lo) * i / n))
    for alpha in (0.5, 0.1, 0.05, 0.01, 1e-3, 1e-6, 1e-12):
        xs.add(limit(m, alpha))
    a = f32(lo)
    for _ in range(3):
        xs.update((a, next_up(a), next_down(a)))
        a = next_up(a)
    b = next_down(1.0)
    for _ in range(3):
        xs.add(b)
        b = next_down(b)
    return sorted(x for x in xs if 0 < x < 1)


def program_values(points):
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "driver.cpp")
        exe = os.path.join(tmp, "driver")
        with open(src, "w") as f:
            f.write(DRIVER)
        subprocess.run(["g++", "-std=c++20", "-O2", "-ffp-contract=off",
                        "-I", os.path.join(ROOT, "include"), "-I", os.path.join(ROOT, "src"),
                        src, os.path.join(ROOT, "src", "significance", "p_values.cpp"),
                        "-lquadmath", "-o", exe], check=True)
        text = "".join("%d %08x\n" % (m, bits(x)) for m, x in points)
        out = subprocess.run([exe], input=text, capture_output=True, text=True, check=True)
        return [float(v) for v in out.stdout.split()]


def table():
    cases = []
    for m in MS:
        lo = f32(1.0 / m)
        xs = [f32(1e-4), lo, next_up(lo), f32(1.5 / m), f32(2.5 / m), f32(3 / m),
              limit(m, 0.9), limit(m, 0.5), limit(m, 0.1), limit(m, 0.05), limit(m, 0.01),
              limit(m, 1e-6), f32(0.5), f32(0.9), next_down(1.0)]
        for x in sorted(set(x for x in xs if 0 < x < 1)):
            cases.append((m, x, reference(m, x)))
    for m, x, p in cases:
        print("      {%d, %sf, %sL}," % (m, repr(x), mp.nstr(p, 20, min_fixed=-4, max_fixed=1)))


def f_table():
    for nsel in (4, 5, 30, 97, 1200):
        for r in (f32(1e-6), f32(0.01), f32(0.13343), f32(0.5), f32(0.9), f32(0.999),
                  next_down(1.0)):
            v = nsel - 3
            with mp.workdps(60):
                p = mp.betainc(mp.mpf(v) / 2, 1, 0, 1 - mp.mpf(r), regularized=True)
            print("      {%sf, %d, %sL}," % (repr(r), nsel, mp.nstr(p, 20, min_fixed=-4,
                                                                 max_fixed=1)))


def main():
    args = sys.argv[1:]
    if "--fisher-table" in args:
        table()
        return 0
    if "--f-table" in args:
        f_table()
        return 0
    n = 400
    if "--points" in args:
        n = int(args[args.index("--points") + 1])
    points = [(m, x) for m in MS for x in grid(m, n)]
    got = program_values(points)
    worst_abs = worst_rel = 0.0
    bad = 0
    for (m, x), p_hat in zip(points, got):
        p = reference(m, x)
        err = abs(mp.mpf(p_hat) - p) if not math.isnan(p_hat) else mp.inf
        ok = err <= 1e-12
        rel = 0.0
        if p < 1e-3 and p >= 2.2250738585072014e-308:
            rel = float(err / p)
            ok = ok and rel <= 1e-9
            worst_rel = max(worst_rel, rel)
        worst_abs = max(worst_abs, float(err))
        if not ok:
            bad += 1
            print("m=%d x=%r: program %r, reference %s" % (m, x, p_hat, mp.nstr(p, 20)))
    print("%d points, m in %s: largest absolute error %.3g, largest relative error "
          "(p < 1e-3) %.3g, %d outside the target" % (len(points), MS, worst_abs, worst_rel, bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
