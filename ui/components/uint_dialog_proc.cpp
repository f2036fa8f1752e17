// The dialog window's procedure: frame hits and sizing, activation and
// clicks, move and size loops, the system menu, keys, enabling, and the
// steps that keep the hidden owners and the stacking order in step.
#include <cstdint>
#include <vector>

#include "comp_common.h"
#include "uikernel/action_ids.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/cursors.h"
#include "uiplatform/dragdrop.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uicomponents/dialog_blocking.h"
#include "uikernel/op_ids.h"
#include "uikernel/uimsg.h"
#include "uikernel/attrcore.h"
#include "plat/wm_hook.h"
#include "plat/gdi.h"
#include "plat/placement.h"
#include "plat/dialog.h"
#include "dialog_internal.h"
#include "plat/menu.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"
#include "plat/sizemove.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/uint_dialog.h"
#include "uint_dialog_internal.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/operations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uiresources/trail.h"

using comp::get;
using comp::put;
using namespace udlg;

namespace {

using comp::valid;
bool contained(DBHandle d) { return get(d, UI_container_Attr) != 0; }
bool shown(HWND w) { return w != nullptr && IsWindowVisible(w) != FALSE && IsIconic(w) == FALSE; }
UINT erase_flag(DBHandle d) { return system_frame(d) ? 0U : kDeferErase; }


// An application-wide enable or disable that reached one dialog window
// reaches every managed, mapped dialog window; a dialog that its own
// _UserInput disabled stays disabled.
BOOL spread_one(HWND w, LPARAM enable) {
  dialog_data* data = data_of(w);
  const auto d = static_cast<DBHandle>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (data == nullptr || (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0 || d == 0 ||
      db_key_is_valid(d) == 0 || _ui_krn_is_managed(d) != 1 || get(d, UI_mapped_Attr, 1) == 0) {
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
  const bool contained = get(d, UI_container_Attr) != 0;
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
  // Without AcceptFirstMouse the press only activates, unless the component
  // under the pointer takes a first click: then the press reaches it and
  // the dialog's select waits for it.
  if (get(d, UI_accept_first_mouse_Attr, 2) != 0) return answer;
  if (HIWORD(lparam) != WM_LBUTTONDOWN) return MA_ACTIVATEANDEAT;
  const DBHandle under = _ui_comp_under_pointer(0);
  if (under == DB_HANDLE_ERROR) return MA_ACTIVATEANDEAT;
  int activate = 1;
  const int selects = _ui_krn_accepts_first_click(under, &activate);
  put(d, kDelayedSelect, selects);
  put(d, kIssuedSelect, 0);
  return selects == 0 ? MA_ACTIVATEANDEAT : MA_ACTIVATE;
}

// ---- Frame hits, activation, move and size loops ------------------------------------------

constexpr WPARAM kLowerItem = 0xEFFF, kSizeRestored = 0;
constexpr UINT kUahDrawCaption = 0xAE, kUahDrawFrame = 0xAF;
constexpr int kTitleBarPart = 1, kRButtonArm = UI_RButtonArm_Action;
using dlg::kBandingLoop, dlg::kBandingMove, dlg::kBandingResize;

bool input_blocked(DBHandle d) { return _ui_dlg_can_get_user_input(d) == 2; }

// The sizing codes a dialog's settings leave: a fixed side moves instead.
LRESULT limit_sizing(DBHandle d, LRESULT hit) {
  const bool sizing = hit == HTSIZE || (hit >= HTLEFT && hit <= HTBORDER);
  if (get(d, UI_resizeable_Attr, 1) == 0) return sizing ? HTCAPTION : hit;
  if (get(d, UI_fixed_width_Attr) != 0) {
    if (hit == HTLEFT || hit == HTRIGHT) return HTCAPTION;
    if (hit == HTTOPLEFT || hit == HTTOPRIGHT) return HTTOP;
    if (hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) return HTBOTTOM;
  } else if (get(d, UI_fixed_height_Attr) != 0) {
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
  if (input_blocked(d) && _ui_trail_in_test_run() == 0 &&
      (hit == HTCAPTION || hit == HTSYSMENU || hit == HTSIZE ||
       (hit >= HTMINBUTTON && hit <= HTBORDER))) {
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

}  // namespace

bool udlg::in_move_size(HWND w) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(GetWindowThreadProcessId(w, nullptr), &info) != FALSE &&
         (info.flags & GUI_INMOVESIZE) != 0 && info.hwndMoveSize == w;
}

namespace {

LRESULT nc_activate(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const DBHandle menu = _ui_top_active_menu();
  if (menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0) {
    const DBHandle owner = _ui_krn_get_device(menu);
    if (owner == d || _ui_krn_is_managed(owner) != 1) return TRUE;
  }
  if (wparam == FALSE && in_move_size(w)) return 0;
  const int focused = wparam != FALSE ? 1 : 0;
  if (focused != get(d, kFocused) && !suppress_activation()) {
    if (focused == 0 && _ui_dlg_can_get_user_input(d) != 0) proc(w, WM_CANCELMODE, 0, 0);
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
      put(d, UI_sizing_type_Attr, command == SC_MOVE ? 0 : 1);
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
        _ui_krn_class_do_operation(d, UI_frame_action_Op, 2, 34);
        return 0;
      }
      break;
    case SC_CONTEXTHELP: _ui_krn_do_action(d, kActionHelp); return 1;
    default: break;
  }
  return DefWindowProcW(w, WM_SYSCOMMAND, wparam, lparam);
}

LRESULT set_cursor(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const UINT button = HIWORD(lparam);
  // A press on a disabled dialog while another application is in front
  // brings the application forward at the dialog that blocks it.
  if ((button == WM_LBUTTONDOWN || button == WM_RBUTTONDOWN || button == WM_MBUTTONDOWN) &&
      IsWindowEnabled(w) == FALSE && _ui_is_reading_trail() == 0 && !foreground_is_ours()) {
    DBHandle target = _ui_block_find_blocker(d);
    if (!valid(target)) _ui_get_blocking_dialog(&target);
    if (valid(target)) _ui_krn_do_operation(target, UI_activate_app_Op);
  }
  const auto hit = static_cast<LRESULT>(LOWORD(lparam));
  if (hit == HTCLIENT) {
    if (dialog_data* data = data_of(w); data != nullptr && data->size_box != nullptr) {
      if (reinterpret_cast<HWND>(wparam) == data->size_box) return 0;
      POINT at{};
      RECT box{};
      GetCursorPos(&at);
      GetWindowRect(data->size_box, &box);
      if (at.x >= box.left && at.x < box.right && at.y >= box.top && at.y < box.bottom) {
        SendMessageW(data->size_box, WM_SETCURSOR, reinterpret_cast<WPARAM>(data->size_box), lparam);
        return 1;
      }
    }
    SetCursor(static_cast<HCURSOR>(_ui_cursor_by_name(_ui_krn_get_cursor(d))));
    return 1;
  }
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
  info->ptMinTrackSize =
      POINT{get(d, UI_min_width_Attr) + decor.width, get(d, UI_min_height_Attr) + decor.height};
  return 0;
}

// After a new shape: what the window no longer covers is repainted on the
// thread's other windows there (the desktop has no window of its own), and
// what it newly covers on the window itself.
struct uncovered {
  HWND self;
  HRGN area;  // screen coordinates
};

BOOL repaint_below(HWND other, LPARAM lparam) {
  const auto* u = reinterpret_cast<const uncovered*>(lparam);
  if (other == u->self || IsWindowVisible(other) == FALSE) return TRUE;
  POINT origin{0, 0};
  ClientToScreen(other, &origin);
  HRGN own = CreateRectRgn(0, 0, 0, 0);
  CombineRgn(own, u->area, nullptr, RGN_COPY);
  OffsetRgn(own, -origin.x, -origin.y);
  RedrawWindow(other, nullptr, own, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME | RDW_ERASENOW);
  DeleteObject(own);
  return TRUE;
}

void repaint_reshaped(HWND w, HRGN before, int width, int height) {
  HRGN after = CreateRectRgn(0, 0, width, height);
  const bool has_region = GetWindowRgn(w, after) != ERROR;
  HRGN cut = CreateRectRgn(0, 0, width, height);
  CombineRgn(before, before, cut, RGN_AND);
  HRGN gone = CreateRectRgn(0, 0, 0, 0);
  if (CombineRgn(gone, before, after, RGN_DIFF) > NULLREGION) {
    RECT at{};
    GetWindowRect(w, &at);
    OffsetRgn(gone, at.left, at.top);
    uncovered u{w, gone};
    EnumThreadWindows(GetCurrentThreadId(), repaint_below, reinterpret_cast<LPARAM>(&u));
  }
  if (has_region && CombineRgn(gone, after, before, RGN_DIFF) > NULLREGION) {
    // Window coordinates: the client area starts at the frame's inset.
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    RECT at{};
    GetWindowRect(w, &at);
    OffsetRgn(gone, at.left - origin.x, at.top - origin.y);
    RedrawWindow(w, nullptr, gone, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
  }
  DeleteObject(gone);
  DeleteObject(cut);
  DeleteObject(after);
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
  if (zoomed != get(d, UI_maximized_Attr)) put(d, UI_maximized_Attr, zoomed);
  int width = -1, height = -1;
  const int old_width = data->last.right - data->last.left, old_height = data->last.bottom - data->last.top;
  const bool sized = (pos->flags & SWP_NOSIZE) == 0 && (pos->cx != old_width || pos->cy != old_height);
  const bool framed = (pos->flags & SWP_FRAMECHANGED) != 0;
  if (sized || framed) {
    const int cx = (pos->flags & SWP_NOSIZE) != 0 ? r.right - r.left : pos->cx;
    const int cy = (pos->flags & SWP_NOSIZE) != 0 ? r.bottom - r.top : pos->cy;
    const bool own_frame = !system_frame(d);
    HRGN before = nullptr;
    if (own_frame) {
      before = CreateRectRgn(0, 0, old_width, old_height);
      GetWindowRgn(w, before);
    }
    const ui_rect_t decor = decor_metrics(w, system_frame(d), system_frame(d));
    width = cx - decor.width;
    height = cy - decor.height;
    _uint_dialog_apply_frame_shape(d, w, cx, cy);
    if (before != nullptr) {
      repaint_reshaped(w, before, cx, cy);
      DeleteObject(before);
    }
    // The resize callback then sees a change and lays the dialog out anew.
    if (framed && width >= 0) put(d, UI_width_Attr, 0);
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
    EnableMenuItem(menu, SC_SIZE,
                   MF_BYCOMMAND | (get(d, UI_resizeable_Attr, 1) != 0 ? MF_ENABLED : MF_GRAYED));
    return 0;
  }
  const bool zoomed = IsZoomed(w) != FALSE, iconic = IsIconic(w) != FALSE;
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    bool on = false;
    switch (GetMenuItemID(menu, i)) {
      case SC_SIZE: on = get(d, UI_resizeable_Attr, 1) != 0 && !zoomed; break;
      case SC_MOVE: on = !zoomed; break;
      case SC_MINIMIZE: on = get(d, UI_minimize_button_Attr) != 0 && !iconic; break;
      case SC_MAXIMIZE: on = get(d, UI_maximize_button_Attr) != 0 && !zoomed; break;
      case SC_CLOSE: on = _ui_krn_action_is_set(d, kActionClose) == 1; break;
      case SC_RESTORE: on = iconic || zoomed; break;
      case SC_CONTEXTHELP: on = get(d, UI_help_button_Attr) != 0; break;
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



// The window that held the capture when a move or size loop took it.
HWND g_loop_capture = nullptr;

// The window of the dialog's blocker when that shows, else null.
HWND blocker_window(DBHandle d) {
  const DBHandle blocker = _ui_block_find_blocker(d);
  HWND bw = valid(blocker) ? comp::window_of(blocker) : nullptr;
  return bw != nullptr && IsWindowVisible(bw) != FALSE ? bw : nullptr;
}

// The change the system is about to make: a docked or contained window
// stays in its corner, moves and sizes that change nothing are dropped,
// a dialog that does not raise itself is activated in place, and one
// that comes forward is put behind the dialogs in front of it.
LRESULT pos_changing(DBHandle d, HWND w, LPARAM lparam) {
  dialog_data* data = data_of(w);
  auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
  if (data == nullptr || pos == nullptr) return DefWindowProcW(w, WM_WINDOWPOSCHANGING, 0, lparam);
  RECT r{};
  GetWindowRect(w, &r);
  const bool child = (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0;
  POINT at{r.left, r.top};
  if (child) ScreenToClient(GetAncestor(w, GA_PARENT), &at);
  if ((pos->flags & SWP_NOMOVE) == 0) {
    if (child && (pos->x != 0 || pos->y != 0)) {
      pos->x = 0;
      pos->y = 0;
      if (in_move_size(w)) pos->flags |= SWP_NOSIZE;
    }
    if (pos->x == at.x && pos->y == at.y) {
      if ((pos->flags & SWP_SHOWWINDOW) == 0) pos->flags |= SWP_NOMOVE;
    } else if (g_loop_capture != nullptr && valid(_ui_comp_from_window(g_loop_capture))) {
      pos->flags |= SWP_NOMOVE;
    }
  }
  if ((pos->flags & (SWP_NOSIZE | SWP_FRAMECHANGED)) == 0 && pos->cx == r.right - r.left &&
      pos->cy == r.bottom - r.top) {
    pos->flags |= SWP_NOSIZE;
  }
  if (data->raise_state == 3) pos->flags |= SWP_NOZORDER;
  data->last = r;
  if (get(d, UI_auto_raise_Attr, 1) == 0) {
    if ((pos->flags & SWP_NOACTIVATE) == 0 && (data->activation_code == 0 || data->activation_code == 1) &&
        data->mouse_activate == 1) {
      pos->flags |= SWP_NOZORDER;
      return 0;
    }
    data->activation_code = 2;
    data->mouse_activate = 3;
  }
  if (data->raise_state == 0 && (pos->flags & (SWP_NOZORDER | SWP_HIDEWINDOW)) == 0 &&
      (IsWindowVisible(w) != FALSE || (pos->flags & SWP_SHOWWINDOW) != 0) && _ui_krn_is_managed(d) == 1) {
    if (HWND behind = _uint_dialog_restack(d, 1, 0); behind != nullptr) pos->hwndInsertAfter = behind;
  }
  return DefWindowProcW(w, WM_WINDOWPOSCHANGING, 0, lparam);
}

// ---- Handing the activation to a blocking dialog ---------------------------------------------

HHOOK g_mouse_hook = nullptr;
DBHandle g_hooked = DB_HANDLE_ERROR;

void unhook() {
  if (g_mouse_hook != nullptr) UnhookWindowsHookEx(g_mouse_hook);
  g_mouse_hook = nullptr;
  g_hooked = DB_HANDLE_ERROR;
}

// The button that pressed on a blocked dialog is released: the blocker
// takes the activation now, not while the press is still going on.
LRESULT mouse_hook_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && (wparam == WM_LBUTTONUP || wparam == WM_RBUTTONUP || wparam == WM_MBUTTONUP) &&
      g_hooked != DB_HANDLE_ERROR) {
    const DBHandle d = g_hooked;
    unhook();
    if (valid(d) && _ui_krn_is_managed(d) == 1) {
      if (HWND w = comp::window_of(d); shown(w)) PostMessageW(w, kMouseReleased, 0, 0);
    }
    return 0;
  }
  return CallNextHookEx(g_mouse_hook, code, wparam, lparam);
}

LRESULT set_focus(DBHandle d, HWND w, WPARAM wparam) {
  dialog_data* data = data_of(w);
  if (_ui_krn_is_managed(d) == 1 && IsIconic(w) == FALSE) {
    DBHandle target = _ui_block_find_blocker(d);
    if (!valid(target)) {
      const DBHandle focus = _ui_focus_get();
      target = valid(focus) ? _ui_krn_get_device(focus) : DB_HANDLE_ERROR;
    }
    HWND tw = valid(target) ? comp::window_of(target) : nullptr;
    if (!shown(tw)) {
      if (contained(d) && IsWindowVisible(w) != FALSE) {
        _uint_dialog_restack(d, 0, 0);
        _ui_focus_set(d);
      }
    } else if (_ui_is_reading_trail() == 0 && g_mouse_hook == nullptr &&
               ((data != nullptr && data->pending_button != 0) || (GetKeyState(VK_LBUTTON) & 0x8000) != 0 ||
                (GetKeyState(VK_MBUTTON) & 0x8000) != 0 || (GetKeyState(VK_RBUTTON) & 0x8000) != 0)) {
      // A press is going on: the blocker comes forward when it ends.
      g_mouse_hook = SetWindowsHookExW(WH_MOUSE, mouse_hook_proc, nullptr, GetCurrentThreadId());
      if (g_mouse_hook != nullptr) g_hooked = target;
      if (auto lost = reinterpret_cast<HWND>(wparam); lost != nullptr) {
        HWND top = lost;
        while ((GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD) != 0 && GetAncestor(top, GA_PARENT) != nullptr) {
          top = GetAncestor(top, GA_PARENT);
        }
        if (const DBHandle owner = _ui_comp_from_window(top); valid(owner)) _ui_focus_cancel_timer(owner);
      }
    } else if (data != nullptr && data->raise_state == 0) {
      SetWindowPos(tw, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | erase_flag(target));
      // The platform activates only a window it shows.
      if (tw != w) SetActiveWindow(tw);
    }
  }
  if (data = data_of(w); data != nullptr) data->pending_button = 0;
  return 0;
}

// The press that started the hand-over ended.
LRESULT mouse_released(DBHandle d, HWND w) {
  if (HWND cap = GetCapture(); cap != nullptr) {
    const DBHandle owner = _ui_comp_from_window(cap);
    const bool shadow =
        valid(owner) && (_ui_krn_get_class_id(owner) == UI_Shadow_Class ||
                         valid(static_cast<DBHandle>(get(owner, UI_shadow_Attr, 0))));
    if (shadow) return 0;
    _uint_send_message(cap, WM_CANCELMODE, 0, 0);
  }
  unhook();
  if (_ui_krn_is_managed(d) != 1 || IsIconic(w) != FALSE) return 0;
  if (HWND bw = blocker_window(d); bw != nullptr) {
    const DBHandle blocker = _ui_block_find_blocker(d);
    SetWindowPos(bw, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | erase_flag(blocker));
  } else if (GetActiveWindow() != w && foreground_is_ours()) {
    SetForegroundWindow(w);
  } else if (contained(d) && IsWindowVisible(w) != FALSE) {
    _uint_dialog_restack(d, 0, 0);
    _ui_focus_set(d);
  }
  return 0;
}

// ---- Other messages --------------------------------------------------------------------------

// The title or icon of a frame the toolkit draws changes without the
// system drawing its own caption over it.
LRESULT set_text_or_icon(DBHandle d, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  if (IsWindowVisible(w) == FALSE || (style & WS_VISIBLE) == 0 || (style & WS_CAPTION) != WS_CAPTION ||
      system_frame(d)) {
    return DefWindowProcW(w, message, wparam, lparam);
  }
  SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(WS_VISIBLE)));
  const LRESULT answer = DefWindowProcW(w, message, wparam, lparam);
  const auto now = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_STYLE));
  SetWindowLongPtrW(w, GWL_STYLE, static_cast<LONG_PTR>(now | WS_VISIBLE));
  return answer;
}

// Another window holding the capture (not one of another dialog's
// components) lets it go.
LRESULT cancel_mode(DBHandle d, HWND w) {
  if (HWND cap = GetCapture(); cap != nullptr && cap != w) {
    const DBHandle owner = _ui_comp_from_window(cap);
    const bool other_dialogs = valid(owner) && _ui_krn_get_device(owner) != d;
    if (!other_dialogs) {
      _uint_send_message(cap, WM_CANCELMODE, 0, 0);
      if (GetCapture() == cap) _uint_release_capture();
    }
  }
  return DefWindowProcW(w, WM_CANCELMODE, 0, 0);
}

// A press on the frame: the dialog, or the dialog that blocks it, comes
// forward without activation; a toolkit frame sizes from the side
// pressed and opens its system menu on a right press of the caption.
LRESULT nc_button_down(DBHandle d, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  HWND target = blocker_window(d);
  const DBHandle target_dialog = target != nullptr ? _ui_block_find_blocker(d) : d;
  if (target == nullptr) target = w;
  SetWindowPos(target, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | erase_flag(target_dialog));
  const bool toolkit_frame = !system_frame(d);
  if (message == WM_NCLBUTTONDOWN && toolkit_frame && wparam >= HTLEFT && wparam <= HTBOTTOMRIGHT) {
    static const int gravity[] = {6, 4, 8, 9, 7, 2, 3, 1};  // HTLEFT .. HTBOTTOMRIGHT
    const int saved = get(d, UI_gravity_Attr);
    put(d, UI_gravity_Attr, gravity[wparam - HTLEFT]);
    SendMessageW(w, WM_SYSCOMMAND, SC_SIZE + (wparam - 9), lparam);
    if (valid(d)) put(d, UI_gravity_Attr, saved);
    return 0;
  }
  if (message == WM_NCRBUTTONDOWN && toolkit_frame && wparam == HTCAPTION) {
    _ui_krn_class_do_operation(d, UI_frame_action_Op, kTitleBarPart, kRButtonArm);
  }
  if ((GetWindowLongPtrW(w, GWL_EXSTYLE) & WS_EX_NOACTIVATE) != 0) return 0;
  return DefWindowProcW(w, message, wparam, lparam);
}

// The window of a contained dialog goes with its container: a copy under
// the application window keeps the dialog alive.
BOOL copy_prop(HWND, LPWSTR name, HANDLE data, ULONG_PTR to) {
  SetPropW(reinterpret_cast<HWND>(to), name, data);
  return TRUE;
}

}  // namespace

HWND _uint_dialog_recreate_window(HWND old, HWND parent) {
  RECT r{};
  GetClientRect(old, &r);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(old, GWL_STYLE));
  const auto ex_style = static_cast<DWORD>(GetWindowLongPtrW(old, GWL_EXSTYLE));
  HWND w = CreateWindowExW(ex_style, MAKEINTATOM(register_class()), nullptr, style, r.left, r.top,
                           r.right - r.left, r.bottom - r.top, parent, nullptr, _uint_get_instance(), nullptr);
  if (w == nullptr) return nullptr;
  EnumPropsExW(old, copy_prop, reinterpret_cast<LPARAM>(w));
  SetWindowLongPtrW(w, GWLP_WNDPROC, GetWindowLongPtrW(old, GWLP_WNDPROC));
  SetWindowLongPtrW(w, GWLP_USERDATA, GetWindowLongPtrW(old, GWLP_USERDATA));
  std::vector<HWND> children;
  for (HWND c = GetWindow(old, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) children.push_back(c);
  for (auto it = children.rbegin(); it != children.rend(); ++it) SetParent(*it, w);
  return w;
}

namespace {

// The container of a contained dialog is going: the dialog moves to a
// new window under the application window.
bool keep_contained_dialog(HWND w) {
  if (data_of(w) == nullptr) return false;
  const DBHandle d = dialog_of(w);
  if (d == 0 || !contained(d) || comp::window_of(d) != w) return false;
  // The drop registration goes with the window: revoked here, made again
  // for the new one (a copied registration would be released twice).
  _ui_dnd_revoke_window(w);
  HWND fresh = _uint_dialog_recreate_window(w, _uint_get_app_window());
  if (fresh == nullptr) return false;
  _ui_dnd_register_window(fresh, 0);
  auto* parts = static_cast<HWND*>(_ui_attr_retrieve_ptr(d, UI_class_parts_Attr));
  if (parts != nullptr) parts[0] = parts[1] = parts[2] = fresh;
  // The old window's record now belongs to the new one.
  RemovePropW(w, kDataProp);
  SetWindowLongPtrW(w, GWLP_USERDATA, 0);
  return true;
}

// The activation work put off by WM_ACTIVATE and WM_MOUSEACTIVATE.
void deferred_activation(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  const auto other = reinterpret_cast<HWND>(lparam);
  if (LOWORD(wparam) == 0) {
    if (HIWORD(wparam) != 0 && lparam != 0 && lparam != -1 && IsIconic(other) == FALSE) SetFocus(other);
  } else if (contained(d) && IsWindowVisible(w) != FALSE) {
    _uint_dialog_restack(d, 0, 0);
  }
}

// The application was activated: its dialogs come forward as the
// stacking list orders them, or the dialog that takes the activation
// raises its Activate action first.
void app_activated(LPARAM other_thread) {
  HWND active = GetActiveWindow();
  if (active == nullptr || IsIconic(active) != FALSE) return;
  const auto other = static_cast<DWORD>(other_thread);
  if (other != 0 && other != GetWindowThreadProcessId(active, nullptr)) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(other, &info) != FALSE && info.hwndCapture != nullptr) return;
  }
  const DBHandle c = _ui_comp_from_window(active);
  if (!valid(c)) {
    DBHandle top = DB_HANDLE_ERROR;
    _ui_get_blocking_dialog(&top);
    if (valid(top) && _ui_krn_is_managed(top) == 1) _uint_dialog_restack(top, 0, 1);
    return;
  }
  if (_ui_krn_get_device(c) != c) return;
  const auto forward = [](DBHandle d, int moving, int whole) {
    const DBHandle blocker = _ui_block_find_blocker(d);
    const DBHandle target = valid(blocker) ? blocker : d;
    if (_ui_krn_is_managed(target) == 1) _uint_dialog_restack(target, moving, whole);
  };
  if (_ui_krn_action_is_set(c, kActionActivate) == 1) {
    _ui_krn_do_action(c, kActionActivate);
    HWND now = GetActiveWindow();
    const DBHandle d = now != nullptr ? _ui_comp_from_window(now) : DB_HANDLE_ERROR;
    if (valid(d) && _ui_krn_get_device(d) == d && IsIconic(now) == FALSE) forward(d, 1, 0);
    return;
  }
  forward(c, 0, 1);
}

}  // namespace

