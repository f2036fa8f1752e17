// The window-free placement rules of dialogs.
#include "uicomponents/dialog_position.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "comp_common.h"
#include "dialog_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/devices.h"
#include "uikernel/fonts.h"
#include "uikernel/uimsg.h"
#include "uikernel/actions.h"
#include "uikernel/relations.h"
#include "uicomponents/dialog_blocking.h"
#include "uiplatform/cursors.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiresources/instances.h"
#include "uiresources/trail.h"

ui_dlg_anchor _ui_dialog_horz_anchor(int gravity) {
  if (gravity == 2 || gravity == 5 || gravity == 8) return ui_dlg_anchor::centre;
  if (gravity == 3 || gravity == 6 || gravity == 9) return ui_dlg_anchor::far_edge;
  return ui_dlg_anchor::near_edge;
}

ui_dlg_anchor _ui_dialog_vert_anchor(int gravity) {
  if (gravity >= 4 && gravity <= 6) return ui_dlg_anchor::centre;
  if (gravity >= 7 && gravity <= 9) return ui_dlg_anchor::far_edge;
  return ui_dlg_anchor::near_edge;
}

int _ui_dialog_remembered_axis(int n, int f, int z, int origin, int s, ui_dlg_anchor anchor, int current) {
  if (n < 0 && f < 0) return current;
  // The screen's origin is added here too, so that a dialog remembered at
  // the edge of a second monitor stays on it.
  if (std::max(n, f) == 0) return origin;
  const bool near_anchor = anchor == ui_dlg_anchor::near_edge;
  const bool far_anchor = anchor == ui_dlg_anchor::far_edge;
  const int needed = near_anchor ? n + z : n + f + z;
  int result = n;
  if (needed > s) {
    if (n == f) {
      result = (s - z) / 2;
    } else if ((n >= f && !near_anchor) || s < z + n) {
      if ((f >= n && !far_anchor) || s < z + f) {
        const int larger = std::max(n, f);
        if (larger != 0 && std::abs(n - f) * 100 / larger < 20) {
          result = (s - z) / 2;
        } else if (n >= f) {
          result = s - f - z;
        }
      } else {
        result = s - f - z;
      }
    }
  }
  return origin + result;
}

int _ui_dialog_mirror_start_location(int code) {
  if (code < 1 || code > 9) return code;
  const int column = (code - 1) % 3;
  return code - column + (2 - column);
}

namespace {

bool fits(int start, int extent, int origin, int room) { return start >= origin && start + extent <= origin + room; }

}  // namespace

ui_dlg_place _ui_dialog_pointer_place(int code, int px, int py, int width, int height, const int monitor[4],
                                      int top_decor) {
  ui_dlg_place p{0, 0, code};
  const int c = (code - 10) % 3;
  p.x = px - c * width / 2;
  if (!fits(p.x, width, monitor[0], monitor[2])) {
    const int flipped = px - (2 - c) * width / 2;
    if (fits(flipped, width, monitor[0], monitor[2])) {
      p.x = flipped;
      p.code = code - c + (2 - c);
    }
  }
  const int r = (p.code - 10) / 3;
  p.y = py - r * height / 2;
  if (!fits(p.y, height, monitor[1], monitor[3])) {
    const int flipped = py - (2 - r) * height / 2;
    if (fits(flipped, height, monitor[1], monitor[3])) {
      p.y = flipped;
      p.code = p.code - 3 * r + 3 * (2 - r);
    }
  }
  if (p.code == 11) p.y -= top_decor / 2;
  return p;
}

ui_dlg_place _ui_dialog_screen_place(int code, int width, int full_height, int left_decor, int right_decor,
                                     const int monitor[4], int top_offset) {
  ui_dlg_place p{0, 0, code};
  p.x = monitor[0] + ((monitor[2] - right_decor - left_decor - width) * ((code - 1) % 3)) / 2;
  p.y = monitor[1] + top_offset + (((code - 1) / 3) * (monitor[3] - full_height - top_offset)) / 2;
  return p;
}

int _ui_dialog_absolute_pos(int per_mille, int origin, int extent, int full_extent, ui_dlg_anchor point) {
  if (per_mille == -1) return UI_POS_UNSET;
  int v = origin + (per_mille * extent + 500) / 1000;
  if (point == ui_dlg_anchor::far_edge) v -= full_extent;
  if (point == ui_dlg_anchor::centre) v -= (full_extent + 1) / 2;
  return v;
}

