// Name lookup in text-array attributes.
#include "uicomponents/attr_index.h"

#include <cstring>

#include "uikernel/attr.h"

// Gives the position of the first entry that equals name, case included, or -1. Null entries are
// skipped but still count towards the position.
int _ui_attr_string_index(DBHandle component, int attribute, const char* name) {
  if (name == nullptr) return -1;
  void* p = nullptr;
  const int n = _ui_attr_retrieve(component, attribute, &p);
  const auto* names = static_cast<const char* const*>(p);
  for (int i = 0; i < n && names != nullptr; ++i) {
    if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return i;
  }
  return -1;
}
