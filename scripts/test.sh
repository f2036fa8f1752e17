#!/usr/bin/env bash
# Sets up the machine, checks that only platform/ reaches the operating
# system, builds the test configuration (AddressSanitizer and
# UndefinedBehaviorSanitizer, assertions on) and runs every test program
# once, then the threaded test programs under ThreadSanitizer, then the
# run-time core's and the base library's test programs in the optimised
# release configuration. The fuzz targets replay their kept corpora as tests
# of the test configuration (scripts/fuzz.sh searches for new inputs).
# Prints what failed in full and little else, then the CPU and wall time of
# each phase with the lines of C++ built, and ends with
# "N passed, N failed, N skipped" over all test cases; exits non-zero when
# anything failed.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
SECONDS=0

root="${ZV_BUILD_ROOT:-$top/build}"
mkdir -p "$root"
jobs=$(nproc)
status=0
runs=()
extra=()

# CPU time of the children this shell has waited for (compilers, tests), read
# with "times" in this shell, not in a subshell; phase_end prints what one
# phase took.
phases=()
cpu_so_far() {
  times >"$root/times.txt"
  cpu=$(awk 'function sec(t,  m, s) { m = t; sub(/m.*/, "", m); s = t; sub(/.*m/, "", s); sub(/s/, "", s); return m * 60 + s }
             END { printf "%.1f", sec($1) + sec($2) }' "$root/times.txt")
}
phase_begin() {
  cpu_so_far
  phase_cpu=$cpu
  phase_wall=$EPOCHREALTIME
}
phase_end() {
  cpu_so_far
  phases+=("$(awk -v n="$1" -v c0="$phase_cpu" -v c1="$cpu" -v w0="$phase_wall" -v w1="$EPOCHREALTIME" \
    'BEGIN { printf "  %-18s %7.1f CPU-s %7.1f s wall", n, c1 - c0, w1 - w0 }')")
}

phase_begin
"$top/scripts/setup.sh" || exit 1
phase_end "setup"

phase_begin
echo "== platform door"
if ! python3 "$top/scripts/check_platform_door.py" "$top"; then
  status=1
  extra+=(--failed "operating-system use outside platform/ (scripts/check_platform_door.py)")
fi
python3 "$top/scripts/check_ui_layers.py" "$top" || { status=1; extra+=(--failed "include across the toolkit's layers (scripts/check_ui_layers.py)"); }
python3 "$top/scripts/check_ui_ids.py" "$top" || { status=1; extra+=(--failed "bare attribute, operation or class ids in ui/ (scripts/check_ui_ids.py)"); }
python3 "$top/scripts/check_status_returns.py" "$top" || { status=1; extra+=(--failed "bare status returns (scripts/check_status_returns.py)"); }
phase_end "checks"

. "$top/scripts/test_env.sh"

# Builds one configuration (the targets named after it, else its default)
# and runs its tests; adds the run to the summary.
run_config() {
  local config=$1 dir="$root/$1"
  shift
  mkdir -p "$dir"
  rm -f "$dir/ctest.log"
  echo "== build ($config)"
  phase_begin
  if ! "$top/scripts/build.sh" "$config" "$@" >"$dir/build.log" 2>&1; then
    # Ninja's progress lines say nothing; the compiler's words do.
    grep -vE '^\[[0-9]+/[0-9]+\] ' "$dir/build.log"
    echo "== build failed ($config)"
    status=1
    extra+=(--failed "build ($config)")
    phase_end "build $config"
    return 1
  fi
  phase_end "build $config"
  grep -E 'warning:' "$dir/build.log" || true
  echo "== test ($config)"
  phase_begin
  local results="$dir/test-results.txt"
  : >"$results"
  ZV_TEST_RESULTS="$results" \
    bash -c 'cd "$1" && exec ctest -j "$2" --output-on-failure --no-label-summary --timeout 900' _ "$dir" "$jobs" \
    >"$dir/ctest.log" 2>&1 || status=1
  # Everything but the lines of programs that passed.
  grep -vE '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed|^ +Start +[0-9]+: |^(Test project|$)|tests passed, 0 tests failed|^Total Test time' \
    "$dir/ctest.log" || true
  runs+=(--run "$config" "$results" "$dir/ctest.log")
  phase_end "test $config"
}

if run_config asan; then
  # A unity batch hides a missing #include: what changed must compile alone.
  phase_begin
  echo "== self-contained sources and headers"
  if ! python3 "$top/scripts/check_self_contained.py" "$root/asan" --jobs "$jobs"; then
    status=1
    extra+=(--failed "sources or headers that compile only in their batch (scripts/check_self_contained.py)")
  fi
  phase_end "self-contained"
fi
run_config tsan
# Only the test programs: the demo and the benchmarks are not for the test
# command to build.
run_config release zv_all_tests

summary=$(python3 "$top/scripts/test_summary.py" "${runs[@]}" "${extra[@]}") || status=1

# What each phase cost, and the whole run per 1,000 lines of C++.
cpu_so_far
lines=$(cd "$top" && { git ls-files -z -- '*.cpp' '*.cc' '*.c' '*.h' '*.hpp' '*.inc' 2>/dev/null ||
        find . -path ./build -prune -o -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.inc' \) -print0; } |
        xargs -0 cat 2>/dev/null | wc -l)
echo "== cost"
printf '%s\n' "${phases[@]}"
awk -v c="$cpu" -v l="$lines" -v w="$SECONDS" -v j="$jobs" 'BEGIN {
  printf "time: %dm%02ds wall, %dm%02ds CPU (%d cores); %d lines of C++, %.2f CPU-s per 1,000 lines\n",
    w / 60, w % 60, c / 60, c % 60, j, l, c / (l / 1000) }'
echo "$summary"
exit $status
