// The OptionMenu's platform parts. Windows: the outer window with the
// drop-down button as its child window (virtual when the switch is on),
// and the drop-down, a pop-up owned by the application window that slides
// in as the system's combo boxes do. Windowless: an outer view with the
// button view inside, and the drop-down a view with a window object of
// its own.
#include <algorithm>

#include "container_common.h"
#include "optionmenu_internal.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uikernel/event_loop.h"
#include "uiresources/genclass_methods.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "uistyles/tracking.h"

namespace optm {

namespace {

// _ClassParts: the outer window, the button, the window the sub-components
// are made in (the outer one, or the drop-down while its list is made),
// the drop-down; the button's place in the outer window.
struct window_parts {
  HWND outer;
  HWND button;
  // Must stay the third handle of the struct: parent_window() reads slot 2 of a nursery's parts as
  // a plain HWND array, without knowing this type. set_geometry() points it at the drop-down, and
  // show() turns it back to the outer window.
  HWND nursery;
  // Null while the menu is closed. set_geometry() makes the window when it is first given a
  // drop-down rectangle, and show() with on false destroys it again, so code that uses it has to
  // test it.
  HWND drop;
  RECT place;
  HWND entered;  // the drop-down's child under the pointer
};

ATOM g_atom = 0;
// In milliseconds, as AnimateWindow takes it.
constexpr int kSlideTime = 100;

// Holds for the windows mode alone: the windowless mode keeps a view_parts under the same
// attribute, so a caller has to know the mode before it casts. The result can be null, and the
// platform methods test for that.
window_parts* parts_of(DBHandle c) {
  return static_cast<window_parts*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
}
// The button may be virtual, with no HWND of the system's behind it, so its user data goes through
// the vwin layer. The outer window and the drop-down are real windows and use the system call.
DBHandle owner(HWND w, bool child) {
  return static_cast<DBHandle>(child ? _uint_vwin_get_window_long(w, GWLP_USERDATA)
                                     : GetWindowLongPtrW(w, GWLP_USERDATA));
}
// Guards two moments: messages that come while CreateWindowExW still runs, when the user data is
// 0, and the time after a call into the toolkit that may have destroyed the component.
bool alive(DBHandle c) { return c != 0 && db_key_is_valid(c) != 0; }

// Finds the window the new outer window is made in: the parent component names a nursery for c,
// and slot 2 of that component's parts is the handle. Without a nursery, parts or handle, the
// application window serves.
HWND parent_window(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) == 0 && nursery != DB_HANDLE_ERROR && nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  return _uint_get_app_window();
}

bool is_editable(DBHandle c) { return get(c, UI_editable_Attr) != 0; }
int style_part(DBHandle c, const char* plain, const char* combo) {
  return _ui_style_part_by_name(is_editable(c) ? combo : plain);
}

// The order of the tests is the precedence. The open list outranks the pointer here, so with flags
// 1 and the list shown the main part is kSelected, while button_state() gives kHot for the same
// values.
int main_state(DBHandle c) {
  if (get(c, UI_sensitive_Attr) == 0) return kDisabled;
  if (get(c, UI_shown_Attr) != 0) return kSelected;
  if ((get(c, UI_display_flags_Attr) & 3) != 0) return kHot;
  if (get(c, UI_highlight_Attr) != 0) return kHover;
  return kNormal;
}
int button_state(DBHandle c) {
  if (get(c, UI_sensitive_Attr) == 0) return kDisabled;
  const int flags = get(c, UI_display_flags_Attr);
  // Bit 1 is the pointer over the button, bit 2 the press. Both give 3, drawn as kPressed. With
  // the press held but the pointer off, flags is 2, which matches neither test, and the look falls
  // to the shown and highlight attributes.
  if (flags == 3) return kPressed;
  if ((flags & 1) != 0) return kHot;
  if (get(c, UI_shown_Attr) != 0) return kSelected;
  return get(c, UI_highlight_Attr) != 0 ? kHover : kNormal;
}

// A combo box's image in its column left of the text, centred; whole is
// the component's rectangle in gc.
void draw_image(DBHandle c, ui_gc_t* gc, const int* whole) {
  // The image belongs to the editable form and needs a column of its own: a left position of 0 or
  // less leaves no room for it, and nothing is drawn.
  if (!is_editable(c) || get(c, UI_left_pos_Attr) <= 0) return;
  const std::string bitmap = narrow(c, UI_bitmap_Attr);
  if (bitmap.empty()) return;
  ui_image_ref_t ref = _ui_image_ref(bitmap.c_str());
  // The image's height is read after this call to centre it. In a component at y 10 and 24 high,
  // an image 16 high gets y = 10 + (24 - 16) / 2 = 14.
  if (_ui_image_resolve(&ref) != 0) return;
  ref.x = whole[0] + _ui_scale(1) + get(c, UI_left_decor_dim_Attr);
  ref.y = whole[1] + (whole[3] - ref.height) / 2;
  ref.gc = gc;
  _ui_image_draw(&ref, get(c, UI_sensitive_Attr) != 0 ? 0 : UI_DRAW_EMBOSS);
}

// The main part (or the button alone) over rect of gc, with the parent's
// background behind what the part leaves open; corner is the outer part's
// corner in gc.
void draw_face(DBHandle c, ui_gc_t* gc, bool button, const int* rect, const int* corner) {
  const int style = get(c, UI_style_id_Attr);
  const bool decorated = get(c, UI_decorated_Attr) != 0;
  const int main = style_part(c, "OptionMenu", "ComboBox");
  const int part = button ? button_part(c) : main;
  const int state = button ? button_state(c) : main_state(c);
  // The background has to come first, since the part is drawn over it. It is skipped when the part
  // is decorated and its flag is non-zero for this state, as nothing of the parent shows through
  // then.
  if (!decorated || _ui_style_part_flag(style, part, state) == 0)
    _ui_krn_parent_draw_background(c, rect, nullptr, corner, gc);
  // For the button the main part is left out, and the branch below returns before the image, so a
  // button repaint draws the button's part and no more.
  if (decorated && !button) _ui_style_draw_part(gc, style, main, main_state(c), rect, nullptr, nullptr);
  if (button) {
    _ui_style_draw_part(gc, style, part, state, rect, nullptr, nullptr);
    return;
  }
  // Built from the component's own size and corner, not from rect, which is the bounds of the
  // context being painted. The image's place thus does not depend on how that context is bounded.
  const int whole[4] = {corner[0], corner[1], get(c, UI_width_Attr), get(c, UI_height_Attr)};
  draw_image(c, gc, whole);
}

// Paints into the window's context through a buffer; origin is the outer
// window's corner in the context.
void paint(DBHandle c, HWND w, HDC dc, bool button, POINT origin) {
  // Two contexts are nested: target wraps the given dc, and gc is a buffer on top of it. The
  // buffer is closed first, while its target still exists, and target is closed even when the
  // buffer could not be opened.
  ui_gc_t target{};
  if (_ui_gr_open_dc_gc(w, dc, &target) != 0) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(w, &target, &gc) == 0) {
    ui_rect_t b{};
    _ui_gr_get_bounds(&gc, &b);
    const int rect[4] = {b.x, b.y, b.width, b.height};
    const int corner[2] = {origin.x, origin.y};
    draw_face(c, &gc, button, rect, corner);
    _ui_gr_close_gc(&gc);
  }
  _ui_gr_close_gc(&target);
}

