// The RadioGroup's Windows part: a main window (or view) that takes the
// keys and focus, and one child window (or view) per visible item that
// takes the pointer and paints the item.
#include <algorithm>
#include <map>
#include <vector>

#include "button_window.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "radiogroup_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/view_rows.h"
#include "view_fillers.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/key_table.h"

using comp::get;
using comp::put;
using namespace rg;

namespace {

constexpr int kKeyTab = UI_KEY_ID_TAB, kKeyLeft = UI_KEY_ID_LEFT, kKeyRight = UI_KEY_ID_RIGHT,
              kKeyUp = UI_KEY_ID_UP, kKeyDown = UI_KEY_ID_DOWN, kKeyReturn = UI_KEY_ID_RETURN,
              kKeySpace = UI_KEY_ID_SPACE;

ATOM g_atom = 0;
// Item windows of each group by index (null: not shown); the index of
// each item window; the hover bits of each item window.
std::map<DBHandle, std::vector<HWND>>& item_windows() {
  static std::map<DBHandle, std::vector<HWND>> m;
  return m;
}
std::map<HWND, int>& index_of_window() {
  static std::map<HWND, int> m;
  return m;
}
comp::HoverBits& hover() {
  static comp::HoverBits h;
  return h;
}
int hover_of(HWND w) { return hover().of(w); }
void set_bit(HWND w, int bit, bool on) { hover().set(w, bit, on); }

bool alive(DBHandle c) { return db_key_is_valid(c) != 0; }
bool sensitive(DBHandle c) { return get(c, UI_sensitive_Attr, 1) != 0; }

HWND item_window(DBHandle c, int index) {
  const auto it = item_windows().find(c);
  if (it == item_windows().end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(index)];
}

void redraw_window(HWND w) {
  if (w != nullptr) _uint_vwin_invalidate_rect(w, nullptr, FALSE);
}

void uint_radio_redraw_item(DBHandle c, int index) {
  if (index >= 0) {
    redraw_window(item_window(c, index));
    return;
  }
  const auto it = item_windows().find(c);
  if (it == item_windows().end()) return;
  for (HWND w : it->second) redraw_window(w);
}

using comp::key_of;

bool in_popup_or_menu(DBHandle c) { return _ui_krn_in_popup(c) == 1 || radio_in_menu(c); }

using comp::accelerator_kind;

// Attributes that show in every item's picture, in windows and in views.
bool changes_items(int id) {
  switch (id) {
    case UI_selected_image_Attr:
    case UI_unselected_image_Attr:
    case UI_labels_Attr:
    case UI_selected_names_Attr:
    case UI_selectable_names_Attr:
    case UI_style_aware_Attr:
    case UI_item_image_bg_Attr:
    case UI_item_image_fg_Attr:
    case UI_item_image_Attr:
    case UI_alignment_Attr:
    case UI_mixed_value_Attr:
    case UI_token_start_Attr:
    case UI_token_end_Attr:
    case UI_button_alignment_Attr:
    case UI_symbol_images_Attr:
    case UI_font_name_Attr:
    case UI_font_style_Attr:
    case UI_font_size_Attr:
    case UI_font_class_Attr:
    case UI_truncate_label_Attr:
    case UI_bold_shadow_names_Attr:
    case UI_item_foreground_colors_Attr:
    case UI_item_background_colors_Attr:
    case UI_comp_style_Attr:
    case UI_font_Attr: return true;
    default: return false;
  }
}

bool focus_cues(DBHandle c) { return (get(_ui_krn_get_device(c), UI_display_flags_Attr) & 0xC) != 0; }

// The menu's feedback for the highlighted item: its screen rectangle for
// the fading copy, and the sound.
void menu_feedback(DBHandle c) {
  const DBHandle parent = _ui_krn_get_parent(c);
  HWND w = item_window(c, get(c, UI_menu_selection_Attr, -1));
  if (comp::has(parent, UI_rectangle_Attr) && w != nullptr) {
    RECT r{};
    if (auto* block = static_cast<int*>(_ui_attr_retrieve_ptr(parent, UI_rectangle_Attr));
        block != nullptr && _uint_vwin_get_window_rect(w, &r) != FALSE) {
      const int rect[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
      std::copy(rect, rect + 4, block);
    }
  }
  PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}

// ---- Keys and focus on the main window --------------------------------------------------------------------

// A step of the focus item by an arrow; outside menus the step selects.
void step(DBHandle c, bool next, ui_keycode_t key, MSG* m) {
  const int before = get(c, UI_focus_item_Attr);
  const int selected = radio_selected(c);
  const int after = radio_action(c, next ? kNext : kPrevious, before);
  if (!alive(c)) return;
  if (after == before || after < 0) {
    if ((key & UI_KEY_ALT) == 0 && radio_in_menu(c)) {
      for (DBHandle p = _ui_krn_get_parent(c); p != DB_HANDLE_ERROR && p != 0; p = _ui_krn_get_parent(p)) {
        if (_ui_krn_call_accelerator(p, c, static_cast<int>(key)) == 0) break;
      }
    } else if (m != nullptr && (key & UI_KEY_ALT) != 0) {
      _ui_key_translate(c, m);
    }
    return;
  }
  if (!radio_in_menu(c)) radio_action(c, kSelect, after);
  uint_radio_redraw_item(c, selected);
  uint_radio_redraw_item(c, after);
  if (before != selected && get(c, UI_keyboard_input_Attr, 1) != 0 && focus_cues(c)) uint_radio_redraw_item(c, before);
}

// The focus item shows itself pressed while Space (or Return in a popup
// or menu) is held.
bool activation_key(DBHandle c, int id) { return id == kKeySpace || (id == kKeyReturn && in_popup_or_menu(c)); }

LRESULT main_proc(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
      const int item = radio_action(c, message == WM_SETFOCUS ? kFocusIn : kFocusOut, 0);
      if (item >= 0 && alive(c)) {
        if (message == WM_SETFOCUS) _uint_notify_focus_event(item_window(c, item));
        uint_radio_redraw_item(c, item);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      const int id = ui_key_id(key);
      if (id == kKeyLeft || id == kKeyUp || id == kKeyRight || id == kKeyDown) {
        step(c, id == kKeyRight || id == kKeyDown, key, &m);
        return 0;
      }
      if (id == kKeyTab) {
        if (radio_in_menu(c)) {
          const int before = get(c, UI_focus_item_Attr);
          step(c, (key & UI_KEY_SHIFT) == 0, key, nullptr);
          if (alive(c) && get(c, UI_focus_item_Attr) != before) return 0;
        }
        _ui_focus_key(c, static_cast<int>(key));
        return 0;
      }
      if (id == kKeyReturn || id == kKeySpace) {
        if ((lparam & (1 << 30)) != 0 || (id == kKeyReturn && !in_popup_or_menu(c)) || accelerator_kind(c, key)) {
          _ui_key_translate(c, &m);
          return 0;
        }
        if (HWND item = item_window(c, get(c, UI_focus_item_Attr)); item != nullptr) {
          _uint_vwin_set_capture(item);
          set_bit(item, 2 | 1, true);
          redraw_window(item);
        }
        uit()._ui_help_event(c, 4);
        return 0;
      }
      _ui_key_translate(c, &m);
      return 0;
    }
    case WM_KEYUP: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      if (!activation_key(c, ui_key_id(key)) || accelerator_kind(c, key)) return 0;
      const int focus = get(c, UI_focus_item_Attr);
      HWND item = item_window(c, focus);
      if (item != nullptr && _uint_vwin_has_capture(item) != FALSE) {
        _uint_vwin_release_capture();
        set_bit(item, 2 | 1, false);
        redraw_window(item);
        const int previous = radio_action(c, kSelect, focus);
        if (alive(c) && previous != focus) uint_radio_redraw_item(c, previous);
        if (alive(c)) _ui_krn_child_notify(c, nullptr);
      }
      if (alive(c)) uit()._ui_help_event(c, 4);
      return 0;
    }
    case WM_SYSCHAR:
      if (comp::mnemonic_syschar(w, wparam, lparam)) return 0;
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ui_gc_t gc{};
      _ui_gr_begin_paint(w, &ps, &gc);
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
      _ui_gr_end_paint(w, &ps, &gc);
      return 0;
    }
    case WM_PRINTCLIENT: {
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        ui_rect_t b{};
        _ui_gr_get_bounds(&gc, &b);
        const int color = get(c, UI_background_color_Attr);
        const int rect[4] = {b.x, b.y, b.width, b.height};
        if (color != -1 && color != 255) {
          _ui_gr_set_foreground(&gc, color);
          _ui_gr_fill_rectangle(&gc, 0, b.x, b.y, b.width, b.height);
        } else {
          const int origin[2] = {0, 0};
          _ui_krn_parent_draw_background(c, rect, nullptr, origin, &gc);
        }
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// ---- The pointer on an item window ------------------------------------------------------------------------

void set_focus_item(DBHandle c, int index) {
  const int before = get(c, UI_focus_item_Attr);
  if (before == index) return;
  put(c, UI_focus_item_Attr, index);
  uint_radio_redraw_item(c, before);
}

LRESULT item_proc(DBHandle c, int index, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  RECT client{};
  _uint_vwin_get_client_rect(w, &client);
  const bool inside = x >= client.left && x < client.right && y >= client.top && y < client.bottom;
  switch (message) {
    case WM_SETCURSOR: {
      const DBHandle from = sensitive(c) && radio_selectable(c, index) ? c : _ui_krn_get_parent(c);
      comp::show_cursor(from);
      return 1;
    }
    case WM_ERASEBKGND: return 1;
    case WM_LBUTTONDOWN: {
      _ui_dnd_arm(c, nullptr);
      if (sensitive(c) && _ui_krn_accepts_keyboard_input(c) == 1 && get(c, UI_keyboard_input_Attr, 1) != 0 &&
          radio_selectable(c, index)) {
        set_focus_item(c, index);
        _ui_focus_update(c);  // the group's main window takes it
        _uint_notify_focus_event(w);
      }
      if (!alive(c)) return 0;
      _uint_vwin_set_capture(w);
      set_bit(w, 2 | 1, true);
      redraw_window(w);
      radio_action(c, kLeftPress, index);
      if (alive(c)) {
        _ui_krn_child_notify(c, nullptr);
        uit()._ui_help_event(c, 4);
      }
      return 0;
    }
    case WM_LBUTTONUP: {
      if (_uint_vwin_has_capture(w) == FALSE) return 0;
      set_bit(w, 2, false);
      redraw_window(w);
      _uint_vwin_release_capture();
      if (inside) {
        const int previous = radio_action(c, kSelect, index);
        if (!alive(c)) return 0;
        if (previous != index) {
          uint_radio_redraw_item(c, previous);
          redraw_window(w);
        }
        _ui_krn_child_notify(c, nullptr);
        uit()._ui_help_event(c, 4);
      } else {
        _ui_krn_child_notify(c, nullptr);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!comp::track_pointer(c, w, &hover(), wparam, x, y)) uit()._ui_help_event(c, 3);
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) radio_action(c, kRightPress, index);
      return 0;
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      const bool enter = message == UINT_POINTER_ENTER;
      set_bit(w, 1, enter);
      if (radio_in_menu(c)) {
        if (enter && get(c, UI_highlight_Attr) == 0 && get(c, UI_menu_selection_Attr, -1) != index) {
          put(c, UI_menu_selection_Attr, index);
          _ui_krn_class_modify(c, UI_highlight_Attr, 1, 0);
        } else if (!enter && get(c, UI_highlight_Attr) != 0) {
          _ui_krn_class_modify(c, UI_highlight_Attr, 0, 0);
        }
        return 0;
      }
      if (!enter) uit()._ui_help_event(c, 2);
      if (radio_action(c, enter ? kEnter : kLeave, index) == 1 && alive(c)) redraw_window(w);
      if (enter && alive(c)) uit()._ui_help_event(c, 1);
      return 0;
    }
    case WM_PAINT: return comp::paint_animated(c, w);
    case WM_PRINTCLIENT:
      return comp::print_client(w, wparam, lparam, [&](ui_gc_t* gc) {
        ui_rect_t b{};
        _ui_gr_get_bounds(gc, &b);
        const int rect[4] = {b.x, b.y, b.width, b.height};
        HWND main = comp::window_of(c);
        const int focus = main != nullptr && GetFocus() == main ? 2 : 0;
        radio_draw_item(c, index, w, gc, rect, focus, hover_of(w));
      });
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

// The main window is always real: it hosts the item windows, virtual or
// not, and hands their messages on first.
LRESULT uint_radio_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto it = index_of_window().find(w);
  if (it != index_of_window().end()) {
    const DBHandle c = comp::from_window(w);
    if (c == 0 || !alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
    return item_proc(c, it->second, w, message, wparam, lparam);
  }
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const auto c = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (c == 0 || !alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  return main_proc(c, w, message, wparam, lparam);
}

void destroy_item_window(HWND w) {
  if (w == nullptr) return;
  _ui_gr_stop_animations(w, 0);
  index_of_window().erase(w);
  hover().forget(w);
  _uint_vwin_destroy_window(w);
}

// One item window for each visible item, none for the others; the windows
// follow the item indices, so a new set of names makes them anew.
void rebuild_items(DBHandle c, bool anew) {
  HWND main = comp::window_of(c);
  if (main == nullptr) return;
  std::vector<HWND>& items = item_windows()[c];
  const int n = radio_count(c);
  if (anew || static_cast<int>(items.size()) != n) {
    for (HWND w : items) destroy_item_window(w);
    items.assign(static_cast<size_t>(n), nullptr);
  }
  for (int i = 0; i < n; ++i) {
    HWND& w = items[static_cast<size_t>(i)];
    if (!radio_visible(c, i)) {
      destroy_item_window(w);
      w = nullptr;
      continue;
    }
    if (w != nullptr) continue;
    w = _uint_vwin_create_window(MAKEINTATOM(g_atom), u"", WS_CHILD, 0, 0, 0, 0, main,
                                 reinterpret_cast<HMENU>(static_cast<intptr_t>(i)), _uint_get_instance(), nullptr);
    if (w == nullptr) continue;
    _uint_vwin_set_window_long(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    _uint_vwin_set_window_long(w, GWLP_ID, i);
    index_of_window()[w] = i;
  }
}

int uint_radio_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = comp::register_class(&g_atom, u"RadioGroup", uint_radio_wnd_proc, 15, "_uint_radio_register",
                                         "%s - failed to register RadioGroup class_uint_radio_register");
  HWND w = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0,
                                       0, 0, comp::nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                     : nullptr;
  if (w != nullptr) {
    SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(c));
    auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
    parts[0] = parts[1] = parts[2] = w;
    _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(parts));
  }
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create RadioGroup control: %s", "_uint_radio_create",
                  name != nullptr ? name : "");
    return -1;
  }
  rebuild_items(c, true);
  return 0;
}

