// The Tree library's hooks of a Tree's graph: the four link styles and the
// expand box of the default one, the hit tests, the layout, the expose and
// the first and last node in view.
#include <algorithm>
#include <vector>

#include "graph_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uitree/tree_window.h"

namespace {

constexpr int kAnyX = -9999;
constexpr int kPartTreeRow = 171;
constexpr int kBandTop = 3;

int mid(const uiGraphNode* n) { return n->y + n->height / 2; }
int mid_new(const uiGraphNode* n) { return (n->y == -1 ? n->new_y : n->y) + n->height / 2; }

// Hands the polyline (window coordinates) to the platform: drawn while
// painting an expose, else its area invalidated.
void hand_over(uiGraphTop* graph, uiGraphLink* link, int draw, const int* points, int count) {
  const ui_graph_sysdep* row = graph_sysdep();
  if (row == nullptr) return;
  auto op = draw != 0 && graph_painting() ? row->draw_link_as_line : row->erase_link_as_line;
  if (op != nullptr) op(graph, link, points, count);
}

// The checks every style makes; false when nothing is to be drawn.
bool drawable(uiGraphTop* graph, uiGraphLink* link, const char* fn, bool hidden_parent_too) {
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  if (c == nullptr || p == c) return false;
  if (!hidden_parent_too && (p->flags & UI_GNODE_HIDDEN) != 0) return false;
  if (p->x == -1 || p->y == -1 || c->x == -1) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: Bad coord <%s> -> <%s>\n", fn, p->name, c->name);
    return false;
  }
  // Wholly above or below the window, with three pixels to spare.
  const int top = std::min(p->y + p->height, mid(c)) - graph->scroll_y - kBandTop;
  const int bottom = std::max(p->y + p->height, mid(c)) - graph->scroll_y + kBandTop;
  return bottom >= 0 && top <= graph->window_height - graph->hbar_height;
}

// The upper end of the vertical stroke: the previous placed sibling's
// middle, else the parent's bottom; whether a sibling gave it.
int upper_end(uiGraphLink* link, bool* sibling) {
  const uiGraphNode* before = _ui_graph_prev_placed_sibling(link);
  *sibling = before != nullptr;
  return before != nullptr ? mid_new(before) : link->parent->y + link->parent->height;
}

}  // namespace

void _ui_tree_link_redraw(uiGraphTop* graph, uiGraphLink* link, int draw) {
  if (!drawable(graph, link, "_ui_tree_link_redraw", false)) return;
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  bool sibling = false;
  const int u = upper_end(link, &sibling);
  const int dx = graph->scroll_x, dy = graph->scroll_y;
  const int x = p->x + _ui_scale(8) - dx, y = mid(c) - dy;
  const int pts[6] = {c->x - dx, y, x, y, x, (sibling ? u - 1 : p->y + p->height) - dy};
  hand_over(graph, link, draw, pts, 3);
}

void _ui_tree_boxlink_redraw(uiGraphTop* graph, uiGraphLink* link, int draw) {
  if (!drawable(graph, link, "_ui_tree_boxlink_redraw", false)) return;
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  bool sibling = false;
  const int u = upper_end(link, &sibling);
  const int dx = graph->scroll_x, dy = graph->scroll_y;
  const int x = p->x + _ui_scale(8) - dx, y = mid(c) - dy;
  int pts[20] = {c->x - dx, y};
  for (int i = 1; i <= 8; ++i) pts[2 * i] = x, pts[2 * i + 1] = y;
  pts[18] = x, pts[19] = u - dy;
  hand_over(graph, link, draw, pts, 10);
}

void _ui_tree_link_arrow_redraw(uiGraphTop* graph, uiGraphLink* link, int draw) {
  if (!drawable(graph, link, "_ui_tree_link_arrow_redraw", false)) return;
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  bool sibling = false;
  const int u = upper_end(link, &sibling);
  const int dx = graph->scroll_x, dy = graph->scroll_y;
  const int x = p->x + _ui_scale(8) - dx, y = mid(c) - dy;
  int char_width = 0, char_height = 0;
  _ui_font_get_metrics(static_cast<DBHandle>(graph_component_int(graph, UI_font_Attr)), &char_width, &char_height);
  const int a = std::max(1, char_height / 5);
  const int l = c->x - 1 - dx;
  const int pts[14] = {l, y, l - a, y - a, l, y, l - a, y + a, l, y, x, y,
                       x, (sibling ? u - 1 : p->y + p->height) - dy};
  hand_over(graph, link, draw, pts, 7);
}

