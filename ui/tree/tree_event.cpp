// The Tree's event core and the input of its panes: presses (an activation
// when a second press follows close by within the double-click time),
// releases, motion and focus of the body and the attribute window, the
// popup menu, the frame's focus and hover highlight, and type-ahead.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graph_internal.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "tree_window_internal.h"
#include "uicomponents/display_flags.h"
#include "uicomponents/layout.h"
#include "uikernel/arglist.h"
#include "uikernel/attrcore.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/graphics.h"
#include "uiplatform/help.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/vwin.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uikernel/actions.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"
#include "uitree/tree_window.h"

namespace {

// Turns pointer, key and focus input of the two panes into calls on the graph, the column code and
// the menus. The pane functions add the scroll offsets to window coordinates and hand most input
// straight to the graph, while header strips, and border presses inside a pane, go through
// _ui_tree_event, which picks a handler by code. Side 0 is the node pane and any other side the
// attribute window. Press, sizing and type-ahead state is held once for all Trees, so a press is
// matched by its area and a border drag by its component. A border press must come before the drag
// and the release that finish it.
constexpr int kPopup = UI_RButtonArm_Action, kFocusIn = UI_FocusIn_Action, kFocusOut = UI_FocusOut_Action;
constexpr int kKey = UI_Key_Action, kEnter = UI_Enter_Action, kExit = UI_Exit_Action;
constexpr int kPartTree = 166, kPartTreeHorzScroll = 167;
constexpr int kActivateDistance = 5;
// Header button parts: the button, its split look and its split part.
constexpr int kPartHeaderButton = 37, kPartHeaderSplit = 42, kPartHeaderSplitVert = 43;

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// The last button 1 press of a pane: where and when.
struct LastPress {
  // Null means that no first press is waiting; assigning a fresh LastPress{} is how the press code
  // forgets one.
  void* area = nullptr;
  int time = 0, x = 0, y = 0;
};
LastPress g_last;

// Type-ahead: what was typed so far and when the last key came.
std::vector<WCHAR> g_typed;
// Time of the last key event, whether or not type-ahead used it; it means nothing until g_keyed is
// set by the first key.
int g_last_key_time = 0;
bool g_keyed = false;

// A stored handle can outlive the object it names, so besides the two empty values the database
// itself is asked whether the key still exists.
bool valid_key(DBHandle k) { return k != DB_HANDLE_ERROR && k != 0 && db_key_is_valid(k) != 0; }

// The frame's style part: none without decorations.
int frame_part(DBHandle c) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  if (get(c, UI_left_decor_dim_Attr) == 0 && get(c, UI_top_decor_dim_Attr) == 0 &&
      get(c, UI_right_decor_dim_Attr) == 0 && get(c, UI_bottom_decor_dim_Attr) == 0)
    return -1;
  // With the attribute window shown, scrollbar 1 decides between the two parts, otherwise
  // scrollbar 0. No scrollbar, or a hidden one, gives the plain part.
  const DBHandle bar = tree_scrollbar(c, _ui_tree_attr_shown(data) != 0 ? 1 : 0);
  return bar != DB_HANDLE_ERROR && get(bar, UI_visible_Attr) != 0 ? kPartTreeHorzScroll : kPartTree;
}

// Picks the menu from the hover state: the hovered node's, else the hovered column's, else the
// component's own. The column is looked at only when no node is hovered, so a node without a menu
// goes straight to the component's. A handle that has become invalid is reset to DB_HANDLE_ERROR
// on the way.
int popup(DBHandle c) {
  uiTreeData* data = _ui_tree_data_of(c);
  DBHandle menu = DB_HANDLE_ERROR;
  if (data != nullptr && data->hover_node != nullptr) {
    if (valid_key(data->hover_node->popup_menu)) menu = data->hover_node->popup_menu;
    else if (data->hover_node->popup_menu != DB_HANDLE_ERROR) data->hover_node->popup_menu = DB_HANDLE_ERROR;
  } else if (data != nullptr && data->hover_column != nullptr) {
    if (valid_key(data->hover_column->popup_menu)) menu = data->hover_column->popup_menu;
    else if (data->hover_column->popup_menu != DB_HANDLE_ERROR) data->hover_column->popup_menu = DB_HANDLE_ERROR;
  }
  if (menu == DB_HANDLE_ERROR) menu = _ui_krn_get_popup_menu(c);
  if (menu != DB_HANDLE_ERROR) _ui_krn_process_button3(c, menu);
  return 0;
}

