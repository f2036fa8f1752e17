// Per-thread memory lists. They are never shared, so nothing here locks;
// records beyond a list's limit go back to the allocator.
#include "asyncore/btkntfqueue.h"

namespace {

btkQueueNode* as_node(void* record) { return static_cast<btkQueueNode*>(record); }

}  // namespace

btkMemStackList::~btkMemStackList() {
  while (top_ != nullptr) {
    btkQueueNode* next = top_->next.load(std::memory_order_relaxed);
    free_(top_);
    top_ = next;
  }
}

void btkMemStackList::PutItem(void* record) {
  btkQueueNode* node = as_node(record);
  node->next.store(top_, std::memory_order_relaxed);
  if (top_ == nullptr) bottom_ = node;
  top_ = node;
  ++count_;
  if (count_ == 33) mark_ = node;
  if (count_ == 65) {
    btkQueueNode* below = mark_->next.load(std::memory_order_relaxed);
    mark_->next.store(nullptr, std::memory_order_relaxed);
    while (below != nullptr) {
      btkQueueNode* next = below->next.load(std::memory_order_relaxed);
      free_(below);
      below = next;
    }
    bottom_ = mark_;
    mark_ = top_;
    count_ = 33;
  }
}

void* btkMemStackList::GetItem() {
  if (count_ == 0) return nullptr;
  btkQueueNode* node = top_;
  top_ = node->next.load(std::memory_order_relaxed);
  if (--count_ == 0) top_ = bottom_ = nullptr;
  return node;
}

btkMemQueueList::~btkMemQueueList() {
  for (int i = 0; i < count_; ++i) free_(ring_[(position_ - count_ + i + kRing) % kRing]);
}

void btkMemQueueList::PutItem(void* record) {
  ring_[position_] = record;
  position_ = (position_ + 1) % kRing;
  if (++count_ == kRing) {
    for (int i = 0; i < kRing / 2; ++i) {
      int oldest = (position_ - count_ + kRing) % kRing;
      free_(ring_[oldest]);
      ring_[oldest] = nullptr;
      --count_;
    }
  }
}

void* btkMemQueueList::GetItem() {
  if (count_ <= kRing / 2) return nullptr;
  int oldest = (position_ - count_ + kRing) % kRing;
  void* record = ring_[oldest];
  ring_[oldest] = nullptr;
  --count_;
  return record;
}