LRESULT _uint_dialog_app_message_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ACTIVATEAPP) {
    if (wparam != 0) {
      if (_ui_is_reading_trail() == 0) PostMessageW(w, kAppActivated, 1, lparam);
      return 0;
    }
    // Leaving the application: help popups and open menus go.
    uit()._ui_help_event(DB_HANDLE_ERROR, 4);
    _ui_krn_dismiss_active_menus(DB_HANDLE_ERROR);
  } else if (message == kAppActivated && wparam == 1) {
    app_activated(lparam);
    return 0;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

namespace {

void paint(DBHandle d, HWND w) {
  PAINTSTRUCT ps{};
  ui_gc_t gc{};
  _ui_gr_begin_paint(w, &ps, &gc);
  // A running cross-fade draws the picture itself.
  if (_ui_gr_render_animation(&gc) == 0) proc(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
  _ui_gr_end_paint(w, &ps, &gc);
  (void)d;
}

LRESULT print_client(DBHandle d, HWND w, WPARAM wparam, LPARAM lparam) {
  if ((lparam & PRF_CHECKVISIBLE) != 0 && IsWindowVisible(w) == FALSE) return 0;
  ui_gc_t gc{};
  if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) == 0) {
    _uint_dialog_print_client(d, &gc);
    _ui_gr_close_gc(&gc);
  }
  return 0;
}

// A size change reported by the system: the size box, the maximised and
// minimised states and the actions that follow a user's change.
void size_changed(DBHandle d, HWND w, WPARAM kind) {
  if (IsWindowVisible(w) == FALSE) return;
  if (dialog_data* data = data_of(w); data != nullptr && data->size_box != nullptr) {
    ShowWindow(data->size_box, kind == SIZE_MAXIMIZED ? SW_HIDE : SW_SHOWNA);
  }
  const int maximized = get(d, UI_maximized_Attr);
  if ((kind == SIZE_MAXIMIZED && maximized == 0) || (kind == kSizeRestored && maximized == 1)) {
    _ui_krn_class_modify(d, UI_maximized_Attr, kind == SIZE_MAXIMIZED ? 1 : 0, 0);
    if (!valid(d)) return;
  }
  const int minimized = get(d, UI_minimized_Attr);
  if (kind == SIZE_MINIMIZED) {
    put(d, UI_minimized_Attr, 1);
    if (minimized == 0) _ui_krn_do_action(d, kActionMinimize);
  } else if (kind == kSizeRestored || kind == SIZE_MAXIMIZED) {
    put(d, UI_minimized_Attr, 0);
    if (minimized == 1) {
      dialog_register_select(d);
      if (get(d, kFocused) != 0) put(d, kDelayedSelect, 0);
      _ui_krn_do_action(d, kActionRestore);
    }
  }
}

// The keys the window gets go through the toolkit's key translation.
void translate_key(DBHandle d, HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  MSG m{};
  m.hwnd = w;
  m.message = message;
  m.wParam = wparam;
  m.lParam = lparam;
  _ui_key_translate(d, &m);
}

// Entering and leaving a move or size loop: dialogs owned by hidden
// owners follow the application window meanwhile, so that the loop's
// window does not drag them along.
struct reown {
  HWND app;
  bool entering;
};
BOOL reown_one(HWND w, LPARAM param) {
  const auto* r = reinterpret_cast<const reown*>(param);
  dialog_data* data = data_of(w);
  const DBHandle d = dialog_of(w);
  if (data == nullptr || d == 0 || data->hidden_parent == nullptr ||
      (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0) {
    return TRUE;
  }
  if (r->entering) {
    if (_ui_krn_is_managed(d) != 1 || get(d, UI_mapped_Attr, 1) == 0 ||
        GetWindow(w, GW_OWNER) != data->hidden_parent) {
      return TRUE;
    }
    if (data->raise_state == 0) data->raise_state = 3;
    SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(r->app));
  } else if (GetWindow(w, GW_OWNER) == r->app) {
    SetWindowLongPtrW(w, GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(data->hidden_parent));
    if (data->raise_state == 3) data->raise_state = 0;
  }
  return TRUE;
}

void reown_dialogs(bool entering) {
  HWND app = _uint_get_app_window();
  if (app == nullptr || _uint_get_os_version() <= 6.0) return;
  reown r{app, entering};
  EnumThreadWindows(GetCurrentThreadId(), reown_one, reinterpret_cast<LPARAM>(&r));
}

}  // namespace

