// The lock-free queue with many writers and one reader through which
// messages reach an event handler. Private to the library.
//
// Elements are intrusive: their first word is the queue link. The reader
// learns of work through a signal count: a quiet queue holds 1, the writer
// that links the first element into it brings the count to 0 and notifies;
// a reader that finds work holds 2 (armed) until it sees the queue empty.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>

#include "asyncore/btkntfqueue.h"

struct EvEventT;

class btkMPSCQueueImpl {
 public:
  btkMPSCQueueImpl();
  virtual ~btkMPSCQueueImpl() = default;
  btkMPSCQueueImpl(const btkMPSCQueueImpl&) = delete;
  btkMPSCQueueImpl& operator=(const btkMPSCQueueImpl&) = delete;

  /// Any thread.
  void Push(btkQueueNode* element);
  /// The reader only: true with the oldest element, false when empty.
  bool Pop(btkQueueNode** element);
  /// The reader only, after a pop: whether another element is linked in
  /// already (one being linked in may be missed).
  bool MoreQueued() const {
    return tail_ != &stub_ || stub_.next.load(std::memory_order_acquire) != nullptr;
  }

  int32_t SignalCount() const { return signal_.load(); }
  bool Armed() const { return armed_ != 0; }

 protected:
  int32_t AddSignalRef() { return signal_.fetch_add(1) + 1; }
  /// Drops a reference without notifying; the new count.
  int32_t SubSignalRef() { return signal_.fetch_sub(1) - 1; }
  /// Notifies the reader when the count reaches 0.
  void DropSignalRef();
  /// The reader found the queue empty: true ends the pop.
  virtual bool OnEmpty();
  virtual void OnNonEmpty();
  virtual void AfterArming() {}
  virtual void AfterDisarming() {}
  virtual void NotifyReader() = 0;

  uint8_t armed_ = 0;

 private:
  // The writers' end on a line of its own, away from the reader's.
  btkQueueNode* tail_;
  btkQueueNode stub_;
  alignas(64) std::atomic<btkQueueNode*> head_;
  std::atomic<int32_t> signal_{1};
};

/// The notify queue of a message handler: its reader is the dispatch of
/// the owning event.
class btkNtfSignalQueue final : public btkMPSCQueueImpl {
 public:
  explicit btkNtfSignalQueue(EvEventT* owner) : owner_(owner) {}
  /// With the owner's mutex held: the reader's next pop of an empty queue
  /// blocks until the event is signalled or ms pass (-1: no limit).
  void RequestWait(int32_t ms) {
    wait_requested_ = true;
    wait_ms_ = ms;
  }
  void CancelWait() { wait_requested_ = false; }

 protected:
  bool OnEmpty() override;
  void NotifyReader() override;

 private:
  EvEventT* owner_;
  std::condition_variable wait_cv_;
  int32_t wait_ms_ = -1;
  bool wait_requested_ = false;
};
