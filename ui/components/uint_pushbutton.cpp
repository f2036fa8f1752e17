// The PushButton's Windows part: its window class and child window (real or
// virtual), the pointer and keys turned into its actions, its hover and
// press state, and its painting.
#include "button_window.h"
#include "uicomponents/pushbutton.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "pushbutton_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/arglist.h"
#include "uikernel/classes.h"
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
#include "uicomponents/view_rows.h"

using namespace pb;

namespace {

ATOM g_button_atom = 0;
comp::HoverBits& hover() {
  static comp::HoverBits h;
  return h;
}
int hover_of(HWND w) { return hover().of(w); }
void set_bit(HWND w, int bit, bool on) { hover().set(w, bit, on); }

LRESULT uint_pushbtn_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

int uint_pushbtn_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = comp::register_class(
      &g_button_atom, u"PushButton", uint_pushbtn_wnd_proc, 15, "_uint_pushbtn_register",
      "%s - failed to register PushButton class_uint_pushbtn_register");
  std::u16string title;
  for (const char* p = name != nullptr ? name : ""; *p != 0; ++p) {
    if (*p == '\n' && (title.empty() || title.back() != u'\r')) title += u'\r';
    title += static_cast<char16_t>(static_cast<unsigned char>(*p));
  }
  if (comp::create_child(c, atom, WS_CHILD | WS_CLIPSIBLINGS, title.c_str()) == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create pushbutton control: %s", "_uint_pushbtn_create",
                  name != nullptr ? name : "");
    return -1;
  }
  return 0;
}

int uint_pushbtn_modified(DBHandle c, int id) {
  return comp::button_window_modified(c, id, comp::changes_label_look(id) || id == UI_bold_shadow_Attr);
}

int uint_pushbtn_destroy(DBHandle c) { return comp::destroy_button_window(c, &hover()); }

const pushbtn_ops kButtonWin32 = {uint_pushbtn_create,           uint_pushbtn_modified,
                                  uint_pushbtn_destroy,          comp::redraw_button_window,
                                  comp::redraw_button_window,    comp::set_button_window_geometry};

bool alive(DBHandle c) { return db_key_is_valid(c) != 0; }
void notify(DBHandle c) { comp::after_press(c); }

using comp::key_of;

bool activation_key(DBHandle c, WPARAM vk) { return comp::activation_vk(c, vk); }

using comp::accelerator_kind;

void redraw(HWND w) { _uint_vwin_invalidate_rect(w, nullptr, FALSE); }

