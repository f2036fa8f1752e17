// The launcher's property set.
#include "launcher/ezprop.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

int EzProp::IntValue() const {
  if (values.Count() == 0) return EZPROP_NO_INTEGER;
  const btkString& first = values[0];
  const btkString upper = first.Uppered();
  if (upper == "TRUE") return 1;
  if (upper == "FALSE") return 0;
  const char* text = first.Text();
  char* end = nullptr;
  // strtol reports overflow only through errno, so errno is zeroed before the call and the
  // caller's value is put back afterwards.
  const int saved = errno;
  errno = 0;
  const long n = std::strtol(text, &end, 10);
  // Where long is wider than int, 2147483648 parses without ERANGE; the INT_MAX comparison rejects
  // it before the cast could change its value.
  const bool range = errno == ERANGE || n < INT_MIN || n > INT_MAX;
  errno = saved;
  // No digits at all, or anything after the number: not an integer.
  if (end == text || *end != 0 || range) return EZPROP_NO_INTEGER;
  return static_cast<int>(n);
}

// value must not refer to an element of values, because Clear runs before it is read; Set passes a
// local string.
void EzProp::SetOne(const btkString& value) {
  values.Clear();
  values.Append(value);
}

// A null key is looked up as the empty key, matching how Set stores one.
int EzPropSet::IndexOf(const char* key) const {
  const auto at = index_.find(key != nullptr ? key : "");
  return at == index_.end() ? -1 : at->second;
}

const btkString& EzPropSet::Get(const char* key) const {
  const int at = IndexOf(key);
  return at < 0 ? defaultText_ : props_[at].Get();
}

void EzPropSet::Set(const char* key, const char* value) {
  const int at = IndexOf(key);
  const btkString text(value != nullptr ? value : "");
  if (at >= 0) {
    props_[at].SetOne(text);
    return;
  }
  EzProp prop{btkString(key != nullptr ? key : "")};
  if (!text.IsEmpty()) prop.values.Append(text);
  // Count is taken before the append, so it is the new property's position: with three properties
  // present, the key maps to 3.
  index_.emplace(prop.key.Text(), props_.Count());
  props_.Append(prop);
}

void EzPropSet::SetInt(const char* key, int n) { Set(key, btkString::FromInt(n)); }

int EzPropSet::GetInt(const char* key, int* value) const {
  const int at = IndexOf(key);
  if (at >= 0 && value != nullptr) *value = props_[at].IntValue();
  return at;
}

void EzPropSet::Add(const EzProp& prop) {
  const int at = IndexOf(prop.key.Text());
  if (at < 0) {
    index_.emplace(prop.key.Text(), props_.Count());
    props_.Append(prop);
    return;
  }
  // Copied first: prop may be this very property.
  const btkClassXArray<btkString> copies = prop.values;
  // Only the values change; the property keeps its position, so index_ stays valid.
  props_[at].values = copies;
}

void EzPropSet::Merge(const EzPropSet& other) {
  if (&other == this) return;  // every key is present already with its own values
  // Merging b=3, c=4 into a=1, b=2 gives a=1, b=3, c=4.
  for (int i = 0; i < other.Count(); ++i) Add(other[i]);
}
