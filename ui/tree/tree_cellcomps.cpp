// The Tree's cell components: children of the Tree shown in an item's row
// or in a cell of the attribute window. The records live in the tree data;
// a record never outlives the item or column it is bound to.
#include <cstdint>
#include <cstring>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/child_resize.h"
#include "uiplatform/services.h"
#include "uiplatform/vwin.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_select.h"

namespace tree_cellcomps {

// Keeps an array of records in the tree data, each joining a child component to a node and, for a
// cell, a column. A record starts unbound, is filled by _ui_tree_cell_component_bind, and is
// emptied when its node or column goes. The calls that take names look them up and end in that
// bind, which moves the child under the right pane and has the panes place it. Placing works out a
// rectangle from the scroll offsets and resizes the child, or parks it above the view when its row
// or cell is not showing. A pointer into the array may go stale once the array changes or a
// child's code runs, so records are looked up again or copied.
constexpr int kGrowth = 3;

uiTreeCellComponent* records(uiTreeData* data, int* count) {
  *count = data->cell_components != nullptr ? xar_count(&data->cell_components) : 0;
  return static_cast<uiTreeCellComponent*>(data->cell_components);
}

// The newest record of a child, null when it has none.
uiTreeCellComponent* newest(uiTreeData* data, DBHandle child) {
  // Searching from the end makes the latest record win when a child was added more than once.
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = n - 1; i >= 0; --i)
    if (r[i].component == child) return &r[i];
  return nullptr;
}

void put_int(DBHandle c, int id, int value) {
  _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}

bool named(const char* name) { return name != nullptr && *name != 0; }

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// The window or view that shows a child, null while it has none.
void* shown_by(DBHandle child) {
  auto* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(child, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// The window or view a child's window or view lies in.
void* holder_of(const uiTreeWinData* win, void* window) {
  // The platform window is either a view object or a window handle, and win->views tells which, so
  // the pointer must not be cast before this test.
  if (win->views) return static_cast<ui_view_t*>(window)->base.parent;
  const auto w = static_cast<HWND>(window);
  // A window with a virtual window record has its parent asked from that record; only the others
  // go to GetParent.
  return _uint_vwin_record(w) != nullptr ? _uint_vwin_get_parent(w) : GetParent(w);
}

// A realized child shows in the area of its binding: a cell's in the
// attribute window, a row's in the node pane, so that it scrolls and is
// cut with them. Its parent gives it the Tree's container first.
void move_into_area(DBHandle c, DBHandle child, bool cell) {
  uiTreeWinData* win = tree_win_of(c);
  void* window = shown_by(child);
  // A child that has no window yet is left alone. Placement calls this again after resizing, when
  // the window may have been made.
  if (win == nullptr || window == nullptr || _ui_krn_is_realized(child) != 1) return;
  void* area = cell ? win->attr_window : win->body;
  // The parent is compared first, so that placing at every scroll does not reparent a child
  // already in the right area.
  if (area != nullptr && holder_of(win, window) != area) _ui_window_reparent(window, area);
}

// Half of a length, rounded away from zero.
int half_away(int n) { return n >= 0 ? (n + 1) / 2 : -((1 - n) / 2); }

// Where a cell's column starts in the attribute window and its width, when
// it shows there.
bool cell_span(DBHandle c, uiTreeData* data, const TreeColumn* column, int* x, int* width) {
  // With the grid on, one pixel of each column's width is left out of the cell.
  const int grid = get(c, UI_show_grid_Attr) != 0 ? 1 : 0;
  // The vertical scroll bar's width is taken off, so a column starting beneath it counts as not
  // showing.
  const int limit = data->attr_width - data->graph->attr_vbar_width;
  // Scrolling moves the first column left of the window. With an offset of 30 and two columns 50
  // wide, the first starts at -30 and the second at 20.
  int at = -data->attr_offset;
  for (TreeColumn* col = data->columns.next; col != &data->columns && at < limit; col = col->next) {
    if ((col->flags & (UI_TCOL_DEFAULT | UI_TCOL_VISIBLE)) != UI_TCOL_VISIBLE) continue;
    const int w = _ui_tree_col_width(col) - grid;
    if (col == column) {
      // A column wholly to the left is not showing: one at -60 and 50 wide ends at -10. One cut by
      // the edge still counts, and its x is negative.
      if (at + w <= 0) return false;
      *x = at;
      *width = w;
      return true;
    }
    at += w;
  }
  return false;
}

}  // namespace tree_cellcomps

using namespace tree_cellcomps;

// Returns the index of the new record, so 0 is a success and only a negative result is a failure.
int tree_add_cell_component(DBHandle c, DBHandle child) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  // The array is made when the first child is added; until then records gives null and a count of
  // 0.
  if (data->cell_components == nullptr) data->cell_components = xar_alloc(0, sizeof(uiTreeCellComponent), kGrowth);
  if (data->cell_components == nullptr) return -1;
  const int before = xar_count(&data->cell_components);
  // The record begins with no node and no column, which placement treats as not showing.
  const uiTreeCellComponent fresh{child, nullptr, nullptr};
  if (xar_append(&data->cell_components, 1, &fresh) == nullptr) return -1;
  // The Tree alone places it: its first placement always changes it.
  put_int(child, UI_x_Attr, -32768);
  put_int(child, UI_y_Attr, -32768);
  put_int(child, UI_width_Attr, -1);
  put_int(child, UI_height_Attr, -1);
  return before;
}

