// The MenuBar's native part: a bar window with one child window per
// displayed title, or in the windowless mode a bar view with one title
// view each; the pointer and keys on them turned into the bar's steps, and
// the grab that keeps the pointer and the keyboard with the bar while a
// title is selected.
#include <algorithm>
#include <vector>

#include "menubar_internal.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/comp_window.h"
#include "uicomponents/view_rows.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uimenus/menubar.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uistyles/tracking.h"

namespace menubar {

namespace {

// _ClassParts: the bar, its titles in title order, the bar again (the
// host its titles paint in).
struct parts_t {
  // An HWND or a ui_view_t pointer, depending on views(). The same holds for the entries of
  // titles, so each use has to ask for the mode before it casts.
  void* bar;
  // A pointer because the struct comes from getmem, which runs no constructor. The vector is made
  // with new and has to be deleted before the struct is freed.
  std::vector<void*>* titles;
  void* host;
};

// A title view: the view and its title index.
struct title_view {
  // Must stay the first member: the whole struct is created and passed around as a ui_view_t, and
  // view_index casts it back.
  ui_view_t view;
  int index;
};

ATOM g_atom = 0;

// Null before platform_realize has stored the parts and again after platform_destroy.
parts_t* parts_of(DBHandle c) { return static_cast<parts_t*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr)); }

bool views() { return comp::windowless(); }

// Gives the handle back or DB_HANDLE_ERROR. Handlers ask it again after steps such as
// select_title, keyboard or release_in_menu, because the bar may no longer exist when these
// return.
DBHandle alive(DBHandle c) { return c != 0 && c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0 ? c : DB_HANDLE_ERROR; }

// The title under a screen point, as the layout places it; -1.
int title_under(DBHandle c, int sx, int sy) {
  int bx = 0, by = 0;
  if (_ui_get_screen_pos(c, &bx, &by) != 1) return -1;
  // The layout works in the bar's own coordinates. With the bar at 500,200 on the screen, the
  // point 510,205 is looked up as 10,5.
  return title_at_point(c, sx - bx, sy - by, nullptr);
}

bool selectable(DBHandle c, int index) {
  const names_t list = titles(c);
  if (index < 0 || index >= static_cast<int>(list.size())) return false;
  // An empty list sets no limit: all displayed titles can then be selected as long as the bar is
  // sensitive. A list that is not empty admits just the names in it.
  const names_t only = strings(c, UI_selectable_names_Attr);
  return get(c, UI_sensitive_Attr, 1) != 0 && (only.empty() || contains(only, list[static_cast<size_t>(index)]));
}

void set_help(DBHandle c, int index) {
  const char16_t* const* helps = nullptr;
  // The title's text is copied into the bar's own help text, as help events are sent for the bar
  // and not for a title. If the index has no text in the list, the text set before stays.
  const int n = _ui_attr_retrieve(c, UI_item_help_text_Attr, static_cast<void*>(&helps));
  if (index >= 0 && index < n && helps != nullptr)
    _ui_attr_modify(c, UI_help_text_Attr, helps[index], 0);
}

void help(DBHandle c, int index, int event) {
  // The text has to be in place before the event goes out, or the help would be that of the title
  // used before.
  set_help(c, index);
  _ui_help_event(c, event);
}

// A mouse message the bar's dismissal lets through to what lies below.
struct passed_msg {
  // Null means there is nothing to pass on; dismiss then just ends the selection.
  HWND w = nullptr;
  UINT message = 0;
  WPARAM wparam = 0;
  LPARAM lparam = 0;
  bool views = false;  // of the window that holds the views
};

// A press outside the titles and the menu: the selection goes; the click
// goes on to its target with ReplayDismissEvent (windows only). A title
// highlighted in keyboard mode (no menu shown) only waits for keys: a
// click elsewhere ends that mode and always counts.
void dismiss(DBHandle c, const passed_msg& m) {
  // Worked out before disarm, which ends the selection; afterwards selected would be empty and the
  // keyboard mode could no longer be recognised.
  const bool keyboard_mode = get(c, UI_shown_Attr) == 0 && !selected(c).empty();
  // With a menu shown, a press on a window is passed on if the attribute is 1, and a press on a
  // view is not. In keyboard mode both are passed on, whatever the attribute says.
  const bool replay = keyboard_mode || (!m.views && get(c, UI_replay_dismiss_event_Attr) == 1);
  disarm(c);
  if (!replay || m.w == nullptr) return;
  // The views' press in progress is the bar's: the press passed on starts
  // a new one where it landed.
  if (m.views) _ui_view_set_grab(nullptr, 0);
  _uint_forward_mouse_msg(m.w, m.message, m.wparam, m.lparam);
}

void on_motion(DBHandle c, int sx, int sy) {
  // An idle bar does not follow the pointer; titles switch by hovering only after one has been
  // selected.
  if (selected(c).empty()) return;
  int flag = 0;
  // The open menu has the first claim on the point. Over the menu the titles are not looked at,
  // even where it lies on top of them.
  if (pointer_in_menu(c, sx, sy, 0, &flag)) return;
  const int i = title_under(c, sx, sy);
  // Staying on the selected title does nothing, so a stream of moves does not select it again and
  // again. A title that cannot be selected is passed over and the old selection stays.
  if (i >= 0 && i != index_of(titles(c), selected(c)) && selectable(c, i)) select_title(c, i);
}

