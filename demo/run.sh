#!/usr/bin/env bash
# Runs the launcher of the staged demo installation and shows its log, what
# the stand-ins received and the exit codes.
# Usage: demo/run.sh <build dir> [launcher arguments...]
#   Without arguments: the hand-off. The stand-in name server (on a free
#   port) and the stand-in CAD session start; the launcher hands the model
#   file "gear box.prt" and then a URL (-url) to that session, starting no
#   CAD application; both stand-ins are stopped by their process ids and
#   the launcher runs once more on the model with -v (wait mode): no
#   session answers now, so it starts the stand-in CAD application qrun.
#   With arguments: one launcher run with them.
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

log="$demo/zelvo.log"
report="$demo/qrun.report"
show=ZELVO_DEMO:ZELVO_TEXT_PATH:ZELVO_SITE:PATH
passed=()
for name in QRUN_EXIT_CODE QRUN_SLEEP; do
  if [ -n "${!name+set}" ]; then
    passed+=("$name=${!name}")
    show+=":$name"
  fi
done
# A sanitizer build's options (the test command's) go through unchanged.
for name in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
  [ -n "${!name+set}" ] && passed+=("$name=${!name}")
done
nms_port=1  # nothing listens there until the name server runs

# Runs the command until it succeeds; after two minutes (long enough for a
# busy machine) gives up with its failure.
await() {
  local until=$((SECONDS + 120))
  until "$@"; do
    [ "$SECONDS" -ge "$until" ] && return 1
    sleep 0.05
  done
}
gone() { ! kill -0 "$1" 2>/dev/null; }

# One launcher run in a clean environment: only what a desktop session
# would give, the log file, the name server's port, and what the stand-in
# CAD application should do and report. Shows the log and the exit code.
launch() {
  rm -f "$log" "$report"
  echo "== $launcher $*"
  env -i HOME="$HOME" PATH=/usr/bin:/bin USER="${USER:-$(id -un)}" \
    QSV_LOG="$log" VRQNMSPORT="$nms_port" \
    QRUN_REPORT="$report" QRUN_SHOW="$show" "${passed[@]}" \
    "$launcher" "$@"
  code=$?
  echo
  echo "== launcher log ($log)"
  cat "$log" 2>/dev/null || echo "(no log written)"
  if [ -f "$report" ]; then
    echo
    echo "== what the stand-in CAD application received ($report)"
    # qrun ends on its own; wait mode waited for it, otherwise give it time.
    await grep -q "^qrun: exit code = " "$report"
    cat "$report"
  fi
  echo
  echo "== exit code: $code"
}

if [ $# -gt 0 ]; then
  launch "$@"
  exit "$code"
fi

standins="$demo/standins"
run="$demo/run"
rm -rf "$run"
mkdir -p "$run/session"
nms_pid="" session_pid=""
stop_standins() {
  # The session leaves cleanly when told to; by its process id otherwise.
  if [ -n "$session_pid" ] && kill -0 "$session_pid" 2>/dev/null; then
    printf 'quit=1\n' >"$run/session/knobs.new" && mv "$run/session/knobs.new" "$run/session/knobs"
    await gone "$session_pid"
    kill "$session_pid" 2>/dev/null
    wait "$session_pid" 2>/dev/null
  fi
  if [ -n "$nms_pid" ]; then
    kill "$nms_pid" 2>/dev/null
    wait "$nms_pid" 2>/dev/null
  fi
  session_pid="" nms_pid=""
}
trap stop_standins EXIT

"$standins/zv_nameserver" 0 --log "$run/nameserver.log" --ready "$run/nameserver.port" &
nms_pid=$!
if ! await test -s "$run/nameserver.port"; then
  echo "the stand-in name server did not start" >&2
  exit 1
fi
nms_port=$(cat "$run/nameserver.port")
echo "== stand-in name server: process $nms_pid, port $nms_port"

# The session has no window for the model yet (ZelMdlWindowGet answers -4),
# so the launcher opens one for the name the session gives it (ZelMdlNameGet:
# "GEAR_BOX"). The session registers with the name server.
name_reply=0000000947004500410052005f0042004f005800000000000000000000
printf 'reply.1447=fffffffc00000000\nreply.596=%s\n' "$name_reply" >"$run/session/knobs"
env -i HOME="$HOME" PATH=/usr/bin:/bin USER="${USER:-$(id -un)}" VRQNMSPORT="$nms_port" "${passed[@]}" \
  ZEL_COMM_MSG_EXE="$demo/install/x86e_linux64/obj/zel_comm_msg" \
  "$standins/zv_session" --dir "$run/session" &
session_pid=$!
if ! await test -s "$run/session/address.id"; then
  echo "the stand-in CAD session did not start:" >&2
  cat "$run/session/stderr" >&2
  exit 1
fi
echo "== stand-in CAD session: process $session_pid, address $(cat "$run/session/address.id")"
echo

launch "$demo/models/gear box.prt"
model_code=$code
echo
launch -url "https://example.com/zelvo/welcome.html"
url_code=$code

echo
echo "== what the stand-in CAD session received ($run/session/report)"
grep -v -e '^rpc ' -e '^packet ' "$run/session/report"
echo
echo "== stopping the stand-ins (processes $session_pid and $nms_pid)"
stop_standins
echo

launch "$demo/models/gear box.prt" -v
fallback_code=$code
echo
echo "== exit codes: model hand-off $model_code, URL hand-off $url_code, without a session $fallback_code"
exit "$fallback_code"
