// The Tree's panes and scroll bars following its view.
#include "uitree/tree_panes.h"

#include <algorithm>
#include <cmath>

#include "graph_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uitree/graph.h"
#include "uitree/tree_platform.h"

namespace {

// Divides a Tree between its node pane and its attribute window, and keeps headers and scroll bars
// in step with that split. Layout runs in one direction: _ui_tree_layout_sash sets the pane widths
// and the bar thicknesses, _ui_tree_pane_rects turns them into rectangles, then the bars are
// placed and given their values. These steps pass results through fields of uiTreeData and
// uiGraphTop, so running one early makes it use the previous layout's numbers. A bar thickness of
// 0 means that no room is kept for that bar.
constexpr int kPaneSideLeft = 0, kPaneSideRight = 1;
constexpr int kPaneNoHorizontalBars = 2;
// Stored in sash_position in place of a coordinate: neither is a real position, so
// _ui_tree_layout_sash tests for both before doing arithmetic with the old sash.
constexpr int kPaneSashUnset = -32768, kPaneSashHeld = -65536;

int attr_of(DBHandle component, int attribute) {
  return _ui_attr_retrieve_int(component, attribute);
}

// A size of one bar; false after the message when it cannot be read.
bool bar_size(DBHandle component, int bar, int attribute, const char* what, int* out) {
  // A missing bar and a failed read both leave 0 in *out. The caller here ignores the result, so
  // such a bar simply takes no room.
  const DBHandle scrollbar = tree_scrollbar(component, bar);
  *out = 0;
  if (scrollbar != DB_HANDLE_ERROR && _ui_attr_retrieve(scrollbar, attribute, out) >= 0)
    return true;
  _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to retrieve %s", "_ui_tree_get_scrollbar_size", what);
  *out = 0;
  return false;
}

void set_rect(int* r, int x, int y, int width, int height) {
  r[0] = x, r[1] = y, r[2] = width, r[3] = height;
}

// The platform places the panes where the rectangles put them.
void set_pane_geometry(uiTreeData* data, decltype(&_ui_tree_pane_rects) rects_of) {
  const DBHandle component = data->graph->component;
  // Zeroed because rects_of writes only the panes that show; a hidden header or attribute window
  // reaches the platform as an empty rectangle.
  int rects[4][4] = {};
  rects_of(component, nullptr, rects[0], rects[1], rects[2], rects[3], data);
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  if (row != nullptr && row->set_geometry != nullptr)
    row->set_geometry(component, nullptr, rects[0], rects[1], rects[2], rects[3], data);
}

}  // namespace

// The window flag alone is not enough: a visible column other than the default one must exist too.
// The column list is a ring whose head lies in the tree data, so the walk ends on coming back to
// it.
int _ui_tree_attr_shown(uiTreeData* data) {
  if (data == nullptr || (data->flags & UI_TREE_ATTR_WINDOW) == 0) return 0;
  for (const TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
    if ((c->flags & UI_TCOL_VISIBLE) != 0 && (c->flags & UI_TCOL_DEFAULT) == 0) return 1;
  }
  return 0;
}

// Headers show for any of three reasons: a menu on a default column, a visible attribute window,
// or bit 0 of the list type.
int _ui_tree_header_shown(uiTreeData* data) {
  if (data == nullptr) return 0;
  for (const TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
    if ((c->flags & UI_TCOL_DEFAULT) != 0 && c->child_menu != DB_HANDLE_ERROR) return 1;
  }
  if (_ui_tree_attr_shown(data) != 0) return 1;
  return data->graph != nullptr && (attr_of(data->graph->component, UI_list_type_Attr) & 1) != 0
             ? 1
             : 0;
}