// under: the component under the point when the press may start a drag
// (the bar's own presses), else DB_HANDLE_ERROR with arm false.
void on_press(DBHandle c, int sx, int sy, const passed_msg& m, bool arm, DBHandle under) {
  const int i = title_under(c, sx, sy);
  // Recorded even when the press misses the titles, in which case both attributes become -1 and no
  // longer name a title from an earlier press.
  put(c, UI_last_entered_item_id_Attr, i);
  put(c, UI_drag_item_index_Attr, i);
  if (arm) arm_drag(c, under);
  if (selected(c).empty()) {
    if (i < 0 || !selectable(c, i)) return;
    // Set before the title is selected, since a selected title with this at 0 means keyboard mode,
    // where no menu is shown.
    put(c, UI_shown_Attr, 1);
    select_title(c, i);
    // Selecting may end with the bar gone or with nothing selected. Taking the pointer then would
    // hold it for a menu that is not there.
    if (alive(c) != DB_HANDLE_ERROR && !selected(c).empty()) platform_grab(c);
    return;
  }
  int flag = 0;
  // As with moves, the menu is asked first. The 1 marks a press, where on_motion passes 0.
  if (pointer_in_menu(c, sx, sy, 1, &flag)) return;
  // With a selection in place, a press on a title that cannot be selected counts as a press
  // elsewhere and dismisses. On an idle bar the same press does nothing.
  if (i >= 0 && selectable(c, i)) {
    put(c, UI_shown_Attr, 1);
    select_title(c, i);
  } else {
    dismiss(c, m);
  }
}

// Idle, the bar's own popup; open, the popup of what lies under the
// pointer in the menu or on a title, and a press elsewhere dismisses.
void on_right_press(DBHandle c, int sx, int sy, const passed_msg& m, DBHandle under) {
  put(c, UI_last_entered_item_id_Attr, title_under(c, sx, sy));
  if (selected(c).empty()) {
    right_press(c, c);
    return;
  }
  int flag = 0;
  if (pointer_in_menu(c, sx, sy, 0, &flag) || title_under(c, sx, sy) >= 0) {
    right_press(c, under);
  } else {
    dismiss(c, m);
  }
}

void on_release(DBHandle c, int sx, int sy, const passed_msg& m) {
  // Comes before the test for a selection because on_press arms a drag even when it selects
  // nothing, and that has to end with the button.
  end_press(c, 1);
  if (selected(c).empty()) return;
  int inside = 0, on_container = 0;
  release_in_menu(c, sx, sy, &inside, &on_container);
  // The menu has had its turn. If the release fell inside it, or if it ended the selection or the
  // bar, nothing is left to do here.
  if (alive(c) == DB_HANDLE_ERROR || inside != 0 || selected(c).empty()) return;
  // A release on a title leaves its menu open and takes the pointer again, so a plain click opens
  // a menu that stays. A press dragged off the titles and the menu and released there dismisses.
  if (title_under(c, sx, sy) < 0) {
    dismiss(c, m);
  } else {
    platform_grab(c);
  }
}

// ---- Windows -------------------------------------------------------------------------------

// The bar is a real window (virtual children need a real host); its
// titles may be virtual.
bool is_virtual(HWND w) { return _uint_vwin_record(w) != nullptr; }

DBHandle from_window(HWND w) {
  // Virtual and real windows keep their longs in different places, so the right call has to be
  // chosen. A long that is still 0, as during CreateWindowExW, comes out as DB_HANDLE_ERROR.
  return alive(static_cast<DBHandle>(is_virtual(w) ? _uint_vwin_get_window_long(w, GWLP_USERDATA)
                                                   : GetWindowLongPtrW(w, GWLP_USERDATA)));
}

// Titles and bar share one window procedure, and the place in the vector tells them apart: -1
// means the window is the bar itself or a title already taken out.
int title_index(DBHandle c, HWND w) {
  parts_t* p = parts_of(c);
  if (p == nullptr) return -1;
  const auto at = std::find(p->titles->begin(), p->titles->end(), static_cast<void*>(w));
  return at == p->titles->end() ? -1 : static_cast<int>(at - p->titles->begin());
}

// The hover bits of a title window, from the one tracker of button-like
// windows (a view keeps them in its state). While the bar holds the
// pointer, as it does with a menu open, no title is hot.
int title_bits(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // A negative result becomes 0. Left as it is, -1 would have all bits set and read as both hot
  // and pressed.
  return std::max(0, _uint_track_hover_press(w, message, wparam, lparam));
}

POINT screen_point(HWND w, LPARAM lparam) {
  // The casts to short keep the sign. While the bar has the capture, the pointer can be above or
  // left of it: 0xFFFE has to be read as -2, not as 65534.
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  if (is_virtual(w)) {
    _uint_vwin_client_to_screen(w, &p);
  } else {
    ClientToScreen(w, &p);
  }
  return p;
}

