#!/usr/bin/env bash
# Sets up the machine, builds the release configuration and runs the
# launcher on the demo installation; ends with the launcher's exit code.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release
# build.sh builds under ZV_BUILD_ROOT when it is set.
exec "$top/demo/run.sh" "${ZV_BUILD_ROOT:-$top/build}/release"
