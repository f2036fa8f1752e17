// The Layout's geometry: its size and minimum from its grid and children,
// the distribution of its area over rows and columns, the placement of
// each child in its cells, size changes passed up the tree, and the
// animated show and hide. Sums run in 32 bits and every stored strip,
// position and grid size is clamped to the grid's 16-bit range, so a big
// grid is wide rather than negative.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "layout_internal.h"
#include "uicomponents/layout.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/devices.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/timers.h"

namespace {

using namespace lay;

int16_t clamp16(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); }

// Strip fields.
constexpr int kPos = 0, kSize = 1, kMin = 2;

GridStrip* strips(ui_grid_t* g, int direction) { return direction == kHorizontal ? g->cols : g->rows; }
int strip_count(const ui_grid_t* g, int direction) { return direction == kHorizontal ? g->ncols : g->nrows; }
GridCell* cell_at(ui_grid_t* g, int row, int col) { return &g->cells[row * g->ncols + col]; }

// The cell at index i across strip k of the direction.
GridCell* strip_cell(ui_grid_t* g, int direction, int k, int i) {
  return direction == kHorizontal ? cell_at(g, i, k) : cell_at(g, k, i);
}

bool same_component(DBHandle layout, GridCell* a, GridCell* b) {
  if (a->type != UI_GRID_NAME && a->type != UI_GRID_HANDLE) return false;
  if (b->type != UI_GRID_NAME && b->type != UI_GRID_HANDLE) return false;
  const DBHandle x = _ui_grid_comp_id_from_cell(layout, a);
  return x != DB_HANDLE_ERROR && x == _ui_grid_comp_id_from_cell(layout, b);
}

// A component without a Visible attribute counts as visible and mapped.
bool shown(DBHandle c) {
  if (!has(c, UI_visible_Attr)) return true;
  return get(c, UI_visible_Attr) != 0 || get(c, UI_mapped_Attr) != 0;
}

// -1 when the component has no such offset: the read's own fallback, which
// spares asking first whether the value is there.
int offset_of(DBHandle c, int id) { return get(c, id, -1); }

}  // namespace

// ---- Measures -------------------------------------------------------------------------

int layout_child_extent(DBHandle child, int kind, int direction, int forced) {
  const bool h = direction == kHorizontal;
  if (kind == kMinimum) return get(child, h ? UI_min_width_Attr : UI_min_height_Attr);
  if (forced != 0 || get(child, h ? UI_can_reduce_width_Attr : UI_can_reduce_height_Attr) != 0) {
    return get(child, h ? UI_init_width_Attr : UI_init_height_Attr);
  }
  const int current = get(child, h ? UI_width_Attr : UI_height_Attr);
  put(child, h ? UI_init_width_Attr : UI_init_height_Attr, current);
  return current;
}

void layout_child_offsets(DBHandle layout, DBHandle child, int direction, int* leading, int* trailing) {
  const bool h = direction == kHorizontal;
  const int both = h ? UI_horz_offset_Attr : UI_vert_offset_Attr,
            lead = h ? UI_left_offset_Attr : UI_top_offset_Attr,
            trail = h ? UI_right_offset_Attr : UI_bottom_offset_Attr;
  int l = 0, t = 0;
  for (DBHandle c : {layout, child}) {
    if (const int v = offset_of(c, both); v != -1) l = t = v;
    if (const int v = offset_of(c, lead); v != -1) l = v;
    if (const int v = offset_of(c, trail); v != -1) t = v;
  }
  *leading = _ui_scale(l);
  *trailing = _ui_scale(t);
}

