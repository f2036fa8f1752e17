#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a short,
# bounded time on a temporary copy of its kept corpus:
#   launcher_readers_fuzz      (launcher/fuzz: start-up configuration and hand-over files)
#   fuzz_intl_conv             (divaduz/intl/fuzz: the public conversion functions)
#   ui_resources_readers_fuzz  (ui/resources/fuzz: trail files, the value text form, resource texts)
#   ui_styles_images_fuzz      (ui/styles/fuzz: every frame of the image readers, the image text)
#   ui_styles_sdf_fuzz         (ui/styles/fuzz: style definition files, loaded and unloaded)
#   ui_styles_richtext_fuzz    (ui/styles/fuzz: styled text in markup and RTF, written and read again)
#   ui_styles_html_fuzz        (ui/styles/fuzz: HTML markup trees, attribute values, charsets, entities)
#   zelxdr_records_fuzz        (api/xdr/fuzz: any argument or result record of the API tables)
#   asyncore_envelope_fuzz     (divaduz/asyncore/fuzz: the message transport's envelopes as a peer sends them)
#   ui_tree_fuzz               (ui/tree/fuzz: changes of the Tree's node graph and its invariants; the
#                              Tree's trail lines in normal and tutorial playback)
#   ui_containers_trail_fuzz   (ui/containers/fuzz: Update lines on the value classes and an OptionMenu,
#                              Move lines on the desktop, button lines on a Shadow, ZGLWindow and
#                              BrowserWindow lines, DoubleFormat texts, HTML text search and replace)
#   ui_components_expr_fuzz    (ui/components/fuzz: any text through the numeric fields' evaluator)
#   ui_publicapi_readers_fuzz  (ui/publicapi/fuzz: the choosers' pattern lists and wildcard match, the
#                              inspector's state files, trail lines offered to a ghost session being
#                              played back, files shown in the file viewer; the first byte picks the reader)
#   fileaccess_readers_fuzz    (fileaccess/fuzz: folders of entries named by any bytes, scanned; files
#                              read whole in text and raw mode under a cap)
#   coreservices_catalogs_fuzz (coreservices/fuzz: message catalog files of any form, added and looked up)
#   zelstubs_help_fuzz         (api/stubs/fuzz: the help files a session asks lines of, and their list)
#   api_connection_records_fuzz (api/connection/fuzz: the RPC byte stream a service reads from a
#                              connection: record marks, fragments, the module's and the session's records)
#   ui_resources_rescomp_fuzz  (ui/resources/fuzz: the resource compiler's input, compiled and read back)
# Exits non-zero when a target cannot be built or finds a crash, a leak, a
# time-out or runs out of memory; the input and the fuzzer's log are kept in
# the build directory. Without clang it does nothing and says so.
# Usage: scripts/fuzz.sh [seconds] [build|run]   (default 60 per target; all
# run at once, or ZV_FUZZ_PARALLEL at a time; both steps unless one is
# named; ZV_JOBS caps the build's compilers) Each result gives the target's
# peak memory.
# The build goes to "${ZV_BUILD_ROOT:-build}/fuzz": only the fuzz targets
# and what they link, with line tables only; at -O1 for runs of a minute or
# more, at -O0 (in fuzz-quick) for shorter ones, where the compile time it
# saves outweighs the inputs it loses.
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
step=${2:-all}
case "$seconds" in
  ''|*[!0-9]*) echo "usage: scripts/fuzz.sh [seconds] [build|run]" >&2; exit 2 ;;
esac
case "$step" in
  all|build|run) ;;
  *) echo "usage: scripts/fuzz.sh [seconds] [build|run]" >&2; exit 2 ;;
esac

if ! command -v clang >/dev/null 2>&1 || ! command -v clang++ >/dev/null 2>&1; then
  echo "fuzz: clang is not installed: the fuzz targets are not built or run"
  exit 0
fi

dir="${ZV_BUILD_ROOT:-$top/build}/fuzz"
opt=-O1
if [ "$seconds" -lt 60 ]; then
  dir="$dir-quick"
  opt=-O0
fi
if [ "$step" != run ]; then
  # Configured every time, so that a changed flag is never missed.
  CC=clang CXX=clang++ cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="$opt -gline-tables-only" -DCMAKE_C_FLAGS_DEBUG="$opt -gline-tables-only" \
    -DZV_FUZZ=ON -DZV_BENCH=OFF -DZV_TESTS=OFF -DZV_UNITY=ON -DBUILD_TESTING=OFF >/dev/null || exit 1
  echo "== fuzz: build"
  cmake --build "$dir" -j "${ZV_JOBS:-$(nproc)}" --target launcher_readers_fuzz fuzz_intl_conv ui_resources_readers_fuzz \
    zelxdr_records_fuzz asyncore_envelope_fuzz ui_tree_fuzz ui_containers_trail_fuzz ui_components_expr_fuzz \
    ui_styles_images_fuzz ui_styles_sdf_fuzz \
    ui_styles_richtext_fuzz ui_styles_html_fuzz ui_publicapi_readers_fuzz fileaccess_readers_fuzz \
    coreservices_catalogs_fuzz zelstubs_help_fuzz api_connection_records_fuzz \
    ui_resources_rescomp_fuzz >"$dir/build.log" 2>&1 || { grep -vE '^\[[0-9]+/[0-9]+\] ' "$dir/build.log"; exit 1; }
fi
[ "$step" = build ] && exit 0