// Only the record is dropped here; the child's attributes and window are left as they are. A child
// with no record gives -1.
int tree_remove_cell_component(DBHandle c, DBHandle child) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = 0; i < n; ++i) {
    if (r[i].component != child) continue;
    xar_remove(&data->cell_components, i, 1);
    return 0;
  }
  return -1;
}

// Looking a child up also adds a record when there is none. Success with a null item therefore
// means the child is known but not bound.
int _ui_tree_cell_component_lookup(DBHandle c, DBHandle child, uiGraphNode** item, TreeColumn** column) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  uiTreeCellComponent* r = newest(data, child);
  if (r == nullptr) {
    if (tree_add_cell_component(c, child) < 0) return -1;
    // The record is searched for again, because appending may have moved the array.
    r = newest(data, child);
  }
  if (item != nullptr) *item = r != nullptr ? r->item : nullptr;
  if (column != nullptr) *column = r != nullptr ? r->column : nullptr;
  return 0;
}

DBHandle _ui_tree_cell_component_of(DBHandle c, const char* item, const char* column) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr || item == nullptr) return DB_HANDLE_ERROR;
  uiGraphNode* node = _ui_graph_find_node(data->graph, item);
  // A null or empty column name asks for the row's own component, which is held with a null
  // column. A name that matches no column is an error and does not fall back to the row.
  TreeColumn* col = named(column) ? _ui_tree_col_find(data, column) : nullptr;
  if (node == nullptr || (named(column) && col == nullptr)) return DB_HANDLE_ERROR;
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  // The latest record for the same row or cell is the one returned.
  for (int i = n - 1; i >= 0; --i)
    if (r[i].item == node && r[i].column == col) return r[i].component;
  return DB_HANDLE_ERROR;
}

int _ui_tree_cell_component_bind(DBHandle c, DBHandle child, uiGraphNode* item, TreeColumn* column) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  uiTreeCellComponent* r = newest(data, child);
  if (r == nullptr) {
    if (tree_add_cell_component(c, child) < 0) return -1;
    r = newest(data, child);
    if (r == nullptr) return -1;
  }
  // Nothing is done when the child is already placed with this same binding. Placement sets
  // UI_resized_Attr to 0 for a child waiting above the view, so binding that one again goes on.
  if (_ui_attr_retrieve_int(child, UI_resized_Attr) != 0 && r->item == item && r->column == column) return 0;
  // A null item detaches the child. It stays in its present area, and the next placement parks it
  // above the view.
  r->item = item;
  r->column = column;
  if (item != nullptr) move_into_area(c, child, column != nullptr);
  // Until the Tree has its dependent data and the panes offer the call, only the binding is kept;
  // a later placing pass uses it.
  if (_ui_attr_retrieve_ptr(c, UI_TREE_ATTR_DEPENDENT) != nullptr && data->panes != nullptr &&
      data->panes->place_cell_components != nullptr)
    data->panes->place_cell_components(data);
  return 0;
}

void tree_cell_components_forget(uiTreeData* data, const uiGraphNode* item, const TreeColumn* column) {
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = 0; i < n; ++i) {
    // The null tests matter: without them, a call for a column only would also match row bindings,
    // whose column is null.
    if ((item != nullptr && r[i].item == item) || (column != nullptr && r[i].column == column)) {
      // Both fields are cleared even if only one matched, since a cell without its column or its
      // node has no place. The child itself is not moved here.
      r[i].item = nullptr;
      r[i].column = nullptr;
    }
  }
}

