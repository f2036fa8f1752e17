// The CheckButton's Windows part: its window class and child window (real
// or virtual) or its windowless view, the pointer and keys turned into its
// actions, its hover and press state, and its painting.
#include "button_window.h"
#include "checkbutton_internal.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "pushbutton_internal.h"
#include "uicomponents/view_rows.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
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
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"

using comp::get;

namespace {

ATOM g_atom = 0;
comp::HoverBits& hover() {
  static comp::HoverBits h;
  return h;
}
int hover_of(HWND w) { return hover().of(w); }
void set_bit(HWND w, int bit, bool on) { hover().set(w, bit, on); }

bool alive(DBHandle c) { return db_key_is_valid(c) != 0; }
bool arm_bound(DBHandle c) { return _ui_krn_action_is_set(c, UI_Arm_Action) == 1; }
void notify(DBHandle c) { comp::after_press(c); }

using comp::key_of;

bool activation_key(DBHandle c, WPARAM vk) { return comp::activation_vk(c, vk); }

using comp::accelerator_kind;

void redraw(HWND w) { _uint_vwin_invalidate_rect(w, nullptr, FALSE); }

using comp::menu_highlight;

LRESULT uint_checkbtn_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (c == 0 || !alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const auto time = static_cast<int>(GetMessageTime());
  switch (message) {
    case WM_LBUTTONDOWN: {
      _ui_dnd_arm(c, nullptr);
      comp::focus_on_press(c);
      _uint_vwin_set_capture(w);
      set_bit(w, 2 | 1, true);
      redraw(w);
      checkbtn_action(c, UI_Arm_Action, time, static_cast<int>(key_of(w, message, wparam, lparam)));
      // With an Arm callback the value changed at the press: the press ends.
      if (alive(c) && arm_bound(c)) {
        _uint_vwin_release_capture();
        set_bit(w, 2, false);
        redraw(w);
      }
      notify(c);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (_uint_vwin_has_capture(w) == FALSE) return 0;
      _uint_vwin_release_capture();
      set_bit(w, 2, false);
      redraw(w);
      checkbtn_action(c, UI_Disarm_Action, time, 0);
      RECT r{};
      _uint_vwin_get_client_rect(w, &r);
      if (alive(c) && x >= r.left && x < r.right && y >= r.top && y < r.bottom)
        checkbtn_action(c, UI_Activate_Action, time, 0);
      notify(c);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!comp::track_pointer(c, w, &hover(), wparam, x, y)) uit()._ui_help_event(c, 3);
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) {
        checkbtn_action(c, UI_RButtonArm_Action, time, static_cast<int>(key_of(w, message, wparam, lparam)));
        if (alive(c)) uit()._ui_help_event(c, 4);
      }
      return 0;
    case WM_MBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) uit()._ui_help_event(c, 4);
      return 0;
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      const bool enter = message == UINT_POINTER_ENTER;
      set_bit(w, 1, enter);
      if (checkbtn_in_menu(c)) {
        menu_highlight(c, enter);
      } else {
        if (!enter) uit()._ui_help_event(c, 2);
        if (checkbtn_action(c, enter ? UI_Enter_Action : UI_Exit_Action, 0, 0) == 1 && alive(c)) redraw(w);
        if (enter && alive(c)) uit()._ui_help_event(c, 1);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (checkbtn_action(c, message == WM_SETFOCUS ? UI_FocusIn_Action : UI_FocusOut_Action, 0, 0) != 0 && alive(c))
        redraw(w);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      if (!activation_key(c, wparam)) {
        if (checkbtn_action(c, UI_Key_Action, static_cast<int>(key), 0) == 0 && alive(c)) _ui_key_translate(c, &m);
        return 0;
      }
      comp::press_by_key(c, w, &hover(), key, lparam, &m);
      return 0;
    }
    case WM_KEYUP: {
      if (comp::release_by_key(c, w, &hover(), activation_key(c, wparam), key_of(w, message, wparam, lparam)))
        checkbtn_action(c, UI_Activate_Action, time, 0);
      return 0;
    }
    case WM_SYSCHAR:
      if (comp::mnemonic_syschar(w, wparam, lparam)) return 0;
      break;
    case WM_PAINT: return comp::paint_animated(c, w);
    case WM_PRINTCLIENT:
      return comp::print_client(w, wparam, lparam, [&](ui_gc_t* gc) {
        checkbtn_draw(c, w, gc, _uint_vwin_has_focus(w) != FALSE ? 2 : 0, hover_of(w));
      });
    case WM_ERASEBKGND: return comp::erase_background(c, w, wparam);
    case WM_SETCURSOR: comp::show_cursor(c); return 1;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

int uint_checkbtn_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = comp::register_class(&g_atom, u"CheckButton", uint_checkbtn_wnd_proc, 15,
                                         "_uint_checkbtn_register",
                                         "%s - failed to register CheckButton class_uint_checkbtn_register");
  if (comp::create_child(c, atom, WS_CHILD | WS_CLIPSIBLINGS, u"") == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create checkbutton control: %s", "_uint_checkbtn_create",
                  name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

// Attributes that show in the picture: the caption's, the value and its
// indicators.
bool changes_look(int id) {
  switch (id) {
    case UI_set_Attr:
    case UI_selected_image_Attr:
    case UI_unselected_image_Attr:
    case UI_dont_care_image_Attr:
    case UI_mixed_value_Attr:
    case UI_bold_shadow_Attr: return true;
    default: return comp::changes_label_look(id);
  }
}

int uint_checkbtn_modified(DBHandle c, int id) { return comp::button_window_modified(c, id, changes_look(id)); }

int uint_checkbtn_destroy(DBHandle c) { return comp::destroy_button_window(c, &hover()); }

const checkbtn_ops kWin32 = {uint_checkbtn_create, uint_checkbtn_modified, uint_checkbtn_destroy,
                             comp::set_button_window_geometry};

// ---- Windowless views: the view's grab stands for the capture, its hover
// and pressed marks for the hover bits --------------------------------------

DBHandle button_of(ui_view_t* v) { return comp::owner_of(v); }

using comp::inside;
using comp::local_point;
using comp::set_mark;

void view_redraw(ui_view_t* v) { _ui_view_invalidate(v, nullptr); }

bool view_activation_key(DBHandle c, int key) { return comp::activation_key(c, key); }

void view_paint(ui_view_t* v, ui_gc_t* gc) {
  checkbtn_draw(button_of(v), nullptr, gc, _ui_view_get_focus() == v ? 2 : 0, v->state & 3);
}

void view_crossing(ui_view_t* v, bool enter) {
  const DBHandle c = button_of(v);
  if (checkbtn_in_menu(c)) {
    menu_highlight(c, enter);
    return;
  }
  if (!enter) uit()._ui_help_event(c, 2);
  if (checkbtn_action(c, enter ? UI_Enter_Action : UI_Exit_Action, 0, 0) == 1 && alive(c)) view_redraw(v);
  if (enter && alive(c)) uit()._ui_help_event(c, 1);
}
void view_enter(ui_view_t* v, ui_winobj_event_t*) { view_crossing(v, true); }
void view_exit(ui_view_t* v, ui_winobj_event_t*) { view_crossing(v, false); }

void view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  if (comp::track_view_pointer(c, v, e, x, y)) return;
  uit()._ui_help_event(c, 3);
}

void view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  _ui_dnd_arm(c, nullptr);
  comp::focus_on_press(c);
  set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  view_redraw(v);
  checkbtn_action(c, UI_Arm_Action, static_cast<int>(e->time), e->key);
  if (alive(c) && arm_bound(c)) {
    set_mark(v, UI_VIEW_PRESSED, false);
    view_redraw(v);
  }
  notify(c);
}

