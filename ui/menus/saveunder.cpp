// The popups' save-under: the screen behind a popup saved when it shows and
// put back when it hides, and the one look at whether the system's own
// CS_SAVEBITS puts the screen back by itself.
#include "uimenus/saveunder.h"

#include "coreservices/zelfunc.h"
#include "plat/wm_input.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/uimsg.h"
#include "uiplatform/help.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiresources/trail.h"

namespace {

// The screen behind a window with a drop shadow reaches this far further
// right and down.
constexpr int kShadow = 16;
// A plain copy with or without a mask.
constexpr DWORD kCopyRop4 = 0xCCCC0020;
constexpr UINT kValidateRestored =
    RDW_VALIDATE | RDW_NOINTERNALPAINT | RDW_NOERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_NOFRAME;

int g_setting = -1;   // -1 undecided, 0 off
int g_savebits = -1;  // -1 not looked at, 0 the system leaves the screen, 1 it puts it back
ATOM g_atom = 0;

DWORD class_style(HWND window) { return static_cast<DWORD>(GetClassLongPtrW(window, GCL_STYLE)); }
bool has_shadow(HWND window) { return (class_style(window) & CS_DROPSHADOW) != 0; }
bool is_child(HWND window) {
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  return (style & WS_CHILD) != 0 && (style & WS_POPUP) == 0;
}
bool is_layered(HWND window) { return (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }
bool left_to_system(HWND window) { return g_savebits == 1 && (class_style(window) & CS_SAVEBITS) != 0; }
bool qualifies(HWND window) {
  return _ui_saveunder_enabled() != 0 && !is_child(window) && !is_layered(window) && !left_to_system(window);
}

// The next window of the thread with a paint due; null when none.
HWND paint_due() {
  MSG msg{};
  return PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_PAINT) != FALSE ? msg.hwnd : nullptr;
}
void validate(HWND window) {
  PAINTSTRUCT ps;
  BeginPaint(window, &ps);
  EndPaint(window, &ps);
}
// Paints what is due; a window that leaves its paint due is validated, so
// the loop ends. Paints due in `popup` itself are only validated.
void bring_screen_up_to_date(HWND popup) {
  _ui_redraw_list_free();
  HWND last = nullptr;
  for (HWND due = paint_due(); due != nullptr; due = paint_due()) {
    HWND top = due;
    while (is_child(top) && GetParent(top) != nullptr) top = GetParent(top);
    if (due == last || (popup != nullptr && top == popup)) {
      validate(due);
    } else {
      UpdateWindow(due);
    }
    last = due;
  }
}

RECT saved_rect(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  if (has_shadow(window)) {
    r.right += kShadow;
    r.bottom += kShadow;
  }
  return r;
}

// The screen under the rectangle, or null.
HBITMAP copy_screen(const RECT& r) {
  HWND desktop = GetDesktopWindow();
  HDC screen = GetDC(desktop);
  if (screen == nullptr) return nullptr;
  const int width = r.right - r.left, height = r.bottom - r.top;
  HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  if (bitmap != nullptr) {
    HDC memory = _uint_create_compatible_dc(screen);
    const HGDIOBJ old = memory != nullptr ? SelectObject(memory, bitmap) : nullptr;
    const bool copied =
        memory != nullptr && MaskBlt(memory, 0, 0, width, height, screen, r.left, r.top, nullptr, 0, 0, kCopyRop4) != FALSE;
    if (memory != nullptr) {
      SelectObject(memory, old);
      _uint_delete_dc(memory);
    }
    if (!copied) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
  }
  ReleaseDC(desktop, screen);
  return bitmap;
}

// Takes the saved bitmap off the window: true when there was one, which is
// deleted unless `keep` takes it.
bool take_saved(HWND window, HBITMAP* keep) {
  if (g_atom == 0) return false;
  auto bitmap = static_cast<HBITMAP>(RemovePropW(window, MAKEINTATOM(g_atom)));
  if (bitmap == nullptr || bitmap == reinterpret_cast<HBITMAP>(-1)) return false;
  if (keep != nullptr) {
    *keep = bitmap;
  } else {
    DeleteObject(bitmap);
  }
  return true;
}

BOOL save(HWND window, int command, DWORD ms, DWORD flags) {
  // No help popup may be caught in the picture.
  _ui_help_event(DB_HANDLE_ERROR, UI_HELP_PRESS);
  if (GetCapture() == nullptr) SetFocus(nullptr);
  bring_screen_up_to_date(nullptr);
  _uint_kept_atom(&g_atom, u"UI SaveUnder Bitmap");
  HBITMAP bitmap = copy_screen(saved_rect(window));
  BOOL shown = flags != 0 ? _uint_animate_window(window, ms, flags) : FALSE;
  const bool plain = shown == FALSE;
  if (plain) shown = ShowWindow(window, command);
  if (bitmap == nullptr) return shown;
  if (plain && shown == 1) {
    // It was up already: the copy may hold the window itself.
    DeleteObject(bitmap);
    return 1;
  }
  SetPropW(window, MAKEINTATOM(g_atom), bitmap);
  return shown;
}

// Whether the system put the screen back itself when the window hid; the
// window is shown again when it did not.
bool system_restores(HWND window, BOOL* hidden) {
  *hidden = ShowWindow(window, SW_HIDE);
  MSG msg{};
  if (PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_PAINT) == FALSE) {
    g_savebits = 1;
    return true;
  }
  ShowWindow(window, SW_SHOWNA);
  _ui_msg_info(UI_MSG_INTERNAL, "Using software save-under for CS_SAVEBITS windows");
  g_savebits = 0;
  return false;
}

