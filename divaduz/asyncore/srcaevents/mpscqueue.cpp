// The intrusive queue with many writers and one reader. A push is one
// exchange of the head; the reader walks from the tail and puts the stub
// back behind the last element so that the queue never runs dry of nodes.
#include "srcaevents/mpscqueue.h"

#include "plat/virtmem.h"
#include "rtlcore/rtlcore.h"

btkMPSCQueueImpl::btkMPSCQueueImpl() : tail_(&stub_), head_(&stub_) {}

void btkMPSCQueueImpl::DropSignalRef() {
  if (signal_.fetch_sub(1) - 1 == 0) NotifyReader();
}

void btkMPSCQueueImpl::Push(btkQueueNode* element) {
  btk_assert(element != nullptr, "a queued node");
  if (element == &stub_) AddSignalRef();
  // One locked exchange per push: the link is published by the release
  // store that the reader's acquire loads pair with.
  element->next.store(nullptr, std::memory_order_relaxed);
  btkQueueNode* previous = head_.exchange(element, std::memory_order_acq_rel);
  previous->next.store(element, std::memory_order_release);
  if (previous == &stub_ && element != &stub_) DropSignalRef();
}

bool btkMPSCQueueImpl::Pop(btkQueueNode** element) {
  for (;;) {
    btkQueueNode* tail = tail_;
    btkQueueNode* next = tail->next.load(std::memory_order_acquire);
    if (tail == &stub_) {
      if (next == nullptr) {
        if (OnEmpty()) return false;
        continue;
      }
      OnNonEmpty();
      tail_ = next;
      tail = next;
      next = next->next.load(std::memory_order_acquire);
    }
    if (next != nullptr) {
      tail_ = next;
      *element = tail;
      // The next one is asked for while this one is handled, to be written:
      // its release writes its count.
      __builtin_prefetch(next, 1);
      return true;
    }
    // A writer has taken the head but not linked its predecessor yet.
    if (tail != head_.load(std::memory_order_acquire)) continue;
    Push(&stub_);
    next = tail->next.load(std::memory_order_acquire);
    if (next == nullptr) {
      SwitchToThread();
      continue;
    }
    tail_ = next;
    *element = tail;
    return true;
  }
}

void btkMPSCQueueImpl::OnNonEmpty() {
  if (armed_ != 0) return;
  armed_ = 1;
  AfterArming();
  if (AddSignalRef() == 2) NotifyReader();
}

bool btkMPSCQueueImpl::OnEmpty() {
  if (armed_ == 0) return true;
  armed_ = 0;
  AfterDisarming();
  if (signal_.fetch_sub(1) - 1 == 0) {
    NotifyReader();
    return false;
  }
  return true;
}
