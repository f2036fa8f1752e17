// The link word of the lock-free queues with many writers and one reader
// through which messages reach an event handler (the queues themselves are
// private to the library, srcaevents/mpscqueue.h), and the per-thread
// memory lists that recycle small fixed-size records without locks.
#pragma once

#include <atomic>
#include <cstdint>

/// The link word that begins every element of a queue or memory list.
struct btkQueueNode {
  std::atomic<btkQueueNode*> next{nullptr};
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
