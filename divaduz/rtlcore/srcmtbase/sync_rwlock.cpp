// The re-entrant reader/writer lock and its lock API objects.
//
// Emulation, with A the readers' section, W the writer section, r the read
// count, d the writer's depth and E the no-readers event (set exactly while
// r = 0). r and d change only inside A; A is only ever entered last (W then
// A), so no thread waits for W while holding A.
//   read lock:  in A, with r > 0 and d = 0 (readers in, no writer): r++.
//               Otherwise enter W (waiting for a writer to finish), then in A
//               r++ (resetting E at the first reader), leave W.
//   write lock: enter W (re-entrant); unless already writing, wait for E
//               while r > 0; d++ in A.
//   unlock:     in A: d > 0: d--, leave W; else r--, set E at 0.
// A writer may take read locks (W is re-entrant) and no other reader gets in
// meanwhile; a reader that asks for the write lock waits for itself, so read
// locks cannot be upgraded.
#include <new>

#include "plat/event.h"
#include "plat/handle.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "sync_internal.h"

namespace {

constexpr int kLineDestroyBare = 185;
constexpr int kRwLineDestroy = 193;
constexpr int kLineReadBare = 244;
constexpr int kLineRead = 251;
constexpr int kLineWriteBare = 351;
constexpr int kLineWrite = 358;
constexpr int kLineUnlockBare = 458;
constexpr int kLineUnlock = 465;

btk_rwlock_record* rw(void* record) { return static_cast<btk_rwlock_record*>(record); }

class ReRWLockCustomAPIImpl final : public ReRWLockCustomAPI {};
class SRWLockNativeAPIImpl final : public SRWLockNativeAPI {};
class SRWLockCustomAPIImpl final : public SRWLockCustomAPI {};

// The record behind a dispatched or standard handle, or null after a fatal
// stop that a hook cancelled.
RWLockAPI* api_of(btkReRWLock* h, const char* op, int line_bare, int line) {
  if (h->flags & BTK_LOCK_BARE) {
    btk_abort(nullptr, op, kReRWLockSource, line_bare);
    return nullptr;
  }
  RWLockAPI* api = h->impl != nullptr ? *static_cast<RWLockAPI**>(h->impl) : nullptr;
  if (api == nullptr) btk_abort(nullptr, op, kReRWLockSource, line);
  return api;
}

bool is_emulated(const btkReRWLock* h) {
  return !(h->flags & (BTK_LOCK_DISPATCHED | BTK_LOCK_STANDARD | BTK_LOCK_BARE));
}

}  // namespace

// ---- the emulated lock ------------------------------------------------------

bool rtl_rw_record_init(btk_rwlock_record* r, RWLockAPI* api) {
  r->api = api;
  r->read_count = 0;
  r->write_depth = 0;
  r->no_readers = nullptr;
  if (btk_condvar_event_create(&r->no_readers, BTK_EVENT_OPT_MANUAL_RESET | BTK_EVENT_OPT_INITIAL_SET) != BTK_E_OK)
    return false;
  InitializeCriticalSection(&r->readers);
  InitializeCriticalSection(&r->writer);
  return true;
}

void rtl_rw_record_fini(btk_rwlock_record* r) {
  DeleteCriticalSection(&r->readers);
  DeleteCriticalSection(&r->writer);
  if (r->no_readers != nullptr) CloseHandle(r->no_readers);
  r->no_readers = nullptr;
}

namespace {

// A new reader with readers already in and no writer: counted at once.
bool join_readers(btk_rwlock_record* r) {
  EnterCriticalSection(&r->readers);
  bool joined = r->read_count > 0 && r->write_depth == 0;
  if (joined) ++r->read_count;
  LeaveCriticalSection(&r->readers);
  return joined;
}

// A reader that holds W: counted, and E reset for the first.
void count_reader(btk_rwlock_record* r) {
  EnterCriticalSection(&r->readers);
  if (r->read_count++ == 0) ResetEvent(r->no_readers);
  LeaveCriticalSection(&r->readers);
}

// The holder of W: whether readers other than its own nested ones may
// still be in (it waits for E then).
bool must_wait_for_readers(btk_rwlock_record* r) {
  EnterCriticalSection(&r->readers);
  bool wait = r->read_count > 0 && r->write_depth == 0;
  LeaveCriticalSection(&r->readers);
  return wait;
}

void count_writer(btk_rwlock_record* r) {
  EnterCriticalSection(&r->readers);
  ++r->write_depth;
  LeaveCriticalSection(&r->readers);
}

}  // namespace

