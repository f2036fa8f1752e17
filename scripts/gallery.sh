#!/usr/bin/env bash
# Sets up the machine, builds the gallery of every component class
# (ui_gallery, release configuration) and runs it on DISPLAY, or with
# --xvfb on an X server of its own that ends with it. Either way the
# window's picture goes to gallery.png in the build directory; on DISPLAY
# the gallery stays up until it is closed.
# Usage: scripts/gallery.sh [--xvfb]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
own_server=0
case "${1:-}" in
  --xvfb) own_server=1 ;;
  "") ;;
  *) echo "usage: $0 [--xvfb]" >&2; exit 2 ;;
esac

"$top/scripts/setup.sh"
"$top/scripts/build.sh" release ui_gallery xprobe
# build.sh builds under ZV_BUILD_ROOT when it is set.
dir="${ZV_BUILD_ROOT:-$top/build}/release"
gallery="$dir/ui/publicapi/tools/ui_gallery"
probe="$dir/platform/xprobe"
picture="$dir/gallery.png"

work=$(mktemp -d)
server_pid="" gallery_pid=""
finish() {
  if [ -n "$gallery_pid" ] && kill -0 "$gallery_pid" 2>/dev/null; then kill "$gallery_pid"; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap finish EXIT

# Waits (at most a minute) until the command succeeds; false then.
wait_for() {
  for _ in $(seq 600); do
    if "$@"; then return 0; fi
    sleep 0.1
  done
  return 1
}

if [ "$own_server" = 1 ]; then
  # The server writes the display it took.
  Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp >"$work/display" 2>/dev/null &
  server_pid=$!
  wait_for test -s "$work/display" || { echo "gallery: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$work/display")"
elif [ -z "${DISPLAY:-}" ]; then
  echo "gallery: no DISPLAY; run with --xvfb for an X server of its own" >&2
  exit 1
fi

"$gallery" -out "$work" &
gallery_pid=$!
shown() { [ -f "$work/rects.txt" ] || ! kill -0 "$gallery_pid" 2>/dev/null; }
wait_for shown
[ -f "$work/rects.txt" ] || { echo "gallery: the program ended before its window showed" >&2; exit 1; }
geometry=$("$probe" "find UI Gallery")
[ "$geometry" != none ] || { echo "gallery: no window named UI Gallery" >&2; exit 1; }
# Drawn once two pictures in a row are the same.
"$probe" "shot $geometry $work/last.png" >/dev/null
settled() {
  "$probe" "shot $geometry $picture" >/dev/null
  if cmp -s "$picture" "$work/last.png"; then return 0; fi
  cp "$picture" "$work/last.png"
  return 1
}
wait_for settled || true
echo "gallery: $picture"

if [ "$own_server" = 0 ]; then
  # The user ends it: File > Exit or the close box.
  wait "$gallery_pid"
  gallery_pid=""
fi
