// The Tree's data record, its per-node records and cells, and the queue of
// rows waiting to be repainted.
#include <cstring>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/uimsg.h"
#include "uitree/tree_data.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"

namespace {

// The template for a cell that nobody has set. _ui_tree_cell_get_attr reads it when a node has no
// cell in the column, and _ui_tree_cell_set_attr copies it before filling in the column. A change
// here therefore alters both what callers read for untouched cells and what new cells start with.
const uiTreeCell kDefaultCell = {nullptr, nullptr, nullptr, nullptr, 1, -1, -1};

// Goes from the record through its node to the graph, so the record must be in use: a freed record
// has a null node. The result is null when the node has no graph.
uiTreeData* data_of(const uiTreeNode* record) {
  uiGraphTop* graph = graph_of(record->node);
  return graph != nullptr ? static_cast<uiTreeData*>(graph->tree_data) : nullptr;
}

// The three strings belong to the cell and go before the array that holds them. The column pointer
// is left alone, because columns belong to the data record's own list. Clearing record->cells
// makes a second call harmless.
void free_cells(uiTreeNode* record) {
  if (record->cells == nullptr) return;
  for (int i = 0, n = xar_count(&record->cells); i < n; ++i) {
    freemem(record->cells[i].label);
    freemem(record->cells[i].link);
    freemem(record->cells[i].help);
  }
  xar_free(&record->cells);
  record->cells = nullptr;
}

// Columns form a ring closed by data->columns, so the header must already be linked to itself when
// this runs. The new column goes in just before the header, at the tail. Fields that are not set
// here, such as title, rely on getmem_null returning zeroed memory.
TreeColumn* make_default_column(uiTreeData* data) {
  auto* column = static_cast<TreeColumn*>(getmem_null(sizeof(TreeColumn)));
  if (column == nullptr) return nullptr;
  // The name is a heap copy because _ui_tree_free_tree_data frees the name of every column in the
  // ring, this one included.
  column->name = btk_strdup("Default");
  if (column->name == nullptr) {
    freemem(column);
    return nullptr;
  }
  column->width_chars = 10;
  column->justification = 2;
  column->foreground = column->background = -1;
  column->popup_menu = column->child_menu = DB_HANDLE_ERROR;
  column->flags = UI_TCOL_DEFAULT | UI_TCOL_RESIZABLE;
  column->prev = data->columns.prev;
  column->next = &data->columns;
  data->columns.prev->next = column;
  data->columns.prev = column;
  ++data->column_count;
  return column;
}

}  // namespace

uiTreeData* _ui_tree_alloc_tree_data() {
  auto* data = static_cast<uiTreeData*>(getmem_null(sizeof(uiTreeData)));
  if (data == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_alloc_tree_data: allocation failed");
    return nullptr;
  }
  // An empty ring is a header that points to itself both ways. This has to come before
  // make_default_column, which writes through data->columns.prev.
  data->columns.next = data->columns.prev = &data->columns;
  data->columns.flags = UI_TCOL_HEADER;
  if (make_default_column(data) == nullptr) {
    freemem(data);
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_alloc_tree_data: allocation failed");
    return nullptr;
  }
  data->vbar_side = 1;
  data->hbar_placement = 4;
  data->sash_percent = 50;
  data->sash_position = -32768;
  data->panes = _ui_tree_pane_steps();
  return data;
}