// A frame of a running transition is the whole picture of its area.
bool render_transition(HWND w, HDC dc) {
  // True means a frame of the animation was drawn and the normal painting has to be skipped, as it
  // would paint over that frame. If the context cannot be opened the answer is false and the
  // normal painting goes ahead.
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) != 0) return false;
  const bool drawn = _ui_gr_render_animation(&gc) == 1;
  _ui_gr_close_gc(&gc);
  return drawn;
}

LRESULT paint(HWND w) {
  PAINTSTRUCT ps{};
  if (is_virtual(w)) {
    HDC dc = _uint_vwin_begin_paint(w, &ps);
    if (!render_transition(w, dc)) _uint_vwin_call_proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
    _uint_vwin_end_paint(w, &ps);
    return 0;
  }
  HDC dc = BeginPaint(w, &ps);
  if (!render_transition(w, dc)) SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
  EndPaint(w, &ps);
  return 0;
}

LRESULT default_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return is_virtual(w) ? _uint_vwin_default_proc(w, message, wparam, lparam)
                       : DefWindowProcW(w, message, wparam, lparam);
}

// Moves queued before the bar took the pointer or acted on a key are
// stale: the pointer resting on another title must not pull the
// selection back to it. One made up after a menu came up only stood for
// the hover's next look, which is taken here instead.
void drop_pending_moves(HWND bar) {
  // last starts zeroed, so a null hwnd after the loop means that no move was queued. Otherwise it
  // holds the newest one; the older ones are dropped.
  MSG m{}, last{};
  while (PeekMessageW(&m, bar, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE) != FALSE) last = m;
  // The newest move still goes to the hover tracker, but only when no window is hovered at the
  // moment.
  if (last.hwnd != nullptr && _uint_get_hover_window() == nullptr) _uint_track_hover(&last);
}

LRESULT key_down(DBHandle c, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  const ui_keycode_t key = _ui_key_from_msg(&m);
  // Idle, the bar leaves the keys (a lone Alt among them) to the dialog.
  if (!selected(c).empty() && (ui_key_id(key) != 0 || (key & 0xFFFF) != 0 || key == kBareAlt)) {
    // The key may close the menu or end the bar, so both are checked again before the stale moves
    // are dropped.
    const int r = keyboard(c, key);
    if (alive(c) != DB_HANDLE_ERROR && !selected(c).empty()) {
      if (parts_t* p = parts_of(c); p != nullptr) drop_pending_moves(static_cast<HWND>(p->bar));
    }
    // The bare Alt the bar used must not also count as a lone Alt.
    if (r == 1 && key == kBareAlt) {
      // Alt itself is not passed on. The same message with both parameters 0 is queued in its
      // place, and returning 0 skips the default procedure.
      if (is_virtual(w)) {
        _uint_vwin_post_message(w, message, 0, 0);
      } else {
        PostMessageW(w, message, 0, 0);
      }
      return 0;
    }
  }
  return default_proc(w, message, wparam, lparam);
}

