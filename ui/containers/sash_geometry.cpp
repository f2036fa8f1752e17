// The Sash's geometry: its preferred and minimum size from its two
// children, the bar's place kept as a percentage (SashPosition) and in
// pixels of the movable range (_FineSashPosition), the children's cells on
// both sides of the bar, and what follows a child's change of size, an
// attribute's change and the two operations that move things around.
#include <algorithm>
#include <string_view>

#include "sash_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"

namespace sash {

namespace {

// Lengths along the orientation and breadths across it, by axis: 0 the
// x axis (width), 1 the y axis (height).
struct sizes {
  int w = 0, h = 0;
  // Returns a reference, so the same call reads and writes; 1 - a gives the other direction.
  int& axis(int a) { return a == 0 ? w : h; }
};

// Offsets of a child: left, top, right, bottom. The sash's own stand in
// where the child's are negative; positive ones are display-scaled.
void offsets_of(DBHandle c, DBHandle child, int* o) {
  static const int ids[4] = {UI_left_offset_Attr, UI_top_offset_Attr, UI_right_offset_Attr,
                             UI_bottom_offset_Attr};
  for (int i = 0; i < 4; ++i) {
    // An offset of 0 on the child is a real value and stays 0; only a negative one gives way to
    // the sash's. With -1 on the child and 4 on the sash, 4 is scaled and used.
    int v = child != DB_HANDLE_ERROR ? get(child, ids[i], -1) : -1;
    if (v < 0) v = std::max(get(c, ids[i], -1), 0);
    o[i] = v > 0 ? _ui_scale(v) : v;
  }
}

// The outer preferred and minimum sizes of a child; 0 when it is missing or
// not shown.
void outer(DBHandle c, DBHandle child, sizes* preferred, sizes* minimum) {
  *preferred = sizes{}, *minimum = sizes{};
  // A hidden child takes no room at all, its offsets included.
  if (child == DB_HANDLE_ERROR || !shown(child)) return;
  int o[4];
  offsets_of(c, child, o);
  // The preferred size is the child's current size, not its initial one: a width of 100 with
  // scaled offsets of 5 on both sides gives 110.
  preferred->w = get(child, UI_width_Attr) + o[0] + o[2];
  preferred->h = get(child, UI_height_Attr) + o[1] + o[3];
  minimum->w = std::max(get(child, UI_min_width_Attr), 0) + o[0] + o[2];
  minimum->h = std::max(get(child, UI_min_height_Attr), 0) + o[1] + o[3];
}

// The missing child comes back as DB_HANDLE_ERROR, which shown, outer and offsets_of accept.
DBHandle child_at(const std::vector<DBHandle>& all, size_t i) {
  return i < all.size() ? all[i] : DB_HANDLE_ERROR;
}

// Orientation 0 has the children side by side and the bar moving along x; any other value has them
// one above the other.
int axis_of(DBHandle c) { return get(c, UI_orientation_Attr) != 0 ? 1 : 0; }

// Gravity's sides along the orientation: the first child's (near) and the
// second child's (far).
bool near_side(int gravity, int axis) {
  // Along x the near side is 1, 4 or 7, along y 1 to 3. A value such as the default 5 is on
  // neither side, and layout then shares room in proportion.
  return axis == 0 ? (gravity == 1 || gravity == 4 || gravity == 7) : (gravity >= 1 && gravity <= 3);
}
bool far_side(int gravity, int axis) {
  return axis == 0 ? (gravity == 3 || gravity == 6 || gravity == 9) : (gravity >= 7 && gravity <= 9);
}

// Takes off the kComputed mark but lets kUnset through whole.
int percent_of(int position) { return position == kUnset ? kUnset : position & ~kComputed; }

// Callers add 0.5 first, so for values of zero and up this rounds to the nearest: 26.7 becomes
// 27.2 and then 27.
int truncated(double v) { return static_cast<int>(v); }

}  // namespace

// Besides the two sizes this settles attributes: the bar's thickness from the style, and
// SashPosition and the fine position where they are unset. More than two children give zero sizes
// and no writes.
void compute_size(DBHandle c, int* preferred, int* minimum) {
  preferred[0] = preferred[1] = minimum[0] = minimum[1] = 0;
  const int axis = axis_of(c);
  // A thickness of 0 is kept; a positive one is replaced by the style's own size when it has one.
  if (get(c, UI_sash_width_Attr) > 0) {
    int natural[2] = {0, 0};
    if (_ui_style_get_part_size(get(c, UI_style_id_Attr), bar_part(c), natural) == 0 &&
        natural[axis] > 0)
      put(c, UI_sash_width_Attr, natural[axis]);
  }
  const std::vector<DBHandle> all = children_of(c);
  if (all.size() > 2) return;
  const DBHandle first = child_at(all, 0), second = child_at(all, 1);
  sizes p1, m1, p2, m2;
  outer(c, first, &p1, &m1);
  outer(c, second, &p2, &m2);
  const bool both = first != DB_HANDLE_ERROR && shown(first) && second != DB_HANDLE_ERROR && shown(second);
  // The bar takes room only between two shown children.
  const int bar = both ? get(c, UI_sash_width_Attr) : 0;
  const int across = 1 - axis;
  sizes pref, min;
  pref.axis(axis) = p1.axis(axis) + p2.axis(axis) + bar;
  pref.axis(across) = std::max(p1.axis(across), p2.axis(across));
  min.axis(axis) = m1.axis(axis) + m2.axis(axis) + bar;
  min.axis(across) = std::max(m1.axis(across), m2.axis(across));
  preferred[0] = pref.w, preferred[1] = pref.h, minimum[0] = min.w, minimum[1] = min.h;
  // The room that can be moved between the children. Preferred lengths of 100 and 200 with
  // minimums of 20 and 50 and a bar of 6 give 306 - 76 = 230. The first child's share is then 80
  // pixels, or 34 percent.
  const int total = pref.axis(axis) - min.axis(axis);
  if (get(c, UI_sash_position_Attr) == kUnset) {
    // Without room to share the bar stands at 0, or at 100 when gravity holds the far side.
    int percent = 0;
    if (total > 0) {
      percent = (p1.axis(axis) - m1.axis(axis)) * 100 / total;
    } else if (far_side(get(c, UI_gravity_Attr), axis)) {
      percent = 100;
    }
    // The mark tells a position worked out here from one the application has set; only the latter
    // overrides the natural split below.
    put(c, UI_sash_position_Attr, percent | kComputed);
  }
  // A known pixel position is left alone, so storing kUnset is how other methods ask for a new
  // one.
  if (get(c, UI_fine_sash_position_Attr) != kUnset) return;
  int slack = total > 0 ? p1.axis(axis) - m1.axis(axis) : 0;
  const int whole = std::max(total, 0);
  const int position = get(c, UI_sash_position_Attr);
  // An application's 50 in a range of 230 gives 115 pixels. A position equal to the natural split,
  // such as 34 for 80 pixels, keeps the 80, where going through the percentage would give 78.
  if ((position & kComputed) == 0 && whole > 0 && slack * 100 / whole != position)
    slack = whole * position / 100;
  put(c, UI_fine_sash_position_Attr, slack);
  put(c, UI_fine_sash_width_Attr, whole);
}

// The result is relative to the sash: of rect only the width and height are used, and null stands
// for the sash's current size. The offset must have been stored by layout beforehand.
void bar_rect(DBHandle c, const int* rect, int* out) {
  const int w = rect != nullptr ? rect[2] : get(c, UI_width_Attr);
  const int h = rect != nullptr ? rect[3] : get(c, UI_height_Attr);
  const int offset = get(c, UI_fine_sash_offset_Attr), thickness = get(c, UI_sash_width_Attr);
  if (axis_of(c) == 0) {
    out[0] = offset, out[1] = 0, out[2] = thickness, out[3] = h;
  } else {
    out[0] = 0, out[1] = offset, out[2] = w, out[3] = thickness;
  }
}

namespace {

// A child placed in its cell, per axis, by its attachments.
void place_in(DBHandle child, const int* cell, int* out) {
  const int near_ids[2] = {UI_attach_left_Attr, UI_attach_top_Attr};
  const int far_ids[2] = {UI_attach_right_Attr, UI_attach_bottom_Attr};
  const int init_ids[2] = {UI_init_width_Attr, UI_init_height_Attr};
  for (int a = 0; a < 2; ++a) {
    const bool n = get(child, near_ids[a]) != 0, f = get(child, far_ids[a]) != 0;
    const int origin = cell[a], length = cell[2 + a];
    // Attached on both sides, the child fills its cell whatever its initial size.
    if (n && f) {
      out[a] = origin, out[2 + a] = length;
      continue;
    }
    // The initial size is cut to the cell's length. In a cell from 10 with length 100, a child of
    // 40 goes to 10 when attached near, to 70 when attached far and to 40 when attached on neither
    // side.
    const int size = std::min(get(child, init_ids[a]), length);
    out[2 + a] = size;
    out[a] = n ? origin : f ? origin + length - size : origin + (length - size) / 2;
  }
}

bool same_rect(DBHandle child, const int* r) {
  return get(child, UI_x_Attr) == r[0] && get(child, UI_y_Attr) == r[1] &&
         get(child, UI_width_Attr) == r[2] && get(child, UI_height_Attr) == r[3];
}

void write_rect(DBHandle child, const int* r) {
  put(child, UI_x_Attr, r[0]);
  put(child, UI_y_Attr, r[1]);
  put(child, UI_width_Attr, r[2]);
  put(child, UI_height_Attr, r[3]);
}

void set_geometry(DBHandle c, const int* rect, bool both) {
  const ops* o = platform();
  // Before the native part exists there is nothing to place; sash_get_nursery hands over the
  // geometry when it creates it.
  if (o == nullptr || !realized(c)) return;
  const int thickness = get(c, UI_sash_width_Attr);
  // While a child is hidden the bar has no thickness.
  if (!both && thickness > 0) put(c, UI_sash_width_Attr, 0);
  int bar[4];
  bar_rect(c, rect, bar);
  o->set_geometry(c, rect, bar);
  // Put back because the thickness is needed again once both children are shown.
  if (!both && thickness > 0) put(c, UI_sash_width_Attr, thickness);
}

}  // namespace

// Turns the sash's rectangle into a new range and bar position, then into a cell for each child,
// and resizes the children that are not yet in place. named is the child whose change led here, or
// DB_HANDLE_ERROR; recompute comes from resize and treats no child as already in place.
void layout(DBHandle c, const int* rect, bool recompute, DBHandle named) {
  const std::vector<DBHandle> all = children_of(c);
  if (all.size() > 2) return;
  const DBHandle first = child_at(all, 0), second = child_at(all, 1);
  const bool v1 = first != DB_HANDLE_ERROR && shown(first);
  const bool v2 = second != DB_HANDLE_ERROR && shown(second);
  const bool both = v1 && v2;
  int preferred[2], minimum[2];
  // With recompute the values that compute_size fills in are the ones wanted below. Otherwise it
  // runs after the old values are read, so that a position still unset is recognized as such.
  if (recompute) compute_size(c, preferred, minimum);
  const int axis = axis_of(c), across = 1 - axis;
  const int position = get(c, UI_sash_position_Attr);
  int fine = get(c, UI_fine_sash_position_Attr);
  const int stored_range = get(c, UI_fine_sash_width_Attr);
  int old_range = stored_range;
  const int gravity = get(c, UI_gravity_Attr);
  const int bar = both ? get(c, UI_sash_width_Attr) : 0;
  bool at_stored_end = false;
  if (!both) {
    old_range = -1;
    // Remembers a bar standing at the very end, so that a named child's change keeps it at the end
    // of the new range.
    at_stored_end = fine == stored_range;
  }
  if (!recompute) compute_size(c, preferred, minimum);
  const int length = rect[2 + axis];
  // The minimum already includes the bar. A sash smaller than its minimum gets a range of 0, never
  // a negative one.
  const int range = std::max(length - minimum[axis], 0);
  put(c, UI_fine_sash_width_Attr, range);
  int percent = position;
  if (range < 1) {
    // The percentage is left as it was, so the split can be restored when there is room again.
    fine = 0;
  } else {
    const double from_position = position == kUnset ? 0.0 : std::abs(percent_of(position)) / 100.0;
    double r = 0.0;
    if (named != DB_HANDLE_ERROR) {
      // After a child's own change the fine position is already meant for the new range, so it is
      // used as it is and gravity has no say.
      if (fine >= 0) {
        r = fine >= range || (!both && at_stored_end) ? 1.0 : static_cast<double>(fine) / range;
      } else {
        r = position == kUnset ? 0.0 : percent_of(position) / 100.0;
      }
    } else if (fine < 0 || !both) {
      // With no pixels known or a child hidden, the stored percentage decides.
      r = from_position;
    } else if (near_side(gravity, axis)) {
      // The first child keeps its length: 80 pixels in a range grown from 200 to 300 stay 80, now
      // 27 percent.
      r = std::min(static_cast<double>(fine) / range, 1.0);
    } else if (far_side(gravity, axis)) {
      // The second child keeps its length: 80 of 200 leaves it 120, so in a range of 300 the bar
      // goes to 180, or 60 percent. When those 120 no longer fit, the bar goes to 0.
      r = old_range - fine < range ? static_cast<double>(range - old_range + fine) / range : 0.0;
    } else {
      // Both children share the change: 80 of 200 is 40 percent, so a range of 300 gives 120. An
      // old range of 0 holds no proportion, and the percentage is used.
      r = old_range > 0 ? static_cast<double>(fine) / old_range : from_position;
    }
    // The computed mark is carried on only while both children are shown.
    const int mark = both && position != kUnset ? (position & kComputed) : 0;
    percent = truncated(r * 100 + 0.5) | mark;
    fine = truncated(range * r + 0.5);
  }
  put(c, UI_sash_position_Attr, percent);
  put(c, UI_fine_sash_position_Attr, fine);

  // The cells, relative to the sash.
  int cell1[4] = {0, 0, 0, 0}, cell2[4] = {0, 0, 0, 0};
  int o1[4] = {0, 0, 0, 0}, o2[4] = {0, 0, 0, 0};
  int offset = 0;
  const int near_o = axis == 0 ? 0 : 1, far_o = axis == 0 ? 2 : 3;  // offsets along
  const int near_x = axis == 0 ? 1 : 0, far_x = axis == 0 ? 3 : 2;  // offsets across
  if (first != DB_HANDLE_ERROR) {
    offsets_of(c, first, o1);
    const int min_ids[2] = {UI_min_width_Attr, UI_min_height_Attr};
    // The first child has the whole sash only when it is shown and the second is not.
    if (v2 || !v1) {
      cell1[axis] = o1[near_o];
      cell1[across] = o1[near_x];
      // The fine position counts from the first child's minimum: minimum 20 and position 80 make a
      // cell of 100.
      cell1[2 + axis] = std::max(get(first, min_ids[axis]), 0) + fine;
      cell1[2 + across] = rect[2 + across] - o1[near_x] - o1[far_x];
    } else {
      cell1[0] = o1[0], cell1[1] = o1[1];
      cell1[2] = rect[2] - o1[0] - o1[2], cell1[3] = rect[3] - o1[1] - o1[3];
    }
    // A hidden first child leaves the offset at 0, so the second starts at the sash's edge.
    if (v1) offset = cell1[2 + axis] + o1[near_o] + o1[far_o];
  }
  if (second != DB_HANDLE_ERROR) {
    offsets_of(c, second, o2);
    cell2[axis] = o2[near_o] + offset + bar;
    cell2[across] = o2[near_x];
    // The second cell is what remains: 306 less an offset of 100 and a bar of 6 is 200, before its
    // own offsets.
    cell2[2 + axis] = rect[2 + axis] - offset - o2[near_o] - o2[far_o] - bar;
    cell2[2 + across] = rect[2 + across] - o2[near_x] - o2[far_x];
  }
  int r1[4] = {0, 0, 0, 0}, r2[4] = {0, 0, 0, 0};
  if (first != DB_HANDLE_ERROR) place_in(first, cell1, r1);
  if (second != DB_HANDLE_ERROR) place_in(second, cell2, r2);
  // Stored before set_geometry below, whose bar_rect reads it.
  put(c, UI_fine_sash_offset_Attr, offset);

  // Children already at their rectangles are left alone.
  auto settled = [&](DBHandle child, const int* r) {
    return !recompute && child != named && get(child, UI_resized_Attr) != 0 && same_rect(child, r);
  };
  const bool alone1 = first != DB_HANDLE_ERROR && settled(first, r1);
  // A hidden second child is passed over unless its own change led here.
  bool alone2 = second == DB_HANDLE_ERROR || settled(second, r2) || (!v2 && second != named);
  if (second != DB_HANDLE_ERROR && !alone2) {
    // The second child's rectangle is stored before the first is resized. A layout set off by that
    // resize then reads lengths that belong together.
    if (v2 && (!same_rect(second, r2) || get(second, UI_resized_Attr) == 0)) {
      write_rect(second, r2);
    } else if (!v2 && (get(second, UI_width_Attr) != r2[2] || get(second, UI_height_Attr) != r2[3]) &&
               r2[2] >= get(second, UI_min_width_Attr) && r2[3] >= get(second, UI_min_height_Attr)) {
      put(second, UI_width_Attr, r2[2]);
      put(second, UI_height_Attr, r2[3]);
      // The size is only noted while the child is hidden; the cleared flag keeps it from passing
      // for settled later.
      put(second, UI_resized_Attr, 0);
    }
  }
  set_geometry(c, rect, both);

  bool resized1 = false;
  if (first != DB_HANDLE_ERROR && !alone1) {
    if (v1) {
      _ui_krn_resize(first, r1[0], r1[1], r1[2], r1[3]);
      resized1 = true;
    } else {
      put(first, UI_resized_Attr, 0);
    }
  }
  // The second child is checked again because the first one's resize has run in between.
  if (second == DB_HANDLE_ERROR || alone2 || !db_key_is_valid(second)) return;
  // The first child's own change notice has laid the sash out again.
  if (resized1 && (get(first, UI_width_Attr) != r1[2] || get(first, UI_height_Attr) != r1[3])) return;
  // The rectangle may already be stored, so the cleared flag is what marks the child as still to
  // be laid out.
  put(second, UI_resized_Attr, 0);
  if (v2) {
    _ui_krn_resize(second, r2[0], r2[1], r2[2], r2[3]);
  } else if (alone1) {
    if (cell2[2] > 0) put(second, UI_width_Attr, cell2[2]);
    if (cell2[3] > 0) put(second, UI_height_Attr, cell2[3]);
  }
}

void relayout(DBHandle c, DBHandle named) {
  // A sash not yet marked as resized is left alone; resize lays it out in full.
  if (_ui_krn_is_resized(c) != 1) return;
  const int rect[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                       get(c, UI_height_Attr)};
  layout(c, rect, false, named);
}

DBHandle resource_of(DBHandle c) {
  // Tested before the read because the attribute may be absent. A resource deleted since then also
  // gives DB_HANDLE_ERROR.
  if (db_value_by_name(c, UI_resource_id_Attr) == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const auto key = static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_resource_id_Attr));
  return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0 ? key : DB_HANDLE_ERROR;
}