// Takes the address of the owner's pointer so that it can be set to null once the record is gone.
// A null address is reported as an error, while a null pointer at that address means there is
// nothing to free.
void _ui_tree_free_tree_data(uiTreeData** address) {
  if (address == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_free_tree_data: NULL pointer passed in");
    return;
  }
  uiTreeData* data = *address;
  if (data == nullptr) return;
  if (data->cell_components != nullptr) xar_free(&data->cell_components);
  if (data->type_node_names != nullptr) {
    for (char** name = data->type_node_names; *name != nullptr; ++name) freemem(*name);
    freemem(data->type_node_names);
  }
  for (TreeColumn* c = data->columns.next; c != &data->columns;) {
    // The successor is read before the column is freed, since the loop could not step through
    // freed memory.
    TreeColumn* next = c->next;
    freemem(c->name);
    freemem(c->title);
    freemem(c);
    c = next;
  }
  // Records still in use are reported but do not stop the teardown. The block loop below frees
  // their cells along with the blocks.
  if (data->records_in_use > 0) _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_free_tree_data: uiTreeNode still in use");
  // The cursor is the address of the link that leads to the block, so unlinking works the same for
  // the first block and for later ones. A block of another kind is reported and stepped over,
  // because its contents can't be read as node records.
  for (uiGraphBlock** at = &data->block_list; *at != nullptr;) {
    uiGraphBlock* block = *at;
    if (block->kind != UI_GBLOCK_TREE_NODES) {
      _ui_msg_error(UI_MSG_INTERNAL, "free_tree_node_block: Bad uiTreeNodeBlock type (%d)", block->kind);
      at = &block->next;
      continue;
    }
    auto* records = reinterpret_cast<uiTreeNode*>(block + 1);
    for (int i = 0; i < block->count; ++i) {
      // A non-null node marks a record in use. Records on the free list have none, and
      // _ui_tree_node_tree_free released their cells when they were given back.
      if (records[i].node != nullptr) free_cells(&records[i]);
    }
    *at = block->next;
    --data->blocks;
    data->records_allocated -= block->count;
    freemem(block);
  }
  freemem(data);
  *address = nullptr;
}

// Gets one allocation holding a block header followed directly by its records. Blocks are never
// resized, so a record keeps its address for as long as its block lives, and node->tree_data can
// point straight at it. On failure the free list stays as it was, which the caller has to check.
void _ui_tree_alloc_node_data_block(uiTreeData* data) {
  uiGraphTop* graph = data->graph;
  int count = 50;
  // The first block and the later ones have separate sizes. With node_block_first 100 and
  // node_block_increment 20, the Tree gets 100 records at first and then 20 at a time. Without a
  // graph, or with a size below 1, a block has 50.
  if (graph != nullptr) count = data->blocks == 0 ? graph->node_block_first : graph->node_block_increment;
  if (count < 1) count = 50;
  auto* block = static_cast<uiGraphBlock*>(getmem_null(sizeof(uiGraphBlock) + sizeof(uiTreeNode) * count));
  if (block == nullptr) return;
  block->kind = UI_GBLOCK_TREE_NODES;
  block->sequence = ++data->blocks;
  block->count = count;
  block->size = static_cast<int>(sizeof(uiTreeNode));
  if (data->block_last != nullptr) {
    data->block_last->next = block;
  } else {
    data->block_list = block;
  }
  data->block_last = block;
  auto* records = reinterpret_cast<uiTreeNode*>(block + 1);
  // Chains the records in address order and hangs the old free list on the last one. With 3
  // records and an old head F the list becomes 0, 1, 2, F.
  for (int i = 0; i < count; ++i) records[i].next = i + 1 < count ? &records[i + 1] : data->free;
  data->free = records;
  data->records_allocated += count;
}

// Takes the head of the free list, adding a block when the list is empty. The record is pointed at
// the node here, but node->tree_data is not written, so the caller has to store the result there.
uiTreeNode* _ui_tree_node_tree_alloc(uiTreeData* data, uiGraphNode* node) {
  if (data->free == nullptr) _ui_tree_alloc_node_data_block(data);
  uiTreeNode* record = data->free;
  if (record == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_node_tree_alloc: Allocation failed");
    return nullptr;
  }
  data->free = record->next;
  record->node = node;
  // The next field serves both the free list and the redraw queue, so the free-list link must be
  // gone before the record is put to use.
  record->next = nullptr;
  // The cells' array comes with the first cell: most items never have one,
  // and a large Tree would carry a block per item for nothing.
  record->cells = nullptr;
  record->flags = 0;
  ++data->records_in_use;
  return record;
}

