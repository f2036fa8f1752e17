// Drawing the graph: redraw queues held while updates are batched, the
// layout and its application, the canvas extent, measuring, and the default
// hooks, over the platform operations of the display mode.
#include "graph_internal.h"
#include "rtlcore/xar.h"
#include "uicomponents/superclass.h"
#include "uikernel/attr_ids.h"
#include "uikernel/event_loop.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/services.h"
#include "uitree/graph.h"

namespace {

template <int Drawn>
constexpr ui_graph_sysdep drawing_row(int (*create)(DBHandle component, void* parent, void** native)) {
  using C = GraphConstant<Drawn>;
  return {graph_nothing, C::answer, C::answer, C::answer, C::answer, graph_nothing, create};
}

// Without graphics the component gets an empty parts record and every
// drawing call succeeds without drawing.
constexpr ui_graph_sysdep kNoGraphics = drawing_row<1>(
    [](DBHandle component, void*, void**) { return _ui_superclass_init_parts(DB_HANDLE_ERROR, component); });
// The window systems of modes 1 and 3 are not built: nothing is made and
// every drawing call fails.
constexpr ui_graph_sysdep kRefused = drawing_row<0>(GraphConstant<-1>::answer);

// Modes 2 and 4 belong to the Tree's windows, which install their rows.
const ui_graph_sysdep* g_sysdep[GRAPH_DISPLAY_MODES] = {&kNoGraphics, &kRefused, nullptr, &kRefused, nullptr};
// Set only while an expose is painted: queued nodes are painted, not erased.
bool g_painting = false;

// The vertical margins around a node's text: those of the TreeNode part
// (each at least 1) of its own style when that defines the part, else of
// the graph's style, and those of its own style's TreeRow part.
int vertical_margins(const uiGraphTop* graph, const uiGraphNode* node) {
  const int own = node->style_name != nullptr ? static_cast<int>(node->style) : -1;
  const int style = own >= 0 && _ui_style_defines_part(own, GRAPH_PART_TREE_NODE, 0) == 1
                        ? own
                        : static_cast<int>(graph->style_id);
  int m[4] = {};
  if (style >= 0) _ui_style_get_margins(style, GRAPH_PART_TREE_NODE, m);
  int sum = (m[1] > 1 ? m[1] : 1) + (m[3] > 1 ? m[3] : 1);
  if (own >= 0 && _ui_style_defines_part(own, GRAPH_PART_TREE_ROW, 0) == 1) {
    int row[4] = {};
    _ui_style_get_margins(own, GRAPH_PART_TREE_ROW, row);
    sum += row[1] + row[3];
  }
  return sum;
}

bool held(const uiGraphTop* graph) { return graph->hold != 0 || (graph->flags & UI_GRAPH_NO_DRAW) != 0; }

bool placed(const uiGraphNode* node) { return node->x != -1 && node->y != -1; }

// Takes a node off the redraw queue (it must be there).
void unqueue_node(uiGraphTop* graph, uiGraphNode* node) {
  uiGraphNode** at = &graph->node_redraw;
  while (*at != nullptr && *at != node) at = &(*at)->redraw_next;
  if (*at != nullptr) {
    *at = node->redraw_next;
    --graph->node_redraw_count;
  }
  node->redraw_next = nullptr;
  node->flags &= ~UI_GNODE_REDRAW;
}

void unqueue_link(uiGraphTop* graph, uiGraphLink* link) {
  uiGraphLink** at = &graph->link_redraw;
  while (*at != nullptr && *at != link) at = &(*at)->redraw_next;
  if (*at != nullptr) {
    *at = link->redraw_next;
    --graph->link_redraw_count;
  }
  link->redraw_next = nullptr;
  link->flags &= ~UI_GLINK_REDRAW;
}

uiGraphTop* graph_of_link(const uiGraphLink* link) { return graph_of(link->parent); }

void redraw_link_now(uiGraphTop* graph, uiGraphLink* link) {
  if ((link->flags & UI_GLINK_VISIBLE) != 0 && (link->parent->flags & UI_GNODE_VISIBLE) != 0 &&
      link->child != nullptr && (link->child->flags & UI_GNODE_VISIBLE) != 0) {
    if (graph->link_redraw_hook != nullptr) graph->link_redraw_hook(graph, link, 1);
    if (graph->indicator_at != nullptr) _ui_graph_draw_node(graph, link->child);
    link->flags |= UI_GLINK_DRAWN;
  }
  link->flags &= ~UI_GLINK_REDRAW;
}

void flush_links(uiGraphTop* graph) {
  while (graph->link_redraw != nullptr) {
    uiGraphLink* link = graph->link_redraw;
    graph->link_redraw = link->redraw_next;
    --graph->link_redraw_count;
    link->redraw_next = nullptr;
    redraw_link_now(graph, link);
  }
}

void flush_nodes(uiGraphTop* graph) {
  uiGraphNode* queue = graph->node_redraw;
  graph->node_redraw = nullptr;
  graph->node_redraw_count = 0;
  while (queue != nullptr) {
    uiGraphNode* node = queue;
    queue = node->redraw_next;
    node->redraw_next = nullptr;
    if ((node->flags & UI_GNODE_REDRAW) == 0) continue;
    if ((node->flags & UI_GNODE_VISIBLE) == 0) {
      node->flags &= ~UI_GNODE_REDRAW;
    } else if ((node->flags & UI_GNODE_HIDDEN) != 0) {
      // Kept for when it shows again.
      node->redraw_next = graph->node_redraw;
      graph->node_redraw = node;
      ++graph->node_redraw_count;
    } else {
      node->flags &= ~UI_GNODE_REDRAW;
      if (graph->node_redraw_hook != nullptr) graph->node_redraw_hook(graph, node);
    }
  }
}

bool edge_reached(const uiGraphTop* graph, const uiGraphNode* node) {
  return node->x + node->width + _ui_scale(3) >= graph->canvas_width || node->y + node->height >= graph->canvas_height;
}

// The platform repaints the whole row of a node drawn across it or marked;
// without a highlight style every erased node's row is marked meanwhile.
int sysdep_erase_node(uiGraphTop* graph, uiGraphNode* node) {
  const ui_graph_sysdep* row = graph_sysdep();
  if (row == nullptr || row->erase_node == nullptr) return 1;
  const bool mark = (node->flags & (UI_GNODE_FULL_ROW | UI_GNODE_ROW_CHANGED)) == 0 &&
                    graph_component_int(graph, UI_highlight_style_Attr) == 0;
  if (mark) node->flags |= UI_GNODE_ROW_CHANGED;
  const int ok = row->erase_node(graph, node);
  if (mark) node->flags &= ~UI_GNODE_ROW_CHANGED;
  return ok;
}

// A Tree's rows span the view: a node beside the view whose rows meet it
// is painted and erased as one in view.
bool in_view_or_rows(uiGraphTop* graph, uiGraphNode* node) {
  if (_ui_graph_node_in_view(graph, node) != 0) return true;
  if ((graph->flags & UI_GRAPH_TREE) == 0 || (node->flags & UI_GNODE_VISIBLE) == 0) return false;
  const int top = graph->scroll_y;
  const int bottom = top + graph->window_height - graph->hbar_height;
  return node->y < bottom && node->y + node->height > top;
}

int sysdep_draw_node(uiGraphTop* graph, uiGraphNode* node) {
  const ui_graph_sysdep* row = graph_sysdep();
  return row == nullptr || row->draw_node == nullptr ? 1 : row->draw_node(graph, node);
}

}  // namespace

