// The button windows' shared message handling.
#include "button_window.h"

#include "plat/wm_input.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiresources/genclass_methods.h"

namespace comp {

ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return _ui_key_from_msg(&m);
}

bool accelerator_kind(DBHandle c, ui_keycode_t key) {
  return (key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) != 0 && _uint_key_is_command(static_cast<int>(key)) != 0 &&
         _ui_krn_has_accelerator(c, static_cast<int>(key)) == 1;
}

bool mnemonic_syschar(HWND w, WPARAM wparam, LPARAM lparam) {
  const ui_keycode_t key = key_of(w, WM_SYSCHAR, wparam, lparam);
  return (key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) == UI_KEY_ALT &&
         (ui_key_id(key) > 32 || (key & 0xFFFF) > 32);
}

LRESULT paint_animated(DBHandle c, HWND w) {
  PAINTSTRUCT ps{};
  HDC dc = _uint_vwin_begin_paint(w, &ps);
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) == 0) {
    if (_ui_gr_render_animation(&gc) == 1) {
      _ui_krn_child_notify(c, nullptr);
    } else {
      _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    _ui_gr_close_gc(&gc);
  }
  _uint_vwin_end_paint(w, &ps);
  return 0;
}

void show_cursor(DBHandle c) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); }

void menu_highlight(DBHandle c, bool enter) {
  if (enter != (get(c, UI_highlight_Attr) != 0)) {
    const intptr_t words[] = {enter ? 1 : 0, 0, 0};
    ui_arg_cursor args(words);
    _ui_krn_get_methods(c)->do_operation(c, UI_select_item_Op, &args);
  }
}

void local_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

}  // namespace comp
