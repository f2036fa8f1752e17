// Growable arrays of fixed-size elements and the typed containers built on
// them: arrays, sorted arrays, sets, stacks and sorted maps, with iterators
// that survive the removal of the current element.
//
// All storage lives in one contiguous buffer whose capacity is always the
// smallest power of two that holds the count: appending n elements costs
// O(log n) reallocations and every Remove gives memory back at once. Plain
// containers move their elements as bytes; the "Class" containers copy and
// destroy them one by one, so elements with constructors (btkString) stay
// correctly counted. Lookups in sorted containers are binary searches.
//
// The virtual operations all live in btkXArrayImpl and btkClassXArrayImpl;
// the templates only add typed, inline members on top of them.
//
// None of the containers locks: callers serialise access.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "rtlcore/rtlcore.h"

/// Compares the element at the first address with the key at the second:
/// negative when the element sorts before the key, 0 when equal, positive after.
using btkCompareFn = int (*)(const void* element, const void* key);
/// Called by removal by key with the addresses of the stored key and value.
using btkRemoveFn = void (*)(void* key, void* value);

/// Unsigned 32-bit keys.
int btk_cmp_unsigned(const void* a, const void* b);
/// Narrow texts that the two slots point to, as unsigned bytes; a null
/// pointer is the empty text.
int btk_cmp_string(const void* a, const void* b);
/// Wide texts that the two slots point to, by 16-bit unit.
int btk_cmp_wstring(const void* a, const void* b);
/// Pointer keys ordered by address: -1, 0 or 1.
int btk_cmp_pointer(const void* a, const void* b);

/// Smallest power of two >= x; 0 for 0.
uint32_t btk_pow2_ceil(uint32_t x);

// ---- untyped storage --------------------------------------------------------

class btkXArrayImpl {
 public:
  /// Empty: null buffer, capacity 0, ascending.
  explicit btkXArrayImpl(uint32_t element_size);
  /// Capacity rounded up to a power of two and allocated at once.
  btkXArrayImpl(uint32_t capacity, uint32_t element_size);
  /// Copies size word, capacity and elements (as bytes); default storage operations.
  btkXArrayImpl(const btkXArrayImpl& other);
  /// Copies element size, capacity and elements; keeps this array's direction.
  btkXArrayImpl& operator=(const btkXArrayImpl& other);
  /// Frees the buffer; elements are not destroyed here.
  virtual ~btkXArrayImpl();

  virtual bool Insert(int index, const void* data, int n);
  virtual bool Remove(int index, int n);
  virtual bool Set(int index, const void* data);
  virtual void DestroyElements();
  /// Makes room for n more elements (capacity: power of two >= count + n).
  virtual void Grow(int n);

  bool Append(const void* element);
  /// DestroyElements, then the buffer is freed: count and capacity 0.
  void Clear();

  int Count() const { return count_; }
  bool IsEmpty() const { return count_ == 0; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t ElementSize() const { return size_word_ & kSizeMask; }
  /// +1 ascending, -1 descending.
  int Direction() const { return static_cast<int32_t>(size_word_) >> 30; }
  void SetDirection(int direction);
  void* Buffer() const { return buffer_; }
  void* At(int index) const {
    return static_cast<char*>(buffer_) + static_cast<size_t>(index) * ElementSize();
  }
  /// Binary search with the midpoint taken upwards; the index is the
  /// element's when found, else where the key would be inserted.
  bool FindSorted(const void* key, btkCompareFn compare, int* index) const;

 protected:
  static constexpr uint32_t kSizeMask = 0x3FFFFFFFu;

  void* Allocate(size_t bytes);
  void* Reallocate(void* block, size_t bytes);
  void Release(void* block);
  /// Whether p points into the element buffer.
  bool Inside(const void* p) const;
  /// Capacity for count + n elements, checked.
  uint32_t CapacityFor(int n) const;
  void ShrinkAfterRemove();

  void* buffer_ = nullptr;
  uint32_t capacity_ = 0;
  int32_t count_ = 0;
  uint32_t size_word_ = 0;  // low 30 bits element size, top 2 bits direction
  btk_allocator* ops_ = nullptr;
};

/// Elements with constructors: never moved as bytes.
class btkClassXArrayImpl : public btkXArrayImpl {
 public:
  explicit btkClassXArrayImpl(uint32_t element_size);
  ~btkClassXArrayImpl() override;