LRESULT uint_pushbtn_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (c == 0 || !alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const auto time = static_cast<int>(GetMessageTime());
  switch (message) {
    case WM_LBUTTONDOWN: {
      _ui_dnd_arm(c, nullptr);
      comp::focus_on_press(c);
      _uint_vwin_set_capture(w);
      set_bit(w, 2, true);
      set_bit(w, 1, true);
      redraw(w);
      if (pushbtn_action(c, kArm, time, static_cast<int>(key_of(w, message, wparam, lparam)), x, y) == 0 &&
          alive(c)) {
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
      pushbtn_action(c, kDisarm, time, 0, x, y);
      RECT r{};
      _uint_vwin_get_client_rect(w, &r);
      if (alive(c) && x >= r.left && x < r.right && y >= r.top && y < r.bottom) pushbtn_action(c, kActivate, time, 0, x, y);
      if (alive(c)) {
        set_bit(w, 2, false);
        redraw(w);
      }
      notify(c);
      return 0;
    }
    case WM_MOUSEMOVE: {
      // Leaving the pressed button may start a drag: the press ends there.
      if (!comp::track_pointer(c, w, &hover(), wparam, x, y)) {
        pushbtn_action(c, kMove, x, y, 0, 0);
        uit()._ui_help_event(c, 3);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) {
        pushbtn_action(c, kRButtonArm, time, static_cast<int>(key_of(w, message, wparam, lparam)), x, y);
        uit()._ui_help_event(c, 4);
      }
      return 0;
    case WM_MBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) uit()._ui_help_event(c, 4);
      return 0;
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      const bool enter = message == UINT_POINTER_ENTER;
      set_bit(w, 1, enter);
      if (pushbtn_in_menu(c)) {
        comp::menu_highlight(c, enter);
      } else {
        if (!enter) uit()._ui_help_event(c, 2);
        if (pushbtn_action(c, enter ? kEnter : kExit, 0, 0, 0, 0) == 1 && alive(c)) redraw(w);
        if (enter && alive(c)) uit()._ui_help_event(c, 1);
      }
      return 0;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (pushbtn_action(c, message == WM_SETFOCUS ? kFocusIn : kFocusOut, 0, 0, 0, 0) != 0 && alive(c)) redraw(w);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      // Keys the button leaves, and activation keys that are accelerators,
      // go on to the toolkit's key dispatch.
      MSG m{};
      _uint_vwin_init_msg(&m, w, message, wparam, lparam);
      if (!activation_key(c, wparam)) {
        if (pushbtn_action(c, kKey, static_cast<int>(key), 0, 0, 0) == 0 && alive(c)) _ui_key_translate(c, &m);
        return 0;
      }
      comp::press_by_key(c, w, &hover(), key, lparam, &m);
      return 0;
    }
    case WM_KEYUP: {
      if (comp::release_by_key(c, w, &hover(), activation_key(c, wparam), key_of(w, message, wparam, lparam)))
        pushbtn_action(c, kActivate, time, 0, 0, 0);
      return 0;
    }
    case WM_SYSCHAR:
      if (comp::mnemonic_syschar(w, wparam, lparam)) return 0;
      break;
    case WM_PAINT: return comp::paint_animated(c, w);
    case WM_PRINTCLIENT:
      return comp::print_client(w, wparam, lparam, [&](ui_gc_t* gc) {
        pushbtn_draw(c, w, gc, _uint_vwin_has_focus(w) != FALSE ? 2 : 0, hover_of(w));
      });
    case WM_ERASEBKGND: return comp::erase_background(c, w, wparam);
    case WM_SETCURSOR: comp::show_cursor(c); return 1;
    case WM_NCHITTEST:
      if (get(c, UI_style_id_Attr) == 1 && (get(c, UI_system_function_Attr) & ~0x60) != 2)
        return HTTRANSPARENT;
      break;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

// ---- Windowless views: the view's grab stands for the capture, its hover
// and pressed marks for the hover bits --------------------------------------

DBHandle button_of(ui_view_t* v) { return comp::owner_of(v); }

using comp::inside;
using comp::local_point;
using comp::set_mark;

void view_redraw(ui_view_t* v) { _ui_view_invalidate(v, nullptr); }

bool view_activation_key(DBHandle c, int key) { return comp::activation_key(c, key); }

void uint_pushbtn_view_paint(ui_view_t* v, ui_gc_t* gc) {
  pushbtn_draw(button_of(v), nullptr, gc, _ui_view_get_focus() == v ? 2 : 0, v->state & 3);
}

void uint_pushbtn_view_crossing(ui_view_t* v, bool enter) {
  const DBHandle c = button_of(v);
  if (pushbtn_in_menu(c)) {
    comp::menu_highlight(c, enter);
    return;
  }
  if (!enter) uit()._ui_help_event(c, 2);
  if (pushbtn_action(c, enter ? kEnter : kExit, 0, 0, 0, 0) == 1 && alive(c)) view_redraw(v);
  if (enter && alive(c)) uit()._ui_help_event(c, 1);
}
void uint_pushbtn_view_enter(ui_view_t* v, ui_winobj_event_t*) { uint_pushbtn_view_crossing(v, true); }
void uint_pushbtn_view_exit(ui_view_t* v, ui_winobj_event_t*) { uint_pushbtn_view_crossing(v, false); }

void uint_pushbtn_view_motion(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  if (comp::track_view_pointer(c, v, e, x, y)) return;
  pushbtn_action(c, kMove, x, y, 0, 0);
  uit()._ui_help_event(c, 3);
}

void uint_pushbtn_view_left_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  _ui_dnd_arm(c, nullptr);
  comp::focus_on_press(c);
  set_mark(v, UI_VIEW_PRESSED | UI_VIEW_HOVER, true);
  view_redraw(v);
  if (pushbtn_action(c, kArm, static_cast<int>(e->time), e->key, x, y) == 0 && alive(c)) {
    set_mark(v, UI_VIEW_PRESSED, false);
    view_redraw(v);
  }
  notify(c);
}

void uint_pushbtn_view_left_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  if ((v->state & UI_VIEW_PRESSED) == 0) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  const int time = static_cast<int>(e->time);
  pushbtn_action(c, kDisarm, time, 0, x, y);
  if (alive(c) && inside(v, x, y)) pushbtn_action(c, kActivate, time, 0, x, y);
  if (alive(c)) {
    set_mark(v, UI_VIEW_PRESSED, false);
    view_redraw(v);
  }
  notify(c);
}

void uint_pushbtn_view_middle_down(ui_view_t* v, ui_winobj_event_t*) {
  if (_ui_view_get_grab() != v) uit()._ui_help_event(button_of(v), 4);
}

