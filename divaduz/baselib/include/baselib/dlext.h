// The library extensions the process has loaded, as the asynchronous core's
// sweep unloads them once they report that nothing uses them.
#pragma once

#include "plat/module.h"
#include "plat/sync.h"

/// One loaded library: its own lock (held while it is used or unloaded),
/// the module (null once unloaded) and the loads that must stay.
struct btkDlExtRecord {
  CRITICAL_SECTION lock;
  HMODULE module;
  LONG keep_loaded;
};

/// The list: its records, the lock held while reading the count and a
/// record, and the sweep's timer while the asynchronous core runs.
struct btkDlExtList {
  int count;
  btkDlExtRecord* records;
  CRITICAL_SECTION lock;
  void* sweep_timer;
};

/// The process's list, made on first use.
btkDlExtList* btkDlExtListGet();