int get_size(DBHandle c, int* size, const void* minimum_out) {
  int minimum[2];
  compute_size(c, size, minimum);
  // A size remembered in the resource the sash was made from.
  const DBHandle resource = resource_of(c);
  // The remembered size counts only while the sash has no width and no height of its own, and only
  // when both remembered lengths are positive.
  if (get(c, UI_width_Attr) <= 0 && get(c, UI_height_Attr) <= 0 && resource != DB_HANDLE_ERROR &&
      get(resource, UI_init_width_Attr) > 0 && get(resource, UI_init_height_Attr) > 0) {
    size[0] = get(resource, UI_init_width_Attr);
    size[1] = get(resource, UI_init_height_Attr);
  }
  // The minimum is an output in spite of its const type; null means the caller does not want it.
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr)
    m[0] = minimum[0], m[1] = minimum[1];
  put(c, UI_managed_Attr, 1);
  return 0;
}

int resize(DBHandle c) {
  // The first child is to keep its present length: 100 with a minimum of 20 gives 80. As this is
  // no longer kUnset, compute_size leaves it alone and only fills in the percentage.
  if (get(c, UI_sash_position_Attr) == kUnset) {
    const std::vector<DBHandle> all = children_of(c);
    int fine = 0;
    if (!all.empty()) {
      fine = axis_of(c) == 0 ? get(all[0], UI_width_Attr) - get(all[0], UI_min_width_Attr)
                             : get(all[0], UI_height_Attr) - get(all[0], UI_min_height_Attr);
    }
    put(c, UI_fine_sash_position_Attr, fine);
  }
  const int rect[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr),
                       get(c, UI_height_Attr)};
  layout(c, rect, true, DB_HANDLE_ERROR);
  return 0;
}