// A label from its first significant character: blanks and tokens skipped.
const WCHAR* significant(const WCHAR* label, const ui_token_info& tokens) {
  // With a start of '{' and an end of '}', " {img} Name" yields "Name". A token start of 0 turns
  // token skipping off, and a token that is not closed runs to the end of the label, which leaves
  // an empty string.
  const WCHAR* p = label;
  while (*p != 0) {
    if (*p == u' ' || *p == u'\t') {
      ++p;
    } else if (tokens.start != 0 && *p == static_cast<WCHAR>(tokens.start)) {
      while (*p != 0 && *p != static_cast<WCHAR>(tokens.end)) ++p;
      if (*p != 0) ++p;
    } else {
      break;
    }
  }
  return p;
}

// Folds ASCII a to z only; other letters must match exactly. Typed characters are stored folded,
// so a comparison has to fold just the label's side.
WCHAR upper(WCHAR ch) { return ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - u'a' + u'A') : ch; }

// In repeated mode just the first significant character counts, so A typed three times still
// matches "apple". Otherwise the whole typed text must be a prefix: A, B matches " Abc" but not
// "A". The typed text must not be empty, because back() is read; type_ahead adds the character
// before it searches.
bool matches(const WCHAR* label, bool repeated, const ui_token_info& tokens) {
  const WCHAR* p = significant(label, tokens);
  if (repeated) return upper(*p) == g_typed.back();
  for (WCHAR typed : g_typed) {
    if (*p == 0 || upper(*p) != typed) return false;
    ++p;
  }
  return true;
}

// The menu key (the Apps key, or the menu's own accelerator such as
// Shift+F10) posts the active node's menu, else the Tree's, at the active
// node's bottom-left corner.
constexpr int kAppsKey = 27;

bool popup_key(DBHandle c, unsigned key) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  uiGraphNode* active = graph != nullptr ? graph->active : nullptr;
  // Without an active node there is no place to post the menu, so the key is reported as unused
  // and type-ahead gets its turn.
  if (active == nullptr) return false;
  const DBHandle menu = valid_key(active->popup_menu) ? active->popup_menu : _ui_krn_get_popup_menu(c);
  if (!valid_key(menu)) return false;
  // A key code holds the character in its low 16 bits, the key id in bits 16 to 23 and the
  // modifiers in bits 24 to 26. The accelerator code of the menu is unpacked in the same way.
  const auto id = static_cast<int>((key >> 16) & 0xFF), modifiers = static_cast<int>((key >> 24) & 7);
  const auto own = static_cast<unsigned>(get(menu, UI_accelerator_code_Attr));
  const auto own_id = static_cast<int>((own >> 16) & 0xFF), own_modifiers = static_cast<int>((own >> 24) & 7);
  // The Apps key is accepted with whatever modifiers. The menu's accelerator must agree in both id
  // and modifiers, and one with both parts zero counts as not set, so that it cannot match a key
  // whose id is 0.
  if (id != kAppsKey && ((own_id == 0 && own_modifiers == 0) || own_id != id || own_modifiers != modifiers))
    return false;
  _ui_comp_set_display_bit3(c, 1);
  int r[4] = {0, 0, 0, 0};
  // If the node's rectangle cannot be read it becomes all zeros, and the menu then opens at the
  // component's own screen origin.
  if (_ui_krn_class_do_operation(c, UI_item_retrieve_Op, active->name, UI_rectangle_Attr, r, 0) != 0)
    r[0] = r[1] = r[2] = r[3] = 0;
  int sx = 0, sy = 0;
  _ui_get_screen_pos(c, &sx, &sy);
  // The node's rectangle is moved to screen coordinates. With the component at 100, 200 and a node
  // rectangle of 10, 40, 80, 16 this gives 110, 240, 80, 16, so the corner is 110, 256.
  const ui_arg_rect rect{sx + r[0], sy + r[1], r[2], r[3]};
  const ui_arg_point corner{rect.x, rect.y + rect.height};
  _ui_krn_do_operation(menu, UI_menu_set_location_Op, &corner, &rect);
  _ui_krn_popup_menu(c, menu, nullptr);
  return true;
}

