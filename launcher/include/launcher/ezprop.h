// The launcher's property set: named text values in insertion order.
//
// It holds the contents of a hand-over file and the settings the main flow
// hands to the pre-launch step ("Obj", "Lp", "hnd_file", "hnd_mode",
// "ZelvoConnect", "ApplType", "url"). Keys are compared with case and are
// unique; a set owns its properties and a property its values; copies are
// deep. A hand-over file is often a download of any size: the set keeps an
// ordered index of its keys, so finding one takes logarithmic time whatever
// the keys are, and reading a file takes time in step with its length.
#pragma once

#include <map>
#include <string>

#include "baselib/btkstring.h"
#include "btkxarray.h"

/// The integer value of a property that has none, or whose text is no
/// number.
constexpr int EZPROP_NO_INTEGER = -32767;

/// One property: a key and its values (usually one).
class EzProp {
 public:
  explicit EzProp(const btkString& name) : key(name) {}

  /// The first value; the default text when there is none.
  const btkString& Get() const { return values.Count() > 0 ? values[0] : defaultText; }
  /// EZPROP_NO_INTEGER without values; 1 for "TRUE" and 0 for "FALSE" in
  /// any case; otherwise the first value as a decimal number (leading
  /// blanks and a sign allowed), EZPROP_NO_INTEGER when it is none or
  /// anything follows it.
  int IntValue() const;
  /// Replaces the values by the one value (also an empty one).
  void SetOne(const btkString& value);

  btkString key;
  btkString defaultText;             // empty
  btkClassXArray<btkString> values;  // in order
};

class EzPropSet {
 public:
  /// Position of the property whose key equals key exactly; -1 when none.
  int IndexOf(const char* key) const;
  /// The first value of the property, its default text when it has no
  /// values, the set's default text ("") when the key is missing.
  const btkString& Get(const char* key) const;
  /// An existing key gets the one value (also an empty one); a new key is
  /// appended with the value, or with no value when it is empty.
  void Set(const char* key, const char* value);
  void Set(const char* key, const btkString& value) { Set(key, value.Text()); }
  /// Set with the decimal text of n.
  void SetInt(const char* key, int n);
  /// The key's index, or -1 with *value untouched; *value is the
  /// property's integer value (EzProp::IntValue).
  int GetInt(const char* key, int* value) const;
  /// Appended when its key is new; else the existing property's values are
  /// replaced by copies of prop's.
  void Add(const EzProp& prop);
  /// Every property of other, in order, added as by Add.
  void Merge(const EzPropSet& other);

  int Count() const { return props_.Count(); }
  const EzProp& operator[](int index) const { return props_[index]; }

 private:
  btkClassXArray<EzProp> props_;     // in insertion order
  std::map<std::string, int> index_;  // key -> position in props_
  btkString defaultText_;            // ""
};
