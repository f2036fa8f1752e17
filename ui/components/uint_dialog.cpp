// The Dialog's window in the Windows back end: its window classes, the
// window with its data record and hidden owner, showing, moving, hiding
// and destroying it, and its window procedure's basic duties.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comp_common.h"
#include "uint_dialog_internal.h"
#include "dialog_internal.h"
#include "plat/dialog.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/present.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/show_window.h"
#include "plat/sizemove.h"
#include "plat/gdi.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_position.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/focus.h"
#include "uiplatform/services.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/trail.h"

using comp::get;
using comp::path;
using comp::put;

namespace udlg {

namespace {
bool g_enabling = false;
ATOM g_dialog_atom = 0;
}  // namespace

void enable_window(HWND w, bool on) {
  g_enabling = true;
  EnableWindow(w, on ? TRUE : FALSE);
  g_enabling = false;
}
bool enabling() { return g_enabling; }
bool& suppress_activation() {
  static bool suppress = false;
  return suppress;
}

ATOM register_class() {
  return comp::register_class(&g_dialog_atom, u"Dialog", proc, COLOR_BTNFACE,
                              "_uint_dialog_register",
                              "%s - failed to register Dialog class_uint_dialog_register", 0);
}

namespace {
ATOM g_box_atom = 0, g_shadow_atom = 0;
}  // namespace

ATOM register_shadow_class() {
  return comp::register_class(&g_shadow_atom, u"DialogDS", proc, COLOR_BTNFACE, "_uint_dialog_register",
                              "%s - failed to register DialogDS class_uint_dialog_register", CS_DROPSHADOW);
}

ATOM register_size_box_class() {
  return comp::register_class(&g_box_atom, u"SizeBox", _uint_sizebox_proc, COLOR_BTNFACE, "_uint_dialog_register",
                              "%s - failed to register SizeBox class_uint_dialog_register", 0);
}

dialog_data* data_of(HWND w) { return w != nullptr ? static_cast<dialog_data*>(GetPropW(w, kDataProp)) : nullptr; }

DBHandle dialog_of(HWND w) {
  const auto d = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  return d != 0 && d != DB_HANDLE_ERROR && db_key_is_valid(d) != 0 ? d : 0;
}

bool system_frame(DBHandle d) { return get(d, UI_system_frame_Attr, 1) != 0; }

ui_rect_t decor_metrics(HWND w, bool as_is, bool system_frame) {
  auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
  const bool zoomed = IsZoomed(w) != FALSE;
  if (!system_frame && !zoomed) style &= ~static_cast<DWORD>(WS_CAPTION | WS_THICKFRAME);
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
  if (!as_is && zoomed) r.top = -r.bottom;
  return ui_rect_t{static_cast<int>(r.left), static_cast<int>(r.top), static_cast<int>(r.right - r.left),
                   static_cast<int>(r.bottom - r.top)};
}

void set_window_pos(HWND w, HWND after, int x, int y, int width, int height, UINT flags) {
  const dialog_data* data = data_of(w);
  if (data != nullptr && data->hidden_parent != nullptr) {
    int hx = x, hy = y, hw = width, hh = height;
    if (flags == 0) {
      RECT r{};
      GetWindowRect(w, &r);
      hx = r.left, hy = r.top, hw = r.right - r.left, hh = r.bottom - r.top;
    }
    SetWindowPos(data->hidden_parent, nullptr, hx, hy, hw, hh,
                 (flags & (SWP_NOSIZE | SWP_NOMOVE)) | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (flags == 0) return;
  // The change is the program's: the Dialog hears of it as such.
  const DBHandle d = dialog_of(w);
  if (d != 0) put(d, kProgResize, 1);
  SetWindowPos(w, after, x, y, width, height, flags);
  if (d != 0 && db_key_is_valid(d) != 0) put(d, kProgResize, 0);
}

bool foreground_is_ours() {
  HWND fg = GetForegroundWindow();
  return fg != nullptr && GetWindowThreadProcessId(fg, nullptr) == GetCurrentThreadId();
}

std::u16string title_of(DBHandle d) {
  const char16_t* label = comp::wtext(d, UI_label_Attr);
  std::u16string out;
  for (const char16_t* p = label != nullptr ? label : u""; *p != 0; ++p) {
    if (*p == u'\n' && (p == label || p[-1] != u'\r')) out += u'\r';
    out += *p;
  }
  return out;
}

}  // namespace udlg

using namespace udlg;

namespace {

using comp::window_of;

// ---- Realize --------------------------------------------------------------------------------

LRESULT hidden_parent_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(w, message, wparam, lparam);
}

INT_PTR null_dialog_proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

constexpr int kActionBlockedChanged = UI_BlockedChanged_Action;

using dlg::as_data;

// A dialog that cannot take input cannot be minimised on its own; the box
// comes back with the input when the dialog has one.
void update_minimize_box(DBHandle d, HWND w, bool blocked) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  if (!blocked && (style & WS_MINIMIZEBOX) == 0 && get(d, UI_minimize_button_Attr) != 0) {
    SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style | WS_MINIMIZEBOX));
  } else if (blocked && (style & WS_MINIMIZEBOX) != 0) {
    SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(WS_MINIMIZEBOX)));
  }
}

// The dialog's blocked state changed.
void blocked_changed_cb(void* data, void* window) {
  const auto d = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  auto w = static_cast<HWND>(window);
  if (db_key_is_valid(d) == 0 || IsWindow(w) == FALSE) return;
  update_minimize_box(d, w, _ui_dlg_can_get_user_input(d) != 0);
}

