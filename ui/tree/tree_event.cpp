// The Tree's event core and the input of its panes: presses (an activation
// when a second press follows close by within the double-click time),
// releases, motion and focus of the body and the attribute window, the
// popup menu, the frame's focus and hover highlight, and type-ahead.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "graph_internal.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "tree_window_internal.h"
#include "uicomponents/layout.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/focus.h"
#include "uiplatform/keys.h"
#include "uiplatform/services.h"
#include "uiplatform/uint.h"
#include "uiplatform/view_tree.h"
#include "uitree/tree_class.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"
#include "uitree/tree_window.h"

namespace {

constexpr int kPopup = UI_RButtonArm_Action, kFocusIn = UI_FocusIn_Action, kFocusOut = UI_FocusOut_Action;
constexpr int kKey = UI_Key_Action, kEnter = UI_Enter_Action, kExit = UI_Exit_Action;
constexpr int kPartTree = 166, kPartTreeHorzScroll = 167;
constexpr int kActivateDistance = 5;

int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }

// The last button 1 press of a pane: where and when.
struct LastPress {
  void* area = nullptr;
  int time = 0, x = 0, y = 0;
};
LastPress g_last;

// Type-ahead: what was typed so far and when the last key came.
std::vector<WCHAR> g_typed;
int g_last_key_time = 0;
bool g_keyed = false;

bool valid_key(DBHandle k) { return k != DB_HANDLE_ERROR && k != 0 && db_key_is_valid(k) != 0; }

// The frame's style part: none without decorations.
int frame_part(DBHandle c) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data == nullptr) return -1;
  if (get(c, UI_left_decor_dim_Attr) == 0 && get(c, UI_top_decor_dim_Attr) == 0 &&
      get(c, UI_right_decor_dim_Attr) == 0 && get(c, UI_bottom_decor_dim_Attr) == 0)
    return -1;
  const DBHandle bar = tree_scrollbar(c, _ui_tree_attr_shown(data) != 0 ? 1 : 0);
  return bar != DB_HANDLE_ERROR && get(bar, UI_visible_Attr) != 0 ? kPartTreeHorzScroll : kPartTree;
}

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

WCHAR upper(WCHAR ch) { return ch >= u'a' && ch <= u'z' ? static_cast<WCHAR>(ch - u'a' + u'A') : ch; }

bool matches(const WCHAR* label, bool repeated, const ui_token_info& tokens) {
  const WCHAR* p = significant(label, tokens);
  if (repeated) return upper(*p) == g_typed.back();
  for (WCHAR typed : g_typed) {
    if (*p == 0 || upper(*p) != typed) return false;
    ++p;
  }
  return true;
}

int type_ahead(DBHandle c, int side, int time, unsigned key) {
  uiTreeData* data = _ui_tree_data_of(c);
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr || graph->active == nullptr) return 0;
  const int id = static_cast<int>((key >> 16) & 0xFF);
  const int modifiers = static_cast<int>((key >> 24) & 7);
  if (side != 0 || get(c, UI_keyboard_auto_scroll_Attr) == 0 || (key & 0xFFFF) == 0 || (id != 0 && (id < 32 || id > 127)) ||
      (modifiers & 6) != 0)
    return 0;
  const WCHAR ch = upper(_ui_key_native_char(static_cast<ui_keycode_t>(key)));
  if (!g_keyed || time < g_last_key_time || time - g_last_key_time > _ui_get_caret_blink_time()) g_typed.clear();
  g_typed.push_back(ch);
  bool repeated = true;
  for (WCHAR t : g_typed) repeated = repeated && t == ch;
  ui_token_info tokens{};
  _ui_comp_get_token_info(c, &tokens);
  uiGraphNode* start = graph->active;
  uiGraphNode* n = !repeated && g_typed.size() >= 2 ? start : nullptr;
  auto next = [&](uiGraphNode* from) {
    uiGraphNode* k = _ui_graph_next_visible_node(from);
    return k != nullptr ? k : data->root;
  };
  if (n == nullptr) n = next(start);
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