void rtl_rw_read_lock(btk_rwlock_record* r) {
  if (join_readers(r)) return;
  EnterCriticalSection(&r->writer);
  count_reader(r);
  LeaveCriticalSection(&r->writer);
}

bool rtl_rw_try_read_lock(btk_rwlock_record* r) {
  if (join_readers(r)) return true;
  if (!TryEnterCriticalSection(&r->writer)) return false;
  count_reader(r);
  LeaveCriticalSection(&r->writer);
  return true;
}

void rtl_rw_write_lock(btk_rwlock_record* r) {
  EnterCriticalSection(&r->writer);
  if (must_wait_for_readers(r)) WaitForSingleObject(r->no_readers, INFINITE);
  count_writer(r);
}

bool rtl_rw_try_write_lock(btk_rwlock_record* r) {
  if (!TryEnterCriticalSection(&r->writer)) return false;
  if (must_wait_for_readers(r) && WaitForSingleObject(r->no_readers, 0) != WAIT_OBJECT_0) {
    LeaveCriticalSection(&r->writer);
    return false;
  }
  count_writer(r);
  return true;
}

void rtl_rw_unlock(btk_rwlock_record* r) {
  EnterCriticalSection(&r->readers);
  if (r->write_depth > 0) {
    --r->write_depth;
    LeaveCriticalSection(&r->readers);
    LeaveCriticalSection(&r->writer);
    return;
  }
  if (--r->read_count == 0) SetEvent(r->no_readers);
  LeaveCriticalSection(&r->readers);
}

// ---- lock API objects -------------------------------------------------------

