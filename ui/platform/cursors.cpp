// The program-wide cursor, the pointer, the cursor extents and the
// simulated pointer, with the back end's rows.
#include <algorithm>
#include <string>
#include <vector>

#include "plat/gdi.h"
#include "plat/present.h"
#include "plat/nonclient.h"
#include "plat/show_window.h"
#include "plat/wm_input.h"
#include "uikernel/actions.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uiplatform/cursors.h"
#include "uiplatform/uint.h"

namespace {

constexpr int kPlaybackEndAction = 56;
// Marks a simulated coordinate as not set. The position counts only when both x and y differ from
// it.
constexpr int kUnset = -32768;
constexpr const char* kArrowImage = "UI arrow cursor image";
// The colour that the cursor window shows through.
constexpr COLORREF kKeyColour = 0x00080000;

// Kept apart from g_name so that "no name" can be reported as null rather than as an empty string.
bool g_has_name = false;
std::string g_name;
// Starts true with the arrow. After a reset it is false, which makes the next simulated move bring
// the arrow back.
bool g_has_sim_image = true;
std::string g_sim_image = kArrowImage;
int g_sim_x = kUnset, g_sim_y = kUnset;
// The window that took the mouse capture to hide the pointer, or null while nothing is hidden this
// way.
HWND g_hiding = nullptr;
HWND g_cursor_window = nullptr;
// Hot spot of the picture now in the cursor window: the window's corner plus this gives the
// simulated pointer's position.
int g_hot_x = 0, g_hot_y = 0;
// -1 is undecided, 0 off, 1 on.
int g_use_sim = -1;

// Distances outward from the hot spot, not coordinates, so left + right is the visible width.
struct Extent {
  HCURSOR cursor;
  int left, top, right, bottom;
};
// Sorted by cursor handle with one entry per handle, so a cursor's pixels are scanned only once.
std::vector<Extent> g_extents;

// ---- The Windows row ----------------------------------------------------------

int win_set_cursor(HCURSOR cursor) {
  if (cursor != nullptr) {
    if (g_hiding != nullptr) {
      const HWND w = g_hiding;
      // Cleared before the release, so that code running during the release already finds the
      // hiding over.
      g_hiding = nullptr;
      if (GetCapture() == w) _uint_release_capture();
    }
    // While a window still holds the capture, the cursor on screen is left alone.
    if (GetCapture() == nullptr) SetCursor(cursor);
    return 0;
  }
  // A null cursor means "let the window decide": the window with the capture, or else the one
  // under the pointer, is asked to set its own.
  HWND target = GetCapture();
  if (target == nullptr) target = _uint_get_hover_window();
  if (target != nullptr) {
    // Does not wait when the window belongs to another thread, so a busy one cannot block this
    // call.
    SendNotifyMessageW(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
  } else {
    SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW)));
  }
  return 0;
}

// Hiding returns 1 if it took effect and 0 if it did not. Showing returns 0 if it ended the
// hiding, and otherwise hands show back unchanged.
int win_pointer_show(HWND window, int show) {
  if (show != 0) {
    if (g_hiding != window || window == nullptr) return show;
    g_hiding = nullptr;
    if (GetCapture() == window) _uint_release_capture();
    return 0;
  }
  // A capture held for another purpose, such as a drag, is not taken over; the pointer then stays
  // visible.
  if (g_hiding != nullptr || GetCapture() != nullptr) return 0;
  g_hiding = window;
  // Under capture, Windows sends no WM_SETCURSOR on mouse moves, so no window puts a cursor back
  // over the empty one.
  _uint_set_capture(window);
  SetCursor(nullptr);
  return 1;
}

int win_move_pointer(int x, int y) {
  SetCursorPos(x, y);
  return 0;
}

int win_pointer_pos(POINT* out) {
  GetCursorPos(out);
  return 0;
}