  bool Insert(int index, const void* data, int n) override;
  bool Remove(int index, int n) override;
  bool Set(int index, const void* data) override;
  void DestroyElements() override;
  void Grow(int n) override;

  bool Append(const void* element);

  /// Copy-constructs one element into raw memory.
  virtual void CopyElement(void* destination, const void* source) = 0;
  /// Runs one element's destructor.
  virtual void DestroyElement(void* element) = 0;

 protected:
  // The typed level finishes copies and destruction: virtual calls do not
  // reach it from this class's constructors and destructor.
  btkClassXArrayImpl(const btkClassXArrayImpl& other);  // buffer only, count 0
  void CopyElementsFrom(const btkClassXArrayImpl& other);
  void AssignFrom(const btkClassXArrayImpl& other);
  void DestroyAll();
  /// Moves every element into a new buffer of the given capacity.
  void Rehome(uint32_t capacity);
  /// Copies of n elements from a source that lies in this array's buffer.
  void* CopyOut(const void* data, int n);
  void DropCopies(void* copies, int n);
};

/// Element operations for one element type.
template <class T>
class btkClassElements : public btkClassXArrayImpl {
 public:
  btkClassElements() : btkClassXArrayImpl(sizeof(T)) {}
  btkClassElements(const btkClassElements& other) : btkClassXArrayImpl(other) {
    CopyElementsFrom(other);
  }
  btkClassElements& operator=(const btkClassElements& other) {
    AssignFrom(other);
    return *this;
  }
  ~btkClassElements() override { DestroyAll(); }

  void CopyElement(void* destination, const void* source) override {
    ::new (destination) T(*static_cast<const T*>(source));
  }
  void DestroyElement(void* element) override { static_cast<T*>(element)->~T(); }
};

// ---- iterators --------------------------------------------------------------

/// The iterator protocol of every container.
class btkIterator {
 public:
  virtual ~btkIterator() = default;
  virtual void First() = 0;
  virtual bool AtEnd() = 0;
  virtual void Next() = 0;
  /// Address of the current element (for maps: of its value).
  virtual void* Current() = 0;
  /// Address of the current key; null for containers without keys.
  virtual void* Key() = 0;
  /// Removes the current element; the element that moves into its place is
  /// visited next.
  virtual void RemoveCurrent() = 0;
};

class btkIterImpl : public virtual btkIterator {
 public:
  explicit btkIterImpl(btkXArrayImpl* container) : container_(container) {}
  void First() override {
    index_ = 0;
    removed_ = false;
  }
  bool AtEnd() override { return container_ == nullptr || index_ >= container_->Count(); }
  void Next() override {
    if (!removed_) ++index_;
    removed_ = false;
  }
  void* Current() override { return container_->At(index_); }
  void* Key() override { return nullptr; }
  void RemoveCurrent() override {
    container_->Remove(index_, 1);
    removed_ = true;
  }
  int Index() const { return index_; }

 protected:
  btkXArrayImpl* container_;
  int index_ = 0;
  bool removed_ = false;
};

class btkMapIterImpl : public btkIterImpl {
 public:
  btkMapIterImpl(btkXArrayImpl* container, size_t value_offset)
      : btkIterImpl(container), value_offset_(value_offset) {}
  void* Current() override { return static_cast<char*>(container_->At(index_)) + value_offset_; }
  void* Key() override { return container_->At(index_); }

 protected:
  size_t value_offset_;
};

template <class T>
class btkIterBase : public btkIterImpl {
 public:
  explicit btkIterBase(btkXArrayImpl* container) : btkIterImpl(container) { First(); }
  T& Value() { return *static_cast<T*>(Current()); }
};

template <class K, class V>
struct btkMapEntry {
  K key;
  V value;
};

template <class K, class V>
class btkMapIterBase : public btkMapIterImpl {
 public:
  explicit btkMapIterBase(btkXArrayImpl* container)
      : btkMapIterImpl(container, offsetof(Entry, value)) {
    First();
  }
  K& GetKey() { return *static_cast<K*>(Key()); }
  V& Value() { return *static_cast<V*>(Current()); }

 private:
  using Entry = btkMapEntry<K, V>;
};

// ---- typed containers -------------------------------------------------------

/// Typed members shared by every array-like container.
template <class T, class Impl>
class btkXArrayBase : public Impl {
 public:
  using Iter = btkIterBase<T>;