void paint_drop(DBHandle c, HWND w, HDC dc) {
  // Draws straight into the context, without the buffer paint() uses. The part has no states of
  // its own here: it is drawn as kNormal whatever the menu's state.
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) != 0) return;
  RECT r{};
  GetClientRect(w, &r);
  const int rect[4] = {0, 0, r.right, r.bottom};
  _ui_style_draw_part(&gc, get(c, UI_style_id_Attr),
                      style_part(c, "OptionMenuDropDown", "ComboBoxDropDown"), kNormal, rect, nullptr, nullptr);
  _ui_gr_close_gc(&gc);
}

// The choice list leaves its highlight with the focus: the browse policy
// kept its one item selected.
void unfocus_choice(DBHandle c) {
  const DBHandle choice = sub(c, kChoice);
  if (choice == DB_HANDLE_ERROR) return;
  // The policy has to change before the names are cleared: under the browse policy the list would
  // hold on to its one selected item.
  _ui_krn_class_modify(choice, UI_selection_policy_Attr, 1, 0);
  _ui_krn_class_modify(choice, UI_selected_names_Attr, 0, nullptr, 0);
}

// The window focus on the component is the toolkit focus of its choice
// list, which tells the focus machinery and takes the highlight.
void focus_choice(DBHandle c) {
  // Taking the focus can run code that destroys the component, so it is tested again before the
  // redraw. A menu without a choice list is just redrawn.
  if (const DBHandle choice = sub(c, kChoice); choice != DB_HANDLE_ERROR) _ui_focus_in(choice);
  if (alive(c)) redraw(c);
}

// A key the closed menu does not use: Tab moves the focus on (a person
// leaves the menu by it), any other key goes to the dialog's key dispatch
// (the message's with windows, the view's without).
void pass_key(DBHandle c, int k, const MSG* m) {
  if (ui_key_id(static_cast<ui_keycode_t>(k)) == UI_KEY_ID_TAB) {
    _ui_focus_key(c, k);
  } else if (m != nullptr) {
    _ui_key_translate(c, m);
  } else {
    _ui_key_predispatch(c, static_cast<ui_keycode_t>(k));
  }
}

void set_flags(DBHandle c, int flags) {
  // Pointer moves come through here one after another, and the early return keeps them from
  // repainting a button whose look has not changed. An insensitive menu stores the flags but needs
  // no redraw, because both state functions answer kDisabled before they look at them.
  if (get(c, UI_display_flags_Attr) == flags) return;
  put(c, UI_display_flags_Attr, flags);
  if (get(c, UI_sensitive_Attr) != 0) redraw(c);
}

int key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w, m.message = message, m.wParam = wparam, m.lParam = lparam;
  return static_cast<int>(_ui_key_from_msg(&m));
}

// The virtual child layer sees the message first, because a virtual button has no window of its
// own and gets its input and painting through this one. What it handles must not be handled a
// second time here.
LRESULT outer_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle c = owner(w, false);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT:
      // With PRF_CHECKVISIBLE the sender asks for a drawing only of a visible window, so a hidden
      // one answers without painting.
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      paint(c, w, reinterpret_cast<HDC>(wparam), false, POINT{0, 0});
      return 0;
    // Claims the erasing as done. The painting covers the background itself, and an erase before
    // it would flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_SETFOCUS:
      focus_choice(c);
      return 0;
    case WM_KILLFOCUS:
      // While the list is open its selection has to stay, so the highlight is taken away only when
      // the focus leaves a closed menu. The redraw is needed either way.
      if (get(c, UI_shown_Attr) == 0) unfocus_choice(c);
      redraw(c);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      // A key the menu does not use goes on to the dialog (Escape to its
      // Cancel, accelerators, mnemonics), as from any other control.
      const MSG m{w, message, wparam, lparam, 0, {}};
      const int k = key_of(w, message, wparam, lparam);
      // key() returns 0 for a key the menu has no use for. It can also destroy the component,
      // hence the second test before c is used again. Used or not, the key then goes on to
      // DefWindowProcW.
      if (key(c, k) == 0 && alive(c)) pass_key(c, k, &m);
      break;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

// The button's hover and press bits from the one tracker of button-like
// windows, after the message.
int button_bits(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The tracker may answer with a negative value, which would read as a pattern of set bits. It
  // counts as neither hover nor press.
  return std::max(0, _uint_track_hover_press(w, message, wparam, lparam));
}