# target, corpus and extra options of each fuzzer
targets=(
  "launcher_readers_fuzz|$top/launcher/fuzz/corpus|-dict=$top/launcher/fuzz/readers.dict"
  "fuzz_intl_conv|$top/divaduz/intl/fuzz/corpus|-max_len=512"
  "ui_resources_readers_fuzz|$top/ui/resources/fuzz/corpus|-dict=$top/ui/resources/fuzz/readers.dict"
  # A length word must not size an allocation before its bytes arrived.
  "zelxdr_records_fuzz|$top/api/xdr/fuzz/corpus|-malloc_limit_mb=64"
  # Nothing a peer announces is allocated before its bytes arrived.
  "asyncore_envelope_fuzz|$top/divaduz/asyncore/fuzz/corpus|-malloc_limit_mb=64"
  # The Tree's node graph: changes followed by its invariants.
  "ui_tree_fuzz|$top/ui/tree/fuzz/corpus|"
  # Update lines on the value classes and an OptionMenu, Move lines on the
  # desktop, button lines on a Shadow, DoubleFormat texts: their invariants.
  "ui_containers_trail_fuzz|$top/ui/containers/fuzz/corpus|"
  # Any text through the numeric fields' evaluator and number tests.
  "ui_components_expr_fuzz|$top/ui/components/fuzz/corpus|-dict=$top/ui/components/fuzz/expr.dict -max_len=2048"
  # Pattern lists and names through the choosers' wildcard match, state
  # files, and trail lines offered to a ghost session being played back.
  "ui_publicapi_readers_fuzz|$top/ui/publicapi/fuzz/corpus|-max_len=1024"
  # Image files of any format, frame by frame.
  "ui_styles_images_fuzz|$top/ui/styles/fuzz/corpus|-max_len=65536"
  # Style definition files, loaded and unloaded.
  "ui_styles_sdf_fuzz|$top/ui/styles/fuzz/sdf_corpus|-max_len=8192"
  # Styled text read, written and read again in both forms.
  "ui_styles_richtext_fuzz|$top/ui/styles/fuzz/richtext_corpus|-max_len=4096"
  # HTML markup trees and what is read from them.
  "ui_styles_html_fuzz|$top/ui/styles/fuzz/html_corpus|-max_len=16384"
  # Folders of entries of any names; files read whole under a cap.
  "fileaccess_readers_fuzz|$top/fileaccess/fuzz/corpus|-max_len=4096"
  # Message catalog files of any form.
  "coreservices_catalogs_fuzz|$top/coreservices/fuzz/corpus|-max_len=8192"
  # Help files and their list.
  "zelstubs_help_fuzz|$top/api/stubs/fuzz/corpus|-max_len=4096"
  # The RPC byte stream of a connection (a record's mark sizes libtirpc's
  # buffer before its bytes arrive: no allocation limit here).
  "api_connection_records_fuzz|$top/api/connection/fuzz/corpus|-max_len=8192"
  # The resource compiler's input.
  "ui_resources_rescomp_fuzz|$top/ui/resources/fuzz/rescomp_corpus|-max_len=8192"
)

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
found="$dir/findings"

# Runs one fuzzer in its own directory (crash files land in the working
# directory) on a copy of its corpus, so the kept corpus is only read.
run_one() {
  local name=$1 corpus=$2 extra=$3
  local work="$scratch/$name"
  mkdir -p "$work/corpus"
  cp -R "$corpus/." "$work/corpus/"
  local fuzzer
  fuzzer=$(find "$dir" -name "$name" -type f -perm -u+x | head -1)
  if [ -z "$fuzzer" ]; then
    echo "fuzz: $name was not built" > "$work/result"
    return 1
  fi
  (cd "$work" && "$fuzzer" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1 \
     $extra corpus > fuzz.log 2>&1)
  local status=$?
  local peak
  peak=$(grep -E '^stat::peak_rss_mb:' "$work/fuzz.log" | awk '{print $2}')
  if [ $status -eq 0 ]; then
    local runs
    runs=$(grep -E '^stat::number_of_executed_units:' "$work/fuzz.log" | awk '{print $2}')
    echo "fuzz: $name: ${seconds} s, ${runs:-?} inputs, peak ${peak:-?} MB, nothing found" > "$work/result"
    return 0
  fi
  mkdir -p "$found/$name"
  cp "$work/fuzz.log" "$found/$name/"
  for f in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
    [ -e "$f" ] && cp "$f" "$found/$name/"
  done
  {
    echo "fuzz: $name FAILED (exit $status); input and log in $found/$name"
    grep -E '^(==[0-9]+==ERROR|SUMMARY|Test unit written)' "$work/fuzz.log" | head -5
  } > "$work/result"
  return 1
}

echo "== fuzz: run, ${seconds} s each"
parallel=${ZV_FUZZ_PARALLEL:-0}
pids=()
status=0
for t in "${targets[@]}"; do
  IFS='|' read -r name corpus extra <<<"$t"
  run_one "$name" "$corpus" "$extra" &
  pids+=($!)
  # At most ZV_FUZZ_PARALLEL at a time: wait for the oldest.
  if [ "$parallel" -gt 0 ] && [ "${#pids[@]}" -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do
  wait "$p" || status=1
done
for t in "${targets[@]}"; do
  IFS='|' read -r name _ _ <<<"$t"
  cat "$scratch/$name/result" 2>/dev/null || { echo "fuzz: $name gave no result"; status=1; }
done
exit $status