  T& operator[](int index) { return *static_cast<T*>(this->At(index)); }
  const T& operator[](int index) const { return *static_cast<const T*>(this->At(index)); }
  T* Data() { return static_cast<T*>(this->Buffer()); }
  const T* Data() const { return static_cast<const T*>(this->Buffer()); }

 protected:
  btkXArrayBase() : Impl() {}
};

/// Storage of plain (trivially copyable) elements.
template <class T>
class btkPlainElements : public btkXArrayImpl {
  static_assert(std::is_trivially_copyable_v<T>, "plain containers copy elements as bytes");

 public:
  btkPlainElements() : btkXArrayImpl(sizeof(T)) {}
};

template <class T, class Impl>
class btkArrayOps : public btkXArrayBase<T, Impl> {
 public:
  using btkXArrayImpl::Insert;
  using btkXArrayImpl::Remove;
  using btkXArrayImpl::Set;

  bool Append(const T& value) { return Impl::Append(&value); }
  bool InsertAt(int index, const T& value) { return this->Insert(index, &value, 1); }
  bool RemoveAt(int index) { return this->Remove(index, 1); }
  bool SetAt(int index, const T& value) { return this->Set(index, &value); }
};

/// Elements copied as bytes.
template <class T>
class btkXArray : public btkArrayOps<T, btkPlainElements<T>> {};

/// Elements with constructors and destructors (for example btkString).
template <class T>
class btkClassXArray : public btkArrayOps<T, btkClassElements<T>> {};

/// Sorted containers keep their comparator after the storage fields.
template <class T, class Impl>
class btkSortedBase : public btkXArrayBase<T, Impl> {
 public:
  btkCompareFn Comparator() const { return compare_; }
  bool Find(const T& value, int* index) const { return this->FindSorted(&value, compare_, index); }
  bool Contains(const T& value) const {
    int index;
    return Find(value, &index);
  }
  /// Index of an equal element, -1 when there is none.
  int IndexOf(const T& value) const {
    int index;
    return Find(value, &index) ? index : -1;
  }

 protected:
  explicit btkSortedBase(btkCompareFn compare) : compare_(compare) {}
  btkCompareFn compare_;
};

/// Kept in comparator order; equal elements are allowed.
template <class T, class Impl>
class btkSortedXArrayBase : public btkSortedBase<T, Impl> {
 public:
  explicit btkSortedXArrayBase(btkCompareFn compare) : btkSortedBase<T, Impl>(compare) {}
  /// Inserts at the sorted place; returns the index.
  int Add(const T& value) {
    int index;
    this->Find(value, &index);
    this->Insert(index, &value, 1);
    return index;
  }
  bool RemoveAt(int index) { return this->Remove(index, 1); }
};

template <class T>
class btkSortedXArray : public btkSortedXArrayBase<T, btkPlainElements<T>> {
 public:
  explicit btkSortedXArray(btkCompareFn compare)
      : btkSortedXArrayBase<T, btkPlainElements<T>>(compare) {}
};

/// Sorted and unique.
template <class T, class Impl>
class btkSetBase : public btkSortedBase<T, Impl> {
 public:
  explicit btkSetBase(btkCompareFn compare) : btkSortedBase<T, Impl>(compare) {}
  /// False when an equal element is already there.
  bool Add(const T& value) {
    int index;
    if (this->Find(value, &index)) return false;
    return this->Insert(index, &value, 1);
  }
  /// False when there is no equal element.
  bool RemoveValue(const T& value) {
    int index;
    if (!this->Find(value, &index)) return false;
    return this->Remove(index, 1);
  }
};

template <class T>
class btkSet : public btkSetBase<T, btkPlainElements<T>> {
 public:
  explicit btkSet(btkCompareFn compare) : btkSetBase<T, btkPlainElements<T>>(compare) {}
};

template <class T>
class btkClassSet : public btkSetBase<T, btkClassElements<T>> {
 public:
  explicit btkClassSet(btkCompareFn compare) : btkSetBase<T, btkClassElements<T>>(compare) {}
};

/// The top is the last element.
template <class T, class Impl>
class btkStackBase : public btkXArrayBase<T, Impl> {
 public:
  bool Push(const T& value) { return Impl::Append(&value); }
  /// False when empty; otherwise the top goes to out (when given) and is removed.
  bool Pop(T* out = nullptr) {
    if (this->count_ == 0) return false;
    if (out != nullptr) *out = (*this)[this->count_ - 1];
    return this->Remove(this->count_ - 1, 1);
  }
  T& Top() { return (*this)[this->count_ - 1]; }
};

template <class T>
class btkStack : public btkStackBase<T, btkPlainElements<T>> {};

/// Sorted by key; an element is the key followed by the value.
template <class K, class V, class Impl>
class btkMapBase : public Impl {
 public:
  using Entry = btkMapEntry<K, V>;
  using Iter = btkMapIterBase<K, V>;
  using btkXArrayImpl::Insert;
  using btkXArrayImpl::Remove;