int layout_strip_extent(DBHandle layout, ui_grid_t* g, int direction, int k, int kind, int forced) {
  const int across = strip_count(g, 1 - direction);
  int best = 0;
  bool any = false, live = false;
  for (int i = 0; i < across; ++i) {
    GridCell* cell = strip_cell(g, direction, k, i);
    if (cell->type == UI_GRID_EMPTY) continue;
    any = true;
    if (cell->type == UI_GRID_SUBGRID) {
      if (cell->content.grid == nullptr) continue;
      int weights = 0;
      best = std::max(best, layout_sum_strips(layout, cell->content.grid, direction, kind, forced, &weights));
      if (weights > 0) live = true;
      continue;
    }
    // A component spanning across is measured once, at its last cell.
    if ((cell->flags & UI_GRID_SPANNED) != 0 && i + 1 < across &&
        same_component(layout, cell, strip_cell(g, direction, k, i + 1))) {
      continue;
    }
    const DBHandle child = _ui_grid_comp_id_from_cell(layout, cell);
    if (child == DB_HANDLE_ERROR || !shown(child)) continue;
    int lead = 0, trail = 0;
    layout_child_offsets(layout, child, direction, &lead, &trail);
    int need = layout_child_extent(child, kind, direction, forced) + lead + trail;
    const int n = direction == kHorizontal ? cell->col_span : cell->row_span;
    if (n > 1) {
      const int q = need / n, r = need % n;
      int before = 0;
      for (int j = k - 1; j >= 0; --j) {
        GridCell* prior = direction == kHorizontal ? cell_at(g, i, j) : cell_at(g, j, i);
        if (!same_component(layout, prior, cell)) break;
        ++before;
      }
      need = before < r ? q + 1 : q;
    }
    best = std::max(best, need);
    live = true;
  }
  GridStrip& s = strips(g, direction)[k];
  if (!any) {
    s.sizeability = static_cast<int16_t>(std::abs(s.sizeability));
  } else if (!live) {
    if (s.sizeability > 0) s.sizeability = static_cast<int16_t>(-s.sizeability);
  } else if (s.sizeability < 0) {
    s.sizeability = static_cast<int16_t>(-s.sizeability);
  }
  return clamp16(best);
}

int layout_sum_strips(DBHandle layout, ui_grid_t* g, int direction, int kind, int forced, int* weights) {
  int64_t total = 0;
  int positive = 0;
  GridStrip* list = strips(g, direction);
  for (int k = 0; k < strip_count(g, direction); ++k) {
    const int extent = layout_strip_extent(layout, g, direction, k, kind, forced);
    GridStrip& s = list[k];
    if (kind == kPreferred) {
      s.geom[kSize] = clamp16(extent);
    } else {
      s.geom[kMin] = clamp16(extent);
      s.extra = clamp16(static_cast<int>(s.geom[kSize]) - s.geom[kMin]);
    }
    total += extent;
    if (s.sizeability > 0) positive += s.sizeability;
  }
  g->geom[direction][kind == kPreferred ? kSize : kMin] = clamp16(total);
  if (weights != nullptr) *weights = positive;
  return clamp16(total);
}

namespace {

int64_t sum_strips_wide(DBHandle layout, ui_grid_t* g, int direction, int kind, int forced) {
  // The total of the stored strips in 32 bits; the grid keeps it clamped.
  layout_sum_strips(layout, g, direction, kind, forced, nullptr);
  int64_t total = 0;
  for (int k = 0; k < strip_count(g, direction); ++k) total += strips(g, direction)[k].geom[kind == kPreferred ? kSize : kMin];
  return total;
}

void fit_subgrids(DBHandle layout, ui_grid_t* g, int direction, int kind, int forced) {
  for (int r = 0; r < g->nrows; ++r) {
    for (int c = 0; c < g->ncols; ++c) {
      GridCell* cell = cell_at(g, r, c);
      if (cell->type != UI_GRID_SUBGRID || cell->content.grid == nullptr) continue;
      const GridStrip& s = strips(g, direction)[direction == kHorizontal ? c : r];
      layout_fit_strips(layout, cell->content.grid, direction, kind, forced, s.geom[kind == kPreferred ? kSize : kMin]);
    }
  }
}

}  // namespace

