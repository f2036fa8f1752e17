// The counted base class of the event and transport core.
#include "rtlcore/refcount.h"

#include "plat/sync.h"
#include "rtlcore/rtlcore.h"

LONG btkRefCountable::AddRef() { return InterlockedIncrement(&count_); }

LONG btkRefCountable::Release() {
  // Decided on the decrement's own result, so exactly one caller destroys.
  LONG n = InterlockedDecrement(&count_);
  btk_assert(n >= 0, "a count released no more often than it was taken");
  if (n == 0) Destroy();
  return n;
}

btkRefCountable::~btkRefCountable() = default;

void btkRefCountable::Destroy() { delete this; }

void* btkRefCountable::operator new(size_t size) noexcept { return btk_alloc(size); }

void btkRefCountable::operator delete(void* block) { btk_free(block); }
