// The superclass's painting: the background a parent paints under a
// child, the nursery of the parts record, and a component's picture as a
// native bitmap.
#include "comp_common.h"
#include "plat/gdi.h"
#include "plat/window.h"
#include "superclass_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/graphics.h"
#include "uiplatform/redraw.h"
#include "uiresources/genclass_methods.h"

namespace {

using comp::kNoColor;
constexpr int kWindowBackground = 20;

HWND const* parts_of(DBHandle c) {
  return _ui_krn_has_attr(c, UI_class_parts_Attr) == 1
             ? static_cast<HWND const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr))
             : nullptr;
}

}  // namespace

// The parent fills the rectangle under the child with its own colour; one
// without a colour passes the request up unless it is a device, which
// paints the window background.
int superclass_draw_background(DBHandle parent, DBHandle /*child*/, const int* rect, void* excluded,
                               const int* offset, void* graphics) {
  auto* gc = static_cast<ui_gc_t*>(graphics);
  if (gc == nullptr || rect == nullptr) return -1;
  int color = kNoColor;
  if (_ui_krn_has_attr(parent, UI_background_color_Attr) == 1)
    color = _ui_attr_retrieve_int(parent, UI_background_color_Attr);
  if (color == kNoColor && _ui_krn_get_device(parent) != parent) {
    return _ui_krn_parent_draw_background(parent, rect, excluded, offset, graphics);
  }
  if (color == kNoColor) color = kWindowBackground;
  const COLORREF saved = _ui_gr_get_foreground(gc);
  _ui_gr_set_foreground(gc, color);
  int result = 0;
  auto* cut = static_cast<HRGN>(excluded);
  if (cut != nullptr || gc->clip != nullptr) {
    const ui_rect_t area{rect[0], rect[1], rect[2], rect[3]};
    HRGN region = _ui_gr_create_rect_region(&area);
    if (cut != nullptr) _ui_gr_combine_region(&region, region, cut, 1);
    if (gc->clip != nullptr) _ui_gr_combine_region(&region, region, gc->clip, 2);
    result = _ui_gr_fill_region(gc, 0, region);
    _ui_gr_destroy_region(&region);
  } else {
    result = _ui_gr_fill_rectangle(gc, 0, rect[0], rect[1], rect[2], rect[3]);
  }
  _ui_gr_set_foreground_rgb(gc, saved);
  return result;
}

// Components that need a parts record without any window share one empty
// record.
int _ui_superclass_init_parts(DBHandle /*parent*/, DBHandle component) {
  static HWND shared[3] = {};
  void* word = shared;
  _ui_attr_modify(component, UI_class_parts_Attr, &word, 0);
  return 0;
}

// Children's windows go into the nursery window of the parts record: the
// component that holds one answers itself.
int superclass_get_nursery(DBHandle component, DBHandle /*child*/, DBHandle* nursery) {
  const HWND* parts = parts_of(component);
  *nursery = parts != nullptr && parts[2] != nullptr ? component : DB_HANDLE_ERROR;
  return 0;
}

// The component painted into a bitmap of its size: its parent's background
// under its foreground, on a context like its device's window.
int superclass_sysdep_image(DBHandle c, HBITMAP* out) {
  const HWND* device_parts = parts_of(_ui_krn_get_device(c));
  if (device_parts == nullptr || device_parts[0] == nullptr) return -1;
  ui_gc_t window_gc{};
  if (_ui_gc_for_window(device_parts[0], 0, &window_gc) != 0) return -1;
  const int w = _ui_attr_retrieve_int(c, UI_width_Attr),
            h = _ui_attr_retrieve_int(c, UI_height_Attr);
  ui_gc_t picture{};
  int result = -1;
  if (w > 0 && h > 0 && _ui_gr_create_offscreen(&window_gc, w, h, &picture) == 0) {
    const int area[4] = {0, 0, w, h};
    const int origin[2] = {0, 0};
    _ui_krn_parent_draw_background(c, area, nullptr, origin, &picture);
    // The kernel's wrapper refuses an area at x 0; the picture's area
    // starts there, so the class's method is called itself.
    const ui_instance_methods* methods = _ui_krn_get_methods(c);
    const int drawn =
        methods != nullptr && methods->draw_foreground != nullptr ? methods->draw_foreground(c, &picture, area) : 0;
    HBITMAP bitmap = _ui_gr_detach_bitmap(&picture);
    if (drawn == -1 || bitmap == nullptr) {
      _ui_gr_destroy_bitmap(&bitmap);
    } else {
      *out = bitmap;
      result = 0;
    }
    _ui_gr_destroy_offscreen(&picture);
  }
  _ui_gr_close_gc(&window_gc);
  return result;
}
