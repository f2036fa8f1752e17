#!/usr/bin/env bash
# Runs the launcher of the staged demo installation on a model file, with
# its log in a file that is shown afterwards, and prints the exit code.
# Usage: demo/run.sh <build dir> [launcher arguments...]
#   (default arguments: the model file "gear box.prt" and -v, wait mode)
set -uo pipefail
build=$(cd "${1:?usage: demo/run.sh <build dir> [arguments...]}" && pwd)
shift
demo="$build/demo"
launcher="$demo/install/bin/zelvo"
if [ ! -x "$launcher" ]; then
  echo "no staged launcher at $launcher: build first (scripts/build.sh release)" >&2
  exit 2
fi
if [ $# -eq 0 ]; then
  set -- "$demo/models/gear box.prt" -v
fi

log="$demo/zelvo.log"
report="$demo/qrun.report"
rm -f "$report"

echo "== $launcher $*"
# A clean environment: only what a desktop session would give, the log
# file, and what the stand-in CAD application should report.
env -i HOME="$HOME" PATH=/usr/bin:/bin USER="${USER:-$(id -un)}" \
  QSV_LOG="$log" \
  QRUN_REPORT="$report" QRUN_SHOW=ZELVO_DEMO:ZELVO_TEXT_PATH:ZELVO_SITE:PATH \
  "$launcher" "$@"
code=$?

echo
echo "== launcher log ($log)"
cat "$log" 2>/dev/null || echo "(no log written)"
if [ -f "$report" ]; then
  echo
  echo "== what the stand-in CAD application received ($report)"
  cat "$report"
fi
echo
echo "== exit code: $code"
exit 0