// Gives null both when the row or cell shows nothing and when the node or column does not exist.
const char* tree_cell_component_name(DBHandle c, const char* item, const char* column) {
  const DBHandle child = _ui_tree_cell_component_of(c, item, column);
  return child != DB_HANDLE_ERROR ? _ui_krn_component_name(child) : nullptr;
}

int tree_attach_component(DBHandle c, uiTreeData* data, const char* item, const char* column, const char* name) {
  uiGraphNode* node = item != nullptr ? _ui_graph_find_node(data->graph, item) : nullptr;
  TreeColumn* col = named(column) ? _ui_tree_col_find(data, column) : nullptr;
  // The node and any named column must exist even for a detach, so an unknown one gives -1 before
  // the component's name is looked at.
  if (node == nullptr || (named(column) && col == nullptr)) return -1;
  if (!named(name)) {
    // An empty name detaches what the row or cell shows.
    const DBHandle shown = _ui_tree_cell_component_of(c, item, column);
    // Detaching from a row or cell that shows nothing is a success.
    return shown != DB_HANDLE_ERROR ? _ui_tree_cell_component_bind(c, shown, nullptr, nullptr) : 0;
  }
  // The child is looked up among the Tree's own children, so a component elsewhere cannot be
  // attached by name.
  const DBHandle child = db_subkey_by_name(c, name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find child <%s> whilst modifying component: %s", name, path(c));
    return -1;
  }
  return _ui_tree_cell_component_bind(c, child, node, col);
}

int TreeSetNodeDisplayComponent(DBHandle c, const char* const** names) {
  static const char* const fn = "TreeSetNodeDisplayComponent";
  // The names come in threes: node, child, column. The caller's pointer is moved past all three
  // before any test, so it stands at the next group even when this one fails.
  const char* node_name = (*names)[0];
  const char* child_name = (*names)[1];
  const char* column_name = (*names)[2];
  *names += 3;
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  if (!named(node_name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No node name given for Tree <%s>", fn, path(c));
    return -1;
  }
  uiGraphNode* node = _ui_graph_find_node(data->graph, node_name);
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Node <%s> does not exist in Tree <%s>", fn, node_name, path(c));
    return -1;
  }
  if (!named(child_name)) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No component name given for Tree <%s>", fn, path(c));
    return -1;
  }
  const DBHandle child = db_subkey_by_name(c, child_name);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Component <%s> does not exist in Tree <%s>", fn, child_name, path(c));
    return -1;
  }
  // A null column binds the child to the row itself; an empty column name leaves it so.
  TreeColumn* column = nullptr;
  if (named(column_name)) {
    // A cell needs the attribute window, so a column name given without one is refused before the
    // column is looked up.
    if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Tree <%s> has no attribute window", fn, path(c));
      return -1;
    }
    column = _ui_tree_col_find(data, column_name);
    if (column == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s: Column <%s> does not exist in Tree <%s>", fn, column_name, path(c));
      return -1;
    }
  }
  return _ui_tree_cell_component_bind(c, child, node, column);
}

