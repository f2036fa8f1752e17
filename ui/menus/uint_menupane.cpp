// The MenuPane's Windows part: its popup or child window with the inner
// window that holds the items, posting with the system's menu animation,
// the keyboard-focus window and the capture while the menu is open, and
// the window procedure that turns the pointer and the keys into the
// menu's operations.
#include <algorithm>
#include <string>
#include <vector>

#include "menupane_internal.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/metrics.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "coreservices/dllaq.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/comp_window.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attrcore.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uimenus/saveunder.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
#include "uiresources/trail.h"

namespace menus {

namespace {

constexpr int kKeyReturn = UI_KEY_ID_RETURN;
// Sliding menus take 100 ms, fading ones 200 ms.
constexpr DWORD kSlideTime = 100, kFadeTime = 200;

ATOM g_plain = 0, g_shadowed = 0;

// {outer, focus, inner}
HWND* parts_of(DBHandle menu) {
  return static_cast<HWND*>(_ui_attr_retrieve_ptr(menu, UI_class_parts_Attr));
}
HWND outer_of(DBHandle menu) {
  HWND* p = parts_of(menu);
  return p != nullptr ? p[0] : nullptr;
}

DBHandle menu_of(HWND window) {
  const auto menu = static_cast<DBHandle>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return menu != 0 && db_key_is_valid(menu) != 0 ? menu : DB_HANDLE_ERROR;
}

LRESULT menu_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM register_classes(bool shadow) {
  static const char* const fn = "_uint_menu_register";
  static const char* const failed = "%s - failed to register MenuPane class";
  if (comp::register_class(&g_plain, u"MenuPane", menu_proc, COLOR_BTNFACE, fn, failed,
                           CS_SAVEBITS) == 0)
    return 0;
  comp::register_class(&g_shadowed, u"MenuPaneDS", menu_proc, COLOR_BTNFACE, fn, failed,
                       CS_SAVEBITS | CS_DROPSHADOW);
  return shadow && g_shadowed != 0 ? g_shadowed : g_plain;
}

HWND nursery_window(DBHandle parent, DBHandle menu) {
  DBHandle nursery = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(parent, menu, &nursery) == 0 && nursery != DB_HANDLE_ERROR &&
      nursery != 0) {
    const auto* p = static_cast<HWND const*>(_ui_attr_retrieve_ptr(nursery, UI_class_parts_Attr));
    if (p != nullptr && p[2] != nullptr) return p[2];
  }
  return _uint_get_app_window();
}

void paint(DBHandle menu, HWND w, HDC dc) {
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, dc, &gc) != 0) return;
  const bool inner = parts_of(menu) != nullptr && parts_of(menu)[2] == w && parts_of(menu)[0] != w;
  menu_paint(menu, &gc, 0, 0, inner);
  _ui_gr_close_gc(&gc);
}

// ---- Events ----------------------------------------------------------------------------------

int dismiss(DBHandle menu) { return menu_dismiss(menu); }

void motion(DBHandle menu, int x, int y, int extra, int* inside, int* on_container) {
  _ui_krn_class_do_operation(menu, UI_pointer_motion_Op, x, y, inside, on_container, extra);
}

}  // namespace

bool inside_chain(int x, int y) {
  return _ui_find_active_menu(DB_HANDLE_ERROR, x, y) != DB_HANDLE_ERROR;
}

void menu_motion(DBHandle menu, int x, int y, int extra) {
  int inside = 0, on_container = 0;
  motion(menu, x, y, extra, &inside, &on_container);
}

