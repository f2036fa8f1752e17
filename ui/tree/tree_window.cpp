// A Tree on screen, the same for windows and views: the record of its
// areas, the graph's and the Tree's platform rows over them, realization
// (on demand, when a size or a nursery is first asked for), the geometry
// of the areas, scrolling by copying pixels or by repainting, and the
// class methods that reach them.
#include <algorithm>
#include <cstdint>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "tree_window_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/vwin.h"
#include "uitree/tree_class.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"
#include "uitree/tree_window.h"

namespace {

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
// A handle can outlive its component, so a value that is neither zero nor the error handle must
// still pass the key check.
bool alive(DBHandle c) { return c != 0 && c != DB_HANDLE_ERROR && db_key_is_valid(c) != 0; }

// _ClassParts: the container as the main area and as the nursery of the
// Tree's scroll bars.
void set_parts(DBHandle c, void* container) {
  void* old = _ui_attr_retrieve_ptr(c, UI_class_parts_Attr);
  void* parts = nullptr;
  if (container != nullptr) {
    // Three slots, all the same container: container_of reads slot 0, and nursery() reads slot 2
    // of whichever component holds the Tree.
    auto** p = static_cast<void**>(getmem(3 * sizeof(void*)));
    p[0] = p[1] = p[2] = container;
    parts = p;
  }
  _ui_attr_modify_value(c, UI_class_parts_Attr, parts);
  // The old array is freed only once the attribute no longer points at it. Reading the attribute
  // back covers a change that did not take effect, which would otherwise leave it pointing at
  // freed memory.
  if (old != nullptr && old != parts && old != _ui_attr_retrieve_ptr(c, UI_class_parts_Attr)) freemem(old);
}

void* container_of(DBHandle c) {
  auto* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(c, UI_class_parts_Attr));
  return parts != nullptr ? parts[0] : nullptr;
}

// The nursery the Tree's parent gives it.
void* nursery(DBHandle c, bool views) {
  // The parent names the component whose nursery takes the Tree, and slot 2 of that component's
  // parts is the native parent. Without one, a windowed Tree falls back to the application window,
  // while a view has no such fallback and make_record then fails.
  const DBHandle parent = _ui_krn_get_parent(c);
  DBHandle n = DB_HANDLE_ERROR;
  if (_ui_krn_get_nursery(parent, c, &n) == 0 && n != DB_HANDLE_ERROR && n != 0) {
    auto* const* parts = static_cast<void* const*>(_ui_attr_retrieve_ptr(n, UI_class_parts_Attr));
    if (parts != nullptr && parts[2] != nullptr) return parts[2];
  }
  return views ? nullptr : static_cast<void*>(_uint_get_app_window());
}

bool windowless() { return _ui_sysdep_index() == 4; }

// Makes the record and its container and body; the container, null when
// they cannot be made. A Tree without a graph gets a container alone.
uiTreeWinData* make_record(DBHandle c, uiGraphTop* graph) {
  auto* win = static_cast<uiTreeWinData*>(getmem_null(sizeof(uiTreeWinData)));
  if (win == nullptr) return nullptr;
  *win = uiTreeWinData{};
  win->component = c;
  win->graph = graph;
  win->data = graph != nullptr ? static_cast<uiTreeData*>(graph->tree_data) : nullptr;
  win->views = windowless();
  // The colors are read before any area exists that could be painted with them.
  if (graph != nullptr) tree_read_colors(win);
  const TreeAreaOps& ops = tree_areas(win);
  void* parent = nursery(c, win->views);
  win->container = parent != nullptr ? ops.make(win, parent, TreeArea::container) : nullptr;
  // The record is not yet reachable from the component here, so freeing it is the whole cleanup.
  if (win->container == nullptr) {
    freemem(win);
    return nullptr;
  }
  if (graph != nullptr) {
    win->body = ops.make(win, win->container, TreeArea::body);
    // A failure now must undo the container as well, since it already exists and nothing else
    // refers to it.
    if (win->body == nullptr) {
      ops.destroy(win->container);
      freemem(win);
      return nullptr;
    }
    // The body is shown inside a container that this function leaves as it was made; set_geometry
    // and attribute_changed show the container according to the component's visibility.
    ops.show(win->body, true);
  }
  // The parts are published only when both areas exist. tree_win_of finds the record through them,
  // so no lookup can meet a half-built one.
  set_parts(c, win->container);
  // Where the children shown in rows live.
  _ui_attr_modify_value(c, UI_TREE_ATTR_DEPENDENT, win->body);
  ops.update_cursor(win);
  return win;
}

