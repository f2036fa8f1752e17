// Painting a Tree: a node's row in the node pane (its highlight, check box,
// image, label, marks, grid line and expand box), its cells in the
// attribute window, the panes' empty areas, buffered pane paints, the frame
// and the header strips.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "graph_internal.h"
#include "uicomponents/display_flags.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/images.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/graphics.h"
#include "uiplatform/services.h"
#include "uiplatform/text.h"
#include "uistyles/image_draw.h"
#include "uistyles/images.h"
#include "uistyles/richtext.h"
#include "uistyles/styles.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_window.h"

namespace {

// Style parts and colours the rows are painted with.
constexpr int kPartTree = 166, kPartTreeBody = 170, kPartTreeRow = 171, kPartTreeNode = 172;
constexpr int kPartExpanded = 174, kPartCollapsed = 173, kPartTableCell = 83, kPartSeparator = 84;
constexpr int kPartTableBody = 82, kPartHeaderButton = 37, kPartHeaderUpButton = 38, kPartHeaderUpArrow = 39;
constexpr int kPartHeaderDownButton = 40, kPartHeaderDownArrow = 41, kPartHeaderSplit = 42, kPartHeaderSplitVert = 43;
constexpr int kGreyText = 23, kSelectedBackground = 26, kParents = 255, kNone = -1;
// Item states of TreeNode and TableCell.
constexpr int kNormal = 0, kHot = 1, kSelected = 2, kFocused = 3, kDisabled = 4, kSelectedHot = 5,
              kSelectedFocus = 6;

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
// Both -1 and 255 stand for a colour that is not given. Code that picks between colours tests with
// this and falls through to the next candidate.
bool set(int colour) { return colour != kNone && colour != kParents; }

// A node's own style when it defines the part in state 0, else the Tree's.
int style_of(const uiGraphTop* graph, const uiGraphNode* node, int part) {
  // The node's style counts only when the node has a style name. Only state 0 is tested, so a
  // style that defines the part for other states alone is passed over.
  const int own = node != nullptr && node->style_name != nullptr ? static_cast<int>(node->style) : -1;
  if (own >= 0 && _ui_style_defines_part(own, part, 0) == 1) return own;
  return static_cast<int>(graph->style_id);
}

bool has_focus(const uiTreeWinData* win) { return win->focus != nullptr; }

// The order of the tests is the precedence: disabled, selected, focused, hot, normal. A selected
// node under the pointer gives kSelectedHot even when the Tree has the focus. Both the node and
// the Tree must be sensitive, or the row is disabled.
int item_state(const uiTreeWinData* win, const uiGraphNode* node, bool focus) {
  const DBHandle c = win->component;
  const bool sensitive = (node->flags & UI_GNODE_SENSITIVE) != 0 && get(c, UI_sensitive_Attr) != 0;
  if (!sensitive) return kDisabled;
  const bool hot = win->graph->hover_node == node;
  if ((node->flags & UI_GNODE_SELECTED) != 0) {
    if (hot) return kSelectedHot;
    return focus || get(c, UI_selection_visible_Attr) != 0 ? kSelectedFocus : kSelected;
  }
  if (focus && win->graph->active == node) return kFocused;
  return hot ? kHot : kNormal;
}

bool whole_row(const uiTreeWinData* win, const uiGraphNode* node) {
  return (node->flags & UI_GNODE_HIGHLIGHT_OFF) != 0 || get(win->component, UI_highlight_style_Attr) == 0;
}

// Gives kNone when the grid is off, so callers test the result with set and need not read the
// attribute again.
int grid_colour(const uiTreeWinData* win) {
  if (get(win->component, UI_show_grid_Attr) == 0) return kNone;
  const int style = static_cast<int>(win->graph->style_id);
  return _ui_style_get_text_color(style, kPartSeparator, get(win->component, UI_sensitive_Attr) != 0 ? 0 : 4);
}

// Colours that are not set and empty rectangles are dropped here, which lets callers pass a node's
// or column's optional colour without testing it.
void fill(ui_gc_t* gc, int colour, int x, int y, int width, int height) {
  if (!set(colour) || width <= 0 || height <= 0) return;
  _ui_gr_set_foreground(gc, colour);
  _ui_gr_fill_rectangle(gc, 0, x, y, width, height);
}

void draw_part(ui_gc_t* gc, int style, int part, int state, int x, int y, int width, int height) {
  if (style < 0 || width <= 0 || height <= 0) return;
  const ui_rect_t r{x, y, width, height};
  _ui_style_draw_part(gc, style, part, state, &r, nullptr, nullptr);
}

// An image by name, or by its key in the image database.
void draw_image(ui_gc_t* gc, DBHandle key, const char* name, int x, int y) {
  if (name == nullptr && key != DB_HANDLE_ERROR && key != 0 && db_key_is_valid(key) != 0) name = _ui_krn_image_name(key);
  if (name == nullptr || *name == 0) return;
  ui_image_ref_t ref = _ui_image_ref(name);
  if (_ui_image_resolve(&ref) != 0) return;
  ref.gc = gc;
  ref.x = x;
  ref.y = y;
  _ui_image_draw(&ref, 0);
}

DBHandle tree_font(const uiTreeWinData* win, int part) {
  return _ui_style_get_font(static_cast<int>(win->graph->style_id), part,
                            static_cast<DBHandle>(get(win->component, UI_font_Attr)));
}

// The rich-text flags of the Tree's RichText: 2 the markup form, 1 the RTF form.
int text_flags(DBHandle c) {
  const int rich = get(c, UI_rich_text_Attr);
  return rich == 2 ? 0x100 : rich == 1 ? 0x20 : 0;
}

// A label's size as the rich-text drawing lays it out; 0 x 0 when nothing
// was measured.
SIZE text_size(DBHandle c, const WCHAR* text, DBHandle font) {
  // Measures with the same text info and flags that draw_text uses. The two have to stay alike, or
  // boxes and centring computed from this size would not fit the text as drawn.
  SIZE size{};
  if (text == nullptr || *text == 0) return size;
  const ui_text_info_t info = tree_label_text_info(c);
  if (_ui_rich_text_extent(text, &info, text_flags(c), font, &size) != 0) size = SIZE{};
  return size;
}

// A label from its top-left corner: its markup or rich text read, its
// symbols shown as their images.
void draw_text(DBHandle c, ui_gc_t* gc, const WCHAR* text, DBHandle font, int colour, int x,
               int y) {
  if (text == nullptr || *text == 0) return;
  const ui_text_info_t info = tree_label_text_info(c);
  SIZE size{};
  if (_ui_rich_text_extent(text, &info, text_flags(c), font, &size) != 0) return;
  // Without a set colour, the text takes whatever foreground the context already has.
  if (set(colour)) _ui_gr_set_foreground(gc, colour);
  ui_rect_t box{x, y, static_cast<int>(size.cx), static_cast<int>(size.cy)};
  _ui_rich_text_draw(text, &info, text_flags(c), font, &box, 0, 3, nullptr, gc);
}

// The pane background over a rectangle of the pane (pane coordinates).
void pane_fill(uiTreeWinData* win, ui_gc_t* gc, int attribute, int colour, int x, int y, int width, int height) {
  // Uses the style's body part unless the Tree has a background of its own or the style lacks the
  // part. The part is drawn from the pane's origin and clipped to the rectangle: for x 0, y 40,
  // width 200, height 20 it is laid out over 200 by 60 and only the last 20 lines show. Separate
  // paints thus start from the same origin.
  const int style = static_cast<int>(win->graph->style_id);
  const int part = attribute != 0 ? kPartTableBody : kPartTreeBody;
  const int state = get(win->component, UI_sensitive_Attr) != 0 ? 0 : 4;
  if (win->own_background == 0 && style >= 0 && _ui_style_defines_part(style, part, state) == 1) {
    const ui_rect_t clip{x, y, width, height};
    const ui_rect_t pane{0, 0, std::max(width + x, 1), std::max(height + y, 1)};
    _ui_style_draw_part(gc, style, part, state, &pane, &clip, nullptr);
    return;
  }
  fill(gc, colour, x, y, width, height);
}

constexpr int kNodePane = 0;

// Where the label of a node starts in its row: after its check box and
// its image.
int label_left(const uiGraphTop* graph, const uiGraphNode* node) {
  int ax = node->x - graph->scroll_x;
  if (graph->check_mode != 0 && graph->check_width > 0 && (node->flags & UI_GNODE_CHECK_SHOWN) != 0)
    ax += _ui_scale(4) + graph->check_width;
  if (graph->symbol_width > 0) ax += graph->symbol_width + _ui_scale(4);
  return ax;
}

// The box around a label's text at ax, centred in the row.
ui_rect_t label_box(const uiTreeWinData* win, const uiGraphNode* node, int node_style, int ax, const WCHAR* text) {
  const uiGraphTop* graph = win->graph;
  int margins[4] = {};
  if (node_style >= 0) _ui_style_get_margins(node_style, kPartTreeNode, margins);
  const SIZE size = text_size(win->component, text, tree_font(win, kPartTreeNode));
  const int h = node->height, y = node->y - graph->scroll_y;
  const int text_height = node->text_height > 0 ? node->text_height : graph->line_height;
  const int left_margin = std::max(_ui_scale(1), margins[0]), right_margin = std::max(_ui_scale(1), margins[2]);
  const int box_height = std::min(h, text_height + std::max(1, margins[1]) + std::max(1, margins[3]));
  return ui_rect_t{ax, y + (h - box_height) / 2, static_cast<int>(size.cx) + left_margin + right_margin, box_height};
}

int pane_width(const uiGraphTop* graph) { return graph->window_width - graph->vbar_width; }

}  // namespace

