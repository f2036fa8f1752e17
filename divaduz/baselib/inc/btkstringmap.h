// Containers keyed by btkString: a string map whose keys own (share) their
// text, and a sorted set of strings. A btkString is one pointer to its text,
// so these use the same comparator as maps keyed by plain text pointers, and
// lookups can take plain text without making a string.
#pragma once

#include "baselib/btkstring.h"
#include "btkxarray.h"

template <class V>
class btkStringMap : public btkClassMap<btkString, V> {
  using Base = btkClassMap<btkString, V>;

 public:
  explicit btkStringMap(btkRemoveFn remove = nullptr) : Base(btk_cmp_string, remove) {}
  using Base::Contains;
  using Base::Get;
  using Base::Lookup;
  using Base::RemoveKey;

  bool Lookup(const char* key, V* out) const { return this->LookupKey(&key, out); }
  V* Get(const char* key) { return this->GetKey(&key); }
  bool Contains(const char* key) const {
    int index;
    return this->Find(&key, this->compare_, &index);
  }
  bool RemoveKey(const char* key) { return this->RemoveByKey(&key); }
};

class btkStringSet : public btkClassSet<btkString> {
 public:
  btkStringSet() : btkClassSet<btkString>(btk_cmp_string) {}
};
