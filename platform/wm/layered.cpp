// Layered windows: a picture given whole, or GDI painting shown with a
// window-wide alpha and colour key.
#include <algorithm>

#include "gdi/gdi_internal.h"
#include "plat/error.h"
#include "x11/present_internal.h"

using namespace gdi;

namespace {

using Lock = std::lock_guard<std::recursive_mutex>;

// The top-level layered window's picture, or null (error set).
Picture* layered_picture(HWND window, WindowTarget& t) {
  // A window that has a parent, lacks WS_EX_LAYERED or no longer exists fails with the same error.
  // Both public functions come through here, so neither touches a picture of another kind of
  // window. The caller holds the table's lock, because the picture and t are used after the
  // return.
  const LONG_PTR ex = GetWindowLongPtrW(window, GWL_EXSTYLE);
  if (GetAncestor(window, GA_PARENT) != nullptr || (ex & WS_EX_LAYERED) == 0 || !IsWindow(window)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!window_target(window, true, t)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return picture_of(t.top);
}

// The rounded value of v * k / 255 without a division. With v = 200 and k = 128, 25728 gives 100
// after both shifts; k = 255 returns v unchanged.
inline uint32_t mul255(uint32_t v, uint32_t k) {
  v = v * k + 128;
  return (v + (v >> 8)) >> 8;
}

}  // namespace

BOOL UpdateLayeredWindow(HWND window, HDC, const POINT* dst_pos, const SIZE* size, HDC src, const POINT* src_pos,
                         COLORREF key, const BLENDFUNCTION* blend, DWORD flags) {
  // ULW_ALPHA needs blend, which is read further down, and a size that is given must be positive.
  if ((flags & ~(ULW_COLORKEY | ULW_ALPHA | ULW_OPAQUE)) != 0 || ((flags & ULW_ALPHA) != 0 && blend == nullptr) ||
      (size != nullptr && (size->cx <= 0 || size->cy <= 0))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  {
    // Checked before the move, so that a refused window stays where it was.
    Lock g(table().lock);
    WindowTarget t;
    if (layered_picture(window, t) == nullptr) return FALSE;
  }
  // Place and size first (no lock held while messages are sent).
  if (dst_pos != nullptr || size != nullptr) {
    RECT r{};
    GetWindowRect(window, &r);
    const int x = dst_pos != nullptr ? dst_pos->x : r.left, y = dst_pos != nullptr ? dst_pos->y : r.top;
    const int w = size != nullptr ? size->cx : r.right - r.left, h = size != nullptr ? size->cy : r.bottom - r.top;
    SetWindowPos(window, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Looked up again, because the move may have changed the surface or its handlers the window.
  Lock g(table().lock);
  WindowTarget t;
  Picture* p = layered_picture(window, t);
  if (p == nullptr) return FALSE;
  if (src == nullptr) return TRUE;  // only moved
  Dc* s = find_dc(src);
  if (s == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  const Surface ss = surface_of(*s);
  const long long sx = (src_pos != nullptr ? src_pos->x : 0) - s->st.org.x + s->offset.x;
  const long long sy = (src_pos != nullptr ? src_pos->y : 0) - s->st.org.y + s->offset.y;
  const Surface ds = t.surface;
  // The source must cover the whole window, as nothing is clipped or stretched: for a window 200
  // wide and a source 256 wide, sx may be 56 but not 57.
  if (ss.row0 == nullptr || sx < 0 || sy < 0 || sx + ds.width > ss.width || sy + ds.height > ss.height) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const bool alpha = (flags & ULW_ALPHA) != 0;
  const uint32_t k = alpha ? blend->SourceConstantAlpha : 255;
  const bool per_pixel = alpha && (blend->AlphaFormat & AC_SRC_ALPHA) != 0;
  const bool keyed = (flags & ULW_COLORKEY) != 0;
  const uint32_t key_px = to_pixel(key);
  for (int y = 0; y < ds.height; ++y) {
    const uint32_t* in = ss.row(static_cast<int>(sy + y)) + sx;
    uint32_t* out = ds.row(y);
    for (int x = 0; x < ds.width; ++x) {
      uint32_t v = in[x];
      if (!per_pixel) v |= 0xFF000000u;  // an opaque source
      // After the alpha is forced on, or that step would make the keyed pixel opaque again.
      if (keyed && (v & 0xFFFFFF) == key_px) v = 0;
      if (k != 255) {
        uint32_t scaled = 0;
        // Alpha is scaled along with the colours: 0xFF804020 at k = 128 becomes 0x80402010.
        for (int sh = 0; sh < 32; sh += 8) scaled |= mul255((v >> sh) & 0xFF, k) << sh;
        v = scaled;
      }
      out[x] = v;
    }
  }
  p->layered = Picture::Updated;
  present::note_damage(reinterpret_cast<std::uintptr_t>(t.top), present::Rect{0, 0, ds.width, ds.height});
  return TRUE;
}

BOOL SetLayeredWindowAttributes(HWND window, COLORREF key, BYTE alpha, DWORD flags) {
  Lock g(table().lock);
  WindowTarget t;
  Picture* p = layered_picture(window, t);
  if (p == nullptr) return FALSE;
  // No pixels change here, and a flag that is absent resets its attribute to opaque or unkeyed.
  p->layered = Picture::Attributes;
  p->alpha = (flags & LWA_ALPHA) != 0 ? alpha : 255;
  p->keyed = (flags & LWA_COLORKEY) != 0;
  p->key = key & 0xFFFFFF;
  present::note_damage(reinterpret_cast<std::uintptr_t>(t.top),
                       present::Rect{0, 0, t.surface.width, t.surface.height});
  return TRUE;
}
