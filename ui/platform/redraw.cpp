// Redrawing: every window of the toolkit at once, and a window's area now
// or by invalidation; the component fronts pick the component's windows.
#include <cstdlib>
#include <vector>

#include "plat/gdi.h"
#include "plat/window.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/view_upcalls.h"
#include "uiplatform/views.h"
#include "uiplatform/vwin.h"

namespace {

// The rectangle of an area (x, y, width, height), or null for none; an
// empty area first takes the window's client area, written back.
template <typename ClientRect>
const RECT* area_rect(int* area, RECT& r, ClientRect client_rect) {
  if (area == nullptr) return nullptr;
  if (area[2] <= 0 || area[3] <= 0) {
    client_rect(&r);
    area[0] = r.left;
    area[1] = r.top;
    area[2] = r.right - r.left;
    area[3] = r.bottom - r.top;
  }
  r = RECT{area[0], area[1], area[0] + area[2], area[1] + area[3]};
  return &r;
}

HWND part(DBHandle component, int field) {
  const auto* parts =
      static_cast<HWND const*>(_ui_attr_retrieve_ptr(component, UI_class_parts_Attr));
  return parts != nullptr ? parts[field] : nullptr;
}

// A top-level window's area without the areas of its visible children.
void invalidate_without_children(HWND window, const RECT* area) {
  RECT whole{};
  if (area == nullptr) {
    GetClientRect(window, &whole);
    area = &whole;
  }
  HRGN region = CreateRectRgnIndirect(area);
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    if (IsWindowVisible(child) == FALSE) continue;
    RECT r{};
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    HRGN hole = CreateRectRgnIndirect(&r);
    CombineRgn(region, region, hole, RGN_DIFF);
    DeleteObject(hole);
  }
  InvalidateRgn(window, region, FALSE);
  DeleteObject(region);
}

}  // namespace

int _ui_comp_main_window(DBHandle component, HWND* main) {
  HINSTANCE instance = nullptr;
  HWND active = nullptr;
  // A windowless Dialog's platform part reads a view and a flag after the
  // three the superclass took: give it ones that ask for nothing.
  void* view = nullptr;
  int flag = 0;
  *main = nullptr;
  return _ui_krn_class_do_operation(component, UI_get_comp_dep_info_Op, &instance, main, &active,
                                    &view, &flag);
}

void _ui_redraw_all_windows() {
  if (_ui_loop_reading_trail() != 0 || _ui_display_type() != 2) return;
  _ui_redraw_list_free();
  DBHandle* devices = nullptr;
  const int count = _ui_mgr_get_devices(&devices);
  for (int i = count - 1; i >= 0; --i) {
    if (_ui_krn_is_managed(devices[i]) != 1) continue;
    HWND main = nullptr;
    // a windowless dialog's main "window" is a view: no window to redraw
    if (_ui_comp_main_window(devices[i], &main) != 0 || main == nullptr || IsWindow(main) == FALSE) continue;
    if (IsWindowVisible(main) != FALSE) RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
  std::free(devices);
}

namespace {

// A virtual child window: invalidated or redrawn through the virtual
// children's own calls; it has no windows of its own below it.
int redraw_virtual(HWND window, int* area, int flags) {
  RECT r{};
  const RECT* given = area_rect(area, r, [window](RECT* c) { _uint_vwin_get_client_rect(window, c); });
  if (_uint_vwin_is_visible(window) == FALSE) return 0;
  if ((flags & 2) != 0) {
    _uint_vwin_redraw_window(window, given, nullptr,
                             RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INTERNALPAINT | RDW_INVALIDATE);
  } else {
    _uint_vwin_invalidate_rect(window, given, FALSE);
  }
  return 0;
}

}  // namespace

int _ui_redraw_window_area(HWND window, int* area, int flags) {
  if (_ui_display_type() != 2 || window == nullptr) return 0;
  // Windowless, the "window" is a component's view.
  if (_ui_sysdep_index() == 4) {
    _ui_view_redraw(reinterpret_cast<ui_view*>(window), area, flags);
    return 0;
  }
  if (IsWindow(window) == FALSE) return _uint_vwin_record(window) != nullptr ? redraw_virtual(window, area, flags) : 0;
  RECT r{};
  const RECT* given = area_rect(area, r, [window](RECT* c) { GetClientRect(window, c); });
  const bool now = (flags & 2) != 0;
  if ((flags & 1) != 0) {
    RECT screen{};
    if (given != nullptr) {
      screen = r;
    } else {
      GetClientRect(window, &screen);
    }
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&screen), 2);
    _uint_redraw_tree(window, &screen, now ? 1 : 0);
    return 0;
  }
  if (IsWindowVisible(window) == FALSE) return 0;
  if (now) {
    RedrawWindow(window, given, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN | RDW_INTERNALPAINT | RDW_INVALIDATE);
  } else if ((GetWindowLongPtrW(window, GWL_STYLE) & WS_CHILD) != 0) {
    InvalidateRect(window, given, FALSE);
  } else {
    invalidate_without_children(window, given);
  }
  return 0;
}

int _ui_gc_for_window(HWND window, int flags, ui_gc_t* gc) {
  if (_ui_sysdep_index() == 4) return _ui_view_open_gc(reinterpret_cast<ui_view_t*>(window), flags, gc);
  return _ui_gr_open_window_gc(window, flags, gc);
}

int _ui_window_redraw(HWND window, int flags) { return _ui_redraw_window_area(window, nullptr, flags); }

int _ui_comp_redraw(DBHandle component, HWND window, int flags) {
  if (window != nullptr) return _ui_window_redraw(window, flags);
  const HWND first = part(component, 0);
  if (first == nullptr) return 0;
  _ui_window_redraw(first, flags);
  if ((flags & 1) == 0) {
    if (const HWND second = part(component, 1); second != nullptr && second != first) {
      _ui_window_redraw(second, flags);
    }
  }
  return 0;
}

int _ui_comp_redraw_area(DBHandle component, HWND window, int x, int y, int width, int height, int flags) {
  const HWND target = window != nullptr ? window : part(component, 0);
  int area[4] = {x, y, width, height};
  _ui_redraw_window_area(target, area, flags);
  if (db_key_is_valid(component) != 0) _ui_krn_child_notify(component, area);
  return 0;
}
