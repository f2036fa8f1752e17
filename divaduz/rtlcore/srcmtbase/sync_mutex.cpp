// Mutex handles over critical sections (recursive for the owning thread).
#include <new>

#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "sync_internal.h"

namespace {

// Implements mutex handles on Windows critical sections. A handle's flags choose what impl points
// to: a dispatched record reached through its API object, a bare critical section, or a standard
// record holding a section pointer. Creation builds the record and then sets the flags, and
// locking, unlocking and destruction branch on those flags. Two of them steer teardown: the alive
// flag marks a usable handle, and the owned flag says whether the section is deleted with it.
class ThrMutexAPIImpl final : public ThrMutexAPI {};

btk_mutex_record* record_of(btkMutexHandle* h) { return static_cast<btk_mutex_record*>(h->impl); }

// Deletes and frees what a standard record owns; frees the record unless it
// lies inside the handle's object.
void destroy_standard(btk_mutex_record* r, uint32_t flags) {
  if (r == nullptr) return;
  // The section goes before the record because it may lie inside the record's own memory. A
  // disowned section is left running and only the record is freed. An inline section has a null
  // free_op, so it is deleted but not freed separately.
  if ((flags & BTK_LOCK_ALIVE) && (flags & BTK_LOCK_OWNED) && r->section != nullptr) {
    DeleteCriticalSection(r->section);
    if (r->free_op != nullptr) r->free_op(r->section);
  }
  if (!(flags & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(r);
}

// Ownership is the default. For example, options of 0 give standard, alive and owned without the
// separate flag, so btk_mutex_set_owned later refuses to disown that section.
uint32_t standard_flags(int options) {
  uint32_t f = BTK_LOCK_STANDARD | BTK_LOCK_ALIVE;
  if (!(options & BTK_LOCK_OPT_NOT_OWNED)) f |= BTK_LOCK_OWNED;
  if (options & BTK_LOCK_SEPARATE) f |= BTK_LOCK_SEPARATE;
  return f;
}

}  // namespace

// ---- ThrMutexAPI ------------------------------------------------------------

ThrMutexAPI* ThrMutexAPI::instance() {
  // A function static is built on the first call, so locks created by static initialisers can
  // already use it.
  static ThrMutexAPIImpl api;
  return &api;
}
void ThrMutexAPI::destroy(void* record, uint32_t flags) {
  destroy_standard(static_cast<btk_mutex_record*>(record), flags);
}
void ThrMutexAPI::lock(void* record) { EnterCriticalSection(static_cast<btk_mutex_record*>(record)->section); }
void ThrMutexAPI::unlock(void* record) { LeaveCriticalSection(static_cast<btk_mutex_record*>(record)->section); }
bool ThrMutexAPI::try_lock(void* record) {
  return TryEnterCriticalSection(static_cast<btk_mutex_record*>(record)->section) != 0;
}

// ---- creation ---------------------------------------------------------------

int btk_mutex_impl_create(btk_mutex_record** out, btk_mutex_record* record, int options) {
  // A record passed in by the caller must be a btk_mutex_record_inline unless the separate option
  // is set, since the section is then placed inside it. On failure such a record is not freed,
  // only one allocated here.
  bool separate = (options & BTK_LOCK_SEPARATE) != 0;
  bool allocated = false;
  if (record == nullptr) {
    size_t size = separate ? sizeof(btk_mutex_record) : sizeof(btk_mutex_record_inline);
    record = static_cast<btk_mutex_record*>(btk_pvtheap_alloc(size));
    if (record == nullptr) {
      if (out != nullptr) *out = nullptr;
      return BTK_E_NO_MEMORY;
    }
    allocated = true;
  }
  record->api = ThrMutexAPI::instance();
  record->free_op = nullptr;
  if (separate) {
    auto* section = static_cast<CRITICAL_SECTION*>(btk_pvtheap_alloc(sizeof(CRITICAL_SECTION)));
    if (section == nullptr) {
      if (allocated) btk_pvtheap_free(record);
      if (out != nullptr) *out = nullptr;
      return BTK_E_NO_MEMORY;
    }
    record->section = section;
    record->free_op = btk_pvtheap_free;
  } else {
    // The record now points into itself, so it must not be moved or copied to another address.
    record->section = &reinterpret_cast<btk_mutex_record_inline*>(record)->section;
  }
  InitializeCriticalSection(record->section);
  if (out != nullptr) *out = record;
  return BTK_E_OK;
}

void btk_mutex_init(btkMutexHandle* handle, int options) {
  btk_mutex_record* record = nullptr;
  if (btk_mutex_impl_create(&record, nullptr, options & BTK_LOCK_SEPARATE) != BTK_E_OK) {
    // Without the alive flag and with a null impl, destruction does nothing and
    // btk_mutex_is_initialised gives 0. Locking does not check for this, so callers must test
    // first.
    handle->flags = BTK_LOCK_STANDARD;
    handle->impl = nullptr;
    return;
  }
  handle->impl = record;
  handle->flags = standard_flags(options);
}

// Wraps an existing, already initialised section. With a null section it makes a new separate one
// and free_op is not used. If the record cannot be allocated, the caller's section is left
// untouched.
void btk_mutex_adopt(btkMutexHandle* handle, CRITICAL_SECTION* section, btk_free_op free_op, int options) {
  btk_mutex_record* record = nullptr;
  if (section != nullptr) {
    record = static_cast<btk_mutex_record*>(btk_pvtheap_alloc(sizeof(btk_mutex_record)));
    if (record != nullptr) *record = btk_mutex_record{ThrMutexAPI::instance(), section, free_op};
  } else if (btk_mutex_impl_create(&record, nullptr, BTK_LOCK_SEPARATE) != BTK_E_OK) {
    record = nullptr;
  }
  if (record == nullptr) {
    handle->flags = BTK_LOCK_STANDARD;
    handle->impl = nullptr;
    return;
  }
  handle->impl = record;
  // The separate flag is forced because the section is outside the record, which lets
  // btk_mutex_set_owned disown it later.
  handle->flags = standard_flags(options | BTK_LOCK_SEPARATE);
}

// ---- operations -------------------------------------------------------------

void rtl_mutex_enter(btkMutexHandle* m) {
  if (m->flags & BTK_LOCK_DISPATCHED) record_of(m)->api->lock(m->impl);
  else if (m->flags & BTK_LOCK_BARE) EnterCriticalSection(static_cast<CRITICAL_SECTION*>(m->impl));
  else EnterCriticalSection(record_of(m)->section);
}

void rtl_mutex_leave(btkMutexHandle* m) {
  if (m->flags & BTK_LOCK_DISPATCHED) record_of(m)->api->unlock(m->impl);
  else if (m->flags & BTK_LOCK_BARE) LeaveCriticalSection(static_cast<CRITICAL_SECTION*>(m->impl));
  else LeaveCriticalSection(record_of(m)->section);
}

int btk_mutex_lock(btkMutexHandle* handle) {
  rtl_mutex_enter(handle);
  return 0;
}

int btk_mutex_unlock(btkMutexHandle* handle) {
  rtl_mutex_leave(handle);
  return 0;
}

void btk_mutex_destroy(btkMutexHandle* handle) {
  uint32_t f = handle->flags;
  if (f & BTK_LOCK_DISPATCHED) {
    if (handle->impl != nullptr) record_of(handle)->api->destroy(handle->impl, f);
  } else if (f & BTK_LOCK_BARE) {
    if ((f & BTK_LOCK_ALIVE) && (f & BTK_LOCK_OWNED) && handle->impl != nullptr) {
      DeleteCriticalSection(static_cast<CRITICAL_SECTION*>(handle->impl));
      if (!(f & BTK_LOCK_EMBEDDED)) btk_pvtheap_free(handle->impl);
    }
  } else {
    destroy_standard(record_of(handle), f);
  }
  // Only the flag is cleared and impl keeps its old value, so btk_mutex_native_lock and
  // btk_mutex_set_owned test the flag before anything else.
  handle->flags &= ~BTK_LOCK_ALIVE;
}

CRITICAL_SECTION* btk_mutex_native_lock(btkMutexHandle* handle) {
  uint32_t f = handle->flags;
  // Dispatched handles give null because only their API object knows how the record locks.
  if (!(f & BTK_LOCK_ALIVE) || (f & BTK_LOCK_DISPATCHED) || handle->impl == nullptr) return nullptr;
  if (f & BTK_LOCK_BARE) return static_cast<CRITICAL_SECTION*>(handle->impl);
  return record_of(handle)->section;
}

bool btk_mutex_set_owned(btkMutexHandle* handle, bool own) {
  uint32_t f = handle->flags;
  if (!(f & BTK_LOCK_ALIVE)) return false;
  if (own) {
    handle->flags |= BTK_LOCK_OWNED;
    return true;
  }
  // A section inside the record goes with the record: it cannot be disowned.
  if ((f & BTK_LOCK_DISPATCHED) || !(f & BTK_LOCK_SEPARATE)) return false;
  handle->flags &= ~BTK_LOCK_OWNED;
  return true;
}

// The result is the masked flag bit, so test it for nonzero rather than comparing with 1.
uint32_t btk_mutex_is_initialised(const btkMutexHandle* handle) { return handle->flags & BTK_LOCK_ALIVE; }
