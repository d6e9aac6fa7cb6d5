#!/usr/bin/env bash
# Builds the fuzz targets (the fuzz preset, build folder build-fuzz) and runs
# each for a few seconds on its seeds and saved cases, so that the fuzz build
# and the targets cannot break unseen.  Longer runs: see docs/dev/fuzzing.md.
#   tools/fuzz_smoke.sh [SECONDS]      (default 5 per target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-5}
tools/deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TMPDIR=$work
for target in layout_parse field_input parameter_file series_reader whole_run csv_wide csv_long \
  ghcnm cf_time_unit netcdf_import; do
  mkdir -p "$work/corpus/$target"
  inputs=("$work/corpus/$target" "fuzz/seeds/$target")
  [ -d "tests/fuzz_cases/$target" ] && inputs+=("tests/fuzz_cases/$target")
  echo "fuzz_$target: ${seconds} s on ${inputs[*]:1}"
  build-fuzz/fuzz_$target -max_total_time="$seconds" -max_len=8192 -timeout=20 \
    -artifact_prefix="$work/" -print_final_stats=0 "${inputs[@]}" \
    >"$work/$target.log" 2>&1 || {
    tail -n 40 "$work/$target.log" >&2
    echo "fuzz_$target failed" >&2
    exit 1
  }
  grep -E '^#[0-9]+.*DONE' "$work/$target.log" | tail -n 1
done
echo "fuzz smoke: every target ran clean"
