// Storage operations of the growable arrays, the comparators of the sorted
// containers and the plain-function map of pointer pairs.
#include <cstdlib>
#include <cstring>

#include "btkxarray.h"
#include "containers_internal.h"
#include "rtlcore/status.h"

[[noreturn]] void btk_container_out_of_memory(const char* function) {
  // The memory manager has printed its message; nothing can go on without
  // the buffer, so this is the fatal stop. A hook that cancels it still
  // must not return into code that would write through null.
  btk_abort(" Serious error - out of virtual memory.\n", function, __FILE__, __LINE__);
  std::abort();
}

uint32_t btk_pow2_ceil(uint32_t x) {
  uint32_t y = x - 1;
  y |= y >> 1;
  y |= y >> 2;
  y |= y >> 4;
  y |= y >> 8;
  y |= y >> 16;
  return y + 1;
}

// ---- btkXArrayImpl ----------------------------------------------------------

btkXArrayImpl::btkXArrayImpl(uint32_t element_size)
    : size_word_((element_size & kSizeMask) | (1u << 30)), ops_(btk_default_allocator()) {}

btkXArrayImpl::btkXArrayImpl(uint32_t capacity, uint32_t element_size)
    : btkXArrayImpl(element_size) {
  if (capacity > 0x80000000u) btk_container_out_of_memory("btkXArrayImpl::btkXArrayImpl");
  capacity_ = btk_pow2_ceil(capacity);
  if (capacity_ != 0) buffer_ = Allocate(static_cast<size_t>(capacity_) * ElementSize());
}

btkXArrayImpl::btkXArrayImpl(const btkXArrayImpl& other)
    : capacity_(other.capacity_),
      count_(other.count_),
      size_word_(other.size_word_),
      ops_(btk_default_allocator()) {
  if (capacity_ != 0) {
    buffer_ = Allocate(static_cast<size_t>(capacity_) * ElementSize());
    std::memcpy(buffer_, other.buffer_, static_cast<size_t>(count_) * ElementSize());
  }
}

btkXArrayImpl& btkXArrayImpl::operator=(const btkXArrayImpl& other) {
  if (this == &other) return *this;
  Release(buffer_);
  buffer_ = nullptr;
  size_word_ = (size_word_ & ~kSizeMask) | other.ElementSize();
  capacity_ = other.capacity_;
  count_ = other.count_;
  if (capacity_ != 0) {
    buffer_ = Allocate(static_cast<size_t>(capacity_) * ElementSize());
    std::memcpy(buffer_, other.buffer_, static_cast<size_t>(count_) * ElementSize());
  }
  return *this;
}

btkXArrayImpl::~btkXArrayImpl() {
  if (buffer_ != nullptr) Release(buffer_);
}

void* btkXArrayImpl::Allocate(size_t bytes) {
  void* p = ops_->alloc(bytes);
  if (p == nullptr) btk_container_out_of_memory("btkXArrayImpl::Allocate");
  return p;
}

void* btkXArrayImpl::Reallocate(void* block, size_t bytes) {
  void* p = ops_->realloc(block, bytes);
  if (p == nullptr) btk_container_out_of_memory("btkXArrayImpl::Grow");
  return p;
}

void btkXArrayImpl::Release(void* block) {
  if (block != nullptr) ops_->free(block);
}

bool btkXArrayImpl::Inside(const void* p) const {
  auto* b = static_cast<const char*>(buffer_);
  auto* q = static_cast<const char*>(p);
  return b != nullptr && q >= b && q < b + static_cast<size_t>(capacity_) * ElementSize();
}

uint32_t btkXArrayImpl::CapacityFor(int n) const {
  int64_t need = static_cast<int64_t>(count_) + n;
  if (n < 0 || need > 0x40000000) btk_container_out_of_memory("btkXArrayImpl::Grow");
  return btk_pow2_ceil(static_cast<uint32_t>(need));
}

void btkXArrayImpl::SetDirection(int direction) {
  size_word_ = ElementSize() | (static_cast<uint32_t>(direction < 0 ? 3 : 1) << 30);
}

void btkXArrayImpl::Grow(int n) {
  uint32_t capacity = CapacityFor(n);
  buffer_ = Reallocate(buffer_, static_cast<size_t>(capacity) * ElementSize());
  capacity_ = capacity;
}

bool btkXArrayImpl::Append(const void* element) {
  if (static_cast<uint32_t>(count_) + 1 > capacity_) {
    // Grow keeps elements at their index, so a source inside the buffer is
    // found again at the same offset.
    ptrdiff_t offset = Inside(element) ? static_cast<const char*>(element) - static_cast<char*>(buffer_) : -1;
    Grow(1);
    if (offset >= 0) element = static_cast<char*>(buffer_) + offset;
  }
  std::memcpy(At(count_), element, ElementSize());
  ++count_;
  return true;
}