// The left or right button let go over the menus: the selected item acts.
void menu_release(DBHandle menu, int x, int y) {
  int inside = 0, on_container = 0;
  motion(menu, x, y, 0, &inside, &on_container);
  if (!inside_chain(x, y)) {
    dismiss(menu);
    return;
  }
  DBHandle target = _ui_find_active_menu(DB_HANDLE_ERROR, x, y);
  if (target == DB_HANDLE_ERROR) target = menu;
  const std::vector<DBHandle> list = children_of(target);
  const int s = get(target, UI_menu_selection_Attr, -1);
  if (s < 0 || s >= static_cast<int>(list.size())) return;
  const DBHandle item = list[static_cast<size_t>(s)];
  const bool container = _ui_krn_is_container_class(item) == 1;
  _ui_krn_class_do_operation(target, UI_activate_item_Op, static_cast<intptr_t>(on_container));
  if (!container && db_key_is_valid(menu) != 0) dismiss(menu);
}

bool menu_is_gallery(DBHandle menu) {
  if (get(menu, UI_gallery_event_handling_Attr) != 0) return true;
  const std::vector<DBHandle> list = children_of(menu);
  return !list.empty() && _ui_krn_get_class_id(list[0]) == UI_Layout_Class;
}

namespace {

// An accelerator the open menu passes on: one of the desktop's, or, in a
// gallery, one of the gallery's own components.
bool passes_accelerator(DBHandle menu, ui_keycode_t key) {
  const int code = static_cast<int>(key);
  DBHandle target = DB_HANDLE_ERROR;
  if (_ui_key_has_accelerator(menu, code) != 1 || _ui_key_accelerator_target(menu, code, &target) != 1)
    return false;
  const DBHandle desktop = _ui_krn_get_desktop();
  if (desktop != DB_HANDLE_ERROR && _ui_krn_get_device(target) == desktop) return true;
  if (!menu_is_gallery(menu)) return false;
  return _ui_krn_get_popup_ancestor(target) == menu;
}

}  // namespace

// A key while the menu is open; 1 when it dismissed the menu.
int menu_key(DBHandle menu, ui_keycode_t key) {
  int not_consumed = 0;
  if (_ui_krn_class_do_operation(menu, UI_key_press_Op, static_cast<int>(key), &not_consumed) != 0)
    return -1;
  const int id = ui_key_id(key);
  if (id != kKeyReturn && id != ui_key_id(kEscapeCode) && passes_accelerator(menu, key)) {
    _ui_key_dispatch(menu, key, 0);
  }
  if (not_consumed == 0 || db_key_is_valid(menu) == 0) return 0;
  if (id == kKeyReturn) {
    _ui_krn_class_do_operation(menu, UI_activate_item_Op, static_cast<intptr_t>(1));
  }
  if (db_key_is_valid(menu) != 0 && get(menu, UI_managed_Attr) != 0) dismiss(menu);
  return 1;
}

namespace {

void release_grab(DBHandle menu);

// ---- Galleries: their own components take the pointer inside them ----------------------

// An open gallery menu and its window; whether it was managed when its
// filter last looked.
struct gallery_entry {
  DBHandle menu;
  HWND window;
  bool managed;
  HWND owner;
};
std::vector<gallery_entry> g_galleries;

bool on_window(HWND w, POINT p) {
  RECT r{};
  return w != nullptr && GetWindowRect(w, &r) != FALSE && p.x >= r.left && p.x < r.right && p.y >= r.top &&
         p.y < r.bottom;
}

// The last of the mouse messages, the horizontal wheel included.
constexpr UINT kLastMouseMessage = 0x20E;

// Sees the thread's pointer and keys while a gallery is open: the pointer
// leaving it gives the menu the capture back (not over the owner's window
// of a DialogStyle 1 menu), inside it the keyboard follows the pointer,
// Escape inside it closes it.
int gallery_filter(HWND /*window*/, UINT message, WPARAM wparam, POINT at, DWORD /*time*/) {
  if (g_galleries.empty()) return 1;
  gallery_entry& e = g_galleries.back();
  if (db_key_is_valid(e.menu) == 0 || parts_of(e.menu) == nullptr) {
    g_galleries.pop_back();
    if (g_galleries.empty()) remove_mouse_filter(gallery_filter);
    return 1;
  }
  const bool was_managed = e.managed;
  e.managed = get(e.menu, UI_managed_Attr) != 0;
  const bool inside = e.managed && on_window(e.window, at);
  const HWND capture = GetCapture();
  if (capture == nullptr && was_managed) {
    if (!e.managed) {
      platform_grab(e.menu, 0);
      return 1;
    }
    if (!inside) {
      if (!in_client(e.owner, at)) SetCapture(e.window);
    } else if (message >= WM_MOUSEFIRST && message <= kLastMouseMessage) {
      gallery_focus_follows(e.menu, _ui_comp_at_screen_point(at.x, at.y));
    }
  }
  if (message == WM_KEYDOWN && wparam == VK_ESCAPE &&
      (inside ? capture == nullptr : capture == e.window))
    menu_key(e.menu, kEscapeCode);
  return 1;
}

}  // namespace