// Gives the node's record back to the free list. The record has to leave the redraw queue first:
// both lists use next, and a queued record pushed on the free list would lead a later flush into
// unused records. The queue walk runs whatever the flag says, and a flag that disagrees with the
// queue is reported.
void _ui_tree_node_tree_free(uiGraphTop* graph, uiGraphNode* node) {
  auto* record = static_cast<uiTreeNode*>(node->tree_data);
  auto* data = static_cast<uiTreeData*>(graph->tree_data);
  if (record == nullptr || data == nullptr) return;
  free_cells(record);
  uiTreeNode** at = &data->redraw;
  while (*at != nullptr && *at != record) at = &(*at)->next;
  if (*at != nullptr) {
    if ((record->flags & UI_TNODE_REDRAW) == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "TreeNode <%s> on redraw queue but not marked for redraw", node->name);
    }
    *at = record->next;
    --data->redraw_count;
  } else if ((record->flags & UI_TNODE_REDRAW) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "TreeNode <%s> marked for redraw but not on redraw queue", node->name);
  }
  // A null node is what tells _ui_tree_free_tree_data that this record is not in use.
  record->node = nullptr;
  record->flags = 0;
  record->next = data->free;
  data->free = record;
  --data->records_in_use;
  node->tree_data = nullptr;
}

// Columns are compared by address, not by name. The result points into the array, so it holds only
// until the array grows or is freed.
uiTreeCell* _ui_tree_find_cell(uiTreeCell* cells, TreeColumn* column) {
  if (cells == nullptr) return nullptr;
  for (int i = 0, n = xar_count(&cells); i < n; ++i) {
    if (cells[i].column == column) return &cells[i];
  }
  return nullptr;
}

// Writes the value through out, whose type must fit the attribute: a string pointer for label,
// help and link, an int for the others. Strings are the cell's own and not copies, so the caller
// must not free them, and they end when that attribute is set again.
int _ui_tree_cell_get_attr(uiTreeData*, uiGraphNode* node, TreeColumn* column, int attribute, void* out) {
  if (out == nullptr) return 0;
  auto* record = static_cast<uiTreeNode*>(node->tree_data);
  const uiTreeCell* cell = record != nullptr ? _ui_tree_find_cell(record->cells, column) : nullptr;
  if (cell == nullptr) cell = &kDefaultCell;
  switch (attribute) {
    case UI_TCELL_LABEL: *static_cast<const WCHAR**>(out) = cell->label; break;
    case UI_TCELL_SENSITIVE: *static_cast<int*>(out) = cell->sensitive; break;
    case UI_TCELL_HELP: *static_cast<const WCHAR**>(out) = cell->help; break;
    case UI_TCELL_FOREGROUND: *static_cast<int*>(out) = cell->foreground; break;
    case UI_TCELL_BACKGROUND: *static_cast<int*>(out) = cell->background; break;
    case UI_TCELL_LINK: *static_cast<const char**>(out) = cell->link; break;
    default: break;
  }
  return 1;
}

