// The PushButton's Windows part: its window class and child window (real or
// virtual), the pointer and keys turned into its actions, its hover and
// press state, and its painting.
#include <map>

#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/sound.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "pushbutton_internal.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/arglist.h"
#include "uikernel/classes.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/genclass_methods.h"

using namespace pb;

namespace {

ATOM g_atom = 0;
// Hover bits of each button window: 1 the pointer is inside, 2 pressed.
std::map<HWND, int>& hover() {
  static std::map<HWND, int> h;
  return h;
}
int hover_of(HWND w) {
  const auto it = hover().find(w);
  return it != hover().end() ? it->second : 0;
}
void set_bit(HWND w, int bit, bool on) {
  int& v = hover()[w];
  v = on ? (v | bit) : (v & ~bit);
}

LRESULT uint_pushbtn_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

int uint_pushbtn_create(DBHandle /*parent*/, DBHandle c, const char* name) {
  const ATOM atom = comp::register_class(&g_atom, u"PushButton", uint_pushbtn_wnd_proc, 15, "_uint_pushbtn_register",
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

int uint_pushbtn_redraw(DBHandle c) {
  if (HWND w = comp::window_of(c); w != nullptr) _uint_vwin_invalidate_rect(w, nullptr, FALSE);
  _ui_krn_child_notify(c, nullptr);
  return 0;
}

int uint_pushbtn_modified(DBHandle c, int id) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return 0;
  switch (id) {
    case kBitmap: case kLabel: case kSensitive: case kImageFG: case kImageBG: case kStyleAware: case kAlignment:
    case kTokenStart: case kTokenEnd: case kForegroundColor: case kBackgroundColor: case kButtonAlignment:
    case kSymbolImages: case kFontName: case kFontStyle: case kFontSize: case kFontClass: case kTruncateLabel:
    case kBoldShadow: case kStyle: case kFont:
      return uint_pushbtn_redraw(c);
    case kVisible:
      _uint_vwin_show_window(w, get(c, kVisible, 1) != 0 ? SW_SHOW : SW_HIDE);
      _ui_krn_child_notify(c, nullptr);
      return 0;
    case kHighlight:
      uint_pushbtn_redraw(c);
      if (get(c, kHighlight) != 0) _uint_notify_focus_event(w);
      return 0;
    case kCursor:
      if (_uint_vwin_has_capture(w) != FALSE || _uint_vwin_get_hot() == w) {
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c))));
      }
      return 0;
    case kActivateCommand: pushbtn_menu_feedback(c); return 0;
    default: return 0;
  }
}

int uint_pushbtn_destroy(DBHandle c) {
  if (HWND w = comp::window_of(c); w != nullptr) {
    _ui_gr_stop_animations(w, 0);
    hover().erase(w);
  }
  return _uint_destroy_main_vwin(c);
}

int uint_pushbtn_set_geometry(DBHandle c, int x, int y, int width, int height) {
  HWND w = comp::window_of(c);
  if (w == nullptr) return -1;
  _ui_gr_stop_animations(w, 1);
  return _uint_set_main_window_geometry(c, x, y, width, height);
}

const pushbtn_ops kWin32 = {uint_pushbtn_create, uint_pushbtn_modified, uint_pushbtn_destroy,
                            uint_pushbtn_redraw, uint_pushbtn_redraw,    uint_pushbtn_set_geometry};

bool alive(DBHandle c) { return db_key_is_valid(c) != 0; }
void notify(DBHandle c) {
  if (alive(c)) {
    uit()._ui_help_event(4);
    _ui_krn_child_notify(c, nullptr);
  }
}

ui_keycode_t key_of(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  _uint_vwin_init_msg(&m, w, message, wparam, lparam);
  return _ui_key_from_msg(&m);
}

// Space always, Return inside a popup or a menu.
bool activation_key(DBHandle c, WPARAM vk) {
  return vk == VK_SPACE || (vk == VK_RETURN && (_ui_krn_in_popup(c) == 1 || pushbtn_in_menu(c)));
}

// An activation key with a modifier that is a command with an accelerator
// of the device goes to the accelerators instead.
bool accelerator_kind(DBHandle c, ui_keycode_t key) {
  return (key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) != 0 && _uint_key_is_command(static_cast<int>(key)) != 0 &&
         _ui_krn_has_accelerator(c, static_cast<int>(key)) == 1;
}

void redraw(HWND w) { _uint_vwin_invalidate_rect(w, nullptr, FALSE); }