void free_record(uiTreeWinData* win) {
  if (win == nullptr) return;
  const TreeAreaOps& ops = tree_areas(win);
  const DBHandle c = win->component;
  // The component is marked gone before any area is destroyed, so an event raised by the
  // destruction finds no live record in the view handlers. The copy in c serves the cleanup below.
  win->component = DB_HANDLE_ERROR;
  // The container goes last because the other areas are inside it. The loop walks the addresses of
  // the fields so that each one is cleared right after its area is destroyed.
  for (void** area : {&win->attr_window, &win->attr_header, &win->body_header, &win->body, &win->container}) {
    if (*area != nullptr) ops.destroy(*area);
    *area = nullptr;
  }
  // When the component itself has already gone, its attributes can no longer be touched and only
  // the record is freed.
  if (alive(c)) {
    set_parts(c, nullptr);
    _ui_attr_modify_value(c, UI_TREE_ATTR_DEPENDENT, nullptr);
  }
  freemem(win);
}

// ---- The graph's row ---------------------------------------------------------------------

int graph_create(DBHandle c, void* /*parent*/, void** native) {
  uiTreeData* data = _ui_tree_data_of(c);
  // Without Tree data the graph is null, and the record then has a container but no body; the
  // drawing functions below test for the missing body.
  uiTreeWinData* win = make_record(c, data != nullptr ? data->graph : nullptr);
  if (win == nullptr) return -1;
  *native = win->container;
  return 0;
}

void graph_destroy(DBHandle c) { free_record(tree_win_of(c)); }

// Draws through the body's paint context, or a context of its own.
template <class Draw>
int with_body_gc(uiTreeWinData* win, Draw draw) {
  // Returns what the drawing returns, or 1 when there is no body or no context can be opened.
  // During a paint the drawing must go through body_gc to become part of that paint; outside one,
  // a context is opened and closed around the call.
  if (win == nullptr || win->body == nullptr) return 1;
  if (win->body_gc != nullptr) return draw(win->body_gc);
  const TreeAreaOps& ops = tree_areas(win);
  ui_gc_t gc{};
  if (ops.open_gc(win->body, &gc) != 0) return 1;
  const int result = draw(&gc);
  ops.close_gc(win->body, &gc);
  return result;
}

int graph_draw_link(uiGraphTop* graph, uiGraphLink*, const int* points, int count) {
  uiTreeWinData* win = tree_win_of_graph(graph);
  return with_body_gc(win, [&](ui_gc_t* gc) {
    tree_draw_link_line(win, gc, points, count);
    return 1;
  });
}

int graph_draw_node(uiGraphTop* graph, uiGraphNode* node) {
  uiTreeWinData* win = tree_win_of_graph(graph);
  return with_body_gc(win, [&](ui_gc_t* gc) { return tree_draw_row(win, gc, 1, node); });
}

