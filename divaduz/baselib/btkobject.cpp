// The base library's counted base object.
#include "baselib/btkobject.h"

#include "plat/sync.h"
#include "rtlcore/rtlcore.h"

btkObject* btkObject::AddRef() {
  InterlockedIncrement(&count_);
  return this;
}

int btkObject::Release() {
  // Decided on the decrement's own result, so that exactly one of several
  // threads releasing together deletes the object.
  LONG n = InterlockedDecrement(&count_);
  if (n <= 0) delete this;
  return n;
}

int btkObject::GetRefCount() { return InterlockedExchangeAdd(&count_, 0); }

btkObject* btkObject::Clone() { return nullptr; }

int btkObject::Reserved4(int) { return 32; }

btkObject::~btkObject() = default;

void btkObject::Reserved6() {}

int btkObject::SetStatus(int code) {
  status_ = code;
  return code;
}

int btkObject::DropRef() { return InterlockedDecrement(&count_); }

void* btkObject::operator new(size_t size) noexcept { return btk_alloc(size); }

void btkObject::operator delete(void* block) { btk_free(block); }