bool btkXArrayImpl::Insert(int index, const void* data, int n) {
  if (n <= 0) return true;
  const size_t size = ElementSize();
  void* copy = nullptr;
  if (Inside(data)) {
    copy = Allocate(static_cast<size_t>(n) * size);
    std::memcpy(copy, data, static_cast<size_t>(n) * size);
    data = copy;
  }
  if (static_cast<int64_t>(count_) + n > capacity_) Grow(n);
  std::memmove(At(index + n), At(index), static_cast<size_t>(count_ - index) * size);
  std::memcpy(At(index), data, static_cast<size_t>(n) * size);
  count_ += n;
  Release(copy);
  return true;
}

bool btkXArrayImpl::Remove(int index, int n) {
  if (n <= 0) return true;
  const size_t size = ElementSize();
  std::memmove(At(index), At(index + n), static_cast<size_t>(count_ - index - n) * size);
  count_ -= n;
  ShrinkAfterRemove();
  return true;
}

void btkXArrayImpl::ShrinkAfterRemove() {
  uint32_t c = btk_pow2_ceil(static_cast<uint32_t>(count_));
  if (c >= capacity_) return;
  if (c == 0) {
    Release(buffer_);
    buffer_ = nullptr;
    capacity_ = 0;
    return;
  }
  // A failed shrink keeps the larger buffer; nothing is lost.
  if (void* p = ops_->realloc(buffer_, static_cast<size_t>(c) * ElementSize()); p != nullptr) {
    buffer_ = p;
    capacity_ = c;
  }
}

bool btkXArrayImpl::Set(int index, const void* data) {
  std::memmove(At(index), data, ElementSize());
  return true;
}

void btkXArrayImpl::DestroyElements() {}

void btkXArrayImpl::Clear() {
  DestroyElements();
  Release(buffer_);
  buffer_ = nullptr;
  count_ = 0;
  capacity_ = 0;
}

bool btkXArrayImpl::FindSorted(const void* key, btkCompareFn compare, int* index) const {
  if (count_ == 0) {
    *index = 0;
    return false;
  }
  const bool descending = Direction() < 0;
  int lo = 0, hi = count_ - 1, mid = 0;
  while (hi >= lo) {
    mid = (lo + hi + 1) >> 1;
    int r = compare(At(mid), key);
    if (descending) r = -r;
    if (r < 0) {
      lo = mid + 1;
      mid = lo;
    } else if (r > 0) {
      hi = mid - 1;
    } else {
      *index = mid;
      return true;
    }
  }
  *index = mid;
  return false;
}

// ---- btkClassXArrayImpl -----------------------------------------------------

btkClassXArrayImpl::btkClassXArrayImpl(uint32_t element_size) : btkXArrayImpl(element_size) {}

btkClassXArrayImpl::btkClassXArrayImpl(const btkClassXArrayImpl& other)
    : btkXArrayImpl(other.ElementSize()) {
  size_word_ = other.size_word_;
  capacity_ = other.capacity_;
  if (capacity_ != 0) buffer_ = Allocate(static_cast<size_t>(capacity_) * ElementSize());
}

btkClassXArrayImpl::~btkClassXArrayImpl() = default;

void btkClassXArrayImpl::CopyElementsFrom(const btkClassXArrayImpl& other) {
  for (int i = 0; i < other.count_; ++i) {
    CopyElement(At(i), other.At(i));
    ++count_;
  }
}

void btkClassXArrayImpl::AssignFrom(const btkClassXArrayImpl& other) {
  if (this == &other) return;
  DestroyAll();
  size_word_ = (size_word_ & ~kSizeMask) | other.ElementSize();
  capacity_ = other.capacity_;
  if (capacity_ != 0) buffer_ = Allocate(static_cast<size_t>(capacity_) * ElementSize());
  CopyElementsFrom(other);
}

void btkClassXArrayImpl::DestroyAll() {
  DestroyElements();
  count_ = 0;
  Release(buffer_);
  buffer_ = nullptr;
  capacity_ = 0;
}

void btkClassXArrayImpl::Rehome(uint32_t capacity) {
  void* fresh = capacity != 0 ? Allocate(static_cast<size_t>(capacity) * ElementSize()) : nullptr;
  void* old = buffer_;
  buffer_ = fresh;
  const size_t size = ElementSize();
  for (int i = 0; i < count_; ++i) {
    void* from = static_cast<char*>(old) + static_cast<size_t>(i) * size;
    CopyElement(At(i), from);
    DestroyElement(from);
  }
  Release(old);
  capacity_ = capacity;
}

void* btkClassXArrayImpl::CopyOut(const void* data, int n) {
  const size_t size = ElementSize();
  void* copies = Allocate(static_cast<size_t>(n) * size);
  for (int i = 0; i < n; ++i)
    CopyElement(static_cast<char*>(copies) + i * size, static_cast<const char*>(data) + i * size);
  return copies;
}

void btkClassXArrayImpl::DropCopies(void* copies, int n) {
  if (copies == nullptr) return;
  const size_t size = ElementSize();
  for (int i = 0; i < n; ++i) DestroyElement(static_cast<char*>(copies) + i * size);
  Release(copies);
}

