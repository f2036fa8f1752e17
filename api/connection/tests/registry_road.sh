#!/bin/sh
# Runs a test program in a network namespace of its own, where no portmapper
# answers on 127.0.0.1, so that the program and the processes it starts find
# each other through the registry port table. Exits 77 (skipped) where no
# namespace can be made.
# Usage: registry_road.sh PROGRAM [ARGUMENTS...]
PATH="$PATH:/usr/sbin:/sbin"
export PATH
if ! unshare -n true 2>/dev/null; then
  echo "no network namespace can be made here: skipped"
  exit 77
fi
exec unshare -n sh -c '
ip link set lo up || { echo "loopback cannot be brought up: skipped"; exit 77; }
if rpcinfo -p 127.0.0.1 >/dev/null 2>&1; then
  echo "a portmapper answers inside the namespace"
  exit 1
fi
exec "$@"' sh "$@"