// Copies the colours into the window data, where the painting code reads them, so a changed colour
// attribute or style takes effect in painting only after another call.
void tree_read_colors(uiTreeWinData* win) {
  const DBHandle c = win->component;
  win->foreground = get(c, UI_foreground_color_Attr);
  win->background = get(c, UI_background_color_Attr);
  win->alternate = get(c, UI_alternate_color_Attr);
  const int style = static_cast<int>(win->graph->style_id);
  const bool body_part = style >= 0 && _ui_style_defines_part(style, kPartTreeBody, 0) == 1;
  // The Tree's own background is used when one is given and the style has no body part. Scrolling
  // by copying follows the same value, since a styled body is drawn relative to the pane's origin
  // and not to the rows.
  win->own_background = win->background != kParents && !body_part ? 1 : 0;
  win->scroll_by_copying = win->own_background;
}

// Gives the box in pane coordinates, or -1 in all four values without a graph or node. For a
// parent at x 20, a 9 by 9 part, scroll 0 and no scaling, left is 20 + 8 - 4 = 24. A row at y 40
// with height 18 puts the top at 45.
void _ui_tree_expand_box_rect(uiGraphTop* graph, uiGraphNode* node, int* x, int* y, int* width, int* height) {
  *x = *y = *width = *height = -1;
  if (graph == nullptr || node == nullptr) return;
  int size[2] = {0, 0};
  const int style = static_cast<int>(graph->style_id);
  if (style < 0 || _ui_style_get_part_size(style, kPartCollapsed, size) != 0) size[0] = size[1] = 0;
  int w = size[0];
  const int h = size[1];
  const uiGraphNode* parent = graph_first_parent(node);
  int left = 0;
  if (parent != nullptr && parent->x != -1) {
    left = parent->x + _ui_scale(8) - w / 2;
  } else {
    left = node->x - _ui_scale(16);
    w += _ui_scale(2);
  }
  *x = left - graph->scroll_x;
  *y = node->y + node->height / 2 - h / 2 - graph->scroll_y;
  *width = w;
  *height = h + 1;
}