int _ui_dialog_cascade(int* x, int* y, int dx, int dy, const std::vector<std::pair<int, int>>& others) {
  if (*x == UI_POS_UNSET || *y == UI_POS_UNSET) return 0;
  const int start_x = *x, start_y = *y;
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [ox, oy] : others) {
      if (ox == UI_POS_UNSET || oy == UI_POS_UNSET) continue;
      if (std::abs(ox - *x) < dx && std::abs(oy - *y) < dy && (ox + dx != *x || oy + dy != *y)) {
        *x = ox + dx;
        *y = oy + dy;
        changed = true;
      }
    }
  }
  return *x != start_x || *y != start_y ? 1 : 0;
}

// ---- Placement from a dialog's attributes ---------------------------------------------------

namespace {

// One axis's attributes and the texts its messages use.
struct axis {
  int point, method, position, other, at_point, offset, pos;
  int far_point, centre_point;
  const char *absolute_fn, *relative_fn, *precise_fn, *absolute_text, *relative_text, *precise_text;
};
const axis kHorz{UI_horz_point_Attr,
                 UI_horz_method_Attr,
                 UI_horz_position_Attr,
                 UI_horz_dialog_Attr,
                 UI_horz_at_point_Attr,
                 UI_horz_pos_offset_Attr,
                 UI_x_pos_Attr,
                 1,
                 2,
                 "_ui_absolute_xpos",
                 "_ui_relative_xpos",
                 "_ui_precise_xpos",
                 "%s - error calculating absolute x position for dialog: %s",
                 "%s - error calculating relative x position for dialog: %s",
                 "%s - error calculating precise x position for dialog: %s"};
const axis kVert{UI_vert_point_Attr,
                 UI_vert_method_Attr,
                 UI_vert_position_Attr,
                 UI_vert_dialog_Attr,
                 UI_vert_at_point_Attr,
                 UI_vert_pos_offset_Attr,
                 UI_y_pos_Attr,
                 4,
                 2,
                 "_ui_absolute_ypos",
                 "_ui_relative_ypos",
                 "_ui_precise_ypos",
                 "%s - error calculating absolute y position for dialog: %s",
                 "%s - error calculating relative y position for dialog: %s",
                 "%s - error calculating precise y position for dialog: %s"};

int attr(DBHandle d, int id, int fallback) { return comp::get(d, id, fallback); }

ui_dlg_anchor point_of(const axis& a, int code) {
  if (code == a.far_point) return ui_dlg_anchor::far_edge;
  if (code == a.centre_point) return ui_dlg_anchor::centre;
  return ui_dlg_anchor::near_edge;
}
int full_extent(DBHandle d, const axis& a) {
  return &a == &kHorz ? _ui_dialog_full_width(d) : _ui_dialog_full_height(d);
}
int less_for_point(int full, ui_dlg_anchor p) {
  return p == ui_dlg_anchor::far_edge ? full : p == ui_dlg_anchor::centre ? (full + 1) / 2 : 0;
}

int absolute_pos(DBHandle d, const axis& a, const ui_rect_t* m, int* out) {
  const int per_mille = attr(d, a.position, -1);
  int origin = m->x, extent = m->width;
  if (&a == &kVert) {
    int ox = 0, oy = 0;
    _ui_get_frame_origin(&ox, &oy);
    origin = m->y + oy;
    extent = m->height - oy;
  }
  const int default_point = &a == &kHorz ? 0 : 3;
  *out = _ui_dialog_absolute_pos(per_mille, origin, extent, full_extent(d, a),
                                 point_of(a, attr(d, a.point, default_point)));
  return 0;
}

int relative_pos(DBHandle d, const axis& a, const ui_rect_t* m, int* out) {
  *out = 0;
  const char* name = comp::text(d, a.other);
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - no dialog name given for relative positioning of dialog: %s",
                  a.relative_fn, comp::path(d));
    return -1;
  }
  const DBHandle other = _ui_krn_device_by_name(name);
  if (other == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - error finding dialog: %s, for relative positiong of dialog: %s",
                  a.relative_fn, name, comp::path(d));
    return -1;
  }
  const int extent = &a == &kHorz ? m->width : m->height;
  const int default_point = &a == &kHorz ? 0 : 3;
  *out = attr(other, a.pos, UI_POS_UNSET) + (attr(d, a.offset, -1) * extent + 500) / 1000 -
         less_for_point(full_extent(d, a), point_of(a, attr(d, a.point, default_point))) +
         less_for_point(full_extent(other, a), point_of(a, attr(d, a.at_point, default_point)));
  return 0;
}