int uint_dialog_realize(DBHandle owner, DBHandle d, const char* name) {
  static const char* const fn = "_uint_dialog_realize";
  const ATOM atom = register_class();
  if (atom == 0) return -1;
  ATOM window_atom = atom;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, ex_style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool system_frame = true, title_bar = false, decorated = false, template_dialog = false;
  std::u16string title;
  const bool contained = get(d, UI_container_Attr) != 0;
  if (!contained) {
    title = title_of(d);
    x = get(d, UI_x_pos_Attr), y = get(d, UI_y_pos_Attr), width = get(d, UI_width_Attr),
    height = get(d, UI_height_Attr);
    system_frame = get(d, UI_system_frame_Attr, 1) != 0;
    decorated = get(d, UI_decorated_Attr, 1) != 0;
    title_bar = get(d, UI_title_bar_Attr, 1) != 0;
    const bool system_menu = get(d, UI_system_menu_button_Attr, 1) != 0;
    const bool minimize = get(d, UI_minimize_button_Attr) != 0,
               maximize = get(d, UI_maximize_button_Attr) != 0;
    style = WS_POPUP | WS_CLIPCHILDREN;
    if (decorated) style |= WS_BORDER | WS_THICKFRAME;
    if (title_bar) style |= WS_CAPTION;
    const int close = get(d, UI_close_button_Attr, 2);
    const bool close_box = close == 1 || (close != 0 && system_menu);
    if (close_box) {
      style |= WS_SYSMENU;
      // A close box alone on a framed dialog: a frame without icon.
      template_dialog = decorated && system_frame && !system_menu && !minimize && !maximize;
    }
    if (system_menu) style |= WS_SYSMENU;
    if (maximize) style |= WS_MAXIMIZEBOX;
    if (minimize) style |= WS_MINIMIZEBOX;
    if (get(d, UI_help_button_Attr) != 0) ex_style |= WS_EX_CONTEXTHELP;
    if (get(d, UI_tool_style_Attr) != 0) ex_style |= WS_EX_TOOLWINDOW;
    if (get(d, UI_auto_focus_Attr, 1) == 2) ex_style |= WS_EX_NOACTIVATE;
    if (_ui_dialog_wants_topmost(d) != 0 && _ui_is_reading_trail() == 0 &&
        (foreground_is_ours() || get(d, UI_allow_background_raise_Attr) != 0)) {
      ex_style |= WS_EX_TOPMOST;
    }
    BOOL shadows = FALSE;
    if (!template_dialog && get(d, UI_drop_shadow_Attr) != 0 &&
        SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadows, 0) != FALSE && shadows != FALSE) {
      if (const ATOM shadow = register_shadow_class(); shadow != 0) window_atom = shadow;
    }
  }
  auto* data = new dialog_data();
  // A free dialog has a hidden owner that moves with it; one that wants a
  // taskbar button says so itself. A contained one lives in its container.
  bool hidden_owner = !contained;
  if (!contained && !template_dialog && _uint_dialog_wants_taskbar_button(d) != 0) {
    if (_uint_get_os_version() > 6.0) {
      ex_style |= WS_EX_APPWINDOW;
    } else {
      if ((ex_style & WS_EX_NOACTIVATE) != 0) ex_style |= WS_EX_APPWINDOW;
      hidden_owner = false;
    }
  }
  DWORD hidden_style = WS_POPUP;
  if (system_frame) {
    if (title_bar) hidden_style |= WS_CAPTION;
    if (decorated) hidden_style |= WS_BORDER | WS_THICKFRAME;
  }
  if (hidden_owner) {
    data->hidden_parent = CreateWindowExW(0, MAKEINTATOM(atom), u"Hidden Parent", hidden_style, 0, 0, 0, 0, nullptr,
                                          nullptr, _uint_get_instance(), nullptr);
  }
  if (data->hidden_parent != nullptr) {
    SetWindowLongPtrW(data->hidden_parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hidden_parent_proc));
    SetWindowLongPtrW(data->hidden_parent, GWLP_USERDATA, static_cast<LONG_PTR>(d));
  }
  HWND parent = contained ? reinterpret_cast<HWND>(static_cast<intptr_t>(get(d, UI_container_Attr)))
                          : data->hidden_parent;
  const int cx = x < 1 ? 0 : x, cy = y < 1 ? 0 : y, cw = width < 1 ? 0 : width, ch = height < 1 ? 0 : height;
  HWND w = nullptr;
  if (template_dialog) {
    // The header is followed by the empty menu, class and title: the
    // reader walks on past the header.
    struct {
      DLGTEMPLATE header;
      WORD tail[4];
    } t{};
    t.header.style = style | DS_ABSALIGN | DS_MODALFRAME | DS_NOIDLEMSG;
    t.header.dwExtendedStyle = ex_style;
    t.header.cx = 100;
    t.header.cy = 100;
    w = CreateDialogIndirectParamW(_uint_get_instance(), &t.header, parent, null_dialog_proc, 0);
    if (w != nullptr) {
      if (data->hidden_parent != nullptr) {
        SetWindowPos(data->hidden_parent, nullptr, cx, cy, cw, ch, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      SetWindowPos(w, nullptr, cx, cy, cw, ch, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowTextW(w, title.c_str());
      _uint_set_window_proc(w, proc);
    }
  } else {
    w = CreateWindowExW(ex_style, MAKEINTATOM(window_atom), title.c_str(), style, cx, cy, cw, ch, parent, nullptr,
                        _uint_get_instance(), nullptr);
  }
  // Without a window nothing below may run (the template path too).
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uint_dialog_realize - failed to create window for dialog: %s", name);
    if (data->hidden_parent != nullptr) DestroyWindow(data->hidden_parent);
    delete data;
    return -1;
  }
  SetWindowLongPtrW(w, GWLP_USERDATA, static_cast<LONG_PTR>(d));
  SetPropW(w, kDataProp, data);
  if (get(d, UI_resizeable_Attr, 1) != 0 && get(d, UI_size_box_Attr) != 0) {
    const ATOM box_atom = register_size_box_class();
    HWND box = box_atom != 0 ? CreateWindowExW(WS_EX_TRANSPARENT, MAKEINTATOM(box_atom), nullptr,
                                               WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 0, 0, w, nullptr,
                                               _uint_get_instance(), nullptr)
                             : nullptr;
    if (box == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "_uint_dialog_realize - failed to create window for dialog: %s", name);
      RemovePropW(w, kDataProp);
      SetWindowLongPtrW(w, GWLP_USERDATA, 0);
      DestroyWindow(w);
      if (data->hidden_parent != nullptr) DestroyWindow(data->hidden_parent);
      delete data;
      return -1;
    }
    SetWindowLongPtrW(box, GWLP_USERDATA, static_cast<LONG_PTR>(d));
    data->size_box = box;
  }
  if (!contained && system_frame) {
    const ui_rect_t m = decor_metrics(w, true, true);
    put(d, UI_left_decor_dim_Attr, -m.x);
    put(d, UI_top_decor_dim_Attr, -m.y);
    put(d, UI_right_decor_dim_Attr, m.width + m.x);
    put(d, UI_bottom_decor_dim_Attr, m.height + m.y);
  }
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  int result = 0;
  if (parts == nullptr) {
    result = -1;
  } else {
    parts[0] = parts[1] = parts[2] = w;
    if (_ui_attr_modify_value(d, UI_class_parts_Attr, static_cast<void*>(parts)) != 0) {
      freemem(parts);
      result = -1;
    }
  }
  // Other programs may drop onto the dialog.
  _ui_dnd_register_window(w, 0);
  if (!contained && get(d, UI_tool_style_Attr) == 0) _uint_dialog_set_icons(d);
  if (_uint_get_os_version() > 6.0) {
    _ui_krn_add_action_callback_always(d, kActionBlockedChanged, blocked_changed_cb, as_data(d), w);
  }
  if (result != 0) _ui_msg_error(UI_MSG_INTERNAL, "%s - error occurred for dialog: %s", fn, name);
  (void)owner;
  return result;
}