// Paints from back to front: row background, colour strip, check box, image, label, marks, grid
// line, links, expand box and separator. The order matters, because the row highlight and the
// backgrounds would cover anything painted before them.
int tree_draw_row(uiTreeWinData* win, ui_gc_t* gc, int focus_flag, uiGraphNode* node) {
  uiGraphTop* graph = win->graph;
  const DBHandle c = win->component;
  const bool focus = focus_flag != 0 && has_focus(win);
  const int y = node->y - graph->scroll_y;
  const int h = node->height;
  const int width = pane_width(graph);
  const int state = item_state(win, node, focus);
  const bool selected = (node->flags & UI_GNODE_SELECTED) != 0;
  const int node_style = style_of(graph, node, kPartTreeNode);
  // A selected row is highlighted even if the style does not define that state; other states need
  // the style to define them.
  const bool look = selected || _ui_style_defines_part(node_style, kPartTreeNode, state) == 1;
  const bool row = whole_row(win, node);
  const int grid = grid_colour(win);
  const int grid_line = set(grid) ? 1 : 0;
  // Remembers that something already covers the row. The label then must not lay the pane
  // background over it, which would cut a hole into the highlight.
  bool row_painted = false;
  // The row's background and a highlight across it.
  if (row || (node->flags & UI_GNODE_FULL_ROW) != 0) {
    // Row parts start at the scrolled left edge and span the wider of pane and canvas, so the
    // highlight scrolls with the row and still fills a pane wider than the canvas.
    const int across = std::max(width, graph->canvas_width);
    if (set(node->row_colour)) {
      fill(gc, node->row_colour, 0, y, width, h);
      row_painted = true;
    }
    const int own = node->style_name != nullptr ? static_cast<int>(node->style) : -1;
    if (own >= 0 && _ui_style_defines_part(own, kPartTreeRow, 0) == 1) {
      if (!row_painted) pane_fill(win, gc, kNodePane, win->background, 0, y, width, h);
      draw_part(gc, own, kPartTreeRow, 0, -graph->scroll_x, y, across, h);
      row_painted = true;
    }
    if (row && state != kNormal && look) {
      draw_part(gc, node_style, kPartTreeNode, state, -graph->scroll_x, y, across, h);
      row_painted = true;
    }
  }
  // The colour strip at the left edge.
  int strip_end = 0;
  // With no scaling and scroll 0, the 8 wide bar is centred in 16 pixels, from x 4. The grid line
  // then starts at 4 + 8 + 1 = 13, clear of the strip's outline.
  if (get(c, UI_tree_color_strip_Attr) != 0) {
    const int room = _ui_scale(16), bar = _ui_scale(8);
    const int bx = -graph->scroll_x + (room - bar) / 2;
    fill(gc, node->colour_strip, bx, y, bar, h - grid_line);
    if (set(grid)) {
      _ui_gr_set_foreground(gc, grid);
      const ui_rect_t outline{bx - 1, y - 1, bar + 2, h - grid_line + 2};
      _ui_gr_draw_frame(gc, 0, &outline, 1);
      strip_end = bx + bar + 1;
    }
  }
  // The label area, from the node's left edge.
  int margins[4] = {};
  if (node_style >= 0) _ui_style_get_margins(node_style, kPartTreeNode, margins);
  int ax = node->x - graph->scroll_x;
  // The check box.
  const bool sensitive = get(c, UI_sensitive_Attr) != 0;
  if (graph->check_mode != 0 && graph->check_width > 0 && (node->flags & UI_GNODE_CHECK_SHOWN) != 0) {
    // The mixed state is tested before the checked one, so a node with both flags shows the mixed
    // image.
    const int which = (node->flags & UI_GNODE_MIXED) != 0 ? 2 : (node->flags & UI_GNODE_CHECKED) != 0 ? 1 : 0;
    const DBHandle image =
        node->check_images[which] != DB_HANDLE_ERROR && node->check_images[which] != 0 ? node->check_images[which]
                                                                                        : graph->check_images[which];
    if (image != DB_HANDLE_ERROR) draw_image(gc, image, nullptr, ax, y + (h - graph->check_height) / 2);
    // The width is added even when no image was drawn, so that labels stay aligned; the same holds
    // for the node image below. label_left repeats both steps.
    ax += _ui_scale(4) + graph->check_width;
  }
  // The node's image: its own, else its type's.
  if (graph->symbol_width > 0) {
    const char* name = nullptr;
    // The type's image is used only when the node has none of its own, and it depends on whether
    // the node is expanded.
    if (node->image == DB_HANDLE_ERROR || node->image == 0) {
      name = (node->flags & UI_GNODE_EXPANDED) != 0 ? node->type->expanded_image : node->type->collapsed_image;
    }
    if (name != nullptr && *name != 0) {
      draw_image(gc, DB_HANDLE_ERROR, name, ax, y + (h - _ui_image_height_by_name(name)) / 2);
    } else if (node->image != DB_HANDLE_ERROR && node->image != 0) {
      draw_image(gc, node->image, nullptr, ax, y + (h - graph->symbol_height) / 2);
    }
    ax += graph->symbol_width + _ui_scale(4);
  }
  // The label box, centred in the row.
  WCHAR* text = nullptr;
  // The text comes from the graph's text pool and is released below, after the last drawing that
  // reads it. Code added between the two must not return early.
  _ui_graph_get_node_text(graph, node, &text);
  const DBHandle font = tree_font(win, kPartTreeNode);
  const int text_height = node->text_height > 0 ? node->text_height : graph->line_height;
  const int left_margin = std::max(_ui_scale(1), margins[0]);
  const ui_rect_t box = label_box(win, node, node_style, ax, text);
  if (set(node->background) && node->background != win->background) {
    fill(gc, node->background, box.x, box.y, box.width, box.height);
  } else if (!row_painted) {
    pane_fill(win, gc, kNodePane, win->background, box.x, box.y, box.width, box.height);
  }
  // The highlight around the label only.
  if (!row && state != kNormal && look) draw_part(gc, node_style, kPartTreeNode, state, box.x, box.y, box.width, box.height);
  // The text in the state's colour.
  int colour = _ui_style_get_text_color(node_style, kPartTreeNode, state);
  const bool disabled = state == kDisabled;
  if (!set(colour)) colour = disabled ? kGreyText : win->foreground;
  if (state == kNormal && set(win->foreground)) colour = win->foreground;
  if (!selected && !disabled && set(node->foreground)) colour = node->foreground;
  draw_text(c, gc, text, font, colour, box.x + left_margin, y + (h - text_height) / 2);
  _ui_graph_release_text(_ui_graph_text_pool(), &text);
  // The drop target and the focus.
  if (graph->drop == node && get(c, UI_auto_highlight_Attr) != 0) {
    // The frame lies one pixel outside the label box on each side, so it does not touch the
    // label's background or text.
    _ui_gr_set_foreground(gc, kSelectedBackground);
    const ui_rect_t mark{box.x - 1, box.y - 1, box.width + 2, box.height + 2};
    _ui_gr_draw_frame(gc, 0, &mark, 1);
  }
  if (focus && graph->active == node && _ui_comp_display_bits23_clear(c) == 0) _ui_gr_draw_focus_rect(gc, &box);
  // The grid line along the row's last pixel line.
  if (set(grid)) {
    _ui_gr_set_foreground(gc, grid);
    _ui_gr_fill_rectangle(gc, 0, strip_end, y + h - 1, width - strip_end, 1);
  }
  // The default style's link pieces in the row, which its background
  // covered, then the expand box.
  uiGraphNode* parent = graph_first_parent(node);
  const bool default_links = graph->link_redraw_hook == _ui_tree_95link_redraw;
  // Needed only for links drawn by the default hook. A node with an expand box is left out here
  // unless the highlight style covers whole rows.
  if (default_links && parent != nullptr && (parent->flags & UI_GNODE_HIDDEN) == 0 &&
      (!tree_shows_children(node) || row)) {
    const int gap = _ui_scale(4);
    const int x = parent->x + _ui_scale(8) - graph->scroll_x, mid = y + h / 2;
    const bool has_box = tree_shows_children(node);
    // Each four numbers are one line, as x, y, x, y. For a vertical at x 28 and a row at y 40 with
    // height 18, mid is 49: one line runs from x 32 to the node's left edge at y 49, the other
    // down x 28 from 40 to 45. The gap of 4 leaves room for the expand box.
    std::vector<int> pieces = {x + gap, mid, node->x - graph->scroll_x, mid, x, y, x, mid - gap};
    if (!has_box) pieces.insert(pieces.end(), {x, mid, x + gap, mid});
    // The vertical goes on to the row's last line only when a sibling follows; below the last
    // child it ends at this node.
    if (_ui_graph_next_sibling(node) != nullptr) pieces.insert(pieces.end(), {x, has_box ? mid + gap : mid, x, y + h - 1});
    // Every ancestor level that goes on below crosses the row.
    for (uiGraphNode* a = parent; row && a != nullptr && (a->flags & UI_GNODE_HIDDEN) == 0;) {
      uiGraphNode* up = graph_first_parent(a);
      if (up == nullptr || (up->flags & UI_GNODE_HIDDEN) != 0) break;
      if (_ui_graph_next_sibling(a) != nullptr) {
        const int ax2 = up->x + _ui_scale(8) - graph->scroll_x;
        pieces.insert(pieces.end(), {ax2, y, ax2, y + h - 1});
      }
      a = up;
    }
    for (size_t i = 0; i + 3 < pieces.size(); i += 4) tree_draw_link_line(win, gc, &pieces[i], 2);
  }
  // Comes after the links, so the box lies on top of them. Being sensitive is judged here by the
  // Tree alone, not by the node.
  if (default_links && parent != nullptr && tree_shows_children(node)) {
    int bx = 0, by = 0, bw = 0, bh = 0;
    _ui_tree_expand_box_rect(graph, node, &bx, &by, &bw, &bh);
    const int part = (node->flags & UI_GNODE_EXPANDED) != 0 ? kPartExpanded : kPartCollapsed;
    const int box_state = !sensitive ? 4 : graph->hover_node == node ? 1 : 0;
    if (bw > 0 && bh > 0) {
      if (_ui_style_part_flag(static_cast<int>(graph->style_id), part, box_state) == 0)
        pane_fill(win, gc, kNodePane, win->background, bx, by, bw, bh);
      // The rectangle from _ui_tree_expand_box_rect is one pixel higher than the style part, so
      // the height is reduced by one again.
      draw_part(gc, static_cast<int>(graph->style_id), part, box_state, bx, by, bw, bh - 1);
    }
  }
  // The separator beside the attribute window.
  if (_ui_tree_attr_shown(win->data) != 0) {
    const int sep_state = set(grid) ? 5 : sensitive ? 0 : 4;
    _ui_gr_set_foreground(gc, _ui_style_get_text_color(static_cast<int>(graph->style_id), kPartSeparator, sep_state));
    _ui_gr_fill_rectangle(gc, 0, width - 1, y, 1, h);
  }
  return 1;
}

