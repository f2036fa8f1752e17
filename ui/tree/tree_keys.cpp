// The Tree's keys: navigation in the node pane through the graph's key
// processing and the direction handlers below, activation, the keyboard
// selection gesture, expand and collapse by "+" and "-", and the attribute
// window's cell keys and typed input.
#include <cstdint>

#include "graph_internal.h"
#include "tree_ops_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uiplatform/focus.h"
#include "uiresources/genclass_methods.h"
#include "uitree/tree_select.h"
#include "uitree/tree_window.h"

namespace tree_keys {

constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
enum Key {
  kLeft = 4, kRight = 5, kUp = 6, kDown = 7, kBackspace = 8, kTab = 9, kPageUp = 10, kPageDown = 11,
  kHome = 12, kEnter = 13, kEnd = 14, kSpace = 32, kPlus = 43, kMinus = 45
};

int key_id(int key) { return (key >> 16) & 0xFF; }
int modifiers(int key) { return (key >> 24) & 7; }
int character(int key) { return key & 0xFFFF; }

bool usable(const uiGraphTop* graph) {
  return graph->active != nullptr && (graph->active->flags & UI_GNODE_HIDDEN) == 0;
}
bool sensitive(const uiGraphNode* node) { return (node->flags & UI_GNODE_SENSITIVE) != 0; }
bool opens(const uiGraphNode* node) {
  return (node->flags & UI_GNODE_EXPANDER) != 0 || _ui_graph_first_child(const_cast<uiGraphNode*>(node)) != nullptr;
}
bool expanded(const uiGraphNode* node) { return (node->flags & UI_GNODE_EXPANDED) != 0; }

// Graph input flags of the key's modifiers.
int input_flags(int key) {
  const int m = modifiers(key);
  return ((m & kShift) != 0 ? UI_GINPUT_SHIFT : 0) | ((m & kCtrl) != 0 ? UI_GINPUT_CTRL : 0) |
         ((m & kAlt) != 0 ? UI_GINPUT_ALT : 0);
}

// Enter and Space are not the Tree's with Alt alone, or with modifiers
// when the dialog has an accelerator for the command key.
bool refused(DBHandle c, int key) {
  const int m = modifiers(key);
  if (m == kAlt) return true;
  return m != 0 && _ui_key_is_command(key) != 0 && _ui_krn_has_accelerator(c, key) != 0;
}

// The Key action with what was pressed, through the event core, which
// offers it to the popup menu and type-ahead; its answer is whether the
// key was used.
int fire_key(DBHandle c, int side, int time, int key) {
  return _ui_tree_event(c, UI_Key_Action, side, time, key);
}

uiGraphNode* first_sensitive(uiGraphNode* n, bool forward) {
  while (n != nullptr && !sensitive(n)) n = forward ? _ui_graph_next_visible_node(n) : _ui_graph_prev_visible_node(n);
  return n;
}

int view_height(const uiGraphTop* graph) { return graph->window_height - graph->hbar_height; }

uiGraphNode* page(uiGraphTop* graph, bool down) {
  uiGraphNode* a = graph->active;
  uiGraphNode* last_sensitive = nullptr;
  uiGraphNode* n = a;
  for (uiGraphNode* next = down ? _ui_graph_next_visible_node(n) : _ui_graph_prev_visible_node(n); next != nullptr;
       next = down ? _ui_graph_next_visible_node(n) : _ui_graph_prev_visible_node(n)) {
    n = next;
    if (sensitive(n)) last_sensitive = n;
    const int distance = down ? n->y - a->y : a->y - n->y;
    if (distance >= view_height(graph) - a->height) break;
  }
  uiGraphNode* target = first_sensitive(n, down);
  if (target == nullptr || target == a) target = last_sensitive;
  if (target == nullptr) return nullptr;
  if (down && target->y + target->height > graph->scroll_y + view_height(graph)) {
    const int top = target->y - target->height / 4;
    _ui_graph_process_v_scroll(graph, 5, top - graph->scroll_y);
  }
  return target;
}

}  // namespace tree_keys

using namespace tree_keys;