namespace {

bool live(DBHandle c) { return c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

// The component's own window (for a windowless one, the window of the
// window object showing its view), or null.
HWND window_of_comp(DBHandle c) {
  if (!live(c)) return nullptr;
  HWND w = nullptr;
  if (_ui_sysdep_index() == 4) {
    const auto* parts =
        static_cast<ui_view_t* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
    const ui_winobj_t* host =
        parts != nullptr && parts[0] != nullptr ? _ui_view_root_host(parts[0]) : nullptr;
    w = host != nullptr ? host->window : nullptr;
  } else if (_ui_comp_main_window(c, &w) != 0) {
    w = nullptr;
  }
  return w != nullptr && IsWindow(w) != FALSE ? w : nullptr;
}

}  // namespace

HWND owner_window(DBHandle menu) {
  const DBHandle device = _ui_krn_get_device(menu);
  if (HWND w = window_of_comp(device); w != nullptr) return w;
  // A device without a window of its own: its owner's, else the window of
  // the dialog that blocks the others.
  const auto owner =
      static_cast<DBHandle>(get(device, UI_owner_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (HWND w = window_of_comp(owner); w != nullptr) return w;
  const DBHandle top = uiw_dialog_blocking_top();
  if (!live(top) || _ui_krn_is_managed(top) != 1 || top == _ui_krn_get_desktop()) return nullptr;
  return window_of_comp(top);
}

HWND gallery_owner(DBHandle menu) {
  return get(menu, UI_dialog_style_Attr, 3) == 1 ? owner_window(menu) : nullptr;
}

bool in_client(HWND window, POINT at) {
  RECT r{};
  if (window == nullptr || IsWindow(window) == FALSE || GetClientRect(window, &r) == FALSE) return false;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  return at.x >= origin.x && at.x < origin.x + r.right && at.y >= origin.y && at.y < origin.y + r.bottom;
}

void gallery_focus_follows(DBHandle menu, DBHandle under) {
  if (under == DB_HANDLE_ERROR || under == menu || db_key_is_valid(under) == 0 ||
      _ui_krn_focus_follows_pointer(under) == 0 || _ui_krn_is_focusable(under) != 1)
    return;
  // Within one owner the focus moves only for an owner keeping component
  // flags, and never onto the component that has it.
  const DBHandle pending = _ui_focus_take_deferred();
  if (pending != DB_HANDLE_ERROR && db_key_is_valid(pending) != 0) {
    const DBHandle owner = _ui_krn_get_owner(under);
    if (_ui_krn_get_owner(pending) == owner &&
        (pending == under || _ui_krn_has_component_flags(owner) != 1))
      return;
  }
  _ui_focus_update(under);
}

namespace {

void gallery_add(DBHandle menu, HWND window) {
  for (const gallery_entry& e : g_galleries)
    if (e.menu == menu) return;
  g_galleries.push_back({menu, window, true, gallery_owner(menu)});
  if (g_galleries.size() == 1) add_mouse_filter(gallery_filter);
}

void gallery_remove(DBHandle menu) {
  std::erase_if(g_galleries, [menu](const gallery_entry& e) { return e.menu == menu; });
  if (g_galleries.empty()) remove_mouse_filter(gallery_filter);
}

bool holds_capture(HWND w) {
  const HWND capture = GetCapture();
  return capture != nullptr && (capture == w || GetParent(w) == capture || GetParent(capture) == w);
}

POINT screen_point(HWND w, LPARAM lparam) {
  POINT p{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
  ClientToScreen(w, &p);
  return p;
}

LRESULT menu_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  // The items may be virtual children of the inner window.
  LRESULT handled = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &handled) != 0) return handled;
  const DBHandle menu = menu_of(w);
  if (menu == DB_HANDLE_ERROR || parts_of(menu) == nullptr)
    return DefWindowProcW(w, message, wparam, lparam);
  HWND* p = parts_of(menu);
  const bool focus_window = p[1] == w && p[0] != w;
  // Over a posted gallery the pointer belongs to its own components.
  if (!focus_window && message >= WM_MOUSEFIRST && message <= WM_MOUSELAST &&
      IsWindowVisible(p[0]) != FALSE && menu_is_gallery(menu)) {
    POINT at{static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam))};
    if (message != WM_MOUSEWHEEL) ClientToScreen(w, &at);
    if (on_window(p[0], at)) {
      if (holds_capture(w)) ReleaseCapture();
      return DefWindowProcW(w, message, wparam, lparam);
    }
  }
  if (focus_window) {
    if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
      MSG m{w, message, wparam, lparam, 0, {}};
      menu_key(menu, _ui_key_from_msg(&m));
      return 0;
    }
    return DefWindowProcW(w, message, wparam, lparam);
  }
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      paint(menu, w, dc);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
      MSG m{w, message, wparam, lparam, 0, {}};
      menu_key(menu, _ui_key_from_msg(&m));
      return 0;
    }
    case WM_CANCELMODE:
      if (holds_capture(w)) menu_key(menu, kEscapeCode);
      return 0;
    case WM_CAPTURECHANGED: {
      // A window of another thread took the pointer: the menu goes as with Escape.
      const auto taker = reinterpret_cast<HWND>(lparam);
      if (taker != nullptr && GetWindowThreadProcessId(taker, nullptr) != GetCurrentThreadId()) {
        menu_key(menu, kEscapeCode);
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (holds_capture(w)) {
        const POINT s = screen_point(w, lparam);
        int inside = 0, on_container = 0;
        motion(menu, s.x, s.y, 0, &inside, &on_container);
      }
      return 0;
    case UINT_VWIN_ENTER:
    case UINT_VWIN_LEAVE:
      // Crossings the router made up, and those while the menu holds the
      // pointer, are no help's business.
      if ((wparam & 0x20000) == 0 && !holds_capture(w))
        _ui_help_event(menu, message == UINT_VWIN_ENTER ? UI_HELP_ENTER : UI_HELP_LEAVE);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      if (message != WM_MBUTTONDOWN) _ui_help_event(DB_HANDLE_ERROR, UI_HELP_PRESS);
      if (!holds_capture(w)) return 0;
      const POINT s = screen_point(w, lparam);
      if (message != WM_MBUTTONDOWN) {
        int inside = 0, on_container = 0;
        if (message == WM_LBUTTONDOWN) motion(menu, s.x, s.y, 1, &inside, &on_container);
        motion(menu, s.x, s.y, 0, &inside, &on_container);
        if (inside_chain(s.x, s.y)) return 0;
      }
      const bool replay = get(menu, UI_replay_dismiss_event_Attr) != 0;
      release_grab(menu);
      // The click that closed the menu also reaches what lies below.
      if (replay && db_key_is_valid(menu) != 0 && get(menu, UI_closing_Attr) != 0) {
        _uint_forward_mouse_msg(w, message, wparam, lparam);
      }
      return 0;
    }
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      if (holds_capture(w)) {
        const POINT s = screen_point(w, lparam);
        menu_release(menu, s.x, s.y);
      }
      _ui_help_event(DB_HANDLE_ERROR, UI_HELP_PRESS);
      return 0;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

void release_grab(DBHandle menu) {
  platform_grab(menu, 0);
  dismiss(menu);
}

// ---- Slots -----------------------------------------------------------------------------------

int realize(DBHandle parent, DBHandle menu, const char* name) {
  const bool shadow = get(menu, UI_drop_shadow_Attr) != 0 && [] {
    BOOL on = FALSE;
    SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &on, 0);
    return on != FALSE;
  }();
  const ATOM atom = register_classes(shadow);
  if (atom == 0) return -1;
  const bool embedded = is_embedded(menu);
  HWND outer =
      embedded ? CreateWindowExW(
                     0, MAKEINTATOM(atom), nullptr, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0,
                     0, 0, 0, nursery_window(parent, menu), nullptr, _uint_get_instance(), nullptr)
               : CreateWindowExW(0, MAKEINTATOM(atom), nullptr, WS_POPUP | WS_CLIPCHILDREN, 0, 0, 0,
                                 0, _uint_get_app_window(), nullptr, _uint_get_instance(), nullptr);
  if (outer == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_menu_realize - failed to create menu control: %s",
                  name != nullptr ? name : "");
    return -1;
  }
  SetWindowLongPtrW(outer, GWLP_USERDATA, static_cast<LONG_PTR>(menu));
  HWND inner = outer;
  if (!embedded) {
    plat::DesktopHints hints;
    hints.role = plat::DesktopRole::Menu;
    plat::set_desktop_hints(outer, hints);
    inner = CreateWindowExW(0, MAKEINTATOM(g_plain), nullptr,
                            WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 0, 0, 0, 0, outer,
                            nullptr, _uint_get_instance(), nullptr);
    if (inner == nullptr) {
      DestroyWindow(outer);
      _ui_msg_error(UI_MSG_INTERNAL, "_uint_menu_realize - failed to create menu control: %s",
                    name != nullptr ? name : "");
      return -1;
    }
    SetWindowLongPtrW(inner, GWLP_USERDATA, static_cast<LONG_PTR>(menu));
  }
  auto* p = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  p[0] = outer;
  p[1] = nullptr;
  p[2] = inner;
  if (_ui_attr_modify_value(menu, UI_class_parts_Attr, static_cast<void*>(p)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_menu_realize - error occurred for menu: %s", path(menu));
    return -1;
  }
  return 0;
}