// Paints the node's cells at the same y and height as its row in the node pane, which keeps the
// two panes in line. Horizontally it follows the attribute window's own offset. The row background
// and highlight go down first, then each column's cell and grid line.
int tree_draw_cells(uiTreeWinData* win, ui_gc_t* gc, int focus_flag, uiGraphNode* node) {
  uiGraphTop* graph = win->graph;
  uiTreeData* data = win->data;
  if (data == nullptr) return 1;
  const bool focus = focus_flag != 0 && has_focus(win);
  const int y = node->y - graph->scroll_y;
  const int h = node->height;
  const int state = item_state(win, node, focus);
  const int style = static_cast<int>(graph->style_id);
  const int grid = grid_colour(win);
  const int visible = data->attr_width - graph->attr_vbar_width;
  if ((node->flags & UI_GNODE_FULL_ROW) != 0) fill(gc, node->row_colour, 0, y, visible, h);
  const bool selected = (node->flags & UI_GNODE_SELECTED) != 0;
  // When cells are selected one by one, the highlight across the row is left out.
  if (whole_row(win, node) && get(win->component, UI_select_by_cell_Attr) == 0 && state != kNormal &&
      (selected || _ui_style_defines_part(style, kPartTableCell, state) == 1)) {
    draw_part(gc, style, kPartTableCell, state, 0, y, std::max(visible, data->columns_width), h);
  }
  const auto* record = static_cast<uiTreeNode*>(node->tree_data);
  const DBHandle font = tree_font(win, kPartTableCell);
  int x = -data->attr_offset;
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next) {
    // The default column belongs to the node pane, so it takes no width here. tree_draw_background
    // and tree_paint_header skip the same columns; all three must agree, or cells, backgrounds and
    // titles would drift apart.
    if ((col->flags & UI_TCOL_VISIBLE) == 0 || (col->flags & UI_TCOL_DEFAULT) != 0) continue;
    if (x >= visible) break;
    const int w = col->width_pixels;
    const uiTreeCell* cell = record != nullptr ? _ui_tree_find_cell(record->cells, col) : nullptr;
    // Without a cell the column shows only the background already painted and its part of the grid
    // line.
    if (cell != nullptr) {
      fill(gc, cell->background, x, y, w, h);
      const bool disabled = cell->sensitive == 0 || state == kDisabled;
      int colour = _ui_style_get_text_color(style, kPartTableCell, disabled ? 4 : state);
      if (!set(colour)) colour = disabled ? kGreyText : win->foreground;
      // A plain row takes the first colour set among cell, node and column. Selected and disabled
      // cells keep the colour chosen for their state, so they stay readable against the highlight.
      if (!selected && !disabled) {
        if (set(cell->foreground)) colour = cell->foreground;
        else if (set(node->foreground)) colour = node->foreground;
        else if (set(col->foreground)) colour = col->foreground;
      }
      const SIZE size = text_size(win->component, cell->label, font);
      const int room = w - _ui_scale(2) - static_cast<int>(size.cx);
      // Justification 2 centres and 3 aligns right. In a 100 wide column with a margin of 2 and a
      // 40 wide text, room is 58, so centred text starts at 2 + 29 = 31. A text that is too wide
      // gives a negative shift, raised to 0 below, so its beginning stays in view.
      const int shift = col->justification == 2 ? room / 2 : col->justification == 3 ? room : 0;
      draw_text(win->component, gc, cell->label, font, colour,
                x + _ui_scale(2) + std::max(0, shift), y + (h - static_cast<int>(size.cy)) / 2);
    }
    if (set(grid)) {
      _ui_gr_set_foreground(gc, grid);
      _ui_gr_fill_rectangle(gc, 0, x, y + h - 1, w, 1);
    }
    x += w;
  }
  return 1;
}