int tree_place_cell_component(uiTreeData* data, const uiTreeCellComponent* record) {
  const DBHandle child = record->component;
  uiGraphTop* graph = data->graph;
  const DBHandle c = graph->component;
  // Children of a private class are left where they are, and this counts as success.
  if (_ui_krn_is_private_class(child) == 1) return 0;
  const int child_width = get(child, UI_width_Attr), child_height = get(child, UI_height_Attr);
  const uiGraphNode* item = record->item;
  bool shown = false;
  int x = 0, y = 0, width = child_width;
  if (item != nullptr && (item->flags & UI_GNODE_VISIBLE) != 0) {
    const int row_y = item->y - graph->scroll_y, row_height = item->height;
    // The child is centred on the row, with halves rounded away from zero. In a row of 20, a child
    // 15 high sits 3 below the row's top, and one 25 high starts 3 above it.
    y = row_y + half_away(row_height - child_height);
    // The child must overlap the view by at least a pixel, the horizontal scroll bar's height left
    // out. One with y -15 and height 15 ends at 0 and does not count.
    const bool meets = y < graph->window_height - graph->hbar_height && y + child_height > 0;
    if (meets && record->column == nullptr) {
      x = item->x - graph->scroll_x;
      // Past the node's image when its type shows one.
      if (item->spare != 0 && graph->symbol_width > 0 && item->type != nullptr &&
          named(item->type->expanded_image) && named(item->type->collapsed_image))
        x += graph->symbol_width + 1;
      const int right = item->x - graph->scroll_x + item->width;
      // A child attached on both sides is stretched to the row's right end but not shrunk to it.
      // At x 30 with width 50 and a right end of 120 it becomes 90 wide.
      if (x + width < right && get(child, UI_attach_left_Attr) != 0 && get(child, UI_attach_right_Attr) != 0)
        width = right - x;
      const RECT wanted{x, y, x + width, y + child_height};
      _ui_child_can_be_resized(c, nullptr, child, &wanted);
      shown = true;
    } else if (meets) {
      int cell_width = 0;
      // The rows overlap, but the column may be hidden or scrolled away; then shown stays false
      // and the child is parked.
      if (cell_span(c, data, record->column, &x, &cell_width)) {
        RECT cell{x, row_y, x + cell_width, row_y + row_height};
        if (child_height > row_height) {
          _ui_msg_info(UI_MSG_APPLICATION, "Child %s is too large (%dx%d) for cell (%dx%d) of Tree %s",
                        _ui_krn_component_name(child), cell_width, child_height, cell_width, row_height,
                        _ui_krn_component_name(c));
          // A child taller than the row is reported but still shown: the cell's rectangle is
          // widened to the child's height, so the resize check below measures it against that.
          cell = RECT{x, y, x + cell_width, y + child_height};
        }
        // A cell's child takes the column's width whatever its own was, while its height is kept.
        width = cell_width;
        const RECT wanted{x, y, x + width, y + child_height};
        _ui_child_can_be_resized(c, &cell, child, &wanted);
        shown = true;
      }
    }
  }
  if (!shown) {
    // Just above the view, and placed again when it shows.
    x = 0;
    // With y at minus its height the child's lower edge is at 0, just out of view.
    y = -child_height;
    width = child_width;
  }
  // A child may make its window at its first size.
  const int result = _ui_krn_resize(child, x, y, width, child_height) == 0 ? 0 : -1;
  // One waiting above the view counts as not placed, so that binding it
  // again places it.
  if (!shown) put_int(child, UI_resized_Attr, 0);
  // The move comes after the resize, since the child may have had no window to move before it.
  if (item != nullptr) move_into_area(c, child, record->column != nullptr);
  return result;
}

void _ui_tree_place_cell_components(uiTreeData* data) {
  if (data == nullptr || data->graph == nullptr || data->cell_components == nullptr) return;
  const DBHandle c = data->graph->component;
  // Without the dependent data there is nothing to place in yet.
  if (_ui_attr_retrieve_ptr(c, UI_TREE_ATTR_DEPENDENT) == nullptr) return;
  int n = 0;
  records(data, &n);
  // The count is taken once, so children added while placing are not reached in this pass. If the
  // array has become shorter, the test below ends the loop.
  for (int i = 0; i < n; ++i) {
    // Placing may run the child's own code: the array is read afresh.
    int now = 0;
    uiTreeCellComponent* r = records(data, &now);
    if (i >= now) break;
    // A copy is passed on, because the array may move while the child is being placed.
    const uiTreeCellComponent record = r[i];
    tree_place_cell_component(data, &record);
  }
}

int tree_child_resize(DBHandle c, DBHandle child, const int* size) {
  // The new size must be stored before placing, since tree_place_cell_component reads width and
  // height from the child. Its position is not the child's to choose: placement works that out
  // from the row or cell.
  put_int(child, UI_x_Attr, -1);
  put_int(child, UI_y_Attr, -1);
  put_int(child, UI_width_Attr, size[0]);
  put_int(child, UI_height_Attr, size[1]);
  uiTreeData* data = _ui_tree_data_of(c);
  // When placing is not possible yet the call still succeeds, and the stored size is used by a
  // later placement.
  if (data == nullptr || data->cell_components == nullptr || _ui_attr_retrieve_ptr(c, UI_TREE_ATTR_DEPENDENT) == nullptr)
    return 0;
  int n = 0;
  uiTreeCellComponent* r = records(data, &n);
  for (int i = 0; i < n; ++i) {
    if (r[i].component != child) continue;
    // Copied for the same reason as in the placing loop: resizing may run code that changes the
    // array.
    const uiTreeCellComponent record = r[i];
    return tree_place_cell_component(data, &record);
  }
  return 0;
}