// Handles what arrives at a title window. Presses and releases are turned into screen points and
// go through the same steps as the bar's own, so it does not matter which of the two windows gets
// them.
LRESULT title_message(DBHandle c, HWND w, int index, UINT message, WPARAM wparam, LPARAM lparam) {
  const passed_msg m{w, message, wparam, lparam};
  switch (message) {
    case WM_PAINT: return paint(w);
    case WM_PRINTCLIENT: {
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        // The query gives the tracker's present hover bits for this window, since WM_PRINTCLIENT
        // says nothing about the pointer.
        draw_title(c, &gc, w, index, title_bits(w, UI_TRACK_QUERY, 0, 0));
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    // The bar, holding the pointer, switches titles; a title only gives
    // its help.
    case WM_MOUSEMOVE: help(c, index, 3); return 0;
    case WM_LBUTTONDOWN: {
      const POINT p = screen_point(w, lparam);
      // arm is false here: a press on a title window does not start a drag, while a press that
      // reaches the bar itself does.
      on_press(c, p.x, p.y, m, false, DB_HANDLE_ERROR);
      // The press may have ended the bar, so its help is sent only if the handle still holds.
      if (alive(c) != DB_HANDLE_ERROR) help(c, index, 4);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT p = screen_point(w, lparam);
      on_release(c, p.x, p.y, m);
      if (alive(c) != DB_HANDLE_ERROR) help(c, index, 4);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      const POINT p = screen_point(w, lparam);
      put(c, UI_last_entered_item_id_Attr, index);
      right_press(c, _ui_comp_at_screen_point(p.x, p.y));
      return 0;
    }
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      const bool enter = message == UINT_POINTER_ENTER;
      const int look = _ui_get_look_and_feel();
      // The title is repainted on entering and leaving unless it is pressed or the look is 1, 2 or
      // 4. The help event goes out in either case.
      if ((title_bits(w, message, wparam, lparam) & UI_TRACK_PRESSED) == 0 && look != 1 && look != 2 && look != 4)
        _uint_vwin_invalidate_rect(w, nullptr, FALSE);
      help(c, index, enter ? 1 : 2);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return key_down(c, w, message, wparam, lparam);
    default: return default_proc(w, message, wparam, lparam);
  }
}

LRESULT bar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  // Title windows can be virtual children of the bar, so their messages arrive here first and may
  // be answered for them. The bar's own cases come after that.
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle c = from_window(w);
  if (c == DB_HANDLE_ERROR) return default_proc(w, message, wparam, lparam);
  // Titles are made from the bar's class and so run this procedure too. They have to be sorted out
  // before the cases below, which act for the bar.
  if (const int index = title_index(c, w); index >= 0) return title_message(c, w, index, message, wparam, lparam);
  const passed_msg m{w, message, wparam, lparam};
  switch (message) {
    case WM_PAINT: return paint(w);
    case WM_PRINTCLIENT: {
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
        // paint has already tried the animation, but WM_PRINTCLIENT can also come from elsewhere,
        // so the question is asked here as well.
        if (_ui_gr_render_animation(&gc) == 0) draw_background(c, &gc);
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_CANCELMODE:
      // Without the capture there is no open menu that the bar holds the pointer for, and the
      // selection is left alone.
      if (GetCapture() == w) disarm(c);
      return 0;
    case WM_CAPTURECHANGED: {
      const auto taker = reinterpret_cast<HWND>(lparam);
      // The taker is null when the capture is simply released, as release_grab does. Another
      // window of the same thread may have it without ending the menu; only a window of another
      // thread disarms the bar.
      if (taker != nullptr && GetWindowThreadProcessId(taker, nullptr) != GetCurrentThreadId()) disarm(c);
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: return key_down(c, w, message, wparam, lparam);
    case WM_MOUSEMOVE: {
      const POINT p = screen_point(w, lparam);
      on_motion(c, p.x, p.y);
      return 0;
    }
    case WM_LBUTTONDOWN: {
      const POINT p = screen_point(w, lparam);
      on_press(c, p.x, p.y, m, true, _ui_comp_at_screen_point(p.x, p.y));
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT p = screen_point(w, lparam);
      on_release(c, p.x, p.y, m);
      return 0;
    }
    case WM_RBUTTONDOWN: {
      const POINT p = screen_point(w, lparam);
      on_right_press(c, p.x, p.y, m, _ui_comp_at_screen_point(p.x, p.y));
      return 0;
    }
    case WM_MBUTTONDOWN:
      // An idle bar ignores the middle button; with a title selected it dismisses, wherever the
      // pointer is.
      if (!selected(c).empty()) dismiss(c, m);
      return 0;
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

HWND create_title(HWND bar) {
  HWND t = _uint_vwin_create_window(MAKEINTATOM(g_atom), u"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, bar, nullptr,
                                    _uint_get_instance(), nullptr);
  // The title gets its component from the bar's long, so the bar must have it before the first
  // title is made. platform_realize keeps that order.
  if (t != nullptr) _uint_vwin_set_window_long(t, GWLP_USERDATA, GetWindowLongPtrW(bar, GWLP_USERDATA));
  return t;
}

// ---- Views -----------------------------------------------------------------------------------

DBHandle owner(const ui_view_t* v) { return alive(comp::owner_of(v)); }

POINT view_screen(const ui_winobj_event_t* e) {
  int sx = e->x, sy = e->y;
  // Event coordinates belong to the target window object. Mapping them to the screen lets the
  // views use the same on_ functions as the windows.
  _ui_winobj_map_points(nullptr, e->target, &sx, &sy);
  return POINT{sx, sy};
}

void bar_view_paint(ui_view_t* v, ui_gc_t* gc) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR && _ui_gr_render_animation(gc) == 0) draw_background(c, gc);
}
void bar_view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    on_motion(c, p.x, p.y);
  }
}
// The message of a view event, in the coordinates of the window that
// holds the views, for a dismissal to pass on.
passed_msg view_msg(const ui_winobj_event_t* e, UINT message, WPARAM buttons) {
  // An event without a real window behind it gives an empty message, which makes dismiss end the
  // selection without passing anything on.
  if (e->target == nullptr || e->target->window == nullptr) return passed_msg{};
  return passed_msg{e->target->window, message, buttons, MAKELPARAM(e->x, e->y), true};
}
void bar_view_press(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    on_press(c, p.x, p.y, view_msg(e, WM_LBUTTONDOWN, MK_LBUTTON), true, _ui_view_comp_at_screen_point(p.x, p.y));
  }
}
void bar_view_release(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    on_release(c, p.x, p.y, view_msg(e, WM_LBUTTONUP, 0));
  }
}
void bar_view_middle(ui_view_t* v, ui_winobj_event_t*) {
  // Unlike the middle button on a bar window, this ends the selection without going through
  // dismiss, so the click is not passed on.
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR && !selected(c).empty()) disarm(c);
}
void bar_view_right(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    on_right_press(c, p.x, p.y, view_msg(e, WM_RBUTTONDOWN, MK_RBUTTON), _ui_view_comp_at_screen_point(p.x, p.y));
  }
}
// The grab a popup raised over the open menu takes comes back when it
// closes; any other taker ends the menu.
void bar_view_resign(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR && !popup_over(c)) disarm(c);
}
void bar_view_key(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = owner(v);
  if (c == DB_HANDLE_ERROR) return;
  const auto key = static_cast<ui_keycode_t>(e->key);
  // Idle, the views too leave the keys alone. A code with no key id and an empty low word is
  // skipped as well, unless it is the bare Alt.
  if (selected(c).empty() || (ui_key_id(key) == 0 && (key & 0xFFFF) == 0 && key != kBareAlt)) return;
  const int r = keyboard(c, key);
  // Does the same as key_down for a bare Alt the bar has used, but the empty message goes to the
  // real window that holds the views, as a view has no message queue.
  if (r == 1 && key == kBareAlt && e->target != nullptr && e->target->window != nullptr)
    PostMessageW(e->target->window, WM_SYSKEYDOWN, 0, 0);
}