// Nothing is drawn here: each segment's bounding box is marked for repainting. The points are x
// and y pairs, so three points make two segments and a single point makes none. The 1 added covers
// both end pixels: (10, 5) to (10, 25) gives a box 1 wide and 21 high.
int graph_erase_link(uiGraphTop* graph, uiGraphLink*, const int* points, int count) {
  uiTreeWinData* win = tree_win_of_graph(graph);
  if (win == nullptr || win->body == nullptr) return 1;
  for (int i = 0; i + 1 < count; ++i) {
    const int x0 = std::min(points[2 * i], points[2 * i + 2]), x1 = std::max(points[2 * i], points[2 * i + 2]);
    const int y0 = std::min(points[2 * i + 1], points[2 * i + 3]), y1 = std::max(points[2 * i + 1], points[2 * i + 3]);
    const ui_rect_t r{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    tree_areas(win).invalidate(win->body, &r);
  }
  return 1;
}

int graph_erase_node(uiGraphTop* graph, uiGraphNode* node) {
  uiTreeWinData* win = tree_win_of_graph(graph);
  if (win == nullptr || win->body == nullptr) return 1;
  const TreeAreaOps& ops = tree_areas(win);
  const DBHandle c = win->component;
  const int y = node->y - graph->scroll_y;
  // A row drawn across its full width, one marked as changed, or any row with a grid has pixels
  // outside the label, so only erasing the whole width will do.
  const bool full = (node->flags & (UI_GNODE_FULL_ROW | UI_GNODE_ROW_CHANGED)) != 0 || get(c, UI_show_grid_Attr) != 0;
  if (!full) {
    int left = node->x - graph->scroll_x;
    int bx = -1, by = -1, bw = -1, bh = -1;
    // The expand box lies beside the node, so the left edge moves out to include it. Values still
    // at -1 mean that the node has no box and the edge stays.
    if (graph->expand_box != nullptr) {
      _ui_tree_expand_box_rect(graph, node, &bx, &by, &bw, &bh);
      if (bx != -1 || bw != -1) left = std::min(left, bx);
    }
    // The label box grows by the style's margins, its drop mark by a pixel
    // more: both may reach past the node's measured width.
    const ui_rect_t box = tree_label_box(win, node);
    // Takes the farther of the two right edges. A node at 40 with width 60 reaches 101; a label
    // box at 38 with width 66 reaches 105, so the erased part ends at 105. The label box is
    // already in window coordinates, which is why scroll_x is taken off the node alone.
    const int right = std::max(node->x - graph->scroll_x + node->width + 1, box.x + box.width + 1);
    const ui_rect_t r{left, y, right - left, node->height};
    ops.invalidate(win->body, &r);
    // The color strip belongs to the content's left edge and scrolls with it, so it starts at
    // minus scroll_x and may lie apart from the label's rectangle.
    if (get(c, UI_tree_color_strip_Attr) != 0) {
      const ui_rect_t strip{-graph->scroll_x, y, _ui_scale(16), node->height};
      ops.invalidate(win->body, &strip);
    }
  } else {
    const ui_rect_t r{0, y, graph->window_width - graph->vbar_width, node->height};
    ops.invalidate(win->body, &r);
  }
  // The same row continues in the attribute window at the same height, so it is repainted there
  // however narrow the body's part was.
  if (win->attr_window != nullptr && _ui_tree_attr_shown(win->data) != 0) {
    const ui_rect_t r{0, y, win->data->attr_width, node->height};
    ops.invalidate(win->attr_window, &r);
  }
  return 1;
}

// Scrolls an area by the amount along the kind's direction: its pixels
// move when that is allowed and the amount is less than the extent, else
// the whole extent is repainted.
void scroll_area(uiTreeWinData* win, void* area, bool horizontal, int amount, int width, int height,
                 bool keep_right_edge) {
  if (area == nullptr || amount == 0) return;
  const TreeAreaOps& ops = tree_areas(win);
  const int extent = horizontal ? width : height;
  // The last pixel column of the body is the edge drawn beside the attribute window. It is left
  // out of a horizontal scroll, or copying would drag the line into the rows.
  ui_rect_t r{0, 0, width - (keep_right_edge ? 1 : 0), height};
  // An amount as large as the extent leaves no pixels worth moving. For a height of 300, an amount
  // of -20 keeps 280 rows and repaints 20, while 300 repaints everything.
  if (win->scroll_by_copying != 0 && std::abs(amount) < extent) {
    ops.scroll(area, horizontal ? amount : 0, horizontal ? 0 : amount, &r);
    return;
  }
  ops.invalidate(area, &r);
}

void graph_scroll(uiGraphTop* graph, int kind, int amount) {
  uiTreeWinData* win = tree_win_of_graph(graph);
  // Kind 8 moves horizontally and kind 9 vertically; other kinds are ignored.
  if (win == nullptr || (kind != 8 && kind != 9)) return;
  const bool attr = win->attr_window != nullptr && _ui_tree_attr_shown(win->data) != 0;
  // The scroll bars' widths are taken off, so that only the part showing rows is moved.
  scroll_area(win, win->body, kind == 8, amount, graph->window_width - graph->vbar_width,
              graph->window_height - graph->hbar_height, kind == 8 && attr);
  // The attribute window's rows follow the body's.
  if (kind == 9 && attr)
    scroll_area(win, win->attr_window, false, amount, win->data->attr_width - graph->attr_vbar_width,
                graph->window_height - graph->attr_hbar_height, false);
}

// Matched by position with the members of ui_graph_sysdep: destroy comes first and create last.
const ui_graph_sysdep kGraphRow = {graph_destroy,   graph_draw_link, graph_draw_node, graph_erase_link,
                                   graph_erase_node, graph_scroll,   graph_create};

// ---- The Tree's row ----------------------------------------------------------------------

int create_attr_window(DBHandle c, void*, uiTreeData*) {
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr) return -1;
  const TreeAreaOps& ops = tree_areas(win);
  // Each area is made at most once, so a repeated call reuses what is there. If only one can be
  // made it stays in the record and free_record destroys it later. Both stay unplaced until
  // set_geometry.
  if (win->attr_header == nullptr) win->attr_header = ops.make(win, win->container, TreeArea::attr_header);
  if (win->attr_window == nullptr) win->attr_window = ops.make(win, win->container, TreeArea::attr_window);
  if (win->attr_header == nullptr || win->attr_window == nullptr) return -1;
  ops.update_cursor(win);
  return 0;
}

