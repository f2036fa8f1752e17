// The processing of every window message the loop takes: fix-ups, usage
// report, hover, the blocking gate, the lone Alt, wheel routing, the
// forwarding of foreign child windows' input, msg_dispatch, Arm and Disarm;
// and the host-loop mode that wraps the toolkit's window procedures.
#include <cstdlib>
#include <cstring>
#include <string>

#include "coreservices/dllaq.h"
#include "plat/process.h"
#include "plat/thread.h"
#include "plat/wm_hook.h"
#include "plat/wm_input.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uint_internal.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/winobj.h"

namespace {

constexpr int kMsgActArm = UI_Arm_Action;
constexpr int kMsgActDisarm = UI_Disarm_Action;
constexpr UINT kImeComposition = 0x010F;
constexpr UINT kAppCommand = 0x0319;

// Usage event kinds.
constexpr int kUsageMouseMove = 5;
constexpr int kUsageMouseDown = 6;
constexpr int kUsageMouseDrag = 7;
constexpr int kUsageMouseUp = 8;
constexpr int kUsageMouseWheel = 9;
constexpr int kUsageKeyDown = 10;
constexpr int kUsageKeyUp = 11;

int g_alt_pending = 0;
WCHAR g_composition = 0;
// Usage reports go to the trail unless a caller installs another reporter.
void usage_to_trail(int kind) { uires_trail_usage_info(kind, DB_HANDLE_ERROR, nullptr); }
void (*g_usage)(int) = usage_to_trail;

// Host loop.
HHOOK g_cbt_hook = nullptr;
int g_hook_installed = 0;
int (*g_host_loop)() = nullptr;
UINT g_host_quit = 0;
int g_host_reentry = 0;
int g_queue_drain = 1;

bool msg_is_key(UINT m) { return m >= 0x100 && m <= 0x109; }
bool msg_is_mouse(UINT m) { return m >= 0x200 && m <= 0x20E; }
bool msg_is_press(UINT m) {
  return m == WM_LBUTTONDOWN || m == WM_LBUTTONDBLCLK || m == WM_RBUTTONDOWN || m == WM_RBUTTONDBLCLK ||
         m == WM_MBUTTONDOWN || m == WM_MBUTTONDBLCLK;
}
bool msg_is_child(HWND w) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  return (style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
}
bool msg_is_own(HWND w) {
  return w != nullptr && IsWindow(w) != FALSE && GetWindowThreadProcessId(w, nullptr) == GetCurrentThreadId() &&
         reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(w, GWLP_HINSTANCE)) == _uint_get_instance();
}
// The other buttons of a button message, from its wParam flags.
WPARAM msg_other_buttons(UINT m) {
  switch (m) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_LBUTTONDBLCLK: return MK_RBUTTON | MK_MBUTTON;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return MK_LBUTTON | MK_MBUTTON;
    default: return MK_LBUTTON | MK_RBUTTON;
  }
}
WPARAM msg_key_flags() {
  WPARAM flags = 0;
  if (GetKeyState(VK_LBUTTON) < 0) flags |= MK_LBUTTON;
  if (GetKeyState(VK_RBUTTON) < 0) flags |= MK_RBUTTON;
  if (GetKeyState(VK_SHIFT) < 0) flags |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) flags |= MK_CONTROL;
  if (GetKeyState(VK_MBUTTON) < 0) flags |= MK_MBUTTON;
  return flags;
}
bool msg_any_button_down() {
  return GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0 || GetKeyState(VK_MBUTTON) < 0;
}
POINT msg_message_pos() {
  const DWORD pos = GetMessagePos();
  return POINT{GET_X_LPARAM(pos), GET_Y_LPARAM(pos)};
}

// The climb through child windows to their top-level window.
HWND msg_top_of_children(HWND w) {
  while (w != nullptr && msg_is_child(w)) {
    HWND parent = GetParent(w);
    if (parent == nullptr) break;
    w = parent;
  }
  return w;
}