// Leaves its answer in the graph's four thickness fields. Bar 0 is the node pane's horizontal bar,
// bar 1 the attribute window's, and bar 2 the single vertical bar, whose width is charged to one
// pane only.
int _ui_tree_get_scrollbar_size(uiTreeData* data) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const DBHandle component = graph->component;
  int vw = 0, hh = 0, ah = 0;
  bar_size(component, 2, UI_width_Attr, "vscroll width", &vw);
  bar_size(component, 0, UI_height_Attr, "hscroll height", &hh);
  bar_size(component, 1, UI_height_Attr, "aw_hscroll height", &ah);
  const bool no_horizontal = data->hbar_placement == kPaneNoHorizontalBars;
  int pane_v = 0, pane_h = no_horizontal ? 0 : hh, attr_v = 0, attr_h = 0;
  if (_ui_tree_attr_shown(data) != 0) {
    // A bar on the right belongs to the attribute window.
    (data->vbar_side == kPaneSideRight ? attr_v : pane_v) = vw;
    attr_h = no_horizontal ? 0 : ah;
  } else {
    // Side 2 drops the vertical bar only here, where no attribute window shows.
    pane_v = data->vbar_side == 2 ? 0 : vw;
  }
  if (attr_of(component, UI_scroll_bars_when_needed_Attr) != 0) {
    // Only the bars the view needs, each looked at again once the others
    // are known; both horizontal bars show together so their tops align.
    const int canvas_w = graph->canvas_width, canvas_h = graph->canvas_height;
    const int w = graph->window_width, h = graph->window_height;
    const int can_pane_v = pane_v, can_pane_h = pane_h, can_attr_v = attr_v, can_attr_h = attr_h;
    // The horizontal bar is tested twice because the vertical bar takes width. With a 200 x 100
    // window, a 190 x 120 canvas and bars of 16, the first test gives 0, the height test turns the
    // vertical bar on, and then 184 < 190 turns the horizontal one on. The second test can't turn
    // a bar off, as the width left is never larger than before.
    pane_h = w < canvas_w ? can_pane_h : 0;
    pane_v = h - pane_h < canvas_h ? can_pane_v : 0;
    pane_h = w - pane_v < canvas_w ? can_pane_h : 0;
    attr_h = data->attr_width < data->columns_width || pane_h > 0 ? can_attr_h : 0;
    attr_v = h - attr_h < canvas_h ? can_attr_v : 0;
    attr_h = data->attr_width - attr_v < data->columns_width || pane_h > 0 ? can_attr_h : 0;
    if (pane_h > 0 || attr_h > 0) pane_h = can_pane_h, attr_h = can_attr_h;
  }
  graph->vbar_width = pane_v;
  graph->hbar_height = pane_h;
  graph->attr_vbar_width = attr_v;
  graph->attr_hbar_height = attr_h;
  return 0;
}

// Writes nothing when the Tree has no width or height, and leaves the rectangles of hidden panes
// alone, so callers must clear them first. Of rect only the size is used, not its origin.
int _ui_tree_pane_rects(DBHandle component, const int* rect, int* body, int* header,
                        int* attr_window, int* attr_header, uiTreeData* data) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const int width = rect != nullptr ? rect[2] : attr_of(component, UI_width_Attr);
  const int height = rect != nullptr ? rect[3] : attr_of(component, UI_height_Attr);
  if (width <= 0 || height <= 0) return 0;
  const int left = attr_of(component, UI_left_decor_dim_Attr),
            top = attr_of(component, UI_top_decor_dim_Attr);
  const int right = attr_of(component, UI_right_decor_dim_Attr),
            header_height = attr_of(component, UI_list_item_height_Attr);
  const bool headed = _ui_tree_header_shown(data) != 0;
  // window_width includes the bar's room. With left 2, a bar of 16 on the left and window_width
  // 200, the body starts at 18 and is 184 wide.
  set_rect(body, left + (data->vbar_side == kPaneSideLeft ? graph->vbar_width : 0),
           headed ? header_height : top, graph->window_width - graph->vbar_width,
           graph->window_height - graph->hbar_height);
  // The item height is measured from the Tree's own top edge, decoration included, so the header
  // gets what remains below the decoration and the body starts exactly at header_height.
  if (headed) set_rect(header, left, top, graph->window_width, header_height - top);
  if (_ui_tree_attr_shown(data) != 0) {
    // The attribute header runs on over the vertical bar up to the right decoration, while the
    // window below it stops short of the bar.
    set_rect(attr_header, data->sash_position, top, width - data->sash_position - right,
             header_height - top);
    set_rect(attr_window, data->sash_position, header_height,
             data->attr_width - graph->attr_vbar_width,
             graph->window_height - graph->attr_hbar_height);
  }
  return 0;
}

