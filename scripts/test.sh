#!/usr/bin/env bash
# Sets up the machine, builds both configurations and runs every test.
# Ends with one line "N passed, N failed"; exits non-zero when a test fails.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/setup.sh" || exit 1

root="${ZV_BUILD_ROOT:-$top/build}"
passed=0; failed=0; status=0
for config in release asan; do
  echo "== $config: build"
  if ! "$top/scripts/build.sh" "$config"; then
    echo "== $config: build failed"; status=1; failed=$((failed + 1)); continue
  fi
  echo "== $config: test"
  log="$root/$config/ctest.log"
  export ASAN_OPTIONS=detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  (cd "$root/$config" && ctest -j "$(nproc)" --output-on-failure --timeout 300) | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  line=$(grep -E "tests passed, [0-9]+ tests? failed out of [0-9]+" "$log" | tail -n 1)
  if [ -n "$line" ]; then
    f=$(echo "$line" | sed -E 's/.* ([0-9]+) tests? failed out of ([0-9]+).*/\1/')
    t=$(echo "$line" | sed -E 's/.* failed out of ([0-9]+).*/\1/')
    passed=$((passed + t - f)); failed=$((failed + f))
  elif grep -q "No tests were found" "$log"; then
    :
  else
    status=1; failed=$((failed + 1))
  fi
done
echo "$passed passed, $failed failed"
exit $status