void layout_fit_strips(DBHandle layout, ui_grid_t* g, int direction, int kind, int forced, int extent) {
  GridStrip* list = strips(g, direction);
  const int n = strip_count(g, direction);
  const int64_t p = sum_strips_wide(layout, g, direction, kind, forced);
  if (extent != 0) {
    int64_t total = 0, spare = 0;
    bool grow = true;
    if (extent >= p) {
      for (int k = 0; k < n; ++k) total += std::max<int>(0, list[k].sizeability);
      spare = extent - p;
    } else {
      grow = false;
      int64_t m = p;
      if (kind != kMinimum) {
        m = 0;
        for (int k = 0; k < n; ++k) {
          const int minimum = layout_strip_extent(layout, g, direction, k, kMinimum, forced);
          list[k].geom[kMin] = clamp16(minimum);
          list[k].extra = clamp16(static_cast<int>(list[k].geom[kSize]) - list[k].geom[kMin]);
          m += minimum;
        }
        g->geom[direction][kMin] = clamp16(m);
      }
      if (extent < m) {
        total = 1;
        spare = 0;
      } else {
        for (int k = 0; k < n; ++k) total += std::max<int>(0, list[k].extra);
        spare = extent - m;
      }
    }
    if ((spare != 0 || !grow) && total > 0) {
      int64_t remainder = spare;
      for (int k = 0; k < n; ++k) {
        GridStrip& s = list[k];
        const int64_t share = spare * std::max<int>(0, grow ? s.sizeability : s.extra) / total;
        s.geom[kSize] = clamp16(grow ? s.geom[kSize] + share : s.geom[kMin] + share);
        remainder -= share;
      }
      for (int k = 0; k < n && remainder != 0; ++k) {
        GridStrip& s = list[k];
        if (grow ? s.sizeability <= 0 : s.extra == 0) continue;
        const int step = remainder > 0 ? 1 : -1;
        s.geom[kSize] = clamp16(s.geom[kSize] + step);
        remainder -= step;
      }
    }
  }
  fit_subgrids(layout, g, direction, kind, forced);
}

// ---- Placement ------------------------------------------------------------------------

namespace {

int position_and_resize(DBHandle c, int mode, int x, int y, int width, int height) {
  if (mode == 1) {
    if (!shown(c) || _ui_krn_get_class_id(c) == UI_Dialog_Class) return 0;
    return _ui_krn_resize(c, x, y, width, height) == 0 ? 0 : -1;
  }
  if (put(c, UI_width_Attr, width) != 0 || put(c, UI_height_Attr, height) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: can't modify size of <%s>", "position_and_resize", path(c));
    return -1;
  }
  return 0;
}

int set_layout_size_posn(DBHandle layout, int mode, ui_grid_t* g) {
  if (_ui_set_min_size(layout, g->geom[kHorizontal][kMin], g->geom[kVertical][kMin]) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: can't set minimum size of <%s>", "set_layout_size_posn", path(layout));
    return -1;
  }
  return position_and_resize(layout, mode, 0, 0, g->geom[kHorizontal][kSize], g->geom[kVertical][kSize]);
}

// One direction of a child's place: origin o, span s, offsets, initial
// size and attachments; out (position, size).
void place_axis(int o, int span, int lead, int trail, int init, bool at_lead, bool at_trail, int* pos, int* size) {
  const int available = span - lead - trail;
  *pos = o;
  *size = available;
  if (available <= init) return;
  if (at_lead && at_trail) return;
  *size = init;
  if (at_trail && !at_lead) {
    *pos = o + available - init;
  } else if (!at_lead) {
    *pos = o + (available - init) / 2;
  }
}

}  // namespace