// Searches the visible nodes for the typed text and makes the first sensitive match active.
// Returns 0 for a key it does not take and 1 for one it consumed, even when no node matched.
int type_ahead(DBHandle c, int side, int time, unsigned key) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr || graph->active == nullptr) return 0;
  const int id = static_cast<int>((key >> 16) & 0xFF);
  const int modifiers = static_cast<int>((key >> 24) & 7);
  // Takes keys of the node pane that carry a character, with an id of 0 or from 32 to 127.
  // Modifier bit 0 may be set, but bit 1 or 2 rules the key out.
  if (side != 0 || get(c, UI_keyboard_auto_scroll_Attr) == 0 || (key & 0xFFFF) == 0 || (id != 0 && (id < 32 || id > 127)) ||
      (modifiers & 6) != 0)
    return 0;
  const WCHAR ch = upper(_ui_key_native_char(static_cast<ui_keycode_t>(key)));
  // Starts the text afresh on the first key, when the clock went backwards, or after a pause
  // longer than the caret blink time. With a blink time of 500, keys at 1000 and 1500 belong
  // together and one at 2001 starts over.
  if (!g_keyed || time < g_last_key_time || time - g_last_key_time > _ui_get_caret_blink_time()) g_typed.clear();
  g_typed.push_back(ch);
  bool repeated = true;
  // A single character counts as repeated too, so typing one letter and typing it again both step
  // on to the next node that begins with it.
  for (WCHAR t : g_typed) repeated = repeated && t == ch;
  ui_token_info tokens{};
  _ui_comp_get_token_info(c, &tokens);
  uiGraphNode* start = graph->active;
  // Two or more differing characters start at the active node itself, so that a growing prefix can
  // stay where it is: A moves to "Abc", and a following B keeps it there. A repeated letter starts
  // behind the active node instead, or it would find the same node again.
  uiGraphNode* n = !repeated && g_typed.size() >= 2 ? start : nullptr;
  auto next = [&](uiGraphNode* from) {
    // The search wraps from the last visible node to the root. A null root ends the loop.
    uiGraphNode* k = _ui_graph_next_visible_node(from);
    return k != nullptr ? k : data->root;
  };
  if (n == nullptr) n = next(start);
  // Bounds the walk by the number of nodes, in case it does not come back to the start node, for
  // instance when the active node is not among the visible ones.
  long budget = static_cast<long>(graph->nodes_in_use) + 1;
  while (n != nullptr && budget-- > 0) {
    if ((n->flags & UI_GNODE_SENSITIVE) != 0 && n->label != nullptr && matches(n->label, repeated, tokens)) {
      if (n != graph->active) _ui_graph_set_active_node(graph, n, 1, -1);
      return 1;
    }
    n = next(n);
    if (n == start) break;
  }
  return 1;
}

}  // namespace