namespace {

// The range after a child's preferred size changed (the new preferred
// size as width and height).
void update_range(DBHandle c, DBHandle changed, int width, int height, int min_width,
                  int min_height) {
  const std::vector<DBHandle> all = children_of(c);
  // With a child missing or hidden there is no split to adjust.
  if (all.size() != 2 || !shown(all[0]) || !shown(all[1])) return;
  const int axis = axis_of(c);
  const int length = axis == 0 ? width : height;
  const int range = length - (axis == 0 ? min_width : min_height);
  int fine = get(c, UI_fine_sash_position_Attr);
  if (changed == all[0]) {
    sizes p, m1, m2;
    outer(c, all[0], &p, &m1);
    outer(c, all[1], &p, &m2);
    // What the first child gained moves the bar. With minimums of 20 and 50, a bar of 6 and an old
    // range of 230, a new length of 326 gives 20, so a position of 80 becomes 100.
    const int gained = length - m1.axis(axis) - m2.axis(axis) - get(c, UI_fine_sash_width_Attr) -
                       get(c, UI_sash_width_Attr);
    fine = std::max(fine + gained, 0);
  } else {
    // A change of the second child leaves the bar where it is, within the new range.
    fine = std::clamp(fine, 0, std::max(range, 0));
  }
  int position = get(c, UI_sash_position_Attr);
  // The mark is kept and the percentage renewed: 100 in a range of 250 is 40. Without a range the
  // old percentage stays.
  if (range > 0)
    position = (position & kComputed) + truncated(fine * 100.0 / range + 0.5);
  put(c, UI_fine_sash_width_Attr, std::max(range, 0));
  put(c, UI_sash_position_Attr, position);
  put(c, UI_fine_sash_position_Attr, fine);
}

// The sash's size refitted to its children after one changed; whether the
// size changed and, the size unchanged, whether the minimum did.
void fit_to_children(DBHandle c, DBHandle changed, bool* size_changed, bool* min_changed) {
  int preferred[2], minimum[2];
  // Runs first because it may change the bar's thickness, which is read below.
  compute_size(c, preferred, minimum);
  const std::vector<DBHandle> all = children_of(c);
  const DBHandle first = child_at(all, 0), second = child_at(all, 1);
  sizes p1, m1, p2, m2;
  outer(c, first, &p1, &m1);
  outer(c, second, &p2, &m2);
  const int axis = axis_of(c), across = 1 - axis;
  const bool both = first != DB_HANDLE_ERROR && shown(first) && second != DB_HANDLE_ERROR && shown(second);
  const int bar = both ? get(c, UI_sash_width_Attr) : 0;
  const int gravity = get(c, UI_gravity_Attr);
  sizes now{get(c, UI_width_Attr), get(c, UI_height_Attr)};
  const sizes old_min{get(c, UI_min_width_Attr), get(c, UI_min_height_Attr)};
  sizes target{preferred[0], preferred[1]};
  // A fixed breadth stays as it is unless the children's minimum needs more.
  if (axis == 0 && get(c, UI_fixed_height_Attr) != 0) target.h = std::max(minimum[1], now.h);
  if (axis == 1 && get(c, UI_fixed_width_Attr) != 0) target.w = std::max(minimum[0], now.w);
  sizes next = now;
  int percent = 0, fine = kUnset;
  bool computed = false, changed_size = false;
  const int L = now.axis(axis), T = target.axis(axis);
  const int L1 = p1.axis(axis), L2 = p2.axis(axis), M1 = m1.axis(axis), M2 = m2.axis(axis);
  const bool first_changed = changed == first;
  if (get(c, UI_resizeable_Attr) != 0) {
    // A resizeable sash follows its children. The fine position stays kUnset, so compute_size
    // works it out again.
    next.axis(axis) = L1 + L2 + bar;
    changed_size = true;
  } else if (T < L) {
    // The children need less than there is, and the first gets its preferred length. The surplus L
    // - T goes to it as well when gravity is far, or when the second child changed and gravity is
    // not near. Otherwise the second child has it.
    fine = L1 - M1;
    if (far_side(gravity, axis) || (!first_changed && !near_side(gravity, axis))) fine += L - T;
    computed = true;
  } else if (T == L) {
    // The total still matches, so the bar stays in place.
    percent = get(c, UI_sash_position_Attr) & ~kComputed;
    fine = get(c, UI_fine_sash_position_Attr);
  } else if (first_changed) {
    if (M2 + L1 <= L) {
      // The sash keeps its length and the second child gives up room, down to its minimum at most.
      fine = L1 - M1, computed = true;
    } else {
      // The sash has to grow: the first child gets its preferred length and the second its
      // minimum, which puts the bar at the end of its range.
      next.axis(axis) = M2 + L1 + bar, percent = 100, changed_size = true;
    }
  } else {
    if (M1 + L2 <= L) {
      // The second child gets its preferred length and the first gives way: a length of 306 with
      // minimum 20, second child 230 and bar 6 leaves a position of 50, so the first child is 70
      // long.
      fine = L - M1 - L2 - bar, computed = true;
    } else {
      next.axis(axis) = M1 + L2 + bar, percent = 0, changed_size = true;
    }
  }
  if (target.axis(across) != now.axis(across)) {
    next.axis(across) = target.axis(across);
    changed_size = true;
    // The pixels were worked out for a size that is about to change, so they are dropped.
    if (computed) fine = kUnset;
  }
  // While a child is hidden the stored split is kept for when it is shown again.
  if (both) {
    put(c, UI_sash_position_Attr, (percent & ~kComputed) | kComputed);
    put(c, UI_fine_sash_position_Attr, fine);
  }
  _ui_set_min_size(c, minimum[0], minimum[1]);
  if (changed_size) {
    const DBHandle parent = _ui_krn_get_parent(c);
    // An enclosing sash passes over a child that is marked resized and already at its rectangle;
    // clearing the mark prevents that.
    if (parent != DB_HANDLE_ERROR && _ui_krn_get_class_id(parent) == _ui_krn_get_class_id(c) &&
        shown(c))
      put(c, UI_resized_Attr, 0);
    put(c, UI_width_Attr, next.w);
    put(c, UI_height_Attr, next.h);
    // The initial size follows, since place_in takes it for a child not attached on both sides.
    put(c, UI_init_width_Attr, next.w);
    put(c, UI_init_height_Attr, next.h);
  }
  *size_changed = changed_size;
  *min_changed = !changed_size && (old_min.w != minimum[0] || old_min.h != minimum[1]);
}

bool redraw_on(DBHandle c) { return get(c, UI_redraw_Attr, 1) != 0; }

// Orientation changed, or everything while drawing was off: the sizes
// again, and the sash laid out in place or refitted by its parent.
void recompute_all(DBHandle c) {
  int preferred[2], minimum[2];
  compute_size(c, preferred, minimum);
  // Compared before _ui_set_min_size stores the new minimum.
  const bool min_changed =
      get(c, UI_min_width_Attr) != minimum[0] || get(c, UI_min_height_Attr) != minimum[1];
  _ui_set_min_size(c, minimum[0], minimum[1]);
  // Pixels along the old direction mean nothing along the new one, so the next layout goes by the
  // percentage.
  put(c, UI_fine_sash_position_Attr, kUnset);
  const int tw = std::max(preferred[0], minimum[0]), th = std::max(preferred[1], minimum[1]);
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const bool fits = w >= minimum[0] && h >= minimum[1];
  // The sash stays in place if it holds the minimum and either may not resize itself or already
  // has the wanted size. Otherwise the new size is stored and the parent is asked to lay it out.
  if ((get(c, UI_resizeable_Attr) == 0 && fits) || (fits && w == tw && h == th)) {
    if (min_changed) _ui_krn_child_min_resized(c);
    relayout(c, DB_HANDLE_ERROR);
    return;
  }
  put(c, UI_width_Attr, tw);
  put(c, UI_height_Attr, th);
  put(c, UI_init_width_Attr, tw);
  put(c, UI_init_height_Attr, th);
  put(c, UI_resized_Attr, 0);
  _ui_krn_child_changed(c);
}

// What drawing turned on again makes up for.
void apply_pending(DBHandle c) {
  // Bit 1 stands for the first child and bit 2 for the second. A single bit replays that child's
  // change; both together, also set by a change of orientation, call for everything to be worked
  // out again.
  const int pending = get(c, UI_sash_child_resized_Attr) & 3;
  const std::vector<DBHandle> all = children_of(c);
  if (pending == 0) {
    relayout(c, DB_HANDLE_ERROR);
  } else if (pending == 3) {
    put(c, UI_sash_child_resized_Attr, 0);
    recompute_all(c);
  } else {
    put(c, UI_sash_child_resized_Attr, 0);
    const DBHandle child = child_at(all, pending == 1 ? 0 : 1);
    if (child != DB_HANDLE_ERROR) child_resized(c, child);
  }
}

}  // namespace

