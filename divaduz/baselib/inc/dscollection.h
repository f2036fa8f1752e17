// The older collection family: a collection interface (dsDataCollection)
// and a growable array of plain records (dsXArray) with an index iterator.
// The keyed operations of dsDataMap exist for the interface's sake only;
// arrays do not support them and stop the program when they are called.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "rtlcore/rtlcore.h"

namespace ds_detail {

/// "struct trap" for a class type, as the fatal message names it.
std::string type_text(const std::type_info& type, bool is_class);
/// The fatal stop of an unsupported keyed operation; never returns.
[[noreturn]] void unsupported(const char* message, const std::string& function);

}  // namespace ds_detail

template <class T>
class dsBaseIter {
 public:
  virtual ~dsBaseIter() = default;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool AtEnd() const = 0;
  virtual T* Current() const = 0;
  virtual dsBaseIter* Clone() const = 0;
};

template <class T>
class dsDataCollection {
 public:
  virtual T* Allocate(int n) { return static_cast<T*>(btk_alloc(static_cast<size_t>(n) * sizeof(T))); }
  virtual T* Reallocate(T* data, int /*old_count*/, int new_count) {
    return static_cast<T*>(btk_realloc(data, static_cast<size_t>(new_count) * sizeof(T)));
  }
  virtual void Construct(T* /*data*/, int /*n*/) {}
  virtual void Free(T** data) {
    btk_free(*data);
    *data = nullptr;
  }
  virtual void Move(T* destination, const T* source, int n) {
    std::memmove(destination, source, static_cast<size_t>(n) * sizeof(T));
  }
  virtual ~dsDataCollection() = default;
  virtual dsBaseIter<T>* NewIterator() = 0;
  virtual int Count() const = 0;
  virtual bool IsEmpty() const { return Count() == 0; }
};

template <class T, class K = unsigned int>
class dsDataMap : public virtual dsDataCollection<T> {
 public:
  virtual bool Add(const K& /*key*/, const T& /*value*/) { Unsupported("Add"); }
  virtual bool Remove(const K& /*key*/) { Unsupported("Remove"); }
  virtual T* Find(const K& /*key*/) const { Unsupported("Find"); }

 private:
  [[noreturn]] static void Unsupported(const char* operation) {
    std::string message = std::string("dsDataMap::") + operation + " ()";
    std::string function = "dsDataMap<" + ds_detail::type_text(typeid(T), std::is_class_v<T>) + "," +
                           ds_detail::type_text(typeid(K), std::is_class_v<K>) + ">::" + operation;
    ds_detail::unsupported(message.c_str(), function);
  }
};

template <class T, class K = unsigned int>
class dsArray : public dsDataMap<T, K> {
 public:
  virtual T* ElementAt(int index) const = 0;
  virtual bool IndexValid(int index) const { return index >= 0 && index < this->Count(); }
};

template <class T, class K = unsigned int>
class dsStraightArray : public dsArray<T, K> {
 public:
  T* ElementAt(int index) const override { return Data() + index; }
  virtual T* Data() const = 0;
};

template <class T>
class dsArrayIter : public dsBaseIter<T> {
 public:
  explicit dsArrayIter(const dsArray<T>* collection) : collection_(collection) {}
  void First() override { index_ = 0; }
  void Next() override { ++index_; }
  bool AtEnd() const override { return index_ >= collection_->Count(); }
  T* Current() const override { return collection_->ElementAt(index_); }
  dsBaseIter<T>* Clone() const override {
    auto* copy = new (btk_alloc(sizeof(dsArrayIter))) dsArrayIter(collection_);
    copy->index_ = index_;
    return copy;
  }
  static void Delete(dsBaseIter<T>* iter) {
    if (iter == nullptr) return;
    iter->~dsBaseIter<T>();
    btk_free(iter);
  }

 private:
  int index_ = 0;
  const dsArray<T>* collection_;
};

/// Plain records in one buffer that grows by a fixed step.
template <class T>
class dsXArray : public dsStraightArray<T> {
  static_assert(std::is_trivially_copyable_v<T>, "records are moved as bytes");

 public:
  explicit dsXArray(int growth = 3) : growth_(growth > 0 ? growth : 3) {}
  dsXArray(const dsXArray&) = delete;
  dsXArray& operator=(const dsXArray&) = delete;
  ~dsXArray() override {
    if (data_ != nullptr) this->Free(&data_);
  }

  T* Data() const override { return data_; }
  int Count() const override { return count_; }
  int Capacity() const { return capacity_; }
  int Growth() const { return growth_; }
  /// New iterator from btk_alloc; release it with dsArrayIter<T>::Delete.
  dsBaseIter<T>* NewIterator() override {
    auto* iter = new (btk_alloc(sizeof(dsArrayIter<T>))) dsArrayIter<T>(this);
    iter->First();
    return iter;
  }

  /// Appends a copy; false when no memory.
  bool Append(const T& value) {
    if (count_ == capacity_) {
      T copy = value;  // value may live in the buffer that moves
      if (!Reserve(capacity_ + growth_)) return false;
      data_[count_++] = copy;
      return true;
    }
    data_[count_++] = value;
    return true;
  }
  /// Removes the last record; false when empty.
  bool RemoveLast() {
    if (count_ == 0) return false;
    --count_;
    return true;
  }
  T* Last() const { return count_ > 0 ? data_ + count_ - 1 : nullptr; }
  void Clear() {
    if (data_ != nullptr) this->Free(&data_);
    count_ = capacity_ = 0;
  }

 private:
  bool Reserve(int capacity) {
    T* p = data_ == nullptr ? this->Allocate(capacity) : this->Reallocate(data_, count_, capacity);
    if (p == nullptr) return false;
    data_ = p;
    this->Construct(data_ + capacity_, capacity - capacity_);
    capacity_ = capacity;
    return true;
  }

  T* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  int growth_;
};
