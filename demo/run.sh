#!/usr/bin/env bash
# Runs the launcher of the staged demo installation on a model file, with
# its log in a file that is shown afterwards, and ends with the launcher's
# exit code.
# Usage: demo/run.sh <build dir> [launcher arguments...]
#   (default arguments: the model file "gear box.prt" and -v, wait mode)
# QRUN_EXIT_CODE and QRUN_SLEEP, when set, reach the stand-in CAD
# application (its exit code, and seconds to sleep before it ends).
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

show=ZELVO_DEMO:ZELVO_TEXT_PATH:ZELVO_SITE:PATH
passed=()
for name in QRUN_EXIT_CODE QRUN_SLEEP; do
  if [ -n "${!name+set}" ]; then
    passed+=("$name=${!name}")
    show+=":$name"
  fi
done

echo "== $launcher $*"
# A clean environment: only what a desktop session would give, the log
# file, and what the stand-in CAD application should do and report.
env -i HOME="$HOME" PATH=/usr/bin:/bin USER="${USER:-$(id -un)}" \
  QSV_LOG="$log" \
  QRUN_REPORT="$report" QRUN_SHOW="$show" "${passed[@]}" \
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
exit "$code"