LRESULT button_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = owner(w, true);
  if (!alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  // Read before the switch because WM_LBUTTONUP gives the capture back, and its first step depends
  // on who held it when the message came.
  const bool captured = _uint_vwin_has_capture(w) != FALSE;
  switch (message) {
    case WM_PAINT: return _uint_vwin_paint_by_print(w);
    case WM_PRINTCLIENT: {
      window_parts* p = parts_of(c);
      paint(c, w, reinterpret_cast<HDC>(wparam), true,
            POINT{p != nullptr ? p->place.left : 0, p != nullptr ? p->place.top : 0});
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    case WM_MOUSEMOVE: {
      // The coordinates are signed: with the capture held the pointer can be left of or above the
      // button. A low word of 0xFFFB is -5, and without the cast to short it would be 65531.
      const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
      set_flags(c, button_bits(w, message, wparam, lparam));
      if ((get(c, UI_display_flags_Attr) & UI_TRACK_PRESSED) == 0) uit()._ui_help_event(c, 3);
      // Dragging from the button into the open list ends the press there.
      window_parts* p = parts_of(c);
      if (captured && (wparam & MK_LBUTTON) != 0 && get(c, UI_shown_Attr) != 0 && p != nullptr &&
          p->drop != nullptr) {
        // The button and the drop-down are different windows, so the point is compared in screen
        // coordinates. The right and bottom edges of the rectangle are outside it.
        POINT pt{x, y};
        _uint_vwin_client_to_screen(w, &pt);
        RECT d{};
        GetWindowRect(p->drop, &d);
        if (pt.x >= d.left && pt.x < d.right && pt.y >= d.top && pt.y < d.bottom) {
          put(c, UI_highlight_Attr, 0);
          set_flags(c, 0);
          // The button lets go before the drop-down takes the pointer. From then on drop_proc()
          // hears the moves, and the later button release no longer reaches the WM_LBUTTONUP
          // branch as a captured one, so release() is not called from there.
          _uint_vwin_release_capture();
          platform()->grab(c, true);
        }
      }
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // The help machinery hears of the press before the sensitivity test, so a press on a
      // disabled menu counts for it too.
      uit()._ui_help_event(c, 4);
      if (get(c, UI_sensitive_Attr) == 0) return 0;
      // Sent to the outer window, which passes the focus to the choice list by focus_choice().
      // With the list already open the press closes or toggles the menu through press(), and the
      // focus stays where it is.
      if (window_parts* p = parts_of(c); p != nullptr && get(c, UI_shown_Attr) == 0) SetFocus(p->outer);
      // Taken before the press is tracked and acted on, so that a release off the button still
      // comes here and ends the press.
      _uint_vwin_set_capture(w);
      set_flags(c, button_bits(w, message, wparam, lparam));
      press(c);
      return 0;
    case WM_LBUTTONUP:
      // Without the capture the press did not begin here, or it was handed to the open list by a
      // drag. The release is then not the button's to act on.
      if (!captured) return 0;
      _uint_vwin_release_capture();
      set_flags(c, button_bits(w, message, wparam, lparam));
      put(c, UI_highlight_Attr, 0);
      release(c, true);
      return 0;
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: uit()._ui_help_event(c, 4); return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE: {
      set_flags(c, button_bits(w, message, wparam, lparam));
      uit()._ui_help_event(c, message == UINT_VWIN_ENTER ? 1 : 2);
      return 0;
    }
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

// A press outside the list's items closes the drop-down and puts the
// selection back (or asks the application to open it).
void press_outside(DBHandle c) {
  if (get(c, UI_in_callback_Attr) != 0) {
    // Cleared before the action runs, so that a further press during the action takes the closing
    // path below unless the attribute has been set again.
    put(c, UI_in_callback_Attr, 0);
    _ui_krn_do_action(c, UI_Open_Action);
    return;
  }
  show_drop_down(c, 0, false);
  restore_selection(c);
}

// While the list is open this window holds the mouse capture, so presses and moves anywhere on the
// screen can arrive here in its client coordinates. Each is judged by position: over a list item
// it is passed on, elsewhere a press closes the menu.
LRESULT drop_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle c = owner(w, false);
  if (!alive(c)) return DefWindowProcW(w, message, wparam, lparam);
  const bool captured = GetCapture() == w;
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  switch (message) {
    case WM_PAINT: return ctnr::paint_by_print(w);
    case WM_PRINTCLIENT:
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      paint_drop(c, w, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SETCURSOR:
      ctnr::show_cursor(c);
      return 1;
    // The system asks for modal states to end, for instance when a window is disabled. An open
    // list that holds the pointer closes as it would for a press outside.
    case WM_CANCELMODE:
      if (captured) press_outside(c);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      RECT r{};
      GetClientRect(w, &r);
      const bool inside = x >= 0 && y >= 0 && x < r.right && y < r.bottom;
      HWND child = inside ? _uint_vwin_child_from_point(w, x, y, 0) : nullptr;
      // A miss, the drop-down's own border and the middle button over an item have the same
      // effect: the menu closes.
      if (child == nullptr || child == w || message == WM_MBUTTONDOWN) {
        press_outside(c);
        return 0;
      }
      // A press on the list goes to it, which takes the pointer itself.
      ReleaseCapture();
      // The child may be virtual and has its own origin, so the point goes from the drop-down to
      // the screen and from there to the child. With the drop-down at (200, 300) and the child at
      // (2, 2) inside it, a press at (10, 12) reaches the child as (8, 10).
      POINT pt{x, y};
      ClientToScreen(w, &pt);
      _uint_vwin_screen_to_client(child, &pt);
      _uint_vwin_send_message(child, message, wparam, MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_MOUSEMOVE: {
      // The list's items hear the pointer as if it had no capture: the
      // entered child is told of the crossings and the moves, and with the
      // button held it is pressed, so that dragging chooses.
      RECT r{};
      GetClientRect(w, &r);
      const bool inside = x >= 0 && y >= 0 && x < r.right && y < r.bottom;
      HWND child = inside ? _uint_vwin_child_from_point(w, x, y, 0) : nullptr;
      if (child == w) child = nullptr;
      window_parts* p = parts_of(c);
      // The parts hold the entered child between messages, so without them the crossings cannot be
      // told.
      if (p == nullptr) return 0;
      // Sent, they would come back here: the drop-down holds the capture.
      if (child != p->entered) {
        if (p->entered != nullptr) {
          // -1 stands for no item. It is set before the leave is delivered, so the child's handler
          // already finds the old item forgotten.
          put(c, UI_last_entered_item_id_Attr, -1);
          _uint_vwin_call_proc(p->entered, UINT_VWIN_LEAVE, 0, 0);
        }
        p->entered = child;
        if (child != nullptr) _uint_vwin_call_proc(child, UINT_VWIN_ENTER, 0, 0);
      }
      // The enter and leave handlers can destroy the component, so it is tested again before the
      // move is passed on, and once more below before the press.
      if (child == nullptr || !alive(c)) return 0;
      POINT pt{x, y};
      ClientToScreen(w, &pt);
      _uint_vwin_screen_to_client(child, &pt);
      _uint_vwin_call_proc(child, WM_MOUSEMOVE, wparam, MAKELPARAM(pt.x, pt.y));
      if ((wparam & MK_LBUTTON) != 0 && alive(c) && get(c, UI_shown_Attr) != 0)
        _uint_vwin_send_message(child, WM_LBUTTONDOWN, wparam, MAKELPARAM(pt.x, pt.y));
      return 0;
    }
    case WM_RBUTTONDOWN: return 0;
    case WM_CAPTURECHANGED: {
      const auto to = reinterpret_cast<HWND>(lparam);
      window_parts* p = parts_of(c);
      // Only a real change of hands closes the menu. A plain release has a null window here, which
      // is what ReleaseCapture() gives, and a move to the button, the drop-down's children or the
      // outer window's children is part of normal use. The capture going to some other window
      // closes the list.
      if (to == nullptr || p == nullptr || to == p->button) break;
      if (to == w || IsChild(w, to) != FALSE || to == p->outer || IsChild(p->outer, to) != FALSE) break;
      if (get(c, UI_shown_Attr) != 0) press_outside(c);
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

ATOM register_class() {
  return ctnr::register_class(&g_atom, u"OptionMenu", outer_proc, {button_proc, drop_proc}, COLOR_BTNFACE,
                              "_uint_option_register", "%s - failed to register OptionMenu class");
}

// Makes the outer window empty and hidden, with the button in it already marked visible so that it
// appears along with the outer one. Sizes come later through set_geometry(). On failure it returns
// -1, with the outer window destroyed if it had been made.
int create(DBHandle /*parent*/, DBHandle c) {
  static const char* const fn = "_uint_option_create";
  const char* name = db_key_name(c) != nullptr ? db_key_name(c) : "";
  const ATOM atom = register_class();
  HWND outer = atom != 0 ? CreateWindowExW(0, MAKEINTATOM(atom), nullptr,
                                           WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                           parent_window(c), nullptr, _uint_get_instance(), nullptr)
                         : nullptr;
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", fn, name);
    return -1;
  }
  // Set after the window exists, so messages sent during creation find owner 0 and take the
  // default path.
  SetWindowLongPtrW(outer, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  HWND button = _uint_vwin_create_window(MAKEINTATOM(atom), nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, outer,
                                         nullptr, _uint_get_instance(), nullptr);
  if (button == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create button window: %s", fn, name);
    DestroyWindow(outer);
    return -1;
  }
  _uint_vwin_set_window_long(button, GWLP_USERDATA, static_cast<LONG_PTR>(c));
  // Both windows are made from the one class, whose procedure is outer_proc(), so the button has
  // to be given its own.
  _uint_vwin_set_window_long(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(button_proc));
  auto* p = static_cast<window_parts*>(getmem(sizeof(window_parts)));
  *p = window_parts{outer, button, outer, nullptr, RECT{}, nullptr};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

int modified(DBHandle c, int attribute) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  if (attribute == UI_visible_Attr) ShowWindow(p->outer, get(c, UI_visible_Attr) != 0 ? SW_SHOW : SW_HIDE);
  return 0;
}

void drop_window_gone(window_parts* p) {
  // The entered child lives inside the drop-down and goes with it, so the handle must not outlive
  // the window.
  p->entered = nullptr;
  if (p->drop == nullptr) return;
  SetWindowLongPtrW(p->drop, GWL_EXSTYLE, GetWindowLongPtrW(p->drop, GWL_EXSTYLE) & ~WS_EX_LAYERED);
  DestroyWindow(p->drop);
  p->drop = nullptr;
}

int destroy(DBHandle c) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return 0;
  // The drop-down is owned by the application window, not by the outer one, and would survive the
  // outer window's destruction. It therefore goes separately, and first.
  drop_window_gone(p);
  DestroyWindow(p->outer);
  ctnr::drop_parts(c, p);
  return 0;
}

// Each rectangle is x, y, width, height, and a null one leaves its part as it is. The outer one is
// relative to the parent window, the button's to the outer window, and the drop-down's is in
// screen coordinates, as it is a pop-up.
int set_geometry(DBHandle c, const int* outer, const int* button, const int* drop) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return -1;
  if (outer != nullptr) {
    // A component without area is hidden even when its visible attribute is set, so a size of 120
    // by 0 gives SWP_HIDEWINDOW.
    const bool shown = get(c, UI_visible_Attr) != 0 && outer[2] > 0 && outer[3] > 0;
    _uint_set_window_pos(p->outer, nullptr, outer[0], outer[1], outer[2], outer[3],
                         SWP_NOACTIVATE | SWP_NOZORDER | (shown ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
    InvalidateRect(p->outer, nullptr, FALSE);
    if (shown) _ui_krn_child_notify(c, nullptr);
  }
  if (button != nullptr) {
    // A RECT holds edges, not sizes: a button at 100, 2 of 18 by 20 is kept as left 100, top 2,
    // right 118, bottom 22.
    p->place = RECT{button[0], button[1], button[0] + button[2], button[1] + button[3]};
    _uint_vwin_set_window_pos(p->button, nullptr, button[0], button[1], button[2], button[3],
                              SWP_NOACTIVATE | SWP_NOZORDER);
    _uint_vwin_invalidate_rect(p->button, nullptr, FALSE);
  }
  if (drop != nullptr) {
    if (p->drop == nullptr) {
      // A pop-up, so that the outer window does not clip it. It starts hidden and empty: this call
      // only makes and places it, and show() brings it up once the list has been made inside.
      p->drop = CreateWindowExW(0, MAKEINTATOM(register_class()), nullptr, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0, 0,
                                _uint_get_app_window(), nullptr, _uint_get_instance(), nullptr);
      if (p->drop == nullptr) return -1;
      plat::DesktopHints hints;
      hints.role = plat::DesktopRole::DropDown;
      plat::set_desktop_hints(p->drop, hints);
      SetWindowLongPtrW(p->drop, GWLP_USERDATA, static_cast<LONG_PTR>(c));
      // The class gives it outer_proc(), so its own procedure has to be put in place, after the
      // user data that procedure looks up.
      _uint_set_window_proc(p->drop, drop_proc);
    }
    SetWindowPos(p->drop, nullptr, drop[0], drop[1], drop[2], drop[3], SWP_NOACTIVATE | SWP_NOZORDER);
    // The list is made in the drop-down, the other parts in the outer window.
    p->nursery = p->drop;
  }
  return 0;
}

int refresh(DBHandle c, int flags) {
  if (window_parts* p = parts_of(c); p != nullptr && flags == 2) InvalidateRect(p->outer, nullptr, FALSE);
  return 0;
}

// Expects set_geometry() to have made the drop-down: opening without one fails with -1, while
// closing without one is no error and returns 0. Closing destroys the window, so the next opening
// starts with set_geometry() again.
int show(DBHandle c, bool on, bool animate) {
  window_parts* p = parts_of(c);
  if (p == nullptr) return -1;
  // By now the list has been made, so later sub-components belong in the outer window again,
  // whether the menu opens or closes.
  p->nursery = p->outer;
  if (p->drop == nullptr) return on ? -1 : 0;
  if (!on) {
    ShowWindow(p->drop, SW_HIDE);
    drop_window_gone(p);
    return 0;
  }
  HWND top = GetAncestor(p->outer, GA_ROOT);
  HWND foreground = GetForegroundWindow();
  // The list goes topmost unless another process has the foreground. With the foreground in this
  // thread, or in another thread of the process that owns the menu's root window, it is
  // HWND_TOPMOST; with another program in front it is HWND_NOTOPMOST, so the list does not cover
  // that program.
  HWND after = HWND_TOPMOST;
  if (foreground != nullptr && GetWindowThreadProcessId(foreground, nullptr) != GetCurrentThreadId()) {
    const bool same = top != nullptr && GetWindowThreadProcessId(top, nullptr) ==
                                            GetWindowThreadProcessId(foreground, nullptr);
    after = same ? HWND_TOPMOST : HWND_NOTOPMOST;
  }
  SetWindowPos(p->drop, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Stays FALSE if the query fails, and the list then appears at once.
  BOOL slide = FALSE;
  SystemParametersInfoW(SPI_GETCOMBOBOXANIMATION, 0, &slide, 0);
  if (animate && _ui_is_replaying() == 0 && slide != FALSE) {
    ctnr::show_cursor(c);
    RECT component{}, list{};
    GetWindowRect(p->outer, &component);
    GetWindowRect(p->drop, &list);
    // A list below the component slides down, one above it slides up. With the component's top at
    // 300, a list from 324 to 424 gives 300 < 424 and slides down; one from 200 to 300 gives 300 <
    // 300, which is false, and slides up.
    const DWORD direction = component.top < list.bottom ? AW_VER_POSITIVE : AW_VER_NEGATIVE;
    // AnimateWindow leaves the window shown when it succeeds. If it fails, the plain show below is
    // needed, and it does not activate the window, so the focus and the active window stay as they
    // are.
    if (AnimateWindow(p->drop, kSlideTime, AW_SLIDE | direction) != FALSE) return 0;
  }
  ShowWindow(p->drop, SW_SHOWNA);
  return 0;
}

int grab(DBHandle c, bool on) {
  window_parts* p = parts_of(c);
  if (p == nullptr || p->drop == nullptr) return -1;
  if (!on) {
    // The capture may have passed to the list or another window by now, and that one's must not be
    // taken away.
    if (GetCapture() == p->drop) ReleaseCapture();
    return 0;
  }
  // Without an input field the keys have to reach outer_proc(), so the focus goes to the outer
  // window. An editable menu leaves the focus where it is, so that typing can go on.
  if (get(c, UI_editable_Attr) == 0 && _ui_use_capture() != 0) SetFocus(p->outer);
  _uint_set_capture(p->drop);
  ctnr::show_cursor(c);
  return 0;
}

int focus(DBHandle c) {
  if (window_parts* p = parts_of(c); p != nullptr) SetFocus(p->outer);
  return 0;
}

// The entries are matched by position, so they must follow the order of the members of ops, as
// must those of kViews.
const ops kWindows = {create, modified, destroy, set_geometry, refresh, show, grab, focus};

}  // namespace

// ---- The windowless display mode -------------------------------------------------------------

namespace {

// _ClassParts in the windowless mode: the outer view, the button view, the
// view the sub-components are made in, the drop-down view (hosted by its
// own window object while open).
struct view_parts {
  ui_view_t* outer;
  ui_view_t* button;
  // Must stay the third pointer, for the same reason as in window_parts: view_nursery() reads slot
  // 2 of the parts as a view.
  ui_view_t* nursery;
  ui_view_t* drop;
};

view_parts* view_parts_of(DBHandle c) {
  return static_cast<view_parts*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
}
DBHandle view_owner(ui_view_t* v) { return v->base.component; }

// Unlike parent_window() this has no fallback. A null result makes view_create() fail.
ui_view_t* view_nursery(DBHandle c) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(_ui_krn_get_parent(c), c, &nursery) != 0 || nursery == DB_HANDLE_ERROR || nursery == 0)
    return nullptr;
  auto** p = static_cast<ui_view_t**>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
  return p != nullptr ? p[2] : nullptr;
}

void view_draw(ui_view_t* v, ui_gc_t* target, bool button) {
  const DBHandle c = view_owner(v);
  if (!alive(c)) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  // The corner is the outer view's, so the button's offset in it is taken off. For a button at
  // 100, 2 and bounds starting at 0, 0 the corner is -100, -2, and the parent's background lines
  // up behind the button.
  const int corner[2] = {b.x - (button ? v->base.x : 0), b.y - (button ? v->base.y : 0)};
  draw_face(c, &gc, button, rect, corner);
  _ui_gr_close_gc(&gc);
}
void outer_paint(ui_view_t* v, ui_gc_t* gc) { view_draw(v, gc, false); }
void button_paint(ui_view_t* v, ui_gc_t* gc) { view_draw(v, gc, true); }
void drop_paint(ui_view_t* v, ui_gc_t* target) {
  const DBHandle c = view_owner(v);
  if (!alive(c)) return;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t b{};
  _ui_gr_get_bounds(&gc, &b);
  const int rect[4] = {b.x, b.y, b.width, b.height};
  _ui_style_draw_part(&gc, get(c, UI_style_id_Attr), style_part(c, "OptionMenuDropDown", "ComboBoxDropDown"),
                      kNormal, rect, nullptr, nullptr);
  _ui_gr_close_gc(&gc);
}

void outer_focus_in(ui_view_t* v, ui_winobj_event_t*) { focus_choice(view_owner(v)); }
void outer_focus_out(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = view_owner(v);
  if (get(c, UI_shown_Attr) == 0) unfocus_choice(c);
  redraw(c);
}
void outer_key(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (key(c, e->key) == 0 && alive(c)) pass_key(c, e->key, nullptr);
}

void button_cross(ui_view_t* v, bool enter) {
  const DBHandle c = view_owner(v);
  // Crossing changes the hover bit and keeps the press bit: leaving a pressed button turns 3 into
  // 2, and coming back makes it 3 again.
  set_flags(c, (enter ? 1 : 0) | (get(c, UI_display_flags_Attr) & 2));
  uit()._ui_help_event(c, enter ? 1 : 2);
}
void button_enter(ui_view_t* v, ui_winobj_event_t*) { button_cross(v, true); }
void button_exit(ui_view_t* v, ui_winobj_event_t*) { button_cross(v, false); }
void button_move(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = view_owner(v);
  if ((get(c, UI_display_flags_Attr) & 2) == 0) uit()._ui_help_event(c, 3);
}
void button_down(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = view_owner(v);
  uit()._ui_help_event(c, 4);
  if (get(c, UI_sensitive_Attr) == 0) return;
  // The grab brings the release back to this view even when the pointer has left it. button_up()
  // relies on that and ignores a release when the view has no grab.
  _ui_view_set_grab(v, 1);
  set_flags(c, 3);
  press(c);
}
void button_up(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = view_owner(v);
  if (_ui_view_get_grab() != v) return;
  _ui_view_set_grab(v, 0);
  set_flags(c, 1);
  put(c, UI_highlight_Attr, 0);
  release(c, true);
}
void button_other(ui_view_t* v, ui_winobj_event_t*) { uit()._ui_help_event(view_owner(v), 4); }

// A press on the drop-down: on a list item it goes to the list, anywhere
// else it closes.
void drop_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  int x = e->x, y = e->y;
  // The event's point is relative to the window object it was aimed at, which need not be the
  // drop-down's own, so it is mapped to the host before the hit test.
  if (v->host != nullptr) _ui_winobj_map_points(v->host, e->target, &x, &y);
  const bool inside = x >= 0 && y >= 0 && x < v->base.width && y < v->base.height;
  ui_view_t* hit = inside ? _ui_view_at_point(v, x, y) : nullptr;
  if (hit == nullptr || hit == v) {
    press_outside(c);
    return;
  }
  // Straight to the item's view: the view tree would hand a press begun
  // here back to the drop-down.
  _ui_view_set_grab(v, 0);
  // The copy keeps the event's type, so the item gets a left or a middle press as it came. The
  // point and target are now the host's. A middle press over an item is thus passed on, where
  // drop_proc() closes the menu for it.
  ui_winobj_event_t moved = *e;
  moved.x = x;
  moved.y = y;
  moved.target = v->host;
  _ui_view_call_method(hit, &moved);
}
// The item view under the pointer, in the drop-down view's extra word.
ui_view_t*& entered_view(ui_view_t* drop) {
  // The word lies just past the view structure, so this is valid only for the view that
  // view_set_geometry() makes with the extra size. Used on the outer or button view it would reach
  // beyond their memory.
  return *reinterpret_cast<ui_view_t**>(reinterpret_cast<char*>(drop) + sizeof(ui_view_t));
}

// The drop-down holds the grab: the list's views hear the pointer as if it
// had none. The entered one is told of the crossings and the moves, and
// while dragging it is pressed, so that dragging chooses.
void drop_track(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (!alive(c)) return;
  int x = e->x, y = e->y;
  if (v->host != nullptr) _ui_winobj_map_points(v->host, e->target, &x, &y);
  const bool inside = x >= 0 && y >= 0 && x < v->base.width && y < v->base.height;
  ui_view_t* hit = inside ? _ui_view_at_point(v, x, y) : nullptr;
  if (hit == v) hit = nullptr;
  ui_winobj_event_t moved = *e;
  moved.x = x;
  moved.y = y;
  moved.target = v->host;
  // A reference into the view's own memory, so the assignment below is what the next move and the
  // release will find.
  ui_view_t*& entered = entered_view(v);
  if (hit != entered) {
    if (entered != nullptr) {
      put(c, UI_last_entered_item_id_Attr, -1);
      moved.type = UI_WINOBJ_EXIT;
      _ui_view_call_method(entered, &moved);
    }
    // Stored before the enter is delivered, so that a nested event already sees the new item as
    // the entered one.
    entered = hit;
    if (hit != nullptr && alive(c)) {
      moved.type = UI_WINOBJ_ENTER;
      _ui_view_call_method(hit, &moved);
    }
  }
  if (hit == nullptr || !alive(c)) return;
  moved.type = UI_WINOBJ_MOVE;
  _ui_view_call_method(hit, &moved);
  // A plain move ends here. In a drag the item also gets a press, unless the moves just delivered
  // have destroyed the component or closed the list.
  if (e->type != UI_WINOBJ_LEFT_DRAG || !alive(c) || get(c, UI_shown_Attr) == 0) return;
  moved.type = UI_WINOBJ_LEFT_DOWN;
  _ui_view_call_method(hit, &moved);
}
// A release over an item, the press begun elsewhere: the item has it.
void drop_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = view_owner(v);
  if (!alive(c)) return;
  // Cleared even when the release is over no item, as the press is over in both cases.
  put(c, UI_highlight_Attr, 0);
  ui_view_t* entered = entered_view(v);
  if (entered == nullptr) return;
  ui_winobj_event_t moved = *e;
  if (v->host != nullptr) _ui_winobj_map_points(v->host, e->target, &moved.x, &moved.y);
  moved.target = v->host;
  _ui_view_call_method(entered, &moved);
}
void drop_resign(ui_view_t* v, ui_winobj_event_t*) {
  const DBHandle c = view_owner(v);
  // The grab can pass from the drop-down to an item's view, and the list must stay open for that.
  // It closes only if nobody holds the grab after the loss.
  if (alive(c) && get(c, UI_shown_Attr) != 0 && _ui_view_get_grab() == nullptr) press_outside(c);
}

int view_create(DBHandle /*parent*/, DBHandle c) {
  ui_view_t* nursery = view_nursery(c);
  ui_view_methods om{};
  om.Paint = outer_paint;
  om.FocusIn = outer_focus_in;
  om.FocusOut = outer_focus_out;
  om.KeyDown = outer_key;
  ui_view_t* outer = nursery != nullptr ? _ui_view_create(sizeof(ui_view_t), &om) : nullptr;
  const char* name = db_key_name(c) != nullptr ? db_key_name(c) : "";
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create outer window: %s", "_uint_option_create", name);
    return -1;
  }
  // Set before the view joins the tree, because the handlers find the component through it.
  outer->base.component = c;
  _ui_view_insert(nursery, outer, 0, nullptr);
  ui_view_methods bm{};
  bm.Paint = button_paint;
  bm.Enter = button_enter;
  bm.Exit = button_exit;
  bm.Move = button_move;
  bm.LeftDown = button_down;
  bm.LeftUp = button_up;
  bm.MiddleDown = button_other;
  bm.RightDown = button_other;
  ui_view_t* button = _ui_view_create(sizeof(ui_view_t), &bm);
  button->base.component = c;
  _ui_view_insert(outer, button, 0, nullptr);
  // For the view and window object calls here 0 shows and 1 hides, the reverse of what a boolean
  // would suggest.
  _ui_view_show(button, 0);
  auto* p = static_cast<view_parts*>(getmem(sizeof(view_parts)));
  *p = view_parts{outer, button, outer, nullptr};
  _ui_attr_modify_value(c, UI_class_parts_Attr, static_cast<void*>(p));
  return 0;
}

int view_modified(DBHandle c, int attribute) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  if (attribute == UI_visible_Attr) _ui_view_show(p->outer, get(c, UI_visible_Attr) != 0 ? 0 : 1);
  // The cursor depends on both attributes: an insensitive menu gets none of its own, whatever the
  // cursor attribute holds.
  if (attribute == UI_sensitive_Attr || attribute == UI_cursor_Attr)
    _ui_view_set_cursor(p->outer, get(c, UI_sensitive_Attr) != 0
                                      ? static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_cursor_Attr))
                                      : nullptr);
  return 0;
}

void view_drop_gone(view_parts* p) {
  if (p->drop == nullptr) return;
  // The order matters: the grab is dropped while the view still exists, then the view is parted
  // from its window object, and only then do the window object and the view go. Destroying the
  // host first would leave the view attached to a dead one.
  if (_ui_view_get_grab() == p->drop) _ui_view_set_grab(p->drop, 0);
  if (ui_winobj_t* o = p->drop->host; o != nullptr) {
    _ui_view_set_host(p->drop, nullptr);
    _ui_winobj_destroy(&o);
  }
  _ui_view_destroy(&p->drop);
}

int view_destroy(DBHandle c) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return 0;
  // The drop-down hangs on its own window object, not under the outer view, so it has to be taken
  // down separately. The button goes before the outer view that contains it.
  view_drop_gone(p);
  _ui_view_destroy(&p->button);
  _ui_view_destroy(&p->outer);
  ctnr::drop_parts(c, p);
  return 0;
}