// A bar shows only when room was kept for it, so _ui_tree_get_scrollbar_size has to run first. A
// hidden bar keeps its old rectangle, and before the Tree is realized only the visibility is
// updated.
int _ui_tree_place_scrollbar(uiTreeData* data, int bar) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const DBHandle component = graph->component;
  const DBHandle scrollbar = tree_scrollbar(component, bar);
  if (scrollbar == DB_HANDLE_ERROR) return 0;
  const int width = attr_of(component, UI_width_Attr), height = attr_of(component, UI_height_Attr);
  const int left = attr_of(component, UI_left_decor_dim_Attr),
            right = attr_of(component, UI_right_decor_dim_Attr);
  const int bottom = attr_of(component, UI_bottom_decor_dim_Attr);
  const int pane_v = graph->vbar_width, pane_h = graph->hbar_height;
  const int attr_v = graph->attr_vbar_width, attr_h = graph->attr_hbar_height;
  bool shown = false;
  int r[4] = {};
  if (bar == 0) {
    shown = graph->window_width > 0 && graph->window_height > 0 && pane_h > 0;
    set_rect(r, left + (data->vbar_side == kPaneSideLeft ? pane_v : 0), height - pane_h - bottom,
             graph->window_width - pane_v, attr_of(scrollbar, UI_height_Attr));
  } else if (bar == 1) {
    shown = data->attr_width > 0 && graph->window_height > 0 && attr_h > 0;
    set_rect(r, data->sash_position, height - attr_h - bottom, data->attr_width - attr_v,
             attr_of(scrollbar, UI_height_Attr));
  } else {
    shown = graph->window_height > 0 && (pane_v > 0 || attr_v > 0);
    // Starts from the right end of the node pane, which holds when the bar is neither on the left
    // nor beside a visible attribute window.
    int x = graph->window_width + left - pane_v;
    if (data->vbar_side == kPaneSideLeft) {
      x = left;
    } else if (data->vbar_side == kPaneSideRight && _ui_tree_attr_shown(data) != 0) {
      x = width - attr_v - right;
    }
    const int y = _ui_tree_header_shown(data) != 0 ? attr_of(component, UI_list_item_height_Attr)
                                                   : attr_of(component, UI_top_decor_dim_Attr);
    // The one vertical bar stops above the taller of the two horizontal bars.
    set_rect(r, x, y, attr_of(scrollbar, UI_width_Attr),
             graph->window_height - (pane_h > attr_h ? pane_h : attr_h));
  }
  if ((attr_of(scrollbar, UI_visible_Attr) != 0) != shown)
    graph_put_int(scrollbar, UI_visible_Attr, shown ? 1 : 0);
  if (shown && _ui_krn_is_realized(component) == 1)
    _ui_krn_resize(scrollbar, r[0], r[1], r[2], r[3]);
  return 0;
}

// Works the thicknesses out again and moves bars and panes only if one of the four changed. data
// must not be null; the steps come from the Tree's own table, where any may be missing.
void tree_bar_sizes(uiTreeData* data) {
  uiGraphTop* graph = data->graph;
  const uiTreePaneSteps* panes = data->panes;
  if (graph == nullptr || panes == nullptr) return;
  const int before[4] = {graph->vbar_width, graph->hbar_height, graph->attr_vbar_width,
                         graph->attr_hbar_height};
  if (panes->get_scrollbar_size != nullptr) panes->get_scrollbar_size(data);
  const int after[4] = {graph->vbar_width, graph->hbar_height, graph->attr_vbar_width,
                        graph->attr_hbar_height};
  if (std::equal(before, before + 4, after)) return;
  if (panes->place_scrollbar != nullptr) {
    for (int bar = 0; bar < 3; ++bar) panes->place_scrollbar(data, bar);
  }
  if (panes->pane_rects != nullptr) set_pane_geometry(data, panes->pane_rects);
}