int paint_row(uiTreeNode* record) {
  uiGraphNode* node = record != nullptr ? record->node : nullptr;
  uiGraphTop* graph = node != nullptr ? graph_of(node) : nullptr;
  uiTreeWinData* win = graph != nullptr ? tree_win_of_graph(graph) : nullptr;
  // Cells are drawn this way only while the attribute window is being painted, which is when
  // attr_gc is set; at other times the call does nothing.
  if (win == nullptr || win->attr_gc == nullptr) return 0;
  return tree_draw_cells(win, win->attr_gc, 1, node);
}

int invalidate_row(uiTreeData* data, uiTreeNode* record, int now) {
  uiTreeWinData* win = data != nullptr && data->graph != nullptr ? tree_win_of_graph(data->graph) : nullptr;
  if (win == nullptr || win->attr_window == nullptr || record == nullptr || record->node == nullptr) return 0;
  // An immediate request is honored only during a paint of the attribute window. Otherwise it
  // becomes an invalidation of the row, whose y is turned from content to window coordinates by
  // taking off scroll_y.
  if (now != 0 && win->attr_gc != nullptr) return tree_draw_cells(win, win->attr_gc, 1, record->node);
  const ui_rect_t r{0, record->node->y - data->graph->scroll_y, data->attr_width, record->node->height};
  tree_areas(win).invalidate(win->attr_window, &r);
  return 0;
}

int scroll_attr(uiTreeData* data, int kind, int amount) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  uiTreeWinData* win = graph != nullptr ? tree_win_of_graph(graph) : nullptr;
  // While the graph is held or told not to draw, the pixels must stay where they are.
  if (win == nullptr || win->attr_window == nullptr || graph->hold != 0 || (graph->flags & UI_GRAPH_NO_DRAW) != 0)
    return 0;
  scroll_area(win, win->attr_window, kind == UI_TREE_SCROLL_ATTR_HORIZONTAL, amount,
              data->attr_width - graph->attr_vbar_width, graph->window_height - graph->attr_hbar_height, false);
  // A horizontal move shifts the columns under their titles, and the header strips are repainted,
  // not copied. A vertical move leaves the titles as they are.
  if (kind == UI_TREE_SCROLL_ATTR_HORIZONTAL) {
    if (win->attr_header != nullptr) tree_areas(win).invalidate(win->attr_header, nullptr);
    if (win->body_header != nullptr) tree_areas(win).invalidate(win->body_header, nullptr);
  }
  return 0;
}

int relayout(uiTreeData* data) { return _ui_tree_resized(data, 0); }

int focus(uiTreeData* data, int attribute) {
  uiTreeWinData* win = data != nullptr && data->graph != nullptr ? tree_win_of_graph(data->graph) : nullptr;
  if (win == nullptr) return 0;
  // A request for the attribute side falls back to the body when that window is missing or not
  // shown, so the focus does not go to a hidden area.
  void* area = attribute != 0 && win->attr_window != nullptr && _ui_tree_attr_shown(data) != 0 ? win->attr_window
                                                                                                : win->body;
  if (area != nullptr) tree_areas(win).set_focus(area);
  return 0;
}

int attrs_modified(DBHandle c, int mask) {
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr) return 0;
  // Bit 1 of the mask asks for the colors to be read again, which must come before the
  // invalidation for the repaint to use them. A mask of 0 repaints with the colors already held.
  if ((mask & 1) != 0 && win->graph != nullptr) tree_read_colors(win);
  tree_areas(win).invalidate(win->container, nullptr);
  for (void* area : {win->body, win->body_header, win->attr_window, win->attr_header})
    if (area != nullptr) tree_areas(win).invalidate(area, nullptr);
  return 0;
}