// Paints the empty area under the rows: stripes or the plain background, then for the attribute
// window the column colours and vertical grid lines on top.
void tree_draw_background(uiTreeWinData* win, int attribute, ui_gc_t* gc, const ui_rect_t* rect) {
  uiGraphTop* graph = win->graph;
  const int alternate = win->alternate;
  uiTreeData* data = win->data;
  uiGraphNode* root = data != nullptr ? data->root : nullptr;
  if (set(alternate) && graph->row_height > 0 && root != nullptr) {
    // Stripes of the row height counted from the root's row.
    const int top = root->y - graph->scroll_y;
    // Integer division rounds towards zero, so one is subtracted above the root's row. With rows
    // of 20 and the root at 10, a rectangle from y 0 gives row -1, which starts at -10. At y 45 it
    // is row 1, starting at 30.
    int row = (rect->y - top) / graph->row_height - (rect->y < top ? 1 : 0);
    for (int y = top + row * graph->row_height; y < rect->y + rect->height; y += graph->row_height, ++row) {
      const int y0 = std::max(y, rect->y), y1 = std::min(y + graph->row_height, rect->y + rect->height);
      // Odd rows take the alternate colour. The bit test also holds for negative rows, so the
      // pattern runs on unbroken above the root.
      if ((row & 1) != 0)
        fill(gc, alternate, rect->x, y0, rect->width, y1 - y0);
      else
        pane_fill(win, gc, attribute, win->background, rect->x, y0, rect->width, y1 - y0);
    }
  } else {
    pane_fill(win, gc, attribute, win->background, rect->x, rect->y, rect->width, rect->height);
  }
  if (attribute == 0 || data == nullptr) return;
  const int grid = grid_colour(win);
  int x = -data->attr_offset;
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next) {
    if ((col->flags & UI_TCOL_VISIBLE) == 0 || (col->flags & UI_TCOL_DEFAULT) != 0) continue;
    // Only the part of the column inside the rectangle is filled, so columns scrolled out on
    // either side give an empty span.
    const int left = std::max(x, rect->x), right = std::min(x + col->width_pixels, rect->x + rect->width);
    if (right > left) fill(gc, col->background, left, rect->y, right - left, rect->height);
    x += col->width_pixels;
    // The vertical grid line takes the column's last pixel, the same pixel that belongs to the
    // column's width and not to its neighbour.
    if (set(grid) && x - 1 >= rect->x && x - 1 < rect->x + rect->width) {
      _ui_gr_set_foreground(gc, grid);
      _ui_gr_fill_rectangle(gc, 0, x - 1, rect->y, 1, rect->height);
    }
  }
}

