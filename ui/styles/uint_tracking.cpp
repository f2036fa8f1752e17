// Hot and pressed tracking of button-like windows on the platform's mouse
// messages and capture, the pointer's window coming from the hover
// tracker; and glyph images.
#include "uistyles/tracking.h"

#include <cstdint>
#include <cstring>

#include "plat/wm_input.h"
#include "plat/window.h"
#include "uikernel/images.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uistyles/images.h"

namespace {

// How the two forms reach their window.
struct Tracked {
  HWND window;
  HWND hover_match;  // besides the window itself, null: none
  bool has_capture;
  RECT client;
  RECT screen;
};

bool inside(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int track(int* state, const Tracked& t, UINT message, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE: {
      const POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      if (inside(t.client, p))
        *state |= UI_TRACK_HOT;
      else
        *state &= ~UI_TRACK_HOT;
      break;
    }
    case WM_LBUTTONDOWN: *state |= UI_TRACK_PRESSED; break;
    case WM_LBUTTONUP: *state &= ~UI_TRACK_PRESSED; break;
    case UI_TRACK_ENTER:
      if (t.has_capture) *state |= UI_TRACK_HOT;
      break;
    case UI_TRACK_LEAVE:
      if (t.has_capture) *state &= ~UI_TRACK_HOT;
      break;
    default: break;
  }
  if (GetCapture() != nullptr) return t.has_capture ? *state : 0;
  const DBHandle component = _ui_comp_from_window(t.window);
  if (component != DB_HANDLE_ERROR && component != 0 && _ui_comp_accepts_input(component) == 0)
    return 0;
  const HWND hover = _uint_get_hover_window();
  if (hover == nullptr || (hover != t.window && hover != t.hover_match)) return 0;
  POINT pointer{};
  GetCursorPos(&pointer);
  return inside(t.screen, pointer) ? UI_TRACK_HOT : 0;
}

int g_view_state = 0;
int g_window_state = 0;

}  // namespace

int _uint_track_hover_press(HWND view, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  if (_uint_vwin_get_window_long(view, GWLP_USERDATA) == 0) return -1;
  Tracked t{view, _uint_vwin_get_parent(view), _uint_vwin_has_capture(view) != FALSE, {}, {}};
  _uint_vwin_get_client_rect(view, &t.client);
  _uint_vwin_get_window_rect(view, &t.screen);
  return track(&g_view_state, t, message, lparam);
}

int _uint_track_hover_press_window(HWND window, UINT message, WPARAM /*wparam*/, LPARAM lparam) {
  const HWND parent = GetParent(window);
  if (parent == nullptr || GetWindowLongPtrW(parent, GWLP_USERDATA) == 0) return -1;
  Tracked t{window, nullptr, GetCapture() == window, {}, {}};
  GetClientRect(window, &t.client);
  GetWindowRect(window, &t.screen);
  return track(&g_window_state, t, message, lparam);
}

namespace {

// Black, transparent or so dark it reads as black.
bool glyph_pixel(const uint8_t* p) {
  uint32_t word = 0;
  std::memcpy(&word, p, 4);
  if (word == 255 || word == 0) return true;
  if ((p[3] & 1) == 0) return false;
  if ((p[3] & 2) != 0) return true;
  return p[0] < 25 && p[1] < 25 && p[2] < 25;
}

}  // namespace

int _ui_image_load_glyph(const char* name, int load_flag) {
  const int loaded = _ui_image_load(name, load_flag);
  if (loaded != 0) return loaded;
  ui_image_ref_t ref = _ui_image_ref(name);
  if (_ui_image_resolve(&ref) != 0) return loaded;
  int width = 0, height = 0, depth = 0;
  void* pixels = nullptr;
  _ui_krn_image_get_info(ref.key, &width, &height, &depth, nullptr, &pixels);
  if (depth != 24) return loaded;
  const auto* p = static_cast<const uint8_t*>(pixels);
  const int64_t count = p == nullptr ? 0 : static_cast<int64_t>(width) * height;
  for (int64_t i = 0; i < count; ++i) {
    if (!glyph_pixel(p + 4 * i)) return loaded;
  }
  ui_image_desc_t desc{};
  desc.flags = UI_IMG_DEPTH;
  desc.depth = 1;
  desc.hot_x = desc.hot_y = -1;
  _ui_image_make(name, &desc, nullptr);
  return loaded;
}