int view_index(const ui_view_t* v) { return reinterpret_cast<const title_view*>(v)->index; }

void title_view_paint(ui_view_t* v, ui_gc_t* gc) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) draw_title(c, gc, nullptr, view_index(v), v->state & UI_VIEW_HOVER);
}
void title_view_crossing(ui_view_t* v, ui_winobj_event_t* e, bool enter) {
  const DBHandle c = owner(v);
  // Crossings marked UI_VIEW_VIRTUAL change neither the hover bit nor the help.
  if (c == DB_HANDLE_ERROR || (e->detail & UI_VIEW_VIRTUAL) != 0) return;
  // The bit is kept here by hand, and title_view_paint reads it from the state. The repaint has to
  // follow the change.
  v->state = enter ? (v->state | UI_VIEW_HOVER) : (v->state & ~UI_VIEW_HOVER);
  if ((v->state & UI_VIEW_PRESSED) == 0) _ui_view_invalidate(v, nullptr);
  help(c, view_index(v), enter ? 1 : 2);
}
void title_view_enter(ui_view_t* v, ui_winobj_event_t* e) { title_view_crossing(v, e, true); }
void title_view_exit(ui_view_t* v, ui_winobj_event_t* e) { title_view_crossing(v, e, false); }
void title_view_motion(ui_view_t* v, ui_winobj_event_t*) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) help(c, view_index(v), 3);
}
void title_view_right(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    put(c, UI_last_entered_item_id_Attr, view_index(v));
    right_press(c, _ui_view_comp_at_screen_point(p.x, p.y));
  }
}
void title_view_press(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    // Read before the press is handled, since the press may destroy the bar and this view with it;
    // v must not be used after that.
    const int index = view_index(v);
    // The empty message means that a dismissal starting from a title view ends the selection but
    // sends no click on.
    on_press(c, p.x, p.y, passed_msg{}, false, DB_HANDLE_ERROR);
    if (alive(c) != DB_HANDLE_ERROR) help(c, index, 4);
  }
}
void title_view_release(ui_view_t* v, ui_winobj_event_t* e) {
  if (const DBHandle c = owner(v); c != DB_HANDLE_ERROR) {
    const POINT p = view_screen(e);
    const int index = view_index(v);
    on_release(c, p.x, p.y, passed_msg{});
    if (alive(c) != DB_HANDLE_ERROR) help(c, index, 4);
  }
}

const ui_view_methods* bar_methods() {
  // Built on the first call and shared by all bars. The table is static because the views are
  // given a pointer to it and need it as long as they live.
  static const ui_view_methods m = [] {
    ui_view_methods r{};
    r.Paint = bar_view_paint;
    r.Move = bar_view_motion;
    // With the left button down, moves come as drags. They share the move handler, so the
    // selection can follow the pointer from title to title while the button is held.
    r.LeftDrag = bar_view_motion;
    r.LeftDown = bar_view_press;
    r.LeftUp = bar_view_release;
    r.MiddleDown = bar_view_middle;
    r.RightDown = bar_view_right;
    r.ResignGrab = bar_view_resign;
    r.KeyDown = bar_view_key;
    return r;
  }();
  return &m;
}

const ui_view_methods* title_methods() {
  static const ui_view_methods m = [] {
    ui_view_methods r{};
    r.Paint = title_view_paint;
    r.Enter = title_view_enter;
    r.Exit = title_view_exit;
    r.Move = title_view_motion;
    r.LeftDrag = title_view_motion;
    r.LeftDown = title_view_press;
    r.LeftUp = title_view_release;
    r.RightDown = title_view_right;
    return r;
  }();
  return &m;
}

ui_view_t* create_title_view(DBHandle c, ui_view_t* bar, int index) {
  // The size of title_view and not of ui_view_t, to make room for the index behind the view.
  ui_view_t* v = _ui_view_create(sizeof(title_view), title_methods());
  if (v == nullptr) return nullptr;
  // Set once and not updated. It stays right because match_titles adds and removes titles at the
  // end of the vector, so a title keeps its place for as long as it exists.
  reinterpret_cast<title_view*>(v)->index = index;
  v->base.component = c;
  _ui_view_insert(bar, v, 0, nullptr);
  _ui_view_show(v, 0);
  return v;
}