int set_children_size_posn(DBHandle layout, int mode, ui_grid_t* g, int x, int y, DBHandle* out_child) {
  if (out_child != nullptr) *out_child = DB_HANDLE_ERROR;
  g->geom[kHorizontal][kPos] = clamp16(x);
  g->geom[kVertical][kPos] = clamp16(y);
  int64_t at = x;
  for (int c = 0; c < g->ncols; ++c) {
    g->cols[c].geom[kPos] = clamp16(at);
    at += g->cols[c].geom[kSize];
  }
  at = y;
  for (int r = 0; r < g->nrows; ++r) {
    g->rows[r].geom[kPos] = clamp16(at);
    at += g->rows[r].geom[kSize];
  }
  const auto stopped = [&] { return get(layout, lay::kHaveChildResized) != 0; };
  for (int r = 0; r < g->nrows; ++r) {
    if (stopped()) return 0;
    for (int c = 0; c < g->ncols; ++c) {
      if (stopped()) return 0;
      GridCell* cell = cell_at(g, r, c);
      const GridStrip& col = g->cols[c];
      const GridStrip& row = g->rows[r];
      if (cell->type == UI_GRID_SUBGRID) {
        if (cell->content.grid != nullptr &&
            set_children_size_posn(layout, mode, cell->content.grid, col.geom[kPos], row.geom[kPos], out_child) == -1) {
          return -1;
        }
        if (out_child != nullptr && *out_child != DB_HANDLE_ERROR) return 0;
        continue;
      }
      // A cell that spans nothing is its component's first and last.
      const uint8_t flags = (cell->flags & UI_GRID_SPANNED) != 0 ? cell->flags : UI_GRID_SPAN_FIRST | UI_GRID_SPAN_LAST;
      if (cell->type == UI_GRID_EMPTY || (flags & (UI_GRID_SPAN_FIRST | UI_GRID_SPAN_LAST)) == 0) continue;
      const DBHandle child = _ui_grid_comp_id_from_cell(layout, cell);
      if (child == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get component from cell", "set_children_size_posn");
        continue;
      }
      if ((flags & UI_GRID_SPAN_LAST) == 0) {
        if (stopped()) {
          if (out_child != nullptr) *out_child = child;
          return 0;
        }
        continue;
      }
      if (_ui_krn_get_class_id(child) == UI_MenuPane_Class)
        put(child, UI_parent_Attr, static_cast<intptr_t>(layout));
      int l = 0, rt = 0, t = 0, b = 0;
      layout_child_offsets(layout, child, kHorizontal, &l, &rt);
      layout_child_offsets(layout, child, kVertical, &t, &b);
      // The spanned area, leftwards and upwards while the cells hold the child.
      int64_t w = col.geom[kSize], h = row.geom[kSize];
      for (int k = c - 1; k >= 0 && same_component(layout, cell_at(g, r, k), cell); --k) w += g->cols[k].geom[kSize];
      for (int k = r - 1; k >= 0 && same_component(layout, cell_at(g, k, c), cell); --k) h += g->rows[k].geom[kSize];
      const int ox = static_cast<int>(col.geom[kPos] + col.geom[kSize] - w + l);
      const int oy = static_cast<int>(row.geom[kPos] + row.geom[kSize] - h + t);
      int px = 0, py = 0, pw = 0, ph = 0;
      place_axis(ox, static_cast<int>(w), l, rt, get(child, UI_init_width_Attr),
                 get(child, UI_attach_left_Attr) != 0, get(child, UI_attach_right_Attr) != 0, &px,
                 &pw);
      place_axis(oy, static_cast<int>(h), t, b, get(child, UI_init_height_Attr),
                 get(child, UI_attach_top_Attr) != 0, get(child, UI_attach_bottom_Attr) != 0, &py,
                 &ph);
      if (position_and_resize(child, mode, px, py, pw, ph) == -1) return -1;
      if (stopped()) {
        if (out_child != nullptr) *out_child = child;
        return 0;
      }
    }
  }
  return 0;
}

int resize_layout(DBHandle layout, int mode, int x, int y, int width, int height, DBHandle* out_child) {
  if (out_child != nullptr) *out_child = DB_HANDLE_ERROR;
  ui_grid_t* g = grid_of(layout);
  if (g == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: no grid specified for %s layout\n", "resize_layout", path(layout));
    return 0;
  }
  const int forced = mode;
  layout_fit_strips(layout, g, kHorizontal, kPreferred, forced, width);
  layout_fit_strips(layout, g, kVertical, kPreferred, forced, height);
  if (mode == 1) return set_children_size_posn(layout, 1, g, x, y, out_child);
  layout_fit_strips(layout, g, kHorizontal, kMinimum, 0, 0);
  layout_fit_strips(layout, g, kVertical, kMinimum, 0, 0);
  return set_layout_size_posn(layout, 0, g);
}

int _ui_adjust_layout(DBHandle component, int mode, const int* position, int width, int height, DBHandle* out_child) {
  const int x = position != nullptr ? position[0] : 0, y = position != nullptr ? position[1] : 0;
  int result = 0;
  if (mode == 0) {
    result = resize_layout(component, 0, x, y, 0, 0, out_child);
  } else if (mode == 1) {
    result = resize_layout(component, 1, x, y, width, height, out_child);
  }
  if (result == -1) _ui_msg_error(UI_MSG_INTERNAL, "%s: can't adjust layout", "_ui_adjust_layout");
  return result;
}

int _ui_fit_on_monitor(DBHandle component, const ui_rect_t* rect, ui_rect_t* r) {
  ui_rect_t m{};
  _ui_get_monitor_area(component, rect, &m);
  if (r->x < m.x) {
    r->x = m.x;
  } else if (r->x + r->width >= m.x + m.width) {
    r->x = m.x + m.width - r->width;
  }
  if (r->y < m.y) {
    r->y = m.y;
  } else if (r->y + r->height >= m.y + m.height) {
    r->y = m.y + m.height - r->height;
  }
  return 0;
}

// ---- Size and resize methods ------------------------------------------------------------

