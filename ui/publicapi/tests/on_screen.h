// Where the public layer's dialogs and their parts stand on the screen, as
// the tests that point at them or judge their pixels need it.
#pragma once

#include "plat/window.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/vwin.h"

namespace pubapi_tests {

// A component's own window, or null where it draws in its parent's.
inline HWND window_of(DBHandle c) {
  const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

inline RECT sized_at(DBHandle c, POINT at) {
  return RECT{at.x, at.y, at.x + _ui_attr_retrieve_int(c, UI_width_Attr),
              at.y + _ui_attr_retrieve_int(c, UI_height_Attr)};
}

// A component's rectangle on the screen: its window's (a virtual child's
// through its host), or its place in the parents up to one with a window.
inline RECT on_screen(DBHandle c) {
  POINT at{0, 0};
  DBHandle k = c;
  while (db_key_is_valid(k) != 0 && window_of(k) == nullptr) {
    at.x += _ui_attr_retrieve_int(k, UI_x_Attr);
    at.y += _ui_attr_retrieve_int(k, UI_y_Attr);
    k = _ui_krn_get_parent(k);
  }
  HWND w = window_of(k);
  if (IsWindow(w) != FALSE) {
    ClientToScreen(w, &at);
  } else if (w != nullptr) {
    _uint_vwin_client_to_screen(w, &at);
  }
  return sized_at(c, at);
}

// A component's rectangle on the screen from its places in its parents'
// client areas up to the dialog's, whatever windows lie between.
inline RECT on_screen_in(DBHandle c, DBHandle dialog) {
  POINT at{0, 0};
  for (DBHandle k = c; k != dialog && db_key_is_valid(k) != 0; k = _ui_krn_get_parent(k)) {
    at.x += _ui_attr_retrieve_int(k, UI_x_Attr);
    at.y += _ui_attr_retrieve_int(k, UI_y_Attr);
  }
  ClientToScreen(window_of(dialog), &at);
  return sized_at(c, at);
}

}  // namespace pubapi_tests