int destroy(DBHandle menu) {
  HWND* p = parts_of(menu);
  if (p == nullptr) return 0;
  if (p[1] != nullptr) DestroyWindow(p[1]);
  if (p[0] != nullptr) DestroyWindow(p[0]);
  freemem(p);
  _ui_attr_modify_value(menu, UI_class_parts_Attr, static_cast<void*>(nullptr));
  return 0;
}

DWORD slide_flags(int direction) {
  if (direction < 1 || direction > 9) return AW_SLIDE | AW_CENTER;
  const int column = (direction - 1) % 3, row = (direction - 1) / 3;
  DWORD flags = AW_SLIDE;
  if (column == 0) flags |= AW_HOR_NEGATIVE;
  if (column == 2) flags |= AW_HOR_POSITIVE;
  if (row == 0) flags |= AW_VER_NEGATIVE;
  if (row == 2) flags |= AW_VER_POSITIVE;
  return flags == AW_SLIDE ? AW_SLIDE | AW_CENTER : flags;
}

bool system_setting(UINT action) {
  BOOL on = FALSE;
  SystemParametersInfoW(action, 0, &on, 0);
  return on != FALSE;
}

// The menu comes up under the pointer: what was under it hears that the
// pointer left, stops its hover transitions, and the next move finds the
// menu.
void pointer_leaves_hover() {
  const HWND hover = _uint_get_hover_window();
  if (hover == nullptr || IsWindow(hover) == FALSE) return;
  POINT at{};
  GetCursorPos(&at);
  ScreenToClient(hover, &at);
  _uint_send_message(hover, UINT_POINTER_LEAVE, 0, MAKELPARAM(at.x, at.y));
  _uint_hover_forget();
  _uint_post_pointer_move();
  _ui_gr_stop_animations(hover, 1);
}

