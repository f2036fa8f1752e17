// The counted base class of the event and transport core: an object lives
// while its use count is above zero and destroys itself when the last
// reference is released. A new object starts with the count 1, owned by its
// creator. Objects come from the toolkit allocator (btk_alloc) and go back
// to it (btk_free).
#pragma once

#include <cstddef>

#include "plat/types.h"

class btkRefCountable {
 public:
  btkRefCountable() = default;
  btkRefCountable(const btkRefCountable&) = delete;
  btkRefCountable& operator=(const btkRefCountable&) = delete;

  /// Adds a reference; the new count.
  virtual LONG AddRef();
  /// Drops a reference; the one call that brings the count to 0 calls
  /// Destroy. The new count.
  virtual LONG Release();
  virtual ~btkRefCountable();
  /// Deletes the object; derived classes may hand it elsewhere first.
  virtual void Destroy();

  /// From the toolkit allocator; null when memory is out.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

  // Other threads may change the count meanwhile: read as they write it.
  LONG RefCount() const { return __atomic_load_n(&count_, __ATOMIC_SEQ_CST); }

 private:
  LONG volatile count_ = 1;
};