// The visible pixels of a cursor around its hot spot: its mask's 0 bits
// (for a cursor without colour, the exclusive or of the two halves).
Extent measure(HCURSOR cursor) {
  Extent e{cursor, 0, 0, 0, 0};
  ICONINFO info{};
  // A null or unreadable cursor gives an extent of four zeros.
  if (cursor == nullptr || GetIconInfo(cursor, &info) == FALSE) return e;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  const int width = mask.bmWidth;
  // A cursor without colour stacks two masks in one bitmap, so a 64-row mask describes a 32-row
  // cursor.
  const int height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ before = SelectObject(dc, info.hbmMask);
  // Bounds start inverted, so the first visible pixel sets all four; last_x still at -1 means none
  // was found.
  int first_x = width, first_y = height, last_x = -1, last_y = -1;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      bool bit = GetPixel(dc, x, y) != RGB(0, 0, 0);
      if (info.hbmColor == nullptr) bit = bit != (GetPixel(dc, x, y + height) != RGB(0, 0, 0));
      if (bit) continue;
      first_x = std::min(first_x, x);
      first_y = std::min(first_y, y);
      last_x = std::max(last_x, x);
      last_y = std::max(last_y, y);
    }
  }
  // The mask must leave the device context before it can be deleted. GetIconInfo made both bitmaps
  // as copies that the caller has to free.
  SelectObject(dc, before);
  DeleteDC(dc);
  DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  if (last_x < 0) return e;
  const int hx = static_cast<int>(info.xHotspot), hy = static_cast<int>(info.yHotspot);
  // With the hot spot at x 10 and visible pixels from 8 to 20, left is 2 and right is 11, together
  // the 13 visible columns.
  e.left = hx - first_x;
  e.top = hy - first_y;
  e.right = last_x + 1 - hx;
  e.bottom = last_y + 1 - hy;
  return e;
}

int win_cursor_extent(int* left, int* top, int* right, int* bottom) {
  const HCURSOR cursor = GetCursor();
  // The search also yields the place where a missing handle belongs, so inserting there keeps the
  // order the next search relies on.
  auto at = std::lower_bound(g_extents.begin(), g_extents.end(), cursor,
                             [](const Extent& e, HCURSOR c) { return e.cursor < c; });
  if (at == g_extents.end() || at->cursor != cursor) at = g_extents.insert(at, measure(cursor));
  *left = at->left;
  *top = at->top;
  *right = at->right;
  *bottom = at->bottom;
  return 0;
}

LRESULT cursor_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ERASEBKGND) {
    if (g_has_sim_image) {
      auto cursor = static_cast<HCURSOR>(_ui_cursor_by_name(g_sim_image.c_str()));
      // Zero width and height without DI_DEFAULTSIZE draw the cursor at its own size.
      DrawIconEx(reinterpret_cast<HDC>(wparam), 0, 0, cursor, 0, 0, 0, nullptr, DI_NORMAL);
    }
    return 1;
  }
  if (message == WM_WINDOWPOSCHANGING && lparam != 0) {
    // Null here is HWND_TOP, so any change of stacking order puts this window in front.
    reinterpret_cast<WINDOWPOS*>(lparam)->hwndInsertAfter = nullptr;
  }
  return DefWindowProcW(window, message, wparam, lparam);
}

// Shows the image by name at the position (its hot spot there); null hides
// the window.
void cursor_window_show(const char* image, int x, int y, bool placed) {
  if (image == nullptr) {
    if (g_cursor_window != nullptr) ShowWindow(g_cursor_window, SW_HIDE);
    return;
  }
  auto cursor = static_cast<HCURSOR>(_ui_cursor_by_name(image));
  ICONINFO info{};
  // An image that cannot be resolved leaves the window showing what it had.
  if (cursor == nullptr || GetIconInfo(cursor, &info) == FALSE) return;
  BITMAP mask{};
  GetObjectW(info.hbmMask, sizeof mask, &mask);
  const int width = mask.bmWidth;
  const int height = info.hbmColor != nullptr ? mask.bmHeight : mask.bmHeight / 2;
  DeleteObject(info.hbmMask);
  if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
  int hx = 0, hy = 0;
  // The hot spot comes from the image's own record, not from the ICONINFO, as one number that is
  // split by the width.
  _ui_cursor_hot_spot(_ui_image_hot_spot(image), width, &hx, &hy);
  RECT now{};
  // A change of image alone must keep the pointed-at spot still, so it is worked out before
  // g_hot_x and g_hot_y are overwritten. With the corner at 100, 50 and an old hot spot of 4, 4
  // the spot is 104, 54; a new hot spot of 16, 16 moves the corner to 88, 38.
  if (g_cursor_window != nullptr && !placed) {
    GetWindowRect(g_cursor_window, &now);
    x = now.left + g_hot_x;
    y = now.top + g_hot_y;
  }
  g_hot_x = hx;
  g_hot_y = hy;
  if (g_cursor_window == nullptr) {
    static ATOM atom = 0;
    // The class is registered once, when the first cursor window is made.
    if (atom == 0) {
      WNDCLASSW wc{};
      wc.style = 0x0800;  // CS_SAVEBITS
      wc.lpfnWndProc = cursor_proc;
      wc.hInstance = _uint_get_instance();
      wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
      wc.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(IDI_APPLICATION));
      wc.lpszClassName = u"Cursor";
      atom = _uint_register_class(&wc);
      _uint_register_wnd_proc(cursor_proc);
    }
    g_cursor_window = CreateWindowExW(WS_EX_LAYERED | WS_EX_TOOLWINDOW | WS_EX_TOPMOST, MAKEINTATOM(atom), nullptr,
                                      WS_POPUP, x - hx, y - hy, width, height, _uint_get_app_window(), nullptr,
                                      _uint_get_instance(), nullptr);
    if (g_cursor_window == nullptr) return;
    plat::DesktopHints hints;
    hints.role = plat::DesktopRole::Drag;
    plat::set_desktop_hints(g_cursor_window, hints);
  }
  HDC screen = GetDC(nullptr);
  HDC picture = CreateCompatibleDC(screen);
  HBITMAP bits = CreateCompatibleBitmap(screen, width, height);
  HGDIOBJ before = SelectObject(picture, bits);
  RECT all{0, 0, width, height};
  HBRUSH key = CreateSolidBrush(kKeyColour);
  // Whatever the cursor does not cover keeps the key colour and so drops out on screen.
  FillRect(picture, &all, key);
  DeleteObject(key);
  DrawIconEx(picture, 0, 0, cursor, width, height, 0, nullptr, DI_NORMAL);
  POINT at{x - hx, y - hy};
  SIZE size{width, height};
  POINT origin{0, 0};
  BLENDFUNCTION blend{0, 0, 255, 1};
  // Sets picture, size and position in one call, so an existing window also follows a new image's
  // size and hot spot here.
  UpdateLayeredWindow(g_cursor_window, screen, &at, &size, picture, &origin, kKeyColour, &blend,
                      ULW_COLORKEY | ULW_ALPHA);
  SelectObject(picture, before);
  DeleteObject(bits);
  DeleteDC(picture);
  ReleaseDC(nullptr, screen);
  // Shows the window without activating it, so the focus stays where it is.
  ShowWindow(g_cursor_window, SW_SHOWNA);
}