// ---- Manage, unmanage, modify, destroy --------------------------------------------------------

// Before a window shows: the system menu's Close item follows the Close
// action, the cues the system's setting, the shape the frame, and the
// alpha value is applied again.
void before_first_show(DBHandle d, HWND w) {
  if (_ui_krn_action_is_set(d, kActionClose) != 1) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_GRAYED);
  _uint_dialog_update_key_cues(d, w, 1);
  const ui_rect_t decor = decor_metrics(w, system_frame(d), system_frame(d));
  _uint_dialog_apply_frame_shape(d, w, get(d, UI_width_Attr) + decor.width,
                                 get(d, UI_height_Attr) + decor.height);
  _ui_gr_set_window_alpha(w, get(d, UI_alpha_value_Attr, 255));
}

// What the desktop's window manager is told of a free dialog: a tool
// window, an undecorated one without title bar (a splash), one that
// belongs to the dialog it came from or blocks; a blocking one is modal for
// that dialog; and the directions its frame does not size.
void set_desktop_hints(DBHandle d, HWND w) {
  if (get(d, UI_container_Attr) != 0) return;
  const bool blocking = _ui_block_dialog_contains(d) != 0;
  DBHandle owner = static_cast<DBHandle>(get(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (owner == d || db_key_is_valid(owner) == 0 || _ui_krn_is_managed(owner) != 1) owner = DB_HANDLE_ERROR;
  if (owner == DB_HANDLE_ERROR && blocking) {
    DBHandle top = DB_HANDLE_ERROR;
    _ui_get_blocking_dialog(&top);
    if (top == d) _ui_block_dialog_below_top(&top);
    if (top != d && db_key_is_valid(top) != 0 && _ui_krn_is_managed(top) == 1) owner = top;
  }
  plat::DesktopHints hints;
  HWND owner_window = owner != DB_HANDLE_ERROR ? comp::window_of(owner) : nullptr;
  hints.transient_for = owner_window != nullptr && owner_window != w ? owner_window : nullptr;
  if (get(d, UI_tool_style_Attr) != 0)
    hints.role = plat::DesktopRole::Utility;
  else if (get(d, UI_decorated_Attr, 1) == 0 && get(d, UI_title_bar_Attr, 1) == 0 && !blocking)
    hints.role = plat::DesktopRole::Splash;
  else
    hints.role = hints.transient_for != nullptr ? plat::DesktopRole::Dialog : plat::DesktopRole::Normal;
  hints.modal = blocking && hints.transient_for != nullptr;
  const bool fixed = get(d, UI_resizeable_Attr, 1) == 0;
  hints.fixed_width = fixed || get(d, UI_fixed_width_Attr) != 0;
  hints.fixed_height = fixed || get(d, UI_fixed_height_Attr) != 0;
  plat::set_desktop_hints(w, hints);
}

// The size box sits in the client area's bottom right corner, one pixel
// in from both edges.
void place_size_box(DBHandle d, HWND box, int width, int height, UINT flags) {
  const int bw = GetSystemMetrics(SM_CXVSCROLL), bh = GetSystemMetrics(SM_CYHSCROLL);
  int right = width, bottom = height;
  const int* client = nullptr;
  if (_ui_attr_retrieve(d, kDialogClientRect, static_cast<void*>(&client)) == 4 && client != nullptr) {
    right = client[0] + client[2];
    bottom = client[1] + client[3];
  }
  SetWindowPos(box, nullptr, right - bw - 1, bottom - bh - 1, bw + 1, bh + 1, flags);
  InvalidateRect(box, nullptr, TRUE);
}

// Puts a window under a new parent; where that fails, under the nearest
// ancestor that takes it, then back down the ancestors that failed.
void set_dock_parent(DBHandle d, HWND w, HWND nursery) {
  std::vector<HWND> failed;
  HWND parent = nursery;
  while (SetParent(w, parent) == nullptr && parent != nullptr) {
    failed.push_back(parent);
    const bool child = (GetWindowLongPtrW(parent, GWL_STYLE) & WS_CHILD) != 0;
    parent = child ? GetAncestor(parent, GA_PARENT) : nullptr;
  }
  if (failed.empty()) return;
  const DBHandle dock = static_cast<DBHandle>(get(d, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
  _ui_msg_info(UI_MSG_APPLICATION, "%s - Window hierarchy too deep for dock '%s', compensating",
               _ui_krn_attr_name(d, kDockedParent), path(dock));
  for (size_t i = failed.size(); i-- > 0;) {
    if (SetParent(w, failed[i]) == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - SetParent still failed for dock '%s'", _ui_krn_attr_name(d, kDockedParent),
                    path(dock));
      return;
    }
  }
}

// A docked dialog is a child of its dock's nursery window without a frame
// of its own; undocked it is a free popup at its place again.
void dock_window(DBHandle d, HWND w) {
  const auto dock = static_cast<DBHandle>(get(d, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
  const bool visible = IsWindowVisible(w) != FALSE;
  auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  if (dock != DB_HANDLE_ERROR && db_key_is_valid(dock) != 0) {
    _ui_gr_set_window_layered_size(w, 0, 0);
    // The dock's nursery window for this dialog.
    HWND nursery = nullptr;
    DBHandle holder = DB_HANDLE_ERROR;
    if (_ui_krn_get_nursery(dock, d, &holder) == 0 && holder != DB_HANDLE_ERROR && db_key_is_valid(holder) != 0) {
      const auto* parts =
          static_cast<HWND const*>(_ui_attr_retrieve_ptr(holder, UI_class_parts_Attr));
      if (parts != nullptr) nursery = parts[2];
    }
    style &= ~static_cast<DWORD>(WS_POPUP | WS_CHILD | WS_CLIPSIBLINGS | WS_CAPTION | WS_THICKFRAME);
    SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style | WS_CHILD | WS_CLIPSIBLINGS));
    if (visible) ShowWindow(w, SW_HIDE);
    set_dock_parent(d, w, nursery);
    if (visible) ShowWindow(w, SW_SHOWNA);
    _uint_set_window_region(w, nullptr, TRUE);
    // The docked dialog fills its place in the dock.
    _ui_krn_modify(d, UI_x_pos_Attr, 0, 0);
    InvalidateRect(w, nullptr, TRUE);
    return;
  }
  ShowWindow(w, SW_HIDE);
  SetParent(w, nullptr);
  style &= ~static_cast<DWORD>(WS_CHILD | WS_CLIPSIBLINGS);
  style |= WS_POPUP;
  if (get(d, UI_decorated_Attr, 1) != 0) style |= WS_BORDER | WS_THICKFRAME;
  if (get(d, UI_title_bar_Attr, 1) != 0) style |= WS_CAPTION;
  SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style));
  // The hidden owner keeps the free window company again.
  if (const dialog_data* data = data_of(w); data != nullptr && data->hidden_parent != nullptr) {
    SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(data->hidden_parent));
  }
  RECT r{};
  GetWindowRect(w, &r);
  set_window_pos(w, nullptr, get(d, UI_x_pos_Attr), get(d, UI_y_pos_Attr), r.right - r.left,
                 r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

int uint_dialog_manage(DBHandle d, int keep_hidden) {
  HWND w = window_of(d);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_dialog_manage", path(d));
    return -1;
  }
  int x = get(d, UI_x_pos_Attr), y = get(d, UI_y_pos_Attr);
  const int width = get(d, UI_width_Attr), height = get(d, UI_height_Attr);
  if (x == UI_POS_UNSET) x = 0;
  if (y == UI_POS_UNSET) y = 0;
  const bool minimized = get(d, UI_minimized_Attr) != 0, mapped = get(d, UI_mapped_Attr, 1) != 0;
  const bool system_frame = get(d, UI_system_frame_Attr, 1) != 0;
  const ui_rect_t decor = decor_metrics(w, system_frame, system_frame);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int show = 0;
  if (keep_hidden == 0 && !minimized) {
    if (mapped) flags |= SWP_SHOWWINDOW;
    show = get(d, UI_auto_focus_Attr, 1);
    if (show == 1 && _ui_is_reading_trail() != 0) show = 0;
  }
  const bool raise = _ui_is_reading_trail() == 0 &&
                     (foreground_is_ours() || get(d, UI_allow_background_raise_Attr) != 0);
  if (show == 1 && !foreground_is_ours()) show = 0;
  const bool topmost = raise && _ui_dialog_wants_topmost(d) != 0;
  RECT r{};
  GetWindowRect(w, &r);
  const bool same = r.left == x && r.top == y && r.right - r.left - decor.width == width &&
                    r.bottom - r.top - decor.height == height;
  const bool visible = IsWindowVisible(w) != FALSE;
  if ((flags & SWP_SHOWWINDOW) != 0 && !visible) {
    set_desktop_hints(d, w);
    before_first_show(d, w);
  }
  if (same) {
    if ((flags & SWP_SHOWWINDOW) != 0 && !visible) {
      UINT f = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
      if (show != 1) f |= SWP_NOACTIVATE;
      if (!raise) f |= SWP_NOZORDER;
      SetWindowPos(w, topmost ? HWND_TOPMOST : nullptr, 0, 0, 0, 0, f);
    }
  } else if (IsZoomed(w) == FALSE) {
    if ((flags & SWP_SHOWWINDOW) == 0 || minimized || visible) {
      set_window_pos(w, nullptr, x, y, width + decor.width, height + decor.height, flags);
    } else {
      UINT f = flags;
      if (raise) f &= ~static_cast<UINT>(SWP_NOZORDER);
      if (show == 1) f &= ~static_cast<UINT>(SWP_NOACTIVATE);
      set_window_pos(w, topmost ? HWND_TOPMOST : nullptr, x, y, width + decor.width, height + decor.height, f);
    }
  }
  if (const dialog_data* data = data_of(w); data != nullptr && data->size_box != nullptr &&
                                            get(d, UI_resizeable_Attr, 1) != 0 &&
                                            get(d, UI_size_box_Attr) != 0) {
    place_size_box(d, data->size_box, width, height, flags);
  }
  GetWindowRect(w, &r);
  if (keep_hidden == 0) {
    if (r.left != get(d, UI_x_pos_Attr) && get(d, UI_x_pos_Attr) != UI_POS_UNSET)
      put(d, UI_x_pos_Attr, r.left);
    if (r.top != get(d, UI_y_pos_Attr) && get(d, UI_y_pos_Attr) != UI_POS_UNSET)
      put(d, UI_y_pos_Attr, r.top);
  }
  const int measured_w = r.right - r.left - decor.width, measured_h = r.bottom - r.top - decor.height;
  if ((measured_w != width || measured_h != height) && get(d, UI_container_Attr) == 0 &&
      IsZoomed(w) == FALSE && measured_w > 0 && measured_h > 0) {
    put(d, UI_width_Attr, measured_w);
    put(d, UI_height_Attr, measured_h);
  }
  if (get(d, kProgResize) != 0) put(d, kProgResize, 0);
  return 0;
}

int uint_dialog_unmanage(DBHandle d) {
  HWND w = window_of(d);
  if (w == nullptr || IsWindowVisible(w) == FALSE) return 0;
  remove_mouse_hook(d);
  const UINT hide = SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  if (GetActiveWindow() == w && _ui_is_reading_trail() == 0) {
    // The activation goes to the nearest shown dialog this one came from.
    for (DBHandle a =
             static_cast<DBHandle>(get(d, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
         a != DB_HANDLE_ERROR && db_key_is_valid(a) != 0;
         a = static_cast<DBHandle>(get(a, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)))) {
      HWND aw = comp::window_of(a);
      if (_ui_krn_is_managed(a) != 1 || aw == nullptr || IsWindowVisible(aw) == FALSE) continue;
      SetWindowPos(w, nullptr, 0, 0, 0, 0, hide);
      if (aw != w) SetActiveWindow(aw);
      return 0;
    }
  }
  SetWindowPos(w, nullptr, 0, 0, 0, 0, hide);
  return 0;
}

// A programmatic minimise or restore: the stored value carries 0x80 so
// that the size change the window reports raises no action.
void minimize(DBHandle d, HWND w, const RECT& before) {
  const int value = get(d, UI_minimized_Attr) & 0x7F;
  put(d, UI_minimized_Attr, value | 0x80);
  const bool iconic = IsIconic(w) != FALSE;
  if (value == 1 && !iconic) {
    SendMessageW(w, WM_SETREDRAW, FALSE, 0);
    ShowWindow(w, SW_SHOWMINNOACTIVE);
    SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(nullptr, &before, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_ERASENOW | RDW_FRAME);
  } else if (value == 0 && iconic) {
    suppress_activation() = true;
    SendMessageW(w, WM_SETREDRAW, FALSE, 0);
    ShowWindow(w, SW_HIDE);
    ShowWindow(w, SW_SHOWNOACTIVATE);
    SendMessageW(w, WM_SETREDRAW, TRUE, 0);
    ShowWindow(w, SW_SHOWNA);
    suppress_activation() = false;
  }
}

// Whether the mouse capture is held by a window of the dialog.
bool captured_by(DBHandle d) {
  HWND cap = _uint_vwin_get_capture();
  if (cap == nullptr) return false;
  const DBHandle owner = _ui_comp_from_window(cap);
  return owner != DB_HANDLE_ERROR && owner != 0 && db_key_is_valid(owner) != 0 && _ui_krn_get_device(owner) == d;
}

// The caption comes or goes; the client area keeps its size.
void title_bar_changed(DBHandle d, HWND w, const RECT& r) {
  const auto dock = static_cast<DBHandle>(get(d, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
  const bool docked = dock != DB_HANDLE_ERROR && db_key_is_valid(dock) != 0;
  const bool wanted = !docked && get(d, UI_title_bar_Attr, 1) != 0;
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  if (((style & WS_CAPTION) == WS_CAPTION) == wanted) return;
  const bool framed = system_frame(d);
  const ui_rect_t before = decor_metrics(w, true, framed);
  SetWindowLongPtrW(w, GWL_STYLE,
                    static_cast<LONG_PTR>(wanted ? style | WS_CAPTION : style & ~static_cast<DWORD>(WS_CAPTION)));
  const ui_rect_t after = decor_metrics(w, true, framed);
  if (framed) {
    put(d, UI_left_decor_dim_Attr, -after.x);
    put(d, UI_top_decor_dim_Attr, -after.y);
    put(d, UI_right_decor_dim_Attr, after.width + after.x);
    put(d, UI_bottom_decor_dim_Attr, after.height + after.y);
  }
  set_window_pos(w, nullptr, 0, 0, r.right - r.left - before.width + after.width,
                 r.bottom - r.top - before.height + after.height, SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

int uint_dialog_modify(DBHandle d, int attribute) {
  HWND w = window_of(d);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_dialog_modify", path(d));
    return -1;
  }
  RECT r{};
  GetWindowRect(w, &r);
  const bool system_frame = get(d, UI_system_frame_Attr, 1) != 0;
  switch (attribute) {
    case UI_label_Attr: SetWindowTextW(w, title_of(d).c_str()); break;
    case UI_bitmap_Attr:
    case UI_title_bar_image_Attr:
      if (get(d, UI_tool_style_Attr) == 0) _uint_dialog_set_icons(d);
      break;
    case UI_x_pos_Attr:
    case UI_y_pos_Attr:
      if (get(d, UI_x_pos_Attr) == UI_POS_UNSET || get(d, UI_y_pos_Attr) == UI_POS_UNSET) break;
      set_window_pos(w, nullptr, get(d, UI_x_pos_Attr), get(d, UI_y_pos_Attr), r.right - r.left,
                     r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case UI_width_Attr:
    case UI_height_Attr:
      if (get(d, UI_width_Attr) > 0 && get(d, UI_height_Attr) > 0) {
        const ui_rect_t decor = decor_metrics(w, system_frame, system_frame);
        set_window_pos(w, nullptr, r.left, r.top, get(d, UI_width_Attr) + decor.width,
                       get(d, UI_height_Attr) + decor.height, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case UI_user_input_Attr: {
      dialog_data* data = data_of(w);
      if (data == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "Failed to retrieve dependent data for dialog: %s, in: %s", path(d),
                      "_uint_dialog_modify");
        _ui_msg_error(UI_MSG_INTERNAL, "_uint_dialog_modify - error occurred for dialog: %s", path(d));
        return -1;
      }
      const int input = get(d, UI_user_input_Attr);
      const bool blocked = (input & 2) != 0;
      if (!blocked && data->disabled_by_input != 0) {
        data->disabled_by_input = 0;
        if (data->disabled_by_application == 0 && IsWindowEnabled(w) == FALSE) enable_window(w, true);
      } else if (blocked && data->disabled_by_input == 0) {
        data->disabled_by_input = 1;
        if (IsWindowEnabled(w) != FALSE) enable_window(w, false);
      } else {
        // The minimise box follows whether the dialog may take input.
        update_minimize_box(d, w, input != 0);
      }
      break;
    }
    case UI_maximized_Attr: {
      const bool zoomed = IsZoomed(w) != FALSE;
      const int value = get(d, UI_maximized_Attr);
      if (value == zoomed ? 1 : 0) break;
      if (value == 1 || value == 0) {
        put(d, kProgResize, 1);
        SendMessageW(w, WM_SYSCOMMAND, value == 1 ? SC_MAXIMIZE : SC_RESTORE, 0);
      }
      break;
    }
    case UI_minimized_Attr: minimize(d, w, r); break;
    case UI_cursor_Attr:
      if (_uint_is_hover_window(w) != 0 || captured_by(d)) {
        SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(d))));
      }
      break;
    case UI_title_bar_Attr: title_bar_changed(d, w, r); break;
    case UI_action_Attr:
      EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE,
                     MF_BYCOMMAND | (_ui_krn_action_is_set(d, kActionClose) == 1 ? MF_ENABLED : MF_GRAYED));
      break;
    case UI_alpha_value_Attr: _ui_gr_set_window_alpha(w, get(d, UI_alpha_value_Attr, 255)); break;
    case kDockedParent: dock_window(d, w); break;
    case UI_mapped_Attr:
      if (get(d, UI_mapped_Attr, 1) == 0) return uint_dialog_unmanage(d);
      if (IsWindowVisible(w) == FALSE) {
        before_first_show(d, w);
        ShowWindow(
            w, get(d, UI_auto_focus_Attr, 1) == 1 && foreground_is_ours() ? SW_SHOW : SW_SHOWNA);
      }
      break;
    default: break;
  }
  return 0;
}

int uint_dialog_destroy(DBHandle d) {
  HWND w = window_of(d);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_dialog_destroy",
                  path(d));
    return -1;
  }
  int result = 0;
  auto* data = static_cast<dialog_data*>(RemovePropW(w, kDataProp));
  HWND hidden = data != nullptr ? data->hidden_parent : nullptr;
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "Failed to retrieve dependent data for dialog: %s, in: %s", path(d),
                  "_uint_dialog_destroy");
    result = -1;
  }
  delete data;
  if (_uint_get_os_version() > 6.0) {
    _ui_krn_remove_action_callback(d, kActionBlockedChanged, blocked_changed_cb, as_data(d), w);
  }
  _ui_dnd_revoke_window(w);
  _uint_dialog_destroy_icons(w, hidden);
  SetWindowLongPtrW(w, GWLP_USERDATA, 0);
  DestroyWindow(w);
  void* parts = _ui_attr_retrieve_ptr(d, UI_class_parts_Attr);
  _ui_attr_modify_value(d, UI_class_parts_Attr, static_cast<void*>(nullptr));
  if (parts != nullptr) freemem(parts);
  if (hidden != nullptr) DestroyWindow(hidden);
  return result;
}