const ui_graph_sysdep* graph_sysdep() { return _ui_graph_get_sysdep(_ui_sysdep_index()); }

bool graph_painting() { return g_painting; }

const ui_graph_sysdep* _ui_graph_get_sysdep(int mode) {
  return mode >= 0 && mode < GRAPH_DISPLAY_MODES ? g_sysdep[mode] : nullptr;
}

const ui_graph_sysdep* _ui_graph_set_sysdep(int mode, const ui_graph_sysdep* row) {
  if (mode < 0 || mode >= GRAPH_DISPLAY_MODES) return nullptr;
  const ui_graph_sysdep* before = g_sysdep[mode];
  g_sysdep[mode] = row;
  return before;
}

void _ui_graph_draw_node(uiGraphTop* graph, uiGraphNode* node) {
  if (!graph_shown(node)) return;
  if (held(graph)) {
    _ui_graph_queue_node(graph, node);
    return;
  }
  if ((node->flags & UI_GNODE_REDRAW) != 0) unqueue_node(graph, node);
  if (graph->node_redraw_hook != nullptr) graph->node_redraw_hook(graph, node);
}

void _ui_graph_queue_link_redraw(uiGraphLink* link) {
  if ((link->flags & UI_GLINK_REDRAW) != 0) return;
  uiGraphTop* graph = graph_of_link(link);
  link->flags |= UI_GLINK_REDRAW;
  link->redraw_next = graph->link_redraw;
  graph->link_redraw = link;
  ++graph->link_redraw_count;
}

