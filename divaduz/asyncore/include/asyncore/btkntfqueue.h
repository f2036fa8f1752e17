// The lock-free queue with many writers and one reader through which
// messages reach an event handler, and the per-thread memory lists that
// recycle small fixed-size records without locks.
//
// Elements are intrusive: their first word is the queue link. The reader
// learns of work through a signal count: a quiet queue holds 1, the writer
// that links the first element into it brings the count to 0 and notifies;
// a reader that finds work holds 2 (armed) until it sees the queue empty.
#pragma once

#include <atomic>
#include <cstdint>

/// The link word that begins every element of a queue or memory list.
struct btkQueueNode {
  std::atomic<btkQueueNode*> next{nullptr};
};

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

/// How a memory list disposes of records above its limit.
using btkMemFreeFn = void (*)(void* record);

class btkMemList {
 public:
  explicit btkMemList(btkMemFreeFn free_fn) : free_(free_fn) {}
  virtual ~btkMemList() = default;
  btkMemList(const btkMemList&) = delete;
  btkMemList& operator=(const btkMemList&) = delete;
  /// A kept record, or null.
  virtual void* GetItem() = 0;
  virtual void PutItem(void* record) = 0;
  int Count() const { return count_; }

 protected:
  btkMemFreeFn free_;
  int count_ = 0;
};

/// Last in, first out; never more than 64 records, trimmed back to 33.
class btkMemStackList final : public btkMemList {
 public:
  using btkMemList::btkMemList;
  ~btkMemStackList() override;
  void* GetItem() override;
  void PutItem(void* record) override;

 private:
  btkQueueNode* top_ = nullptr;
  btkQueueNode* mark_ = nullptr;  // the 33rd record from the bottom
  btkQueueNode* bottom_ = nullptr;
};

/// First in, first out over a ring of 64: a record is handed out again only
/// after at least 32 later ones were put back, so a thread that still reads
/// a freed record a moment longer never sees it reused.
class btkMemQueueList final : public btkMemList {
 public:
  using btkMemList::btkMemList;
  ~btkMemQueueList() override;
  void* GetItem() override;
  void PutItem(void* record) override;

 private:
  static constexpr int kRing = 64;
  int position_ = 0;
  void* ring_[kRing] = {};
};