int invalidate_headers(uiTreeData* data) {
  uiTreeWinData* win = data != nullptr && data->graph != nullptr ? tree_win_of_graph(data->graph) : nullptr;
  if (win == nullptr) return 0;
  for (void* area : {win->body_header, win->attr_header})
    if (area != nullptr) tree_areas(win).invalidate(area, nullptr);
  return 0;
}

// Each rectangle is x, y, width and height: the container's in its parent, the others within the
// container. A null container rectangle leaves the container where it is.
int set_geometry(DBHandle c, const int* container, const int* body, const int* header, const int* attr_window,
                 const int* attr_header, uiTreeData* data) {
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr) return 0;
  const TreeAreaOps& ops = tree_areas(win);
  if (container != nullptr) {
    ops.place(win->container, container);
    ops.invalidate(win->container, nullptr);
  }
  const int width = get(c, UI_width_Attr), height = get(c, UI_height_Attr);
  // With an empty size, or for a Tree that has no graph, the panes keep their last places and only
  // the container is dealt with.
  if (width > 0 && height > 0 && win->body != nullptr && data != nullptr) {
    win->data = data;
    // The offsets are kept because tree_area_paint takes the origin of each pane from them.
    win->body_x = body[0];
    win->body_y = body[1];
    ops.place(win->body, body);
    // The body's header is made the first time it is needed and afterwards only hidden, so turning
    // it off and on again makes no new area.
    if (_ui_tree_header_shown(data) != 0) {
      if (win->body_header == nullptr) win->body_header = ops.make(win, win->container, TreeArea::body_header);
      if (win->body_header != nullptr) {
        ops.place(win->body_header, header);
        ops.show(win->body_header, true);
      }
    } else if (win->body_header != nullptr) {
      ops.show(win->body_header, false);
    }
    const bool attr = _ui_tree_attr_shown(data) != 0 && win->attr_window != nullptr;
    if (attr) {
      // The body's rightmost pixel column is the dividing edge. Its place follows the body's
      // width, so it is repainted whenever the areas are laid out.
      const ui_rect_t edge{body[2] - 1, 0, 1, body[3]};
      ops.invalidate(win->body, &edge);
      ops.place(win->attr_header, attr_header);
      ops.place(win->attr_window, attr_window);
      win->attr_x = attr_window[0];
      win->attr_y = attr_window[1];
      ops.show(win->attr_header, true);
      ops.show(win->attr_window, true);
    } else {
      if (win->attr_header != nullptr) ops.show(win->attr_header, false);
      if (win->attr_window != nullptr) ops.show(win->attr_window, false);
    }
  }
  // The container appears last, when its areas already have their places. It is only ever shown
  // here; hiding it is left to attribute_changed.
  if (get(c, UI_visible_Attr) != 0 && !ops.shown(win->container)) ops.show(win->container, true);
  return 0;
}

int attribute_changed(DBHandle c, int id) {
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr) return 0;
  const TreeAreaOps& ops = tree_areas(win);
  if (id == UI_visible_Attr) {
    const bool on = get(c, UI_visible_Attr) != 0;
    // Acts only on a real change, as the container may already be in the wanted state, for
    // instance after set_geometry has shown it.
    if (on != ops.shown(win->container)) ops.show(win->container, on);
  } else if (id == UI_sensitive_Attr) {
    // Sensitivity changes both the look and the pointer. The mask of 0 repaints all areas without
    // reading the colors again.
    attrs_modified(c, 0);
    ops.update_cursor(win);
  } else if (id == UI_cursor_Attr) {
    ops.update_cursor(win);
  }
  return 0;
}

int paint_area(DBHandle c, void* target, const int* rect, int attribute) {
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr || win->graph == nullptr || rect == nullptr) return 0;
  const ui_rect_t r{rect[0], rect[1], rect[2], rect[3]};
  // Paints one side into a context the caller supplies, through the same routine that
  // tree_area_paint uses for the screen.
  tree_paint_pane(win, static_cast<ui_gc_t*>(target), &r, attribute);
  return 0;
}

const ui_tree_sysdep kTreeRow = {create_attr_window, paint_row,          invalidate_row, scroll_attr,
                                 relayout,           focus,              attrs_modified, invalidate_headers,
                                 set_geometry,       attribute_changed, paint_area};

}  // namespace