namespace {

// Column sizing, one Tree at a time: the border dragged (-1 the sash), the
// pointer's distance from it at the press, the border before it, the
// allowed range and the feedback line; the last press that started
// sizing, for double clicks.
struct Sizing {
  bool on = false;
  int index = 0, offset = 0, left = 0, least = 0, most = 0;
  ui_rect_t line{};
  int last_time = 0;
  DBHandle last_component = DB_HANDLE_ERROR;
};
// Index, left border and limits stay readable after the drag is switched off; header_release
// relies on that.
Sizing g_sizing;

int border_position(int container_x) {
  // Removing the press offset keeps the border from jumping to the pointer. With an offset of 3
  // and limits 20 and 200, a pointer at 150 gives 147 and one at 400 gives 200. The inner max is
  // needed because std::clamp requires its upper bound not to be below its lower one.
  return std::clamp(container_x - g_sizing.offset, g_sizing.least, std::max(g_sizing.least, g_sizing.most));
}

// Draws by inversion in the container, so inverting the same rectangle a second time restores what
// was there. The line can therefore cross both panes without saving any pixels.
void invert_line(DBHandle c, const ui_rect_t& line) {
  uiTreeWinData* win = tree_win_of(c);
  if (win == nullptr) return;
  const TreeAreaOps& ops = tree_areas(win);
  ui_gc_t gc{};
  if (ops.open_gc(win->container, &gc) != 0) return;
  _ui_gr_invert_rect(&gc, &line);
  ops.close_gc(win->container, &gc);
}

void cancel_sizing(DBHandle c) {
  // A width of 0 means that no line has been drawn since the press. With full-window dragging the
  // column itself moves and there is no line to take off.
  if (g_sizing.on && _ui_get_drag_full_windows() == 0 && g_sizing.line.width != 0) invert_line(c, g_sizing.line);
  g_sizing.on = false;
  g_sizing.line = ui_rect_t{};
}

void read_limits(DBHandle c) {
  // The sash has no column before it, so its width is measured from 0; other borders measure from
  // the right edge of the preceding column.
  g_sizing.left = g_sizing.index < 0 ? 0 : tree_column_right_edge(c, g_sizing.index - 1);
  tree_column_drag_limits(c, g_sizing.index, &g_sizing.least, &g_sizing.most);
}

// The pointer over a header strip: the column under it and whether it is
// on the column's split part; both strips repaint when that changes what
// they show.
int header_hover(DBHandle c, int side, int x) {
  int draggable = 0;
  tree_column_border_at(c, side, x, &draggable);
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return draggable;
  const int style = get(c, UI_style_id_Attr);
  int split[2] = {0, 0};
  // If the style gives no size for the split part its width counts as 0, so the split area begins
  // right at the column's end.
  if (style < 0 || _ui_style_get_part_size(style, kPartHeaderSplitVert, split) != 0) split[0] = 0;
  TreeColumn* column = nullptr;
  bool on_split = false;
  if (side == 0) {
    // The node pane's header stands for the default column, whose split part lies at the right end
    // of the window rather than at the column's own edge. With a window 200 wide and a split part
    // of 16, it starts at x 184. A negative x finds no column.
    for (TreeColumn* col = data->columns.next; x >= 0 && col != &data->columns; col = col->next)
      if ((col->flags & UI_TCOL_DEFAULT) != 0) column = col;
    on_split = column != nullptr && valid_key(column->child_menu) && x >= data->graph->window_width - split[0];
  } else if (x >= 0) {
    column = _ui_tree_column_at(data, x + data->attr_offset);
    if (column != nullptr && valid_key(column->child_menu)) {
      // Header positions are window coordinates, so the horizontal scroll offset is added before
      // the column's start is subtracted.
      const int within = x + data->attr_offset - _ui_tree_col_x(data, column);
      on_split = within >= _ui_tree_col_width(column) - split[0];
    }
  }
  const bool changed = data->hover_node != nullptr || data->hover_column != column;
  if (changed) {
    data->hover_node = nullptr;
    if (data->hover_column != column) {
      // The split flag lives on the column, so the old column must lose it before the pointer
      // moves on; otherwise it would keep its split look.
      if (data->hover_column != nullptr) data->hover_column->flags &= ~UI_TCOL_SPLIT_HOVER;
      data->hover_column = column;
    }
  }
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  const auto repaint = [&] {
    if (_ui_krn_is_realized(c) == 1 && row != nullptr && row->invalidate_headers != nullptr) row->invalidate_headers(data);
  };
  // Entering or leaving the split part is a visible change and repaints both strips. A mere change
  // of hover repaints only when the style defines one of the header parts for state 1, which
  // spares styles without a hover look the work.
  if (column != nullptr && on_split && (column->flags & UI_TCOL_SPLIT_HOVER) == 0) {
    column->flags |= UI_TCOL_SPLIT_HOVER;
    repaint();
  } else if (column != nullptr && !on_split && (column->flags & UI_TCOL_SPLIT_HOVER) != 0) {
    column->flags &= ~UI_TCOL_SPLIT_HOVER;
    repaint();
  } else if (changed && (_ui_style_defines_part(style, kPartHeaderButton, 1) == 1 ||
                         _ui_style_defines_part(style, kPartHeaderSplit, 1) == 1 ||
                         _ui_style_defines_part(style, kPartHeaderSplitVert, 1) == 1)) {
    repaint();
  }
  return draggable;
}

// Either starts a border drag or handles a click on the strip. point holds the strip x, an unused
// 0, the container x and the modifiers. The result 0 tells tree_area_press not to grab the
// pointer, as after a double click or an opened column menu.
int header_press(DBHandle c, int side, int time, const int* point) {
  int draggable = 0;
  const int index = tree_column_border_at(c, side, point[0], &draggable);
  if (draggable == 0) {
    // A click on a split part opens its column's child menu; one on a
    // button selects its column (the default one in the node pane header).
    _ui_help_event(c, UI_HELP_PRESS);
    // The hover state is refreshed at the press position first, since the split flag tested next
    // may be missing or stale if no motion came before the press.
    header_hover(c, side, point[0]);
    uiTreeData* data = _ui_tree_data_of(c);
    if (data != nullptr && data->hover_column != nullptr && (data->hover_column->flags & UI_TCOL_SPLIT_HOVER) != 0) {
      tree_popup_column_menu(data, data->hover_column);
      return 0;
    }
    const int column = side == 0 ? 0 : tree_column_at_x(c, point[0], 0, nullptr);
    if (column >= 0) tree_select_column(c, column, (point[3] & 7) << 24, 1);
    return 1;
  }
  // Two presses in the same millisecond of the server's clock are a
  // double click too.
  if (g_sizing.last_component == c && g_sizing.last_time != 0 && time >= g_sizing.last_time &&
      time - g_sizing.last_time < _ui_get_double_click_time()) {
    // A double click fits the column, or the node pane to its content.
    tree_autosize_column(c, index);
    // Zero stands for no earlier press, so a third quick press starts a new drag instead of
    // fitting the column again.
    g_sizing.last_time = 0;
    g_sizing.on = false;
    return 0;
  }
  g_sizing.last_time = time;
  g_sizing.last_component = c;
  g_sizing.index = index;
  const int right = tree_column_right_edge(c, index);
  // Starts one pixel left of the border, the same position header_drag computes for an unmoved
  // pointer, so motion without a change of x does nothing. The width stays 0 because nothing is
  // drawn yet.
  g_sizing.line = ui_rect_t{right - 1, 0, 0, 0};
  // A press at container x 123 on a border at 120 gives an offset of 3. If the pointer is then at
  // 150 the border is at 147, and a column starting at 80 becomes 67 wide.
  g_sizing.offset = point[2] - right;
  read_limits(c);
  g_sizing.on = true;
  return 1;
}

void header_drag(DBHandle c, const int* point) {
  if (!g_sizing.on) return;
  const int p = border_position(point[2]);
  if (p - 1 == g_sizing.line.x) return;
  g_sizing.line.x = p - 1;
  if (_ui_get_drag_full_windows() != 0) {
    // Full-window dragging resizes at once, and since that can shift the borders the limits are
    // read anew before the next motion.
    tree_set_column_width(c, g_sizing.index, std::max(0, p - g_sizing.left), 1);
    read_limits(c);
    return;
  }
  const ui_rect_t previous = g_sizing.line.width != 0 ? g_sizing.line : ui_rect_t{};
  ui_rect_t next{p - 1, 0, 2, _ui_attr_retrieve_int(c, UI_height_Attr)};
  invert_line(c, next);
  if (previous.width != 0) invert_line(c, ui_rect_t{previous.x, previous.y, previous.width, previous.height});
  g_sizing.line = next;
}

int header_release(DBHandle c, const int* point) {
  if (g_sizing.on) {
    const int p = border_position(point[2]);
    // Sizing ends before the width is set, so the feedback line is dealt with while the old layout
    // is still on screen. The saved index and left border survive the cancel and are used below.
    cancel_sizing(c);
    tree_set_column_width(c, g_sizing.index, std::max(0, p - g_sizing.left), 1);
    // Index -1 is the sash; moving it is also reported as a select with the move action.
    if (g_sizing.index == -1) _ui_tree_fire_select(c, UI_Move_Action);
    return 0;
  }
  // Without a drag this is the end of a click on the strip, and it is reported only when columns
  // can be selected.
  if (get(c, UI_column_selection_policy_Attr) != 0) {
    _ui_tree_fire_select(c, 0);
    _ui_krn_do_action(c, UI_ColumnSelect_Action);
  }
  return 0;
}

}  // namespace

