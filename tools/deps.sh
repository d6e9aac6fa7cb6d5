#!/usr/bin/env bash
# Installs from the distribution's packages what is missing for one use of
# the project (it uses sudo when not run as root):
#   tools/deps.sh        building and running the programs: compiler, CMake,
#                        make, pkg-config, PLplot with its cairo devices
#                        (pictures: SVG, PNG, PDF), the NetCDF C
#                        library (tarven-import's gridded sources) and
#                        help2man (the man pages, made from each
#                        program's --help)
#   tools/deps.sh test   that, and what the tests and the benchmarks need:
#                        GoogleTest, Google Benchmark, python3 with mpmath
#                        and numpy (independent checks), librsvg (renders the pictures)
#                        and zlib (reads the renderings),
#                        Slurm and munge (the network driver's cluster test),
#                        clang-format (the format check), Chromium (the
#                        overview page's browser test), and for the Python
#                        module pybind11, the Python headers, numpy, pandas,
#                        xarray, pytest, astropy (its benchmark), dask
#                        with distributed (grids held by Dask), and
#                        dpkg-dev (dpkg-shlibdeps: the Debian package's
#                        dependencies, tools/deb_check.sh)
#   tools/deps.sh fuzz   that, and clang with its libFuzzer runtime
set -euo pipefail
use=${1:-run}
case "$use" in
  run | test | fuzz) ;;
  *)
    echo "usage: tools/deps.sh [run|test|fuzz]" >&2
    exit 2
    ;;
esac
need=()
# Whether the system's Python 3, which Debian's python3-* packages serve and
# for which the Python module is built, imports a module.
system_python_has() { /usr/bin/python3 -c "import $1" >/dev/null 2>&1; }
command -v cmake >/dev/null 2>&1 || need+=(cmake)
command -v g++ >/dev/null 2>&1 || need+=(g++)
command -v make >/dev/null 2>&1 || need+=(make)
command -v pkg-config >/dev/null 2>&1 || need+=(pkg-config)
[ -f /usr/include/plplot/plplot.h ] || need+=(libplplot-dev)
# PLplot's cairo devices draw the PNG and PDF pictures (--plot-format).
dpkg -s plplot-driver-cairo >/dev/null 2>&1 || need+=(plplot-driver-cairo)
[ -f /usr/include/netcdf.h ] || need+=(libnetcdf-dev)
command -v help2man >/dev/null 2>&1 || need+=(help2man)
if [ "$use" != run ]; then
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
  command -v python3 >/dev/null 2>&1 || need+=(python3)
  system_python_has mpmath || need+=(python3-mpmath)
  command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
  # zlib reads the renderings of the pictures in the tests.
  [ -f /usr/include/zlib.h ] || need+=(zlib1g-dev)
  command -v slurmctld >/dev/null 2>&1 || need+=(slurm-wlm)
  command -v munged >/dev/null 2>&1 || need+=(munge)
  command -v clang-format >/dev/null 2>&1 || need+=(clang-format)
  # The Python module (TARVEN_PYTHON, on with the tests): pybind11's headers
  # and CMake files, and the headers of the Python it is built for.
  [ -f /usr/include/pybind11/pybind11.h ] || need+=(pybind11-dev)
  compgen -G '/usr/include/python3*/Python.h' >/dev/null || need+=(python3-dev)
  # What the module imports: arrays, its DataFrames, its grids.
  system_python_has numpy || need+=(python3-numpy)
  system_python_has pandas || need+=(python3-pandas)
  system_python_has xarray || need+=(python3-xarray)
  # The runner of the module's tests (ctest runs it).
  system_python_has pytest || need+=(python3-pytest)
  # The module's benchmark compares it with astropy's LombScargle.
  system_python_has astropy || need+=(python3-astropy)
  # Grids held by Dask: periodogram_grid's lazy form is tested on a
  # distributed.LocalCluster of worker processes, and benchmarked on one.
  system_python_has dask || need+=(python3-dask)
  system_python_has distributed || need+=(python3-distributed)
  # Headless Chromium opens the overview page in its browser test (driven
  # over its DevTools pipe by tools/headless_chromium.py).
  command -v chromium >/dev/null 2>&1 || need+=(chromium)
  # cpack -G DEB declares the libraries the programs link through
  # dpkg-shlibdeps (tools/deb_check.sh builds and installs the package).
  command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
fi
if [ "$use" = fuzz ]; then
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