int view_set_geometry(DBHandle c, const int* outer, const int* button, const int* drop) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return -1;
  if (outer != nullptr) {
    ctnr::place_view(p->outer, outer);
    _ui_view_show(p->outer, get(c, UI_visible_Attr) != 0 && outer[2] > 0 && outer[3] > 0 ? 0 : 1);
    _ui_krn_child_notify(c, nullptr);
  }
  if (button != nullptr) ctnr::place_view(p->button, button);
  if (drop != nullptr) {
    if (p->drop == nullptr) {
      // The window object comes first, so that a failure returns before a drop-down view exists
      // and p->drop stays null.
      ui_winobj_t* o = _ui_winobj_create(sizeof(ui_winobj_t), nullptr, 0, nullptr);
      if (o == nullptr) return -1;
      ui_view_methods dm{};
      dm.Paint = drop_paint;
      dm.LeftDown = drop_down;
      dm.MiddleDown = drop_down;
      dm.Move = drop_track;
      dm.LeftDrag = drop_track;
      dm.LeftUp = drop_up;
      dm.ResignGrab = drop_resign;
      // One extra word for the entered item.
      p->drop = _ui_view_create(sizeof(ui_view_t) + sizeof(intptr_t), &dm);
      p->drop->base.component = c;
      _ui_view_show(p->drop, 0);
      _ui_view_set_host(p->drop, o);
      _ui_view_set_cursor(p->drop, static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_cursor_Attr)));
    }
    _ui_view_set_rect(p->drop, {drop[0], drop[1], drop[2], drop[3]});
    _ui_view_invalidate(p->drop, nullptr);
    p->nursery = p->drop;
  }
  return 0;
}

