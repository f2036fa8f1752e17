#!/bin/sh
# Starts rpcbind for the test run when nothing answers on 127.0.0.1:111 and
# we may (root); stops it when the last run using it is done.
#   rpcbind_fixture.sh start|stop <pid file>
# The portmapper is one per machine, so test runs of other build trees share
# the one that the first of them started: each run signs in under a name of
# its own (its pid file's path) with the id of the ctest that runs it, and a
# stop ends the portmapper only when no live run is signed in. A run that was
# killed is signed out by the next stop. The pid file holds "user" or
# "started" for the run that started it.
set -u
action=$1 pidfile=$2
PATH="$PATH:/usr/sbin:/sbin"
state=/tmp/zv-rpcbind-fixture-$(id -u)
users=$state/users
mkdir -p "$users" 2>/dev/null
me=$users/$(printf '%s' "$pidfile" | cksum | tr ' ' _)

answers() { rpcinfo -T udp 127.0.0.1 100000 2 >/dev/null 2>&1; }
# Only the portmapper we started, and only while it is one.
ours() {
  [ -f "$state/pid" ] || return 1
  pid=$(cat "$state/pid")
  [ -n "$pid" ] && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = rpcbind ]
}

exec 9>"$state/lock"
flock 9

case "$action" in
start)
  rm -f "$pidfile"
  echo "$PPID" >"$me"
  echo user >"$pidfile"
  if answers; then
    echo "a portmapper answers already"
    exit 0
  fi
  if [ "$(id -u)" != 0 ] || ! command -v rpcbind >/dev/null 2>&1; then
    echo "no portmapper and none can be started: the rpcbind cases skip"
    exit 0
  fi
  # A cold start: registrations that a killed run left in the state files
  # of a warm start would hold numbers the tests expect to be free.
  rpcbind -f </dev/null >/dev/null 2>&1 9>&- &
  echo $! >"$state/pid"
  echo started >"$pidfile"
  # A loaded machine may take long to start it: only a hang stops the wait.
  i=0
  while [ $i -lt 1200 ]; do
    if answers; then exit 0; fi
    sleep 0.05
    i=$((i + 1))
  done
  echo "rpcbind did not answer"
  exit 1
  ;;
stop)
  [ -f "$pidfile" ] || exit 0
  rm -f "$pidfile" "$me"
  for user in "$users"/*; do
    [ -f "$user" ] || continue
    if kill -0 "$(cat "$user")" 2>/dev/null; then
      echo "another run still uses the portmapper"
      exit 0
    fi
    rm -f "$user"
  done
  ours || exit 0
  rm -f "$state/pid"
  kill "$pid" 2>/dev/null
  # Gone before we return: a start right after this one would otherwise find
  # the dying portmapper still answering, start none, and be left without.
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 1200 ]; do
    sleep 0.05
    i=$((i + 1))
  done
  exit 0
  ;;
esac
echo "usage: $0 start|stop <pid file>"
exit 2