void uint_pushbtn_view_right_down(ui_view_t* v, ui_winobj_event_t* e) {
  if (_ui_view_get_grab() == v) return;
  int x = 0, y = 0;
  local_point(v, e, &x, &y);
  pushbtn_action(button_of(v), kRButtonArm, static_cast<int>(e->time), e->key, x, y);
  uit()._ui_help_event(button_of(v), 4);
}

void uint_pushbtn_view_focus(ui_view_t* v, bool in) {
  const DBHandle c = button_of(v);
  if (pushbtn_action(c, in ? kFocusIn : kFocusOut, 0, 0, 0, 0) != 0 && alive(c)) view_redraw(v);
}
void uint_pushbtn_view_focus_in(ui_view_t* v, ui_winobj_event_t*) { uint_pushbtn_view_focus(v, true); }
void uint_pushbtn_view_focus_out(ui_view_t* v, ui_winobj_event_t*) { uint_pushbtn_view_focus(v, false); }

void uint_pushbtn_view_key_down(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  const auto key = static_cast<ui_keycode_t>(e->key);
  if (!view_activation_key(c, e->key)) {
    if (pushbtn_action(c, kKey, e->key, 0, 0, 0) == 0 && alive(c)) _ui_key_predispatch(c, key);
    return;
  }
  comp::press_view_by_key(c, v, key, e->repeat != 0);
}

void uint_pushbtn_view_key_up(ui_view_t* v, ui_winobj_event_t* e) {
  const DBHandle c = button_of(v);
  if (comp::release_view_by_key(c, v, view_activation_key(c, e->key), static_cast<ui_keycode_t>(e->key)))
    pushbtn_action(c, kActivate, static_cast<int>(e->time), 0, 0, 0);
}

int uint_pushbtn_view_modified(DBHandle c, int id) {
  return comp::button_view_modified(c, id, comp::changes_label_look(id) || id == UI_bold_shadow_Attr);
}

int uint_pushbtn_view_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  ui_view_methods m{};
  m.Paint = uint_pushbtn_view_paint;
  m.Enter = uint_pushbtn_view_enter;
  m.Move = m.LeftDrag = uint_pushbtn_view_motion;
  m.Exit = uint_pushbtn_view_exit;
  m.LeftDown = uint_pushbtn_view_left_down;
  m.LeftUp = uint_pushbtn_view_left_up;
  m.MiddleDown = uint_pushbtn_view_middle_down;
  m.RightDown = uint_pushbtn_view_right_down;
  m.FocusIn = uint_pushbtn_view_focus_in;
  m.FocusOut = uint_pushbtn_view_focus_out;
  m.KeyDown = uint_pushbtn_view_key_down;
  m.KeyUp = uint_pushbtn_view_key_up;
  if (comp::create_button_view(c, &m, "_uint_pushbtn_view_create", "pushbutton", name) == nullptr) return -1;
  return 0;
}

int uint_pushbtn_view_redraw(DBHandle c) {
  _ui_view_invalidate(comp::main_view(c), nullptr);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

const pushbtn_ops kButtonViews = {uint_pushbtn_view_create, uint_pushbtn_view_modified,
                                  _ui_destroy_main_views,   uint_pushbtn_view_redraw,
                                  uint_pushbtn_view_redraw, _ui_set_main_view_geometry};

}  // namespace

const pushbtn_ops* pushbtn_platform() {
  if (_ui_display_type() != 2) return nullptr;
  return comp::windowless() ? &kButtonViews : &kButtonWin32;
}

void pushbtn_menu_feedback(DBHandle c) {
  // A view has no window: its place on the screen is the component's.
  RECT r{};
  bool placed = false;
  if (!comp::windowless()) {
    HWND w = comp::window_of(c);
    placed = w != nullptr && _uint_vwin_get_window_rect(w, &r) != FALSE;
  } else if (int x = 0, y = 0; _ui_get_screen_pos(c, &x, &y) == 1) {
    r = {x, y, x + _ui_attr_retrieve_int(c, UI_width_Attr), y + _ui_attr_retrieve_int(c, UI_height_Attr)};
    placed = true;
  }
  _ui_menu_item_chosen(c, placed ? &r : nullptr, nullptr);
}

void _ui_menu_item_chosen(DBHandle item, const RECT* screen, const char* fn) {
  const DBHandle parent = _ui_krn_get_parent(item);
  if (screen != nullptr && comp::has(parent, UI_rectangle_Attr)) {
    // The menu keeps a block of four ints there for the item it fades out.
    if (auto* block = static_cast<int*>(_ui_attr_retrieve_ptr(parent, UI_rectangle_Attr)); block != nullptr) {
      const int rect[4] = {screen->left, screen->top, screen->right - screen->left,
                           screen->bottom - screen->top};
      std::memcpy(block, rect, sizeof rect);
    } else if (fn != nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get rect", fn);
    }
  }
  PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}
