// The wait pump's sets and the waiters of mode-1 handlers.
#include "asyncore/btkevpump.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <new>

#include "asyncore/btkevent.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "rtlcore/rtlcore.h"

struct btkEvWaitItem {
  btkEvWaitItem* link;
  HANDLE handle;
  void* user;
  int16_t index;  // -1 while out of the set
  uint16_t options;
};

struct btkEvWaitSet {
  int count;
  HANDLE handles[64];
  btkEvWaitItem* items[64];
  btkEvWaitItem* free_list;
  btkEvWaitItem* persistent;  // taken out by a wait, to come back after it
};

namespace {

constexpr int kMaxHandles = 64;

void free_chain(btkEvWaitItem* item) {
  while (item != nullptr) {
    btkEvWaitItem* next = item->link;
    btk_pvtheap_free(item);
    item = next;
  }
}

void remove_at(btkEvWaitSet* set, int index) {
  btkEvWaitItem* item = set->items[index];
  for (int i = index; i + 1 < set->count; ++i) {
    set->handles[i] = set->handles[i + 1];
    set->items[i] = set->items[i + 1];
    set->items[i]->index = static_cast<int16_t>(i);
  }
  --set->count;
  item->index = -1;
  btkEvWaitItem** list = (item->options & BTK_EV_ITEM_PERSISTENT) != 0 ? &set->persistent : &set->free_list;
  item->link = *list;
  *list = item;
}

void append(btkEvWaitSet* set, btkEvWaitItem* item) {
  item->index = static_cast<int16_t>(set->count);
  set->handles[set->count] = item->handle;
  set->items[set->count] = item;
  ++set->count;
}

// Persistent items come back in the order they left.
void readd_persistent(btkEvWaitSet* set) {
  btkEvWaitItem* reversed = nullptr;
  while (btkEvWaitItem* item = set->persistent) {
    set->persistent = item->link;
    item->link = reversed;
    reversed = item;
  }
  while (reversed != nullptr) {
    btkEvWaitItem* next = reversed->link;
    reversed->link = nullptr;
    append(set, reversed);
    reversed = next;
  }
}

}  // namespace

btkEvWaitSet* btkEvPumpAPI_Win32Wait::CreateSet() {
  auto* set = static_cast<btkEvWaitSet*>(btk_pvtheap_alloc(sizeof(btkEvWaitSet)));
  if (set != nullptr) *set = btkEvWaitSet{};
  return set;
}

void btkEvPumpAPI_Win32Wait::DestroySet(btkEvWaitSet* set) {
  if (set == nullptr) return;
  free_chain(set->free_list);
  free_chain(set->persistent);
  for (int i = 0; i < set->count; ++i) btk_pvtheap_free(set->items[i]);
  btk_pvtheap_free(set);
}

int btkEvPumpAPI_Win32Wait::Add(btkEvWaitSet* set, HANDLE handle, uint16_t options, void* user,
                                btkEvWaitItem** item, int* status) {
  if (set == nullptr || item == nullptr || handle == nullptr || handle == INVALID_HANDLE_VALUE) {
    *status = 35;
    return -1;
  }
  if ((options & BTK_EV_ITEM_VALID) == 0) {
    *status = 34;
    return -1;
  }
  if (set->count >= kMaxHandles) return 0;
  btkEvWaitItem* fresh = set->free_list;
  if (fresh != nullptr) set->free_list = fresh->link;
  else fresh = static_cast<btkEvWaitItem*>(btk_pvtheap_alloc(sizeof(btkEvWaitItem)));
  if (fresh == nullptr) {
    *status = 112;
    return -1;
  }
  *fresh = btkEvWaitItem{nullptr, handle, user, 0, options};
  append(set, fresh);
  *item = fresh;
  return 1;
}

bool btkEvPumpAPI_Win32Wait::Remove(btkEvWaitSet* set, btkEvWaitItem* item) {
  if (set == nullptr || item == nullptr || item->index < 0 || item->index >= set->count ||
      set->items[item->index] != item) {
    return false;
  }
  remove_at(set, item->index);
  return true;
}