int precise_pos(DBHandle d, const axis& a, const ui_rect_t* m, int* out) {
  if (attr(d, a.method, 0) == 1) {
    if (relative_pos(d, a, m, out) == 0) return 0;
    _ui_msg_error(UI_MSG_INTERNAL, a.relative_text, a.precise_fn, comp::path(d));
    return -1;
  }
  if (absolute_pos(d, a, m, out) == 0) return 0;
  _ui_msg_error(UI_MSG_INTERNAL, a.absolute_text, a.precise_fn, comp::path(d));
  return -1;
}

struct cascade_walk {
  DBHandle placing;
  std::vector<std::pair<int, int>> others;
};

// The character size of font id 0, or the frame's title step for a
// negative offset.
int cascade_step(DBHandle d, int id, bool horizontal) {
  const int offset = attr(d, id, -1);
  if (offset >= 0) {
    int cw = 0, ch = 0;
    _ui_font_get_metrics(_ui_krn_font_by_id(0), &cw, &ch);
    return offset * (horizontal ? cw : ch);
  }
  const ui_frame_metrics* f = _ui_get_frame_metrics();
  return f != nullptr ? f->top + f->title_height : 0;
}

}  // namespace

int _ui_dialog_full_width(DBHandle d) {
  return attr(d, UI_width_Attr, 0) + attr(d, UI_left_decor_dim_Attr, 0) +
         attr(d, UI_right_decor_dim_Attr, 0);
}
int _ui_dialog_full_height(DBHandle d) {
  return attr(d, UI_height_Attr, 0) + attr(d, UI_top_decor_dim_Attr, 0) +
         attr(d, UI_bottom_decor_dim_Attr, 0) + attr(d, UI_list_item_height_Attr, 0);
}

int _ui_absolute_xpos(DBHandle d, const ui_rect_t* m, int* x) { return absolute_pos(d, kHorz, m, x); }
int _ui_absolute_ypos(DBHandle d, const ui_rect_t* m, int* y) { return absolute_pos(d, kVert, m, y); }
int _ui_relative_xpos(DBHandle d, const ui_rect_t* m, int* x) { return relative_pos(d, kHorz, m, x); }
int _ui_relative_ypos(DBHandle d, const ui_rect_t* m, int* y) { return relative_pos(d, kVert, m, y); }
int _ui_precise_xpos(DBHandle d, const ui_rect_t* m, int* x) { return precise_pos(d, kHorz, m, x); }
int _ui_precise_ypos(DBHandle d, const ui_rect_t* m, int* y) { return precise_pos(d, kVert, m, y); }

int _ui_precise_position(DBHandle d, const ui_rect_t* m, int* x, int* y) {
  int result = 0;
  if (_ui_precise_xpos(d, m, x) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kHorz.precise_text, "_ui_precise_position", comp::path(d));
    result = -1;
  }
  if (_ui_precise_ypos(d, m, y) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, kVert.precise_text, "_ui_precise_position", comp::path(d));
    result = -1;
  }
  return result;
}

int _ui_enum_dialogs(int (*fn)(DBHandle, void*, void*), void* argument, void* data) {
  int result = 0;
  for (DBHandle d = _ui_krn_first_device(); d != DB_HANDLE_ERROR; d = _ui_krn_next_device(d)) {
    if (fn(d, argument, data) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error performing function on device: %s", "_ui_enum_dialogs",
                    comp::path(d));
      result = -1;
    }
  }
  return result;
}

int _ui_cascade_dialog(DBHandle d, int* x, int* y) {
  if (*x == UI_POS_UNSET || *y == UI_POS_UNSET) return 0;
  const int dx = cascade_step(d, UI_horz_cascade_offset_Attr, true),
            dy = cascade_step(d, UI_vert_cascade_offset_Attr, false);
  cascade_walk walk{d, {}};
  _ui_enum_dialogs(
      [](DBHandle device, void* argument, void*) {
        auto* w = static_cast<cascade_walk*>(argument);
        if (device != w->placing) {
          w->others.emplace_back(attr(device, UI_x_pos_Attr, UI_POS_UNSET),
                                 attr(device, UI_y_pos_Attr, UI_POS_UNSET));
        }
        return 0;
      },
      &walk, nullptr);
  const int from_x = *x, from_y = *y;
  if (_ui_dialog_cascade(x, y, dx, dy, walk.others) == 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: Cascadable dialog %s not cascaded", "dialog_manage", comp::path(d));
    return 0;
  }
  comp::put(d, UI_x_pos_Attr, *x);
  comp::put(d, UI_y_pos_Attr, *y);
  _ui_msg_info(UI_MSG_INTERNAL, "%s: Cascade dialog %s from (%d,%d) to (%d,%d)", "dialog_manage", comp::path(d), from_x,
               from_y, *x, *y);
  return 1;
}