BOOL restore(HWND window) {
  HBITMAP bitmap = nullptr;
  if (!take_saved(window, &bitmap)) return ShowWindow(window, SW_HIDE);
  bring_screen_up_to_date(window);
  BOOL hidden = FALSE;
  if (g_savebits == -1 && (class_style(window) & CS_SAVEBITS) != 0 && system_restores(window, &hidden)) {
    DeleteObject(bitmap);
    return hidden;
  }
  RECT r{};
  GetWindowRect(window, &r);
  const bool shadow = has_shadow(window);
  bool copied = false;
  if (!(_ui_is_reading_trail() != 0 && _ui_trail_tutorial_mode() != 0)) {
    HDC memory = _uint_create_compatible_dc(nullptr);
    if (memory != nullptr) {
      const HGDIOBJ old = SelectObject(memory, bitmap);
      const int width = r.right - r.left, height = r.bottom - r.top;
      HWND target = shadow ? GetDesktopWindow() : window;
      HDC dc = shadow ? GetDC(target) : GetWindowDC(target);
      if (dc != nullptr) {
        copied = shadow ? BitBlt(dc, r.left, r.top, width + kShadow, height + kShadow, memory, 0, 0, SRCCOPY) != FALSE
                        : BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY) != FALSE;
        ReleaseDC(target, dc);
      }
      SelectObject(memory, old);
      _uint_delete_dc(memory);
    }
  }
  DeleteObject(bitmap);
  if (!copied) return ShowWindow(window, SW_HIDE);
  if (shadow) {
    r.right += kShadow;
    r.bottom += kShadow;
  }
  // The screen is right already: nothing below may repaint.
  LockWindowUpdate(GetDesktopWindow());
  hidden = ShowWindow(window, SW_HIDE);
  LockWindowUpdate(nullptr);
  RedrawWindow(nullptr, &r, nullptr, kValidateRestored);
  return hidden;
}

}  // namespace

int _ui_saveunder_enabled() {
  if (g_setting != -1) return g_setting;
  int global = 1;
  if (_ui_krn_global_inquire_list(UI_trail_option_4059_Attr, &global, 0) == 0 && global == 0) return g_setting = 0;
  const int option = _ui_popup_saveunder_option();
  if (option == 0) return g_setting = 0;
  if (option == -1 && zel_is_bound("get_saveunders_enabled") != 0) {
    using enabled_fn = int (*)();
    g_setting = reinterpret_cast<enabled_fn>(zel_call("get_saveunders_enabled"))();
  } else {
    g_setting = 1;
  }
  if (g_setting != 0) _ui_msg_info(UI_MSG_INTERNAL, "Using software save-under for popup windows");
  return g_setting;
}

BOOL _ui_saveunder_show_window(HWND window, int command) {
  if (!qualifies(window)) return ShowWindow(window, command);
  if (command == SW_HIDE) return restore(window);
  // A stale picture, or a window that is up already, is not saved.
  if (take_saved(window, nullptr) || IsWindowVisible(window) != FALSE) return ShowWindow(window, command);
  return save(window, command, 0, 0);
}

BOOL _ui_saveunder_animate_window(HWND window, DWORD ms, DWORD flags) {
  if (is_layered(window)) return ShowWindow(window, SW_SHOWNA);
  if (_ui_saveunder_enabled() == 0 || is_child(window) || left_to_system(window))
    return _uint_animate_window(window, ms, flags);
  if ((flags & AW_HIDE) != 0) return restore(window);
  if (take_saved(window, nullptr) || IsWindowVisible(window) != FALSE) return ShowWindow(window, SW_SHOWNA);
  return save(window, SW_SHOWNA, ms, flags);
}

HBITMAP _ui_saveunder_bitmap(HWND window) {
  if (g_atom == 0) return nullptr;
  auto bitmap = static_cast<HBITMAP>(GetPropW(window, MAKEINTATOM(g_atom)));
  return bitmap != reinterpret_cast<HBITMAP>(-1) ? bitmap : nullptr;
}