// A popup floats over other programs' windows only while its own program
// is in front: the foreground window is this thread's, or is (or shares
// the thread of) the top-level window the menu belongs to. With nothing
// in front it floats.
bool program_in_front(DBHandle menu, HWND outer) {
  const HWND front = GetForegroundWindow();
  if (front == nullptr) return true;
  const DWORD front_thread = GetWindowThreadProcessId(front, nullptr);
  if (front_thread == GetCurrentThreadId()) return true;
  HWND owner = owner_window(menu);
  if (owner == nullptr) owner = GetParent(outer);
  const HWND root = owner != nullptr ? GetAncestor(owner, GA_ROOT) : nullptr;
  return root != nullptr &&
         (root == front || GetWindowThreadProcessId(root, nullptr) == front_thread);
}

int post(DBHandle menu, const int* r, const int* a, bool popup) {
  HWND* p = parts_of(menu);
  if (p == nullptr) return -1;
  _ui_attr_modify_value(menu, kMenuFocusParent, static_cast<void*>(GetFocus()));
  _ui_attr_modify_value(menu, kMenuFocus, static_cast<void*>(_uint_vwin_get_focus()));
  if (!popup || is_embedded(menu)) {
    SetWindowPos(p[0], nullptr, r[0], r[1], r[2], r[3], SWP_NOACTIVATE | SWP_NOZORDER);
    ShowWindow(p[0], SW_SHOWNA);
    return 0;
  }
  SetWindowPos(p[2], nullptr, a[0], a[1], a[2], a[3], SWP_NOACTIVATE | SWP_NOZORDER);
  ShowWindow(p[2], SW_SHOWNA);
  const bool was_visible = IsWindowVisible(p[0]) != FALSE;
  if (!was_visible && GetCapture() == nullptr && _uint_vwin_get_capture() == nullptr &&
      _ui_is_reading_trail() == 0)
    pointer_leaves_hover();
  const bool topmost = was_visible || program_in_front(menu, p[0]);
  SetWindowPos(p[0],
               was_visible ? nullptr
               : topmost   ? HWND_TOPMOST
                           : HWND_NOTOPMOST,
               r[0], r[1], r[2], r[3], SWP_NOACTIVATE | (was_visible ? SWP_NOZORDER : 0));
  if (was_visible) return 0;
  const int direction = get(menu, UI_resizing_Attr);
  if (topmost && direction != 0 && _ui_is_reading_trail() == 0 &&
      system_setting(SPI_GETMENUANIMATION)) {
    if (system_setting(SPI_GETMENUFADE)) {
      _ui_saveunder_animate_window(p[0], kFadeTime, AW_BLEND);
    } else {
      _ui_saveunder_animate_window(p[0], kSlideTime, slide_flags(direction));
    }
  } else {
    _ui_saveunder_show_window(p[0], SW_SHOWNA);
  }
  UpdateWindow(p[0]);
  return 0;
}

