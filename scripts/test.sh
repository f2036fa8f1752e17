#!/usr/bin/env bash
# Sets up the machine, checks that only platform/ reaches the operating
# system, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, assertions on) and runs every test program
# once, then the threaded test programs under ThreadSanitizer, then the fuzz
# targets briefly. Prints what failed in full and little else, then the wall
# and CPU time, and ends with "N passed, N failed, N skipped" over all test
# cases; exits non-zero when anything failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
SECONDS=0
"$top/scripts/setup.sh" || exit 1

root="${ZV_BUILD_ROOT:-$top/build}"
jobs=$(nproc)
status=0
runs=()
extra=()

echo "== platform door"
if ! python3 "$top/scripts/check_platform_door.py" "$top"; then
  status=1
  extra+=(--failed "operating-system use outside platform/ (scripts/check_platform_door.py)")
fi

# The outside judges (python3, iconv, compress, ...) are the Debian programs
# setup.sh installs; a version manager's shims earlier in PATH would run
# several shells for every call and triple the tests' CPU time.
export PATH="/usr/bin:/bin:$PATH"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Tests of allocation failure ask for absurd sizes and expect a null pointer.
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:allocator_may_return_null=1

# Builds one configuration and runs its tests; adds the run to the summary.
run_config() {
  local config=$1 dir="$root/$1"
  mkdir -p "$dir"
  rm -f "$dir/ctest.log"
  echo "== build ($config)"
  if ! "$top/scripts/build.sh" "$config" >"$dir/build.log" 2>&1; then
    # Ninja's progress lines say nothing; the compiler's words do.
    grep -vE '^\[[0-9]+/[0-9]+\] ' "$dir/build.log"
    echo "== build failed ($config)"
    status=1
    extra+=(--failed "build ($config)")
    return
  fi
  grep -E 'warning:' "$dir/build.log" || true
  echo "== test ($config)"
  local results="$dir/test-results.txt"
  : >"$results"
  ZV_TEST_RESULTS="$results" \
    bash -c 'cd "$1" && exec ctest -j "$2" --output-on-failure --timeout 900' _ "$dir" "$jobs" \
    >"$dir/ctest.log" 2>&1 || status=1
  # Everything but the lines of programs that passed.
  grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ +Start +[0-9]+: |^(Test project|$)|tests passed, 0 tests failed|^Total Test time' \
    "$dir/ctest.log" || true
  runs+=(--run "$config" "$results" "$dir/ctest.log")
}

run_config asan
run_config tsan

# The fuzz targets, briefly, where clang is installed (longer runs: scripts/fuzz.sh N):
# their corpus first, then 20 s of new inputs each.
if ! "$top/scripts/fuzz.sh" 20; then
  status=1
  extra+=(--failed "fuzz targets (scripts/fuzz.sh)")
fi

summary=$(python3 "$top/scripts/test_summary.py" "${runs[@]}" "${extra[@]}") || status=1

# CPU time of everything this script waited for (compilers, tests): the
# second line of "times", read in this shell, not in a subshell.
times >"$root/times.txt"
cpu=$(tail -n 1 "$root/times.txt" | awk '
  function sec(t,  m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/.*m/, "", s); sub(/s/, "", s); return m * 60 + s }
  { printf "%.0f", sec($1) + sec($2) }')
printf 'time: %dm%02ds wall, %dm%02ds CPU (%d cores)\n' \
  $((SECONDS / 60)) $((SECONDS % 60)) $((cpu / 60)) $((cpu % 60)) "$jobs"
echo "$summary"
exit $status