void btkClassXArrayImpl::Grow(int n) { Rehome(CapacityFor(n)); }

bool btkClassXArrayImpl::Append(const void* element) {
  if (static_cast<uint32_t>(count_) + 1 > capacity_) {
    ptrdiff_t offset = Inside(element) ? static_cast<const char*>(element) - static_cast<char*>(buffer_) : -1;
    Grow(1);
    if (offset >= 0) element = static_cast<char*>(buffer_) + offset;
  }
  ++count_;
  CopyElement(At(count_ - 1), element);
  return true;
}

bool btkClassXArrayImpl::Insert(int index, const void* data, int n) {
  if (n <= 0) return true;
  void* copies = Inside(data) ? CopyOut(data, n) : nullptr;
  if (copies != nullptr) data = copies;
  if (static_cast<int64_t>(count_) + n > capacity_) Grow(n);
  for (int i = count_ - 1; i >= index; --i) {
    CopyElement(At(i + n), At(i));
    DestroyElement(At(i));
  }
  count_ += n;
  const size_t size = ElementSize();
  for (int i = 0; i < n; ++i) CopyElement(At(index + i), static_cast<const char*>(data) + i * size);
  DropCopies(copies, n);
  return true;
}

bool btkClassXArrayImpl::Remove(int index, int n) {
  if (n <= 0) return true;
  for (int i = index; i < index + n; ++i) DestroyElement(At(i));
  for (int i = index + n; i < count_; ++i) {
    CopyElement(At(i - n), At(i));
    DestroyElement(At(i));
  }
  count_ -= n;
  uint32_t c = btk_pow2_ceil(static_cast<uint32_t>(count_));
  if (c < capacity_) Rehome(c);
  return true;
}

bool btkClassXArrayImpl::Set(int index, const void* data) {
  if (data == At(index)) return true;
  void* copy = Inside(data) ? CopyOut(data, 1) : nullptr;
  DestroyElement(At(index));
  CopyElement(At(index), copy != nullptr ? copy : data);
  DropCopies(copy, 1);
  return true;
}

void btkClassXArrayImpl::DestroyElements() {
  for (int i = 0; i < count_; ++i) DestroyElement(At(i));
}

// ---- comparators ------------------------------------------------------------

namespace {

template <typename T>
int sign_of(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

template <typename Ch>
int compare_texts(const void* a, const void* b) {
  const Ch* x = *static_cast<const Ch* const*>(a);
  const Ch* y = *static_cast<const Ch* const*>(b);
  static constexpr Ch kEmpty[1] = {0};
  if (x == nullptr) x = kEmpty;
  if (y == nullptr) y = kEmpty;
  using U = std::make_unsigned_t<Ch>;
  for (;; ++x, ++y) {
    U cx = static_cast<U>(*x), cy = static_cast<U>(*y);
    if (cx != cy) return cx < cy ? -1 : 1;
    if (cx == 0) return 0;
  }
}

}  // namespace

int btk_cmp_unsigned(const void* a, const void* b) {
  return sign_of(*static_cast<const uint32_t*>(a), *static_cast<const uint32_t*>(b));
}

int btk_cmp_string(const void* a, const void* b) { return compare_texts<char>(a, b); }

int btk_cmp_wstring(const void* a, const void* b) { return compare_texts<char16_t>(a, b); }

// A difference of 64-bit addresses cut to 32 bits is no order; compare instead.
int btk_cmp_pointer(const void* a, const void* b) {
  return sign_of(reinterpret_cast<uintptr_t>(*static_cast<void* const*>(a)),
                 reinterpret_cast<uintptr_t>(*static_cast<void* const*>(b)));
}

// ---- map of pointer pairs ---------------------------------------------------

int btk_map_new(btkCompareFn compare, btkRemoveFn remove, btk_pointer_map** out) {
  void* memory = btk_alloc(sizeof(btk_pointer_map));
  if (memory == nullptr) return BTK_E_NO_MEMORY;
  *out = ::new (memory) btk_pointer_map(compare, remove);
  return BTK_E_OK;
}

int btk_map_put(btk_pointer_map* map, void* key, void* value) {
  if (map == nullptr) return BTK_E_INVALID_HANDLE;
  map->Insert(key, value);
  return BTK_E_OK;
}

int btk_map_get(btk_pointer_map* map, void* key, void** value) {
  if (map == nullptr) return BTK_E_INVALID_HANDLE;
  if (!map->Lookup(key, value)) return BTK_E_NOT_FOUND;
  return BTK_E_OK;
}

int btk_map_remove(btk_pointer_map* map, void* key) {
  if (map == nullptr) return BTK_E_INVALID_HANDLE;
  return map->RemoveKey(key) ? BTK_E_OK : BTK_E_NOT_FOUND;
}

void btk_map_delete(btk_pointer_map* map) {
  if (map == nullptr) return;
  map->~btk_pointer_map();
  btk_free(map);
}
