#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and runs the main job.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release

launcher="$top/build/release/demo/install/bin/zelvo"
if [ -x "$launcher" ]; then
  exec "$top/demo/run.sh" "$top/build/release"
fi
echo "The launcher is not built yet; running the tests of what exists."
cd "$top/build/release" && ctest -j "$(nproc)" | tail -n 3
