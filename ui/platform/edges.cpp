// 3-D edges: raised and sunken pairs and etched lines in the system's
// shadow colours.
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "uiplatform/edges.h"
#include "uiplatform/services.h"

namespace {

// The 3-D shadow colours 16 to 19 from the system colours.
COLORREF shadow_color(int index) {
  switch (index) {
    case 16: return GetSysColor(COLOR_BTNHIGHLIGHT);
    case 17: return GetSysColor(COLOR_3DLIGHT);
    case 18: return GetSysColor(COLOR_BTNSHADOW);
    default: return GetSysColor(COLOR_3DDKSHADOW);
  }
}

void polyline(HDC dc, int color, const POINT (&points)[3], int count) {
  HPEN pen = CreatePen(PS_SOLID, 1, shadow_color(color));
  HGDIOBJ old = SelectObject(dc, pen);
  Polyline(dc, points, count);
  SelectObject(dc, old);
  DeleteObject(pen);
}

}  // namespace

// Strokes nest inwards one pixel at a time, the first o in the outer colour and the remaining i in
// the inner one. A kind outside 0 to 5 draws nothing and still answers 0; -1 means there was no
// device context or no clip box.
int _ui_draw_edge(HWND window, HDC dc, const RECT* rect, int width, int kind) {
  HDC used = dc != nullptr ? dc : GetDC(window);
  if (used == nullptr) return -1;
  RECT r{};
  // A null or empty rectangle falls back to the clip box of the device context.
  if (rect != nullptr && rect->right > rect->left && rect->bottom > rect->top) {
    r = *rect;
  } else if (GetClipBox(used, &r) == ERROR) {
    if (dc == nullptr) ReleaseDC(window, used);
    return -1;
  }
  const int x = r.left, y = r.top, w = r.right - r.left, h = r.bottom - r.top;
  // A one-pixel edge takes the first colour set without asking for the look-and-feel.
  const int look = width == 1 ? 1 : _ui_get_look_and_feel();
  const bool outer_half = kind == 1 || kind == 3 || kind == 5;
  // An odd width gives its spare pixel to one half: width 3 gives o = 2, i = 1 for kind 0, but o =
  // 1, i = 2 for kind 1.
  const int o = outer_half ? width / 2 : width - width / 2;
  const int i = width - o;
  if (kind >= 0 && kind <= 3) {
    static const int kSets[3][4][4] = {
        {{18, 18, 16, 16}, {16, 16, 18, 18}, {18, 18, 16, 16}, {16, 16, 18, 18}},  // look-and-feel 1
        {{18, 19, 16, 17}, {17, 16, 19, 18}, {18, 18, 16, 16}, {16, 16, 18, 18}},  // others
        {{18, 19, 16, 17}, {17, 16, 19, 18}, {19, 18, 16, 17}, {16, 17, 19, 18}},  // 4 to 6
    };
    const int set = look == 1 ? 0 : (look >= 4 && look <= 6) ? 2 : 1;
    // The four entries are outer top-left, inner top-left, outer bottom-right and inner
    // bottom-right.
    const int* colors = kSets[set][kind];
    for (int n = 0; n < o + i; ++n) {
      const POINT tl[3] = {{x + n, y + h - 1 - n}, {x + n, y + n}, {x + w - 2 - n, y + n}};
      polyline(used, n < o ? colors[0] : colors[1], tl, 3);
    }
    for (int n = 0; n < o + i; ++n) {
      const POINT br[3] = {{x + w - 1 - n, y + n}, {x + w - 1 - n, y + h - 1 - n}, {x + n, y + h - 1 - n}};
      polyline(used, n < o ? colors[2] : colors[3], br, 3);
    }
  } else if (kind == 4 || kind == 5) {
    HGDIOBJ old_brush = SelectObject(used, GetStockObject(NULL_BRUSH));
    for (int n = 0; n < o + i; ++n) {
      const bool outer = n < o;
      // Kind 4 pairs 16 with the first o rectangles and 18 with the rest; kind 5 swaps them.
      const int color = (kind == 4) == outer ? 16 : 18;
      const int k = outer ? n : n - o;
      HPEN pen = CreatePen(PS_SOLID, 1, shadow_color(color));
      HGDIOBJ old = SelectObject(used, pen);
      if (outer) {
        Rectangle(used, x + o + k, y + o + k, x + w - k, y + h - 1 - k);
      } else {
        Rectangle(used, x + k, y + k, x + w - i - k, y + h - i - 1 - k);
      }
      SelectObject(used, old);
      DeleteObject(pen);
    }
    SelectObject(used, old_brush);
  }
  // Only a context obtained here is released; the caller's own stays with the caller.
  if (dc == nullptr) ReleaseDC(window, used);
  return 0;
}
