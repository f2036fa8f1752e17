#!/usr/bin/env bash
# Sets up the machine, builds what the demo runs in the release configuration
# (the launcher, its session module, the message module, the stand-ins and the
# staged installation; not the benchmarks) and runs the demo: the hand-off to a
# running stand-in session and the start without one.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release demo_install
# build.sh builds under ZV_BUILD_ROOT when it is set.
exec "$top/demo/run.sh" "${ZV_BUILD_ROOT:-$top/build}/release"