// The way from a component to its record: the component must be valid and realized, its first
// class part is the container, and the container leads to the record. Null is an ordinary answer,
// before realization or after the areas are gone, so callers must test for it.
uiTreeWinData* tree_win_of(DBHandle c) {
  void* container = alive(c) && _ui_krn_is_realized(c) == 1 ? container_of(c) : nullptr;
  if (container == nullptr) return nullptr;
  if (windowless()) {
    auto* v = static_cast<uiTreeView*>(container);
    // The container named in the record must be this very view, so a view whose link was cleared
    // or whose record belongs to another container yields null.
    return v->win != nullptr && v->win->container == container ? v->win : nullptr;
  }
  return tree_win_of_window(static_cast<HWND>(container));
}

uiTreeWinData* tree_win_of_graph(const uiGraphTop* graph) {
  return graph != nullptr ? tree_win_of(graph->component) : nullptr;
}

// Windows and views share one row of functions, because what differs between them is hidden behind
// TreeAreaOps.
const ui_graph_sysdep* tree_window_graph_row() { return &kGraphRow; }
const ui_graph_sysdep* tree_view_graph_row() { return &kGraphRow; }
const ui_tree_sysdep* tree_window_row() { return &kTreeRow; }
const ui_tree_sysdep* tree_view_row() { return &kTreeRow; }

void tree_area_paint(uiTreeWinData* win, void* area, ui_gc_t* target) {
  if (win == nullptr || !alive(win->component)) return;
  ui_rect_t b{};
  // The bounds of the context are the part that needs painting, and the pane painter is given just
  // that part.
  _ui_gr_get_bounds(target, &b);
  // A virtual window's context is buffered through its window.
  HWND window = win->views ? nullptr : static_cast<HWND>(area);
  if (area == win->container) {
    ui_gc_t gc{};
    if (_ui_gr_open_buffered_gc(window, target, &gc) != 0) return;
    tree_paint_frame(win->component, &gc);
    _ui_gr_close_gc(&gc);
  } else if (area == win->body || area == win->attr_window) {
    // A Tree that has no graph shows its frame only.
    if (win->graph == nullptr) return;
    const bool attribute = area == win->attr_window;
    // The origin must be set before the pane is painted, since body and attribute window share the
    // one pair of fields and the last paint may have been for the other side.
    win->origin_x = attribute ? win->attr_x : win->body_x;
    win->origin_y = attribute ? win->attr_y : win->body_y;
    tree_paint_pane(win, target, &b, attribute ? 1 : 0);
  } else if (area == win->body_header || area == win->attr_header) {
    ui_gc_t gc{};
    if (_ui_gr_open_buffered_gc(window, target, &gc) != 0) return;
    // A virtual strip draws in its host's coordinates.
    RECT place{};
    // The offset stays zero for a view, for a real window, and when the host rectangle cannot be
    // had. Only a virtual window's strip is shifted by its place.
    if (window == nullptr || IsWindow(window) != FALSE || _uint_vwin_get_rect(window, &place) == FALSE) place = RECT{};
    tree_paint_header(win->component, &gc, area == win->attr_header ? 1 : 0, place.left, place.top);
    _ui_gr_close_gc(&gc);
  }
}

void* _uiTreeCreate(DBHandle /*parent*/, DBHandle c) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) {
    // Without a graph the Tree shows its frame and background alone.
    if (_ui_sysdep_index() != 2 && _ui_sysdep_index() != 4) return nullptr;
    uiTreeWinData* win = make_record(c, nullptr);
    return win != nullptr ? win->container : nullptr;
  }
  uiGraphTop* graph = data->graph;
  const ui_graph_sysdep* row = graph_sysdep();
  void* native = nullptr;
  // When the row cannot create its areas, _uiTreeFree gives up the Tree's data, so a caller that
  // held data or graph must ask for the data again before using them.
  if (row == nullptr || row->create == nullptr || row->create(c, nullptr, &native) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "_uiGraphCreate: sysdep_GraphCreate FAILED");
    // Without its windows the Tree keeps no graph: every request finds
    // none rather than a graph nothing can show.
    _uiTreeFree(c);
    return nullptr;
  }
  graph->native_window = native;
  // The metrics come first because the column widths below are counted in characters: 10
  // characters at 7 pixels make 70.
  _ui_tree_row_metrics(graph);
  // The columns form a ring whose head is the list itself, so the walk ends when it comes back to
  // the head, and an empty list ends at once.
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next)
    col->width_pixels = col->width_chars * graph->char_width;
  int indent = get(c, UI_tree_child_indent_Attr);
  // An indent of -1 is accepted; anything lower is reported and replaced by 3.
  if (indent < -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "Illegal ChildIndent value %d\n", indent);
    indent = 3;
  }
  _ui_tree_set_link_style(graph, indent, get(c, UI_tree_link_style_Attr));
  // The pixel indent depends only on whether the value is positive, not on its size. Where
  // _ui_scale leaves sizes unchanged, 3 gives 12 + 8 = 20, while 0 and -1 give 0.
  data->child_indent = indent > 0 ? _ui_scale(12) + _ui_scale(8) : 0;
  if ((data->flags & UI_TREE_ATTR_WINDOW) != 0) {
    int shown = 0;
    // Counts the columns that are visible and not the default one: a column with both flags fails
    // the masked comparison, as does one with neither.
    for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next)
      if ((col->flags & (UI_TCOL_DEFAULT | UI_TCOL_VISIBLE)) == UI_TCOL_VISIBLE) shown += col->width_pixels;
    data->columns_width = shown;
    // A failure here is reported but not fatal: the Tree goes on without its attribute window.
    const ui_tree_sysdep* tree_row = _ui_tree_sysdep();
    if (tree_row != nullptr && tree_row->create_attr_window != nullptr &&
        tree_row->create_attr_window(c, native, data) == -1)
      _ui_msg_error(UI_MSG_INTERNAL, "_uiTreeCreate: Failed to create attribute window");
  }
  _ui_graph_relayout(graph);
  return native;
}

