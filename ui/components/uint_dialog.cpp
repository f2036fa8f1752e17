// The Dialog's window in the Windows back end: its window classes, the
// window with its data record and hidden owner, showing, moving, hiding
// and destroying it, and its window procedure's basic duties.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "comp_common.h"
#include "dialog_internal.h"
#include "plat/dialog.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/sizemove.h"
#include "plat/gdi.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/dialog_position.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attrcore.h"
#include "uikernel/operations.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/dragdrop.h"
#include "uiplatform/env_helpers.h"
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

namespace {

constexpr int kLabel = 2, kXPos = 21, kYPos = 22, kDecorated = 34, kMapped = 43, kWidth = 70, kHeight = 71,
              kMaximizeButton = 167, kMinimizeButton = 168, kMinimized = 169, kSystemFrame = 179,
              kAutoFocus = 181, kHelpButton = 81, kSystemMenuButton = 239, kTitleBar = 244, kToolStyle = 385,
              kAllowBackgroundRaise = 528, kCloseButton = 532, kParent = 157, kContainer = 746,
              kTopDecor = 149, kBottomDecor = 150, kLeftDecor = 151, kRightDecor = 152, kProgResize = 563,
              kClassParts = 747, kAutoRaise = 274, kDockedParent = 587;
constexpr int kActionClose = 5;
constexpr UINT kDeferErase = 0x2000;  // SWP_DEFERERASE
constexpr int kUserInput = 30;
constexpr UINT kRestackAfterDisable = 29800, kDeferredActivation = 29797;
constexpr int kAcceptFirstMouse = 142;

// Set while the dialog code itself enables or disables a window: the
// window's WM_ENABLE is not spread again.
bool g_enabling = false;
void enable_window(HWND w, bool on) {
  g_enabling = true;
  EnableWindow(w, on ? TRUE : FALSE);
  g_enabling = false;
}

// What a dialog window keeps beside the dialog.
struct dialog_data {
  int activation_code = 2;
  int raise_state = 0;
  HWND hidden_parent = nullptr;
  HWND size_box = nullptr;
  int mouse_activate = 3;
  int pending_button = 0;
  RECT last{};
  int disabled_by_input = 0;
  int disabled_by_application = 0;
};
constexpr const char16_t* kDataProp = u"UINT Dialog Data";

ATOM g_atom = 0;

LRESULT uint_dialog_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);

ATOM uint_dialog_register() {
  return comp::register_class(&g_atom, u"Dialog", uint_dialog_proc, COLOR_BTNFACE, "_uint_dialog_register",
                              "%s - failed to register Dialog class_uint_dialog_register", 0);
}

HWND window_of(DBHandle d) { return comp::window_of(d); }
dialog_data* data_of(HWND w) { return w != nullptr ? static_cast<dialog_data*>(GetPropW(w, kDataProp)) : nullptr; }

// The frame around the client area: x, y (negative) and the extra width
// and height.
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

// Moves the hidden owner with the dialog, then the dialog.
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
  const auto d = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  const bool ours = d != 0 && db_key_is_valid(d) != 0;
  if (ours) put(d, kProgResize, 1);
  SetWindowPos(w, after, x, y, width, height, flags);
  if (ours && db_key_is_valid(d) != 0) put(d, kProgResize, 0);
}

bool foreground_is_ours() {
  HWND fg = GetForegroundWindow();
  return fg != nullptr && GetWindowThreadProcessId(fg, nullptr) == GetCurrentThreadId();
}

std::u16string title_of(DBHandle d) {
  const char16_t* label = comp::wtext(d, kLabel);
  std::u16string out;
  for (const char16_t* p = label != nullptr ? label : u""; *p != 0; ++p) {
    if (*p == u'\n' && (p == label || p[-1] != u'\r')) out += u'\r';
    out += *p;
  }
  return out;
}

// ---- Realize --------------------------------------------------------------------------------

LRESULT hidden_parent_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  return DefWindowProcW(w, message, wparam, lparam);
}

INT_PTR null_dialog_proc(HWND, UINT, WPARAM, LPARAM) { return 0; }