// ---- Remembered positions and the screen ------------------------------------------------------

namespace {

using dlg::kDockedParent, dlg::kScreenRect;

// The dialog's _ScreenRect, or the monitor holding it when that is unset
// (zero_ok: a width or height of 0 still counts).
ui_rect_t screen_of(DBHandle d, bool zero_ok) {
  ui_rect_t r{attr(d, kScreenRect, 0), attr(d, kScreenRect + 1, 0), attr(d, kScreenRect + 2, -1),
              attr(d, kScreenRect + 3, -1)};
  const bool set = zero_ok ? r.width >= 0 && r.height >= 0 : r.width > 0 && r.height > 0;
  if (!set) _ui_get_monitor_area(d, nullptr, &r);
  return r;
}

bool is_free(DBHandle d) {
  if (attr(d, UI_container_Attr, 0) != 0) return false;
  const auto dock = static_cast<DBHandle>(attr(d, kDockedParent, static_cast<int>(DB_HANDLE_ERROR)));
  return dock == DB_HANDLE_ERROR || db_key_is_valid(dock) == 0;
}

// One axis of the screen-fitting rule: the outer extent is cut to the
// screen when the screen still holds the minimum; else the start moves in.
bool fit_axis(int* start, int* outer, int origin, int room, int minimum) {
  if (room < *outer) {
    if (room < minimum) return false;
    *outer = room;
    *start = origin;
    return true;
  }
  *start = std::clamp(*start, origin, origin + room - *outer);
  return false;
}

}  // namespace

int _ui_dialog_remembered_position(DBHandle d, int* x, int* y, ui_rect_t* screen) {
  const ui_rect_t s = screen_of(d, false);
  if (screen != nullptr) *screen = s;
  const int gravity = attr(d, UI_gravity_Attr, 1);
  *x = _ui_dialog_remembered_axis(
      attr(d, UI_left_screen_offset_Attr, -1), attr(d, UI_right_screen_offset_Attr, -1),
      attr(d, UI_width_Attr, 0), s.x, s.width, _ui_dialog_horz_anchor(gravity), *x);
  *y = _ui_dialog_remembered_axis(
      attr(d, UI_top_screen_offset_Attr, -1), attr(d, UI_bottom_screen_offset_Attr, -1),
      attr(d, UI_height_Attr, 0), s.y, s.height, _ui_dialog_vert_anchor(gravity), *y);
  return 0;
}

int _ui_dialog_fit_on_screen(DBHandle d, int* x, int* y, int* width, int* height) {
  if (!is_free(d) || attr(d, UI_force_on_screen_Attr, 1) == 0) return 0;
  const int left = attr(d, UI_left_decor_dim_Attr, 0), right = attr(d, UI_right_decor_dim_Attr, 0);
  const int top = attr(d, UI_top_decor_dim_Attr, 0),
            bottom = attr(d, UI_bottom_decor_dim_Attr, 0) + attr(d, UI_list_item_height_Attr, 0);
  int outer_w = *width + left + right, outer_h = *height + top + bottom;
  ui_rect_t s = screen_of(d, true);
  // The frame origin (a bar along the main monitor's edge) is not room.
  int ox = 0, oy = 0;
  _ui_get_frame_origin(&ox, &oy);
  if (ox > 0 && s.x == 0) {
    s.x += ox;
    s.width -= ox;
  }
  if (oy > 0 && s.y == 0) {
    s.y += oy;
    s.height -= oy;
  }
  const bool cut_w = fit_axis(x, &outer_w, s.x, s.width, attr(d, UI_min_width_Attr, 0));
  const bool cut_h = fit_axis(y, &outer_h, s.y, s.height, attr(d, UI_min_height_Attr, 0));
  *width = outer_w - left - right;
  *height = outer_h - top - bottom;
  return cut_w || cut_h ? 1 : 0;
}

// ---- Where a dialog goes before it is shown -------------------------------------------------