int win_show_simulated(const char* image) {
  // Never creates the window, because no position is known here; the first win_move_simulated does
  // that.
  if (g_cursor_window != nullptr) cursor_window_show(image, 0, 0, false);
  return 0;
}

int win_move_simulated(const char* image, int x, int y) {
  if (g_cursor_window != nullptr) {
    // Only shifts the window; image is used just for creating it, and a hidden window stays
    // hidden.
    SetWindowPos(g_cursor_window, nullptr, x - g_hot_x, y - g_hot_y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  cursor_window_show(image, x, y, true);
  return 0;
}

int win_simulated_supported() { return 1; }

// No graphics: nothing to show, the pointer at 0, 0.
int none_set_cursor(HCURSOR) { return 0; }
int none_pointer_show(HWND, int show) { return show; }
int none_move_pointer(int, int) { return 0; }
int none_pointer_pos(POINT* out) {
  *out = POINT{0, 0};
  return 0;
}
// Fails without writing to the four outputs.
int none_extent(int*, int*, int*, int*) { return -1; }
int none_show_simulated(const char*) { return 0; }
int none_move_simulated(const char*, int, int) { return -1; }
int none_supported() { return 0; }

// Rows 1 and 3 refuse.
int refuse_set_cursor(HCURSOR) { return -1; }
int refuse_pointer_show(HWND, int) { return -1; }
int refuse_move_pointer(int, int) { return -1; }
int refuse_pointer_pos(POINT*) { return -1; }
int refuse_extent(int*, int*, int*, int*) { return -1; }
int refuse_show_simulated(const char*) { return -1; }
int refuse_move_simulated(const char*, int, int) { return -1; }

// Indexed by display type, so the order of the rows matters, as does the order of functions within
// each.
constexpr ui_cursor_backend_t kRows[4] = {
    {none_set_cursor, none_pointer_show, none_move_pointer, none_pointer_pos, none_extent, none_show_simulated,
     none_move_simulated, none_supported},
    {refuse_set_cursor, refuse_pointer_show, refuse_move_pointer, refuse_pointer_pos, refuse_extent,
     refuse_show_simulated, refuse_move_simulated, none_supported},
    {win_set_cursor, win_pointer_show, win_move_pointer, win_pointer_pos, win_cursor_extent, win_show_simulated,
     win_move_simulated, win_simulated_supported},
    {refuse_set_cursor, refuse_pointer_show, refuse_move_pointer, refuse_pointer_pos, refuse_extent,
     refuse_show_simulated, refuse_move_simulated, none_supported}};

const ui_cursor_backend_t& row() {
  const int type = _ui_display_type();
  // A type outside 0 to 3 falls back to the row without graphics.
  return kRows[type >= 0 && type <= 3 ? type : 0];
}

void* reset_action(void*, void*) {
  _ui_cursor_reset();
  return nullptr;
}

// Decides for each call whether the public functions act on the simulated pointer or the real one;
// all three conditions must hold.
bool simulated_playback() {
  return _ui_use_simulated_cursor() != 0 && uires_trail_reading() != 0 && uires_trail_tutorial_mode() != 0;
}

// Has the simulated state dropped when the action runs. Each public function that takes the
// simulated path calls this first.
void bind_reset() { _ui_krn_global_add_action(kPlaybackEndAction, reset_action, nullptr, nullptr); }

}  // namespace

int _ui_use_simulated_cursor() {
  if (g_use_sim < 0) {
    // This answer is not stored, so a later display type that supports simulation is still asked.
    if (row().simulated_supported() == 0) return 0;
    const char* value = _ui_getenv_hidden("UI_SIMULATED_CURSOR");
    // Only the first letter counts: "false" and "F" switch it off, while "0", an empty value or no
    // variable leave it on.
    g_use_sim = value != nullptr && (value[0] == 'f' || value[0] == 'F') ? 0 : 1;
  }
  return g_use_sim;
}

int _ui_set_cursor_name(const char* name, int flags) {
  const bool given = name != nullptr && name[0] != 0;
  if (!g_has_name && !given) return 0;
  // The comparison is reached only when a name is given, so a null name is never compared.
  if (!g_has_name || !given || g_name != name) {
    g_has_name = given;
    g_name = given ? name : "";
  }
  HCURSOR cursor = nullptr;
  // Loading comes before the lookup. If it fails, the name stays recorded but the cursor is null,
  // which the Windows row treats as leaving the choice to the window.
  if (given && _ui_cursor_load(name, flags) == 0) cursor = static_cast<HCURSOR>(_ui_cursor_by_name(name));
  if (!simulated_playback()) return row().set_cursor(cursor);
  bind_reset();
  g_has_sim_image = true;
  g_sim_image = g_has_name ? g_name : kArrowImage;
  const int shown = row().show_simulated(g_sim_image.c_str());
  uit()._ui_redraw_all_windows();
  uit()._ui_process_pending_changes();
  return shown;
}

// The pointer refers to g_name's own storage, so it is good only until the name next changes.
const char* _ui_get_cursor_name() { return g_has_name ? g_name.c_str() : nullptr; }

int _ui_get_cursor_pos(POINT* out) {
  if (out == nullptr) return -1;
  if (simulated_playback()) {
    bind_reset();
    // Until a simulated position has been set, the real pointer's position is reported even during
    // playback.
    if (g_sim_x != kUnset && g_sim_y != kUnset) {
      *out = POINT{g_sim_x, g_sim_y};
      return 0;
    }
  }
  return row().pointer_pos(out);
}

int _ui_set_cursor_pos(int x, int y) {
  if (!simulated_playback()) return row().move_pointer(x, y);
  bind_reset();
  g_sim_x = x;
  g_sim_y = y;
  // After a reset the window may exist but be hidden. It has to be shown here, since the move
  // below does not do so.
  if (!g_has_sim_image) {
    g_has_sim_image = true;
    g_sim_image = kArrowImage;
    row().show_simulated(g_sim_image.c_str());
  }
  return row().move_simulated(g_sim_image.c_str(), x, y);
}

int _ui_pointer_hide(HWND window, int show) { return row().pointer_show(window, show); }

int _ui_get_cursor_extent(int* left, int* top, int* right, int* bottom) {
  return row().cursor_extent(left, top, right, bottom);
}

// Hides the cursor window but keeps it, so the next playback reuses it.
void _ui_cursor_reset() {
  g_sim_x = g_sim_y = kUnset;
  g_has_sim_image = false;
  g_sim_image.clear();
  row().show_simulated(nullptr);
}

// Splits index = y * width + x: with width 32, index 70 gives x 6 and y 2. A negative index or a
// width of zero gives 0, 0.
void _ui_cursor_hot_spot(int index, int width, int* x, int* y) {
  *x = index >= 0 && width > 0 ? index % width : 0;
  *y = index >= 0 && width > 0 ? index / width : 0;
}

HWND _ui_cursor_window() { return g_cursor_window; }

void _ui_cursor_forget() {
  // Makes the next query read the environment variable again.
  g_use_sim = -1;
  g_has_name = false;
  g_name.clear();
  g_hiding = nullptr;
}