int unpost(DBHandle menu) {
  HWND* p = parts_of(menu);
  if (p == nullptr) return 0;
  if (GetCapture() == p[0]) platform_grab(menu, 0);
  // The keyboard in the focus window, or in the popup itself (a gallery
  // has it), goes back to where it was.
  const HWND keyboard = GetFocus();
  const bool had_focus = keyboard != nullptr &&
                         (keyboard == p[1] || keyboard == p[0] || IsChild(p[0], keyboard) != FALSE);
  if (get(menu, UI_resizing_Attr) != 0) {
    // The chosen item fades out on its own while the menu goes.
    const int* chosen = chosen_rect(menu);
    if (chosen != nullptr && chosen[2] > 0 && chosen[3] > 0 && _ui_is_reading_trail() == 0 &&
        system_setting(SPI_GETSELECTIONFADE)) {
      menu_fade_selection(p[0], chosen);
    }
    reset_chosen_rect(menu);
  }
  _ui_saveunder_show_window(p[0], SW_HIDE);
  // The focus goes back to the window that had it when the menu came, and
  // to its virtual child that had it.
  const auto back = static_cast<HWND>(_ui_attr_retrieve_ptr(menu, kMenuFocusParent));
  const auto child = static_cast<HWND>(_ui_attr_retrieve_ptr(menu, kMenuFocus));
  if (had_focus && back != nullptr && IsWindow(back) != FALSE) {
    SetFocus(back);
    if (child != nullptr && child != back) _uint_vwin_set_focus(child);
  }
  _ui_attr_modify_value(menu, kMenuFocus, static_cast<void*>(nullptr));
  _ui_attr_modify_value(menu, kMenuFocusParent, static_cast<void*>(nullptr));
  if (p[1] != nullptr) {
    DestroyWindow(p[1]);
    p[1] = nullptr;
  }
  return 0;
}

}  // namespace

