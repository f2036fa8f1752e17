// Condition variables: the system's when it has them, otherwise emulated with
// one event per waiter on a stack (newest first), so a wake-up goes to the
// thread that started waiting last. The emulated list has no lock of its
// own: wait and wake are called with the associated mutex held.
#include <new>

#include "plat/event.h"
#include "plat/handle.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "sync_internal.h"

namespace {

class CondVariableAPIImpl final : public CondVariableAPI {};

constexpr int kLineDestroy = 180;
constexpr int kLineWait = 248;
constexpr int kLineTimedWait = 307;
constexpr int kLineNotify = 362;

bool system_mode() {
  const rtl_sync_functions& f = rtl_sync_fns;
  return f.InitializeConditionVariable != nullptr && f.WakeAllConditionVariable != nullptr &&
         f.WakeConditionVariable != nullptr && f.SleepConditionVariableCS != nullptr;
}

btk_condvar_record* rec(void* record) { return static_cast<btk_condvar_record*>(record); }

// Waits with the caller's mutex locked by its form (steps of the emulation:
// push a waiter, unlock, wait for its event, lock, unlink it if no wake-up
// did, release it).
bool emulated_wait(btk_condvar_record* r, btkMutexHandle* mutex, DWORD ms) {
  auto* w = static_cast<btk_cv_waiter*>(btk_pvtheap_alloc(sizeof(btk_cv_waiter)));
  if (w == nullptr) return false;
  w->event = nullptr;
  w->next = nullptr;
  if (btk_condvar_event_create(w, 0) != BTK_E_OK) {
    btk_pvtheap_free(w);
    return false;  // cannot wait without an event: answer "not woken"
  }
  ++r->count;
  w->next = r->head;
  r->head = w;
  rtl_mutex_leave(mutex);
  DWORD rc = WaitForSingleObjectEx(w->event, ms, FALSE);
  rtl_mutex_enter(mutex);
  for (btk_cv_waiter** p = &r->head; *p != nullptr; p = &(*p)->next) {
    if (*p == w) {
      *p = w->next;
      --r->count;
      break;
    }
  }
  CloseHandle(w->event);
  btk_pvtheap_free(w);
  return rc == WAIT_OBJECT_0;
}

void wake_newest(btk_condvar_record* r) {
  btk_cv_waiter* w = r->head;
  if (w == nullptr) return;
  r->head = w->next;
  --r->count;
  w->next = nullptr;
  SetEvent(w->event);
}

bool system_wait(CONDITION_VARIABLE* cv, btkMutexHandle* mutex, DWORD ms) {
  if (!(mutex->flags & BTK_LOCK_ALIVE) || (mutex->flags & BTK_LOCK_DISPATCHED)) return false;
  CRITICAL_SECTION* cs = btk_mutex_native_lock(mutex);
  if (cs == nullptr || rtl_sync_fns.SleepConditionVariableCS == nullptr) return false;
  return rtl_sync_fns.SleepConditionVariableCS(cv, cs, ms) != 0;
}

bool wait_any(btkCondVariable* self, btkMutexHandle* mutex, int milliseconds, bool timed) {
  DWORD ms = milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds);
  uint32_t f = self->flags;
  btk_condvar_record* r = rec(self->impl);
  if (f & BTK_LOCK_DISPATCHED) return timed ? r->api->timed_wait(r, mutex, milliseconds) : r->api->wait(r, mutex);
  if (f & BTK_LOCK_BARE) return system_wait(static_cast<CONDITION_VARIABLE*>(self->impl), mutex, ms);
  if (f & BTK_LOCK_STANDARD) return system_mode() ? system_wait(r->cv, mutex, ms) : emulated_wait(r, mutex, ms);
  if (r != nullptr && r->api != nullptr)
    return timed ? r->api->timed_wait(r, mutex, milliseconds) : r->api->wait(r, mutex);
  btk_abort(nullptr, timed ? "btkCondVariable::TimedWait" : "btkCondVariable::Wait", kCondVarSource,
            timed ? kLineTimedWait : kLineWait);
  return false;
}

}  // namespace

// ---- CondVariableAPI --------------------------------------------------------

CondVariableAPI* CondVariableAPI::instance() {
  static CondVariableAPIImpl api;
  return &api;
}