// The header codes take the side in a, the x or the time in b, and a point array, modifiers or a
// key in d. The array is read only during the call, so callers may keep it on their stack. Codes
// without a case of their own are passed on as select actions.
int _ui_tree_event(DBHandle c, int code, intptr_t a, intptr_t b, intptr_t d, intptr_t) {
  switch (code) {
    case UI_TREE_EV_HEADER_HOVER: return header_hover(c, static_cast<int>(a), static_cast<int>(b));
    case UI_TREE_EV_HEADER_PRESS: return header_press(c, static_cast<int>(a), static_cast<int>(b), reinterpret_cast<const int*>(d));
    case UI_TREE_EV_HEADER_DRAG: header_drag(c, reinterpret_cast<const int*>(d)); return 0;
    case UI_TREE_EV_HEADER_RELEASE: return header_release(c, reinterpret_cast<const int*>(d));
    case UI_TREE_EV_SIZING_CANCEL: cancel_sizing(c); return 0;
    case UI_TREE_EV_HEADER_BUTTON3: {
      uiTreeData* data = _ui_tree_data_of(c);
      if (data != nullptr) {
        // The node pane passes -1 for x, the attribute window its scrolled x; y is -1 because a
        // header has no row. The graph handles the press before popup reads the hover state.
        const int x = a != 0 ? data->attr_offset + static_cast<int>(b) : -1;
        _ui_graph_process_button_press(data->graph, x, -1,
                                       (static_cast<int>(d) & 7) | UI_GINPUT_RIGHT | (a != 0 ? UI_GINPUT_ATTR_WINDOW : 0));
      }
      return popup(c);
    }
    case UI_TREE_EV_SASH_TEST: {
      int draggable = 0;
      // The border lookup also reports column borders, so only index -1 counts here and a
      // draggable column border yields 0.
      return tree_column_border_at(c, static_cast<int>(a), static_cast<int>(b), &draggable) == -1 ? draggable : 0;
    }
    case kPopup: return popup(c);
    case kFocusIn:
    case kFocusOut: {
      // The frame is redrawn only if the style defines its part for the current draw state;
      // without decorations the part is -1 and nothing happens.
      const int part = frame_part(c);
      const int style = get(c, UI_style_id_Attr);
      if (part >= 0 && _ui_style_defines_part(style, part, _ui_comp_draw_state(c, style, part)) == 1)
        tree_modify_notify(c, UI_highlight_Attr);
      return 0;
    }
    case kEnter:
    case kExit: {
      const int part = frame_part(c);
      if (part >= 0 && _ui_style_defines_part(get(c, UI_style_id_Attr), part, 1) == 1)
        tree_modify(c, UI_highlight_Attr, reinterpret_cast<const void*>(static_cast<intptr_t>(code == kEnter ? 1 : 0)), 0);
      return 0;
    }
    case kKey: {
      // The menu key goes first, so type-ahead does not see a key that posted a menu. The time is
      // stored after both, because type-ahead compares the new key with the previous one.
      const int result = popup_key(c, static_cast<unsigned>(d))
                             ? 1
                             : type_ahead(c, static_cast<int>(a), static_cast<int>(b), static_cast<unsigned>(d));
      g_keyed = true;
      g_last_key_time = static_cast<int>(b);
      return result;
    }
    default: _ui_tree_fire_select(c, code); return 0;
  }
}