// The titles' natives made or destroyed to match the displayed titles.
int match_titles(DBHandle c, parts_t* p) {
  const size_t n = titles(c).size();
  // Surplus titles go from the end: from five to three, those with index 4 and 3 are destroyed.
  // Titles 0 to 2 are kept and simply stand for whatever names now have these places.
  while (p->titles->size() > n) {
    void* last = p->titles->back();
    p->titles->pop_back();
    if (views()) {
      auto* v = static_cast<ui_view_t*>(last);
      _ui_view_destroy(&v);
    } else {
      auto w = static_cast<HWND>(last);
      // A running transition draws into this window, so it is stopped before the window is
      // destroyed.
      _ui_gr_stop_animations(w, 0);
      _uint_vwin_destroy_window(w);
    }
  }
  while (p->titles->size() < n) {
    void* made = views() ? static_cast<void*>(create_title_view(c, static_cast<ui_view_t*>(p->bar),
                                                                 static_cast<int>(p->titles->size())))
                         : static_cast<void*>(create_title(static_cast<HWND>(p->bar)));
    if (made == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create menubar button #%d in menubar: %s",
                    "_uint_menubar_modify_names", static_cast<int>(p->titles->size()), path(c));
      // The titles made so far stay in the vector, so a later call goes on from there and
      // platform_destroy still finds them.
      return -1;
    }
    p->titles->push_back(made);
  }
  return 0;
}

void repaint_title(void* t) {
  if (t == nullptr) return;
  if (views()) {
    _ui_view_invalidate(static_cast<ui_view_t*>(t), nullptr);
  } else {
    _uint_vwin_invalidate_rect(static_cast<HWND>(t), nullptr, FALSE);
  }
}

void repaint_all(DBHandle c, parts_t* p, bool bar_too) {
  if (bar_too) {
    if (views()) {
      _ui_view_invalidate(static_cast<ui_view_t*>(p->bar), nullptr);
    } else {
      InvalidateRect(static_cast<HWND>(p->bar), nullptr, FALSE);
    }
  }
  for (void* t : *p->titles) repaint_title(t);
  _ui_krn_child_notify(c, nullptr);
}

// Gives the pointer back only if the bar holds it; a grab that something else has taken by now is
// left alone.
void release_grab(parts_t* p) {
  if (views()) {
    auto* bar = static_cast<ui_view_t*>(p->bar);
    if (_ui_view_get_grab() == bar) _ui_view_set_grab(bar, 0);
    return;
  }
  if (GetCapture() == static_cast<HWND>(p->bar)) _uint_release_capture();
}

}  // namespace

int platform_realize(DBHandle c) {
  static const char* const fn = "_uint_menubar_realize";
  auto* p = static_cast<parts_t*>(getmem(sizeof(parts_t)));
  p->titles = new std::vector<void*>();
  if (views()) {
    ui_view_t* parent = comp::nursery_view(c);
    ui_view_t* bar = parent != nullptr ? _ui_view_create(sizeof(ui_view_t), bar_methods()) : nullptr;
    if (bar == nullptr) {
      // The parts are not yet stored in the component at this point, so a failure can free them
      // here and leave nothing behind.
      delete p->titles;
      freemem(p);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create menubar control: %s", fn, db_key_name(c));
      return -1;
    }
    bar->base.component = c;
    _ui_view_insert(parent, bar, 0, nullptr);
    p->bar = p->host = bar;
    // Stored before the call below, because platform_modify finds the parts through this
    // attribute. That call then makes the title views.
    _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
    platform_modify(c, UI_names_Attr);
    comp::update_view_cursor(c, bar);
    return 0;
  }
  const ATOM atom = comp::register_class(&g_atom, u"MenuBar", bar_proc, COLOR_BTNFACE, "_uint_menubar_register",
                                         "%s - failed to register MenuBar class");
  HWND bar = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), u"", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                                         0, 0, 0, comp::nursery_window(c), nullptr, _uint_get_instance(), nullptr)
                       : nullptr;
  if (bar == nullptr) {
    delete p->titles;
    freemem(p);
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_menubar_realize - failed to create menubar control: %s", db_key_name(c));
    return -1;
  }
  // Has to come before the names are set up, as create_title copies this long into each title.
  SetWindowLongPtrW(bar, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  p->bar = p->host = bar;
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  // The order counts: the names make the titles, the sensitivity then enables or disables them,
  // and the bar is shown last, when its titles exist.
  for (int id : {UI_names_Attr, UI_sensitive_Attr, UI_visible_Attr}) {
    if (platform_modify(c, id) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to setup '%s' for menubar: %s", fn, _ui_krn_attr_name(c, id),
                    path(c));
      return -1;
    }
  }
  return 0;
}