void msg_wheel_routing(MSG* m) {
  const POINT screen{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
  HWND target = nullptr;  // T
  HWND deepest = nullptr;  // D
  HWND msg_dispatch = nullptr;  // X
  if (HWND capture = GetCapture(); capture != nullptr) {
    deepest = capture;
    if (msg_is_own(capture)) {
      msg_dispatch = capture;
      target = _uint_is_toolkit_window(capture) != 0 ? capture : nullptr;
    } else if (uiw_focus_get() != DB_HANDLE_ERROR) {
      msg_dispatch = _uint_get_app_window();
    } else {
      target = msg_dispatch = m->hwnd;
    }
  } else {
    HWND top = msg_top_of_children(WindowFromPoint(screen));
    HWND candidate = nullptr;
    if (top != nullptr) {
      HWND w = top;
      POINT p = screen;
      ScreenToClient(w, &p);
      for (;;) {
        if (msg_is_own(w) && _uint_is_toolkit_window(w) != 0) candidate = w;
        HWND child = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
        if (child == nullptr || child == w) break;
        MapWindowPoints(w, child, &p, 1);
        w = child;
      }
      deepest = w;
    }
    if (candidate != nullptr || uiw_focus_get() != DB_HANDLE_ERROR) {
      target = candidate;
      msg_dispatch = deepest != nullptr && msg_is_own(deepest) ? deepest : _uint_get_app_window();
    } else {
      target = msg_dispatch = m->hwnd;
    }
  }
  DBHandle component = DB_HANDLE_ERROR;
  bool deliver = true;
  if (target != nullptr) {
    MSG addressed = *m;
    addressed.hwnd = target;
    component = uiw_comp_from_msg(&addressed);
    // A window object's window belongs to its root view's component: the
    // wheel goes to the component of the view under the pointer, or of the
    // view holding the pointer grab.
    if (const ui_winobj_t* o = _ui_winobj_find(target); o != nullptr && o->view.root != nullptr) {
      const ui_view_t* grab = _ui_view_get_grab();
      const DBHandle viewed = grab != nullptr ? grab->base.component : _ui_view_comp_at_screen_point(screen.x, screen.y);
      if (viewed != 0 && viewed != DB_HANDLE_ERROR) component = viewed;
    }
    if (component != DB_HANDLE_ERROR && _ui_comp_accepts_input(component) == 0) {
      component = DB_HANDLE_ERROR;
      msg_dispatch = _uint_get_app_window();
    } else if (component != DB_HANDLE_ERROR) {
      if (msg_dispatch != deepest && deepest != nullptr) {
        SendNotifyMessageW(deepest, m->message, m->wParam, m->lParam);
      } else if (msg_dispatch == deepest && target != deepest) {
        _uint_send_message(target, m->message, m->wParam, m->lParam);
      }
    }
  } else if (msg_dispatch == deepest) {
    deliver = false;
  }
  m->hwnd = msg_dispatch;
  if (!deliver) return;
  const int key = uiw_key_from_msg(m);
  const int id = (key >> 16) & 0xFF;
  const int notches = std::abs(static_cast<short>(HIWORD(m->wParam))) / WHEEL_DELTA;
  int amount = 0;
  if (id == 6 || id == 7) {
    amount = uiw_wheel_scroll_lines() * notches;
  } else if (id == 4 || id == 5) {
    amount = uiw_wheel_scroll_chars() * notches;
  } else if (id == 10 || id == 11) {
    amount = 1;
  }
  uiw_mousewheel(component, screen.x, screen.y, key, amount);
}

void msg_redirect(MSG* m, DBHandle component) {
  HWND ancestor = _uint_toolkit_ancestor(m->hwnd);
  if (msg_is_mouse(m->message)) {
    if (msg_is_press(m->message)) _ui_krn_notify_previous_focus(DB_HANDLE_ERROR);
    const bool plain_move = m->message == WM_MOUSEMOVE && (m->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0;
    if (!plain_move && component != DB_HANDLE_ERROR) _ui_krn_set_parent_device(_ui_krn_get_device(component));
    if (ancestor == nullptr) return;
    POINT p{GET_X_LPARAM(m->lParam), GET_Y_LPARAM(m->lParam)};
    MapWindowPoints(m->hwnd, ancestor, &p, 1);
    _uint_send_message(ancestor, m->message, m->wParam, MAKELPARAM(p.x, p.y));
  } else if (msg_is_key(m->message)) {
    if (ancestor == nullptr) return;
    _uint_send_message(ancestor, UINT_KEY_REDIRECT, 0, reinterpret_cast<LPARAM>(m));
    if (msg_is_key(m->message)) _uint_send_message(ancestor, m->message, m->wParam, m->lParam);
  }
}

// A window hosting a tree of views stands for no component itself: the
// view the message goes to does, the focused one for a key, else the one
// holding the press or under the pointer.
DBHandle view_comp_of_msg(const MSG* m) {
  ui_winobj_event_t e{};
  _ui_winobj_msg_info(m, &e);
  if (e.type == UI_WINOBJ_NONE || e.target == nullptr) return DB_HANDLE_ERROR;
  ui_view_t* v = msg_is_key(m->message) ? _ui_view_get_focus() : _ui_view_event_target(&e);
  for (; v != nullptr; v = reinterpret_cast<ui_view_t*>(v->base.parent)) {
    if (v->base.component != 0 && db_key_is_valid(v->base.component) != 0) return v->base.component;
  }
  return DB_HANDLE_ERROR;
}

void msg_dispatch(MSG* m, WNDPROC proc, LRESULT* result) {
  if (proc != nullptr) {
    const LRESULT r = CallWindowProcW(proc, m->hwnd, m->message, m->wParam, m->lParam);
    if (result != nullptr) *result = r;
  } else {
    TranslateMessage(m);
    DispatchMessageW(m);
  }
}

}  // namespace

void _uint_set_usage_reporter(void (*reporter)(int kind)) { g_usage = reporter; }
void _uint_report_usage(int kind) {
  if (g_usage != nullptr) g_usage(kind);
}

void _uint_messages_reset() {
  g_alt_pending = 0;
  g_composition = 0;
}

HWND _uint_toolkit_ancestor(HWND window) {
  for (HWND w = window; w != nullptr; w = GetAncestor(w, GA_PARENT)) {
    if (_uint_is_toolkit_window(w) != 0) return w;
  }
  return nullptr;
}

void _uint_fix_message(MSG* m) {
  if ((m->message == WM_SYSKEYDOWN || m->message == WM_SYSKEYUP) && m->wParam == VK_SPACE) {
    HWND w = _uint_toolkit_ancestor(m->hwnd);
    while (w != nullptr) {
      HWND parent = GetParent(w);
      if (parent == nullptr || _uint_is_toolkit_window(parent) == 0) break;
      w = parent;
    }
    if (w != nullptr) m->hwnd = w;
  } else if (m->message == WM_SYSKEYUP && m->wParam == VK_F10) {
    m->message = WM_NULL;
  } else if (m->message >= 0x201 && m->message <= 0x209 && GetCapture() == m->hwnd && m->hwnd != nullptr) {
    HWND keyboard = FindWindowW(u"OSKMainClass", nullptr);
    if (keyboard == nullptr || IsWindowVisible(keyboard) == FALSE) return;
    HWND w = WindowFromPoint(msg_message_pos());
    while (w != nullptr && w != keyboard && msg_is_child(w)) w = GetParent(w);
    if (w == keyboard) m->message = WM_NULL;
  }
}

void _uint_report_input_usage(const MSG* m) {
  if (g_usage == nullptr) return;
  const UINT n = m->message;
  const WPARAM others = msg_other_buttons(n);
  if ((n == WM_KEYDOWN || n == WM_SYSKEYDOWN) && (m->lParam & (1 << 30)) == 0) {
    g_usage(kUsageKeyDown);
  } else if (n == WM_KEYUP || n == WM_SYSKEYUP) {
    g_usage(kUsageKeyUp);
  } else if (n == WM_MOUSEMOVE) {
    g_usage((m->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) != 0 ? kUsageMouseDrag : kUsageMouseMove);
  } else if (msg_is_press(n)) {
    if ((m->wParam & others) == 0) g_usage(kUsageMouseDown);
  } else if (n == WM_LBUTTONUP || n == WM_RBUTTONUP || n == WM_MBUTTONUP) {
    if ((m->wParam & others) == 0) g_usage(kUsageMouseUp);
  } else if (n == WM_MOUSEWHEEL || n == WM_MOUSEHWHEEL) {
    g_usage(kUsageMouseWheel);
  }
}

int _uint_accept_mouse_move(const MSG* m) {
  HWND w = msg_top_of_children(m->hwnd);
  if (w == nullptr || w == GetForegroundWindow()) return 1;
  const DBHandle component = uiw_comp_from_msg(m);
  if (component == DB_HANDLE_ERROR) return 1;
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR) return 1;
  if (_ui_attr_retrieve_int(device, UI_accept_first_mouse_Attr) != 0) return 1;
  return uiw_accepts_first_click(component) != 0 ? 1 : 0;
}