// Brings the attribute window's offset, its bar and the cell components in line with the current
// widths. With recompute the thicknesses are worked out first. Returns 1 when it ran, 0 without a
// graph or when called from within itself.
int _ui_tree_update_scrollbars(uiTreeData* data, int recompute) {
  // One flag serves all Trees. Placing bars or children can lead back here, and the nested call
  // then does nothing; a return added before the flag is cleared would block every later call.
  static bool running = false;
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr || running) return 0;
  running = true;
  if (recompute != 0) tree_bar_sizes(data);
  const int visible = data->attr_width - graph->attr_vbar_width;
  const int old_offset = data->attr_offset;
  if (visible < data->columns_width) {
    data->attr_offset_max = data->columns_width - visible;
    // Measured against the width kept by the previous run, so attr_visible_width may be replaced
    // only after this. With 300 of columns, an offset of 100 and a width going from 200 to 220,
    // the offset becomes 80 and the right edge stays at 300.
    const int growth = visible - data->attr_visible_width;
    if (growth > 0 && growth < data->attr_offset) {
      // Widened while scrolled: the right edge stays in place.
      data->attr_offset -= growth;
      tree_scroll_attr(data, UI_TREE_SCROLL_ATTR_HORIZONTAL, growth);
    } else {
      tree_scroll_attr(data, UI_TREE_SCROLL_ATTR_HORIZONTAL, visible);
    }
    data->attr_visible_width = visible;
    // Columns may have become narrower since the last run, leaving the offset past the new limit.
    // The bar is given its value after this so that it shows the corrected offset.
    if (data->attr_offset > data->attr_offset_max) data->attr_offset = data->attr_offset_max;
    _ui_tree_set_scrollbar_values(data, 1, 1);
    if (recompute != 0)
      tree_scroll_attr(data, UI_TREE_SCROLL_ATTR_HORIZONTAL, old_offset - data->attr_offset);
  } else {
    // The columns fit, so there is nothing to scroll: the offset returns to 0 and the bar is made
    // insensitive.
    data->attr_offset = data->attr_offset_max = 0;
    _ui_tree_set_scrollbar_values(data, 1, 0);
    if (data->repaint_window != nullptr) data->repaint_window(data);
  }
  if (data->panes != nullptr && data->panes->place_cell_components != nullptr) {
    data->panes->place_cell_components(data);
  }
  running = false;
  return 1;
}

// Bar 1 is placed explicitly because the update moves bars only when a thickness changes, and a
// new sash position or window width alone would not do that.
int _ui_tree_relayout_attr(uiTreeData* data) {
  _ui_tree_place_scrollbar(data, 1);
  _ui_tree_update_scrollbars(data, 1);
  return 1;
}

int _ui_tree_attr_scroll(uiTreeData* data, int delta) {
  if (data == nullptr) return 1;
  const int old = data->attr_offset;
  // At offset 90 with a limit of 100, a delta of 30 stops at 100, and the window is scrolled by
  // -10 rather than -30. The inner max keeps the clamp's bounds in order.
  data->attr_offset = std::clamp(old + delta, 0, std::max(data->attr_offset_max, 0));
  tree_scroll_attr(data, UI_TREE_SCROLL_ATTR_HORIZONTAL, old - data->attr_offset);
  _ui_tree_update_scrollbars(data, 0);
  return 1;
}

