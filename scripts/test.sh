#!/usr/bin/env bash
# Sets up the machine, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, assertions on) and runs every test program once.
# Prints what failed in full and little else, then the wall and CPU time, and
# ends with "N passed, N failed, N skipped" over all test cases; exits
# non-zero when anything failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
SECONDS=0
"$top/scripts/setup.sh" || exit 1

root="${ZV_BUILD_ROOT:-$top/build}"
dir="$root/asan"
mkdir -p "$dir"
jobs=$(nproc)
status=0
results=""
rm -f "$dir/ctest.log"

echo "== build (asan)"
if ! "$top/scripts/build.sh" asan >"$dir/build.log" 2>&1; then
  # Ninja's progress lines say nothing; the compiler's words do.
  grep -vE '^\[[0-9]+/[0-9]+\] ' "$dir/build.log"
  echo "== build failed"
  status=1
else
  grep -E 'warning:' "$dir/build.log" || true
  echo "== test"
  results="$dir/test-results.txt"
  : >"$results"
  export ZV_TEST_RESULTS="$results"
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$dir" && ctest -j "$jobs" --output-on-failure --timeout 900) >"$dir/ctest.log" 2>&1
  [ $? -eq 0 ] || status=1
  # Everything but the lines of programs that passed.
  grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ +Start +[0-9]+: |^(Test project|$)|tests passed, 0 tests failed|^Total Test time' \
    "$dir/ctest.log" || true
fi

# The fuzz targets, briefly, where clang is installed (longer runs: scripts/fuzz.sh N).
extra=()
if ! "$top/scripts/fuzz.sh" 60; then
  status=1
  extra=(--failed "fuzz targets (scripts/fuzz.sh)")
fi

if [ -n "$results" ] && [ -f "$dir/ctest.log" ]; then
  summary=$(python3 "$top/scripts/test_summary.py" "$results" "$dir/ctest.log" "${extra[@]}") || status=1
else
  summary="0 passed, 1 failed, 0 skipped"
fi

# CPU time of everything this script waited for (compilers, tests): the
# second line of "times", read in this shell, not in a subshell.
times >"$dir/times.txt"
cpu=$(tail -n 1 "$dir/times.txt" | awk '
  function sec(t,  m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/.*m/, "", s); sub(/s/, "", s); return m * 60 + s }
  { printf "%.0f", sec($1) + sec($2) }')
printf 'time: %dm%02ds wall, %dm%02ds CPU (%d cores)\n' \
  $((SECONDS / 60)) $((SECONDS % 60)) $((cpu / 60)) $((cpu % 60)) "$jobs"
echo "$summary"
exit $status
