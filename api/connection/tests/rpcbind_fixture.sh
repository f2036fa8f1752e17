#!/bin/sh
# Starts rpcbind for the test run when nothing answers on 127.0.0.1:111 and
# we may (root), recording its process id; stops exactly that process.
#   rpcbind_fixture.sh start|stop <pid file>
set -u
action=$1 pidfile=$2
PATH="$PATH:/usr/sbin:/sbin"

case "$action" in
start)
  rm -f "$pidfile"
  if rpcinfo -T udp 127.0.0.1 100000 2 >/dev/null 2>&1; then
    echo "a portmapper answers already"
    exit 0
  fi
  if [ "$(id -u)" != 0 ] || ! command -v rpcbind >/dev/null 2>&1; then
    echo "no portmapper and none can be started: the rpcbind cases skip"
    exit 0
  fi
  # A cold start: registrations that a killed run left in the state files
  # of a warm start would hold numbers the tests expect to be free.
  rpcbind -f </dev/null >/dev/null 2>&1 &
  echo $! >"$pidfile"
  i=0
  while [ $i -lt 100 ]; do
    if rpcinfo -T udp 127.0.0.1 100000 2 >/dev/null 2>&1; then exit 0; fi
    sleep 0.05
    i=$((i + 1))
  done
  echo "rpcbind did not answer"
  exit 1
  ;;
stop)
  [ -f "$pidfile" ] || exit 0
  pid=$(cat "$pidfile")
  rm -f "$pidfile"
  kill "$pid" 2>/dev/null
  # Gone before we return: a start right after this one would otherwise find
  # the dying portmapper still answering, start none, and be left without.
  i=0
  while kill -0 "$pid" 2>/dev/null && [ $i -lt 100 ]; do
    sleep 0.05
    i=$((i + 1))
  done
  exit 0
  ;;
esac
echo "usage: $0 start|stop <pid file>"
exit 2
