// The button windows' shared message handling.
#include "button_window.h"

#include "plat/wm_input.h"
#include "pushbutton_internal.h"
#include "uicomponents/view_rows.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/uint.h"
#include "uikernel/arglist.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/genclass_methods.h"

namespace comp {

// Turns window messages and windowless-view events into a button's press, hover, focus and redraw
// behaviour. A key press takes the capture, or a view's grab, and marks the button pressed and
// inside; pointer moves keep the inside mark current, and the release drops the capture and both
// marks. Windows keep these marks in the caller's HoverBits, views in their own state word. The
// modified, geometry and destroy functions carry attribute changes and life-cycle steps to the
// same window or view. Since callbacks can remove the component, its key is tested again after a
// drag and before after_press uses it.
ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return _ui_key_from_msg(&m);
}

bool accelerator_kind(DBHandle c, ui_keycode_t key) {
  // The modifier test comes first, so a plain Space or Return is never looked up as an accelerator
  // and stays an activation key.
  return (key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) != 0 && _uint_key_is_command(static_cast<int>(key)) != 0 &&
         _ui_krn_has_accelerator(c, static_cast<int>(key)) == 1;
}

namespace {
bool popup_or_menu(DBHandle c) { return _ui_krn_in_popup(c) == 1 || _ui_krn_in_menu(c, nullptr) == 1; }
}  // namespace

bool activation_vk(DBHandle c, WPARAM vk) { return vk == VK_SPACE || (vk == VK_RETURN && popup_or_menu(c)); }

bool activation_key(DBHandle c, int key) {
  const int id = ui_key_id(static_cast<ui_keycode_t>(key));
  // 32 and 13 are the values of VK_SPACE and VK_RETURN, so this accepts the same keys as
  // activation_vk.
  return id == 32 || (id == 13 && popup_or_menu(c));
}

bool mnemonic_syschar(HWND w, WPARAM wparam, LPARAM lparam) {
  const ui_keycode_t key = key_of(w, WM_SYSCHAR, wparam, lparam);
  // The modifiers must equal Alt alone: Ctrl+Alt or Shift+Alt gives false. Alt+Space gives false
  // too, since 32 is not above 32, and so stays with the caller.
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
      // With no animation running, the window's own procedure draws the picture into this paint's
      // device context.
      _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    }
    _ui_gr_close_gc(&gc);
  }
  _uint_vwin_end_paint(w, &ps);
  return 0;
}

void show_cursor(DBHandle c) { SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); }

void menu_highlight(DBHandle c, bool enter) {
  // Acts on a change only, so entering an already highlighted button sends nothing. The zero after
  // the flag is the operation's optional result pointer.
  if (enter != (get(c, UI_highlight_Attr) != 0)) {
    const intptr_t words[] = {enter ? 1 : 0, 0, 0};
    ui_arg_cursor args(words);
    _ui_krn_get_methods(c)->do_operation(c, UI_select_item_Op, &args);
  }
}

void after_press(DBHandle c) {
  if (db_key_is_valid(c) != 0) {
    uit()._ui_help_event(c, 4);
    _ui_krn_child_notify(c, nullptr);
  }
}

void focus_on_press(DBHandle c) {
  if (get(c, UI_sensitive_Attr, 1) != 0 && _ui_krn_accepts_keyboard_input(c) == 1 &&
      get(c, UI_keyboard_input_Attr, 1) != 0) {
    _ui_focus_update(c);
  }
}

void press_by_key(DBHandle c, HWND w, HoverBits* hover, ui_keycode_t key, LPARAM lparam, const MSG* m) {
  // Bit 30 of a key message's lParam is the key's previous state, set when it was already down.
  if ((lparam & (1 << 30)) != 0) return;  // a repeat never presses again
  if (accelerator_kind(c, key)) {
    _ui_key_translate(c, m);
    return;
  }
  _uint_vwin_set_capture(w);
  // A key has no pointer position, so the inside bit is set along with pressed; checkbtn_describe
  // shows the pressed look only for both bits together, 3.
  hover->set(w, 2 | 1, true);
  _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  after_press(c);
}

bool release_by_key(DBHandle c, HWND w, HoverBits* hover, bool activation, ui_keycode_t key) {
  // Without the capture the press began elsewhere or has already ended, so this release must not
  // activate the button.
  if (_uint_vwin_has_capture(w) == FALSE || !activation) return false;
  if (accelerator_kind(c, key)) return false;
  _uint_vwin_release_capture();
  hover->set(w, 2 | 1, false);
  _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  return true;
}

void press_view_by_key(DBHandle c, ui_view_t* v, ui_keycode_t key, bool repeat) {
  if (repeat) return;
  if (accelerator_kind(c, key)) {
    _ui_key_predispatch(c, key);
    return;
  }
  _ui_view_set_grab(v, 1);
  set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  _ui_view_invalidate(v, nullptr);
  after_press(c);
}

bool release_view_by_key(DBHandle c, ui_view_t* v, bool activation, ui_keycode_t key) {
  if (_ui_view_get_grab() != v || !activation) return false;
  if (accelerator_kind(c, key)) return false;
  _ui_view_set_grab(v, 0);
  set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, false);
  _ui_view_invalidate(v, nullptr);
  // The view variant reports the end of the press itself, while release_by_key leaves that to its
  // caller.
  after_press(c);
  return true;
}