int _uiGraphUnrealize(uiGraphTop* graph) {
  // Only a realized graph has areas to give up, so a second call does nothing and still returns 0.
  if (graph == nullptr || _ui_krn_is_realized(graph->component) != 1) return 0;
  if (const ui_graph_sysdep* row = graph_sysdep(); row != nullptr && row->destroy != nullptr)
    row->destroy(graph->component);
  // The graph itself survives. With its sizes at zero and no native window it no longer refers to
  // the destroyed areas.
  graph->window_width = graph->window_height = 0;
  graph->native_window = nullptr;
  return 0;
}

namespace {

// Realized the first time a size or a nursery is asked for: the graph is
// held meanwhile, and keeps the larger row height.
void realize_on_demand(DBHandle c) {
  // Does nothing for a Tree already realized, so it can be called on every size or nursery
  // request.
  if (_ui_krn_is_realized(c) == 1 || (_ui_sysdep_index() != 2 && _ui_sysdep_index() != 4)) return;
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) {
    _uiTreeCreate(_ui_krn_get_parent(c), c);
    return;
  }
  uiGraphTop* graph = data->graph;
  // The hold keeps the layout done by _uiTreeCreate from drawing until the flush at the end. A
  // hold already in force keeps its count.
  if (graph->hold == 0 && (graph->flags & UI_GRAPH_NO_DRAW) == 0) graph->hold = 1;
  // Creation measures the rows afresh and may change these values, so they are saved here and put
  // back afterwards.
  const int row = graph->row_height, char_width = graph->char_width, line = graph->line_height;
  const int width = graph->window_width, height = graph->window_height;
  // A null result with the data gone means that creation freed the graph, so neither graph nor
  // data may be touched. If the data is still there, the saved values are restored all the same.
  if (_uiTreeCreate(_ui_krn_get_parent(c), c) == nullptr && _ui_tree_data_of(c) == nullptr) return;
  graph->char_width = char_width;
  graph->line_height = line;
  // The larger height wins: 18 before and 21 after gives 21, and 24 before and 21 after stays 24.
  graph->row_height = std::max(row, graph->row_height);
  graph->window_width = width;
  graph->window_height = height;
  _ui_tree_flush_redraw(data);
}

}  // namespace

int tree_resize(DBHandle c) {
  // The first size may be what realizes the Tree. The record is looked up only afterwards, and is
  // still null when realization was not possible.
  realize_on_demand(c);
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr) return 0;
  const int rect[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  uiTreeData* data = _ui_tree_data_of(c);
  // With no graph there are no panes to lay out, so the container alone is placed and shown.
  if (data == nullptr) {
    const TreeAreaOps& ops = tree_areas(win);
    ops.place(win->container, rect);
    ops.invalidate(win->container, nullptr);
    if (get(c, UI_visible_Attr) != 0 && !ops.shown(win->container)) ops.show(win->container, true);
    return 0;
  }
  int panes[4][4] = {};
  // The sash is fitted to the new width before the pane rectangles are computed, the areas are
  // then placed, and the Tree hears of its new size last, when they already have it.
  _ui_tree_layout_sash(data, rect[2]);
  _ui_tree_pane_rects(c, nullptr, panes[0], panes[1], panes[2], panes[3], data);
  set_geometry(c, rect, panes[0], panes[1], panes[2], panes[3], data);
  _ui_tree_resized(data, 0);
  return 0;
}