namespace {

// The component lies inside the menu: its parents (its _Parent where
// one is set) reach the menu, so the items of its submenus do too.
bool inside_menu(DBHandle c, DBHandle menu) {
  if (c == menu) return false;
  for (int depth = 0; live(c) && depth < 256; ++depth) {
    if (c == menu) return true;
    const DBHandle up = _ui_krn_get_parent(c);
    if (up == c) return false;
    c = up;
  }
  return false;
}

// Each time the queue is about to run an action: one of a component
// inside the menu that dismisses a menu (a button of a gallery acting,
// say) dismisses this one.
int action_listener(void* data) {
  const auto menu = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  DBHandle c = DB_HANDLE_ERROR;
  int action = 0;
  if (!live(menu) || _ui_peek_dialog_action(&c, &action) != 1 || !inside_menu(c, menu)) return 1;
  // Selecting a cascade only opens its own menu.
  if (action == UI_Select_Action && _ui_krn_get_class_id(c) == UI_CascadeButton_Class) return 1;
  int dismisses = action == UI_None_Action ? 1 : 0;
  if (dismisses == 0) _ui_krn_class_do_operation(c, UI_action_dismisses_Op, action, &dismisses);
  if (dismisses != 1) return 1;
  dismiss(menu);
  if (live(menu) && get(menu, UI_closing_Attr) != 0 && _ui_krn_is_realized(menu) == 1)
    platform_grab(menu, 0);
  return 1;
}

void* key_of(DBHandle menu) { return reinterpret_cast<void*>(static_cast<intptr_t>(menu)); }

}  // namespace

void listen_to_actions(DBHandle menu, bool on) {
  if ((get(menu, kMenuGalleryGrab) != 0) == on) return;
  if (on) {
    aq_add_listener(action_listener, key_of(menu));
  } else {
    aq_remove_listener(key_of(menu), action_listener);
  }
  put(menu, kMenuGalleryGrab, on ? 1 : 0);
}

void platform_grab(DBHandle menu, int take) {
  if (_ui_sysdep_index() == 4) {
    view_grab(menu, take);
    return;
  }
  HWND* p = parts_of(menu);
  if (p == nullptr || is_embedded(menu)) return;
  if (take != 0) {
    if (p[1] == nullptr) {
      p[1] = CreateWindowExW(0, MAKEINTATOM(g_plain), u"MenuFocus", WS_CHILD, 0, 0, 0, 0, p[0],
                             nullptr, _uint_get_instance(), nullptr);
      if (p[1] != nullptr) SetWindowLongPtrW(p[1], GWLP_USERDATA, static_cast<LONG_PTR>(menu));
    }
    if (HWND holder = GetCapture(); holder != p[0])
      _ui_attr_modify_value(menu, kMenuSavedGrab, static_cast<void*>(holder));
    // Without real capture (a shadow's drag holds the pointer and opens
    // menus on its way) the menu takes neither the focus nor the pointer:
    // either would end that drag.
    const bool capture = _ui_use_capture() != 0;
    if (capture && get(menu, UI_auto_focus_Attr) != 0 && p[1] != nullptr) SetFocus(p[1]);
    if (menu_is_gallery(menu)) gallery_add(menu, p[0]);
    listen_to_actions(menu, true);
    if (capture) SetCapture(p[0]);
    return;
  }
  gallery_remove(menu);
  listen_to_actions(menu, false);
  if (GetCapture() == p[0]) ReleaseCapture();
  if (auto saved = static_cast<HWND>(_ui_attr_retrieve_ptr(menu, kMenuSavedGrab));
      saved != nullptr) {
    if (IsWindow(saved) != FALSE) SetCapture(saved);
    _ui_attr_modify_value(menu, kMenuSavedGrab, static_cast<void*>(nullptr));
  }
}