int child_resized(DBHandle c, DBHandle child) {
  if (!managed(c)) return 0;
  if (!redraw_on(c)) {
    const std::vector<DBHandle> all = children_of(c);
    // The bits add up, so changes of both children end as 3 and are handled by recompute_all.
    put(c, UI_sash_child_resized_Attr,
        get(c, UI_sash_child_resized_Attr) | (!all.empty() && child == all[0] ? 1 : 2));
    if (child != DB_HANDLE_ERROR) put(child, UI_resized_Attr, 0);
    return 0;
  }
  bool size_changed = false, min_changed = false;
  fit_to_children(c, child, &size_changed, &min_changed);
  if (size_changed) {
    // The sash's own size changed, so the layout is left to the parent, which is told here.
    put(c, UI_resized_Attr, 0);
    return _ui_krn_child_changed(c);
  }
  if (min_changed) _ui_krn_child_min_resized(c);
  // Naming the child has it laid out even if its rectangle is unchanged.
  relayout(c, child);
  return 0;
}

int child_min_resized(DBHandle c, DBHandle child) {
  if (!managed(c)) return 0;
  int preferred[2], minimum[2];
  compute_size(c, preferred, minimum);
  const bool size_changed =
      preferred[0] != get(c, UI_width_Attr) || preferred[1] != get(c, UI_height_Attr);
  const bool min_changed =
      minimum[0] != get(c, UI_min_width_Attr) || minimum[1] != get(c, UI_min_height_Attr);
  if (min_changed) _ui_set_min_size(c, minimum[0], minimum[1]);
  // Runs before child_resized, whose fit starts from the stored position.
  update_range(c, child, preferred[0], preferred[1], minimum[0], minimum[1]);
  if (size_changed) {
    const int result = child_resized(c, child);
    // With Redraw off child_resized only noted the change, so the parent is told of the minimum
    // from here.
    if (redraw_on(c)) return result;
    return _ui_krn_child_min_resized(c);
  }
  if (min_changed) return _ui_krn_child_min_resized(c);
  return 0;
}