// Composes one pane area off screen: background first, then the rows that meet it. When the
// buffered context can't be opened, nothing is painted.
void tree_paint_pane(uiTreeWinData* win, ui_gc_t* target, const ui_rect_t* area, int attribute) {
  uiGraphTop* graph = win->graph;
  ui_gc_t gc{};
  if (_ui_gr_open_buffered_gc(nullptr, target, &gc) != 0) return;
  ui_rect_t r = *area;
  tree_draw_background(win, attribute, &gc, &r);
  ui_gc_t** slot = attribute != 0 ? &win->attr_gc : &win->body_gc;
  // The pane's slot holds the buffered context while rows are painted. The former value is kept
  // and put back before gc, a local variable, is closed, so no pointer to it outlives this call.
  ui_gc_t* saved = *slot;
  *slot = &gc;
  if (attribute != 0) {
    if (win->data != nullptr) {
      _ui_tree_redraw_rows_in_range(win->data, r.x + win->data->attr_offset, r.y + graph->scroll_y,
                                    r.x + r.width + win->data->attr_offset, r.y + r.height + graph->scroll_y);
    }
  } else {
    // Adding the scroll position turns pane coordinates into the nodes' own. With scroll_y 200, an
    // area from y 10 to 30 exposes 210 to 230.
    _ui_graph_process_expose(graph, r.x + graph->scroll_x, r.y + graph->scroll_y, r.x + r.width + graph->scroll_x,
                             r.y + r.height + graph->scroll_y);
    const int width = pane_width(graph);
    // Rows draw their own piece of the separator; this covers the whole height of the area,
    // including the space where there are no rows.
    if (r.x + r.width >= width && _ui_tree_attr_shown(win->data) != 0) {
      const int style = static_cast<int>(graph->style_id);
      const int sep_state = grid_colour(win) != kNone ? 5 : get(win->component, UI_sensitive_Attr) != 0 ? 0 : 4;
      _ui_gr_set_foreground(&gc, _ui_style_get_text_color(style, kPartSeparator, sep_state));
      _ui_gr_fill_rectangle(&gc, 0, width - 1, r.y, 1, r.height);
    }
  }
  *slot = saved;
  _ui_gr_close_gc(&gc);
}