void _ui_graph_draw_link(uiGraphTop* graph, uiGraphLink* link) {
  if (held(graph)) {
    _ui_graph_queue_link_redraw(link);
    return;
  }
  if ((link->flags & UI_GLINK_REDRAW) != 0) unqueue_link(graph, link);
  redraw_link_now(graph, link);
}

void _ui_graph_erase_link(uiGraphTop* graph, uiGraphLink* link) {
  if ((link->flags & UI_GLINK_DRAWN) == 0) return;
  if (graph->link_redraw_hook != nullptr) graph->link_redraw_hook(graph, link, 0);
  link->flags &= ~UI_GLINK_DRAWN;
}

void _ui_graph_erase_node_links(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_VISIBLE) == 0) return;
  for (uiGraphLink* e = graph_queue_next(node, &node->links); e != nullptr && !graph_is_header(e);
       e = graph_queue_next(node, e)) {
    _ui_graph_erase_link(graph, e);
  }
  _ui_graph_erase_node(graph, node);
}

void _ui_graph_erase_node(uiGraphTop* graph, uiGraphNode* node) {
  if (!placed(node)) return;
  if (in_view_or_rows(graph, node) && sysdep_erase_node(graph, node) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: sysdep_GraphEraseNode FAILED for Node <%s>)", "_ui_graph_erase_node",
                  node->name);
  }
  if (edge_reached(graph, node)) _ui_graph_recompute_extent(graph, node);
}

void _ui_graph_relayout(uiGraphTop* graph) {
  if (held(graph)) {
    graph->flags |= UI_GRAPH_LAYOUT_PENDING;
    return;
  }
  if (graph->visible_cache != nullptr) xar_resize(&graph->visible_cache, 0);
  if (graph->layout != nullptr) graph->layout(graph);
  graph->flags &= ~UI_GRAPH_LAYOUT_PENDING;
  const int was = _ui_graph_suspend_extent(graph, 1);
  _ui_graph_move_nodes(graph);
  flush_links(graph);
  flush_nodes(graph);
  _ui_graph_suspend_extent(graph, was);
}

void _ui_graph_release_hold(uiGraphTop* graph) {
  if (graph->hold > 0) --graph->hold;
  if (graph->hold != 0 || (graph->flags & UI_GRAPH_NO_DRAW) != 0) return;
  if ((graph->flags & UI_GRAPH_LAYOUT_PENDING) != 0) {
    _ui_graph_relayout(graph);
  } else {
    flush_links(graph);
    flush_nodes(graph);
  }
  if ((graph->flags & UI_GRAPH_EXTENT_CHANGED) != 0) {
    graph->flags &= ~UI_GRAPH_EXTENT_CHANGED;
    _ui_graph_update_scrollbars(graph, 0);
  }
  if ((graph->flags & UI_GRAPH_SHOW_ACTIVE_PENDING) != 0) {
    graph->flags &= ~UI_GRAPH_SHOW_ACTIVE_PENDING;
    if (graph->active != nullptr) _ui_graph_set_active_node(graph, graph->active, 1, 0);
  }
}

void _ui_graph_move_nodes(uiGraphTop* graph) {
  const int was = _ui_graph_suspend_extent(graph, 1);
  for (uiGraphNode* node = graph->node_redraw; node != nullptr; node = node->redraw_next) {
    if (node->x == node->new_x && node->y == node->new_y) continue;
    if (placed(node)) _ui_graph_erase_node_links(graph, node);
    node->x = node->new_x;
    node->y = node->new_y;
  }
  _ui_graph_suspend_extent(graph, was);
}

int _ui_graph_suspend_extent(uiGraphTop* graph, int suspend) {
  const int was = (graph->flags & UI_GRAPH_EXTENT_SUSPENDED) != 0 ? 1 : 0;
  if (suspend != 0) {
    graph->flags |= UI_GRAPH_EXTENT_SUSPENDED;
  } else {
    graph->flags &= ~UI_GRAPH_EXTENT_SUSPENDED;
    if ((graph->flags & UI_GRAPH_EXTENT_DEFERRED) != 0) {
      graph->flags &= ~UI_GRAPH_EXTENT_DEFERRED;
      _ui_graph_recompute_extent(graph, nullptr);
    }
  }
  return was;
}