  /// Binary search over the keys.
  bool Find(const void* key, btkCompareFn compare, int* index) const {
    return this->FindSorted(key, compare, index);
  }
  /// Inserts the pair at its sorted place, or replaces key and value of an
  /// equal key (the removal function is not called then).
  bool Insert(const K& key, const V& value) {
    Entry entry{key, value};
    int index;
    if (Find(&entry.key, compare_, &index)) return this->Set(index, &entry);
    return this->Insert(index, &entry, 1);
  }
  bool Lookup(const K& key, V* out) const { return LookupKey(&key, out); }
  /// Address of the value of an equal key, or null.
  V* Get(const K& key) { return GetKey(&key); }
  bool Contains(const K& key) const {
    int index;
    return Find(&key, compare_, &index);
  }
  /// Calls the removal function (when set) with the stored key and value,
  /// then removes the entry; false when the key is absent.
  bool RemoveKey(const K& key) { return RemoveByKey(&key); }

  K& KeyAt(int index) { return EntryAt(index).key; }
  V& ValueAt(int index) { return EntryAt(index).value; }
  Entry& EntryAt(int index) { return *static_cast<Entry*>(this->At(index)); }
  void SetRemoveFunction(btkRemoveFn remove) { remove_ = remove; }
  btkCompareFn Comparator() const { return compare_; }

 protected:
  explicit btkMapBase(btkCompareFn compare, btkRemoveFn remove = nullptr)
      : compare_(compare), remove_(remove) {}

  // Lookups by any key representation the comparator understands.
  bool LookupKey(const void* key, V* out) const {
    int index;
    if (!Find(key, compare_, &index)) return false;
    if (out != nullptr) *out = static_cast<const Entry*>(this->At(index))->value;
    return true;
  }
  V* GetKey(const void* key) {
    int index;
    return Find(key, compare_, &index) ? &EntryAt(index).value : nullptr;
  }
  bool RemoveByKey(const void* key) {
    int index;
    if (!Find(key, compare_, &index)) return false;
    if (remove_ != nullptr) remove_(&EntryAt(index).key, &EntryAt(index).value);
    return this->Remove(index, 1);
  }

  btkCompareFn compare_;
  btkRemoveFn remove_;
};

template <class K, class V>
class btkPlainEntries : public btkPlainElements<btkMapEntry<K, V>> {};

template <class K, class V>
class btkClassEntries : public btkClassElements<btkMapEntry<K, V>> {};

template <class K, class V>
class btkMap : public btkMapBase<K, V, btkPlainEntries<K, V>> {
 public:
  explicit btkMap(btkCompareFn compare, btkRemoveFn remove = nullptr)
      : btkMapBase<K, V, btkPlainEntries<K, V>>(compare, remove) {}
};

/// Keys or values with constructors: entries are copy-constructed and destroyed.
template <class K, class V>
class btkClassMap : public btkMapBase<K, V, btkClassEntries<K, V>> {
 public:
  explicit btkClassMap(btkCompareFn compare, btkRemoveFn remove = nullptr)
      : btkMapBase<K, V, btkClassEntries<K, V>>(compare, remove) {}
};

/// Keys that point at text the map does not own.
template <class V>
class btkNonOwnerStringMap : public btkClassMap<const char*, V> {
 public:
  explicit btkNonOwnerStringMap(btkRemoveFn remove = nullptr)
      : btkClassMap<const char*, V>(btk_cmp_string, remove) {}
};

// ---- map of pointer pairs, plain-function interface -------------------------

using btk_pointer_map = btkMap<void*, void*>;

/// Status codes: 0, 96 null map, 43 absent key, 112 no memory.
int btk_map_new(btkCompareFn compare, btkRemoveFn remove, btk_pointer_map** out);
int btk_map_put(btk_pointer_map* map, void* key, void* value);
int btk_map_get(btk_pointer_map* map, void* key, void** value);
int btk_map_remove(btk_pointer_map* map, void* key);
/// Destroys a map made by btk_map_new (null accepted).
void btk_map_delete(btk_pointer_map* map);