int uint_dialog_realize(DBHandle owner, DBHandle d, const char* name) {
  static const char* const fn = "_uint_dialog_realize";
  const ATOM atom = uint_dialog_register();
  if (atom == 0) return -1;
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, ex_style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool system_frame = true, title_bar = false, decorated = false, template_dialog = false;
  std::u16string title;
  const bool contained = get(d, kContainer) != 0;
  if (!contained) {
    title = title_of(d);
    x = get(d, kXPos), y = get(d, kYPos), width = get(d, kWidth), height = get(d, kHeight);
    system_frame = get(d, kSystemFrame, 1) != 0;
    decorated = get(d, kDecorated, 1) != 0;
    title_bar = get(d, kTitleBar, 1) != 0;
    const bool system_menu = get(d, kSystemMenuButton, 1) != 0;
    const bool minimize = get(d, kMinimizeButton) != 0, maximize = get(d, kMaximizeButton) != 0;
    style = WS_POPUP | WS_CLIPCHILDREN;
    if (decorated) style |= WS_BORDER | WS_THICKFRAME;
    if (title_bar) style |= WS_CAPTION;
    const int close = get(d, kCloseButton, 2);
    const bool close_box = close == 1 || (close != 0 && system_menu);
    if (close_box) {
      style |= WS_SYSMENU;
      // A close box alone on a framed dialog: a frame without icon.
      template_dialog = decorated && system_frame && !system_menu && !minimize && !maximize;
    }
    if (system_menu) style |= WS_SYSMENU;
    if (maximize) style |= WS_MAXIMIZEBOX;
    if (minimize) style |= WS_MINIMIZEBOX;
    if (get(d, kHelpButton) != 0) ex_style |= WS_EX_CONTEXTHELP;
    if (get(d, kToolStyle) != 0) ex_style |= WS_EX_TOOLWINDOW;
    if (get(d, kAutoFocus, 1) == 2) ex_style |= WS_EX_NOACTIVATE;
  }
  auto* data = new dialog_data();
  // Every dialog window has a hidden owner: it keeps the dialog off the
  // taskbar and moves with it.
  DWORD hidden_style = WS_POPUP;
  if (system_frame) {
    if (title_bar) hidden_style |= WS_CAPTION;
    if (decorated) hidden_style |= WS_BORDER | WS_THICKFRAME;
  }
  data->hidden_parent =
      CreateWindowExW(0, MAKEINTATOM(atom), u"Hidden Parent", hidden_style, 0, 0, 0, 0, nullptr, nullptr,
                      _uint_get_instance(), nullptr);
  if (data->hidden_parent != nullptr) {
    SetWindowLongPtrW(data->hidden_parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(hidden_parent_proc));
    SetWindowLongPtrW(data->hidden_parent, GWLP_USERDATA, static_cast<LONG_PTR>(d));
  }
  HWND parent = contained ? reinterpret_cast<HWND>(static_cast<intptr_t>(get(d, kContainer))) : data->hidden_parent;
  const int cx = x < 1 ? 0 : x, cy = y < 1 ? 0 : y, cw = width < 1 ? 0 : width, ch = height < 1 ? 0 : height;
  HWND w = nullptr;
  if (template_dialog) {
    DLGTEMPLATE t{};
    t.style = style | DS_ABSALIGN | DS_MODALFRAME | DS_NOIDLEMSG;
    t.dwExtendedStyle = ex_style;
    t.cx = 100;
    t.cy = 100;
    w = CreateDialogIndirectParamW(_uint_get_instance(), &t, parent, null_dialog_proc, 0);
    if (w != nullptr) {
      if (data->hidden_parent != nullptr) {
        SetWindowPos(data->hidden_parent, nullptr, cx, cy, cw, ch, SWP_NOZORDER | SWP_NOACTIVATE);
      }
      SetWindowPos(w, nullptr, cx, cy, cw, ch, SWP_NOZORDER | SWP_NOACTIVATE);
      SetWindowTextW(w, title.c_str());
      _uint_set_window_proc(w, uint_dialog_proc);
    }
  } else {
    w = CreateWindowExW(ex_style, MAKEINTATOM(atom), title.c_str(), style, cx, cy, cw, ch, parent, nullptr,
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
  if (!contained && system_frame) {
    const ui_rect_t m = decor_metrics(w, true, true);
    put(d, kLeftDecor, -m.x);
    put(d, kTopDecor, -m.y);
    put(d, kRightDecor, m.width + m.x);
    put(d, kBottomDecor, m.height + m.y);
  }
  auto* parts = static_cast<HWND*>(getmem(3 * sizeof(HWND)));
  int result = 0;
  if (parts == nullptr) {
    result = -1;
  } else {
    parts[0] = parts[1] = parts[2] = w;
    if (_ui_attr_modify_value(d, kClassParts, static_cast<void*>(parts)) != 0) {
      freemem(parts);
      result = -1;
    }
  }
  // Other programs may drop onto the dialog.
  _ui_dnd_register_window(w, 0);
  if (result != 0) _ui_msg_error(UI_MSG_INTERNAL, "%s - error occurred for dialog: %s", fn, name);
  (void)owner;
  return result;
}

// ---- Manage, unmanage, modify, destroy --------------------------------------------------------

int uint_dialog_manage(DBHandle d, int keep_hidden) {
  HWND w = window_of(d);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_dialog_manage", path(d));
    return -1;
  }
  int x = get(d, kXPos), y = get(d, kYPos);
  const int width = get(d, kWidth), height = get(d, kHeight);
  if (x == UI_POS_UNSET) x = 0;
  if (y == UI_POS_UNSET) y = 0;
  const bool minimized = get(d, kMinimized) != 0, mapped = get(d, kMapped, 1) != 0;
  const bool system_frame = get(d, kSystemFrame, 1) != 0;
  const ui_rect_t decor = decor_metrics(w, system_frame, system_frame);
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
  int show = 0;
  if (keep_hidden == 0 && !minimized) {
    if (mapped) flags |= SWP_SHOWWINDOW;
    show = get(d, kAutoFocus, 1);
    if (show == 1 && _ui_is_reading_trail() != 0) show = 0;
  }
  const bool raise = _ui_is_reading_trail() == 0 && (foreground_is_ours() || get(d, kAllowBackgroundRaise) != 0);
  if (show == 1 && !foreground_is_ours()) show = 0;
  RECT r{};
  GetWindowRect(w, &r);
  const bool same = r.left == x && r.top == y && r.right - r.left - decor.width == width &&
                    r.bottom - r.top - decor.height == height;
  const bool visible = IsWindowVisible(w) != FALSE;
  if (same) {
    if ((flags & SWP_SHOWWINDOW) != 0 && !visible) {
      UINT f = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
      if (show != 1) f |= SWP_NOACTIVATE;
      if (!raise) f |= SWP_NOZORDER;
      SetWindowPos(w, nullptr, 0, 0, 0, 0, f);
    }
  } else if (IsZoomed(w) == FALSE) {
    if ((flags & SWP_SHOWWINDOW) == 0 || minimized || visible) {
      set_window_pos(w, nullptr, x, y, width + decor.width, height + decor.height, flags);
    } else {
      UINT f = flags;
      if (raise) f &= ~static_cast<UINT>(SWP_NOZORDER);
      if (show == 1) f &= ~static_cast<UINT>(SWP_NOACTIVATE);
      set_window_pos(w, nullptr, x, y, width + decor.width, height + decor.height, f);
    }
  }
  GetWindowRect(w, &r);
  if (keep_hidden == 0) {
    if (r.left != get(d, kXPos) && get(d, kXPos) != UI_POS_UNSET) put(d, kXPos, r.left);
    if (r.top != get(d, kYPos) && get(d, kYPos) != UI_POS_UNSET) put(d, kYPos, r.top);
  }
  const int measured_w = r.right - r.left - decor.width, measured_h = r.bottom - r.top - decor.height;
  if ((measured_w != width || measured_h != height) && get(d, kContainer) == 0 && IsZoomed(w) == FALSE &&
      measured_w > 0 && measured_h > 0) {
    put(d, kWidth, measured_w);
    put(d, kHeight, measured_h);
  }
  if (get(d, kProgResize) != 0) put(d, kProgResize, 0);
  return 0;
}

int uint_dialog_unmanage(DBHandle d) {
  HWND w = window_of(d);
  if (w == nullptr || IsWindowVisible(w) == FALSE) return 0;
  const UINT hide = SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE;
  if (GetActiveWindow() == w && _ui_is_reading_trail() == 0) {
    // The activation goes to the nearest shown dialog this one came from.
    for (DBHandle a = static_cast<DBHandle>(get(d, kParent, static_cast<int>(DB_HANDLE_ERROR)));
         a != DB_HANDLE_ERROR && db_key_is_valid(a) != 0;
         a = static_cast<DBHandle>(get(a, kParent, static_cast<int>(DB_HANDLE_ERROR)))) {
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

int uint_dialog_modify(DBHandle d, int attribute) {
  HWND w = window_of(d);
  if (w == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to retrieve class parts for dialog: %s", "_uint_dialog_modify", path(d));
    return -1;
  }
  RECT r{};
  GetWindowRect(w, &r);
  const bool system_frame = get(d, kSystemFrame, 1) != 0;
  switch (attribute) {
    case kLabel: SetWindowTextW(w, title_of(d).c_str()); break;
    case kXPos:
    case kYPos:
      if (get(d, kXPos) == UI_POS_UNSET || get(d, kYPos) == UI_POS_UNSET) break;
      set_window_pos(w, nullptr, get(d, kXPos), get(d, kYPos), r.right - r.left, r.bottom - r.top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
      break;
    case kWidth:
    case kHeight:
      if (get(d, kWidth) > 0 && get(d, kHeight) > 0) {
        const ui_rect_t decor = decor_metrics(w, system_frame, system_frame);
        set_window_pos(w, nullptr, r.left, r.top, get(d, kWidth) + decor.width, get(d, kHeight) + decor.height,
                       SWP_NOZORDER | SWP_NOACTIVATE);
      }
      break;
    case kUserInput: {
      dialog_data* data = data_of(w);
      if (data == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "Failed to retrieve dependent data for dialog: %s, in: %s", path(d),
                      "_uint_dialog_modify");
        _ui_msg_error(UI_MSG_INTERNAL, "_uint_dialog_modify - error occurred for dialog: %s", path(d));
        return -1;
      }
      const int input = get(d, kUserInput);
      const bool blocked = (input & 2) != 0;
      if (!blocked && data->disabled_by_input != 0) {
        data->disabled_by_input = 0;
        if (data->disabled_by_application == 0 && IsWindowEnabled(w) == FALSE) enable_window(w, true);
      } else if (blocked && data->disabled_by_input == 0) {
        data->disabled_by_input = 1;
        if (IsWindowEnabled(w) != FALSE) enable_window(w, false);
      } else {
        // The minimise box follows whether the dialog may take input.
        const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
        if (input == 0 && (style & WS_MINIMIZEBOX) == 0 && get(d, kMinimizeButton) != 0) {
          SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style | WS_MINIMIZEBOX));
        } else if (input != 0 && (style & WS_MINIMIZEBOX) != 0) {
          SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(WS_MINIMIZEBOX)));
        }
      }
      break;
    }
    case kMapped:
      if (get(d, kMapped, 1) == 0) return uint_dialog_unmanage(d);
      if (IsWindowVisible(w) == FALSE) ShowWindow(w, get(d, kAutoFocus, 1) == 1 && foreground_is_ours() ? SW_SHOW : SW_SHOWNA);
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
  _ui_dnd_revoke_window(w);
  SetWindowLongPtrW(w, GWLP_USERDATA, 0);
  DestroyWindow(w);
  void* parts = _ui_attr_retrieve_ptr(d, kClassParts);
  _ui_attr_modify_value(d, kClassParts, static_cast<void*>(nullptr));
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
  if (get(d, kAutoRaise, 1) == 0 && data != nullptr) {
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

int uint_dialog_do_operation(DBHandle d, int operation, ui_arg_cursor*) {
  HWND w = window_of(d);
  if (w == nullptr) return 0;
  switch (operation) {
    case 2009:
      if (IsWindowVisible(w) != FALSE && _ui_is_reading_trail() == 0 &&
          (foreground_is_ours() || get(d, kAllowBackgroundRaise) != 0)) {
        SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      }
      return 0;
    case 2010:
    case 2120: return activate_dialog(d, w);
    default: return 0;
  }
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

// ---- The window procedure ---------------------------------------------------------------------

// An application-wide enable or disable that reached one dialog window
// reaches every managed, mapped dialog window; a dialog that its own
// _UserInput disabled stays disabled.
BOOL spread_one(HWND w, LPARAM enable) {
  dialog_data* data = data_of(w);
  const auto d = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (data == nullptr || (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0 || d == 0 || db_key_is_valid(d) == 0 ||
      _ui_krn_is_managed(d) != 1 || get(d, kMapped, 1) == 0) {
    return TRUE;
  }
  if (enable == 0) {
    data->disabled_by_application = 1;
    if (IsWindowEnabled(w) != FALSE) enable_window(w, false);
  } else {
    data->disabled_by_application = 0;
    if (data->disabled_by_input == 0) enable_window(w, true);
  }
  return TRUE;
}

void spread_enable(HWND w, bool enable) {
  EnumThreadWindows(GetCurrentThreadId(), spread_one, enable ? 1 : 0);
  if (!enable) PostMessageW(w, kRestackAfterDisable, 0, 0);
}

// A press on a dialog that is not active: whether it activates the
// dialog and whether the press still reaches what lies under the pointer.
LRESULT mouse_activate(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const auto top = reinterpret_cast<HWND>(wparam);
  const bool contained = get(d, kContainer) != 0;
  bool in_place = false;
  LRESULT answer = 0;
  HWND outer = w;
  while (outer != nullptr && (GetWindowLongPtrW(outer, GWL_STYLE) & WS_CHILD) != 0) outer = GetAncestor(outer, GA_PARENT);
  if (contained && IsWindowVisible(w) != FALSE && top != w && outer == top && top == GetForegroundWindow()) {
    answer = MA_NOACTIVATE;
  } else {
    answer = DefWindowProcW(w, WM_MOUSEACTIVATE, wparam, lparam);
    in_place = contained && IsWindowVisible(w) != FALSE && top != w && outer == top;
  }
  if ((GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0) {
    if (answer == MA_ACTIVATE) answer = MA_NOACTIVATE;
    if (answer == MA_ACTIVATEANDEAT) answer = MA_NOACTIVATEANDEAT;
  }
  if (dialog_data* data = data_of(w); data != nullptr) {
    data->mouse_activate = static_cast<int>(answer);
    data->pending_button = HIWORD(lparam);
    data->activation_code = LOWORD(lparam);
  }
  if (answer != MA_ACTIVATE && answer != MA_ACTIVATEANDEAT) return answer;
  if (contained) {
    PostMessageW(w, kDeferredActivation, 2, 0);
    if (in_place) _ui_focus_set(d);
  }
  if (GetForegroundWindow() == w) return answer;
  // Without AcceptFirstMouse the press only activates.
  if (get(d, kAcceptFirstMouse, 2) == 0) answer = MA_ACTIVATEANDEAT;
  return answer;
}

// ---- Frame hits, activation, move and size loops ------------------------------------------

constexpr int kResizeable = 160, kFixedWidth = 330, kFixedHeight = 331, kBanding = 143, kSizingType = 412,
              kUserResize = 184, kFrameStyleID = 583, kFocused = 564, kDelayedSelect = 565, kIssuedSelect = 566,
              kMaximized = 148, kMinWidth = 192, kMinHeight = 193;
constexpr int kActionMove = 12, kActionResize = 6, kActionEnter = 39, kActionExit = 40, kActionHelp = 45;
constexpr WPARAM kLowerItem = 0xEFFF;
constexpr int kBandingLoop = 1, kBandingMove = 2, kBandingResize = 4;

bool system_frame(DBHandle d) { return get(d, kSystemFrame, 1) != 0; }
bool blocked(DBHandle d) { return _ui_dlg_can_get_user_input(d) == 2; }

// The sizing codes a dialog's settings leave: a fixed side moves instead.
LRESULT limit_sizing(DBHandle d, LRESULT hit) {
  const bool sizing = hit == HTSIZE || (hit >= HTLEFT && hit <= HTBORDER);
  if (get(d, kResizeable, 1) == 0) return sizing ? HTCAPTION : hit;
  if (get(d, kFixedWidth) != 0) {
    if (hit == HTLEFT || hit == HTRIGHT) return HTCAPTION;
    if (hit == HTTOPLEFT || hit == HTTOPRIGHT) return HTTOP;
    if (hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) return HTBOTTOM;
  } else if (get(d, kFixedHeight) != 0) {
    if (hit == HTTOP || hit == HTBOTTOM) return HTCAPTION;
    if (hit == HTTOPLEFT || hit == HTBOTTOMLEFT) return HTLEFT;
    if (hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) return HTRIGHT;
  }
  return hit;
}

LRESULT nc_hit_test(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  LRESULT hit = 0;
  if (system_frame(d)) {
    hit = DefWindowProcW(w, WM_NCHITTEST, wparam, lparam);
  } else {
    POINT p{static_cast<int16_t>(LOWORD(lparam)), static_cast<int16_t>(HIWORD(lparam))};
    ScreenToClient(w, &p);
    static const LRESULT codes[] = {HTNOWHERE, HTTOPLEFT,    HTTOP,    HTTOPRIGHT,   HTLEFT,
                                    HTNOWHERE, HTRIGHT,      HTBOTTOMLEFT, HTBOTTOM, HTBOTTOMRIGHT};
    const int zone = _ui_dialog_hit_test(d, p.x, p.y, nullptr);
    if (zone != 0) {
      hit = codes[zone];
    } else {
      hit = ChildWindowFromPointEx(w, p, CWP_SKIPINVISIBLE | CWP_SKIPDISABLED) == w
                ? DefWindowProcW(w, WM_NCHITTEST, wparam, lparam)
                : HTCAPTION;
    }
  }
  hit = limit_sizing(d, hit);
  // A blocked dialog is neither moved, sized nor closed from its frame.
  if (blocked(d) && _ui_trail_in_test_run() == 0 &&
      (hit == HTCAPTION || hit == HTSYSMENU || hit == HTSIZE || (hit >= HTMINBUTTON && hit <= HTBORDER))) {
    hit = HTCLIENT;
  }
  return hit;
}

// Without a system frame the whole window is the client area, but a
// maximised one keeps the monitor's height.
LRESULT nc_calc_size(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  if (system_frame(d)) return DefWindowProcW(w, WM_NCCALCSIZE, wparam, lparam);
  if (IsZoomed(w) == FALSE) return 0;
  RECT* proposed = wparam != FALSE ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0]
                                   : reinterpret_cast<RECT*>(lparam);
  const LONG top = proposed->top;
  const LRESULT answer = DefWindowProcW(w, WM_NCCALCSIZE, wparam, lparam);
  ui_rect_t monitor{};
  _ui_get_monitor_area(d, nullptr, &monitor);
  proposed->top = get(d, kFrameStyleID) == 1 ? top : monitor.y;
  proposed->bottom = monitor.y + monitor.height - 1;
  return answer;
}

bool in_move_size(HWND w) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) != FALSE &&
         (info.flags & GUI_INMOVESIZE) != 0 && info.hwndMoveSize == w;
}

LRESULT nc_activate(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const DBHandle menu = _ui_top_active_menu();
  if (menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0) {
    const DBHandle owner = _ui_krn_get_device(menu);
    if (owner == d || _ui_krn_is_managed(owner) != 1) return TRUE;
  }
  if (wparam == FALSE && in_move_size(w)) return 0;
  const int focused = wparam != FALSE ? 1 : 0;
  if (focused != get(d, kFocused)) {
    if (focused == 0 && _ui_dlg_can_get_user_input(d) != 0) uint_dialog_proc(w, WM_CANCELMODE, 0, 0);
    if (focused != 0 && IsIconic(w) != FALSE) {
      put(d, kDelayedSelect, 1);
      put(d, kIssuedSelect, 0);
    }
    _ui_krn_class_modify(d, kFocused, focused, 0);
    if (db_key_is_valid(d) == 0) return DefWindowProcW(w, WM_NCACTIVATE, wparam, lparam);
  }
  if (!system_frame(d) && get(d, kFrameStyleID) != 1) return TRUE;
  return DefWindowProcW(w, WM_NCACTIVATE, wparam, lparam);
}

void end_of_loop(DBHandle d) { dialog_end_move_loop(d); }

LRESULT sys_command(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const WPARAM command = (wparam & 0xF000) == 0xF000 ? wparam & 0xFFF0 : wparam;
  switch (command) {
    case SC_MOVE:
    case SC_SIZE: {
      put(d, kSizingType, command == SC_MOVE ? 0 : 1);
      const LRESULT answer = DefWindowProcW(w, WM_SYSCOMMAND, wparam, lparam);
      end_of_loop(d);
      return answer;
    }
    case kLowerItem:
      if (dialog_data* data = data_of(w); data != nullptr) data->raise_state = 1;
      SetWindowPos(w, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
      if (dialog_data* data = data_of(w); data != nullptr) data->raise_state = 0;
      SetActiveWindow(nullptr);
      return 0;
    case SC_KEYMENU:
      // The menu bar is not entered through the system; Alt+Space opens the
      // toolkit's own system menu when it draws the frame.
      if (lparam != ' ') return 0;
      if (GetCapture() == nullptr && !system_frame(d)) {
        _ui_krn_class_do_operation(d, 2388, 2, 34);
        return 0;
      }
      break;
    case SC_CONTEXTHELP: _ui_krn_do_action(d, kActionHelp); return 1;
    default: break;
  }
  return DefWindowProcW(w, WM_SYSCOMMAND, wparam, lparam);
}

LRESULT set_cursor(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const auto hit = static_cast<LRESULT>(LOWORD(lparam));
  if (!system_frame(d) && hit >= HTLEFT && hit <= HTBOTTOMRIGHT) {
    WORD shape = IDC_SIZENWSE;
    if (hit == HTLEFT || hit == HTRIGHT) shape = IDC_SIZEWE;
    if (hit == HTTOP || hit == HTBOTTOM) shape = IDC_SIZENS;
    if (hit == HTTOPRIGHT || hit == HTBOTTOMLEFT) shape = IDC_SIZENESW;
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(shape)));
    return 1;
  }
  return DefWindowProcW(w, WM_SETCURSOR, wparam, lparam);
}

LRESULT min_max_info(DBHandle d, HWND w, LPARAM lparam) {
  DefWindowProcW(w, WM_GETMINMAXINFO, 0, lparam);
  auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
  const bool framed = system_frame(d);
  if (!framed) {
    ui_rect_t monitor{};
    _ui_get_monitor_area(d, nullptr, &monitor);
    info->ptMaxSize = POINT{monitor.width, monitor.height};
    if ((GetWindowLongPtrW(w, GWL_STYLE) & WS_CAPTION) != WS_CAPTION) info->ptMaxPosition = POINT{monitor.x, monitor.y};
  }
  const ui_rect_t decor = decor_metrics(w, true, framed);
  info->ptMinTrackSize = POINT{get(d, kMinWidth) + decor.width, get(d, kMinHeight) + decor.height};
  return 0;
}

// Every change of the window's place or size reaches the Dialog.
LRESULT pos_changed(DBHandle d, HWND w, LPARAM lparam) {
  dialog_data* data = data_of(w);
  const auto* pos = reinterpret_cast<const WINDOWPOS*>(lparam);
  if (data == nullptr) return DefWindowProcW(w, WM_WINDOWPOSCHANGED, 0, lparam);
  if (data->raise_state == 1) data->raise_state = 0;
  const UINT still = SWP_NOMOVE | SWP_NOSIZE;
  if (IsWindowVisible(w) == FALSE || IsIconic(w) != FALSE || (pos->flags & still) == still ||
      get(d, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)) != static_cast<int>(DB_HANDLE_ERROR)) {
    return DefWindowProcW(w, WM_WINDOWPOSCHANGED, 0, lparam);
  }
  RECT r{};
  GetWindowRect(w, &r);
  const int x = (pos->flags & SWP_NOMOVE) != 0 ? r.left : pos->x;
  const int y = (pos->flags & SWP_NOMOVE) != 0 ? r.top : pos->y;
  const int zoomed = IsZoomed(w) != FALSE ? 1 : 0;
  if (zoomed != get(d, kMaximized)) put(d, kMaximized, zoomed);
  int width = -1, height = -1;
  const bool sized = (pos->flags & SWP_NOSIZE) == 0 &&
                     (pos->cx != data->last.right - data->last.left || pos->cy != data->last.bottom - data->last.top);
  if (sized) {
    const ui_rect_t decor = decor_metrics(w, system_frame(d), system_frame(d));
    width = pos->cx - decor.width;
    height = pos->cy - decor.height;
  }
  const LRESULT answer = DefWindowProcW(w, WM_WINDOWPOSCHANGED, 0, lparam);
  if (data->hidden_parent != nullptr) {
    SetWindowPos(data->hidden_parent, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }
  _ui_dialog_resize_CB(d, x, y, width, height);
  // Inside a move or size loop the actions queued by the change run now.
  if (in_move_size(w)) {
    while (_ui_queued_action_count() > 0 && _ui_process_queued_action() != 0) {
    }
  }
  return answer;
}

// The system menu's items follow what the dialog allows now.
LRESULT init_menu(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const auto menu = reinterpret_cast<HMENU>(wparam);
  if (system_frame(d)) {
    EnableMenuItem(menu, SC_SIZE, MF_BYCOMMAND | (get(d, kResizeable, 1) != 0 ? MF_ENABLED : MF_GRAYED));
    return 0;
  }
  const bool zoomed = IsZoomed(w) != FALSE, iconic = IsIconic(w) != FALSE;
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    bool on = false;
    switch (GetMenuItemID(menu, i)) {
      case SC_SIZE: on = get(d, kResizeable, 1) != 0 && !zoomed; break;
      case SC_MOVE: on = !zoomed; break;
      case SC_MINIMIZE: on = get(d, kMinimizeButton) != 0 && !iconic; break;
      case SC_MAXIMIZE: on = get(d, kMaximizeButton) != 0 && !zoomed; break;
      case SC_CLOSE: on = _ui_krn_action_is_set(d, kActionClose) == 1; break;
      case SC_RESTORE: on = iconic || zoomed; break;
      case SC_CONTEXTHELP: on = get(d, kHelpButton) != 0; break;
      default: continue;
    }
    EnableMenuItem(menu, static_cast<UINT>(i), MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
  }
  (void)lparam;
  return 0;
}

// Alt with a printable key does not beep.
LRESULT sys_char(HWND w, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w;
  m.message = WM_SYSCHAR;
  m.wParam = wparam;
  m.lParam = lparam;
  const ui_keycode_t key = _ui_key_from_msg(&m);
  if (((key >> 24) & 7) == 4 && (((key >> 16) & 0xFF) > 0x20 || (key & 0xFFFF) > 0x20)) return 0;
  return DefWindowProcW(w, WM_SYSCHAR, wparam, lparam);
}

LRESULT uint_dialog_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT answer = 0;
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &answer) != 0) return answer;
  const auto d = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (d == 0 || db_key_is_valid(d) == 0) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: return comp::erase_background(d, w, wparam);
    case WM_MOUSEACTIVATE: return mouse_activate(d, w, wparam, lparam);
    case WM_ACTIVATE:
      if (dialog_data* data = data_of(w); data != nullptr) {
        if (LOWORD(wparam) != WA_INACTIVE) {
          data->activation_code = 2;
          data->mouse_activate = 3;
        } else {
          data->pending_button = 0;
        }
      }
      break;
    case WM_ENABLE:
      if (!g_enabling) spread_enable(w, wparam != FALSE);
      return 0;
    case kRestackAfterDisable:
      if (IsWindowVisible(w) != FALSE) _uint_dialog_restack(d, 0, 0);
      return 0;
    case WM_CLOSE: {
      // A blocked dialog is not closed from its frame; the program decides
      // what Close does.
      const int input = _ui_dlg_can_get_user_input(d);
      if (input == 2 || (input == 1 && _ui_dlg_modal_override(d) == 0)) {
        _ui_do_beep(1);
      } else {
        _ui_krn_do_action(d, kActionClose);
      }
      return 0;
    }
    case WM_NCHITTEST: return nc_hit_test(d, w, wparam, lparam);
    case WM_NCCALCSIZE: return nc_calc_size(d, w, wparam, lparam);
    case WM_NCPAINT:
      if (!system_frame(d) && get(d, kFrameStyleID) != 1) return 0;
      break;
    case WM_NCACTIVATE: return nc_activate(d, w, wparam, lparam);
    case WM_SETCURSOR: return set_cursor(d, w, wparam, lparam);
    case WM_GETMINMAXINFO: return min_max_info(d, w, lparam);
    case WM_SYSCOMMAND: return sys_command(d, w, wparam, lparam);
    case WM_ENTERSIZEMOVE:
      put(d, kBanding, kBandingLoop);
      if (_ui_krn_action_is_set(d, kActionEnter) == 1) _ui_krn_call_action(d, kActionEnter);
      break;
    case WM_EXITSIZEMOVE: end_of_loop(d); break;
    case WM_WINDOWPOSCHANGING:
      if (dialog_data* data = data_of(w); data != nullptr) GetWindowRect(w, &data->last);
      break;
    case WM_WINDOWPOSCHANGED: return pos_changed(d, w, lparam);
    case WM_INITMENU: return init_menu(d, w, wparam, lparam);
    case WM_SYSCHAR: return sys_char(w, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == 9) {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        _ui_focus_key(d, 0x90000 | (shift ? 0x1000000 : 0));
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

const dialog_ops kWin32 = {uint_dialog_realize,      uint_dialog_manage,  uint_dialog_unmanage,
                           uint_dialog_destroy,      uint_dialog_modify,  uint_dialog_do_operation,
                           uint_dialog_is_mouse_message, uint_dialog_min_size_changed, uint_dialog_refresh,
                           uint_dialog_set_focus};

}  // namespace

const dialog_ops* uint_dialog_ops() { return &kWin32; }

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
    if (top != w && get(e, kAutoRaise, 1) == 0) {
      if (e == dialog) skipped_contained = true;
      continue;
    }
    const bool shown = IsWindowVisible(top) != FALSE || (e == dialog && moving != 0);
    const bool topmost = (GetWindowLongPtrW(top, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0;
      if (IsWindow(top) == FALSE || !shown || topmost) continue;
    kept.push_back({top, GetWindow(top, GW_OWNER), get(e, kSystemFrame, 1) == 0 ? kDeferErase : 0u});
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