void _ui_graph_recompute_extent(uiGraphTop* graph, uiGraphNode* leave_out) {
  if ((graph->flags & UI_GRAPH_EXTENT_SUSPENDED) != 0) {
    graph->flags |= UI_GRAPH_EXTENT_DEFERRED;
    return;
  }
  int width = 0;
  int height = 0;
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    if (n == leave_out || (n->flags & UI_GNODE_VISIBLE) == 0 || n->new_x == -1) continue;
    if (n->new_x + n->width + _ui_scale(3) > width) width = n->new_x + n->width + _ui_scale(3);
    if (n->new_y + n->height > height) height = n->new_y + n->height;
  }
  if (width != graph->canvas_width || height != graph->canvas_height) {
    graph->canvas_width = width;
    graph->canvas_height = height;
    graph->flags |= UI_GRAPH_EXTENT_CHANGED;
  }
}

void _ui_graph_grow_extent(uiGraphTop* graph, uiGraphNode* node, int grow) {
  if (grow == 0) {
    if (edge_reached(graph, node)) _ui_graph_recompute_extent(graph, node);
    return;
  }
  const int right = node->x + node->width + _ui_scale(3);
  const int bottom = node->y + node->height;
  if (right > graph->canvas_width) {
    graph->canvas_width = right;
    graph->flags |= UI_GRAPH_EXTENT_CHANGED;
  }
  if (bottom > graph->canvas_height) {
    graph->canvas_height = bottom;
    graph->flags |= UI_GRAPH_EXTENT_CHANGED;
  }
}

void _ui_graph_node_size(uiGraphTop* graph, uiGraphNode* node, int* label_width, int* height) {
  const bool measure_height =
      graph->row_height > 0 && ((node->flags & UI_GNODE_HEIGHT_FREE) != 0 ||
                                graph_component_int(graph, UI_fixed_height_Attr) == 0);
  if (height != nullptr && !measure_height) *height = graph->row_height;
  if (label_width == nullptr && !measure_height) return;
  WCHAR* text = nullptr;
  _ui_graph_get_node_text(graph, node, &text);
  int w = 0;
  int h = graph->line_height;
  if (text != nullptr) {
    if (graph->measure != nullptr) {
      graph->measure(graph, node, text, &w, &h);
    } else {
      int n = 0;
      while (text[n] != 0) ++n;
      w = n * graph->char_width;
    }
  }
  _ui_graph_release_text(_ui_graph_text_pool(), &text);
  if (label_width != nullptr) {
    int width = w;
    const uiGraphNodeType* type = node->type;
    if (graph->symbol_width > 0 && type->expanded_image != nullptr && type->collapsed_image != nullptr) {
      width += _ui_scale(4) + graph->symbol_width;
    }
    width += _ui_scale(2);
    if (graph->check_mode != 0 && (node->flags & UI_GNODE_CHECK_SHOWN) != 0) width += _ui_scale(4) + graph->check_width;
    *label_width = width;
  }
  if (measure_height && height != nullptr) {
    node->text_height = h;
    int m = h;
    if (graph->symbol_height > m) m = graph->symbol_height;
    if (graph->line_height > m) m = graph->line_height;
    m += vertical_margins(graph, node);
    if ((m & 1) != 0) ++m;
    *height = m > graph->row_height ? m : graph->row_height;
  }
}

int _ui_graph_measure_node(uiGraphTop* graph, uiGraphNode* node) {
  int height = node->height;
  if ((node->flags & (UI_GNODE_SIZE_CHANGED | UI_GNODE_WIDTH_FROM_LABEL)) != 0 || node->label_width == 0 ||
      node->height == -1) {
    int width = 0;
    _ui_graph_node_size(graph, node, &width, &height);
    node->label_width = width;
    if ((node->flags & UI_GNODE_WIDTH_FROM_LABEL) != 0) {
      node->width = width;
      node->flags &= ~UI_GNODE_WIDTH_FROM_LABEL;
    }
  }
  return height;
}

