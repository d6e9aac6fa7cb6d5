#!/usr/bin/env bash
# The Debian package as a user gets it: builds it (in a build folder of its
# own, the build/ folder is left alone), installs it with apt on this
# machine, runs the first shipped example from the PATH and compares its
# reports with the expected ones, imports tarven in /usr/bin/python3 and
# runs a small periodogram, finds the man pages, then removes the package
# and checks that nothing of it is left.  It needs root and apt (CI runs as
# root on a fresh machine); without them it says so and checks nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
say() { echo "tools/deb_check.sh: $*" >&2; }
fail() {
  say "FAILED: $*"
  exit 1
}
if [ "$(id -u)" -ne 0 ]; then
  say "skipped: installing a package needs root (CI runs it as root)"
  exit 0
fi
if ! command -v apt-get >/dev/null 2>&1 || ! command -v dpkg-query >/dev/null 2>&1; then
  say "skipped: this machine has no apt-get and dpkg"
  exit 0
fi
for tool in cpack dpkg-shlibdeps help2man; do
  command -v "$tool" >/dev/null 2>&1 || fail "$tool is missing (tools/deps.sh test installs it)"
done
if [ "$(dpkg-query -W -f '${db:Status-Status}' tarven 2>/dev/null)" = installed ]; then
  fail "a package tarven is installed already; remove it first (apt remove tarven)"
fi

work=$(mktemp -d /tmp/tarven-deb-check.XXXXXX)
installed=""
added_packages=""
# Whatever happens, the machine is left as it was found: the package and
# the packages its install brought in removed, the work folder gone.
cleanup() {
  if [ -n "$installed" ]; then
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq tarven $added_packages </dev/null >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# quietly LOG COMMAND...: runs COMMAND with its output in LOG, shown when it fails.
quietly() {
  local log=$1
  shift
  if ! "$@" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    fail "$* (its output above, all of it in $log)"
  fi
}
# The files and folders under the package's folders whose names say tarven.
tarven_paths() { find /usr /etc /opt -name '*tarven*' 2>/dev/null | sort; }
installed_packages() { dpkg-query -W -f '${db:Status-Status} ${Package}\n' | sed -n 's/^installed //p' | sort; }

say "building the package"
quietly "$work/configure.log" cmake -S . -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
  -DTARVEN_TESTS=OFF -DTARVEN_BENCH=OFF -DTARVEN_PYTHON=ON
quietly "$work/build.log" cmake --build "$work/build" -j"$(nproc)"
quietly "$work/cpack.log" cpack -G DEB --config "$work/build/CPackConfig.cmake" -B "$work/package"
debs=("$work"/package/tarven_*_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single tarven_<version>_<arch>.deb"
deb=${debs[0]}
say "made $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"

tarven_paths >"$work/paths.before"
installed_packages >"$work/packages.before"
say "installing it with apt"
installed=yes
quietly "$work/install.log" env DEBIAN_FRONTEND=noninteractive apt-get install -y "$deb"
installed_packages >"$work/packages.after"
added_packages=$(comm -13 "$work/packages.before" "$work/packages.after" | grep -v -x tarven || true)
[ -z "$added_packages" ] || say "apt brought in: $added_packages"

say "running the example temperature from the PATH"
for program in tarven tarven-network tarven-import; do
  [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program on the PATH"
  quietly "$work/$program-version.log" "$program" --version
done
example=$root/examples/temperature
mkdir "$work/run"
cp "$example"/TARVEN.NL "$example"/STATIONS.LST "$example"/*.DAT "$work/run/"
(cd "$work/run" && SOURCE_DATE_EPOCH=826034820 TZ=UTC tarven TARVEN.NL </dev/null >console.txt 2>stderr.txt) ||
  fail "tarven TARVEN.NL stopped with status $? (see $work/run/stderr.txt)"
for expected in "$example"/expected/*; do
  cmp "$expected" "$work/run/$(basename "$expected")" || fail "$(basename "$expected") differs from examples/temperature/expected/"
done

say "importing tarven in /usr/bin/python3"
# A wave of period 8 years and amplitude 3 over 40 years: band 5 (frequency
# 5/40 per year) takes all of the variance, every other band of the grid,
# orthogonal to it over whole cycles, none.
(cd "$work" && /usr/bin/python3 - <<'EOF') || fail "the periodogram in /usr/bin/python3"
import numpy as np
import tarven

assert tarven.__file__.startswith("/usr/lib/python3/dist-packages/tarven/"), tarven.__file__
years = np.arange(1961, 2001)
p = tarven.periodogram(3.0 * np.cos(2 * np.pi * (years - 1961) / 8.0), years)
wave = p[p.band == 5].iloc[0]
assert wave.period == 8.0 and wave.r_square > 0.999999 and abs(wave.amplitude - 3.0) < 1e-5, wave
assert (p[p.band != 5].r_square < 1e-6).all(), p
EOF

if command -v man >/dev/null 2>&1; then
  for program in tarven tarven-network tarven-import; do
    page=$(man -w "$program") || fail "man -w $program finds no man page"
    [ "$page" = "/usr/share/man/man1/$program.1" ] || fail "man -w $program gives $page"
  done
else
  say "no man on this machine: the man pages are not looked up"
fi

say "removing it"
dpkg-query -L tarven >"$work/package.files"
quietly "$work/remove.log" env DEBIAN_FRONTEND=noninteractive apt-get remove -y tarven $added_packages
installed=""
while IFS= read -r path; do
  [ "$path" != /. ] || continue
  if [ -d "$path" ] && [ ! -L "$path" ]; then
    # A folder may stay only as another package's.
    dpkg-query -S "$path" >/dev/null 2>&1 || fail "the folder $path is left"
  elif [ -e "$path" ] || [ -L "$path" ]; then
    fail "$path is left"
  fi
done <"$work/package.files"
tarven_paths >"$work/paths.after"
if ! cmp -s "$work/paths.before" "$work/paths.after"; then
  comm -13 "$work/paths.before" "$work/paths.after" >&2
  fail "these are left after removing the package"
fi
say "passed: $(basename "$deb") installs, runs from the PATH, imports in /usr/bin/python3 and removes cleanly"
