// The platform style methods: per display mode, a region from an image's
// pixels, a window's default shape, and the builders of the native theme
// and glass styles. Only the Windows display mode (2) has them; windows
// show no alpha here, so the glass builder refuses.
#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/dwmapi.h"
#include "plat/gdi.h"
#include "plat/nonclient.h"
#include "plat/placement.h"
#include "plat/window.h"
#include "style_internal.h"
#include "uikernel/event_loop.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"

namespace {

bool transparent(const uint8_t* p, int depth) {
  if (depth >= 32) return p[3] == 0;
  if (depth > 8) return (p[3] & 3) == 3 || ((p[3] & 1) == 0 && p[0] == 255);
  return p[0] == 255;
}

int region_from_pixels(const ui_image_ref_t* ref, HRGN* out) {
  if (out == nullptr) return -1;
  *out = nullptr;
  if (ref == nullptr || ref->pixels == nullptr || ref->width <= 0 || ref->height <= 0) return 0;
  const int unit = ref->depth > 8 ? 4 : 1;
  const auto* px = static_cast<const uint8_t*>(ref->pixels);
  std::vector<RECT> rects;
  for (int y = 0; y < ref->height; ++y) {
    const uint8_t* row = px + static_cast<size_t>(y) * ref->width * unit;
    for (int x = 0; x < ref->width;) {
      while (x < ref->width && transparent(row + static_cast<size_t>(x) * unit, ref->depth)) ++x;
      if (x >= ref->width) break;
      const int start = x;
      while (x < ref->width && !transparent(row + static_cast<size_t>(x) * unit, ref->depth)) ++x;
      if (!rects.empty() && rects.back().bottom == y && rects.back().left == start && rects.back().right == x) {
        rects.back().bottom = y + 1;
      } else {
        rects.push_back({start, y, x, y + 1});
      }
    }
  }
  if (rects.size() == 1 && rects[0].left == 0 && rects[0].top == 0 && rects[0].right == ref->width &&
      rects[0].bottom == ref->height) {
    return 0;
  }
  const size_t size = sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT);
  std::vector<uint8_t> block(size);
  auto* data = reinterpret_cast<RGNDATA*>(block.data());
  data->rdh = {sizeof(RGNDATAHEADER), RDH_RECTANGLES, static_cast<DWORD>(rects.size()),
               static_cast<DWORD>(rects.size() * sizeof(RECT)), {0, 0, ref->width, ref->height}};
  if (!rects.empty()) std::memcpy(block.data() + sizeof(RGNDATAHEADER), rects.data(), rects.size() * sizeof(RECT));
  *out = ExtCreateRegion(nullptr, static_cast<DWORD>(size), data);
  return 0;
}

int default_window_shape(HWND window, const ui_rect_t* rect, HRGN region) {
  _ui_gr_set_window_layered_size(window, 0, 0);
  HRGN shape = region;
  // A captioned window without a region of its own keeps its rectangle; a
  // maximised one loses the frame that hangs over its monitor's edges.
  const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
  if (shape == nullptr && rect != nullptr && (style & WS_CAPTION) == WS_CAPTION) {
    ui_rect_t r{0, 0, rect->width, rect->height};
    if (IsZoomed(window) != FALSE) {
      RECT at{}, frame{};
      GetWindowRect(window, &at);
      // The toolkit draws its own menu bars: no window has a native one.
      AdjustWindowRectEx(&frame, style, FALSE, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)));
      const ui_rect_t whole{at.left, at.top, rect->width + frame.right - frame.left, rect->height + 2 * frame.bottom};
      ui_rect_t monitor = whole;
      _ui_get_monitor_area(DB_HANDLE_ERROR, &whole, &monitor);
      const int left = std::max(whole.x, monitor.x), top = std::max(whole.y, monitor.y);
      const int right = std::min(whole.x + whole.width, monitor.x + monitor.width);
      const int bottom = std::min(whole.y + whole.height, monitor.y + monitor.height);
      r = {left - at.left, top - at.top, std::max(0, right - left), std::max(0, bottom - top)};
    }
    shape = _ui_gr_create_rect_region(&r);
  }
  _uint_set_window_region(window, shape, TRUE);
  return 0;
}

int theme_builder(ui_style_t* record) { return uis_native_theme_builder(record); }
// Composition changes are heard from the first call on, though the glass
// style itself is not drawn here: the builder refuses.
int glass_builder(ui_style_t*) {
  static const bool heard = [] {
    _uint_add_app_message_handler(WM_DWMCOMPOSITIONCHANGED, _uint_caption_composition_proc);
    return true;
  }();
  (void)heard;
  return -1;
}

}  // namespace

int uis_platform_region(const ui_image_ref_t* ref, HRGN* out) {
  return _ui_display_type() == 2 ? region_from_pixels(ref, out) : -1;
}
int uis_platform_shape(HWND window, const ui_rect_t* rect, HRGN region) {
  return _ui_display_type() == 2 ? default_window_shape(window, rect, region) : -1;
}
int uis_platform_theme(ui_style_t* record) { return _ui_display_type() == 2 ? theme_builder(record) : -1; }
int uis_platform_glass(ui_style_t* record) { return _ui_display_type() == 2 ? glass_builder(record) : -1; }
