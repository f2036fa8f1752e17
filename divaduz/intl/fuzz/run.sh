#!/usr/bin/env bash
# Builds the conversion fuzzer with clang (AddressSanitizer) and runs it over
# the corpus for the given number of seconds (default 300), on up to the
# given number of jobs (default 1). New inputs go to a scratch directory;
# the small corpus here is only read.
# Usage: divaduz/intl/fuzz/run.sh [seconds] [jobs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../../.." && pwd)
seconds=${1:-300}
jobs=${2:-1}
dir="${ZV_BUILD_ROOT:-$top/build}/fuzz"
if [ ! -f "$dir/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" -DZV_FUZZ=ON -DZV_BENCH=OFF >/dev/null
fi
if ninja -C "$dir" -t targets all 2>/dev/null | grep -q '^fuzz_intl_conv:'; then
  cmake --build "$dir" -j4 --target fuzz_intl_conv
  fuzzer=$(find "$dir" -name fuzz_intl_conv -type f -perm -u+x | head -1)
else
  # The folder does not add fuzz/ yet: link the target by hand.
  cmake --build "$dir" -j4 --target intl
  fuzzer="$dir/fuzz_intl_conv"
  clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address -I"$top/divaduz/intl/include" \
    -I"$top/divaduz/rtlcore/include" -I"$top/platform/include" "$here/fuzz_conv.cpp" \
    "$dir/divaduz/intl/libintl.a" "$dir/divaduz/rtlcore/librtlcore.a" \
    "$dir/platform/libplatform.a" -licui18n -licuuc -licudata -lpthread -ldl -o "$fuzzer"
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# Job logs and crash files land in the working directory: keep them out of
# the tree (a crash is copied back next to this script).
cd "$scratch"
mkdir new
status=0
"$fuzzer" -max_total_time="$seconds" -jobs="$jobs" -workers="$jobs" -max_len=512 \
  -rss_limit_mb=2048 new "$here/corpus" || status=$?
cat fuzz-*.log 2>/dev/null | grep -E "^(#[0-9]+.*DONE|==[0-9]+==ERROR|SUMMARY)" || true
for f in crash-* leak-* timeout-* oom-*; do
  [ -e "$f" ] && cp "$f" "$here/" && echo "kept $here/$f"
done
exit $status
