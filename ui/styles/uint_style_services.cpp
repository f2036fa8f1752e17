// Services of the built-in styles that talk to the window system: the
// sizes of a top-level window's caption buttons, measured on hidden
// windows of the class "Caption", and two pixel operations on a device
// context (the average saturation of a rectangle, and a rectangle given a
// colour's hue).
#include <algorithm>

#include "coreservices/color.h"
#include "plat/dwmapi.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/window.h"
#include "uiplatform/colors.h"
#include "uiplatform/uint.h"
#include "uistyles/styles.h"

namespace {

// The title-bar elements, in the window system's places.
constexpr int kCaptionElements = CCHILDREN_TITLEBAR + 1;

RECT g_caption_elements[kCaptionElements] = {};
ATOM g_caption_class = 0;
HWND g_caption_standard = nullptr;  // an overlapped window
HWND g_caption_help = nullptr;      // captioned and sizable, with the context-help button

bool no_area(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// The window in the slot while it lives: the application window takes the
// windows it owns along when it goes.
bool caption_window_alive(HWND window) {
  return window != nullptr && IsWindow(window) != FALSE &&
         GetClassLongPtrW(window, GCW_ATOM) == g_caption_class;
}

HWND caption_window(bool help) {
  HWND& slot = help ? g_caption_help : g_caption_standard;
  if (caption_window_alive(slot)) return slot;
  slot = nullptr;
  if (g_caption_class == 0) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = _uint_get_instance();
    wc.lpszClassName = u"Caption";
    g_caption_class = _uint_register_class(&wc);
    if (g_caption_class == 0) return nullptr;
  }
  const DWORD style = help ? WS_CAPTION | WS_THICKFRAME | WS_SYSMENU : WS_OVERLAPPEDWINDOW;
  HWND window = CreateWindowExW(help ? WS_EX_CONTEXTHELP : 0, MAKEINTATOM(g_caption_class), nullptr,
                                style, -400, -100, 400, 100, _uint_get_app_window(), nullptr,
                                _uint_get_instance(), nullptr);
  if (window == nullptr) return nullptr;
  // The frame laid out once as a shown window's, without showing it.
  const LONG_PTR was = GetWindowLongPtrW(window, GWL_STYLE);
  SetWindowLongPtrW(window, GWL_STYLE, was | WS_VISIBLE);
  DefWindowProcW(window, WM_NCPAINT, 1, 0);
  SetWindowLongPtrW(window, GWL_STYLE, was);
  slot = window;
  return window;
}

void drop_caption_windows() {
  for (HWND* slot : {&g_caption_standard, &g_caption_help}) {
    if (caption_window_alive(*slot)) DestroyWindow(*slot);
    *slot = nullptr;
  }
}

// Hue, lightness and saturation of a pixel's colour.
void pixel_hls(COLORREF pixel, double* hls) {
  const double rgb[3] = {GetRValue(pixel) / 255.0, GetGValue(pixel) / 255.0,
                         GetBValue(pixel) / 255.0};
  color_rgb_to_hls(rgb, hls);
}

}  // namespace

void _ui_caption_button_size(int index, int* size) {
  if (index == -1) {
    drop_caption_windows();
    std::fill(std::begin(g_caption_elements), std::end(g_caption_elements), RECT{0, 0, 0, 0});
    return;
  }
  if (size == nullptr) return;
  size[0] = size[1] = 0;
  if (index < 0 || index >= kCaptionElements) return;
  const bool help = index == TITLEBAR_ELEMENT_HELP;
  if (HWND window = caption_window(help); window != nullptr) {
    TITLEBARINFOEX info{};
    info.cbSize = sizeof info;
    SendMessageW(window, WM_GETTITLEBARINFOEX, 0, reinterpret_cast<LPARAM>(&info));
    // The help window tells only its help button; an element reported
    // empty (or not answered) keeps what was measured before.
    for (int k = help ? TITLEBAR_ELEMENT_HELP : 0;
         k <= (help ? TITLEBAR_ELEMENT_HELP : kCaptionElements - 1); ++k) {
      if (!no_area(info.rgrect[k])) g_caption_elements[k] = info.rgrect[k];
    }
  }
  size[0] = g_caption_elements[index].right - g_caption_elements[index].left;
  size[1] = g_caption_elements[index].bottom - g_caption_elements[index].top;
}

LRESULT _uint_caption_composition_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message != WM_DWMCOMPOSITIONCHANGED) return DefWindowProcW(window, message, wparam, lparam);
  _ui_caption_button_size(-1, nullptr);
  _ui_color_mark_changed();
  return 0;
}

double _ui_style_region_saturation(HDC dc, const RECT* rect) {
  if (dc == nullptr || rect == nullptr || no_area(*rect)) return 0.0;
  double sum = 0.0;
  for (int y = rect->top; y < rect->bottom; ++y) {
    for (int x = rect->left; x < rect->right; ++x) {
      double hls[3];
      pixel_hls(GetPixel(dc, x, y), hls);
      sum += hls[2];
    }
  }
  return sum / (static_cast<double>(rect->right - rect->left) * (rect->bottom - rect->top));
}

void _ui_style_tint_region(HDC dc, const RECT* rect, ui_color_t colour) {
  if (dc == nullptr || rect == nullptr || no_area(*rect) || colour == -1 || colour == 255) return;
  double tint[3];
  pixel_hls(_ui_color_to_rgb(colour), tint);
  // A grey has no hue to give.
  if (tint[0] < 0) return;
  for (int y = rect->top; y < rect->bottom; ++y) {
    for (int x = rect->left; x < rect->right; ++x) {
      const COLORREF pixel = GetPixel(dc, x, y);
      if (pixel == CLR_INVALID) continue;
      double hls[3];
      pixel_hls(pixel, hls);
      hls[0] = tint[0];
      const uint32_t packed = color_hls_to_packed(hls);
      SetPixelV(dc, x, y,
                RGB(static_cast<BYTE>(packed >> 16), static_cast<BYTE>(packed >> 8),
                    static_cast<BYTE>(packed)));
    }
  }
}