// Activating a dialog while another thread's window is in front: that
// thread's input is joined to this one for the moment, so the activation
// is taken, and the dialog's group comes forward with it.
int activate_dialog(DBHandle d, HWND w) {
  if (IsWindowVisible(w) == FALSE) return 0;
  dialog_data* data = data_of(w);
  if (get(d, UI_auto_raise_Attr, 1) == 0 && data != nullptr) {
    data->activation_code = 0;
    data->mouse_activate = 1;
  }
  const bool was_active = GetActiveWindow() == w;
  if (_ui_is_reading_trail() == 0) {
    const DWORD me = GetCurrentThreadId();
    HWND fg = GetForegroundWindow();
    const DWORD fg_thread = fg != nullptr ? GetWindowThreadProcessId(fg, nullptr) : 0;
    HWND top = GetAncestor(w, GA_ROOT);
    if (top == nullptr) top = w;
    const bool contained = top != w;
    const auto joined_activate = [&] {
      AttachThreadInput(fg_thread, me, TRUE);
      SetActiveWindow(w);
      AttachThreadInput(fg_thread, me, FALSE);
      _uint_dialog_restack(d, 0, 0);
    };
    if (!contained) {
      if (fg == nullptr || fg_thread == me) {
        SetActiveWindow(w);
      } else if (HWND root = GetAncestor(fg, GA_ROOT);
                 root != nullptr && (root == fg || GetWindowThreadProcessId(root, nullptr) == fg_thread)) {
        joined_activate();
      }
    } else if (fg_thread != 0 && fg_thread != me && IsWindowVisible(top) != FALSE &&
               GetWindowThreadProcessId(top, nullptr) == fg_thread) {
      joined_activate();
    }
  }
  if (!was_active) _ui_focus_set(d);
  return 0;
}

