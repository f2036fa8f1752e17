#!/usr/bin/env bash
# Sets up the machine, builds the API's package in the release configuration
# (the libraries, the header, the reference and the example) and installs it
# into PREFIX: include/, lib/ (with the CMake package and the pkg-config
# file), share/man/man3 and share/doc/zelapi.
# Usage: scripts/install_api.sh PREFIX
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -ne 1 ]; then
  echo "usage: $0 PREFIX" >&2
  exit 2
fi
"$top/scripts/setup.sh"
"$top/scripts/build.sh" release zelapi_package
# build.sh builds under ZV_BUILD_ROOT when it is set.
cmake --install "${ZV_BUILD_ROOT:-$top/build}/release" --component zelapi --prefix "$1"