void _ui_tree_95link_redraw(uiGraphTop* graph, uiGraphLink* link, int draw) {
  const uiGraphNode* p = link->parent;
  const uiGraphNode* c = link->child;
  if (c == nullptr || p == c) return;
  const bool hidden = (p->flags & UI_GNODE_HIDDEN) != 0;
  // Under a hidden parent only a child that shows children keeps its
  // horizontal stroke.
  if (hidden && (c->flags & UI_GNODE_EXPANDER) == 0 && c->children == 0) return;
  if (!drawable(graph, link, "_ui_tree_95link_redraw", true)) return;
  const int dx = graph->scroll_x, dy = graph->scroll_y;
  const int x = p->x + _ui_scale(8) - dx, y = mid(c) - dy;
  const int gap = _ui_scale(4);
  const int horizontal[4] = {x + gap, y, c->x - dx, y};
  hand_over(graph, link, draw, horizontal, 2);
  if (hidden) return;
  const uiGraphNode* before = _ui_graph_prev_placed_sibling(link);
  int u = before != nullptr ? mid_new(before) + gap : p->y + p->height;
  u -= dy;
  if (((y - u) & 1) != 0) ++u;
  const int vertical[4] = {x, u, x, y - gap};
  hand_over(graph, link, draw, vertical, 2);
}

namespace {

// The walk of the hit tests in display order; test answers a node that
// ends the walk.
template <class Test>
uiGraphNode* walk(uiGraphTop* graph, int x, int y, Test test) {
  auto* data = static_cast<uiTreeData*>(graph->tree_data);
  uiGraphNode* root = data != nullptr ? data->root : nullptr;
  if (root == nullptr) return nullptr;
  std::vector<uiGraphNode*> stack{root};
  long budget = static_cast<long>(graph->nodes_in_use) + graph->links_in_use + 1;
  const bool any_x = x == kAnyX || x == -1;
  while (!stack.empty() && budget-- > 0) {
    uiGraphNode* n = stack.back();
    stack.pop_back();
    if ((n->flags & UI_GNODE_VISIBLE) == 0) continue;
    if (uiGraphNode* hit = test(n); hit != nullptr) return hit;
    if (n->y > y) return nullptr;
    if ((!any_x && n->x > x) || (n->flags & UI_GNODE_EXPANDED) == 0 || n->children == 0) continue;
    std::vector<uiGraphNode*> children;
    for (uiGraphNode* k = _ui_graph_first_child(n); k != nullptr; k = _ui_graph_next_sibling(k)) {
      if (k == n) continue;
      children.push_back(k);
    }
    for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
  }
  return nullptr;
}

bool in_box(uiGraphNode* n, int x, int y) {
  uiGraphNode* p = graph_first_parent(n);
  if (p == nullptr || !tree_shows_children(n)) return false;
  const int half = _ui_scale(4);
  const int cx = p->x + _ui_scale(8), cy = mid(n);
  return y >= cy - half && y < cy + half && (x == kAnyX || (x >= cx - half && x < cx + half));
}

}  // namespace

uiGraphNode* _ui_tree_indicator_at(uiGraphTop* graph, int x, int y) {
  return walk(graph, x, y, [&](uiGraphNode* n) { return in_box(n, x, y) ? n : nullptr; });
}

uiGraphNode* _ui_tree_node_at(uiGraphTop* graph, int x, int y) {
  return walk(graph, x, y, [&](uiGraphNode* n) -> uiGraphNode* {
    if (_ui_graph_point_in_node(graph, n, x, y) != 0) return n;
    if (y < n->y || y >= n->y + n->height || x == kAnyX || (n->flags & UI_GNODE_HIDDEN) != 0) return nullptr;
    if ((n->flags & UI_GNODE_FULL_ROW) == 0 || n->style_name == nullptr) return nullptr;
    if (_ui_style_defines_part(static_cast<int>(n->style), kPartTreeRow, 0) != 1) return nullptr;
    if (graph->indicator_at != nullptr && in_box(n, x, y)) return nullptr;
    return n;
  });
}

void _ui_tree_layout(uiGraphTop* graph) {
  auto* data = static_cast<uiTreeData*>(graph->tree_data);
  if (data == nullptr || data->root == nullptr) return;
  int x = _ui_scale(3);
  if (graph_component_int(graph, UI_tree_color_strip_Attr) != 0) x += _ui_scale(16);
  int y = 0;
  _ui_tree_place_subtree(data, data->root, x, &y);
}

void _ui_tree_expose(uiGraphTop* graph, int x0, int y0, int x1, int y1) {
  auto* data = static_cast<uiTreeData*>(graph->tree_data);
  if (data == nullptr || data->root == nullptr) return;
  auto parent_link = [](uiGraphNode* n) -> uiGraphLink* {
    uiGraphLink* l = _ui_graph_first_parent_link(n);
    return l != nullptr && l->parent != n ? l : nullptr;
  };
  // Visits a node; false stops the walk.
  std::vector<uiGraphNode*> path;
  long budget = static_cast<long>(graph->nodes_in_use) + graph->links_in_use + 1;
  auto visit = [&](auto&& self, uiGraphNode* n) -> bool {
    if (budget-- <= 0) return false;
    uiGraphLink* up = parent_link(n);
    if (n->y > y1) {
      if (up != nullptr && graph->link_in_rect != nullptr && graph->link_in_rect(graph, up, x0, y0, x1, y1) != 0)
        _ui_graph_draw_link(graph, up);
      return false;
    }
    const bool meets = _ui_graph_node_in_rect(graph, n, x0, y0, x1, y1) != 0;
    if (meets) {
      if (graph_shown(n)) _ui_graph_draw_node(graph, n);
      if (up != nullptr) _ui_graph_draw_link(graph, up);
    } else if (up != nullptr && graph->link_in_rect != nullptr &&
               graph->link_in_rect(graph, up, x0, y0, x1, y1) != 0) {
      _ui_graph_draw_link(graph, up);
    }
    if (n->children == 0 || (n->flags & UI_GNODE_EXPANDED) == 0) return true;
    std::vector<uiGraphNode*> children;
    for (uiGraphNode* k = _ui_graph_first_child(n); k != nullptr; k = _ui_graph_next_sibling(k))
      if (k != n) children.push_back(k);
    size_t start = 0;
    if (!meets) {
      for (size_t i = children.size(); i-- > 0;) {
        if (children[i]->y < y0) {
          start = i;
          break;
        }
      }
    }
    for (size_t i = start; i < children.size(); ++i) {
      if ((children[i]->flags & UI_GNODE_VISIBLE) == 0) continue;
      if (!self(self, children[i])) return false;
    }
    return true;
  };
  visit(visit, data->root);
}