void _ui_graph_default_node_redraw(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_WIDTH_FROM_LABEL) != 0) node->height = _ui_graph_measure_node(graph, node);
  const bool moved = node->x != node->new_x || node->y != node->new_y;
  if (!moved && (node->flags & UI_GNODE_SIZE_CHANGED) != 0) {
    if (placed(node)) {
      if (_ui_graph_node_in_view(graph, node) != 0) sysdep_erase_node(graph, node);
      _ui_graph_grow_extent(graph, node, 0);
    }
    node->flags &= ~UI_GNODE_SIZE_CHANGED;
    if (node->label_width == 0) node->height = _ui_graph_measure_node(graph, node);
    node->width = node->label_width;
  }
  if (moved) {
    if (placed(node)) _ui_graph_erase_node_links(graph, node);
    node->x = node->new_x;
    node->y = node->new_y;
  }
  if (!placed(node)) return;
  if (in_view_or_rows(graph, node)) {
    const int ok = g_painting ? sysdep_draw_node(graph, node) : sysdep_erase_node(graph, node);
    if (ok == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: sysdep_GraphDrawNode FAILED for node %s", "_ui_graph_default_node_redraw",
                    node->name);
    }
  }
  _ui_graph_grow_extent(graph, node, 1);
}

void _ui_graph_default_link_redraw(uiGraphTop* graph, uiGraphLink* link, int draw) {
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  int pts[4];
  if (p == c) {
    _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_default_link_redraw: Parent & child are same Node (%s)", p->name);
    return;
  }
  if (p->x + p->width <= c->x) {
    pts[0] = p->x + p->width, pts[1] = p->y + p->height / 2, pts[2] = c->x, pts[3] = c->y + c->height / 2;
  } else if (c->x + c->width <= p->x) {
    pts[0] = c->x + c->width, pts[1] = c->y + c->height / 2, pts[2] = p->x, pts[3] = p->y + p->height / 2;
  } else if (p->y + p->height <= c->y) {
    pts[0] = p->x + p->width / 2, pts[1] = p->y + p->height, pts[2] = c->x + c->width / 2, pts[3] = c->y;
  } else if (c->y + c->height <= p->y) {
    pts[0] = c->x + c->width / 2, pts[1] = c->y + c->height, pts[2] = p->x + p->width / 2, pts[3] = p->y;
  } else {
    _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_default_link_redraw: Nodes overlap");
    return;
  }
  for (int i = 0; i < 4; i += 2) {
    pts[i] -= graph->scroll_x;
    pts[i + 1] -= graph->scroll_y;
  }
  const ui_graph_sysdep* row = graph_sysdep();
  const bool painting = draw != 0 && g_painting;
  auto op = painting ? (row != nullptr ? row->draw_link_as_line : nullptr)
                     : (row != nullptr ? row->erase_link_as_line : nullptr);
  if (op != nullptr && op(graph, link, pts, 2) == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, draw != 0 ? "%s: sysdep_GraphDrawLinkAsLine FAILED" : "%s: sysdep_GraphEraseLinkAsLine FAILED",
                  "_ui_graph_default_link_redraw");
  }
}

void _ui_graph_set_line_links(uiGraphTop* graph) {
  if (graph->link_style == 1) {
    graph->link_redraw_hook = [](uiGraphTop*, uiGraphLink*, int) {};
    return;
  }
  graph->link_redraw_hook = _ui_graph_default_link_redraw;
  if (graph->link_style != 2 && graph->link_style != 4) graph->link_style = 2;
}

void _ui_graph_default_layout(uiGraphTop* graph) {
  const int top = graph->row_height / 4;
  int x = graph->indent_step / 4;
  int y = top;
  int in_column = 0;
  int widest = 0;
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    if ((n->flags & UI_GNODE_VISIBLE) == 0) continue;
    n->height = _ui_graph_measure_node(graph, n);
    if (n->width > widest) widest = n->width;
    if (n->new_x != x || n->new_y != y) {
      _ui_graph_queue_node(graph, n);
      for (uiGraphLink* e = graph_queue_next(n, &n->links); e != nullptr && !graph_is_header(e);
           e = graph_queue_next(n, e)) {
        if (e->child != n) continue;
        _ui_graph_erase_link(graph, e);
        _ui_graph_queue_link_redraw(e);
      }
    }
    n->new_x = x;
    n->new_y = y;
    y += graph->row_height / 4 + graph->row_height;
    if (++in_column == 20) {
      x += graph->indent_step / 4 + widest;
      y = top;
      in_column = 0;
      widest = 0;
    }
  }
}

