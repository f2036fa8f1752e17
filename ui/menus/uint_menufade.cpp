// The fade-out of a chosen menu item: a copy of its pixels in a layered
// "MenuSelection" window that a thread of its own fades out over ten
// 25 ms steps while the menu itself is already gone.
#include <atomic>

#include "menupane_internal.h"
#include "plat/event.h"
#include "plat/gdi.h"
#include "plat/handle.h"
#include "plat/nonclient.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "plat/window.h"
#include "plat/wm_timer.h"
#include "uikernel/uimsg.h"
#include "uiplatform/uint.h"

namespace menus {

namespace {

constexpr UINT kFadeInterval = 25;
constexpr int kFadeStep = 25;
constexpr SIZE_T kFadeStack = 1048576;
// The starter serves sent messages while it waits, but no longer than this.
constexpr DWORD kStartWait = 1000;

// Shared by the starter and the thread; the last of the two to let go
// frees it, so a thread that starts late still finds it.
struct fade_record {
  HBITMAP bitmap = nullptr;
  int x = 0, y = 0, width = 0, height = 0;
  HWND window = nullptr;
  HANDLE shown = nullptr;
  int alpha = 255;
  std::atomic<int> holders{2};
};

void let_go(fade_record* r) {
  if (r->holders.fetch_sub(1) != 1) return;
  if (r->bitmap != nullptr) DeleteObject(r->bitmap);
  if (r->shown != nullptr) CloseHandle(r->shown);
  delete r;
}

ATOM g_selection = 0;

// The copy at that constant alpha. The platform's layered windows keep
// only the blended picture, so the copy is kept and blended again.
void set_alpha(HWND w, fade_record* r, int alpha) {
  HDC screen = GetDC(nullptr);
  HDC copy = CreateCompatibleDC(screen);
  HGDIOBJ old = SelectObject(copy, r->bitmap);
  const POINT at{r->x, r->y}, origin{0, 0};
  const SIZE size{r->width, r->height};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, static_cast<BYTE>(alpha), 0};
  UpdateLayeredWindow(w, screen, &at, &size, copy, &origin, 0, &blend, ULW_ALPHA);
  SelectObject(copy, old);
  DeleteDC(copy);
  ReleaseDC(nullptr, screen);
}

LRESULT selection_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* r = reinterpret_cast<fade_record*>(GetWindowLongPtrW(w, GWLP_USERDATA));
  if (message == WM_ERASEBKGND) return 1;
  if (message == WM_TIMER && r != nullptr) {
    r->alpha -= kFadeStep;
    if (r->alpha >= 0) {
      set_alpha(w, r, r->alpha);
    } else {
      KillTimer(w, wparam);
      PostQuitMessage(0);
    }
    return 0;
  }
  return DefWindowProcW(w, message, wparam, lparam);
}

DWORD fade_thread(void* argument) {
  auto* r = static_cast<fade_record*>(argument);
  HWND w =
      CreateWindowExW(WS_EX_LAYERED | WS_EX_TRANSPARENT | WS_EX_TOOLWINDOW | WS_EX_TOPMOST,
                      MAKEINTATOM(g_selection), nullptr, WS_POPUP, r->x, r->y, r->width, r->height,
                      _uint_get_app_window(), nullptr, _uint_get_instance(), nullptr);
  if (w != nullptr) {
    SetWindowLongPtrW(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(r));
    r->window = w;
    ShowWindow(w, SW_SHOWNA);
    set_alpha(w, r, 255);
  }
  // The clock of the fade starts with the copy shown; then the menu may go.
  r->alpha = 255;
  const bool ticking =
      w != nullptr && SetTimer(w, reinterpret_cast<UINT_PTR>(r), kFadeInterval, nullptr) != 0;
  SetEvent(r->shown);
  if (ticking) {
    MSG m{};
    while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
  }
  if (w != nullptr) DestroyWindow(w);
  let_go(r);
  return 0;
}

bool register_selection_class() {
  if (g_selection != 0) return true;
  WNDCLASSW wc{};
  wc.style = CS_SAVEBITS;
  wc.lpfnWndProc = selection_proc;
  wc.hInstance = _uint_get_instance();
  wc.lpszClassName = u"MenuSelection";
  g_selection = _uint_register_class(&wc);
  if (g_selection == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to register MenuSelection class",
                  "_uint_menu_register");
    return false;
  }
  _uint_register_wnd_proc(selection_proc, g_selection);
  return true;
}

}  // namespace

void menu_fade_selection(HWND outer, const int* rect) {
  if (!register_selection_class()) return;
  auto* r = new fade_record;
  r->x = rect[0];
  r->y = rect[1];
  r->width = rect[2];
  r->height = rect[3];
  // The item's pixels as the menu shows them.
  POINT client{rect[0], rect[1]};
  ScreenToClient(outer, &client);
  HDC from = GetDC(outer);
  HDC copy = CreateCompatibleDC(from);
  r->bitmap = CreateCompatibleBitmap(from, rect[2], rect[3]);
  HGDIOBJ old = SelectObject(copy, r->bitmap);
  BitBlt(copy, 0, 0, rect[2], rect[3], from, client.x, client.y, SRCCOPY);
  SelectObject(copy, old);
  DeleteDC(copy);
  ReleaseDC(outer, from);
  r->shown = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE thread =
      r->shown != nullptr ? CreateThread(nullptr, kFadeStack, fade_thread, r, 0, nullptr) : nullptr;
  if (thread == nullptr) {
    r->holders = 1;
    let_go(r);
    return;
  }
  // The thread's window is owned by one of this thread's: messages it sends
  // here are served while waiting, and the wait ends after a second.
  const DWORD until = GetTickCount() + kStartWait;
  for (;;) {
    const DWORD now = GetTickCount();
    const DWORD left = static_cast<int>(until - now) > 0 ? until - now : 0;
    const DWORD woke = MsgWaitForMultipleObjectsEx(1, &r->shown, left, QS_SENDMESSAGE, 0);
    if (woke != WAIT_OBJECT_0 + 1) break;
    MSG m{};
    PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE);
  }
  CloseHandle(thread);
  let_go(r);
}

}  // namespace menus
