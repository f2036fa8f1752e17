// The header strips' side of column sizing: where the column borders are,
// which border the pointer is on, how far one may be dragged, and the
// width a drag sets (the sash between the panes is the border before the
// first column).
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graph_internal.h"
#include "tree_window_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/help.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_select.h"
#include "uitree/tree_platform.h"

namespace {

// The split part of a header button, which opens its column's child menu.
constexpr int kPartHeaderSplitVert = 43;
// The sash position of a Tree that places its sash at its next layout.
constexpr int kSashHeld = -65536;

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

void put_int(DBHandle c, int id, int value) {
  _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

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

void tree_autosize_column(DBHandle c, int position) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return;
  if (position == -1) {
    // The node pane fits its content with the sash held at the left.
    const int gravity = get(c, UI_gravity_Attr);
    put_int(c, UI_gravity_Attr, 1);
    _ui_krn_class_do_operation(c, UI_tree_reset_sash_pos_Op, 95);
    // A sash still held waits for no resize: it is placed now, while the
    // node pane keeps its width.
    if (data->sash_position == kSashHeld && _ui_krn_is_realized(c) == 1) _ui_tree_resized(data, 1);
    put_int(c, UI_gravity_Attr, gravity);
    return;
  }
  TreeColumn* col = column_at_position(data, position);
  if (col == nullptr) return;
  TreeColumnRequest r{};
  r.name = col->name;
  r.width_chars = -1;
  r.mask = UI_TCOLREQ_WIDTH_CHARS;
  ++data->graph->hold;
  _ui_tree_col_modify(data, &r);
  _ui_tree_flush_redraw(data);
}

namespace {

bool valid_menu(DBHandle menu) { return menu != DB_HANDLE_ERROR && menu != 0 && db_key_is_valid(menu) != 0; }

// The column still in the Tree's list; a menu may close after its column went.
bool column_listed(uiTreeData* data, const TreeColumn* column) {
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next)
    if (col == column) return true;
  return false;
}

void repaint_headers(DBHandle c, uiTreeData* data) {
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  if (_ui_krn_is_realized(c) == 1 && row != nullptr && row->invalidate_headers != nullptr)
    row->invalidate_headers(data);
}

// The Close of a column's child menu: the Tree's component and the column.
void column_menu_closed(void* component, void* column) {
  const auto c = static_cast<DBHandle>(reinterpret_cast<uintptr_t>(component));
  if (c == DB_HANDLE_ERROR || db_key_is_valid(c) == 0) return;
  uiTreeData* data = _ui_tree_data_of(c);
  auto* col = static_cast<TreeColumn*>(column);
  if (data != nullptr && column_listed(data, col)) tree_column_menu_closed(data, col);
}

void* word_of(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }

}  // namespace

int tree_popup_column_menu(uiTreeData* data, TreeColumn* column) {
  if (data == nullptr || data->graph == nullptr || column == nullptr) return 0;
  if (!valid_menu(column->child_menu)) {
    column->child_menu = DB_HANDLE_ERROR;
    return 0;
  }
  const DBHandle c = data->graph->component;
  const DBHandle menu = column->child_menu;
  int rect[4] = {0, 0, 0, 0};
  _ui_krn_class_do_operation(c, UI_column_retrieve_Op, column->name, UI_rectangle_Attr, rect, 0);
  int split[2] = {0, 0};
  const int style = get(c, UI_style_id_Attr);
  if (style < 0 || _ui_style_get_part_size(style, kPartHeaderSplitVert, split) != 0) split[0] = 0;
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  // Below the split part, which the menu does not cover.
  const ui_arg_rect button{sx + rect[0] + rect[2] - split[0], sy + rect[1], split[0], rect[3]};
  const ui_arg_point corner{button.x, button.y + button.height};
  _ui_krn_do_operation(menu, UI_menu_set_location_Op, &corner, &button);
  _ui_krn_add_action_callback(menu, UI_Close_Action, column_menu_closed, word_of(c), column);
  column->flags |= UI_TCOL_MENU_OPEN;
  repaint_headers(c, data);
  if (_ui_krn_process_button3(c, menu) == -1) tree_column_menu_closed(data, column);
  return 1;
}