int layout_create_instance(DBHandle layout, int* size, const void* minimum_out) {
  int result = layout_adopt_menus(layout) == -1 ? -1 : 0;
  int w = 0, h = 0, mw = 0, mh = 0;
  int remembered_w = -1, remembered_h = -1;
  if (grid_of(layout) != nullptr) {
    w = get(layout, UI_width_Attr);
    h = get(layout, UI_height_Attr);
    if (get(layout, UI_remember_size_Attr) != 0 && w < 1 && h < 1) {
      const DBHandle resource = _ui_krn_get_resource(layout);
      if (resource != DB_HANDLE_ERROR) {
        remembered_w = get(resource, UI_init_width_Attr, -1);
        remembered_h = get(resource, UI_init_height_Attr, -1);
      }
    }
    if (resize_layout(layout, 0, 0, 0, 0, 0, nullptr) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: can't adjust layout", "_ui_adjust_layout");
    }
    w = get(layout, UI_width_Attr);
    h = get(layout, UI_height_Attr);
    mw = get(layout, UI_min_width_Attr);
    mh = get(layout, UI_min_height_Attr);
  }
  const int columns = get(layout, UI_columns_Attr), min_columns = get(layout, UI_min_columns_Attr),
            rows = get(layout, UI_rows_Attr), min_rows = get(layout, UI_min_rows_Attr);
  if (columns > 0 || min_columns > 0 || rows > 0 || min_rows > 0) {
    auto font = static_cast<DBHandle>(get(layout, UI_font_Attr, static_cast<int>(DB_HANDLE_ERROR)));
    const int style = get(layout, UI_style_id_Attr, -1), part = layout_style_part(layout);
    if (style != -1 && part != -1) font = _ui_style_get_metric(style, part, font);
    int cw = 0, ch = 0;
    _ui_font_get_metrics(font, &cw, &ch);
    int cols = columns, lines = rows;
    if (min_columns > 0) {
      cols = std::max(min_columns, columns);
      mw = std::max(mw, cw * min_columns);
    }
    if (cols > 0) w = std::max(w, cw * cols);
    if (min_rows > 0) {
      lines = std::max(rows, min_rows);
      mh = std::max(mh, ch * min_rows);
    }
    if (lines > 0) h = std::max(h, ch * lines);
  }
  if (get(layout, UI_decorated_Attr) != 0) {
    int rect[4] = {};
    if (layout_label_rect(layout, w, rect) == 1) {
      put(layout, kLabelOffset, std::max(3 * get(layout, kBorderOffset), rect[3]));
      w = std::max(w, rect[2]);
    }
  }
  int dims[4] = {};
  layout_decor_dims(layout, &w, &h, dims);
  mw += dims[0] + dims[2];
  mh += dims[1] + dims[3];
  if (remembered_w >= 1) w = std::max(mw, remembered_w);
  if (remembered_h >= 1) h = std::max(mh, remembered_h);
  const int style = get(layout, UI_style_id_Attr, -1), part = layout_style_part(layout);
  if (style != -1 && part != -1 && _ui_style_defines_part(style, part, 0) != 0) {
    int natural[2] = {0, 0};
    if (_ui_style_get_part_size(style, part, natural) == 0) {
      if (natural[0] > 0) {
        w = std::max(w, natural[0]);
        mw = std::max(mw, natural[0]);
      }
      if (natural[1] > 0) {
        h = std::max(h, natural[1]);
        mh = std::max(mh, natural[1]);
      }
    }
  }
  size[0] = w;
  size[1] = h;
  if (auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out)); minimum != nullptr) {
    const bool collapsable = get(layout, UI_collapsable_Attr) != 0;
    minimum[0] = collapsable ? mw : w;
    minimum[1] = collapsable ? mh : h;
  }
  put(layout, UI_managed_Attr, 1);
  return result;
}

