#!/usr/bin/env bash
# Configures and builds one configuration:
#   asan     the test configuration: AddressSanitizer + UndefinedBehaviorSanitizer,
#            assertions on, warnings refused; test programs, no benchmarks
#   tsan     ThreadSanitizer: only the threaded test programs (each folder's
#            TSAN list in its CMakeLists.txt), warnings refused
#   release  optimised with assertions on: the demo, the benchmarks, and
#            the test programs of the run-time core and the base library,
#            whose roads differ between an optimised and a checking build
# Usage: scripts/build.sh asan|tsan|release [ninja targets...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true

# The AddressSanitizer build compiles at -O0: a fifth less compile time than
# -Og with the same checks (it instruments every access), and its tests,
# mostly starting processes and waiting on peers, ran no slower. The
# ThreadSanitizer build stays at -Og, a fifth less than -O1: its threaded
# tests spend their time in the code under test. Every
# configuration compiles each folder in batches (a unity build): the demo's
# programs build in a third of the time that file by file takes; a plain
# CMake build (ZV_UNITY off) compiles every source on its own.
case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1"
                  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DZV_SANITIZE=OFF -DZV_TSAN=OFF -DZV_BENCH=ON -DZV_TESTS=ON
                  "-DZV_TEST_FOLDERS=divaduz/rtlcore;divaduz/baselib" -DZV_UNITY=ON -DZV_WERROR=OFF) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1"
                  -DCMAKE_C_FLAGS_DEBUG="-O0 -g1" -DZV_SANITIZE=ON -DZV_TSAN=OFF -DZV_BENCH=OFF -DZV_TESTS=ON
                  -DZV_UNITY=ON -DZV_WERROR=ON) ;;
  tsan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-Og -g1"
                  -DCMAKE_C_FLAGS_DEBUG="-Og -g1" -DZV_SANITIZE=OFF -DZV_TSAN=ON -DZV_BENCH=OFF
                  -DZV_TESTS=ON -DZV_UNITY=ON -DZV_WERROR=ON)
           [ $# -gt 0 ] || set -- zv_all_tests ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

# ZV_BUILD_ROOT lets several builds of one tree run side by side; ZV_JOBS caps
# their parallel compilers.
dir="${ZV_BUILD_ROOT:-$top/build}/$config"
# Configure every time: it is cheap, and a changed flag is never missed.
cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" -j "${ZV_JOBS:-$(nproc)}" ${1:+--target "$@"}