LRESULT uint_pushbtn_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle c = comp::from_window(w);
  if (c == 0 || !alive(c)) return _uint_vwin_default_proc(w, message, wparam, lparam);
  const int x = static_cast<short>(LOWORD(lparam)), y = static_cast<short>(HIWORD(lparam));
  const auto time = static_cast<int>(GetMessageTime());
  switch (message) {
    case WM_LBUTTONDOWN: {
      if (get(c, kSensitive, 1) != 0 && _ui_krn_accepts_keyboard_input(c) == 1 && get(c, kKeyboardInput, 1) != 0) {
        _ui_focus_update(c);
      }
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
      RECT r{};
      _uint_vwin_get_client_rect(w, &r);
      const int before = hover_of(w);
      set_bit(w, 1, x >= r.left && x < r.right && y >= r.top && y < r.bottom);
      if ((before & 2) != 0) {
        if (hover_of(w) != before) redraw(w);
      } else {
        pushbtn_action(c, kMove, x, y, 0, 0);
        uit()._ui_help_event(3);
      }
      return 0;
    }
    case WM_RBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) {
        pushbtn_action(c, kRButtonArm, time, static_cast<int>(key_of(w, message, wparam, lparam)), x, y);
        uit()._ui_help_event(4);
      }
      return 0;
    case WM_MBUTTONDOWN:
      if (_uint_vwin_has_capture(w) == FALSE) uit()._ui_help_event(4);
      return 0;
    case UINT_POINTER_ENTER:
    case UINT_POINTER_LEAVE: {
      const bool enter = message == UINT_POINTER_ENTER;
      set_bit(w, 1, enter);
      if (pushbtn_in_menu(c)) {
        if (enter != (get(c, kHighlight) != 0)) {
          const intptr_t words[] = {enter ? 1 : 0, 0, 0};
          ui_arg_cursor args(words);
          _ui_krn_get_methods(c)->do_operation(c, 2014, &args);
        }
      } else {
        if (!enter) uit()._ui_help_event(2);
        if (pushbtn_action(c, enter ? kEnter : kExit, 0, 0, 0, 0) == 1 && alive(c)) redraw(w);
        if (enter) uit()._ui_help_event(1);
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
      if ((lparam & (1 << 30)) != 0) return 0;  // a repeat never presses again
      if (accelerator_kind(c, key)) {
        _ui_key_translate(c, &m);
        return 0;
      }
      _uint_vwin_set_capture(w);
      set_bit(w, 2 | 1, true);
      redraw(w);
      notify(c);
      return 0;
    }
    case WM_KEYUP: {
      if (_uint_vwin_has_capture(w) == FALSE || !activation_key(c, wparam)) return 0;
      if (accelerator_kind(c, key_of(w, message, wparam, lparam))) return 0;
      _uint_vwin_release_capture();
      set_bit(w, 2 | 1, false);
      redraw(w);
      pushbtn_action(c, kActivate, time, 0, 0, 0);
      return 0;
    }
    case WM_SYSCHAR: {
      const ui_keycode_t key = key_of(w, message, wparam, lparam);
      if ((key & (UI_KEY_SHIFT | UI_KEY_CTRL | UI_KEY_ALT)) == UI_KEY_ALT &&
          (ui_key_id(key) > 32 || (key & 0xFFFF) > 32)) {
        return 0;
      }
      break;
    }
    case WM_PAINT: {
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
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && _uint_vwin_is_visible(w) == FALSE) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
          comp::fit_gc(w, &gc);
        pushbtn_draw(c, w, &gc, _uint_vwin_has_focus(w) != FALSE ? 2 : 0, hover_of(w));
        _ui_gr_close_gc(&gc);
      }
      return 0;
    }
    case WM_ERASEBKGND: return comp::erase_background(c, w, wparam);
    case WM_SETCURSOR: SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(c)))); return 1;
    case WM_NCHITTEST:
      if (get(c, kStyleID) == 1 && (get(c, kSystemFunction) & ~0x60) != 2) return HTTRANSPARENT;
      break;
    default: break;
  }
  return _uint_vwin_default_proc(w, message, wparam, lparam);
}

}  // namespace

const pushbtn_ops* pushbtn_platform() {
  return _ui_display_type() == 2 && _ui_sysdep_index() != 4 ? &kWin32 : nullptr;
}

void pushbtn_menu_feedback(DBHandle c) {
  HWND w = comp::window_of(c);
  const DBHandle parent = _ui_krn_get_parent(c);
  if (w != nullptr && comp::has(parent, kRectangle)) {
    RECT r{};
    _uint_vwin_get_window_rect(w, &r);
    const int rect[4] = {r.left, r.top, r.right - r.left, r.bottom - r.top};
    _ui_attr_modify(parent, kRectangle, rect, 4);
  }
  PlaySoundW(u"MenuCommand", nullptr, SND_ALIAS | SND_ASYNC | SND_NODEFAULT);
}