int layout_resize(DBHandle layout) {
  put(layout, kInChildResize, 1);
  const int x = get(layout, UI_x_Attr), y = get(layout, UI_y_Attr),
            width = get(layout, UI_width_Attr), height = get(layout, UI_height_Attr);
  const int l = get(layout, UI_left_decor_dim_Attr), t = get(layout, UI_top_decor_dim_Attr),
            r = get(layout, UI_right_decor_dim_Attr), b = get(layout, UI_bottom_decor_dim_Attr);
  const int gw = width > l + r ? width - l - r : width;
  const int gh = height > t + b ? height - t - b : height;
  int result = 0;
  const layout_ops* ops = layout_platform();
  if (ops != nullptr && _ui_krn_is_realized(layout) == 0 && ops->create != nullptr && ops->create(layout) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to create dependent level of Layout %s", "layout_resize", path(layout));
    result = -1;
  }
  const bool realized = _ui_krn_is_realized(layout) == 1;
  if (result == 0 && realized && ops != nullptr && ops->set_geometry != nullptr &&
      ops->set_geometry(layout, x, y, width, height) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to resize dependent level on Layout %s", "layout_resize", path(layout));
    result = -1;
  }
  if (result == 0 && !layout_animating(layout) && resize_layout(layout, 1, l, t, gw, gh, nullptr) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: can't adjust layout", "_ui_adjust_layout");
  }
  put(layout, lay::kHaveChildResized, 0);
  put(layout, kInChildResize, 0);
  if (result == 0 && realized && ops != nullptr) {
    const int style = get(layout, UI_style_id_Attr, -1), part = layout_style_part(layout);
    if (style != -1 && part != -1 && _ui_style_defines_part(style, part, 0) != 0 &&
        _ui_style_get_int(style, part, 0) == 0) {
      layout_redraw_window(layout);
    }
  }
  return result;
}

namespace {

bool mapped_or_visible(DBHandle c) {
  return get(c, UI_mapped_Attr) != 0 || get(c, UI_visible_Attr) != 0;
}

// New size and minimum through get_size; the old ones in old.
void recompute(DBHandle layout, int* old_size, int* old_min, int* new_size, int* new_min) {
  old_size[0] = get(layout, UI_width_Attr);
  old_size[1] = get(layout, UI_height_Attr);
  old_min[0] = get(layout, UI_min_width_Attr);
  old_min[1] = get(layout, UI_min_height_Attr);
  put(layout, UI_init_width_Attr, -1);
  put(layout, UI_init_height_Attr, -1);
  layout_create_instance(layout, new_size, new_min);
  _ui_set_component_size(layout, new_size[0], new_size[1]);
  _ui_set_min_size(layout, new_min[0], new_min[1]);
}

bool size_changed(const int* a, const int* b) {
  return !(a[0] == 0 && b[0] == 0) && !(a[1] == 0 && b[1] == 0) && (a[0] != b[0] || a[1] != b[1]);
}

bool accessible(DBHandle layout) {
  const bool insensitive = get(layout, UI_sensitive_Attr, 1) == 0;
  if (insensitive) put(layout, UI_sensitive_Attr, 1);
  const bool ok = _ui_krn_is_accessible(layout) == 1;
  if (insensitive) put(layout, UI_sensitive_Attr, 0);
  return ok;
}

}  // namespace

int layout_child_resized(DBHandle layout, DBHandle child) {
  const bool valid_child = child != DB_HANDLE_ERROR && db_key_is_valid(child) != 0;
  const bool live = mapped_or_visible(layout) && get(layout, UI_managed_Attr) != 0;
  if (live && valid_child && get(child, UI_visible_Attr, 1) != 0 && has(child, UI_resized_Attr))
    put(child, UI_resized_Attr, 0);
  if (get(layout, UI_redraw_Attr, 1) == 0) {
    put(layout, kWasResized, 1);
    return 0;
  }
  int old_size[2] = {get(layout, UI_width_Attr), get(layout, UI_height_Attr)};
  int old_min[2] = {get(layout, UI_min_width_Attr), get(layout, UI_min_height_Attr)};
  int new_size[2] = {old_size[0], old_size[1]};
  int new_min[2] = {old_min[0], old_min[1]};
  if (live) recompute(layout, old_size, old_min, new_size, new_min);
  const bool changed = size_changed(old_size, new_size);
  if (changed || child == DB_HANDLE_ERROR) {
    const int result = _ui_krn_child_changed(layout);
    if (get(layout, kInChildResize) != 0) put(layout, lay::kHaveChildResized, 1);
    if (valid_child && _ui_krn_action_is_set(child, kActChildSized) == 1) _ui_krn_do_action(child, kActChildSized);
    if (changed) return result;
  }
  if (old_min[0] != new_min[0] || old_min[1] != new_min[1]) _ui_krn_child_min_resized(layout);
  if (child != DB_HANDLE_ERROR && get(layout, UI_resized_Attr) != 0) {
    const DBHandle popup = _ui_krn_get_popup_ancestor(layout);
    if (!accessible(layout) || (popup != DB_HANDLE_ERROR && _ui_krn_is_realized(popup) != 1)) {
      put(layout, UI_resized_Attr, 0);
    } else {
      return _ui_krn_child_resize(layout, new_size);
    }
  }
  return 0;
}