namespace {

// The pointer grab of a header strip, which may be a virtual window. A
// drag begun on a border in a pane keeps the sizing cursor it showed there.
void grab_header(uiTreeWinData* win, void* header) {
  if (win->views) {
    _ui_view_set_cursor(static_cast<ui_view_t*>(header), "UI vert header cursor image");
    _ui_view_set_grab(static_cast<ui_view_t*>(header), 1);
  } else if (IsWindow(static_cast<HWND>(header)) != FALSE) {
    _uint_set_capture(static_cast<HWND>(header));
  } else {
    _uint_vwin_set_capture(static_cast<HWND>(header));
  }
}

// The header strip that took the pointer for a border drag lets it go
// (the release may come to either pane).
void ungrab_headers(uiTreeWinData* win) {
  for (void* header : {win->body_header, win->attr_header}) {
    if (header == nullptr) continue;
    if (win->views) {
      // The grab is released only if this strip really holds it, so a capture taken by another
      // window is left alone.
      if (_ui_view_get_grab() == static_cast<ui_view_t*>(header)) _ui_view_set_grab(static_cast<ui_view_t*>(header), 0);
    } else if (IsWindow(static_cast<HWND>(header)) != FALSE) {
      if (GetCapture() == static_cast<HWND>(header)) _uint_release_capture();
    } else if (_uint_vwin_get_capture() == static_cast<HWND>(header)) {
      _uint_vwin_release_capture();
    }
  }
}

void grab(uiTreeWinData* win, void* area, bool on) {
  if (win->views) {
    auto* v = static_cast<ui_view_t*>(area);
    if (on) _ui_view_set_grab(v, 1);
    else if (_ui_view_get_grab() == v) _ui_view_set_grab(v, 0);
  } else if (on) {
    _uint_set_capture(static_cast<HWND>(area));
  } else if (GetCapture() == static_cast<HWND>(area)) {
    _uint_release_capture();
  }
}

// A border pressed in a pane is being dragged.
bool pane_sizing(const uiTreeWinData* win) { return g_sizing.on && g_sizing.last_component == win->component; }

bool on_border(uiTreeWinData* win, int side, int x) { return tree_pane_on_border(win, side, x); }

}  // namespace

bool tree_pane_on_border(uiTreeWinData* win, int side, int x) {
  int draggable = 0;
  // Borders are live inside a pane only while the attribute window is shown. Index -1, the sash,
  // is accepted along with the column borders.
  return win->data != nullptr && _ui_tree_attr_shown(win->data) != 0 &&
         tree_column_border_at(win->component, side, x, &draggable) >= -1 && draggable != 0;
}

