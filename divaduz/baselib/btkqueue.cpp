// The ring queue: growth by doubling when one free slot is left, shrinking
// by half when a pop leaves it half full.
#include <cstring>

#include "btkqueue.h"
#include "containers_internal.h"

namespace {

void* queue_alloc(size_t bytes) {
  void* p = btk_alloc(bytes);
  if (p == nullptr) btk_container_out_of_memory("btkQueueImpl::Push");
  return p;
}

}  // namespace

btkQueueImpl::btkQueueImpl(uint32_t element_size) : size_(element_size) {
  buffer_ = queue_alloc(static_cast<size_t>(capacity_) * size_);
}

btkQueueImpl::~btkQueueImpl() { btk_free(buffer_); }

bool btkQueueImpl::Push(const void* element) {
  if (count_ == 0) head_ = tail_ = 0;
  if (tail_ == capacity_ && head_ > 0 && count_ > 0) tail_ = 0;
  if (count_ == capacity_ - 1) {
    const uint32_t old = capacity_;
    if (capacity_ > 0x40000000u) btk_container_out_of_memory("btkQueueImpl::Push");
    if (head_ == 0 && tail_ == capacity_ - 1) {
      void* p = btk_realloc(buffer_, static_cast<size_t>(old) * 2 * size_);
      if (p == nullptr) btk_container_out_of_memory("btkQueueImpl::Push");
      buffer_ = p;
      capacity_ = old * 2;
    } else if (tail_ == head_ - 1) {
      char* fresh = static_cast<char*>(queue_alloc(static_cast<size_t>(old) * 2 * size_));
      const size_t front = static_cast<size_t>(old - head_) * size_;
      std::memcpy(fresh, Slot(head_), front);
      std::memcpy(fresh + front, buffer_, static_cast<size_t>(tail_) * size_);
      btk_free(buffer_);
      buffer_ = fresh;
      capacity_ = old * 2;
      head_ = 0;
      tail_ = old - 1;
    }
  }
  std::memcpy(Slot(tail_), element, size_);
  ++tail_;
  ++count_;
  return true;
}

bool btkQueueImpl::Pop() {
  if (count_ == 0) return false;
  const uint32_t before = count_;
  --count_;
  if (count_ == 0) {
    head_ = tail_ = 0;
    return true;
  }
  if (++head_ == capacity_) head_ = 0;
  if (before == capacity_ / 2 && capacity_ > 8) {
    const uint32_t half = capacity_ / 2;
    char* fresh = static_cast<char*>(queue_alloc(static_cast<size_t>(half) * size_));
    if (head_ != 0 && tail_ < head_ - 1) {
      const size_t front = static_cast<size_t>(capacity_ - head_) * size_;
      std::memcpy(fresh, Slot(head_), front);
      std::memcpy(fresh + front, buffer_, static_cast<size_t>(tail_) * size_);
    } else {
      std::memcpy(fresh, Slot(head_), static_cast<size_t>(count_) * size_);
    }
    btk_free(buffer_);
    buffer_ = fresh;
    capacity_ = half;
    head_ = 0;
    tail_ = half - 1;
  }
  return true;
}

void btkQueueImpl::Clear() { count_ = 0; }

// The tail may stand at the capacity itself (the wrap happens on the next
// Push); stepping onto it there is the end, not slot 0.
void btkQueueIterImpl::Next() {
  ++index_;
  if (index_ == queue_->Capacity() && queue_->Tail() != index_) index_ = 0;
}
