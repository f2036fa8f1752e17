// The header strips' side of column sizing: where the column borders are,
// which border the pointer is on, how far one may be dragged, and the
// width a drag sets (the sash between the panes is the border before the
// first column).
#include <algorithm>
#include <cstdlib>

#include "graph_internal.h"
#include "tree_window_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_panes.h"

namespace {

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

bool shown_column(const TreeColumn* col) {
  return (col->flags & UI_TCOL_VISIBLE) != 0 && (col->flags & UI_TCOL_DEFAULT) == 0;
}

TreeColumn* default_column(uiTreeData* data) {
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next)
    if ((col->flags & UI_TCOL_DEFAULT) != 0) return col;
  return nullptr;
}

bool sash_resizable(uiTreeData* data) {
  const TreeColumn* def = default_column(data);
  return def != nullptr && (def->flags & UI_TCOL_RESIZABLE) != 0;
}

TreeColumn* column_at_position(uiTreeData* data, int position) {
  int i = 0;
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next, ++i)
    if (i == position) return col;
  return nullptr;
}

}  // namespace

int tree_column_right_edge(DBHandle c, int position) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr || position < -1) return 0;
  const int sash = get(c, UI_left_decor_dim_Attr) + data->graph->window_width;
  if (position == -1) return sash;
  int x = sash - data->attr_offset, i = 0;
  for (TreeColumn* col = data->columns.next; col != &data->columns && i <= position; col = col->next, ++i)
    if (shown_column(col)) x += col->width_pixels;
  return x;
}

void tree_column_drag_limits(DBHandle c, int position, int* least, int* most) {
  if (position == -1) {
    const int width = get(c, UI_width_Attr);
    *least = width * 5 / 100;
    *most = width * 95 / 100;
    return;
  }
  uiTreeData* data = _ui_tree_data_of(c);
  const int char_width = data != nullptr ? data->graph->char_width : 0;
  *least = tree_column_right_edge(c, position - 1) + char_width;
  *most = 65535;
}

int tree_column_border_at(DBHandle c, int attribute, int x, int* draggable) {
  *draggable = 0;
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  const int near = _ui_scale(5);
  if (attribute == 0) {
    *draggable = sash_resizable(data) && _ui_tree_attr_shown(data) != 0 && x > data->graph->window_width - near ? 1 : 0;
    return -1;
  }
  int best = std::abs(x + data->attr_offset), answer = -1;
  bool can = sash_resizable(data);
  int left = -data->attr_offset, i = 0;
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next, ++i) {
    if (!shown_column(col)) continue;
    if (left > x + best) break;
    const int border = left + col->width_pixels;
    const int distance = std::abs(x - border);
    if (distance <= best) {
      best = distance;
      answer = i;
      can = (col->flags & UI_TCOL_RESIZABLE) != 0;
    }
    left = border;
  }
  *draggable = can && best < near ? 1 : 0;
  return answer;
}

void tree_set_column_width(DBHandle c, int position, int width, int flush) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return;
  if (position == -1) {
    const int total = std::max(2, get(c, UI_width_Attr));
    data->sash_position = width;
    data->sash_percent = width * 100 / total;
    data->graph->window_width = width - get(c, UI_left_decor_dim_Attr);
    data->attr_width = get(c, UI_width_Attr) - width - get(c, UI_right_decor_dim_Attr);
    _ui_tree_get_scrollbar_size(data);
    _ui_tree_resized(data, 0);
    return;
  }
  TreeColumn* col = column_at_position(data, position);
  if (col == nullptr) return;
  TreeColumnRequest r{};
  r.name = col->name;
  r.width_chars = width;
  r.mask = UI_TCOLREQ_WIDTH_PIXELS;
  if (flush != 0) ++data->graph->hold;
  _ui_tree_col_modify(data, &r);
  if (flush != 0) _ui_tree_flush_redraw(data);
}
