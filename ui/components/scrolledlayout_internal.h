// Shared between the ScrolledLayout class and its native parts.
#pragma once

#include "comp_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace scrl {

// The ScrolledLayout's own attributes.
constexpr int kReuse = UI_slayout_reuse_Attr, kTemplateCount = UI_slayout_template_count_Attr,
              kTemplateMenuCount = UI_slayout_template_menu_count_Attr;

using comp::get;
using comp::has;
using comp::path;
using comp::put;

/// The vertical (0) or horizontal (1) bar, or DB_HANDLE_ERROR.
DBHandle bar(DBHandle layout, int which);
/// Whether the bar exists and is shown.
bool bar_shown(DBHandle bar);

/// The decoration sizes: left, top, right, bottom.
void decor(DBHandle layout, int* dims);

}  // namespace scrl

// The native part by display mode: the outer window (or view), a clip area
// inside it and the work area inside the clip area, which holds the
// instances; the parts record is {outer, outer, work}.
struct scrlayout_ops {
  int (*create)(DBHandle layout);
  int (*unmanage)(DBHandle layout);
  int (*destroy)(DBHandle layout);
  int (*modified)(DBHandle layout, int attribute);
  int (*set_geometry)(DBHandle layout, const ui_rect_t& outer, const ui_rect_t& work);
  /// Work area at (-x, -y), (x + width, y + height); the clip area sized to
  /// (width, height).
  int (*scroll)(DBHandle layout, int x, int y, int width, int height);
  int (*set_clip)(DBHandle layout, int x, int y, int width, int height);
  /// Keeps a realized bar above the outer window (or view) it overlaps;
  /// null where a new sibling already stacks on top.
  int (*stack_bar)(DBHandle layout, DBHandle bar);
};
/// The ops of the current display mode; null without graphics.
const scrlayout_ops* scrlayout_platform();

/// Draws the frame into rect: the parent's background or the superclass's
/// (background), the "Border" part with decorations, the content filled
/// with BackgroundColor (fill) and the corner between two shown bars.
int scrlayout_draw_frame(DBHandle layout, const int* rect, void* gc, bool background, bool fill);
/// Paints the outer window or view into the context.
int scrlayout_paint(DBHandle layout, void* gc);