// Picks the sash's x for a Tree of the given width and returns it, storing the pane widths and bar
// thicknesses that follow from it. Without an attribute window the node pane gets everything up to
// the right decoration.
int _ui_tree_layout_sash(uiTreeData* data, int width) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return width;
  const DBHandle component = graph->component;
  const int left = attr_of(component, UI_left_decor_dim_Attr),
            right = attr_of(component, UI_right_decor_dim_Attr);
  int result = width - right;
  if (_ui_tree_attr_shown(data) == 0) {
    data->sash_percent = 100;
  } else {
    const int old = data->sash_position;
    const bool held = old == kPaneSashHeld;
    const bool set = old != kPaneSashUnset && !held;
    // Rebuilds the width of the last layout from its parts, since attr_width was stored as width -
    // sash - right. Without a real old position the width counts as unchanged.
    const int before = set ? old + right + (data->attr_width > 0 ? data->attr_width : 0) : width;
    const bool changed = before != width || attr_of(component, UI_list_item_height_Attr) +
                                                    graph->window_height +
                                                    attr_of(component, UI_bottom_decor_dim_Attr) !=
                                                attr_of(component, UI_height_Attr);
    // The sash stays between 5 and 95 percent: width 410 with right 10 gives 20 to 380. The side
    // that holds the vertical bar must also have room for it.
    int most = static_cast<int>(std::lround((width - right) * 95 / 100.0));
    int least = static_cast<int>(std::lround((width - right) * 5 / 100.0));
    const int bar = _ui_get_scrollbar_width();
    if (data->vbar_side == kPaneSideRight) {
      most = std::min(most, width - bar - right);
    } else {
      least = std::max(least, left + bar);
    }
    int& percent = data->sash_percent;
    // The old position counts only when the size changed and it still fits. At an unchanged size
    // the percentage decides, so a newly set sash_percent takes effect.
    const bool keep_old = changed && set && old <= width - right;
    switch (attr_of(component, UI_gravity_Attr)) {
      case 1:
      case 4:
      case 7: {
        // The node pane keeps its width; a held sash shows the whole canvas.
        const int whole = graph->vbar_width + graph->canvas_width + left;
        // For a held sash the percentage is an upper limit. At width 400 and 50 percent, a canvas
        // needing 150 comes to 37 percent and gets 150; one needing 300 comes to 75 and gets 200.
        if (held && width > 0 && whole * 100 / width <= percent) {
          result = whole;
          percent = whole * 100 / width;
        } else {
          result = keep_old ? old : percent * width / 100;
        }
        break;
      }
      case 2:
      case 5:
      case 8: result = percent * width / 100; break;
      case 3:
      case 6:
      case 9: {
        // The attribute window keeps its width; a held sash shows every
        // column.
        const int all = width - graph->attr_vbar_width - data->columns_width - right;
        // Here the percentage is a lower limit on the sash, so the columns can take at most the
        // rest of the width.
        if (held && width > 0 && all * 100 / width >= percent) {
          result = all;
          percent = all * 100 / width;
        } else {
          // Moving the sash by the change in width keeps the attribute window as wide as before:
          // from 400 to 450 it moves 50 to the right.
          result = keep_old ? old + (width - before) : percent * width / 100;
        }
        break;
      }
      default: result = right; break;
    }
    // In a very narrow Tree least can exceed most; the inner max keeps the clamp valid, and least
    // then wins.
    result = std::clamp(result, least, std::max(least, most));
  }
  // Replaces an unset or held marker with a real position. The widths must be stored before the
  // bar sizes are worked out, as those are compared with them.
  data->sash_position = result;
  graph->window_width = result - left;
  data->attr_width = width - result - right;
  _ui_tree_get_scrollbar_size(data);
  return result;
}

// Lays the Tree out again after a size change: sash, panes, bars, then bar values. Without
// recompute_sash the stored sash and thicknesses are used as they stand.
int _ui_tree_resized(uiTreeData* data, int recompute_sash) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 1;
  const DBHandle component = graph->component;
  if (recompute_sash != 0) _ui_tree_layout_sash(data, attr_of(component, UI_width_Attr));
  set_pane_geometry(data, _ui_tree_pane_rects);
  for (int bar = 0; bar < 3; ++bar) _ui_tree_place_scrollbar(data, bar);
  _ui_graph_update_scrollbars(graph, 0);
  _ui_tree_update_scrollbars(data, 0);
  // Rows with a background of their own span the new width.
  uiGraphNode** nodes = nullptr;
  const int count = _ui_graph_get_viewable_nodes(graph, &nodes);
  for (int i = 0; i < count; ++i) {
    uiGraphNode* node = nodes[i];
    if ((node->flags & UI_GNODE_FULL_ROW) != 0) _ui_graph_draw_node(graph, node);
  }
  return 1;
}

// Derives the row height and indent from the font and symbol size. If the font can't be measured
// its sizes count as 0, and the scaled minimums of 20 and 16 still give usable rows.
void _ui_tree_row_metrics(uiGraphTop* graph) {
  if (graph == nullptr) return;
  // The font the Tree's style gives its nodes, from the Tree's own.
  DBHandle font = static_cast<DBHandle>(attr_of(graph->component, UI_font_Attr));
  const int style = static_cast<int>(graph->style_id);
  if (style >= 0) font = _ui_style_get_metric(style, GRAPH_PART_TREE_NODE, font);
  int char_width = 0, char_height = 0;
  if (_ui_font_get_metrics(font, &char_width, &char_height) != 0) char_width = char_height = 0;
  graph->char_width = char_width;
  graph->line_height = char_height;
  // With _ui_scale leaving numbers unchanged, a character width of 7 and symbols 16 wide give 2 +
  // 14 + 4 + 16 = 36; without symbols the 16 is raised to 20.
  int step = _ui_scale(2) + 2 * char_width;
  if (graph->symbol_width > 0) step += _ui_scale(4) + graph->symbol_width;
  graph->indent_step = std::max(step, _ui_scale(20));
  int row = std::max(graph->symbol_height, char_height);
  // An odd height goes up by one, 17 to 18, before the minimum is applied.
  if ((row & 1) != 0) ++row;
  graph->row_height = std::max(row, _ui_scale(16));
}

