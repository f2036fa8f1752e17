// The trap stack with deferred signals, each thread's asynchronous-call
// switch, and the set of static-variable names reported at the program's
// end.
#include <cstdio>

#include "ctwcfun/services.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "thr_internal.h"

thrTrapStack* thr_trap_stack() {
  static thrTrapStack* stack = new thrTrapStack();
  return stack;
}

int thr_traps_enabled() { return thr_trap_stack()->enabled; }

void thr_traps_disable() { thr_trap_stack()->enabled = 0; }

void thr_traps_enable() {
  thrTrapStack* s = thr_trap_stack();
  s->enabled = 1;
  if (s->deferred) {
    s->deferred = 0;
    thr_trap_raise(s->deferred_mask);
  }
}

// ---- the asynchronous-call switch -------------------------------------------
//
// A raise delivers the calls queued on the traps. While the raising thread
// has its switch off, the delivery waits in the thread's record (the word
// marked held, the signal bits below it) for thr_async_calls_unblock.

namespace {

constexpr uint64_t kHeldBack = uint64_t{1} << 32;

// The calling thread's record, made on first use; null only when memory is out.
btk_thread_rec* switch_record() {
  btk_thread_rec* r = btk_thread_record();
  return r != nullptr ? r : btk_thread_record_create(nullptr);
}

// Asked by every raise: it never makes a record, and no record means on.
bool calls_held_here() {
  btk_thread_rec* r = btk_thread_record();
  return r != nullptr && r->one == 0;
}

}  // namespace

int thr_async_calls_enabled() {
  btk_thread_rec* r = switch_record();
  return r == nullptr || r->one != 0 ? 1 : 0;
}

void thr_async_calls_block() {
  btk_thread_rec* r = switch_record();
  if (r != nullptr) r->one = 0;
}

void thr_async_calls_unblock() {
  btk_thread_rec* r = switch_record();
  if (r == nullptr) return;
  r->one = 1;
  if ((r->wide & kHeldBack) != 0) {
    auto mask = static_cast<uint32_t>(r->wide);
    r->wide = 0;
    thr_trap_raise(mask);
  }
}

void thr_trap_raise(uint32_t mask) {
  thrMutex::ReleaseAllOf(GetCurrentThreadId());
  thrTrapStack* s = thr_trap_stack();
  if (s->busy) return;
  s->busy = 1;
  if (s->traps.Count() == 0) {
    s->busy = 0;
    return;
  }
  if (calls_held_here()) {
    // Two raises while held both reach their traps at the one delivery.
    btk_thread_rec* r = btk_thread_record();
    r->wide = kHeldBack | (r->wide & 0xFFFFFFFFu) | mask;
    s->busy = 0;
    return;
  }
  if (!s->enabled) {
    s->deferred = 1;
    s->deferred_mask = mask;
    s->busy = 0;
    return;
  }
  for (int i = s->traps.Count() - 1; i >= 0; --i) {
    trap* t = s->traps.ElementAt(i);
    while (t->calls != nullptr) {
      thrPendingCall* call = t->calls;
      t->calls = call->next;
      const intptr_t* a = call->args;
      if (call->function != nullptr)
        call->function(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14],
                       a[15]);
      btk_free(call);
    }
    if ((t->mask & mask) != 0) {
      s->busy = 0;
      std::longjmp(t->context, 1);
    }
  }
  std::printf(" ALL TRAPS EXAUSTED\n");
  std::fflush(stdout);
  s->busy = 0;
}

// ---- statics set ------------------------------------------------------------

thrMTSafeStaticsSet::thrMTSafeStaticsSet() : names_(nullptr) {}

thrMTSafeStaticsSet::~thrMTSafeStaticsSet() {
  for (int i = 0; i < names_.Count(); ++i) {
    std::printf("thrMTSafeStaticsSet::~thrMTSafeStaticsSet: WARNING:\n\tstatic variable %s is still in the lock set, "
                "count=%i\n",
                names_.KeyAt(i), names_.ValueAt(i).count);
  }
  std::fflush(stdout);
  while (names_.Count() > 0) names_.RemoveKey(names_.KeyAt(names_.Count() - 1));
}

bool thrMTSafeStaticsSet::Contains(const char* name) const { return name != nullptr && names_.Contains(name); }

thrMTSafeStaticsSet* thr_statics_set() {
  // Destroyed with the program's static objects, which is when it reports.
  static thrMTSafeStaticsSet set;
  return &set;
}

int thr_statics_contains(const char* name) { return thr_statics_set()->Contains(name) ? 1 : 0; }

void thr_statics_guard_start() {
  thr_statics_set();
  ctw_services services{};
  services.statics_contains = thr_statics_contains;
  ctw_services_set(&services);
}
