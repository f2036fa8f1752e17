// The library sweep: every two seconds, while the core runs, libraries that
// report that nothing uses them are cleaned up and, unless a load must stay,
// unloaded. A library busy under its own lock is left for the next round.
#include "asyncore/asyncore.h"
#include "asyncore/btkevent.h"
#include "baselib/dlext.h"
#include "baselib/timeval.h"
#include "rtlcore/rtlcore.h"

namespace {

using dlext_is_used_fn = int (*)();
using dlext_cleanup_fn = void (*)(int);

void dlext_sweep_one(btkDlExtRecord* record) {
  if (record->module == nullptr) return;
  auto is_used = reinterpret_cast<dlext_is_used_fn>(GetProcAddress(record->module, "DlExt_IsUsed"));
  if (is_used == nullptr || is_used() != 0 || !btk_unload_allowed()) return;
  auto cleanup = reinterpret_cast<dlext_cleanup_fn>(GetProcAddress(record->module, "DlExt_Cleanup"));
  if (cleanup == nullptr) return;
  cleanup(0);
  if (record->keep_loaded == 0) {
    FreeLibrary(record->module);
    record->module = nullptr;
  }
}

}  // namespace

void btkDlExtSweep(btkEvBaseHandler* handler, int flags, void* user) {
  (void)handler, (void)flags;
  auto* list = static_cast<btkDlExtList*>(user);
  EnterCriticalSection(&list->lock);
  for (int i = 0; i < list->count; ++i) {
    btkDlExtRecord* record = &list->records[i];
    LeaveCriticalSection(&list->lock);
    if (TryEnterCriticalSection(&record->lock)) {
      dlext_sweep_one(record);
      LeaveCriticalSection(&record->lock);
    }
    EnterCriticalSection(&list->lock);
  }
  LeaveCriticalSection(&list->lock);
}

void btkDlExtSweepStart(const char* name, void* module, void* data, void* user) {
  (void)name, (void)module, (void)data, (void)user;
  btkDlExtList* list = btkDlExtListGet();
  if (list->sweep_timer != nullptr) return;
  const btkTimeVal interval{2, 0};
  btkEvTimer* timer = nullptr;
  if (!btkEvTimerCreate(&timer, &interval, btkDlExtSweep, list, nullptr, 1)) return;
  const btkTimeVal first{0, 0};  // the timer's own interval
  btkEvStart(timer, &first, false);
  list->sweep_timer = timer;
}

void btkDlExtSweepStop(const char* name, void* module, void* data, void* user) {
  (void)name, (void)module, (void)data, (void)user;
  auto* timer = static_cast<btkEvTimer*>(btkDlExtListGet()->sweep_timer);
  if (timer != nullptr) btkEvStop(timer);
}