int btkEvPumpAPI_Win32Wait::Wait(btkEvWaitSet* set, btkEvWaitResult* results, int max_results, int* count,
                                 DWORD timeout_ms, int* status) {
  *count = 0;
  if (set == nullptr || results == nullptr || max_results <= 0) {
    *status = 35;
    return -1;
  }
  if (set->count == 0) {
    *status = 166;
    return -1;
  }
  int stored = 0;
  DWORD wait_ms = timeout_ms;
  bool retried = false;
  while (stored < max_results && set->count > 0) {
    DWORD r = WaitForMultipleObjects(static_cast<DWORD>(set->count), set->handles, FALSE, wait_ms);
    if (r < static_cast<DWORD>(set->count)) {
      btkEvWaitItem* item = set->items[r];
      results[stored++] = btkEvWaitResult{item->handle, 4, item->user};
      remove_at(set, static_cast<int>(r));
      wait_ms = 0;  // collect what else is ready, without waiting
      continue;
    }
    if (r == WAIT_TIMEOUT || stored > 0) break;
    // A failed or abandoned wait before any result: look once more.
    if (retried) {
      readd_persistent(set);
      *status = static_cast<int>(GetLastError());
      return -1;
    }
    retried = true;
    wait_ms = 0;
  }
  readd_persistent(set);
  *count = stored;
  return 1;
}

int btkEvPumpAPI_Win32Wait::Count(const btkEvWaitSet* set) const { return set != nullptr ? set->count : 0; }

HANDLE btkEvPumpAPI_Win32Wait::HandleAt(const btkEvWaitSet* set, int index) const {
  return set != nullptr && index >= 0 && index < set->count ? set->handles[index] : nullptr;
}

btkEvPumpAPI_Win32Wait* btkEvPumpWin32Wait() {
  static btkEvPumpAPI_Win32Wait pump;
  return &pump;
}

// ---- waiters ------------------------------------------------------------------

namespace {

// Waits on the handler's event mutex until it is signalled with a value
// whose size equals the handler's use count.
class EvWaiter_AsyncT final : public EvWaiter_BaseT {
 public:
  explicit EvWaiter_AsyncT(btkEvBaseHandler* handler) : handler_(handler) {}
  int Wait(intptr_t* value) override { return WaitUntil(nullptr, value); }
  int WaitTimed(DWORD ms, intptr_t* value) override {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    return WaitUntil(&deadline, value);
  }
  bool Signal(intptr_t value) override {
    std::lock_guard<std::mutex> lock(handler_->Event()->mutex);
    value_ = value;
    cv_.notify_all();
    return true;
  }

 private:
  int WaitUntil(const std::chrono::steady_clock::time_point* deadline, intptr_t* value) {
    std::unique_lock<std::mutex> lock(handler_->Event()->mutex);
    while (std::llabs(value_) != btkEvUseCount(handler_)) {
      value_ = 0;
      if (deadline == nullptr) {
        cv_.wait(lock);
      } else if (cv_.wait_until(lock, *deadline) == std::cv_status::timeout &&
                 std::llabs(value_) != btkEvUseCount(handler_)) {
        return 131;
      }
    }
    *value = value_;
    value_ = 0;  // each signal is taken once
    return *value >= 0 ? 0 : 160;
  }

  btkEvBaseHandler* handler_;
  std::condition_variable cv_;
  intptr_t value_ = 0;
};

}  // namespace

EvWaiter_BaseT* btkEvWaiterAPI_Base::Create(btkEvBaseHandler* handler) {
  if (handler == nullptr || handler->Event()->DispatchMode() != 1) return nullptr;
  return new (std::nothrow) EvWaiter_AsyncT(handler);
}

int btkEvWaiterAPI_Base::Wait(EvWaiter_BaseT* waiter, intptr_t* value) {
  return waiter != nullptr ? waiter->Wait(value) : 35;
}

int btkEvWaiterAPI_Base::WaitTimed(EvWaiter_BaseT* waiter, DWORD ms, intptr_t* value) {
  return waiter != nullptr ? waiter->WaitTimed(ms, value) : 35;
}

bool btkEvWaiterAPI_Base::Signal(EvWaiter_BaseT* waiter, intptr_t value) {
  return waiter != nullptr && waiter->Signal(value);
}

void btkEvWaiterAPI_Base::Destroy(EvWaiter_BaseT* waiter) { delete waiter; }

btkEvWaiterAPI_Base* btkEvWaiterBase() {
  static btkEvWaiterAPI_Base waiters;
  return &waiters;
}