// While a press hands the activation to a blocking dialog, nothing else
// raises or activates.
int uint_dialog_raise(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  HWND w = window_of(d);
  if (w == nullptr || mouse_hook_installed()) return 0;
  if (IsWindowVisible(w) != FALSE && _ui_is_reading_trail() == 0 &&
      (foreground_is_ours() || get(d, UI_allow_background_raise_Attr) != 0)) {
    SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  }
  return 0;
}

int uint_dialog_activate(DBHandle d, int /*operation*/, ui_arg_cursor* /*args*/) {
  HWND w = window_of(d);
  if (w == nullptr || mouse_hook_installed()) return 0;
  return activate_dialog(d, w);
}

// The operations the window has no part in.
int uint_dialog_ignored(DBHandle /*d*/, int /*operation*/, ui_arg_cursor* /*args*/) { return 0; }

// clang-format off
#define UI_UINT_DIALOG_OPERATIONS(X) \
  X(UI_raise_dialog_Op, uint_dialog_raise) \
  X(UI_activate_dialog_Op, uint_dialog_activate) \
  X(UI_activate_app_Op, uint_dialog_activate)
#define UI_UINT_DIALOG_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kUintDialogOps, UI_UINT_DIALOG_OPERATIONS, UI_UINT_DIALOG_UNLISTED_OPERATIONS)