void _uint_modifier_mouse_move(const MSG* m) {
  const UINT n = m->message;
  const bool down = (n == WM_KEYDOWN || n == WM_SYSKEYDOWN) && (m->lParam & (1 << 30)) == 0;
  const bool up = n == WM_KEYUP || n == WM_SYSKEYUP;
  if (!down && !up) return;
  if (m->wParam != VK_SHIFT && m->wParam != VK_CONTROL && m->wParam != VK_MENU) return;
  const WPARAM flags = msg_key_flags();
  POINT p = msg_message_pos();
  HWND w = GetCapture();
  if (w != nullptr) {
    ScreenToClient(w, &p);
  } else {
    w = WindowFromPoint(p);
    if (w == nullptr) return;
    ScreenToClient(w, &p);
    for (;;) {
      HWND child = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED);
      if (child == nullptr || child == w) break;
      MapWindowPoints(w, child, &p, 1);
      w = child;
    }
  }
  if (msg_is_own(w)) {
    if (_uint_is_toolkit_window(w) == 0) _uint_send_message(w, WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
  } else if (_uint_toolkit_ancestor(w) != nullptr) {
    SendNotifyMessageW(w, WM_MOUSEMOVE, flags, MAKELPARAM(p.x, p.y));
  }
}

void _uint_app_command_accelerator(MSG* m) {
  const int key = uiw_key_from_msg(m);
  if (((key >> 16) & 0xFF) == 0) return;
  const DBHandle focus = _ui_focus_take_deferred();
  if (focus == DB_HANDLE_ERROR || uiw_is_text_area(focus) != 0 || uiw_has_accelerator(focus, key) == 0) return;
  m->message = WM_NULL;
  uiw_accelerator(focus, key);
}

