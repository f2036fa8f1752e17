// The once-call: a queue lock whose waiters sleep on events made only when
// they actually have to wait, so the common path is a single atomic load.
//
// Each caller that finds the work not done links a node on its stack at
// the queue's tail and waits until its predecessor hands the queue on.
// A slot of a node is 0 (nobody waits yet), -1 (already signalled) or the
// address of a word holding the event its owner sleeps on.
#include "baselib/btkevent.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"

namespace {

struct Waiter {
  void* volatile wake;    // set by the predecessor when the queue is ours
  Waiter* volatile next;  // the successor, once it has linked itself
  void* volatile signal;  // set by the successor once it has linked itself
};

void* const kSignalled = reinterpret_cast<void*>(static_cast<intptr_t>(-1));

// Blocks until the slot is signalled.
void wait_slot(void* volatile* slot) {
  if (InterlockedCompareExchangePointer(slot, nullptr, nullptr) != nullptr) return;
  auto* word = static_cast<HANDLE*>(btk_pvtheap_alloc(sizeof(HANDLE)));
  HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (word == nullptr || event == nullptr) {
    // Without an event, wait by yielding.
    if (event != nullptr) CloseHandle(event);
    btk_pvtheap_free(word);
    while (InterlockedCompareExchangePointer(slot, nullptr, nullptr) == nullptr) Sleep(0);
    return;
  }
  *word = event;
  if (InterlockedCompareExchangePointer(slot, word, nullptr) == nullptr)
    WaitForSingleObject(event, 0x7FFFFFFF);
  CloseHandle(event);
  btk_pvtheap_free(word);
}

// Marks the slot signalled and wakes its sleeper.
void signal_slot(void* volatile* slot) {
  void* old = InterlockedExchangePointer(slot, kSignalled);
  if (old != nullptr && old != kSignalled) SetEvent(*static_cast<HANDLE*>(old));
}

}  // namespace

void* thr_call_once(btk_once* once, void* object, btk_once_init_fn init, void* data) {
  if (once == nullptr) return object;
  if (InterlockedCompareExchange(&once->done, 0, 0) != 0) return object;

  Waiter node{nullptr, nullptr, nullptr};
  auto* prev = static_cast<Waiter*>(InterlockedExchangePointer(&once->tail, &node));
  if (prev != nullptr) {
    InterlockedExchangePointer(reinterpret_cast<void* volatile*>(&prev->next), &node);
    signal_slot(&prev->signal);
    wait_slot(&node.wake);
  }

  if (InterlockedCompareExchange(&once->done, 0, 0) == 0) {
    if (init != nullptr) init(object);
    once->user = data;
    InterlockedExchange(&once->done, 1);
  }

  if (InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&node.next), nullptr, nullptr) == nullptr &&
      InterlockedCompareExchangePointer(&once->tail, nullptr, &node) == &node)
    return object;
  wait_slot(&node.signal);
  auto* next = static_cast<Waiter*>(
      InterlockedCompareExchangePointer(reinterpret_cast<void* volatile*>(&node.next), nullptr, nullptr));
  signal_slot(&next->wake);
  return object;
}