LRESULT udlg::proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  LRESULT answer = 0;
  if (message == WM_DESTROY && keep_contained_dialog(w)) return DefWindowProcW(w, message, wparam, lparam);
  if (message == WM_KILLFOCUS && IsWindowVisible(w) == FALSE) {
    DefWindowProcW(w, message, wparam, lparam);
    if (const DBHandle d = dialog_of(w); d != 0) _ui_focus_cancel_timer(d);
    return 0;
  }
  if (_uint_vwin_parent_proc(w, message, wparam, lparam, &answer) != 0) return answer;
  const DBHandle d = dialog_of(w);
  if (d == 0) return DefWindowProcW(w, message, wparam, lparam);
  switch (message) {
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: paint(d, w); return 0;
    case WM_PRINTCLIENT: return print_client(d, w, wparam, lparam);
    case WM_SIZE: size_changed(d, w, wparam); break;
    case WM_SETFOCUS: return set_focus(d, w, wparam);
    case WM_SETTEXT:
    case WM_SETICON: return set_text_or_icon(d, w, message, wparam, lparam);
    case WM_CANCELMODE: return cancel_mode(d, w);
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCMBUTTONDOWN: return nc_button_down(d, w, message, wparam, lparam);
    case kUahDrawCaption:
    case kUahDrawFrame:
      if (!system_frame(d)) return 0;
      break;
    case WM_CAPTURECHANGED:
      if (lparam != 0 && in_move_size(w)) g_loop_capture = reinterpret_cast<HWND>(lparam);
      break;
    case WM_PARENTNOTIFY:
      // A press on one of the dialog's windows counts as the dialog's.
      if (const UINT event = LOWORD(wparam);
          event == WM_LBUTTONDOWN || event == WM_RBUTTONDOWN || event == WM_MBUTTONDOWN) {
        if (dialog_data* data = data_of(w); data != nullptr) data->pending_button = static_cast<int>(event);
      }
      break;
    case kDeferredActivation: deferred_activation(d, w, wparam, lparam); return 0;
    case kMouseReleased: return mouse_released(d, w);
    case WM_MOUSEACTIVATE: return mouse_activate(d, w, wparam, lparam);
    case WM_UPDATEUISTATE: {
      // The window's cues change in the default handling: read them after.
      const LRESULT r = DefWindowProcW(w, message, wparam, lparam);
      _uint_dialog_update_key_cues(d, w, 0);
      return r;
    }
    case WM_ACTIVATE:
      if (dialog_data* data = data_of(w); data != nullptr) {
        if (LOWORD(wparam) != WA_INACTIVE) {
          data->activation_code = 2;
          data->mouse_activate = 3;
        } else {
          data->pending_button = 0;
          // Minimised while another window takes over: the focus moves on
          // once the activation is through.
          if (HIWORD(wparam) != 0 && lparam != 0 && lparam != -1) {
            PostMessageW(w, kDeferredActivation, wparam, lparam);
          }
        }
      }
      break;
    case WM_ENABLE:
      if (!enabling()) spread_enable(w, wparam != FALSE);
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
      put(d, UI_banding_Attr, kBandingLoop);
      if (_ui_krn_action_is_set(d, kActionEnter) == 1) _ui_krn_call_action(d, kActionEnter);
      reown_dialogs(true);
      break;
    case WM_EXITSIZEMOVE:
      reown_dialogs(false);
      end_of_loop(d);
      if (g_loop_capture != nullptr) {
        SetCapture(g_loop_capture);
        g_loop_capture = nullptr;
      }
      break;
    case WM_WINDOWPOSCHANGING: return pos_changing(d, w, lparam);
    case WM_WINDOWPOSCHANGED: return pos_changed(d, w, lparam);
    case WM_INITMENU: return init_menu(d, w, wparam, lparam);
    case WM_SYSCHAR: return sys_char(w, wparam, lparam);
    case WM_KEYDOWN:
      if (wparam == 9) {
        const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
        _ui_focus_key(d, 0x90000 | (shift ? 0x1000000 : 0));
        return 0;
      }
      translate_key(d, w, message, wparam, lparam);
      break;
    case WM_SYSKEYDOWN: translate_key(d, w, message, wparam, lparam); break;
    default: break;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

void _uint_dialog_print_client(DBHandle d, ui_gc_t* window_gc) {
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, window_gc, &gc) != 0) return;
  _ui_gr_clip_to_target(&gc);
  ui_rect_t bounds{};
  _ui_gr_get_bounds(&gc, &bounds);
  const int area[4] = {bounds.x, bounds.y, bounds.width, bounds.height};
  dialog_draw_foreground(d, &gc, area);
  _ui_gr_close_gc(&gc);
}

void udlg::remove_mouse_hook(DBHandle for_dialog) {
  if (g_mouse_hook != nullptr && (for_dialog == DB_HANDLE_ERROR || for_dialog == g_hooked)) unhook();
}

bool udlg::mouse_hook_installed() { return g_mouse_hook != nullptr; }