void _uint_raise_arm_disarm(const MSG* m) {
  const UINT n = m->message;
  if ((m->wParam & msg_other_buttons(n)) != 0) return;
  if (msg_is_press(n)) {
    _ui_krn_global_call_action(kMsgActArm);
  } else if (n == WM_LBUTTONUP || n == WM_RBUTTONUP || n == WM_MBUTTONUP) {
    _ui_krn_global_call_action(kMsgActDisarm);
  }
}

void uint_process_message(MSG* m, WNDPROC proc, LRESULT* result) {
  _uint_fix_message(m);
  _uint_report_input_usage(m);
  // An open gallery menu sees the pointer and keys first; it lets them on.
  if (_uint_call_mouse_filter(m) == 0) {
    m->message = WM_NULL;
    return;
  }
  bool skip_to_gate = false;
  switch (m->message) {
    case WM_INPUTLANGCHANGEREQUEST: m->hwnd = _uint_get_app_window(); break;
    case WM_KEYDOWN: case WM_KEYUP: case WM_SYSKEYDOWN: case WM_SYSKEYUP: _uint_modifier_mouse_move(m); break;
    case kImeComposition: {
      g_composition = static_cast<WCHAR>(LOWORD(m->wParam));
      WCHAR first = 0;
      if (uiw_ime_get_composition(m->hwnd, &first, 1) > 0) g_composition = first;
      m->wParam = g_composition;
      break;
    }
    case WM_MOUSEMOVE:
      if (_uint_accept_mouse_move(m) == 0) {
        m->message = WM_NULL;
        skip_to_gate = true;
      } else {
        _uint_track_hover(m);
      }
      break;
    case WM_MOUSELEAVE: _uint_track_hover(m); break;
    case kAppCommand: _uint_app_command_accelerator(m); break;
    default: break;
  }
  DBHandle component = uiw_comp_from_msg(m);
  if (!skip_to_gate) {
    if ((m->message == WM_MBUTTONUP || m->message == WM_MBUTTONDBLCLK) &&
        (m->wParam & (MK_LBUTTON | MK_RBUTTON)) == 0 && component != DB_HANDLE_ERROR) {
      uiw_process_button2(component);
    }
    if (msg_is_key(m->message)) {
      const DBHandle focus = uiw_focus_get();
      const DBHandle device = focus != DB_HANDLE_ERROR ? _ui_krn_get_device(focus) : DB_HANDLE_ERROR;
      if (db_key_is_valid(device) != 0 && _ui_dlg_can_get_user_input(device) != 2) {
        const DBHandle focused = uiw_focus_allowed();
        if (db_key_is_valid(focused) != 0 && focused != device) {
          uiw_class_do_operation(device, UI_raise_dialog_Op);
          uiw_class_do_operation(device, UI_activate_dialog_Op);
        }
      }
    }
  }
  // Blocking gate.
  DBHandle gate_device = DB_HANDLE_ERROR;
  const bool plain_move = m->message == WM_MOUSEMOVE && (m->wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) == 0;
  const bool gated_kind = msg_is_key(m->message) || (msg_is_mouse(m->message) && !plain_move) || m->message == WM_SETFOCUS;
  // With views the gate and the right button go by the view's component.
  const DBHandle viewed = gated_kind && component == DB_HANDLE_ERROR ? view_comp_of_msg(m) : DB_HANDLE_ERROR;
  if (gated_kind && uiw_window_can_activate(m->hwnd, &gate_device) != 0) {
    if (gate_device == DB_HANDLE_ERROR && viewed != DB_HANDLE_ERROR) gate_device = _ui_krn_get_device(viewed);
    const int blocked = gate_device != DB_HANDLE_ERROR ? _ui_dlg_can_get_user_input(gate_device) : 0;
    bool pass = blocked == 0;
    const DBHandle gated = component != DB_HANDLE_ERROR ? component : viewed;
    if (!pass && gated != DB_HANDLE_ERROR) {
      const DBHandle comp_device = _ui_krn_get_device(gated);
      pass = (blocked == 1 && _ui_dlg_modal_override(comp_device) != 0) ||
             (msg_is_mouse(m->message) && GetCapture() == m->hwnd && m->hwnd != nullptr) ||
             uiw_allow_event(gated, m) != 0;
    }
    if (!pass) {
      if (_uint_is_toolkit_window(m->hwnd) == 0 && _ui_call_allow_blocked_input(m) != 0) {
        msg_dispatch(m, proc, result);
      } else {
        const UINT n = m->message;
        if (n == WM_KEYDOWN || n == WM_SYSKEYDOWN || msg_is_press(n)) uiw_do_beep(1);
        m->message = WM_NULL;
      }
      _uint_raise_arm_disarm(m);
      return;
    }
  }
  bool skip_alt_pending = skip_to_gate;
  if (!skip_to_gate) {
    // Lone Alt. With views a key's component is the focused view's.
    const DBHandle keyed = component != DB_HANDLE_ERROR ? component : viewed;
    if (m->message == WM_SYSKEYDOWN && m->wParam == VK_MENU && !msg_any_button_down() && msg_is_own(m->hwnd) &&
        keyed != DB_HANDLE_ERROR) {
      skip_alt_pending = true;
      if ((m->lParam & (1 << 30)) == 0) {
        if (uiw_top_active_menu() != DB_HANDLE_ERROR && uiw_use_capture() != 0) {
          HWND focus = GetFocus();
          HWND window = m->hwnd;
          if (HWND capture = GetCapture(); capture != nullptr) {
            _uint_send_message(capture, WM_CANCELMODE, 0, 0);
            ReleaseCapture();
          }
          uiw_dismiss_active_menus(DB_HANDLE_ERROR);
          if (IsWindow(window) == FALSE && window == focus) {
            HWND now = GetFocus();
            if (now == nullptr) now = GetActiveWindow();
            if (now == nullptr) now = _uint_get_app_window();
            m->hwnd = now;
          }
        } else {
          g_alt_pending = 1;
        }
        uiw_comp_set_display_bits(_ui_krn_get_device(keyed), 2 | 8);
      }
    }
    if (!skip_alt_pending && g_alt_pending != 0) {
      const UINT n = m->message;
      if (n == WM_SYSKEYUP && m->wParam == VK_MENU && msg_is_own(m->hwnd) && keyed != DB_HANDLE_ERROR) {
        g_alt_pending = 0;
        uiw_accelerator(keyed, UINT_LONE_ALT_KEY);
        skip_alt_pending = true;
      } else if (n == WM_KEYDOWN || n == WM_SYSKEYDOWN || msg_is_press(n)) {
        g_alt_pending = 0;
      }
    }
    if (!skip_alt_pending && (m->message == WM_MOUSEWHEEL || m->message == WM_MOUSEHWHEEL)) {
      msg_wheel_routing(m);
      component = uiw_comp_from_msg(m);
    }
  }
  if ((msg_is_key(m->message) || msg_is_mouse(m->message) || m->message == WM_SETFOCUS) && m->hwnd != nullptr &&
      _uint_is_toolkit_window(m->hwnd) == 0) {
    msg_redirect(m, component);
  }
  DBHandle noted = DB_HANDLE_ERROR;
  if ((m->message == WM_RBUTTONDOWN || m->message == WM_RBUTTONDBLCLK) &&
      (m->wParam & (MK_LBUTTON | MK_MBUTTON)) == 0 && msg_is_own(m->hwnd)) {
    noted = component != DB_HANDLE_ERROR ? component : viewed;
  }
  msg_dispatch(m, proc, result);
  if (noted != DB_HANDLE_ERROR && uiw_process_button3(noted, DB_HANDLE_ERROR) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error processing Button3 Down for: %s", "_uint_krn_process_event",
                  _ui_msg_component_path(noted));
  }
  _uint_raise_arm_disarm(m);
}

