// Thin wrappers over Win32 events, mutexes, handles and critical sections,
// and the once-call that initialises static objects exactly once even when
// several threads reach them at the same moment.
#pragma once

#include <cstdint>

#include "baselib/timeval.h"
#include "plat/sync.h"
#include "plat/types.h"

// ---- handle members ---------------------------------------------------------

/// CreateEventW(no security, manual, initially set, no name) into *member.
void btk_event_create(HANDLE* member, bool manual_reset, bool initially_set);
/// Closes a non-null handle and clears the member; CloseHandle's result, 0
/// for a null member.
BOOL btk_close_handle(HANDLE* member);
void btk_event_set(HANDLE* member);
void btk_event_reset(HANDLE* member);
/// 0 when the event is signalled, 1 otherwise.
int btk_event_wait_infinite(HANDLE* member);
/// 0, or 131 on time-out or failure; negative milliseconds wait without limit.
int btk_event_wait_ms(HANDLE* member, int milliseconds);
/// As btk_event_wait_ms; forever waits without limit.
int btk_event_wait_timeval(HANDLE* member, const btkTimeVal& timeout);
/// 0 when ReleaseMutex succeeds, 1 otherwise.
int btk_mutex_release(HANDLE* member);

// ---- critical-section holders -----------------------------------------------

using btk_cs_free_fn = void (*)(void* block);

struct btk_cs_short {
  CRITICAL_SECTION* section;  // null when it could not be made
  btk_cs_free_fn free_fn;
  uint8_t owns;
};

struct btk_cs_long {
  btk_cs_short head;
  uint32_t extra[2];  // 0 after construction, 0xDEADBEEF after destruction
};

/// The section from the private heap, initialised with the spin count;
/// on failure freed and left null (then lock and unlock must not be called).
void btk_cs_init(btk_cs_short* holder, DWORD spin_count);
void btk_cs_holder_init(btk_cs_long* holder, DWORD spin_count);
/// Deletes and frees an owned section; the pointer becomes null.
void btk_cs_destroy(btk_cs_short* holder);
void btk_cs_holder_destroy(btk_cs_long* holder);
void btk_cs_lock(btk_cs_short* holder);
int btk_cs_unlock(btk_cs_short* holder);
inline void btk_cs_lock(btk_cs_long* holder) { btk_cs_lock(&holder->head); }
inline int btk_cs_unlock(btk_cs_long* holder) { return btk_cs_unlock(&holder->head); }

// ---- events of the C interface ----------------------------------------------

/// An event in one word of the private heap. 35 for a null out, 112 without
/// memory, 1 when the event cannot be made (out cleared), else 0.
int btk_event_new(HANDLE** out, bool manual_reset, bool initially_set);
void btk_event_signal(HANDLE* event);
/// 35 for null; else 0 or 131 as btk_event_wait_ms.
int btk_event_wait(HANDLE* event, int milliseconds);
/// Closes and frees the event and clears the pointer; null is ignored.
void btk_event_close(HANDLE** event);

// ---- the once-call ----------------------------------------------------------

/// Zero-initialise (`btk_once once{};` or a static).
struct btk_once {
  LONG volatile done;
  void* volatile tail;  // the newest waiter
  void* user;           // the caller's data once the initialiser has run
};

using btk_once_init_fn = void (*)(void* object);

/// The first caller runs init(object), stores data and marks the record
/// done; callers arriving meanwhile wait, in arrival order, until it is
/// done; later callers return at once. Returns object.
void* thr_call_once(btk_once* once, void* object, btk_once_init_fn init, void* data);