int uint_dialog_do_operation(DBHandle d, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kUintDialogOps_rows, uint_dialog_ignored, d, operation, args);
}

int uint_dialog_is_mouse_message(DBHandle, const void* event) {
  const auto* m = static_cast<const MSG*>(event);
  return m != nullptr && m->message >= 0x200 && m->message <= 0x209 ? 1 : 0;
}

int uint_dialog_min_size_changed(DBHandle) { return 0; }

int uint_dialog_refresh(DBHandle d) {
  HWND w = window_of(d);
  if (w != nullptr) _uint_vwin_invalidate_rect(w, nullptr, TRUE);
  return 0;
}

int uint_dialog_set_focus(DBHandle d) {
  HWND w = window_of(d);
  if (w != nullptr) SetFocus(w);
  return 0;
}

const dialog_ops kDialogWin32 = {uint_dialog_realize,          uint_dialog_manage,
                                 uint_dialog_unmanage,         uint_dialog_destroy,
                                 uint_dialog_modify,           uint_dialog_do_operation,
                                 uint_dialog_is_mouse_message, uint_dialog_min_size_changed,
                                 uint_dialog_refresh,          uint_dialog_set_focus};

}  // namespace

const dialog_ops* uint_dialog_ops() { return &kDialogWin32; }

int _uint_dialog_raise_state(HWND window) {
  const dialog_data* data = data_of(window);
  return data != nullptr ? data->raise_state : -1;
}