void tree_area_press(uiTreeWinData* win, void* area, int side, int button, int x, int y, int time, int modifiers) {
  uiGraphTop* graph = win->graph;
  uiTreeData* data = win->data;
  if (graph == nullptr || data == nullptr) return;
  const DBHandle c = win->component;
  // A press on a column border or the sash's edge sizes them, as a press
  // on the header strip above would.
  if (on_border(win, side, x)) {
    // Forgotten so that a border press cannot pair with an ordinary press before or after it into
    // an activation.
    g_last = LastPress{};
    void* header = side != 0 ? win->attr_header : win->body_header;
    if (header != nullptr && tree_header_press(win, side, x, time, modifiers) != 0) grab_header(win, header);
    return;
  }
  // Pane coordinates become content coordinates. Both panes share the vertical scroll, but each
  // has its own horizontal one: x 30 in a node pane scrolled by 50 is 80.
  const int cx = x + (side != 0 ? data->attr_offset : graph->scroll_x), cy = y + graph->scroll_y;
  int flags = modifiers & 7;
  if (side != 0) flags |= UI_GINPUT_ATTR_WINDOW;
  if (button == 1) {
    // A second press close by within the double-click time activates.
    if (g_last.area == area && time - g_last.time >= 0 && time - g_last.time < _ui_get_double_click_time() &&
        std::abs(x - g_last.x) <= kActivateDistance && std::abs(y - g_last.y) <= kActivateDistance) {
      // Cleared before the action runs, so a third quick press is a first press again.
      g_last = LastPress{};
      _ui_graph_process_activate_action(graph, nullptr, nullptr, cx, cy, flags);
      return;
    }
    g_last = LastPress{area, time, x, y};
  } else {
    // A right press between two left ones makes them no double click.
    g_last = LastPress{};
    flags |= UI_GINPUT_RIGHT;
  }
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  if (row != nullptr && row->focus != nullptr)
    row->focus(data, side != 0 && get(c, UI_select_by_cell_Attr) != 0 ? 1 : 0);
  // Moving the focus may run other code, so the press goes on only while the pane still belongs to
  // the same component and that component still exists.
  if (win->component != c || db_key_is_valid(c) == 0) return;
  // Grabbed before the graph sees the press, so that the select step below can give the pointer
  // back again.
  if (button == 1 && side == 0) grab(win, area, true);
  const int pressed = _ui_graph_process_button_press(graph, cx, cy, flags);
  // In the node pane selection follows only if the graph answers the press with 1; in the
  // attribute window it is tried after each press.
  if (pressed == 1 || side != 0) {
    int out = 0;
    _ui_graph_process_select_action(graph, nullptr, nullptr, cx, cy, flags,
                                    button == 1 ? UI_TREE_REASON_LEFT_PRESS : UI_TREE_REASON_RIGHT_PRESS, &out);
    if (out == 1 || out == 2048) grab(win, area, false);
  }
  // The menu comes last, after the press and the selection have been handled, because popup picks
  // it by the hover state.
  if (button == 3) _ui_tree_event(c, kPopup);
}

void tree_area_release(uiTreeWinData* win, int side, int x, int y, int modifiers, bool held) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || win->data == nullptr) return;
  // The release of a border drag may have been on its way to the pane
  // before the header took the pointer, which it gives back now.
  if (pane_sizing(win)) {
    ungrab_headers(win);
    tree_header_release(win, side, x);
    return;
  }
  // Without a press held by the pane there is nothing for the graph to finish.
  if (!held) return;
  const int cx = x + (side != 0 ? win->data->attr_offset : graph->scroll_x), cy = y + graph->scroll_y;
  _ui_graph_process_button_release(graph, cx, cy, (modifiers & 7) | (side != 0 ? UI_GINPUT_ATTR_WINDOW : 0));
}

void tree_area_motion(uiTreeWinData* win, int side, int x, int y, int modifiers, bool button_down) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || win->data == nullptr) return;
  // A border drag has priority, so neither hover nor node dragging reacts while a column is being
  // sized.
  if (pane_sizing(win)) {
    tree_header_motion(win, side, x, true);
    return;
  }
  // The hovered cell follows the pointer with a button held too.
  if (side != 0) {
    // Over a border the cell hover is left as it is, since a press there would size the column and
    // not reach the cell.
    if (!on_border(win, side, x))
      _ui_tree_attr_motion(win->data, UI_Move_Action, x + win->data->attr_offset, y + graph->scroll_y, modifiers);
    return;
  }
  if (button_down && graph->pressed != nullptr)
    _ui_graph_process_motion(graph, x + graph->scroll_x, y + graph->scroll_y, modifiers & 7, 1);
  else if (!on_border(win, side, x))
    _ui_tree_node_motion(win->data, x + graph->scroll_x, y + graph->scroll_y, modifiers);
}