int tree_column_menu_closed(uiTreeData* data, TreeColumn* column) {
  if (data == nullptr || data->graph == nullptr || column == nullptr) return 0;
  const DBHandle c = data->graph->component;
  if (valid_menu(column->child_menu))
    _ui_krn_remove_action_callback(column->child_menu, UI_Close_Action, column_menu_closed, word_of(c), column);
  column->flags &= ~(UI_TCOL_SPLIT_HOVER | UI_TCOL_MENU_OPEN);
  data->hover_node = nullptr;
  data->hover_column = nullptr;
  repaint_headers(c, data);
  return 0;
}

int tree_column_at_x(DBHandle c, int x, int skip_default, int* within) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr || x < 0) return -1;
  int left = x + data->attr_offset, i = 0;
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next, ++i) {
    if ((col->flags & UI_TCOL_DEFAULT) != 0) {
      if (skip_default != 0) --i;
      continue;
    }
    if (!shown_column(col)) continue;
    if (col->width_pixels > left) {
      if (within != nullptr) *within = left;
      return i;
    }
    left -= col->width_pixels;
  }
  return -1;
}

namespace {

constexpr int kShift = 1 << 24, kCtrl = 1 << 25, kAlt = 1 << 26;

std::vector<int> int_array(DBHandle c, int id) {
  const int n = _ui_attr_count(c, id);
  const auto* v = n > 0 ? static_cast<const int*>(_ui_attr_retrieve_ptr(c, id)) : nullptr;
  return v != nullptr ? std::vector<int>(v, v + n) : std::vector<int>{};
}

void put_array(DBHandle c, int id, const std::vector<int>& v) {
  _ui_attr_modify(c, id, v.data(), static_cast<int>(v.size()));
}

void toggle(std::vector<int>* sel, int c) {
  auto at = std::lower_bound(sel->begin(), sel->end(), c);
  if (at != sel->end() && *at == c)
    sel->erase(at);
  else
    sel->insert(at, c);
}

}  // namespace

int tree_select_column(DBHandle c, int position, int modifiers, int repaint) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return 0;
  bool changed = false;
  if (get(c, UI_TREE_ATTR_FOCUS_COLUMN) != position) {
    put_int(c, UI_TREE_ATTR_FOCUS_COLUMN, position);
    changed = true;
  }
  const bool shift = (modifiers & kShift) != 0;
  if (!shift) {
    put_int(c, UI_sel_anchor_column_Attr, position);
    put_array(c, UI_TREE_ATTR_INIT_SEL_COLUMNS, {});
  }
  std::vector<int> sel = int_array(c, UI_selected_columns_Attr);
  const std::vector<int> before = sel;
  const std::vector<int> only{position};
  if (_ui_tree_header_shown(data) == 0) {
    sel.clear();
  } else {
    switch (get(c, UI_column_selection_policy_Attr)) {
      case 1: sel = sel == only ? std::vector<int>{} : only; break;
      case 2: sel = only; break;
      case 3:
        if ((modifiers & (kShift | kCtrl | kAlt)) == 0) {
          toggle(&sel, position);
          break;
        }
        [[fallthrough]];
      case 4:
        if (shift) {
          std::vector<int> base = int_array(c, UI_TREE_ATTR_INIT_SEL_COLUMNS);
          if (base.empty())
            put_array(c, UI_TREE_ATTR_INIT_SEL_COLUMNS, sel);
          else
            sel = base;
          const int anchor = get(c, UI_sel_anchor_column_Attr);
          const bool adding = std::binary_search(sel.begin(), sel.end(), anchor);
          for (int p = std::min(anchor, position); p <= std::max(anchor, position); ++p) {
            auto at = std::lower_bound(sel.begin(), sel.end(), p);
            const bool present = at != sel.end() && *at == p;
            if (adding && !present) sel.insert(at, p);
            if (!adding && present) sel.erase(at);
          }
        } else if ((modifiers & kCtrl) != 0) {
          toggle(&sel, position);
        } else {
          sel = only;
        }
        break;
      default: break;
    }
  }
  if (sel != before) {
    put_array(c, UI_selected_columns_Attr, sel);
    changed = true;
  }
  if (repaint != 0 && changed) {
    const ui_tree_sysdep* row = _ui_tree_sysdep();
    if (_ui_krn_is_realized(c) == 1 && row != nullptr && row->invalidate_headers != nullptr)
      row->invalidate_headers(data);
    return 0;
  }
  return changed ? 1 : 0;
}
