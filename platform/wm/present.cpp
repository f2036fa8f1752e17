// The window manager's side of the presenter: snapshots of the top-level
// windows, their pixels as shown, the cursor SetCursor chose and the input
// coming back.
#include <algorithm>
#include <atomic>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "plat/present.h"
#include "plat/text.h"
#include "plat/wm_input.h"
#include "wm_internal.h"
#include "x11/present_internal.h"

namespace {

std::atomic<HCURSOR> g_cursor{nullptr};

HWND present_hwnd(std::uintptr_t id) { return reinterpret_cast<HWND>(id); }

// Straight alpha of `over` on an opaque `under`.
uint32_t present_over(uint32_t over, uint32_t under) {
  const uint32_t a = over >> 24;
  uint32_t out = 0;
  for (int sh = 0; sh < 24; sh += 8) {
    const uint32_t o = (over >> sh) & 0xFF, u = (under >> sh) & 0xFF;
    out |= ((o * a + u * (255 - a) + 127) / 255) << sh;
  }
  return out;
}

}  // namespace

namespace present {

Scene scene() {
  Scene s;
  wm::Manager& m = wm::manager();
  std::lock_guard<std::mutex> g(m.lock);
  for (HWND h : m.tops) {
    const wm::Window* w = wm::find(m, h);
    if (w == nullptr || w->parent != nullptr || w->message_only) continue;
    Top t;
    t.id = reinterpret_cast<std::uintptr_t>(h);
    t.rect = Rect{w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
    t.shown = (w->style & WS_VISIBLE) != 0 && !w->destroying && !t.rect.empty();
    t.layered = (w->ex_style & WS_EX_LAYERED) != 0;
    t.title = plat::to_utf8(w->title);
    s.tops.push_back(std::move(t));
  }
  s.active = reinterpret_cast<std::uintptr_t>(m.active);
  return s;
}

bool pixels(std::uintptr_t id, const Rect& r, std::uint32_t* dst, int stride) {
  const HWND window = present_hwnd(id);
  if (GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_LAYERED) {
    // Our own windows from the bottom up to this one, each over the rest.
    RECT at{};
    if (!GetWindowRect(window, &at)) return false;
    const Rect screen{at.left + r.left, at.top + r.top, at.left + r.right, at.top + r.bottom};
    const int width = r.right - r.left;
    for (int y = r.top; y < r.bottom; ++y)
      std::fill_n(dst + static_cast<ptrdiff_t>(y - r.top) * stride, width, 0u);
    const Scene s = scene();
    auto self =
        std::find_if(s.tops.begin(), s.tops.end(), [id](const Top& t) { return t.id == id; });
    if (self == s.tops.end()) return false;
    for (auto it = s.tops.rbegin(); it != std::make_reverse_iterator(self);
         ++it) {  // bottom up to itself
      if (!it->shown) continue;
      const Rect c{std::max(screen.left, it->rect.left), std::max(screen.top, it->rect.top),
                   std::min(screen.right, it->rect.right),
                   std::min(screen.bottom, it->rect.bottom)};
      if (c.empty()) continue;
      plat::Pixels px;
      if (!plat::window_pixels(present_hwnd(it->id), true, px)) continue;
      for (int y = c.top; y < c.bottom; ++y) {
        uint32_t* out = dst + static_cast<ptrdiff_t>(y - screen.top) * stride;
        const uint32_t* in = px.argb.data() + static_cast<ptrdiff_t>(y - it->rect.top) * px.width;
        for (int x = c.left; x < c.right; ++x)
          if (x - it->rect.left < px.width && y - it->rect.top < px.height)
            out[x - screen.left] = present_over(in[x - it->rect.left], out[x - screen.left]);
      }
    }
    return true;
  }
  std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
  gdi::WindowTarget t;
  if (!gdi::window_target(window, true, t)) return false;
  for (int y = r.top; y < r.bottom; ++y) {
    uint32_t* out = dst + static_cast<ptrdiff_t>(y - r.top) * stride;
    if (y >= t.surface.height) {
      std::fill_n(out, r.right - r.left, 0u);
      continue;
    }
    const int inside = std::clamp(t.surface.width - r.left, 0, r.right - r.left);
    std::copy_n(t.surface.row(y) + r.left, inside, out);
    std::fill_n(out + inside, r.right - r.left - inside, 0u);
  }
  return true;
}

void set_screen(int width, int height) { plat::set_screen_size(width, height); }
void mouse_move(int x, int y) { plat::inject_mouse_move(x, y); }
void button(int virtual_key, bool down) { plat::inject_button(virtual_key, down); }
void wheel(int delta) { plat::inject_wheel(delta); }
void key(const KeyEvent& k) {
  // AltGr comes with Ctrl, as the toolkits of the other system expect it:
  // a character typed with it has both down.
  if (k.alt_gr && k.down) wm::key_input(VK_LCONTROL, true, wm::scan_code(VK_LCONTROL, nullptr), false, false, {});
  wm::key_input(k.virtual_key, k.down, k.scan, k.extended, k.typed, k.text);
  if (k.alt_gr && !k.down) wm::key_input(VK_LCONTROL, false, wm::scan_code(VK_LCONTROL, nullptr), false, false, {});
}

unsigned cursor_id() {
  static const WORD kStock[] = {
      IDC_ARROW,  IDC_IBEAM,  IDC_WAIT,    IDC_CROSS, IDC_UPARROW, IDC_SIZENWSE,    IDC_SIZENESW,
      IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL, IDC_NO,    IDC_HAND,    IDC_APPSTARTING, IDC_HELP};
  const HCURSOR now = plat::current_cursor();
  for (WORD id : kStock)
    if (now != nullptr && LoadCursorW(nullptr, MAKEINTRESOURCEW(id)) == now) return id;
  return IDC_ARROW;
}

// A cursor of its own as the X server shows one: premultiplied ARGB. With
// alpha in its colour bitmap the colour is taken as it is; else the AND
// mask decides what shows: colour (or the XOR half's white) where it is 0.
// Pixels that would invert the screen show black.
bool cursor_picture(std::vector<std::uint32_t>& argb, int& width, int& height, int& hot_x, int& hot_y) {
  const HCURSOR cursor = g_cursor.load();
  if (cursor == nullptr) return false;
  std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
  gdi::Object* o = gdi::find(cursor, gdi::Kind::Icon);
  if (o == nullptr || o->stock || o->icon == nullptr) return false;
  const gdi::Icon& icon = *o->icon;
  const bool has_color = icon.color.width != 0;
  width = icon.mask.width;
  height = has_color ? icon.mask.height : icon.mask.height / 2;
  if (width <= 0 || height <= 0) return false;
  hot_x = icon.hotspot.x, hot_y = icon.hotspot.y;
  bool alpha = false;
  if (has_color)
    for (int y = 0; y < height && !alpha; ++y)
      for (int x = 0; x < width && !alpha; ++x) alpha = (icon.color.at(x, y) >> 24) != 0;
  argb.assign(static_cast<size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint32_t& out = argb[static_cast<size_t>(y) * width + x];
      if (alpha) {
        out = icon.color.at(x, y);
        continue;
      }
      const bool and_bit = (icon.mask.at(x, y) & 0xFFFFFF) != 0;
      const uint32_t xor_value = has_color ? icon.color.at(x, y) & 0xFFFFFF
                                           : ((icon.mask.at(x, y + height) & 0xFFFFFF) != 0 ? 0xFFFFFF : 0);
      if (!and_bit) out = 0xFF000000u | xor_value;
      else if (xor_value != 0) out = 0xFF000000u;
    }
  return true;
}

}  // namespace present

HCURSOR SetCursor(HCURSOR cursor) {
  {
    std::lock_guard<std::recursive_mutex> g(gdi::table().lock);
    if (cursor != nullptr && gdi::find(cursor, gdi::Kind::Icon) == nullptr) {
      SetLastError(ERROR_INVALID_HANDLE);
      return nullptr;
    }
  }
  const HCURSOR old = g_cursor.exchange(cursor);
  if (old != cursor) present::note_cursor();
  return old;
}

HCURSOR GetCursor() { return g_cursor.load(); }

HCURSOR plat::current_cursor() { return g_cursor.load(); }

bool plat::interactive() { return present::start(); }

void plat::present_flush() { present::flush(); }