int post_modify(DBHandle c, int id) {
  // Geometry is touched only when both hold; otherwise a change is stored or noted for later.
  const bool on = redraw_on(c) && managed(c);
  switch (id) {
    case UI_visible_Attr:
    case UI_mapped_Attr:
      if (on) return _ui_genclass_apply_visibility(c, id);
      return 0;
    // Drops a hot or pressed state that would otherwise show again later.
    case UI_sensitive_Attr: put(c, UI_display_flags_Attr, kNormal); return 0;
    case UI_orientation_Attr:
    case UI_sash_child_resized_Attr: {
      const char* cursor = static_cast<const char*>(get_ptr(c, UI_drag_cursor_Attr));
      static const char* const kVert = "UI vert sash cursor image";
      static const char* const kHorz = "UI horz sash cursor image";
      // Compared by text, so only the two default cursors are exchanged and one set by the
      // application stays.
      if (cursor != nullptr && (std::string_view(cursor) == kVert || std::string_view(cursor) == kHorz)) {
        const char* want = axis_of(c) == 0 ? kVert : kHorz;
        _ui_attr_modify_int(c, UI_drag_cursor_Attr, want);
        // Without graphics there is no cursor to load.
        if (const ops* o = platform(); o != nullptr) {
          _ui_cursor_load(want, _ui_krn_get_res_search_id(c));
          if (realized(c)) o->modified(c, UI_drag_cursor_Attr);
        }
      }
      if (id == UI_orientation_Attr) {
        for (DBHandle child : children_of(c))
          _ui_krn_class_do_operation(child, UI_set_orientation_Op,
                                     get(c, UI_orientation_Attr));
      }
      if (on) {
        recompute_all(c);
      } else if (managed(c)) {
        // Both bits are set, so turning Redraw on again recomputes everything and not one child
        // alone.
        put(c, UI_sash_child_resized_Attr, get(c, UI_sash_child_resized_Attr) | 3);
      }
      return 0;
    }
    case UI_style_aware_Attr:
    case UI_comp_style_Attr:
      if (const ops* o = platform(); o != nullptr && realized(c)) o->modified(c, UI_display_flags_Attr);
      return 0;
    case UI_sash_position_Attr:
      // The pixels are forgotten so that the new percentage decides, then the Redraw case applies
      // it.
      put(c, UI_fine_sash_position_Attr, kUnset);
      [[fallthrough]];
    case UI_redraw_Attr:
      if (on) apply_pending(c);
      return 0;
    default: return 0;
  }
}