int _ui_graph_point_in_node(uiGraphTop*, uiGraphNode* node, int x, int y) {
  if (!graph_shown(node) || y < node->y || y > node->y + node->height - 1) return 0;
  return x == -1 || x == -9999 || (x >= node->x && x <= node->x + node->width - 1) ? 1 : 0;
}

uiGraphNode* _ui_graph_default_node_loc(uiGraphTop* graph, int x, int y) {
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    if (_ui_graph_point_in_node(graph, n, x, y) != 0) return n;
  }
  return nullptr;
}

uiGraphLink* _ui_graph_default_link_loc(uiGraphTop*, int, int) {
  _ui_msg_info(UI_MSG_INTERNAL, "_ui_graph_default_link_loc: DUMMY");
  return nullptr;
}

int _ui_graph_default_link_in_rect(uiGraphTop* graph, uiGraphLink* link, int x1, int y1, int x2, int y2) {
  if (graph->link_redraw_hook == nullptr || link->child == nullptr) return 0;
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  const int left = p->x < c->x ? p->x : c->x;
  const int right = p->x + p->width > c->x + c->width ? p->x + p->width : c->x + c->width;
  const int top = p->y < c->y ? p->y : c->y;
  const int bottom = p->y + p->height > c->y + c->height ? p->y + p->height : c->y + c->height;
  return left <= x2 && right >= x1 && top <= y2 && bottom >= y1 ? 1 : 0;
}

void _ui_graph_default_node_changed(uiGraphTop*, uiGraphNode* node) { node->flags |= UI_GNODE_SIZE_CHANGED; }

void _ui_graph_default_expose(uiGraphTop* graph, int x1, int y1, int x2, int y2) {
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    if ((n->flags & UI_GNODE_VISIBLE) == 0) continue;
    for (uiGraphLink* e = graph_queue_next(n, &n->links); e != nullptr && !graph_is_header(e);
         e = graph_queue_next(n, e)) {
      if (e->parent == n && graph->link_in_rect != nullptr && graph->link_in_rect(graph, e, x1, y1, x2, y2) != 0) {
        _ui_graph_draw_link(graph, e);
      }
    }
  }
  for (uiGraphNode* n = graph->all.next; n != &graph->all; n = n->next) {
    if (graph_shown(n) && n->y <= y2 && n->y + n->height >= y1 && n->x <= x2 && n->x + n->width >= x1) {
      _ui_graph_draw_node(graph, n);
    }
  }
}

int _ui_graph_process_expose(uiGraphTop* graph, int x1, int y1, int x2, int y2) {
  ++graph->hold;
  g_painting = true;
  if (graph->expose != nullptr) graph->expose(graph, x1, y1, x2, y2);
  _ui_graph_release_hold(graph);
  g_painting = false;
  return 1;
}

int _ui_graph_node_in_rect(uiGraphTop* graph, uiGraphNode* node, int x1, int y1, int x2, int y2) {
  if (node->y + node->height - 1 < y1 || node->y > y2) return 0;
  const bool beside = node->x + node->width - 1 < x1 || node->x > x2;
  if (!beside || (node->flags & UI_GNODE_FULL_ROW) != 0) return 1;
  // Beside the node its row still shows the colour strip at the canvas's
  // left edge and, without a grid, the expand box left of it.
  if (node->colour_strip != -1 && x1 <= _ui_scale(16) && x2 > 0) return 1;
  if (graph->expand_box == nullptr || graph_component_int(graph, UI_show_grid_Attr) != 0) return 0;
  int box_x = -1, box_y = -1, box_width = -1, box_height = -1;
  graph->expand_box(graph, node, &box_x, &box_y, &box_width, &box_height);
  return box_x != -1 && box_x < x2 ? 1 : 0;
}

int _ui_graph_node_in_view(uiGraphTop* graph, uiGraphNode* node) {
  if ((node->flags & UI_GNODE_VISIBLE) == 0) return 0;
  const int left = graph->scroll_x;
  const int top = graph->scroll_y;
  const int right = left + graph->window_width - graph->vbar_width;
  const int bottom = top + graph->window_height - graph->hbar_height;
  return node->x < right && node->x + node->width > left && node->y < bottom && node->y + node->height > top ? 1 : 0;
}