// Fills the painted bounds with the background, then draws the style's frame over it if any side
// has a decoration size. The frame is laid out over the component's full size and not the bounds,
// so a partial paint gets the same frame.
void tree_paint_frame(DBHandle c, ui_gc_t* gc) {
  ui_rect_t b{};
  _ui_gr_get_bounds(gc, &b);
  const int style = get(c, UI_style_id_Attr);
  const int background = get(c, UI_background_color_Attr);
  const bool decorated = get(c, UI_left_decor_dim_Attr) != 0 || get(c, UI_top_decor_dim_Attr) != 0 ||
                         get(c, UI_right_decor_dim_Attr) != 0 || get(c, UI_bottom_decor_dim_Attr) != 0;
  fill(gc, background, b.x, b.y, b.width, b.height);
  if (decorated && style >= 0) {
    const int state = get(c, UI_sensitive_Attr) == 0 ? 4 : get(c, UI_highlight_Attr) != 0 ? 1 : 0;
    draw_part(gc, style, kPartTree, state, 0, 0, get(c, UI_width_Attr), get(c, UI_height_Attr));
  }
}

// Paints the header strip above the node pane or, with attribute set, the one above the attribute
// window. All positions are computed from the strip's own corner and moved by the origin only when
// drawing.
void tree_paint_header(DBHandle c, ui_gc_t* gc, int attribute, int origin_x, int origin_y) {
  uiTreeData* data = tree_data_of(c);
  const int style = get(c, UI_style_id_Attr);
  if (data == nullptr || data->graph == nullptr) return;
  // The buttons are laid out over the whole strip, whatever part of it is
  // painted.
  int pane[4] = {}, header[4] = {}, attr[4] = {}, attr_header[4] = {};
  _ui_tree_pane_rects(c, nullptr, pane, header, attr, attr_header, data);
  const int* strip = attribute != 0 ? attr_header : header;
  const ui_rect_t b{0, 0, strip[2], strip[3]};
  const int state = get(c, UI_sensitive_Attr) != 0 ? 0 : 4;
  const DBHandle font = _ui_style_get_font(style, kPartHeaderButton, static_cast<DBHandle>(get(c, UI_font_Attr)));
  int margins[4] = {};
  if (style >= 0) _ui_style_get_margins(style, kPartHeaderButton, margins);
  const bool hot_shown = get(c, UI_column_selection_policy_Attr) != 0;
  const int selected_count = _ui_attr_count(c, UI_selected_columns_Attr);
  const auto* selected = selected_count > 0 ? static_cast<const int*>(_ui_attr_retrieve_ptr(c, UI_selected_columns_Attr))
                                            : nullptr;
  // Selected columns are listed by position, counted over the whole column ring. The loop at the
  // end therefore raises position for skipped columns too.
  const auto is_selected = [&](int position) {
    for (int i = 0; selected != nullptr && i < selected_count; ++i)
      if (selected[i] == position) return true;
    return false;
  };
  int split_size[2] = {0, 0};
  if (style < 0 || _ui_style_get_part_size(style, kPartHeaderSplitVert, split_size) != 0) split_size[0] = 0;
  // Draws one header button: its body, an optional split part, an optional sort arrow and the
  // title. A null column gives an empty button, used for the space behind the last column. States
  // for selection and pointer apply only when the Tree is sensitive.
  const auto button = [&](const TreeColumn* col, int position, int x, int width) {
    // Selected columns show pressed; the column under the pointer shows hot.
    int pointed = state;
    if (state == 0 && col != nullptr && is_selected(position))
      pointed = kSelected;
    else if (state == 0 && col != nullptr && data->hover_node == nullptr && data->hover_column == col)
      pointed = (col->flags & UI_TCOL_SPLIT_HOVER) != 0 ? 7 : 1;
    // Without column selection a button never shows hot.
    const int look = !hot_shown && (pointed == 1 || pointed == 7) ? 0 : pointed;
    // A column with a child menu keeps a split part at the button's right
    // end, which opens the menu.
    const bool menu = col != nullptr && col->child_menu != DB_HANDLE_ERROR && col->child_menu != 0 &&
                      db_key_is_valid(col->child_menu) != 0;
    // Kept within the button's width, so a very narrow column does not get a split part reaching
    // over its left neighbour.
    const int split = menu ? std::min(split_size[0], width) : 0;
    // A sorted column shows its arrow at the right end before the split part.
    const int sort = col != nullptr ? col->sort_arrow : 0;
    const int part = sort == 0 ? kPartHeaderButton : sort == 1 ? kPartHeaderUpButton : kPartHeaderDownButton;
    draw_part(gc, style, part, look, origin_x + x, origin_y, width, b.height);
    if (menu) {
      if (_ui_style_defines_part(style, kPartHeaderSplit, 0) == 1)
        draw_part(gc, style, kPartHeaderSplit, look, origin_x + x, origin_y, width - split, b.height);
      // Starts from pointed and not from look, so the split part can show hot even where column
      // selection is off. An open menu shows it pressed, and state 7 falls back to 1 when the
      // style does not define it.
      int split_look = pointed;
      if ((col->flags & UI_TCOL_MENU_OPEN) != 0)
        split_look = kSelected;
      else if (split_look == 7 && _ui_style_defines_part(style, kPartHeaderSplitVert, 7) != 1)
        split_look = 1;
      draw_part(gc, style, kPartHeaderSplitVert, split_look, origin_x + x + width - split, origin_y, split, b.height);
    }
    int arrow[2] = {0, 0};
    const int arrow_part = sort == 1 ? kPartHeaderUpArrow : kPartHeaderDownArrow;
    // A zero width stands for no arrow from here on, whether the column is unsorted or the style
    // has no usable size for it.
    if (sort == 0 || style < 0 || _ui_style_get_part_size(style, arrow_part, arrow) != 0 || arrow[0] <= 0 ||
        arrow[1] <= 0)
      arrow[0] = 0;
    // Room kept free right of the title. With a margin of 3, no split part, an arrow of 8 and no
    // scaling, that is 3 + 0 + 8 + 16 = 27 pixels.
    const int right = std::max(1, margins[2]) + split + (arrow[0] > 0 ? arrow[0] + _ui_scale(16) : 0);
    if (arrow[0] > 0)
      draw_part(gc, style, arrow_part, look, origin_x + x + width - split - std::max(1, margins[2]) - arrow[0],
                origin_y + (b.height - arrow[1]) / 2, arrow[0], arrow[1]);
    if (col == nullptr || col->title == nullptr) return;
    int colour = _ui_style_get_text_color(style, part, look);
    if (!set(colour)) colour = 36;
    const SIZE size = text_size(c, col->title, font);
    const int left = std::max(1, margins[0]), room = width - left - right, text = static_cast<int>(size.cx);
    // In a button of 120 with 3 kept free on both sides, room is 114, so a centred title of 50
    // moves right by 32. A title wider than the room starts at the left margin.
    const int shift = col->justification == 2 ? (room - text) / 2 : col->justification == 3 ? room - text : 0;
    draw_text(c, gc, col->title, font, colour, origin_x + x + left + std::max(0, shift),
              origin_y + (b.height - static_cast<int>(size.cy)) / 2);
  };
  if (attribute == 0) {
    // The node pane has a single button over its full width, titled from the default column.
    const TreeColumn* def = nullptr;
    for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next)
      if ((col->flags & UI_TCOL_DEFAULT) != 0) def = col;
    button(def, 0, 0, b.width);
    return;
  }
  int x = -data->attr_offset, position = 0;
  for (TreeColumn* col = data->columns.next; col != &data->columns; col = col->next, ++position) {
    if ((col->flags & UI_TCOL_VISIBLE) == 0 || (col->flags & UI_TCOL_DEFAULT) != 0) continue;
    if (x > data->attr_width) break;
    // Columns that end left of the strip are not drawn but still advance x, so those that follow
    // land in their scrolled place.
    if (x + col->width_pixels >= 0) button(col, position, x, col->width_pixels);
    x += col->width_pixels;
  }
  // When the columns end before the strip does, a blank button fills the rest.
  if (x < data->attr_width) button(nullptr, -1, x, data->attr_width - x);
}