// Creates the node's cell in the column on first use, stores the value and asks for a repaint of
// the row. Strings are copied into the cell. Returns 0 when there is no column, no record or no
// room for a new cell.
int _ui_tree_cell_set_attr(uiTreeData* data, uiGraphNode* node, TreeColumn* column, int attribute,
                           const void* value) {
  auto* record = static_cast<uiTreeNode*>(node->tree_data);
  if (column == nullptr || record == nullptr) return 0;
  uiTreeCell* cell = _ui_tree_find_cell(record->cells, column);
  if (cell == nullptr) {
    uiTreeCell fresh = kDefaultCell;
    fresh.column = column;
    if (xar_alloc_or_append(&record->cells, 1, sizeof(uiTreeCell), 1, &fresh) == nullptr) return 0;
    // Appending can move the array, so the cell is looked up again in record->cells and not taken
    // from an older pointer.
    cell = _ui_tree_find_cell(record->cells, column);
  }
  switch (attribute) {
    case UI_TCELL_LABEL: {
      freemem(cell->label);
      const auto* text = static_cast<const WCHAR*>(value);
      cell->label = text != nullptr ? btk_wcsdup(text) : nullptr;
      break;
    }
    // Integer attributes travel in the pointer value itself: the caller casts the number to a
    // pointer, and nothing is dereferenced.
    case UI_TCELL_SENSITIVE: cell->sensitive = static_cast<int>(reinterpret_cast<intptr_t>(value)); break;
    case UI_TCELL_HELP: {
      freemem(cell->help);
      const auto* text = static_cast<const WCHAR*>(value);
      cell->help = text != nullptr ? btk_wcsdup(text) : nullptr;
      return 1;  // help shows on hover, not in the row
    }
    case UI_TCELL_FOREGROUND: cell->foreground = static_cast<int>(reinterpret_cast<intptr_t>(value)); break;
    case UI_TCELL_BACKGROUND: cell->background = static_cast<int>(reinterpret_cast<intptr_t>(value)); break;
    case UI_TCELL_LINK:
      freemem(cell->link);
      cell->link = btk_strdup(static_cast<const char*>(value));
      break;
    default: return 1;
  }
  _ui_tree_row_redraw(data, record);
  return 1;
}

// Pushes the record on the head of the redraw queue. The flag and queue membership go together: a
// record already flagged is left alone, because linking it twice would overwrite its next and lose
// the rest of the queue. Hidden nodes and Trees without an attribute window queue nothing.
void _ui_tree_row_mark_redraw(uiTreeNode* record) {
  if ((record->flags & UI_TNODE_REDRAW) != 0) return;
  uiTreeData* data = data_of(record);
  if (data == nullptr || (data->flags & UI_TREE_ATTR_WINDOW) == 0 ||
      (record->node->flags & UI_GNODE_HIDDEN) != 0) {
    return;
  }
  record->flags |= UI_TNODE_REDRAW;
  record->next = data->redraw;
  data->redraw = record;
  ++data->redraw_count;
}

namespace {

// Tells whether painting has to wait. A missing graph counts as busy, so callers that get past
// this test may use the graph without another null check.
bool graph_busy(const uiGraphTop* graph) {
  return graph == nullptr || graph->hold != 0 || (graph->flags & UI_GRAPH_NO_DRAW) != 0;
}

// Unlinks the record wherever it stands and keeps the count in step; a record that is not queued
// changes nothing. The redraw flag stays set, and the callers clear it themselves.
void take_off_queue(uiTreeData* data, uiTreeNode* record) {
  uiTreeNode** at = &data->redraw;
  while (*at != nullptr && *at != record) at = &(*at)->next;
  if (*at != nullptr) {
    *at = record->next;
    record->next = nullptr;
    --data->redraw_count;
  }
}

// Paints a visible, placed row when it meets the visible part of the window.
void paint_if_shown(uiTreeData* data, uiTreeNode* record) {
  uiGraphTop* graph = data->graph;
  uiGraphNode* node = record->node;
  if ((node->flags & UI_GNODE_VISIBLE) == 0 || node->x == -1 || node->y == -1) return;
  // The corners are inclusive: the last pixels shown are one short of the
  // canvas width and of the window's bottom.
  const int top = graph->scroll_y;
  // With scroll_y 100, window_height 300 and hbar_height 16, bottom is 384, so the rectangle
  // tested covers y 100 to 383.
  const int bottom = top + graph->window_height - graph->hbar_height;
  if (_ui_graph_node_in_rect(graph, node, 0, top, graph->canvas_width - 1, bottom - 1) == 0) return;
  // While the attribute window is painted the row is painted into it now;
  // otherwise the platform is asked to repaint it.
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  if (row == nullptr) return;
  if (data->in_paint != 0) {
    if (row->paint_row != nullptr) row->paint_row(record);
  } else if (row->invalidate_row != nullptr) {
    row->invalidate_row(data, record, 0);
  }
}

}  // namespace