int tree_key_direction(uiGraphTop* graph, int direction, int select_mode) {
  uiGraphNode* a = graph->active;
  if (a == nullptr) return 0;
  uiGraphNode* target = nullptr;
  switch (direction) {
    case 1:
    case 2: {
      const bool down = direction == 2;
      target = down ? _ui_graph_next_visible_node(a) : _ui_graph_prev_visible_node(a);
      target = first_sensitive(target, down);
      break;
    }
    case 3:
      if (expanded(a) && opens(a)) {
        tree_collapse_action(graph, a, 0);
        return 1;
      }
      target = graph_first_parent(a);
      while (target != nullptr && !sensitive(target)) target = graph_first_parent(target);
      break;
    case 4:
      if (!expanded(a) && opens(a)) {
        tree_expand_action(graph, a, 0);
        return 1;
      }
      target = _ui_graph_first_child(a);
      while (target != nullptr && !sensitive(target)) target = _ui_graph_first_child(target);
      break;
    case 5:
    case 6:
      target = page(graph, direction == 6);
      break;
    case 7: {
      uiGraphNode* top = a;
      while (uiGraphNode* parent = graph_first_parent(top)) top = parent;
      if (!graph_shown(top)) top = _ui_graph_next_visible_node(top);
      target = first_sensitive(top, true);
      break;
    }
    case 8: {
      uiGraphNode* n = a;
      while (uiGraphNode* parent = graph_first_parent(n)) n = parent;
      while (uiGraphNode* last = _ui_graph_last_child(n)) n = last;
      while (n != nullptr && !graph_shown(n)) {
        uiGraphNode* prev = _ui_graph_prev_sibling(n);
        n = prev != nullptr ? prev : graph_first_parent(n);
      }
      target = first_sensitive(n, false);
      break;
    }
    default:
      return 1;
  }
  if (target != nullptr) _ui_graph_set_active_node(graph, target, 1, select_mode);
  return 1;
}

int tree_process_key(uiTreeData* data, int attr_window, int time, int key) {
  uiGraphTop* graph = data != nullptr ? data->graph : nullptr;
  if (graph == nullptr) return 0;
  const DBHandle c = graph->component;
  const int id = key_id(key);
  if (id == kTab) {
    _ui_focus_key(c, key);
    return 1;
  }
  if (attr_window != 0) {
    if (id >= 1 && id <= 31) {
      if (_ui_tree_cell_key(data, character(key), modifiers(key) * 32 + id) != 0) return 1;
      return fire_key(c, 1, time, key);
    }
    if (character(key) == 0) {
      fire_key(c, 1, time, key);
      return 1;
    }
    if (character(key) >= 32 && _ui_attr_retrieve_int(c, UI_tree_keyboard_input_Attr) != 0) {
      const WCHAR text[2] = {static_cast<WCHAR>(character(key)), 0};
      _ui_attr_modify_int(c, UI_tree_cell_input_Attr, text);
      _ui_tree_fire_select(c, 0);
      _ui_krn_do_action(c, UI_CellInput_Action);
      return 1;
    }
    return fire_key(c, 1, time, key);
  }
  static const struct {
    int key, direction;
  } kDirections[] = {{kLeft, 3},     {kBackspace, 3}, {kRight, 4}, {kUp, 1},  {kDown, 2},
                     {kPageUp, 5},   {kPageDown, 6},  {kHome, 7},  {kEnd, 8}};
  for (const auto& d : kDirections) {
    if (d.key != id) continue;
    if (usable(graph)) _ui_graph_process_key(graph, d.direction, input_flags(key));
    return 1;
  }
  if (id == kEnter) {
    if (refused(c, key)) return 0;
    if (_ui_attr_retrieve_int(c, UI_activate_on_return_Attr) == 0) {
      _ui_krn_press_default_button(c);
    } else if (usable(graph)) {
      _ui_graph_process_activate_action(graph, graph->active, nullptr, -1, -1, input_flags(key));
    }
    return 1;
  }
  if (id == kSpace) {
    if (refused(c, key)) return 0;
    if (usable(graph)) {
      // The click rule reads the gesture's modifiers from _LastModifier.
      graph_put_int(c, UI_last_modifier_Attr, input_flags(key));
      _ui_graph_process_select_action(graph, graph->active, nullptr, -1, -1, input_flags(key), UI_TREE_REASON_KEY,
                                      nullptr);
    }
    return 1;
  }
  const bool plain = (modifiers(key) & (kCtrl | kAlt)) == 0;
  if (plain && usable(graph) && (id == kPlus || character(key) == '+') && !expanded(graph->active) &&
      opens(graph->active))
    return tree_process_key(data, 0, time, kRight << 16);
  if (plain && usable(graph) && (id == kMinus || character(key) == '-') && expanded(graph->active) &&
      opens(graph->active))
    return tree_process_key(data, 0, time, kLeft << 16);
  return fire_key(c, 0, time, key);
}