namespace {

using dlg::kInsideHorz, dlg::kInsideVert;
constexpr int kMenuModal = 0, kParentModal = 2;

ui_default_pos_fn g_default_pos = nullptr;

using comp::valid;
bool live_managed(DBHandle c) { return valid(c) && _ui_krn_is_managed(c) == 1; }
using dlg::handle;

// The dialog a placement relates to: its parent, the parent's owner, or
// the device whose action runs.
DBHandle reference_of(DBHandle d) {
  DBHandle ref = handle(d, UI_parent_Attr);
  if (valid(ref) && !live_managed(ref)) ref = handle(ref, UI_owner_id_Attr);
  if (!live_managed(ref)) {
    ref = DB_HANDLE_ERROR;
    _ui_krn_current_callback(&ref, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (!valid(ref)) ref = DB_HANDLE_ERROR;
  }
  return ref;
}

bool fits_in(int start, int extent, int origin, int room) { return start >= origin && start + extent <= origin + room; }

}  // namespace

int _ui_dialog_start_location(DBHandle d, int* code) {
  if (!comp::has(d, UI_start_location_Attr)) return -1;
  *code = attr(d, UI_start_location_Attr, 0);
  if (*code >= 1 && *code <= 9 && _ui_mirror_positions() != 0) {
    const int mirrored = _ui_dialog_mirror_start_location(*code);
    _ui_msg_info(UI_MSG_INTERNAL, "StartLocation changed from %d to %d", *code, mirrored);
    *code = mirrored;
  }
  return 0;
}

ui_default_pos_fn _ui_set_default_dialog_pos_func(ui_default_pos_fn fn) {
  const ui_default_pos_fn before = g_default_pos;
  g_default_pos = fn;
  return before;
}

int _ui_default_dialog_pos(DBHandle d, int style, DBHandle reference, int* x, int* y) {
  *x = *y = UI_POS_UNSET;
  if (g_default_pos == nullptr) return 0;
  if (g_default_pos(d, style, reference, x, y) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting default position for dialog: %s", "_ui_default_dialog_pos",
                  comp::path(d));
    return -1;
  }
  return 0;
}