HWND _uint_dialog_restack(DBHandle dialog, int moving, int whole_list) {
  if (dialog == DB_HANDLE_ERROR || db_key_is_valid(dialog) == 0) return nullptr;
  const DBHandle* list = nullptr;
  int n = _ui_stack_raise(dialog, 1, 0, &list);
  if (n == 0 || whole_list != 0) {
    n = whole_list != 0 ? _ui_stack_index(DB_HANDLE_ERROR, &list) : _ui_stack_index(dialog, &list) - 1;
  }
  if (n < 1) return nullptr;
  // The entries are copied: marking a window may run code that changes the list.
  const std::vector<DBHandle> entries(list, list + n);
  struct kept_window {
    HWND window;
    HWND owner;
    UINT flags;
  };
  std::vector<kept_window> kept;
  HWND own = nullptr;
  HWND behind = nullptr;  // the last window kept before the dialog's entry
  bool reached = false, skipped_contained = false;
  for (DBHandle e : entries) {
    if (e == dialog && !reached) {
      reached = true;
      behind = kept.empty() ? nullptr : kept.back().window;
    }
    if (e == DB_HANDLE_ERROR || db_key_is_valid(e) == 0) continue;
    const DBHandle dock = static_cast<DBHandle>(get(e, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
    if (dock != DB_HANDLE_ERROR && db_key_is_valid(dock) != 0) continue;
    HWND w = window_of(e);
    if (w == nullptr) continue;
    HWND top = GetAncestor(w, GA_ROOT);
    if (top == nullptr) top = w;
    if (e == dialog) own = top;
    if (top != w && get(e, UI_auto_raise_Attr, 1) == 0) {
      if (e == dialog) skipped_contained = true;
      continue;
    }
    const bool shown = IsWindowVisible(top) != FALSE || (e == dialog && moving != 0);
    const bool topmost = (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      if (IsWindow(top) == FALSE || !shown || topmost) continue;
      kept.push_back(
          {top, GetWindow(top, GW_OWNER), get(e, UI_system_frame_Attr, 1) == 0 ? kDeferErase : 0u});
  }
  if (!reached && !kept.empty()) behind = kept.back().window;
  // Another thread's or a foreign popup last active over a kept window goes
  // in front of the group.
  const size_t examined = kept.size();
  for (size_t i = examined; i-- > 0;) {
    HWND popup = GetLastActivePopup(kept[i].window);
    if (popup == nullptr || popup == kept[i].window || IsWindowVisible(popup) == FALSE) continue;
    const bool foreign = GetWindowThreadProcessId(popup, nullptr) != GetCurrentThreadId() ||
                         _uint_is_toolkit_window(popup) == 0;
    if (foreign) kept.insert(kept.begin(), kept_window{popup, GetWindow(popup, GW_OWNER), 0u});
  }
  if (kept.size() < 2 && !(kept.size() == 1 && (!reached || skipped_contained))) return nullptr;
  // Marked windows are moved by the restack, not by their own procedure.
  const DWORD thread = GetCurrentThreadId();
  const auto mark = [thread](HWND w, UINT* flags) {
    if (GetWindowThreadProcessId(w, nullptr) != thread || _uint_is_toolkit_window(w) == 0) return;
    dialog_data* data = data_of(w);
    if (data == nullptr) return;
    if (data->raise_state == 0) *flags |= SWP_NOZORDER;
    if (data->raise_state == 3) *flags |= SWP_NOOWNERZORDER;
    data->raise_state = 2;
  };
  for (kept_window& k : kept) mark(k.window, &k.flags);
  UINT own_flags = 0;
  bool own_kept = false;
  for (const kept_window& k : kept) own_kept = own_kept || k.window == own;
  if (own != nullptr && !own_kept && (GetWindowLongPtrW(own, GWL_STYLE) & WS_CHILD) == 0) mark(own, &own_flags);
  const size_t count = kept.size();
  for (size_t i = count - 1; i-- > 0;) {
    SetWindowLongPtrW(kept[i].window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(kept[i + 1].window));
  }
  SetWindowPos(kept[count - 1].window, HWND_TOP, 0, 0, 0, 0,
               SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | (kept[count - 1].flags & kDeferErase));
  for (size_t i = count - 1; i-- > 0;) {
    SetWindowLongPtrW(kept[i].window, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(kept[i].owner));
  }
  const auto restore = [](HWND w, UINT flags) {
    dialog_data* data = data_of(w);
    if (data == nullptr || data->raise_state != 2) return;
    if ((flags & SWP_NOOWNERZORDER) != 0) data->raise_state = 3;
    if ((flags & SWP_NOZORDER) != 0) data->raise_state = 0;
  };
  for (const kept_window& k : kept) restore(k.window, k.flags);
  if (own_flags != 0) restore(own, own_flags);
  return behind;
}

namespace {

// Whether any dialog of the application matches.
template <class Match>
bool any_dialog(Match match) {
  DBHandle* list = nullptr;
  const int n = _ui_krn_get_devices(&list);
  bool found = false;
  for (int i = n - 1; i >= 0 && !found; --i) {
    const DBHandle e = list[i];
    if (e == DB_HANDLE_ERROR || db_key_is_valid(e) == 0 ||
        _ui_krn_get_class_id(e) != UI_Dialog_Class) {
      continue;
    }
    HWND w = comp::window_of(e);
    if (w != nullptr) found = match(w, data_of(w));
  }
  _ui_krn_free_device_list(&list);
  return found;
}

}  // namespace

int _uint_dialog_wants_taskbar_button(DBHandle d) {
  if (get(d, UI_minimize_button_Attr) != 0) return 1;
  const auto appwindow = [](HWND w) { return (GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_APPWINDOW) != 0; };
  if (get(d, UI_system_menu_button_Attr, 1) != 0) {
    // Not while a shown dialog without a button of its own has no owner
    // to stand for it.
    return any_dialog([&](HWND w, const dialog_data* data) {
             return IsWindowVisible(w) != FALSE && !appwindow(w) && data != nullptr && data->hidden_parent == nullptr;
           })
               ? 0
               : 1;
  }
  if (get(d, UI_title_bar_Attr, 1) != 0 && get(d, UI_decorated_Attr, 1) != 0) {
    return any_dialog([&](HWND w, const dialog_data* data) {
             return (IsWindowVisible(w) != FALSE && appwindow(w)) || (data != nullptr && data->hidden_parent == nullptr);
           })
               ? 0
               : 1;
  }
  return 0;
}

int _ui_dialog_wants_topmost(DBHandle d) {
  const DBHandle menu = _ui_top_active_menu();
  const bool menu_open = menu != DB_HANDLE_ERROR && menu != 0 && db_key_is_valid(menu) != 0;
  const bool captured = GetCapture() != nullptr && _ui_use_capture() == 0;
  if (!menu_open && !captured && get(d, UI_allow_background_raise_Attr) == 0) return 0;
  return get(d, UI_always_on_top_Attr) != 0 && get(d, UI_tool_style_Attr) != 0 ? 1 : 0;
}

LRESULT _uint_sizebox_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const DBHandle d = dialog_of(w);
  if (d == 0) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_NCHITTEST:
      if (get(d, UI_fixed_width_Attr) != 0) return HTBOTTOM;
      return get(d, UI_fixed_height_Attr) != 0 ? HTRIGHT : HTBOTTOMRIGHT;
    case WM_NCLBUTTONDOWN: {
      const WPARAM side = wparam == HTRIGHT ? 2 : wparam == HTBOTTOM ? 6 : 8;
      SendMessageW(GetAncestor(w, GA_PARENT), WM_SYSCOMMAND, SC_SIZE + side, lparam);
      return 0;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(w, &ps);
      SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT);
      EndPaint(w, &ps);
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PRINTCLIENT: {
      if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) != 0) return 0;
      RECT r{};
      GetClientRect(w, &r);
      const int area[4] = {0, 0, r.right - 1, r.bottom - 1};
      _ui_style_draw_part(&gc, get(d, UI_style_id_Attr), kSizeBoxPart, 0, area, nullptr, nullptr);
      _ui_gr_close_gc(&gc);
      return 0;
    }
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}