namespace {

uiGraphNode* descend(uiGraphTop* graph, bool last, bool* moved) {
  auto* data = static_cast<uiTreeData*>(graph->tree_data);
  uiGraphNode* n = data != nullptr ? data->root : nullptr;
  *moved = false;
  const int edge = last ? graph->scroll_y + graph->window_height - graph->hbar_height : graph->scroll_y;
  long budget = static_cast<long>(graph->nodes_in_use) + 1;
  while (n != nullptr && budget-- > 0) {
    uiGraphNode* next = nullptr;
    if ((n->flags & UI_GNODE_EXPANDED) != 0) {
      for (uiGraphNode* k = _ui_graph_last_child(n); k != nullptr && k != n; k = _ui_graph_prev_sibling(k)) {
        if ((k->flags & UI_GNODE_VISIBLE) == 0) continue;
        if ((last ? k->y + k->height : k->y) < edge) {
          next = k;
          break;
        }
      }
    }
    if (next == nullptr) break;
    n = next;
    *moved = true;
  }
  return n;
}

// Texts measured in the font the style gives the Tree's nodes.
void measure(uiGraphTop* graph, uiGraphNode*, const WCHAR* text, int* width, int* height) {
  const DBHandle font = _ui_style_get_metric(static_cast<int>(graph->style_id), 172,
                                             static_cast<DBHandle>(graph_component_int(graph, UI_font_Attr)));
  // As the label is drawn: markup and rich text read, symbols as images.
  const DBHandle c = graph->component;
  const ui_text_info_t info = tree_label_text_info(c);
  const int rich = graph_component_int(graph, UI_rich_text_Attr);
  SIZE size{};
  if (_ui_rich_text_extent(text, &info,
                           rich == 2   ? 0x100
                           : rich == 1 ? 0x20
                                       : 0,
                           font, &size) != 0) {
    int n = 0;
    while (text[n] != 0) ++n;
    *width = n * graph->char_width;
    *height = graph->line_height;
    return;
  }
  *width = static_cast<int>(size.cx);
  *height = static_cast<int>(size.cy);
}

// The graph asks for the box in canvas coordinates.
void expand_box_canvas(uiGraphTop* graph, uiGraphNode* node, int* x, int* y, int* width, int* height) {
  _ui_tree_expand_box_rect(graph, node, x, y, width, height);
  if (*x == -1 && *width == -1) return;
  *x += graph->scroll_x;
  *y += graph->scroll_y;
}

}  // namespace

uiGraphNode* _ui_tree_first_shown(uiGraphTop* graph) {
  bool moved = false;
  uiGraphNode* n = descend(graph, false, &moved);
  return moved && n != nullptr ? _ui_graph_next_visible_node(n) : n;
}

uiGraphNode* _ui_tree_last_shown(uiGraphTop* graph) {
  bool moved = false;
  return descend(graph, true, &moved);
}

void _ui_tree_install_graph_hooks(uiGraphTop* graph) {
  graph->layout = _ui_tree_layout;
  graph->node_at = _ui_tree_node_at;
  graph->expose = _ui_tree_expose;
  graph->first_node = _ui_tree_first_shown;
  graph->last_node = _ui_tree_last_shown;
  graph->measure = measure;
  graph->flags |= UI_GRAPH_KEY_NAVIGATION;
}

void _ui_tree_set_link_style(uiGraphTop* graph, int indent, int style) {
  const int chosen = indent == 0 ? 1 : style;
  graph->indicator_at = nullptr;
  graph->expand_box = nullptr;
  switch (chosen) {
    case 1: _ui_graph_set_line_links(graph); break;
    case 2: graph->link_redraw_hook = _ui_tree_link_redraw; break;
    case 3: graph->link_redraw_hook = _ui_tree_boxlink_redraw; break;
    case 4: graph->link_redraw_hook = _ui_tree_link_arrow_redraw; break;
    default:
      graph->link_redraw_hook = _ui_tree_95link_redraw;
      graph->indicator_at = _ui_tree_indicator_at;
      graph->expand_box = expand_box_canvas;
      break;
  }
  graph->link_style = chosen;
}