int swap_children(DBHandle c) {
  const std::vector<DBHandle> all = children_of(c);
  // With fewer than two children there is nothing to swap, and that is no error.
  if (all.size() != 2) return 0;
  if (_ui_krn_move_component(all[1], DB_BEFORE, all[0]) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to swap the children of %s", "sash_do_operation",
                  path(c));
    return -1;
  }
  // The split is mirrored so each child keeps its share: 30 percent becomes 70, with the mark
  // kept.
  if (const int p = get(c, UI_sash_position_Attr); p != kUnset)
    put(c, UI_sash_position_Attr, (100 - (p & ~kComputed)) | (p & kComputed));
  // The same in pixels: 60 in a range of 200 becomes 140. An unset position stays unset.
  if (const int fine = get(c, UI_fine_sash_position_Attr); fine >= 0)
    put(c, UI_fine_sash_position_Attr, get(c, UI_fine_sash_width_Attr) - fine);
  const int g = get(c, UI_gravity_Attr);
  if (axis_of(c) == 0) {
    // Gravity follows its child to the other side, 4 becoming 6. Both tests use the value read at
    // first, so it is not turned back by the next line.
    if (g == 1 || g == 4 || g == 7) put(c, UI_gravity_Attr, g + 2);
    if (g == 3 || g == 6 || g == 9) put(c, UI_gravity_Attr, g - 2);
  } else {
    if (g >= 1 && g <= 3) put(c, UI_gravity_Attr, g + 6);
    if (g >= 7 && g <= 9) put(c, UI_gravity_Attr, g - 6);
  }
  return post_modify(c, UI_redraw_Attr);
}