const uiTreePaneSteps* _ui_tree_pane_steps() {
  // Filled by position, so the order must match the fields of uiTreePaneSteps. Several steps share
  // a signature, and the compiler would not notice two of them swapped.
  static const uiTreePaneSteps steps = {
      _ui_tree_get_scrollbar_size,
      _ui_tree_place_scrollbar,
      _ui_tree_set_scrollbar_values,
      _ui_tree_pane_rects,
      _ui_tree_update_scrollbars,
      _ui_tree_relayout_attr,
      _ui_tree_place_cell_components,
  };
  return &steps;
}

// Gives a bar its range, page and value, writing only what differs. It leaves the bar alone while
// _ui_tree_scrollbar_following() is non-zero. The bar is sensitive only if enabled is set and the
// Tree itself is sensitive; otherwise its old numbers stay.
int _ui_tree_set_scrollbar_values(uiTreeData* data, int bar, int enabled) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr || _ui_tree_scrollbar_following() != 0) return 0;
  const DBHandle scrollbar = tree_scrollbar(graph->component, bar);
  if (scrollbar == DB_HANDLE_ERROR) return 0;
  const int sensitive =
      enabled != 0 && _ui_attr_retrieve_int(graph->component, UI_sensitive_Attr) != 0 ? 1 : 0;
  if ((_ui_attr_retrieve_int(scrollbar, UI_sensitive_Attr) != 0 ? 1 : 0) != sensitive)
    graph_put_int(scrollbar, UI_sensitive_Attr, sensitive);
  if (sensitive == 0) return 0;
  int value = 0, page = 0, range = 0;
  if (bar == 0) {
    value = graph->scroll_x, page = graph->window_width - graph->vbar_width,
    range = graph->canvas_width;
  } else if (bar == 1) {
    value = data->attr_offset, page = data->attr_width - graph->attr_vbar_width,
    range = data->columns_width;
  } else {
    // The vertical bar counts from the bottom: with scroll_y_max 300, a scroll_y of 0 gives the
    // value 300 and a scroll_y of 300 gives 0.
    value = graph->scroll_y_max - graph->scroll_y, page = graph->window_height - graph->hbar_height;
    range = graph->canvas_height;
  }
  if (range < 1) range = 1;
  if (page < 1) page = 1;
  const int old_range = _ui_attr_retrieve_int(scrollbar, UI_max_integer_Attr);
  const int old_page = _ui_attr_retrieve_int(scrollbar, UI_page_intervals_Attr);
  // The page filled the whole range before and still does, so there is nothing to scroll even if
  // both numbers changed.
  if (old_range == old_page && range == page) return 0;
  if (range != old_range) {
    // Redraw is off while the numbers change, so half-updated states are not painted. The range
    // goes in before the value, which is meant for the new range.
    graph_put_int(scrollbar, UI_redraw_Attr, 0);
    graph_put_int(scrollbar, UI_max_integer_Attr, range);
    graph_put_int(scrollbar, UI_intervals_Attr, range);
    graph_put_int(scrollbar, UI_page_intervals_Attr, page);
    graph_put_int(scrollbar, UI_integer_Attr, value);
    graph_put_int(scrollbar, UI_redraw_Attr, 1);
  } else if (page != old_page) {
    graph_put_int(scrollbar, UI_redraw_Attr, 0);
    graph_put_int(scrollbar, UI_page_intervals_Attr, page);
    graph_put_int(scrollbar, UI_integer_Attr, value);
    graph_put_int(scrollbar, UI_redraw_Attr, 1);
  } else if (value != _ui_attr_retrieve_int(scrollbar, UI_integer_Attr)) {
    graph_put_int(scrollbar, UI_integer_Attr, value);
  }
  return 0;
}