int uint_radio_destroy(DBHandle c) {
  if (const auto it = item_windows().find(c); it != item_windows().end()) {
    for (HWND w : it->second) destroy_item_window(w);
    item_windows().erase(it);
  }
  return _uint_destroy_main_window(c);
}

int uint_radio_set_geometry(DBHandle c, const int* group, const std::vector<radio_rect>& rects) {
  if (comp::window_of(c) == nullptr) return -1;
  rebuild_items(c, false);
  const std::vector<HWND>& items = item_windows()[c];
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    if (items[i] == nullptr) continue;
    _ui_gr_stop_animations(items[i], 1);
    const radio_rect& r = rects[i];
    _uint_vwin_set_window_pos(items[i], nullptr, r[0], r[1], r[2], r[3],
                              SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  const bool visible = get(c, UI_visible_Attr, 1) != 0;
  SetWindowPos(comp::window_of(c), nullptr, group[0], group[1], group[2], group[3],
               SWP_NOZORDER | SWP_NOACTIVATE | (visible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
  if (visible) _ui_krn_child_notify(c, nullptr);
  return 0;
}

int uint_radio_set_focus(DBHandle c) {
  HWND main = comp::window_of(c);
  if (main == nullptr) return 0;
  SetFocus(main);
  if (HWND item = item_window(c, get(c, UI_focus_item_Attr)); item != nullptr) _uint_notify_focus_event(item);
  return 0;
}

int uint_radio_modified(DBHandle c, int id) {
  HWND main = comp::window_of(c);
  if (main == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: ShowWindow(main, get(c, UI_visible_Attr, 1) != 0 ? SW_SHOW : SW_HIDE); break;
    case UI_names_Attr:
    case UI_visible_names_Attr: rebuild_items(c, id == UI_names_Attr); break;
    case UI_highlight_Attr:
      if (get(c, UI_highlight_Attr) != 0) {
        if (HWND item = item_window(c, get(c, UI_menu_selection_Attr, -1)); item != nullptr)
          _uint_notify_focus_event(item);
      }
      uint_radio_redraw_item(c, -1);
      break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      InvalidateRect(main, nullptr, FALSE);
      uint_radio_redraw_item(c, -1);
      break;
    case UI_sensitive_Attr: uint_radio_redraw_item(c, -1); break;
    case UI_cursor_Attr: {
      HWND capture = _uint_vwin_get_capture();
      HWND hot = _uint_vwin_get_hot();
      const bool ours = hot == main || capture == main || index_of_window().count(hot) != 0 ||
                        index_of_window().count(capture) != 0;
      if (ours) comp::show_cursor(c);
      return 0;
    }
    case UI_select_command_Attr: menu_feedback(c); return 0;
    default:
      if (!changes_items(id)) return 0;
      uint_radio_redraw_item(c, -1);
      break;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

const radio_ops kWin32 = {uint_radio_create,       uint_radio_modified,  uint_radio_destroy,
                          uint_radio_set_geometry, uint_radio_set_focus, uint_radio_redraw_item};

// ---- Windowless views: the main view takes the keys and the focus, one
// view per visible item the pointer and the painting ---------------------------

std::map<DBHandle, std::vector<ui_view_t*>>& item_views() {
  static std::map<DBHandle, std::vector<ui_view_t*>> m;
  return m;
}
std::map<ui_view_t*, int>& index_of_view() {
  static std::map<ui_view_t*, int> m;
  return m;
}

ui_view_t* item_view(DBHandle c, int index) {
  const auto it = item_views().find(c);
  if (it == item_views().end() || index < 0 || index >= static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(index)];
}

void view_redraw(ui_view_t* v) {
  if (v != nullptr) _ui_view_invalidate(v, nullptr);
}

void view_redraw_item(DBHandle c, int index) {
  if (index >= 0) {
    view_redraw(item_view(c, index));
    return;
  }
  if (const auto it = item_views().find(c); it != item_views().end()) {
    for (ui_view_t* v : it->second) view_redraw(v);
  }
}

using comp::inside;
using comp::local_point;
using comp::set_mark;

void main_view_paint(ui_view_t* v, ui_gc_t* gc) { _ui_view_paint_background(v, gc); }

void main_view_focus(ui_view_t* v, bool in) {
  const DBHandle c = comp::owner_of(v);
  const int item = radio_action(c, in ? kFocusIn : kFocusOut, 0);
  if (item >= 0 && alive(c)) view_redraw_item(c, item);
}
void main_view_focus_in(ui_view_t* v, ui_winobj_event_t*) { main_view_focus(v, true); }
void main_view_focus_out(ui_view_t* v, ui_winobj_event_t*) { main_view_focus(v, false); }

void view_step(DBHandle c, bool next, ui_keycode_t key) {
  const int before = get(c, UI_focus_item_Attr);
  const int selected = radio_selected(c);
  const int after = radio_action(c, next ? kNext : kPrevious, before);
  if (!alive(c)) return;
  if (after == before || after < 0) {
    if ((key & UI_KEY_ALT) == 0 && radio_in_menu(c)) {
      for (DBHandle p = _ui_krn_get_parent(c); p != DB_HANDLE_ERROR && p != 0; p = _ui_krn_get_parent(p)) {
        if (_ui_krn_call_accelerator(p, c, static_cast<int>(key)) == 0) break;
      }
    }
    return;
  }
  if (!radio_in_menu(c)) radio_action(c, kSelect, after);
  view_redraw_item(c, selected);
  view_redraw_item(c, after);
  view_redraw_item(c, before);
}

void main_view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  const int id = ui_key_id(key);
  if (id == kKeyLeft || id == kKeyUp || id == kKeyRight || id == kKeyDown) {
    view_step(c, id == kKeyRight || id == kKeyDown, key);
    return;
  }
  if (id == kKeyTab) {
    if (radio_in_menu(c)) {
      const int before = get(c, UI_focus_item_Attr);
      view_step(c, (key & UI_KEY_SHIFT) == 0, key);
      if (alive(c) && get(c, UI_focus_item_Attr) != before) return;
    }
    _ui_focus_key(c, static_cast<int>(key));
    return;
  }
  if (id == kKeyReturn || id == kKeySpace) {
    if (e->repeat != 0 || (id == kKeyReturn && !in_popup_or_menu(c)) || accelerator_kind(c, key)) {
      _ui_key_predispatch(c, key);
      return;
    }
    _ui_view_set_grab(v, 1);
    if (ui_view_t* item = item_view(c, get(c, UI_focus_item_Attr)); item != nullptr) {
      set_mark(item, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
      view_redraw(item);
    }
    uit()._ui_help_event(c, 4);
    return;
  }
  _ui_key_predispatch(c, key);
}

void main_view_key_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  if (!activation_key(c, ui_key_id(key)) || accelerator_kind(c, key) || _ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  const int focus = get(c, UI_focus_item_Attr);
  if (ui_view_t* item = item_view(c, focus); item != nullptr) {
    set_mark(item, UI_VIEW_PRESSED | UI_VIEW_HOVER, false);
    view_redraw(item);
  }
  const int previous = radio_action(c, kSelect, focus);
  if (alive(c) && previous != focus) view_redraw_item(c, previous);
  if (alive(c)) {
    _ui_krn_child_notify(c, nullptr);
    uit()._ui_help_event(c, 4);
  }
}

int view_index(ui_view_t* v) {
  const auto it = index_of_view().find(v);
  return it != index_of_view().end() ? it->second : -1;
}

void item_view_paint(ui_view_t* v, ui_gc_t* gc) {
  const DBHandle c = comp::owner_of(v);
  ui_rect_t b{};
  _ui_gr_get_bounds(gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  ui_view_t* main = comp::main_view(c);
  radio_draw_item(c, view_index(v), nullptr, gc, rect, main != nullptr && _ui_view_get_focus() == main ? 2 : 0,
                  v->state & 3);
}

void item_view_crossing(ui_view_t* v, bool enter) {
  const DBHandle c = comp::owner_of(v);
  const int index = view_index(v);
  if (radio_in_menu(c)) {
    if (enter && get(c, UI_highlight_Attr) == 0 && get(c, UI_menu_selection_Attr, -1) != index) {
      put(c, UI_menu_selection_Attr, index);
      _ui_krn_class_modify(c, UI_highlight_Attr, 1, 0);
    } else if (!enter && get(c, UI_highlight_Attr) != 0) {
      _ui_krn_class_modify(c, UI_highlight_Attr, 0, 0);
    }
    return;
  }
  if (!enter) uit()._ui_help_event(c, 2);
  if (radio_action(c, enter ? kEnter : kLeave, index) == 1 && alive(c)) view_redraw(v);
  if (enter && alive(c)) uit()._ui_help_event(c, 1);
}
void item_view_enter(ui_view_t* v, ui_winobj_event_t*) { item_view_crossing(v, true); }
void item_view_exit(ui_view_t* v, ui_winobj_event_t*) { item_view_crossing(v, false); }

void item_view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  if (comp::track_view_pointer(c, v, e, x, y)) return;
  uit()._ui_help_event(c, 3);
}

void item_view_left_down(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = comp::owner_of(v);
  const int index = view_index(v);
  _ui_dnd_arm(c, nullptr);
  if (sensitive(c) && _ui_krn_accepts_keyboard_input(c) == 1 && get(c, UI_keyboard_input_Attr, 1) != 0 &&
      radio_selectable(c, index)) {
    const int before = get(c, UI_focus_item_Attr);
    put(c, UI_focus_item_Attr, index);
    if (before != index) view_redraw_item(c, before);
    _ui_focus_update(c);  // the group's main view takes it
  }
  if (!alive(c)) return;
  set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  view_redraw(v);
  radio_action(c, kLeftPress, index);
}

void item_view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = comp::owner_of(v);
  if ((v->state & UI_VIEW_PRESSED) == 0) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  set_mark(v, UI_VIEW_PRESSED, false);
  view_redraw(v);
  const int index = view_index(v);
  if (inside(v, x, y)) {
    const int previous = radio_action(c, kSelect, index);
    if (!alive(c)) return;
    if (previous != index) view_redraw_item(c, previous);
    _ui_krn_child_notify(c, nullptr);
    uit()._ui_help_event(c, 4);
  } else {
    _ui_krn_child_notify(c, nullptr);
  }
}

void item_view_right_down(ui_view_t* v, ui_winobj_event_t*) {
  if (_ui_view_get_grab() == v) return;
  radio_action(comp::owner_of(v), kRightPress, view_index(v));
}

void destroy_item_view(ui_view_t* v) {
  if (v == nullptr) return;
  index_of_view().erase(v);
  _ui_view_destroy(&v);
}

void rebuild_item_views(DBHandle c, bool anew) {
  ui_view_t* main = comp::main_view(c);
  if (main == nullptr) return;
  std::vector<ui_view_t*>& items = item_views()[c];
  const int n = radio_count(c);
  if (anew || static_cast<int>(items.size()) != n) {
    for (ui_view_t* v : items) destroy_item_view(v);
    items.assign(static_cast<size_t>(n), nullptr);
  }
  static const ui_view_methods kItem = [] {
    ui_view_methods m{};
    m.Paint = item_view_paint;
    m.Enter = item_view_enter;
    m.Move = m.LeftDrag = item_view_motion;
    m.Exit = item_view_exit;
    m.LeftDown = item_view_left_down;
    m.LeftUp = item_view_left_up;
    m.RightDown = item_view_right_down;
    return m;
  }();
  for (int i = 0; i < n; ++i) {
    ui_view_t*& v = items[static_cast<size_t>(i)];
    if (!radio_visible(c, i)) {
      destroy_item_view(v);
      v = nullptr;
      continue;
    }
    if (v != nullptr) continue;
    v = _ui_view_create(sizeof(ui_view_t), &kItem);
    if (v == nullptr) continue;
    v->base.component = c;
    _ui_view_insert(main, v, 0, nullptr);
    index_of_view()[v] = i;
  }
}

int uint_radio_view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = main_view_paint;
  m.FocusIn = main_view_focus_in;
  m.FocusOut = main_view_focus_out;
  m.KeyDown = main_view_key_down;
  m.KeyUp = main_view_key_up;
  if (comp::create_button_view(c, &m, "_uint_radio_view_create", "RadioGroup", name) == nullptr) return -1;
  rebuild_item_views(c, true);
  return 0;
}

int uint_radio_view_destroy(DBHandle c) {
  if (const auto it = item_views().find(c); it != item_views().end()) {
    for (ui_view_t* v : it->second) destroy_item_view(v);
    item_views().erase(it);
  }
  return _ui_destroy_main_views(c);
}

int uint_radio_view_set_geometry(DBHandle c, const int* group, const std::vector<radio_rect>& rects) {
  if (comp::main_view(c) == nullptr) return -1;
  rebuild_item_views(c, false);
  const std::vector<ui_view_t*>& items = item_views()[c];
  const bool visible = get(c, UI_visible_Attr, 1) != 0;
  for (size_t i = 0; i < items.size() && i < rects.size(); ++i) {
    if (items[i] == nullptr) continue;
    const radio_rect& r = rects[i];
    _ui_view_set_rect(items[i], {r[0], r[1], r[2], r[3]});
    if (visible) _ui_view_show(items[i], 0);
  }
  return _ui_set_main_view_geometry(c, group[0], group[1], group[2], group[3]);
}

int uint_radio_view_set_focus(DBHandle c) { return _ui_focus_main_view(c); }

int uint_radio_view_modified(DBHandle c, int id) {
  ui_view_t* main = comp::main_view(c);
  if (main == nullptr) return 0;
  switch (id) {
    case UI_visible_Attr: {
      const int hidden = get(c, UI_visible_Attr, 1) != 0 ? 0 : 1;
      if ((main->hidden != 0) != (hidden != 0)) _ui_view_show(main, hidden);
      break;
    }
    case UI_names_Attr:
    case UI_visible_names_Attr: rebuild_item_views(c, id == UI_names_Attr); break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
      view_redraw(main);
      view_redraw_item(c, -1);
      break;
    case UI_sensitive_Attr:
      comp::update_view_cursor(c, main);
      view_redraw_item(c, -1);
      break;
    case UI_highlight_Attr: view_redraw_item(c, -1); break;
    case UI_cursor_Attr: comp::update_view_cursor(c, main); return 0;
    case UI_select_command_Attr: PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT); return 0;
    default:
      if (!changes_items(id)) return 0;
      view_redraw_item(c, -1);
      break;
  }
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

const radio_ops kViews = {uint_radio_view_create,       uint_radio_view_modified,  uint_radio_view_destroy,
                          uint_radio_view_set_geometry, uint_radio_view_set_focus, view_redraw_item};

}  // namespace

const radio_ops* radio_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kViews : &kWin32;
}

int radio_modified_op(DBHandle c, int id) {
  const radio_ops* ops = radio_platform();
  return ops != nullptr && comp::realized(c) ? ops->modified(c, id) : 0;
}