// Paints now or queues for later, depending on whether the graph is busy. When it paints now, a
// pending request is taken off the queue first, so the next flush does not paint the row a second
// time.
void _ui_tree_row_redraw(uiTreeData* data, uiTreeNode* record) {
  if (record == nullptr || data == nullptr || (data->flags & UI_TREE_ATTR_WINDOW) == 0) return;
  if (graph_busy(data->graph)) {
    _ui_tree_row_mark_redraw(record);
    return;
  }
  if ((record->flags & UI_TNODE_REDRAW) != 0) take_off_queue(data, record);
  paint_if_shown(data, record);
  record->flags &= ~UI_TNODE_REDRAW;
}

// Brings a changed alternate colour into effect, or sets UI_TREE_ALTERNATE while the graph is busy
// so that _ui_tree_flush_redraw calls again later. The values -1 and 255 mean that no colour is
// set, and then nothing happens.
void _ui_tree_alternate_color(uiTreeData* data) {
  const uiGraphTop* graph = data->graph;
  if (graph == nullptr || graph->component == DB_HANDLE_ERROR || graph->component == 0) return;
  const int colour = _ui_attr_retrieve_int(graph->component, UI_alternate_color_Attr);
  if (colour == -1 || colour == 255) return;
  if (graph_busy(graph)) {
    data->flags |= UI_TREE_ALTERNATE;
    return;
  }
  data->flags &= ~UI_TREE_ALTERNATE;
  if (graph->visible_cache != nullptr) xar_resize(&data->graph->visible_cache, 0);
  ui_instance_methods* methods = _ui_krn_get_methods(graph->component);
  if (methods != nullptr && methods->refresh_colors != nullptr) methods->refresh_colors(graph->component);
}

// Ends a hold and carries out what was put off during it: the alternate colour, the rows, then the
// attribute window's layout. Callers here raise graph->hold just before, to pair with the release.
// If the graph is still busy after that, all flags and the queue stay for a later flush.
void _ui_tree_flush_redraw(uiTreeData* data) {
  uiGraphTop* graph = data->graph;
  if (graph == nullptr) return;
  _ui_graph_release_hold(graph);
  if (graph_busy(graph)) return;
  if ((data->flags & UI_TREE_ALTERNATE) != 0) _ui_tree_alternate_color(data);
  if ((data->flags & UI_TREE_ATTR_WINDOW) != 0) {
    if ((data->flags & UI_TREE_REDRAW_ALL) != 0) {
      _ui_tree_redraw_all_rows(data);
      // Entries still queued after the full redraw are dropped without painting. Link, flag and
      // count are updated together for each record, so a later mark can queue it again.
      while (data->redraw != nullptr) {
        uiTreeNode* record = data->redraw;
        data->redraw = record->next;
        record->next = nullptr;
        record->flags &= ~UI_TNODE_REDRAW;
        --data->redraw_count;
      }
      if ((data->flags & UI_TREE_ATTR_RELAYOUT) == 0 && data->repaint_window != nullptr) data->repaint_window(data);
      data->flags &= ~UI_TREE_REDRAW_ALL;
    } else {
      // The busy test is repeated before each row because painting can lead to a new hold. Rows
      // not reached stay queued for the next flush.
      while (data->redraw != nullptr && !graph_busy(graph)) {
        uiTreeNode* record = data->redraw;
        data->redraw = record->next;
        record->next = nullptr;
        // The flag is cleared before painting, so a request made while the row is being painted
        // queues it again and is not lost.
        record->flags &= ~UI_TNODE_REDRAW;
        --data->redraw_count;
        paint_if_shown(data, record);
      }
    }
  }
  if ((data->flags & UI_TREE_ATTR_RELAYOUT) != 0) {
    // Cleared before the callback, so that a relayout requested from inside it stays pending for
    // the next flush.
    data->flags &= ~UI_TREE_ATTR_RELAYOUT;
    if (data->panes != nullptr && data->panes->relayout_attr != nullptr) data->panes->relayout_attr(data);
  }
}