void view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  if ((v->state & UI_VIEW_PRESSED) == 0) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  set_mark(v, UI_VIEW_PRESSED, false);
  view_redraw(v);
  const int time = static_cast<int>(e->time);
  checkbtn_action(c, UI_Disarm_Action, time, 0);
  if (alive(c) && inside(v, x, y)) checkbtn_action(c, UI_Activate_Action, time, 0);
  notify(c);
}

void view_middle_down(ui_view_t* v, ui_winobj_event_t*) {
  if (_ui_view_get_grab() != v) uit()._ui_help_event(button_of(v), 4);
}

void view_right_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() == v) return;
  const DBHandle c = button_of(v);
  checkbtn_action(c, UI_RButtonArm_Action, static_cast<int>(e->time), e->key);
  if (alive(c)) uit()._ui_help_event(c, 4);
}

void view_focus(ui_view_t* v, bool in) {
  const DBHandle c = button_of(v);
  if (checkbtn_action(c, in ? UI_FocusIn_Action : UI_FocusOut_Action, 0, 0) != 0 && alive(c)) view_redraw(v);
}
void view_focus_in(ui_view_t* v, ui_winobj_event_t*) { view_focus(v, true); }
void view_focus_out(ui_view_t* v, ui_winobj_event_t*) { view_focus(v, false); }

void view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  if (!view_activation_key(c, e->key)) {
    if (checkbtn_action(c, UI_Key_Action, e->key, 0) == 0 && alive(c)) _ui_key_predispatch(c, key);
    return;
  }
  comp::press_view_by_key(c, v, key, e->repeat != 0);
}

void view_key_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  if (comp::release_view_by_key(c, v, view_activation_key(c, e->key), static_cast<ui_keycode_t>(e->key)))
    checkbtn_action(c, UI_Activate_Action, static_cast<int>(e->time), 0);
}

int uint_checkbtn_view_modified(DBHandle c, int id) { return comp::button_view_modified(c, id, changes_look(id)); }

int uint_checkbtn_view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = view_paint;
  m.Enter = view_enter;
  m.Move = m.LeftDrag = view_motion;
  m.Exit = view_exit;
  m.LeftDown = view_left_down;
  m.LeftUp = view_left_up;
  m.MiddleDown = view_middle_down;
  m.RightDown = view_right_down;
  m.FocusIn = view_focus_in;
  m.FocusOut = view_focus_out;
  m.KeyDown = view_key_down;
  m.KeyUp = view_key_up;
  if (comp::create_button_view(c, &m, "_uint_checkbtn_view_create", "checkbutton", name) == nullptr) return -1;
  return 0;
}

const checkbtn_ops kViews = {uint_checkbtn_view_create, uint_checkbtn_view_modified, _ui_destroy_main_views,
                             _ui_set_main_view_geometry};

}  // namespace

const checkbtn_ops* checkbtn_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kViews : &kWin32;
}