namespace {

using menubar_window_step = int (*)(DBHandle c, int attribute, parts_t* p);

int menubar_window_set_visible(DBHandle c, int /*attribute*/, parts_t* p) {
  if (views()) {
    auto* bar = static_cast<ui_view_t*>(p->bar);
    const int hidden = get(c, UI_visible_Attr, 1) != 0 ? 0 : 1;
    // The view and the parent are bothered only if the hidden state really changes. ShowWindow in
    // the other branch needs no such test.
    if (bar->hidden != hidden) {
      _ui_view_show(bar, hidden);
      _ui_krn_child_notify(c, nullptr);
    }
  } else {
    ShowWindow(static_cast<HWND>(p->bar), get(c, UI_visible_Attr, 1) != 0 ? SW_SHOW : SW_HIDE);
  }
  return 0;
}

int menubar_window_set_sensitive(DBHandle c, int attribute, parts_t* p) {
  if (views() && attribute == UI_sensitive_Attr)
    comp::update_view_cursor(c, static_cast<ui_view_t*>(p->bar));
  // A title window is enabled by the bar's sensitivity and the selectable names together, so both
  // attributes lead here and go over all titles. With two titles and only the first one
  // selectable, the second is disabled.
  for (size_t i = 0; i < p->titles->size(); ++i) {
    if (!views())
      _uint_vwin_enable_window(static_cast<HWND>((*p->titles)[i]),
                               selectable(c, static_cast<int>(i)));
    repaint_title((*p->titles)[i]);
  }
  return 0;
}

int menubar_window_set_names(DBHandle c, int /*attribute*/, parts_t* p) {
  if (match_titles(c, p) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying names of menubar: %s",
                  "_uint_menubar_modify", path(c));
    return -1;
  }
  // A new title window starts out enabled, and a kept one may now stand for another name, so the
  // enabling is worked out again. Views have no such state; selectable is asked when one is
  // pressed.
  if (!views()) platform_modify(c, UI_sensitive_Attr);
  return 0;
}

int menubar_window_set_texts(DBHandle c, int /*attribute*/, parts_t* p) {
  // Texts and fonts belong to the titles, so the bar's background is not repainted.
  repaint_all(c, p, false);
  return 0;
}

int menubar_window_set_selected_names(DBHandle c, int /*attribute*/, parts_t* p) {
  // No selected title means the menu is over, and the bar lets go of the pointer. Clearing the
  // attribute is thus enough to end the grab. Otherwise the selected title is repainted, and the
  // grab is left as it is.
  const int i = index_of(titles(c), selected(c));
  if (i >= 0) {
    platform_invalidate(c, i);
  } else {
    release_grab(p);
  }
  return 0;
}

int menubar_window_set_look(DBHandle c, int /*attribute*/, parts_t* p) {
  repaint_all(c, p, true);
  return 0;
}

int menubar_window_set_cursor(DBHandle c, int /*attribute*/, parts_t* p) {
  if (views()) comp::update_view_cursor(c, static_cast<ui_view_t*>(p->bar));
  return 0;
}

// clang-format off
#define UI_MENUBAR_WINDOW_MODIFY(X) \
  X(UI_visible_Attr, menubar_window_set_visible) \
  X(UI_sensitive_Attr, menubar_window_set_sensitive) \
  X(UI_selectable_names_Attr, menubar_window_set_sensitive) \
  X(UI_names_Attr, menubar_window_set_names) \
  X(UI_visible_names_Attr, menubar_window_set_names) \
  X(UI_labels_Attr, menubar_window_set_texts) \
  X(UI_bold_shadow_names_Attr, menubar_window_set_texts) \
  X(UI_font_Attr, menubar_window_set_texts) \
  X(UI_selected_names_Attr, menubar_window_set_selected_names) \
  X(UI_mixed_value_Attr, menubar_window_set_look) \
  X(UI_foreground_color_Attr, menubar_window_set_look) \
  X(UI_background_color_Attr, menubar_window_set_look) \
  X(UI_cursor_Attr, menubar_window_set_cursor)
// clang-format on
UI_ATTR_STEPS_DEFINE(kMenuBarWindowSteps, menubar_window_step, UI_MENUBAR_WINDOW_MODIFY);

}  // namespace

int platform_modify(DBHandle c, int attribute) {
  parts_t* p = parts_of(c);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for menubar: %s", "_uint_menubar_modify",
                  db_key_name(c));
    return -1;
  }
  // The table above maps an attribute to its step. An attribute without a step needs no native
  // work and returns 0, which callers read as success; missing parts are reported and return -1.
  const menubar_window_step step = _ui_attr_step_of(kMenuBarWindowSteps, attribute);
  return step != nullptr ? step(c, attribute, p) : 0;
}