int _ui_tree_event(DBHandle c, int code, intptr_t a, intptr_t b, intptr_t d, intptr_t) {
  switch (code) {
    case UI_TREE_EV_HEADER_HOVER:
    case UI_TREE_EV_HEADER_PRESS:
    case UI_TREE_EV_HEADER_DRAG:
    case UI_TREE_EV_HEADER_RELEASE:
    case UI_TREE_EV_SIZING_CANCEL:
    case UI_TREE_EV_HEADER_BUTTON3:
    case UI_TREE_EV_SASH_TEST:
      // The header strips take no pointer yet: nothing is sized or pressed.
      return 0;
    case kPopup: return popup(c);
    case kFocusIn:
    case kFocusOut: {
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
      const int result = type_ahead(c, static_cast<int>(a), static_cast<int>(b), static_cast<unsigned>(d));
      g_keyed = true;
      g_last_key_time = static_cast<int>(b);
      return result;
    }
    default: _ui_tree_fire_select(c, code); return 0;
  }
}

namespace {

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

}  // namespace

void tree_area_press(uiTreeWinData* win, void* area, int side, int button, int x, int y, int time, int modifiers) {
  uiGraphTop* graph = win->graph;
  uiTreeData* data = win->data;
  if (graph == nullptr || data == nullptr) return;
  const DBHandle c = win->component;
  const int cx = x + (side != 0 ? data->attr_offset : graph->scroll_x), cy = y + graph->scroll_y;
  int flags = modifiers & 7;
  if (side != 0) flags |= UI_GINPUT_ATTR_WINDOW;
  if (button == 1) {
    // A second press close by within the double-click time activates.
    if (g_last.area == area && time - g_last.time >= 0 && time - g_last.time < _ui_get_double_click_time() &&
        std::abs(x - g_last.x) <= kActivateDistance && std::abs(y - g_last.y) <= kActivateDistance) {
      g_last = LastPress{};
      _ui_graph_process_activate_action(graph, nullptr, nullptr, cx, cy, flags);
      return;
    }
    g_last = LastPress{area, time, x, y};
  } else {
    flags |= UI_GINPUT_RIGHT;
  }
  const ui_tree_sysdep* row = _ui_tree_sysdep();
  if (row != nullptr && row->focus != nullptr)
    row->focus(data, side != 0 && get(c, UI_select_by_cell_Attr) != 0 ? 1 : 0);
  if (win->component != c || db_key_is_valid(c) == 0) return;
  if (button == 1 && side == 0) grab(win, area, true);
  const int pressed = _ui_graph_process_button_press(graph, cx, cy, flags);
  if (pressed == 1 || side != 0) {
    int out = 0;
    _ui_graph_process_select_action(graph, nullptr, nullptr, cx, cy, flags,
                                    button == 1 ? UI_TREE_REASON_LEFT_PRESS : UI_TREE_REASON_RIGHT_PRESS, &out);
    if (out == 1 || out == 2048) grab(win, area, false);
  }
  if (button == 3) _ui_tree_event(c, kPopup);
}

void tree_area_release(uiTreeWinData* win, int side, int x, int y, int modifiers) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || win->data == nullptr) return;
  const int cx = x + (side != 0 ? win->data->attr_offset : graph->scroll_x), cy = y + graph->scroll_y;
  _ui_graph_process_button_release(graph, cx, cy, (modifiers & 7) | (side != 0 ? UI_GINPUT_ATTR_WINDOW : 0));
}

void tree_area_motion(uiTreeWinData* win, int side, int x, int y, int modifiers, bool button_down) {
  uiGraphTop* graph = win->graph;
  if (graph == nullptr || win->data == nullptr || side != 0) return;
  if (button_down && graph->pressed != nullptr)
    _ui_graph_process_motion(graph, x + graph->scroll_x, y + graph->scroll_y, modifiers & 7, 1);
}

void tree_area_focus(uiTreeWinData* win, void* area, bool in) {
  win->focus = in ? area : nullptr;
  const DBHandle c = win->component;
  if (in)
    _ui_focus_in(c);
  else
    _ui_focus_out(c);
  // What shows the focus: the active row and the selection.
  if (win->graph != nullptr) {
    if (win->graph->active != nullptr) _ui_graph_draw_node(win->graph, win->graph->active);
    for (uiGraphNode* n = win->graph->selected_head; n != nullptr; n = n->select_next) _ui_graph_draw_node(win->graph, n);
  }
  _ui_tree_event(c, in ? kFocusIn : kFocusOut);
}