void platform_set_focus(DBHandle menu) {
  if (_ui_sysdep_index() == 4) {
    view_set_focus(menu);
    return;
  }
  if (HWND* p = parts_of(menu); p != nullptr && p[0] != nullptr) SetFocus(p[0]);
}

int platform_realize(DBHandle parent, DBHandle menu, const char* name) {
  switch (_ui_sysdep_index()) {
    case 2: return realize(parent, menu, name);
    case 4: return view_realize(parent, menu, name);
    default: return 0;
  }
}
int platform_destroy(DBHandle menu) {
  listen_to_actions(menu, false);
  switch (_ui_sysdep_index()) {
    case 2: return destroy(menu);
    case 4: return view_destroy(menu);
    default: return 0;
  }
}
int platform_post(DBHandle menu, const int* rect, const int* area, bool popup) {
  switch (_ui_sysdep_index()) {
    case 2: return post(menu, rect, area, popup);
    case 4: return view_post(menu, rect, area, popup);
    default: return 0;
  }
}
int platform_unpost(DBHandle menu) {
  switch (_ui_sysdep_index()) {
    case 2: return unpost(menu);
    case 4: return view_unpost(menu);
    default: return 0;
  }
}
HWND platform_outer(DBHandle menu) { return outer_of(menu); }

void menu_paint(DBHandle menu, ui_gc_t* gc, int x0, int y0, bool inner) {
  const int style = get(menu, UI_style_id_Attr),
            state = get(menu, UI_overlay_plane_Attr) != 0 ? 7 : 0;
  // The inner part paints the background as the outer one would, so
  // that columns and gutter line up with the frame.
  int area[4] = {};
  menu_item_area(menu, area);
  const int ox = x0 - (inner ? area[0] : 0), oy = y0 - (inner ? area[1] : 0);
  const int whole[4] = {ox, oy, get(menu, UI_width_Attr), get(menu, UI_height_Attr)};
  _ui_style_draw_part(gc, style, part("Menu"), state, whole, nullptr, nullptr);
  const int body = part("MenuBody"), gutter = part("MenuGutter");
  int f[4] = {};
  frame_margins(menu, f);
  const int columns = std::max(1, get(menu, UI_visible_lines_Attr)),
            width = get(menu, UI_max_width_Attr);
  const std::vector<int> pos = ints(menu, UI_menu_pos_Attr);
  int x = ox + f[0];
  for (int c = 0; c < columns; ++c, x += width + 2) {
    const int column[4] = {x, oy + f[1], columns > 1 ? width : whole[2] - f[0] - f[2],
                           whole[3] - f[1] - f[3]};
    if (_ui_style_defines_part(style, body, 0) != 0)
      _ui_style_draw_part(gc, style, body, 0, column, nullptr, nullptr);
    if (_ui_style_defines_part(style, gutter, 0) != 0 && pos.size() > 2) {
      const int strip[4] = {column[0], column[1], pos[2] - 4, column[3]};
      _ui_style_draw_part(gc, style, gutter, 0, strip, nullptr, nullptr);
    }
  }
}

}  // namespace menus