void _ui_tree_redraw_all_rows(uiTreeData* data) {
  uiGraphTop* graph = data->graph;
  if (graph == nullptr) return;
  if (graph_busy(graph)) {
    data->flags |= UI_TREE_REDRAW_ALL;
    return;
  }
  // Walks the ring of all nodes. A node that is not visible loses its pending request, since there
  // is no row to paint for it.
  for (uiGraphNode* node = graph->all.next; node != &graph->all; node = node->next) {
    auto* record = static_cast<uiTreeNode*>(node->tree_data);
    if (record == nullptr) continue;
    if ((node->flags & UI_GNODE_VISIBLE) != 0) {
      _ui_tree_row_redraw(data, record);
    } else {
      if ((record->flags & UI_TNODE_REDRAW) != 0) take_off_queue(data, record);
      record->flags &= ~UI_TNODE_REDRAW;
    }
  }
}

void _ui_tree_redraw_selected_rows(uiTreeData* data) {
  uiGraphTop* graph = data->graph;
  if (graph == nullptr) return;
  // With the hold raised, each _ui_tree_row_redraw below only queues its row. The flush at the end
  // drops the hold and paints them together.
  ++graph->hold;
  for (uiGraphNode* node = graph->selected_head; node != nullptr; node = node->select_next) {
    _ui_tree_row_redraw(data, static_cast<uiTreeNode*>(node->tree_data));
  }
  _ui_tree_flush_redraw(data);
}

// A row spans the attribute window's width: only the rectangle's y decides.
void _ui_tree_redraw_rows_in_range(uiTreeData* data, int, int y0, int, int y1) {
  uiGraphTop* graph = data->graph;
  if (graph == nullptr) return;
  // Makes paint_if_shown paint the rows directly. Invalidating them here would only ask for
  // another paint from within the current one.
  data->in_paint = 1;
  ++graph->hold;
  uiGraphNode* first = graph->first_node != nullptr ? graph->first_node(graph) : nullptr;
  uiGraphNode* last = graph->last_node != nullptr ? graph->last_node(graph) : nullptr;
  uiGraphNode* from = first != nullptr ? _ui_graph_prev_visible_node(first) : nullptr;
  if (from == nullptr) from = first;
  // Up to the second visible node after the last shown one.
  uiGraphNode* to = last != nullptr ? _ui_graph_next_visible_node(last) : nullptr;
  if (to != nullptr && _ui_graph_next_visible_node(to) != nullptr) to = _ui_graph_next_visible_node(to);
  if (to == nullptr) to = last;
  // Bounds the walk by the number of nodes, so a loop among the visible nodes cannot keep it
  // going.
  int steps = graph->nodes_in_use + 1;
  for (uiGraphNode* n = from; n != nullptr && steps-- > 0; n = _ui_graph_next_visible_node(n)) {
    // Visible nodes follow each other downwards, so the first one that starts below y1 ends the
    // walk.
    if (n->y > y1) break;
    auto* record = static_cast<uiTreeNode*>(n->tree_data);
    // A row that is already flagged is on the queue, and the flush below paints it anyway; pushing
    // it again would break the queue.
    const bool skip = n->y + n->height < y0 || record == nullptr || (record->flags & UI_TNODE_REDRAW) != 0 ||
                      (n->flags & UI_GNODE_HIDDEN) != 0;
    if (!skip && (data->flags & UI_TREE_ATTR_WINDOW) != 0) {
      record->flags |= UI_TNODE_REDRAW;
      record->next = data->redraw;
      data->redraw = record;
      ++data->redraw_count;
    }
    if (n == to) break;
  }
  _ui_tree_flush_redraw(data);
  data->in_paint = 0;
}