int view_show(DBHandle c, bool on, bool /*animate*/) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr) return -1;
  p->nursery = p->outer;
  if (p->drop == nullptr) return on ? -1 : 0;
  if (!on) {
    // Hidden before it is taken apart, so the window object is not seen in a half-destroyed state.
    if (p->drop->host != nullptr) _ui_winobj_show(p->drop->host, 1);
    view_drop_gone(p);
    return 0;
  }
  if (ui_winobj_t* o = p->drop->host; o != nullptr) {
    // The window object may have no system window yet, and then there is nothing to raise.
    if (o->window != nullptr)
      SetWindowPos(o->window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    _ui_winobj_show(o, 0);
  }
  return 0;
}

int view_refresh(DBHandle c, int flags) {
  if (view_parts* p = view_parts_of(c); p != nullptr && flags == 2) _ui_view_invalidate(p->outer, nullptr);
  return 0;
}

int view_grab(DBHandle c, bool on) {
  view_parts* p = view_parts_of(c);
  if (p == nullptr || p->drop == nullptr) return -1;
  if (!on) {
    if (_ui_view_get_grab() == p->drop) _ui_view_set_grab(p->drop, 0);
    return 0;
  }
  if (get(c, UI_editable_Attr) == 0 && _ui_use_capture() != 0) _ui_view_set_focus(p->outer);
  _ui_view_set_grab(p->drop, 1);
  return 0;
}

