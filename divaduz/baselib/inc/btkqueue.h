// First-in-first-out ring queue of plain elements.
//
// The ring starts with 8 slots and holds at most capacity - 1 elements
// before it doubles; popping down to half the capacity halves it again
// (never below 8), so a drained queue gives its memory back.
#pragma once

#include <cstdint>
#include <type_traits>

#include "btkxarray.h"

class btkQueueImpl {
 public:
  explicit btkQueueImpl(uint32_t element_size);
  btkQueueImpl(const btkQueueImpl&) = delete;
  btkQueueImpl& operator=(const btkQueueImpl&) = delete;
  virtual ~btkQueueImpl();

  /// Copies the element behind the tail; always true.
  virtual bool Push(const void* element);
  /// Drops the head element; false when the queue is empty.
  virtual bool Pop();
  /// Count 0; head and tail are reset by the next Push.
  virtual void Clear();

  int Count() const { return static_cast<int>(count_); }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t Head() const { return head_; }
  uint32_t Tail() const { return tail_; }
  uint32_t ElementSize() const { return size_; }
  void* Slot(uint32_t index) const { return static_cast<char*>(buffer_) + static_cast<size_t>(index) * size_; }

 protected:
  uint32_t size_;            // element size in bytes
  void* buffer_ = nullptr;   // btk_alloc
  uint32_t capacity_ = 8;    // in elements
  uint32_t head_ = 0;        // next element to pop
  uint32_t tail_ = 0;        // next slot to fill
  uint32_t count_ = 0;
};

class btkQueueIterImpl : public virtual btkIterator {
 public:
  explicit btkQueueIterImpl(btkQueueImpl* queue) : queue_(queue) {}
  void First() override { index_ = queue_ != nullptr ? queue_->Head() : 0; }
  bool AtEnd() override { return queue_ == nullptr || queue_->IsEmpty() || index_ == queue_->Tail(); }
  void Next() override;
  void* Current() override { return queue_->Slot(index_); }
  void* Key() override { return nullptr; }
  void RemoveCurrent() override {}

 protected:
  btkQueueImpl* queue_;
  uint32_t index_ = 0;
};

template <class T>
class btkQueueIterBase : public btkQueueIterImpl {
 public:
  explicit btkQueueIterBase(btkQueueImpl* queue) : btkQueueIterImpl(queue) { First(); }
  T& Value() { return *static_cast<T*>(Current()); }
};

template <class T>
class btkQueueBase : public btkQueueImpl {
  static_assert(std::is_trivially_copyable_v<T>, "queue elements are copied as bytes");

 public:
  using Iter = btkQueueIterBase<T>;
  btkQueueBase() : btkQueueImpl(sizeof(T)) {}
  using btkQueueImpl::Pop;
  using btkQueueImpl::Push;

  bool Push(const T& value) {
    T copy(value);  // the value may live in the ring that Push moves
    return btkQueueImpl::Push(&copy);
  }
  /// Reads the head element, then pops it; false when empty.
  bool Pop(T* out) {
    if (count_ == 0) return false;
    *out = Front();
    return btkQueueImpl::Pop();
  }
  T& Front() { return *static_cast<T*>(Slot(head_)); }
};

template <class T>
class btkQueue : public btkQueueBase<T> {};