int move_sash_to_child(DBHandle c, int which) {
  const std::vector<DBHandle> all = children_of(c);
  const DBHandle child = which == 0 || which == 1 ? child_at(all, static_cast<size_t>(which))
                                                  : DB_HANDLE_ERROR;
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "MoveSashToChild: Invalid child");
    return -1;
  }
  // A hidden child is refused without a message.
  if (!shown(child)) return -1;
  if (!managed(c)) {
    _ui_msg_error(UI_MSG_APPLICATION, "MoveSashToChild: Sash <%s> not managed", path(c));
    return -1;
  }
  const int axis = axis_of(c);
  const int range = get(c, UI_fine_sash_width_Attr);
  // The child's initial length beyond its minimum, held within the range. For the second child,
  // initial 180 and minimum 50 give 130, and in a range of 230 the bar goes to 100.
  const int d = std::clamp(axis == 0 ? get(child, UI_init_width_Attr) - get(child, UI_min_width_Attr)
                                     : get(child, UI_init_height_Attr) - get(child, UI_min_height_Attr),
                           0, std::max(range, 0));
  // The second child gets back its initial length: the first takes the rest.
  const int fine = which == 0 ? d : range - d;
  // A bar already in place causes no layout. Unlike a drag, this calls no Move action.
  if (fine != get(c, UI_fine_sash_position_Attr)) {
    put(c, UI_fine_sash_position_Attr, fine);
    relayout(c, DB_HANDLE_ERROR);
  }
  return 0;
}

}  // namespace sash