ReRWLockCustomAPI* ReRWLockCustomAPI::instance() {
  static ReRWLockCustomAPIImpl api;
  return &api;
}
void ReRWLockCustomAPI::read_lock(void* record) { rtl_rw_read_lock(rw(record)); }
bool ReRWLockCustomAPI::try_read_lock(void* record) { return rtl_rw_try_read_lock(rw(record)); }
void ReRWLockCustomAPI::write_lock(void* record, btkReRWLock*) { rtl_rw_write_lock(rw(record)); }
bool ReRWLockCustomAPI::try_write_lock(void* record, btkReRWLock*) { return rtl_rw_try_write_lock(rw(record)); }
void ReRWLockCustomAPI::unlock(void* record, btkReRWLock*) { rtl_rw_unlock(rw(record)); }
void ReRWLockCustomAPI::destroy(void* record, uint32_t flags) {
  rtl_rw_record_fini(rw(record));
  if (!(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(record);
}

SRWLockCustomAPI* SRWLockCustomAPI::instance() {
  static SRWLockCustomAPIImpl api;
  return &api;
}
void SRWLockCustomAPI::read_lock(void* record) { rtl_rw_read_lock(rw(record)); }
bool SRWLockCustomAPI::try_read_lock(void* record) { return rtl_rw_try_read_lock(rw(record)); }
void SRWLockCustomAPI::write_lock(void* record, btkReRWLock*) { rtl_rw_write_lock(rw(record)); }
bool SRWLockCustomAPI::try_write_lock(void* record, btkReRWLock*) { return rtl_rw_try_write_lock(rw(record)); }
void SRWLockCustomAPI::unlock(void* record, btkReRWLock*) { rtl_rw_unlock(rw(record)); }
// Shared by both slim-lock APIs: with slim locks in use the record is a
// slim-lock record, otherwise an emulated one.
void SRWLockCustomAPI::destroy(void* record, uint32_t flags) {
  if (!btk_srwlock_chosen()) {
    rtl_rw_record_fini(rw(record));
  } else {
    auto* s = static_cast<btk_srwlock_record*>(record);
    if ((flags & BTK_LOCK_ALIVE) && (flags & BTK_LOCK_OWNED) && s->free_op != nullptr) s->free_op(s->lock);
  }
  if (!(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(record);
}

SRWLockNativeAPI* SRWLockNativeAPI::instance() {
  static SRWLockNativeAPIImpl api;
  return &api;
}
void SRWLockNativeAPI::read_lock(void* record) {
  rtl_sync_fns.AcquireSRWLockShared(static_cast<btk_srwlock_record*>(record)->lock);
}
bool SRWLockNativeAPI::try_read_lock(void* record) {
  return rtl_sync_fns.TryAcquireSRWLockShared(static_cast<btk_srwlock_record*>(record)->lock) != 0;
}
void SRWLockNativeAPI::write_lock(void* record, btkReRWLock* handle) {
  rtl_sync_fns.AcquireSRWLockExclusive(static_cast<btk_srwlock_record*>(record)->lock);
  handle->flags |= BTK_LOCK_EXCLUSIVE;
}
bool SRWLockNativeAPI::try_write_lock(void* record, btkReRWLock* handle) {
  if (!rtl_sync_fns.TryAcquireSRWLockExclusive(static_cast<btk_srwlock_record*>(record)->lock)) return false;
  handle->flags |= BTK_LOCK_EXCLUSIVE;
  return true;
}
void SRWLockNativeAPI::unlock(void* record, btkReRWLock* handle) {
  auto* s = static_cast<btk_srwlock_record*>(record);
  if (handle->flags & BTK_LOCK_EXCLUSIVE) {
    handle->flags &= ~BTK_LOCK_EXCLUSIVE;
    rtl_sync_fns.ReleaseSRWLockExclusive(s->lock);
  } else {
    rtl_sync_fns.ReleaseSRWLockShared(s->lock);
  }
}
void SRWLockNativeAPI::destroy(void* record, uint32_t flags) { SRWLockCustomAPI::instance()->destroy(record, flags); }

// ---- btkReRWLock ------------------------------------------------------------

btkReRWLock::btkReRWLock(btk_rwlock_kind kind) : flags(0), impl(nullptr), record{} {
  if (kind == btk_rwlock_kind::reentrant) {
    impl = &record;
    flags = BTK_LOCK_EMBEDDED;
    if (rtl_rw_record_init(&record, nullptr)) flags |= BTK_LOCK_ALIVE;
    return;
  }
  // Slim: a standard handle on a slim-lock record, or on an emulated record
  // behind the same interface when slim locks are not chosen.
  btk_srwlock_choice_acquire();
  flags = BTK_LOCK_STANDARD;
  if (btk_srwlock_chosen()) {
    auto* s = static_cast<btk_srwlock_record*>(btk_pvtheap_alloc(sizeof(btk_srwlock_record)));
    if (s == nullptr) {
      btk_srwlock_choice_release();
      return;
    }
    s->api = SRWLockNativeAPI::instance();
    s->lock = &s->inline_lock;
    s->free_op = nullptr;
    rtl_sync_fns.InitializeSRWLock(s->lock);
    impl = s;
  } else {
    auto* r = static_cast<btk_rwlock_record*>(btk_pvtheap_alloc(sizeof(btk_rwlock_record)));
    if (r == nullptr || !rtl_rw_record_init(r, SRWLockCustomAPI::instance())) {
      btk_pvtheap_free(r);
      btk_srwlock_choice_release();
      return;
    }
    impl = r;
  }
  flags |= BTK_LOCK_OWNED | BTK_LOCK_ALIVE;
}

btkReRWLock::~btkReRWLock() {
  if (flags & (BTK_LOCK_DISPATCHED | BTK_LOCK_STANDARD)) {
    RWLockAPI* api = impl != nullptr ? *static_cast<RWLockAPI**>(impl) : nullptr;
    if (api == nullptr) {
      if (impl != nullptr) btk_abort(nullptr, "btkReRWLock::~btkReRWLock", kReRWLockSource, kRwLineDestroy);
    } else {
      api->destroy(impl, flags);
    }
    if ((flags & BTK_LOCK_STANDARD) && api != nullptr && impl != &record) {
      // The slim-lock choice was taken for this handle.
      btk_srwlock_choice_release();
    }
  } else if (flags & BTK_LOCK_BARE) {
    btk_abort(nullptr, "btkReRWLock::~btkReRWLock", kReRWLockSource, kLineDestroyBare);
  } else if (flags & BTK_LOCK_ALIVE) {
    rtl_rw_record_fini(rw(impl));
    if (!(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(impl);
  }
  flags &= ~BTK_LOCK_ALIVE;
}

void btkReRWLock::ReadLock() {
  if (is_emulated(this)) return rtl_rw_read_lock(rw(impl));
  if (RWLockAPI* api = api_of(this, "btkReRWLock::ReadLock", kLineReadBare, kLineRead)) api->read_lock(impl);
}

void btkReRWLock::WriteLock() {
  if (is_emulated(this)) return rtl_rw_write_lock(rw(impl));
  if (RWLockAPI* api = api_of(this, "btkReRWLock::WriteLock", kLineWriteBare, kLineWrite))
    api->write_lock(impl, this);
}

void btkReRWLock::Unlock() {
  if (is_emulated(this)) return rtl_rw_unlock(rw(impl));
  if (RWLockAPI* api = api_of(this, "btkReRWLock::Unlock", kLineUnlockBare, kLineUnlock)) api->unlock(impl, this);
}