bool track_pointer(DBHandle c, HWND w, HoverBits* hover, WPARAM buttons, int x, int y) {
  if ((buttons & MK_LBUTTON) != 0 && _uint_vwin_has_capture(w) != FALSE && _ui_dnd_check_start(c, x, y) == 0) {
    if (db_key_is_valid(c) != 0) {
      // Only the pressed bit goes; the inside bit waits for the next move. Nothing is touched when
      // the drag removed the component.
      hover->set(w, 2, false);
      _uint_vwin_invalidate_rect(w, nullptr, FALSE);
    }
    return true;
  }
  RECT r{};
  _uint_vwin_get_client_rect(w, &r);
  const int before = hover->of(w);
  // The right and bottom edges are outside: in a client area 100 wide, x = 99 is inside and x =
  // 100 is not. The bit is stored for unpressed buttons as well, before the test below returns.
  hover->set(w, 1, x >= r.left && x < r.right && y >= r.top && y < r.bottom);
  if ((before & 2) == 0) return false;
  // Repaints only when the pointer crosses the edge during a press, as when the bits go from 3 to
  // 2.
  if (hover->of(w) != before) _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  return true;
}

bool track_view_pointer(DBHandle c, ui_view_t* v, const ui_winobj_event_t* e, int x, int y) {
  // Unlike track_pointer, an unpressed view leaves here with its hover mark unchanged.
  if ((v->state & UI_VIEW_PRESSED) == 0) return false;
  if (e->type == UI_WINOBJ_LEFT_DRAG && _ui_dnd_check_start(c, x, y) == 0) {
    if (db_key_is_valid(c) != 0) {
      set_mark(v, UI_VIEW_PRESSED, false);
      _ui_view_invalidate(v, nullptr);
    }
    return true;
  }
  const int before = v->state;
  set_mark(v, UI_VIEW_HOVER, inside(v, x, y));
  if (v->state != before) _ui_view_invalidate(v, nullptr);
  return true;
}

int redraw_button_window(DBHandle c) {
  if (HWND w = window_of(c); w != nullptr) _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int button_window_modified(DBHandle c, int id, bool looks) {
  HWND w = window_of(c);
  if (w == nullptr) return 0;
  // A change that shows in the picture is fully served by a redraw, so the switch sees only the
  // other attributes.
  if (looks) return redraw_button_window(c);
  switch (id) {
    case UI_visible_Attr:
      _uint_vwin_show_window(w, get(c, UI_visible_Attr, 1) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case UI_highlight_Attr:
      redraw_button_window(c);
      if (get(c, UI_highlight_Attr) != 0) _uint_notify_focus_event(w);
      return 0;
    case UI_cursor_Attr:
      // The cursor shape is shared by the whole screen, so it is set only while this window holds
      // the capture or is the hot one.
      if (_uint_vwin_has_capture(w) != FALSE || _uint_vwin_get_hot() == w) show_cursor(c);
      return 0;
    case UI_activate_command_Attr: pushbtn_menu_feedback(c); return 0;
    default: return 0;
  }
}

int destroy_button_window(DBHandle c, HoverBits* hover) {
  if (HWND w = window_of(c); w != nullptr) {
    _ui_gr_stop_animations(w, 0);
    // Windows can reuse a handle value, and a new window would otherwise start with the old one's
    // pressed or inside bits.
    hover->forget(w);
  }
  return _uint_destroy_main_vwin(c);
}

int set_button_window_geometry(DBHandle c, int x, int y, int width, int height) {
  HWND w = window_of(c);
  if (w == nullptr) return -1;
  _ui_gr_stop_animations(w, 1);
  return _uint_set_main_window_geometry(c, x, y, width, height);
}

int button_view_modified(DBHandle c, int id, bool looks) {
  ui_view_t* v = main_view(c);
  if (v == nullptr) return 0;
  // No return here: a sensitivity change can alter the cursor as well as the picture.
  if (id == UI_sensitive_Attr) update_view_cursor(c, v);
  if (looks || id == UI_highlight_Attr) {
    _ui_view_invalidate(v, nullptr);
    _ui_krn_child_notify(c, nullptr);
    return 0;
  }
  switch (id) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr, 1) != 0 ? 0 : 1;
      // Both sides are reduced to booleans so that the view is shown or hidden only on a real
      // change; the parent is told either way.
      if ((v->hidden != 0) != (hidden != 0)) _ui_view_show(v, hidden);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    }
    case UI_cursor_Attr: update_view_cursor(c, v); return 0;
    case UI_activate_command_Attr: pushbtn_menu_feedback(c); return 0;
    default: return 0;
  }
}

ui_view_t* create_button_view(DBHandle c, const ui_view_methods* m, const char* fn, const char* control,
                              const char* name) {
  ui_view_t* v = create_main_view(c, m);
  if (v == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create %s control: %s", fn, control, name != nullptr ? name : "");
    return nullptr;
  }
  update_view_cursor(c, v);
  return v;
}

void local_point(ui_view_t* v, const ui_winobj_event_t* e, int* x, int* y) {
  int ox = 0, oy = 0;
  // Translating (0, 0) gives the view's origin, which is then subtracted: with an origin of (40,
  // 10), an event at (45, 12) becomes (5, 2).
  _ui_view_translate(nullptr, v, &ox, &oy);
  *x = e->x - ox;
  *y = e->y - oy;
}

}  // namespace comp
