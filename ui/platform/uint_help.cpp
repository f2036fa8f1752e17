// The help popup as a Win32 window of the class "Help": a topmost popup
// owned by the application window, shown without activation, and hidden
// with the area under it repainted at once.
#include <cstdint>
#include <vector>

#include "help_internal.h"
#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/metrics.h"
#include "plat/show_window.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uikernel/attrcore.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/redraw.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/uint.h"

namespace {

// Hiding repaints what the popup covered; a window that invalidates itself
// while it paints must not keep the loop going.
constexpr int kMaxUpdatePasses = 16;

ATOM g_class = 0;
HWND g_window = nullptr;

bool visible_enough(HWND w, LPARAM flags) { return (flags & PRF_CHECKVISIBLE) == 0 || IsWindowVisible(w) != FALSE; }

LRESULT help_wnd_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      ui_gc_t gc{};
      if (_ui_gr_begin_paint(w, &ps, &gc) == 0) {
        SendMessageW(w, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(ps.hdc), PRF_CLIENT);
        _ui_gr_end_paint(w, &ps, &gc);
      }
      return 0;
    }
    case WM_ERASEBKGND: return 1;
    case WM_PRINT:
      if (!visible_enough(w, lparam)) return 0;
      return DefWindowProcW(w, message, wparam, lparam);
    case WM_PRINTCLIENT: {
      if (!visible_enough(w, lparam)) return 0;
      ui_gc_t gc{};
      if (_ui_gr_open_dc_gc(w, reinterpret_cast<HDC>(wparam), &gc) != 0) return 0;
      _ui_help_paint(&gc);
      _ui_gr_close_gc(&gc);
      return 0;
    }
    default: return DefWindowProcW(w, message, wparam, lparam);
  }
}

// Moves that only repeat where the pointer is: the popup's appearing or
// going is no motion of the user's.
void drop_repeated_moves() {
  POINT at{};
  GetCursorPos(&at);
  MSG m{};
  while (PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE) != FALSE) {
    const POINT p{static_cast<int16_t>(m.lParam & 0xFFFF), static_cast<int16_t>((m.lParam >> 16) & 0xFFFF)};
    POINT screen = p;
    ClientToScreen(m.hwnd, &screen);
    if (screen.x != at.x || screen.y != at.y) break;
    PeekMessageW(&m, nullptr, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE);
  }
}

int help_initialize() {
  if (g_class == 0) {
    WNDCLASSW wc{};
    wc.style = CS_SAVEBITS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = help_wnd_proc;
    wc.hInstance = _uint_get_instance();
    wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = u"Help";
    g_class = _uint_register_class(&wc);
    if (g_class == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to register Help class_uint_help_initialize",
                    "_uint_help_initialize");
      return -1;
    }
    _uint_register_wnd_proc(help_wnd_proc, g_class);
  }
  if (g_window == nullptr) {
    g_window = CreateWindowExW(0, MAKEINTATOM(g_class), nullptr, WS_POPUP, 0, 0, 0, 0, _uint_get_app_window(),
                               nullptr, _uint_get_instance(), nullptr);
    if (g_window == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create help popup window_uint_help_initialize",
                    "_uint_help_initialize");
      return -1;
    }
    plat::DesktopHints hints;
    hints.role = plat::DesktopRole::Tooltip;
    plat::set_desktop_hints(g_window, hints);
  }
  return 0;
}

int help_terminate() {
  if (g_window != nullptr) {
    _ui_gr_set_window_layered_size(g_window, 0, 0);
    DestroyWindow(g_window);
    g_window = nullptr;
  }
  return 0;
}

// With another program's window in front, the popup shows only for a
// dialog embedded in a window of that program's thread.
bool foreground_allows(DBHandle component) {
  const HWND front = GetForegroundWindow();
  if (front == nullptr || GetWindowThreadProcessId(front, nullptr) == GetCurrentThreadId()) return true;
  const DBHandle device = _ui_krn_get_device(component);
  HWND w = nullptr;
  if (device == DB_HANDLE_ERROR || _ui_comp_main_window(device, &w) != 0) return false;
  std::vector<HWND> seen;
  while (w != nullptr && (GetWindowLongPtrW(w, GWL_STYLE) & WS_CHILD) != 0) {
    for (HWND s : seen) {
      if (s == w) return false;
    }
    seen.push_back(w);
    w = GetParent(w);
  }
  return w != nullptr && GetWindowThreadProcessId(w, nullptr) == GetWindowThreadProcessId(front, nullptr);
}

int help_show(DBHandle component, int style, int part, int state, const int* rect, int animation) {
  if (g_window == nullptr) return -1;
  if (!foreground_allows(component)) return -1;
  SetWindowPos(g_window, HWND_TOPMOST, rect[0], rect[1], rect[2], rect[3], SWP_NOACTIVATE);
  const int whole[4] = {0, 0, rect[2], rect[3]};
  _ui_style_window_shape(g_window, style, part, state, whole);
  BOOL animate = FALSE;
  const bool layered = (GetWindowLongPtrW(g_window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0;
  if (!layered) {
    // The class's shadow follows the system's setting.
    BOOL shadow = FALSE;
    SystemParametersInfoW(SPI_GETDROPSHADOW, 0, &shadow, 0);
    const ULONG_PTR class_style = GetClassLongPtrW(g_window, GCL_STYLE);
    const ULONG_PTR wanted =
        shadow != FALSE ? class_style | CS_DROPSHADOW : class_style & ~ULONG_PTR{CS_DROPSHADOW};
    if (wanted != class_style) SetClassLongPtrW(g_window, GCL_STYLE, static_cast<LONG_PTR>(wanted));
    if (animation != UI_HELP_ANIM_NONE) SystemParametersInfoW(SPI_GETTOOLTIPANIMATION, 0, &animate, 0);
  }
  bool done = false;
  if (animate != FALSE) {
    BOOL fade = FALSE;
    SystemParametersInfoW(SPI_GETTOOLTIPFADE, 0, &fade, 0);
    const DWORD flags = fade != FALSE                     ? AW_BLEND
                        : animation == UI_HELP_ANIM_UP ? AW_SLIDE | AW_VER_NEGATIVE
                                                          : AW_SLIDE | AW_VER_POSITIVE;
    done = _uint_animate_window(g_window, fade != FALSE ? 200 : 100, flags) != FALSE;
  }
  if (!done) ShowWindow(g_window, SW_SHOWNA);
  drop_repeated_moves();
  return 0;
}

int help_hide(int /*flag*/) {
  if (g_window == nullptr || IsWindowVisible(g_window) == FALSE) return 0;
  SetWindowPos(g_window, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  drop_repeated_moves();
  _ui_redraw_list_free();
  MSG m{};
  for (int pass = 0; pass < kMaxUpdatePasses && PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE) != FALSE;
       ++pass) {
    UpdateWindow(m.hwnd);
  }
  return 0;
}

}  // namespace

const ui_help_backend* _uint_help_backend() {
  static const ui_help_backend row = {help_initialize, help_terminate, help_show, help_hide};
  return &row;
}

HWND _uint_help_window() { return g_window; }
