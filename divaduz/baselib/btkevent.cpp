// Events, handles and critical-section holders.
#include "baselib/btkevent.h"

#include "plat/event.h"
#include "plat/handle.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

// Folds every outcome other than a signalled handle into BTK_E_TIMEDOUT, so callers cannot tell a
// failed wait from one whose time ran out.
int wait_result(HANDLE h, DWORD ms) { return WaitForSingleObject(h, ms) == WAIT_OBJECT_0 ? 0 : BTK_E_TIMEDOUT; }

constexpr uint32_t kDead = 0xDEADBEEFu;

}  // namespace

void btk_event_create(HANDLE* member, bool manual_reset, bool initially_set) {
  if (member != nullptr) *member = CreateEventW(nullptr, manual_reset ? TRUE : FALSE, initially_set ? TRUE : FALSE, nullptr);
}

BOOL btk_close_handle(HANDLE* member) {
  // Because the handle is nulled after closing, a second call on the same member ends here and
  // returns 0 without touching the system.
  if (member == nullptr || *member == nullptr) return 0;
  BOOL result = CloseHandle(*member);
  *member = nullptr;
  return result;
}

void btk_event_set(HANDLE* member) { SetEvent(*member); }

void btk_event_reset(HANDLE* member) { ResetEvent(*member); }

int btk_event_wait_infinite(HANDLE* member) { return WaitForSingleObject(*member, INFINITE) == WAIT_OBJECT_0 ? 0 : 1; }

int btk_event_wait_ms(HANDLE* member, int milliseconds) {
  // Any negative count means wait for ever, and 0 returns at once with the current state.
  return wait_result(*member, milliseconds < 0 ? INFINITE : static_cast<DWORD>(milliseconds));
}

int btk_event_wait_timeval(HANDLE* member, const btkTimeVal& timeout) {
  if (timeout.IsForever()) return wait_result(*member, INFINITE);
  // Unlike in btk_event_wait_ms, a negative time here is a poll, not an endless wait. INFINITE is
  // 4294967295, so a span of that many milliseconds or more is cut to 4294967294: only IsForever
  // may lead to a wait without end.
  int64_t ms = btk_timeval_ms(timeout);
  if (ms < 0) ms = 0;
  if (ms >= static_cast<int64_t>(INFINITE)) ms = INFINITE - 1;
  return wait_result(*member, static_cast<DWORD>(ms));
}

int btk_mutex_release(HANDLE* member) { return ReleaseMutex(*member) ? 0 : 1; }

void btk_cs_init(btk_cs_short* holder, DWORD spin_count) {
  holder->free_fn = btk_pvtheap_free;
  holder->owns = 1;
  holder->section = static_cast<CRITICAL_SECTION*>(btk_pvtheap_alloc(sizeof(CRITICAL_SECTION)));
  // When initialisation fails the memory goes back and section stays null, which btk_cs_destroy
  // accepts.
  if (holder->section != nullptr && !InitializeCriticalSectionAndSpinCount(holder->section, spin_count)) {
    btk_pvtheap_free(holder->section);
    holder->section = nullptr;
  }
}

void btk_cs_holder_init(btk_cs_long* holder, DWORD spin_count) {
  btk_cs_init(&holder->head, spin_count);
  holder->extra[0] = holder->extra[1] = 0;
}

void btk_cs_destroy(btk_cs_short* holder) {
  // A holder with owns at 0 only drops its pointer: the section is neither deleted nor freed.
  if (holder->section != nullptr && holder->owns) {
    DeleteCriticalSection(holder->section);
    if (holder->free_fn != nullptr) holder->free_fn(holder->section);
  }
  holder->section = nullptr;
}

void btk_cs_holder_destroy(btk_cs_long* holder) {
  holder->extra[0] = holder->extra[1] = kDead;
  btk_cs_destroy(&holder->head);
}

void btk_cs_lock(btk_cs_short* holder) { EnterCriticalSection(holder->section); }

int btk_cs_unlock(btk_cs_short* holder) {
  LeaveCriticalSection(holder->section);
  return 0;
}

int btk_event_new(HANDLE** out, bool manual_reset, bool initially_set) {
  if (out == nullptr) return BTK_E_INVALID_ARG;
  *out = nullptr;
  auto* word = static_cast<HANDLE*>(btk_pvtheap_alloc(sizeof(HANDLE)));
  if (word == nullptr) return BTK_E_NO_MEMORY;
  btk_event_create(word, manual_reset, initially_set);
  // No event means no word either, so on failure the caller keeps the null already stored in out
  // and has nothing to release.
  if (*word == nullptr) {
    btk_pvtheap_free(word);
    return BTK_E_ERROR;
  }
  *out = word;
  return BTK_E_OK;
}

void btk_event_signal(HANDLE* event) {
  if (event != nullptr) SetEvent(*event);
}

int btk_event_wait(HANDLE* event, int milliseconds) {
  if (event == nullptr) return BTK_E_INVALID_ARG;
  return btk_event_wait_ms(event, milliseconds);
}

void btk_event_close(HANDLE** event) {
  if (event == nullptr || *event == nullptr) return;
  // The handle lives inside the heap word, so it must be closed before the word is freed.
  btk_close_handle(*event);
  btk_pvtheap_free(*event);
  *event = nullptr;
}