int platform_geometry(DBHandle c, int x, int y, int width, int height, const rect_t& content,
                      const std::vector<rect_t>& rects) {
  parts_t* p = parts_of(c);
  if (p == nullptr) return -1;
  // The titles are brought in line with the names first, so that there is a native for each
  // displayed title when the rectangles are handed out.
  if (match_titles(c, p) != 0) return -1;
  const bool visible = get(c, UI_visible_Attr, 1) != 0;
  if (views()) {
    auto* bar = static_cast<ui_view_t*>(p->bar);
    // The place the bar is leaving is invalidated in the parent before the move; afterwards the
    // old rectangle would be lost and the old picture could stay on the screen.
    if (auto* parent = reinterpret_cast<ui_view_t*>(bar->base.parent); parent != nullptr && bar->hidden == 0) {
      const ui_rect_t old{bar->base.x, bar->base.y, bar->base.width, bar->base.height};
      _ui_view_invalidate(parent, &old);
    }
    _ui_view_set_rect(bar, {x, y, width, height});
    _ui_view_invalidate(bar, nullptr);
    // Counts down without a signed index: three titles are visited as 2, 1, 0, and with none the
    // test fails at once.
    for (size_t i = p->titles->size(); i-- > 0;) {
      auto* v = static_cast<ui_view_t*>((*p->titles)[i]);
      const rect_t r = i < rects.size() ? rects[i] : rect_t{0, 0, 0, 0};
      // Title rectangles are relative to the content area. With content at 4,2 a title {30, 0, 50,
      // 18} is placed at 34,2 with size 50 by 18. A title without a rectangle gets an empty one
      // and disappears.
      _ui_view_set_rect(v, {content[0] + r[0], content[1] + r[1], r[2], r[3]});
      _ui_view_invalidate(v, nullptr);
    }
    // Layout can show the bar but does not hide it; hiding is left to the visibility step and to
    // platform_unmanage.
    if (visible && bar->hidden != 0) _ui_view_show(bar, 0);
    _ui_krn_child_notify(c, nullptr);
    return 0;
  }
  HWND bar = static_cast<HWND>(p->bar);
  InvalidateRect(bar, nullptr, FALSE);
  // The bar and its titles are moved with SWP_NOREDRAW, so no half-finished layout is seen. The
  // RedrawWindow call at the end is what brings the new picture up, and nothing else here would.
  SetWindowPos(bar, nullptr, x, y, width, height, SWP_NOREDRAW | SWP_NOZORDER | (visible ? SWP_SHOWWINDOW : 0));
  for (size_t i = 0; i < p->titles->size(); ++i) {
    auto w = static_cast<HWND>((*p->titles)[i]);
    const rect_t r = i < rects.size() ? rects[i] : rect_t{0, 0, 0, 0};
    // A transition still running was made for the old size of the title, so it is ended before the
    // move.
    _ui_gr_stop_animations(w, 0);
    _uint_vwin_set_window_pos(w, nullptr, content[0] + r[0], content[1] + r[1], r[2], r[3],
                              SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
  }
  RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_NOERASE);
  return 0;
}

// Hides the bar and keeps its natives and parts, so that a later platform_geometry or visibility
// step can show it again.
int platform_unmanage(DBHandle c) {
  parts_t* p = parts_of(c);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for menubar: %s", "_uint_menubar_unmanage",
                  db_key_name(c));
    return -1;
  }
  if (views()) {
    _ui_view_show(static_cast<ui_view_t*>(p->bar), 1);
  } else {
    ShowWindow(static_cast<HWND>(p->bar), SW_HIDE);
  }
  return 0;
}

int platform_destroy(DBHandle c) {
  parts_t* p = parts_of(c);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for menubar: %s", "_uint_menubar_destroy",
                  db_key_name(c));
    return -1;
  }
  // The pointer is given back while the bar still exists, as release_grab compares against it.
  release_grab(p);
  if (views()) {
    for (void* t : *p->titles) {
      auto* v = static_cast<ui_view_t*>(t);
      _ui_view_destroy(&v);
    }
    auto* bar = static_cast<ui_view_t*>(p->bar);
    _ui_view_destroy(&bar);
  } else {
    // The titles go before the bar that hosts them, each with its transition stopped first.
    for (void* t : *p->titles) {
      auto w = static_cast<HWND>(t);
      _ui_gr_stop_animations(w, 0);
      _uint_vwin_destroy_window(w);
    }
    DestroyWindow(static_cast<HWND>(p->bar));
  }
  delete p->titles;
  freemem(p);
  // Cleared because the struct is freed; a late platform_invalidate or platform_grab then finds
  // null and returns.
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

void platform_grab(DBHandle c) {
  parts_t* p = parts_of(c);
  // Without real capture (a shadow's drag holds the pointer and opens
  // menus on its way) the bar takes neither the focus nor the pointer:
  // either would end that drag.
  if (p == nullptr || _ui_use_capture() == 0) return;
  if (views()) {
    auto* bar = static_cast<ui_view_t*>(p->bar);
    // The window that holds the views has to be active for the focus set next to bring the keys to
    // the bar.
    if (ui_winobj_t* host = _ui_view_root_host(bar); host != nullptr) _ui_winobj_activate(host);
    _ui_view_set_focus(bar);
    _ui_view_set_grab(bar, 1);
    return;
  }
  HWND bar = static_cast<HWND>(p->bar);
  SetFocus(bar);
  // The selected title is repainted now that the focus has moved to the bar.
  if (const int i = index_of(titles(c), selected(c)); i >= 0) platform_invalidate(c, i);
  // Before the capture, so that the hover still finds the title under
  // the pointer.
  drop_pending_moves(bar);
  if (GetCapture() != bar) _uint_set_capture(bar);
  // Once more, for moves that came in between the first clearing and the capture.
  drop_pending_moves(bar);
}

void platform_invalidate(DBHandle c, int index) {
  parts_t* p = parts_of(c);
  // An index of -1 or one past the titles is ignored, so callers may pass the result of a failed
  // lookup.
  if (p == nullptr || index < 0 || index >= static_cast<int>(p->titles->size())) return;
  repaint_title((*p->titles)[static_cast<size_t>(index)]);
  _ui_krn_child_notify(c, nullptr);
}

// Takes a point in the bar's own coordinates, unlike title_under, which starts from the screen.
int platform_title_at(DBHandle c, int x, int y) { return title_at_point(c, x, y, nullptr); }

}  // namespace menubar