// Draws a connected line through count points, given as x and y in turn and in pane coordinates.
// Fewer than two points draw nothing. The result is 1 on every path, so callers can't tell from it
// whether a line was drawn.
int tree_draw_link_line(uiTreeWinData* win, ui_gc_t* gc, const int* points, int count) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || count < 2) return 1;
  std::vector<ui_point_t> line(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) line[static_cast<size_t>(i)] = ui_point_t{points[2 * i], points[2 * i + 1]};
  int colour = 18;  // 3D_DARK_SHADOW
  int style = 0;
  // The default hook has its own look, and a style without a set colour there means that no links
  // are drawn at all. Other hooks keep the dark shadow colour and style 0.
  if (graph->link_redraw_hook == _ui_tree_95link_redraw) {
    // Dotted in the expanded node's text colour, or not at all.
    colour = _ui_style_get_text_color(static_cast<int>(graph->style_id), kPartExpanded, 0);
    if (!set(colour)) return 1;
    style = 1;
  }
  HPEN pen = _ui_gr_create_pen(gc, colour, style, 1);
  if (pen == nullptr) return 1;
  _ui_gr_draw_lines(gc, reinterpret_cast<ui_paint_t>(pen), line.data(), count);
  // The pen is created for this one line and has to be destroyed on each call, or every link
  // painted would leave one behind.
  _ui_gr_destroy_pen(&pen);
  return 1;
}

// Gives the label's box outside of painting, using the same label_left and label_box rules as
// tree_draw_row, so that it matches what is on screen. The pooled text is needed only for
// measuring and is released before the box is returned by value.
ui_rect_t tree_label_box(uiTreeWinData* win, uiGraphNode* node) {
  uiGraphTop* graph = win->graph;
  WCHAR* text = nullptr;
  _ui_graph_get_node_text(graph, node, &text);
  const ui_rect_t box = label_box(win, node, style_of(graph, node, kPartTreeNode), label_left(graph, node), text);
  _ui_graph_release_text(_ui_graph_text_pool(), &text);
  return box;
}