// Compares addresses first, which settles it without string comparisons when the caller passes a
// column's own name pointer. The second pass compares the text and takes the first match in column
// order.
TreeColumn* _ui_tree_col_find(uiTreeData* data, const char* name) {
  if (name == nullptr) return nullptr;
  for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
    if (c->name == name) return c;
  }
  for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
    if (std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

// Gives the widest label among the children of the node's first parent, so siblings share one
// indent for their own children. Labels of 40, 75 and 60 give 75 for each of the three. A node
// without a parent uses its own label.
int _ui_tree_sibling_label_width(uiGraphTop*, uiGraphNode* node) {
  uiGraphNode* parent = graph_first_parent(node);
  if (parent == nullptr) return node->label_width;
  int widest = 0;
  for (uiGraphLink* e = graph_queue_next(parent, &parent->links); e != nullptr && !graph_is_header(e);
       e = graph_queue_next(parent, e)) {
    if (e->parent == parent && e->child != nullptr && e->child->label_width > widest) widest = e->child->label_width;
  }
  return widest;
}

// Assigns new_x and new_y to the expanded part of a subtree in display order, and leaves y below
// the last row. With x0 0, y 0, child_indent 16, heights of 20 and row_spacing 2, the top goes to
// 0,0, its first child to 16,22 and the next row to y 44.
void _ui_tree_place_subtree(uiTreeData* data, uiGraphNode* top, int x0, int* y) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr || top == nullptr || y == nullptr) return;
  struct Place {
    uiGraphNode* node;
    int x;
  };
  // The walk keeps its own stack; a budget ends it on cycles.
  std::vector<Place> stack{{top, x0}};
  long budget = static_cast<long>(graph->nodes_in_use) + graph->links_in_use + 1;
  std::vector<uiGraphNode*> children;
  while (!stack.empty() && budget-- > 0) {
    const Place at = stack.back();
    stack.pop_back();
    uiGraphNode* node = at.node;
    if ((node->flags & UI_GNODE_VISIBLE) == 0) continue;
    const bool hidden = (node->flags & UI_GNODE_HIDDEN) != 0;
    // Compares the current place with the coming one, so nodes that stay put cause no repainting.
    // A node that moves also needs the drawn links into it erased at their old place.
    if ((node->x != at.x || node->y != *y) && !hidden) {
      _ui_graph_queue_node(graph, node);
      for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
           e = graph_queue_next(node, e)) {
        if (e->child != node || e->parent == node || (e->flags & UI_GLINK_DRAWN) == 0) continue;
        _ui_graph_erase_link(graph, e);
        _ui_graph_queue_link_redraw(e);
      }
      // The next sibling's connector passes this node.
      uiGraphNode* next = _ui_graph_next_sibling(node);
      uiGraphLink* next_link = next != nullptr && next != node ? _ui_graph_first_parent_link(next) : nullptr;
      if (next_link != nullptr) _ui_graph_queue_link_redraw(next_link);
    }
    node->new_x = at.x;
    node->new_y = *y;
    // The height must be known before y moves on, because it decides where the next row starts.
    if (node->height == -1 || (node->flags & UI_GNODE_SIZE_CHANGED) != 0) {
      node->height = _ui_graph_measure_node(graph, node);
    }
    int x = at.x;
    // A hidden node takes no row, so y stays where it is. Its children are indented only when the
    // graph has an indicator_at.
    if (!hidden) {
      x += data->child_indent >= 0 ? data->child_indent
                                   : _ui_tree_sibling_label_width(graph, node) + data->extra_indent;
      *y += node->height + data->row_spacing;
    } else if (graph->indicator_at != nullptr) {
      x += data->child_indent;
    }
    if ((node->flags & UI_GNODE_EXPANDED) == 0 || node->children == 0) continue;
    children.clear();
    for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
         e = graph_queue_next(node, e)) {
      if (e->parent == node && e->child != nullptr && e->child != node) children.push_back(e->child);
    }
    // Pushed last to first, so that the first child is popped next and its whole subtree is placed
    // before its sibling.
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back({*it, x});
  }
}
