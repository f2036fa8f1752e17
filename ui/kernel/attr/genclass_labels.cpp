// Labels completed from a component's names.
#include <cstring>

#include "intl/conv.h"
#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/genclass.h"
#include "uikernel/uimsg.h"

namespace {


char16_t* labels_copy(const char16_t* text) {
  size_t n = 0;
  while (text[n] != 0) ++n;
  auto* copy = static_cast<char16_t*>(getmem((n + 1) * sizeof(char16_t)));
  if (copy != nullptr) std::memcpy(copy, text, (n + 1) * sizeof(char16_t));
  return copy;
}

char16_t* labels_widen(const char* name) {
  const int length = name != nullptr ? static_cast<int>(std::strlen(name)) : 0;
  if (length == 0) return labels_copy(u"");
  WCHAR* wide = nullptr;
  int used = 0;
  if (btk_native_to_wide_alloc(&wide, &used, name, length) != 0 || wide == nullptr) {
    freemem(wide);
    return nullptr;
  }
  auto* out = static_cast<char16_t*>(getmem((static_cast<size_t>(used) + 1) * sizeof(char16_t)));
  if (out != nullptr) {
    std::memcpy(out, wide, static_cast<size_t>(used) * sizeof(char16_t));
    out[used] = 0;
  }
  freemem(wide);
  return out;
}

}  // namespace

char16_t** _ui_labels_from_names(DBHandle component, const char16_t* const* labels, int count) {
  static const char* const fn = "_ui_labels_from_names";
  if (count <= 0) return nullptr;
  char** names = nullptr;
  const int have = _ui_attr_retrieve(component, UI_names_Attr, static_cast<void*>(&names));
  // Names must hold an element for every label that falls back on it.
  if (have < count || names == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_names_Attr of component: %s", fn,
                  _ui_msg_component_path(component));
    return nullptr;
  }
  auto** out = static_cast<char16_t**>(getmem(static_cast<size_t>(count) * sizeof(char16_t*)));
  if (out == nullptr) return nullptr;
  for (int i = 0; i < count; ++i) {
    const char16_t* label = labels != nullptr ? labels[i] : nullptr;
    out[i] = label != nullptr ? labels_copy(label) : labels_widen(names[i]);
    if (out[i] == nullptr) {
      for (int j = 0; j < i; ++j) freemem(out[j]);
      freemem(out);
      return nullptr;
    }
  }
  return out;
}