int tree_get_nursery(DBHandle c, DBHandle, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  realize_on_demand(c);
  // The result is 0 either way; the caller learns from the handle whether there is a nursery. It
  // stays DB_HANDLE_ERROR unless the Tree has both a graph and its areas.
  if (_ui_tree_data_of(c) == nullptr || tree_win_of(c) == nullptr) return 0;
  *out = c;
  return 0;
}

int tree_focus(DBHandle c) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr || _ui_krn_is_realized(c) != 1) return 0;
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  return row != nullptr && row->focus != nullptr ? row->focus(data, get(c, UI_tree_attribute_focus_Attr)) : 0;
}

namespace tree_cls {
int tree_refresh_colors(DBHandle c, int flags);
}  // namespace tree_cls

int tree_window_modify_notify(DBHandle c, int id) {
  // Before realization there is nothing on screen to update, so the helpers below do nothing, but
  // the change is still passed to tree_modify_notify at the end.
  const bool realized = _ui_krn_is_realized(c) == 1;
  uiTreeData* data = _ui_tree_data_of(c);
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  const auto changed = [&](int attribute) {
    if (realized && row != nullptr && row->attribute_changed != nullptr) row->attribute_changed(c, attribute);
  };
  // Everything the Tree shows is painted again.
  const auto repaint = [&] {
    if (realized && row != nullptr && row->attrs_modified != nullptr) row->attrs_modified(c, 0);
  };
  switch (id) {
    case UI_visible_Attr:
      changed(id);
      // A managed Tree that is not mapped also reports the change to its parent, after its own
      // container has been shown or hidden.
      if (_ui_krn_is_managed(c) == 1 && get(c, UI_mapped_Attr) == 0) _ui_krn_child_changed(c);
      break;
    case UI_sensitive_Attr:
      if (data != nullptr && realized) {
        // The scroll bars are updated as well, since repainting the areas does not reach them.
        _ui_graph_update_scrollbars(data->graph, 0);
        if (_ui_tree_attr_shown(data) != 0) _ui_tree_update_scrollbars(data, 0);
      }
      changed(id);
      break;
    case UI_cursor_Attr:
    case UI_valid_drop_types_Attr: changed(id); break;
    case UI_highlight_Attr:
    case UI_highlight_style_Attr:
    case UI_selection_visible_Attr: repaint(); break;
    case UI_comp_style_Attr:
    case UI_style_aware_Attr:
      if (realized) tree_cls::tree_refresh_colors(c, 3);
      repaint();
      break;
    case UI_foreground_color_Attr:
    case UI_background_color_Attr:
    case UI_show_grid_Attr:
    case UI_auto_sensitive_Attr:
    case UI_alternate_color_Attr:
      if (realized) tree_cls::tree_refresh_colors(c, 1);
      break;
    case UI_tree_color_strip_Attr:
      if (data != nullptr && realized) {
        // The hold is raised before the relayout so that its intermediate states are not drawn;
        // the flush then brings the result to the screen in one go.
        ++data->graph->hold;
        _ui_graph_relayout(data->graph);
        _ui_tree_flush_redraw(data);
      }
      break;
    default: break;
  }
  // Runs for every attribute, including those handled above, and its answer is the one returned.
  return tree_modify_notify(c, id);
}

void tree_node_type_changed(uiGraphNodeType* type) {
  uiGraphTop* graph = type != nullptr ? type->graph : nullptr;
  if (graph == nullptr) return;
  // The hold is counted, so this nests inside a hold already in force. It gathers the changes of
  // all nodes of the type and must be matched by the release at the end.
  ++graph->hold;
  for (uiGraphNode* n = type->first; n != nullptr; n = n->type_next) {
    // The measured width is dropped before node_changed is called, so the hook does not see the
    // old one. Nodes that are not shown get this too, but only shown ones are queued for drawing.
    n->label_width = 0;
    if (graph->node_changed != nullptr) graph->node_changed(graph, n);
    if (graph_shown(n)) _ui_graph_queue_node(graph, n);
  }
  _ui_graph_release_hold(graph);
}
