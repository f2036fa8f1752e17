// The check that a parent neither squeezes a child below its minimum size
// nor leaves it half in its visible area.
#include <cstring>

#include "coreservices/dbg.h"
#include "env_internal.h"
#include "options.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/child_resize.h"

namespace {

// Decides whether a parent may give a child a rectangle: 1 for yes, 0 after logging an error. The
// size is held against the child's minimum first, and then, if a visible area is given, the
// position against its edges. When the option text contains "resize", a refusal also goes to
// dbg_err_crash; the option is read once and kept.
constexpr int kUnset = -32768;

int g_resize_fatal = -1;

}  // namespace

int _ui_child_can_be_resized(DBHandle parent, const RECT* visible, DBHandle child, const RECT* rect) {
  if (g_resize_fatal == -1) {
    const char* text = _ui_getenv_hidden(kOptResizeFatal);
    g_resize_fatal = text != nullptr && std::strstr(text, "resize") != nullptr ? 1 : 0;
  }
  int x = rect->left, y = rect->top, w = rect->right - rect->left, h = rect->bottom - rect->top;
  // When both sizes are negative, the child's own width and height attributes stand in for them. A
  // single negative size is left as it is and compared with the minimum.
  if (w < 0 && h < 0) {
    w = env_int_or(child, UI_width_Attr, 0);
    h = env_int_or(child, UI_height_Attr, 0);
  }
  // A child without these attributes has a minimum of 0.
  const int min_w = env_int_or(child, UI_min_width_Attr, 0),
            min_h = env_int_or(child, UI_min_height_Attr, 0);
  if (w < min_w || h < min_h) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Parent %s resizing child %s (%dx%d) smaller than its minimum size (%dx%d)",
                  _ui_krn_component_name(parent), _ui_krn_component_name(child), w, h, min_w, min_h);
    if (g_resize_fatal != 0) {
      dbg_err_crash("_ui_child_can_be_resized",
                    "Parent %s resizing child %s (%dx%d) smaller than its minimum size (%dx%d)",
                    _ui_krn_component_name(parent), _ui_krn_component_name(child), w, h, min_w, min_h);
    }
    return 0;
  }
  // Without a visible area, or with a left or top of -32768, there is no position to judge, so the
  // size check alone decides.
  if (visible == nullptr || x == kUnset || y == kUnset) return 1;
  const int left = visible->left, top = visible->top;
  const int right = visible->right, bottom = visible->bottom;
  // An edge counts only when it lies strictly inside the child. With a right edge of 100, a child
  // at x = 90 and 20 wide is refused, since 90 < 100 < 110, while one at x = 100 only touches the
  // edge and passes.
  const bool straddles = (x < left && left < x + w) || (y < top && top < y + h) || (x < right && right < x + w) ||
                         (y < bottom && bottom < y + h);
  if (straddles) {
    _ui_msg_error(UI_MSG_APPLICATION,
                  "Parent %s resizing child %s (%d,%d) (%dx%d) to be partially viewable in (%x,%d) (%dx%d)",
                  _ui_krn_component_name(parent), _ui_krn_component_name(child), x, y, w, h, left, top,
                  right - left, bottom - top);
    if (g_resize_fatal != 0) {
      dbg_err_crash("_ui_child_can_be_resized",
                    "Parent %s resizing child %s (%d,%d) (%dx%d) to be partially viewable in (%x,%d) (%dx%d)",
                    _ui_krn_component_name(parent), _ui_krn_component_name(child), x, y, w, h, left, top,
                    right - left, bottom - top);
    }
    return 0;
  }
  return 1;
}