int layout_child_min_resized(DBHandle layout, DBHandle /*child*/) {
  if (get(layout, UI_redraw_Attr, 1) == 0) {
    put(layout, kWasResized, 1);
    return 0;
  }
  int old_size[2], old_min[2], new_size[2], new_min[2];
  recompute(layout, old_size, old_min, new_size, new_min);
  if (size_changed(old_size, new_size)) return _ui_krn_child_changed(layout);
  if (old_min[0] != new_min[0] || old_min[1] != new_min[1]) return _ui_krn_child_min_resized(layout);
  return 0;
}

// ---- Show and hide animation ---------------------------------------------------------------

namespace {

struct layout_animation {
  ui_animation_t* tween;
  int start_w, start_h, end_w, end_h;
  int start_mw, start_mh, end_mw, end_mh;
  int showing;
};

layout_animation* animation_of(DBHandle layout) {
  return static_cast<layout_animation*>(_ui_attr_retrieve_ptr(layout, kAnimationData));
}

void drop_animation(DBHandle layout, layout_animation* a) {
  _ui_attr_modify_value(layout, kAnimationData, static_cast<void*>(nullptr));
  const bool hiding = a->showing == 0;
  delete a;
  if (hiding) put(layout, UI_visible_Attr, 0);
}

int animation_step(int value, void* data) {
  const auto layout = static_cast<DBHandle>(reinterpret_cast<intptr_t>(data));
  layout_animation* a = animation_of(layout);
  if (a == nullptr) return 0;
  const auto at = [value](int from, int to) {
    return from + static_cast<int>((static_cast<int64_t>(to - from) * value) >> 16);
  };
  _ui_set_component_size(layout, at(a->start_w, a->end_w), at(a->start_h, a->end_h));
  _ui_set_min_size(layout, at(a->start_mw, a->end_mw), at(a->start_mh, a->end_mh));
  _ui_krn_child_changed(layout);
  if (value < 65536) return 1;
  a = animation_of(layout);  // the parents' resize may have stopped it
  if (a == nullptr) return 0;
  a->tween = nullptr;
  const bool hiding = a->showing == 0;
  drop_animation(layout, a);
  if (hiding && _ui_krn_is_realized(layout) == 1) {
    if (const layout_ops* ops = layout_platform(); ops != nullptr && ops->modified != nullptr)
      ops->modified(layout, UI_visible_Attr);
  }
  return 0;
}

}  // namespace

bool layout_animation_showing(DBHandle layout) {
  const layout_animation* a = has(layout, kAnimationData) ? animation_of(layout) : nullptr;
  return a != nullptr && a->showing != 0;
}

bool layout_animating(DBHandle layout) { return has(layout, kAnimationData) && animation_of(layout) != nullptr; }

void layout_stop_animation(DBHandle layout) {
  if (!has(layout, kAnimationData)) return;
  layout_animation* a = animation_of(layout);
  if (a == nullptr) return;
  if (a->tween != nullptr) _ui_animation_stop(a->tween);
  drop_animation(layout, a);
}

void layout_start_animation(DBHandle layout, int showing) {
  layout_stop_animation(layout);
  auto* a = new layout_animation{};
  a->showing = showing;
  const int w = get(layout, UI_width_Attr), h = get(layout, UI_height_Attr),
            mw = get(layout, UI_min_width_Attr), mh = get(layout, UI_min_height_Attr);
  if (showing != 0) {
    a->end_w = w, a->end_h = h, a->end_mw = mw, a->end_mh = mh;
  } else {
    a->start_w = w, a->start_h = h, a->start_mw = mw, a->start_mh = mh;
    put(layout, UI_visible_Attr, 1);
  }
  _ui_attr_modify_value(layout, kAnimationData, static_cast<void*>(a));
  void* data = reinterpret_cast<void*>(static_cast<intptr_t>(layout));
  a->tween = _ui_animation_start(2, 0, 65536, 150, 200, animation_step, data);
  if (a->tween == nullptr) animation_step(65536, data);
}
