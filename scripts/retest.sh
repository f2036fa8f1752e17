#!/usr/bin/env bash
# Rebuilds one configuration and reruns the tests of one folder and of every
# folder whose programs link it (their "uses:<folder>" label), after a change
# in that folder.
# Usage: scripts/retest.sh <folder> [asan|tsan] [ctest arguments...]
#   scripts/retest.sh divaduz/baselib
#   scripts/retest.sh fileaccess asan -R Zfa
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=${1:?usage: scripts/retest.sh <folder> [asan|tsan] [ctest arguments...]}
folder=${folder%/}
config=${2:-asan}
shift $(( $# >= 2 ? 2 : 1 ))
if [ ! -f "$top/$folder/CMakeLists.txt" ]; then
  echo "retest: $folder is not a folder of the project" >&2
  exit 2
fi
. "$top/scripts/test_env.sh"
"$top/scripts/build.sh" "$config"
cd "${ZV_BUILD_ROOT:-$top/build}/$config"
exec ctest -j "$(nproc)" --output-on-failure -L "^uses:${folder}\$" "$@"
