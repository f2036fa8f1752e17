#!/usr/bin/env bash
# Configures and builds one configuration: release (optimised, assertions on)
# or asan (AddressSanitizer + UndefinedBehaviorSanitizer).
# Usage: scripts/build.sh release|asan [ninja targets...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
config=${1:-release}
shift || true

case "$config" in
  release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g1"
                  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g1" -DZV_BENCH=ON) ;;
  asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
                  -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DZV_SANITIZE=ON -DZV_BENCH=OFF) ;;
  *) echo "unknown configuration: $config" >&2; exit 2 ;;
esac

# ZV_BUILD_ROOT lets several builds of one tree run side by side.
dir="${ZV_BUILD_ROOT:-$top/build}/$config"
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S "$top" -B "$dir" -G Ninja "${flags[@]}" >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" ${1:+--target "$@"}
