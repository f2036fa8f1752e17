// The root of the base library's counted objects (file-system entries and
// lists, registry keys, streams, processes, property maps, loggers, sockets
// and network addresses): a use count that holders raise and drop, deletion
// when it falls to zero, and the status of the object's last failed
// operation, which derived classes set instead of throwing.
//
// Unlike btkRefCountable a new object counts 0: an object on the stack or a
// member is never released and is destroyed the usual way; a heap object is
// raised once per holder and each holder releases it once.
#pragma once

#include <cstddef>

#include "plat/types.h"

class btkObject {
 public:
  btkObject() = default;
  btkObject(const btkObject&) : btkObject() {}
  btkObject& operator=(const btkObject&) { return *this; }

  /// Adds a use; the object itself, so calls can be chained.
  virtual btkObject* AddRef();
  /// Drops a use; at 0 or below the object deletes itself. The new count.
  virtual int Release();
  virtual int GetRefCount();
  /// A new object of the same class with a copy of the contents; null for
  /// classes that cannot be copied.
  virtual btkObject* Clone();
  /// Answers 32 whatever the argument.
  virtual int Reserved4(int value);
  virtual ~btkObject();
  /// Does nothing.
  virtual void Reserved6();

  /// Records the code of a failed operation and returns it.
  int SetStatus(int code);
  int Status() const { return status_; }
  /// Drops a use without ever deleting; the new count.
  int DropRef();

  /// From the toolkit allocator; null when memory is out.
  static void* operator new(size_t size) noexcept;
  static void operator delete(void* block);

 private:
  LONG volatile count_ = 0;
  int status_ = 0;
};