void tree_area_enter(uiTreeWinData* win, int side, int x, int y, int modifiers) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || win->data == nullptr) return;
  if (side != 0)
    _ui_tree_attr_motion(win->data, UI_Enter_Action, x + win->data->attr_offset, y + graph->scroll_y, modifiers);
  else if (get(win->component, UI_popup_help_enabled_Attr) != 0)
    _ui_help_event(win->component, UI_HELP_ENTER);
}

void tree_area_exit(uiTreeWinData* win, int side) {
  if (side != 0)
    _ui_tree_attr_motion(win->data, UI_Exit_Action, 0, 0, 0);
  else
    _ui_tree_node_exit(win->data);
}

void tree_area_focus(uiTreeWinData* win, void* area, bool in) {
  // Recorded before the focus calls and the redraw, so whatever they run already finds the new
  // state.
  win->focus = in ? area : nullptr;
  const DBHandle c = win->component;
  if (in)
    _ui_focus_in(c);
  else
    _ui_focus_out(c);
  tree_focus_redraw(win, area == win->attr_window ? 1 : 0);
  _ui_tree_event(c, in ? kFocusIn : kFocusOut);
}

void tree_focus_redraw(uiTreeWinData* win, int attribute) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || win->data == nullptr) return;
  const DBHandle c = win->component;
  const TreeAreaOps& ops = tree_areas(win);
  // Without SelectionVisible the selection itself shows the focus.
  if (get(c, UI_selection_visible_Attr) == 0) {
    // Selected rows may be spread over both panes, so both are repainted in full. With a visible
    // selection, redrawing the active node or the selected cell's row is enough.
    for (void* area : {win->body, win->attr_window})
      if (area != nullptr) ops.invalidate(area, nullptr);
    return;
  }
  if (attribute == 0) {
    if (graph->active != nullptr) _ui_graph_draw_node(graph, graph->active);
    return;
  }
  // In the attribute window the selected cell's row.
  const auto* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_tree_cell_sel_node_Attr));
  // A missing or empty name means that no cell is selected, and then nothing is redrawn.
  uiGraphNode* node = name != nullptr && *name != 0 ? _ui_graph_find_node(graph, name) : nullptr;
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  if (node != nullptr && graph_shown(node) && row != nullptr && row->invalidate_row != nullptr)
    row->invalidate_row(win->data, static_cast<uiTreeNode*>(node->tree_data), 0);
}

namespace {
// Where a header strip starts in the container.
int header_left(uiTreeWinData* win, int side) {
  // Turns strip positions into container positions: with the sash at 200, x 15 in the attribute
  // strip is 215. This lets a border drag go on when the pointer crosses into the other pane.
  return side != 0 && win->data != nullptr ? win->data->sash_position
                                           : _ui_attr_retrieve_int(win->component, UI_left_decor_dim_Attr);
}
}  // namespace

// With the pointer grabbed this feeds the drag, which ignores it unless a border is being sized,
// and returns 0. Otherwise it updates the hover state and returns whether a draggable border lies
// under the pointer.
int tree_header_motion(uiTreeWinData* win, int side, int x, bool grabbed) {
  const int point[4] = {x, 0, header_left(win, side) + x, 0};
  if (grabbed) return _ui_tree_event(win->component, UI_TREE_EV_HEADER_DRAG, side, 0, reinterpret_cast<intptr_t>(point));
  return _ui_tree_event(win->component, UI_TREE_EV_HEADER_HOVER, side, x);
}

int tree_header_press(uiTreeWinData* win, int side, int x, int time, int modifiers) {
  const int point[4] = {x, 0, header_left(win, side) + x, modifiers};
  return _ui_tree_event(win->component, UI_TREE_EV_HEADER_PRESS, side, time, reinterpret_cast<intptr_t>(point));
}

void tree_header_release(uiTreeWinData* win, int side, int x) {
  const int point[4] = {x, 0, header_left(win, side) + x, 0};
  _ui_tree_event(win->component, UI_TREE_EV_HEADER_RELEASE, side, 0, reinterpret_cast<intptr_t>(point));
}