// ---- Window procedures and the host loop --------------------------------------------

ATOM _uint_hook_property_atom() {
  static ATOM atom = 0;
  return _uint_kept_atom(&atom, u"UINT Windows Hook Data");
}

WNDPROC _uint_get_window_proc(HWND window) {
  if (g_hook_installed != 0) {
    if (HANDLE stored = GetPropW(window, MAKEINTATOM(_uint_hook_property_atom())); stored != nullptr) {
      return reinterpret_cast<WNDPROC>(stored);
    }
  }
  return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
}

void _uint_set_window_proc(HWND window, WNDPROC proc) {
  if (g_hook_installed != 0) {
    SetPropW(window, MAKEINTATOM(_uint_hook_property_atom()), reinterpret_cast<HANDLE>(proc));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_uint_host_wnd_proc));
  } else {
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(proc));
  }
}

int uint_run_host_loop() {
  if (g_host_loop == nullptr) return 0;
  const int saved = g_queue_drain;
  g_queue_drain = 1;
  g_host_loop();
  g_queue_drain = saved;
  return 1;
}

int _uint_attach_host_loop(int (*loop)(), UINT quit_message, char** command_line) {
  if (g_hook_installed == 0) {
    g_hook_installed = 1;
    _uint_register_wnd_proc(_uint_host_wnd_proc, 0);
    g_cbt_hook = SetWindowsHookExW(WH_CBT, _uint_cbt_hook_proc, _uint_get_instance(), GetCurrentThreadId());
    std::atexit(_uint_detach_host_loop);
  }
  g_host_loop = loop;
  g_host_quit = quit_message;
  if (command_line != nullptr) {
    std::string text = GetCommandLineA();
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
      out += text[i];
    }
    *command_line = static_cast<char*>(std::malloc(out.size() + 1));
    if (*command_line != nullptr) std::memcpy(*command_line, out.c_str(), out.size() + 1);
  }
  return 0;
}