int view_focus(DBHandle c) {
  if (view_parts* p = view_parts_of(c); p != nullptr) _ui_view_set_focus(p->outer);
  return 0;
}

const ops kViews = {view_create, view_modified, view_destroy, view_set_geometry,
                    view_refresh, view_show, view_grab, view_focus};

}  // namespace

// Draws this component's share of a child's background. rect is the area wanted, and offset is the
// component's corner in gc, taken as 0, 0 when null.
int draw_background(DBHandle c, DBHandle /*child*/, const int* rect, void* excluded, const int* offset, void* gc) {
  if (get(c, UI_decorated_Attr) == 0) {
    // -1 draws nothing; 255 is the parent's to draw.
    const int colour = get(c, UI_background_color_Attr);
    if (colour == 255) return _ui_krn_parent_draw_background(c, rect, excluded, offset, gc);
    if (colour != -1) {
      _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), colour);
      _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, rect[0], rect[1], rect[2], rect[3]);
    }
    return 0;
  }
  const int style = get(c, UI_style_id_Attr), part = style_part(c, "OptionMenu", "ComboBox");
  // The part is laid out over the whole component and rect limits what is drawn of it. A child
  // thus gets the matching piece of the menu's face, not a small copy of the whole.
  const int area[4] = {offset != nullptr ? offset[0] : 0, offset != nullptr ? offset[1] : 0,
                       get(c, UI_width_Attr), get(c, UI_height_Attr)};
  return _ui_style_draw_part(gc, style, part, main_state(c), area, rect, excluded);
}