int _ui_position_dialog(DBHandle d, int style, int width, int height, int* fitted) {
  static const char* const fn = "_ui_position_dialog";
  int result = 0;
  DBHandle ref = reference_of(d);
  ui_rect_t first{};
  _ui_get_monitor_area(ref, nullptr, &first);
  ui_rect_t m = first;
  int x = UI_POS_UNSET, y = UI_POS_UNSET;
  if (attr(d, UI_remember_position_Attr, 1) != 0) {
    x = attr(d, UI_x_pos_Attr, UI_POS_UNSET);
    y = attr(d, UI_y_pos_Attr, UI_POS_UNSET);
    if (x != UI_POS_UNSET && y != UI_POS_UNSET) _ui_dialog_remembered_position(d, &x, &y, &m);
  }
  int px = UI_POS_UNSET, py = UI_POS_UNSET;
  if (_ui_precise_position(d, &m, &px, &py) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting precise position for dialog: %s", fn, comp::path(d));
    result = -1;
  }
  const bool precise = px != UI_POS_UNSET && py != UI_POS_UNSET;
  int code = 0;
  bool place = true;  // whether the known position is placed and fitted
  if (_ui_dialog_start_location(d, &code) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring UI_start_location_Attr of dialog: %s", fn, comp::path(d));
    result = -1;
  } else if (code == 0 && !precise) {
    const bool remembered = x != UI_POS_UNSET && y != UI_POS_UNSET;
    if (style != kMenuModal && style != kParentModal && remembered) {
      // A modeless dialog comes back where it was.
    } else {
      if (style == kMenuModal || style == kParentModal) {
        if (ref == DB_HANDLE_ERROR) _ui_block_dialog_below_top(&ref);
        if (ref != DB_HANDLE_ERROR) {
          // A modal dialog is centred on what it blocks, wherever it was.
          x = y = UI_POS_UNSET;
          m = first;
        }
      } else {
        ref = DB_HANDLE_ERROR;
      }
      if (x == UI_POS_UNSET || y == UI_POS_UNSET) {
        int dx = UI_POS_UNSET, dy = UI_POS_UNSET;
        if (_ui_default_dialog_pos(d, style, ref, &dx, &dy) == -1) {
          result = -1;
        } else {
          if (x == UI_POS_UNSET) x = dx;
          if (y == UI_POS_UNSET) y = dy;
        }
      }
      const bool ref_x =
          ref != DB_HANDLE_ERROR && attr(ref, UI_x_pos_Attr, UI_POS_UNSET) != UI_POS_UNSET;
      const bool ref_y =
          ref != DB_HANDLE_ERROR && attr(ref, UI_y_pos_Attr, UI_POS_UNSET) != UI_POS_UNSET;
      if (x == UI_POS_UNSET) {
        x = ref_x ? attr(ref, UI_x_pos_Attr, 0) + (attr(ref, UI_width_Attr, 0) - width) / 2
                  : m.x + (m.width - width) / 2;
      }
      if (y == UI_POS_UNSET) {
        y = ref_y ? attr(ref, UI_y_pos_Attr, 0) + (attr(ref, UI_height_Attr, 0) - height) / 2
                  : m.y + (m.height - height) / 2;
      }
    }
  } else if (px == UI_POS_UNSET && py == UI_POS_UNSET && (x == UI_POS_UNSET || y == UI_POS_UNSET)) {
    const int left = attr(d, UI_left_decor_dim_Attr, 0),
              right = attr(d, UI_right_decor_dim_Attr, 0), top = attr(d, UI_top_decor_dim_Attr, 0);
    const int full_w = width + left + right;
    const int full_h =
        height + top + attr(d, UI_bottom_decor_dim_Attr, 0) + attr(d, UI_list_item_height_Attr, 0);
    int ox = 0, oy = 0;
    _ui_get_frame_origin(&ox, &oy);
    const int o = oy + _ui_dialog_top_offset();
    POINT pointer{};
    if (code >= 10 && code <= 18) {
      if (_ui_is_reading_trail() != 0) {
        // A replayed trail must not depend on where the pointer is.
        code = 5;
      } else {
        _ui_get_cursor_pos(&pointer);
        const ui_rect_t at{static_cast<int>(pointer.x), static_cast<int>(pointer.y), 1, 1};
        _ui_get_monitor_area(DB_HANDLE_ERROR, &at, &m);
      }
    }
    const int monitor[4] = {m.x, m.y, m.width, m.height};
    if (code >= 10 && code <= 18) {
      if (x == UI_POS_UNSET) {
        const int c = (code - 10) % 3;
        x = pointer.x - c * full_w / 2;
        const int flipped = pointer.x - (2 - c) * full_w / 2;
        if (!fits_in(x, full_w, m.x, m.width) && fits_in(flipped, full_w, m.x, m.width)) {
          x = flipped;
          code = code - c + (2 - c);
        }
      }
      if (y == UI_POS_UNSET) {
        const int r = (code - 10) / 3;
        y = pointer.y - r * full_h / 2;
        const int flipped = pointer.y - (2 - r) * full_h / 2;
        if (!fits_in(y, full_h, m.y, m.height) && fits_in(flipped, full_h, m.y, m.height)) {
          y = flipped;
          code = code - 3 * r + 3 * (2 - r);
        }
        if (code == 11) y -= top / 2;
      }
    } else if (code >= 1 && code <= 9) {
      const ui_dlg_place p = _ui_dialog_screen_place(code, width, full_h, left, right, monitor, o);
      if (x == UI_POS_UNSET) x = p.x;
      if (y == UI_POS_UNSET) y = p.y;
    }
  } else if (x == UI_POS_UNSET) {
    if (y != UI_POS_UNSET) {
      place = false;
    } else {
      x = px;
      y = py;
    }
  }
  int cut = 0;
  if (place && x != UI_POS_UNSET && y != UI_POS_UNSET) {
    if (attr(d, UI_cascade_Attr, 0) != 0) _ui_cascade_dialog(d, &x, &y);
    comp::put(d, UI_x_Attr, x);
    comp::put(d, UI_x_pos_Attr, x);
    comp::put(d, UI_y_Attr, y);
    comp::put(d, UI_y_pos_Attr, y);
    const int rect[4] = {m.x, m.y, m.width, m.height};
    for (int i = 0; i < 4; ++i) comp::put(d, kScreenRect + i, rect[i]);
    cut = _ui_dialog_fit_on_screen(d, &x, &y, &width, &height);
    comp::put(d, kInsideHorz, 1);
    comp::put(d, kInsideVert, 1);
  }
  comp::put(d, UI_x_pos_Attr, x);
  comp::put(d, UI_y_pos_Attr, y);
  comp::put(d, UI_width_Attr, width);
  comp::put(d, UI_height_Attr, height);
  if (fitted != nullptr) *fitted = cut;
  return result;
}
