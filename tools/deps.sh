#!/usr/bin/env bash
# Checks that the build's tools and libraries are on the machine and
# installs the missing ones from the distribution's packages.  With the
# argument "fuzz" it also checks for clang with libFuzzer (the fuzz targets).
set -euo pipefail
need=()
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v python3 >/dev/null 2>&1 || need+=(python3)
# The network driver's cluster test starts a single-node Slurm of its own.
command -v slurmctld >/dev/null 2>&1 || need+=(slurm-wlm)
command -v munged >/dev/null 2>&1 || need+=(munge)
# Periodogram pictures: PLplot (found with pkg-config); their check in the
# tests renders them with librsvg.
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
[ -f /usr/include/plplot/plplot.h ] || need+=(libplplot-dev)
command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
# The check of Fisher's p-value against a high-precision evaluation.
python3 -c 'import mpmath' >/dev/null 2>&1 || need+=(python3-mpmath)
if [ "${1:-}" = fuzz ]; then
  # clang that links a libFuzzer target; the runtime is a package of its own.
  command -v clang++ >/dev/null 2>&1 || need+=(clang)
  if ! echo 'extern "C" int LLVMFuzzerTestOneInput(const char*, unsigned long) { return 0; }' |
      clang++ -x c++ -fsanitize=fuzzer,address,undefined - -o /dev/null >/dev/null 2>&1; then
    need+=(libclang-rt-dev)
  fi
fi
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}" >&2
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq </dev/null
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${need[@]}" </dev/null
fi