int draw_foreground(DBHandle c, void* gc, const void* area) {
  const auto* a = static_cast<const int*>(area);
  int text[4], list[4], button[4];
  // Computed for the size of the given area, not the component's current one, so the button fits
  // the drawing asked for. If the layout fails, nothing is drawn and the call still returns 0.
  if (layout(c, a[2], a[3], text, list, button, nullptr) != 0) return 0;
  const int style = get(c, UI_style_id_Attr);
  const int whole[4] = {a[0], a[1], a[2], a[3]};
  if (get(c, UI_decorated_Attr) != 0) {
    _ui_style_draw_part(gc, style, style_part(c, "OptionMenu", "ComboBox"), main_state(c), whole, nullptr, nullptr);
  } else if (const int colour = get(c, UI_background_color_Attr); colour != -1 && colour != 255) {
    _ui_gr_set_foreground(static_cast<ui_gc_t*>(gc), colour);
    _ui_gr_fill_rectangle(static_cast<ui_gc_t*>(gc), 0, a[0], a[1], a[2], a[3]);
  }
  draw_image(c, static_cast<ui_gc_t*>(gc), whole);
  if (button[2] > 0 && button[3] > 0) {
    // The layout is relative to the component: in an area at 50, 40 a button at 100, 2 is drawn at
    // 150, 42. A button without width or height is skipped.
    const int at[4] = {a[0] + button[0], a[1] + button[1], button[2], button[3]};
    _ui_style_draw_part(gc, style, button_part(c), button_state(c), at, nullptr, nullptr);
  }
  // Drawn after the face, which would cover them otherwise. A sub-component that does not exist or
  // is not visible is passed over, and the others take their place from their own x and y.
  for (int index : {kChoice, kInput}) {
    const DBHandle child = sub(c, index);
    if (child == DB_HANDLE_ERROR || get(child, UI_visible_Attr) == 0) continue;
    const int box[4] = {a[0] + get(child, UI_x_Attr), a[1] + get(child, UI_y_Attr), get(child, UI_width_Attr),
                        get(child, UI_height_Attr)};
    _ui_krn_draw_foreground(child, gc, box);
  }
  return 0;
}

void redraw(DBHandle c) {
  if (_ui_display_type() != 2) return;
  // The mode has to be settled before the parts are read, since one attribute holds either struct.
  // The outer part and the button are both marked because they are separate windows or views with
  // their own painting.
  if (_ui_sysdep_index() == 4) {
    if (view_parts* p = view_parts_of(c); p != nullptr) {
      _ui_view_invalidate(p->outer, nullptr);
      _ui_view_invalidate(p->button, nullptr);
    }
    return;
  }
  if (window_parts* p = parts_of(c); p != nullptr) {
    InvalidateRect(p->outer, nullptr, FALSE);
    _uint_vwin_invalidate_rect(p->button, nullptr, FALSE);
  }
}

// Null when the display type is not 2, so shared code has to test the result. button_proc() can
// use it untested, because its window exists only where kWindows is in use.
const ops* platform() {
  if (_ui_display_type() != 2) return nullptr;
  return _ui_sysdep_index() == 4 ? &kViews : &kWindows;
}

}  // namespace optm