void CondVariableAPI::destroy(void* record, uint32_t flags) {
  btk_condvar_record* r = rec(record);
  if (r == nullptr) return;
  if ((flags & BTK_LOCK_ALIVE) && (flags & BTK_LOCK_STANDARD) && (flags & BTK_LOCK_OWNED) && r->cv != nullptr &&
      r->free_op != nullptr)
    r->free_op(r->cv);
  if (!(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(r);
}

bool CondVariableAPI::wait(void* record, btkMutexHandle* mutex) { return emulated_wait(rec(record), mutex, INFINITE); }

bool CondVariableAPI::timed_wait(void* record, btkMutexHandle* mutex, int milliseconds) {
  return emulated_wait(rec(record), mutex, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
}

void CondVariableAPI::wake_one(void* record) { wake_newest(rec(record)); }

void CondVariableAPI::wake_all(void* record) {
  btk_condvar_record* r = rec(record);
  for (int n = r->count; n > 0 && r->head != nullptr; --n) wake_newest(r);
}

// ---- btkCondVariable --------------------------------------------------------

int btk_condvar_create(btkCondVariable** out, int options) {
  rtl_condvar_funcs_ensure();
  void* block = btk_pvtheap_alloc(sizeof(btkCondVariable));
  if (block == nullptr) {
    if (out != nullptr) *out = nullptr;
    return BTK_E_NO_MEMORY;
  }
  auto* cv = new (block) btkCondVariable;
  cv->record = btk_condvar_record{};
  cv->record.api = CondVariableAPI::instance();
  cv->impl = &cv->record;
  uint32_t f = BTK_LOCK_EMBEDDED | BTK_LOCK_ALIVE;
  if (!(options & BTK_LOCK_OPT_NOT_OWNED)) f |= BTK_LOCK_OWNED;
  if (system_mode()) {
    f |= BTK_LOCK_STANDARD;
    if (options & BTK_LOCK_SEPARATE) {
      auto* sys = static_cast<CONDITION_VARIABLE*>(btk_pvtheap_alloc(sizeof(CONDITION_VARIABLE)));
      if (sys == nullptr) {
        btk_pvtheap_free(block);
        if (out != nullptr) *out = nullptr;
        return BTK_E_NO_MEMORY;
      }
      cv->record.cv = sys;
      cv->record.free_op = btk_pvtheap_free;
      f |= BTK_LOCK_SEPARATE;
    } else {
      cv->record.cv = &cv->record.inline_cv;
    }
    rtl_sync_fns.InitializeConditionVariable(cv->record.cv);
  }
  cv->flags = f;
  if (out != nullptr) *out = cv;
  return BTK_E_OK;
}

bool btkCondVariable::Wait(btkMutexHandle* mutex) { return wait_any(this, mutex, -1, false); }

bool btkCondVariable::TimedWait(btkMutexHandle* mutex, int milliseconds) {
  return wait_any(this, mutex, milliseconds, true);
}

void btkCondVariable::Notify() {
  btk_condvar_record* r = rec(impl);
  if (flags & BTK_LOCK_DISPATCHED) {
    r->api->wake_one(r);
  } else if (flags & BTK_LOCK_BARE) {
    if (rtl_sync_fns.WakeConditionVariable != nullptr)
      rtl_sync_fns.WakeConditionVariable(static_cast<CONDITION_VARIABLE*>(impl));
  } else if (flags & BTK_LOCK_STANDARD) {
    if (system_mode()) rtl_sync_fns.WakeConditionVariable(r->cv);
    else wake_newest(r);
  } else if (r != nullptr && r->api != nullptr) {
    r->api->wake_one(r);
  } else {
    btk_abort(nullptr, "btkCondVariable::Notify", kCondVarSource, kLineNotify);
  }
}

btkCondVariable::~btkCondVariable() {
  btk_condvar_record* r = rec(impl);
  if (flags & BTK_LOCK_DISPATCHED) {
    r->api->destroy(r, flags);
  } else if (flags & BTK_LOCK_STANDARD) {
    if ((flags & BTK_LOCK_ALIVE) && (flags & BTK_LOCK_OWNED) && r->cv != nullptr && r->free_op != nullptr)
      r->free_op(r->cv);
    if (!(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(r);
  } else if (flags & BTK_LOCK_BARE) {
    if ((flags & BTK_LOCK_ALIVE) && (flags & BTK_LOCK_OWNED) && !(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(impl);
  } else if (r != nullptr && r->api != nullptr) {
    r->api->destroy(r, flags);
  } else {
    btk_abort(nullptr, "btkCondVariable::~btkCondVariable", kCondVarSource, kLineDestroy);
  }
  flags &= ~BTK_LOCK_ALIVE;
}

int btk_condvar_event_create(void* record, int options) {
  rtl_condvar_funcs_ensure();
  BOOL manual = (options & BTK_EVENT_OPT_MANUAL_RESET) ? TRUE : FALSE;
  BOOL set = (options & BTK_EVENT_OPT_INITIAL_SET) ? TRUE : FALSE;
  HANDLE event;
  if (rtl_sync_fns.CreateEventExW != nullptr) {
    DWORD flags = (manual ? CREATE_EVENT_MANUAL_RESET : 0) | (set ? CREATE_EVENT_INITIAL_SET : 0);
    event = rtl_sync_fns.CreateEventExW(nullptr, nullptr, flags, SYNCHRONIZE | EVENT_MODIFY_STATE);
  } else {
    event = CreateEventW(nullptr, manual, set, nullptr);
  }
  if (event == nullptr) return BTK_E_SYSTEM_ERROR;
  *static_cast<HANDLE*>(record) = event;
  return BTK_E_OK;
}