int _uint_post_quit() {
  if (g_host_loop == nullptr) return 0;
  if (g_host_quit != 0 && g_host_quit != WM_QUIT) {
    PostMessageW(nullptr, g_host_quit, 0, 0);
  } else {
    PostQuitMessage(1);
  }
  return 0;
}

void _uint_detach_host_loop() {
  if (g_cbt_hook != nullptr) UnhookWindowsHookEx(g_cbt_hook);
  g_cbt_hook = nullptr;
  g_hook_installed = 0;
}

LRESULT _uint_cbt_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  const auto window = reinterpret_cast<HWND>(wparam);
  const LPCWSTR property = MAKEINTATOM(_uint_hook_property_atom());
  if (code == HCBT_CREATEWND && IsWindowUnicode(window) != FALSE && _uint_is_toolkit_window(window) != 0 &&
      GetPropW(window, property) == nullptr) {
    SetPropW(window, property, reinterpret_cast<HANDLE>(GetWindowLongPtrW(window, GWLP_WNDPROC)));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(_uint_host_wnd_proc));
  } else if (code == HCBT_DESTROYWND && IsWindowUnicode(window) != FALSE) {
    if (HANDLE stored = RemovePropW(window, property); stored != nullptr) {
      SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(stored));
    }
  }
  return CallNextHookEx(g_cbt_hook, code, wparam, lparam);
}

LRESULT _uint_host_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const WNDPROC proc = _uint_get_window_proc(window);
  if (proc == reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC)) || proc == _uint_host_wnd_proc) {
    return DefWindowProcW(window, message, wparam, lparam);
  }
  const int saved = g_queue_drain;
  g_queue_drain = 0;
  LRESULT result = 0;
  if (g_host_reentry != 0) {
    result = CallWindowProcW(proc, window, message, wparam, lparam);
  } else {
    g_host_reentry = 1;
    MSG m{window, message, wparam, lparam, 0, {0, 0}};
    _uint_krn_process_event(&m, proc, &result);
    g_host_reentry = 0;
  }
  if (saved == 1) {
    while (_ui_queued_action_count() > 0) {
      void* head = nullptr;
      int type = 0;
      aq_peek_action(&type, &head);
      _ui_process_queued_action();
      void* now = nullptr;
      if (aq_peek_action(&type, &now) != 0 && now == head) break;
    }
  }
  g_queue_drain = saved;
  return result;
}

void* uint_routed_child(MSG* m) {
  MSG copy = *m;
  return uiw_vwin_translate_mouse_msg(&copy);
}
