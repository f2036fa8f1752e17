// The Tree's attribute methods: the rules of a change (refusals, values
// that become others, state kept in the graph rather than the key), what
// follows a stored change, and the answers refreshed from the graph.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "graph_internal.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/attrcore.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/validate.h"
#include "uikernel/uimsg.h"
#include "uiresources/genclass_methods.h"
#include "tree_ops_internal.h"
#include "uitree/tree_class.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_select.h"
#include "tree_window_internal.h"

namespace tree_attr {

// Changes enter through tree_modify, which refuses a value, turns it into another value or
// attribute, or hands it to stored. stored saves it through the general class and, for a Tree that
// is not realized, runs tree_modify_notify itself. That picks the step for the attribute from
// kTreeAfterModify, and the step reads the value back from the store and carries it into the graph
// or the columns. Reads go through tree_inquire, which either writes the graph's state into the
// store before the general class answers or builds the answer itself. The graph, the circular
// column list and the tree data are shared by both directions, so an attribute kept under another
// name needs the same mapping in both.
int get(DBHandle c, int id) { return _ui_attr_retrieve_int(c, id); }
void put(DBHandle c, int id, int value) {
  _ui_attr_modify_int(c, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}
int as_int(const void* value) { return static_cast<int>(reinterpret_cast<intptr_t>(value)); }
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }

// The format must hold one %s, filled with the attribute's name. The result is -1 in every case,
// so a caller can return the refusal directly.
int refuse(DBHandle c, int id, const char* format) {
  _ui_msg_error(UI_MSG_APPLICATION, format, _ui_krn_attr_name(c, id));
  return -1;
}

// Selects the named nodes in order, the earlier selection replaced when
// asked; the result of the last name, -1 when a name is not a node.
int set_array_selected(uiTreeData* data, const char* const* names, int count, int select) {
  return tree_set_array_selected(data, names, count, select);
}

// Works from the name already in the store, so the attribute has to be stored before this is
// called. An empty or unknown name reports an error and leaves the graph's active node and anchor
// as they were, while the store keeps the name it was given.
int set_current(DBHandle c, uiTreeData* data) {
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_tree_current_node_Attr));
  uiGraphNode* node = name != nullptr && *name != 0 ? _ui_graph_find_node(data->graph, name) : nullptr;
  if (node == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "Node <%s> does not exist - cannot be current Node", name != nullptr ? name : "");
    return -1;
  }
  _ui_graph_set_active_node(data->graph, node, 1, -1);
  // The anchor moves with the active node, so the two do not point at different nodes after a
  // change by attribute.
  data->graph->anchor = node;
  return 0;
}

// The column list's indexes of the names, sorted without duplicates;
// false when a name is not a column.
bool column_indexes(uiTreeData* data, const char* const* names, int count, std::vector<int>* out) {
  // Indexes count every column in the list, the default and hidden ones included. In a list a, b,
  // c the names c, a, c give 2, 0, 2 and end as 0, 2. On failure the output may already hold the
  // indexes of earlier names.
  for (int i = 0; i < count; ++i) {
    int index = 0;
    bool found = false;
    // The list is circular and data->columns is its head, not a column, so the walk ends on coming
    // back to it. The null test covers a list that has not been linked.
    for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next, ++index) {
      if (names[i] != nullptr && col->name != nullptr && std::strcmp(col->name, names[i]) == 0) {
        found = true;
        break;
      }
    }
    if (!found) return false;
    out->push_back(index);
  }
  // Sorting has to come first, because unique drops only equal neighbours.
  std::sort(out->begin(), out->end());
  out->erase(std::unique(out->begin(), out->end()), out->end());
  return true;
}

// The flag alone is not enough: at least one column must be visible and not the default one. With
// only the default column showing, the answer is false.
bool attr_window_shown(const uiTreeData* data) {
  if ((data->flags & UI_TREE_ATTR_WINDOW) == 0) return false;
  for (const TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next)
    if ((col->flags & (UI_TCOL_DEFAULT | UI_TCOL_VISIBLE)) == UI_TCOL_VISIBLE) return true;
  return false;
}

// The columns other than the default one, in list order.
std::vector<TreeColumn*> user_columns(uiTreeData* data) {
  // Hidden columns are included, so the arrays built from this list line up by position: entry 2
  // of the names, labels, widths and visibilities is the same column.
  std::vector<TreeColumn*> out;
  if (data == nullptr) return out;
  for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next)
    if ((col->flags & UI_TCOL_DEFAULT) == 0) out.push_back(col);
  return out;
}

// An array answer: a new block the caller frees through the kernel, its
// count even for a null out; null and 0 for none.
template <class T, class F>
int answer_array(const std::vector<TreeColumn*>& columns, void* out, int* count, F element) {
  // The count is written before anything can fail, so it is set even when the allocation below
  // returns -1. A caller must look at the result before using the block.
  if (count != nullptr) *count = static_cast<int>(columns.size());
  if (out == nullptr) return 0;
  T* block = nullptr;
  if (!columns.empty()) {
    block = static_cast<T*>(getmem_null(sizeof(T) * columns.size()));
    if (block == nullptr) return -1;
    // When an element is itself a copy, as with the labels, the caller owns each string as well as
    // the block.
    for (size_t i = 0; i < columns.size(); ++i) block[i] = element(columns[i]);
  }
  *static_cast<T**>(out) = block;
  return 0;
}

int answer_names(const std::vector<const char*>& names, void* out, int* count) {
  if (count != nullptr) *count = static_cast<int>(names.size());
  if (out == nullptr) return 0;
  char** block = nullptr;
  if (!names.empty()) {
    block = static_cast<char**>(getmem_null(sizeof(char*) * names.size()));
    if (block == nullptr) return -1;
    // Each name is copied, so the answer does not depend on the node or column living on. A null
    // name becomes an empty string.
    for (size_t i = 0; i < names.size(); ++i) block[i] = btk_strdup(names[i] != nullptr ? names[i] : "");
  }
  *static_cast<char***>(out) = block;
  return 0;
}

// The node of a stored name attribute, null when none.
uiGraphNode* node_named_by(DBHandle c, uiTreeData* data, int id) {
  // A name that matches no node gives null without a message, unlike set_current, which reports
  // it.
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(c, id));
  return name != nullptr && *name != 0 ? _ui_graph_find_node(data->graph, name) : nullptr;
}

// The general class is given tree_window_modify_notify to call; an unrealized Tree gets its
// follow-up from the direct call below. The value is already stored by then, so a failing step
// makes the change return an error without taking the value back.
int stored(DBHandle c, int id, const void* value, int count) {
  const int result = _ui_genclass_modify(c, id, value, count, nullptr, nullptr, nullptr, tree_window_modify_notify);
  if (result == 0 && !realized(c)) return tree_modify_notify(c, id);
  return result;
}

}  // namespace tree_attr

using namespace tree_attr;

int tree_modify(DBHandle c, int id, const void* value, int count) {
  switch (id) {
    case UI_rows_Attr:
    case UI_columns_Attr:
    case UI_min_rows_Attr:
    case UI_min_columns_Attr: {
      // Size in rows and columns can be set only before the Tree is managed. After that the
      // request is refused before the value is even validated.
      if (managed(c)) return refuse(c, id, "Cannot modify attribute <%s>");
      // A failed validation is returned as it came and nothing is stored.
      const int check = _ui_krn_validate_int_attr(id, as_int(value));
      if (check == 0) put(c, id, as_int(value));
      return check;
    }
    // These answers are worked out from the columns or the graph by tree_inquire, so they cannot
    // be set here.
    case UI_tree_columns_names_Attr:
    case UI_column_names_Attr:
    case UI_column_labels_Attr:
    case UI_column_widths_Attr:
    case UI_column_visibilities_Attr:
    case UI_viewable_names_Attr:
      return refuse(c, id, "Cannot modify attribute <%s>");
    case UI_tree_node_type_names_Attr:
    case UI_tree_node_type_help_texts_Attr:
    case UI_tree_node_type_prefixs_Attr:
    case UI_tree_node_type_appends_Attr:
    case UI_tree_node_type_expanded_images_Attr:
    case UI_tree_node_type_collapsed_images_Attr:
      return refuse(c, id, "Cannot modify attribute <%s>: Use UI_tree_nodetype_modify_Op");
    case UI_tree_link_style_Attr: {
      // The style is fixed once the Tree is realized.
      if (realized(c)) return refuse(c, id, "Cannot modify attribute <%s>");
      const int style = as_int(value);
      // Only 1 or 95 is ever stored here. Without a child indent every style becomes 1, even 95.
      // With an indent of 20, style 1 stays 1, style 95 stays 95, and style 2 becomes 95 and also
      // turns auto open on.
      const bool indented = get(c, UI_tree_child_indent_Attr) > 0;
      if (style == 1 || !indented) {
        put(c, id, 1);
      } else {
        put(c, id, 95);
        if (style != 95) put(c, UI_auto_open_Attr, 1);
      }
      return 0;
    }
    case UI_sash_position_Attr: {
      // Values outside 5 to 95 are pulled to the nearer end instead of being refused: 0 becomes 5
      // and 100 becomes 95.
      const int percent = std::clamp(as_int(value), 5, 95);
      uiTreeData* data = _ui_tree_data_of(c);
      if (data != nullptr && attr_window_shown(data)) {
        data->sash_percent = percent;
        // The earlier position is given up together with the percentage, or the old place would
        // outlive the new share.
        data->sash_position = -32768;
        // The shown panes are laid out again around the sash placed anew.
        if (get(c, UI_visible_Attr) != 0 && realized(c)) return _ui_tree_resized(data, 1) < 0 ? -1 : 0;
        return 0;
      }
      // With no attribute window showing, the share is kept as the initial one. tree_inquire makes
      // the same test, so it reads back from the place written here.
      put(c, UI_tree_initial_sash_percent_Attr, percent);
      return 0;
    }
    case UI_selected_column_names_Attr: {
      uiTreeData* data = _ui_tree_data_of(c);
      if (data == nullptr) return -1;
      std::vector<int> indexes;
      // A negative count is taken as an empty list. One unknown name refuses the whole change
      // before the stored selection is touched.
      if (!column_indexes(data, static_cast<const char* const*>(value), std::max(count, 0), &indexes)) return -1;
      const int n = static_cast<int>(indexes.size());
      const int policy = get(c, UI_column_selection_policy_Attr);
      // Policy 0 allows no column, 1 at most one, 2 exactly one, and other values any number. n
      // counts distinct columns, so the same name given twice still passes policy 2.
      if ((policy == 0 && n != 0) || (policy == 1 && n > 1) || (policy == 2 && n != 1)) return -1;
      // The selection is kept as indexes, not names; tree_inquire turns them back into names by
      // walking the same list.
      return _ui_attr_modify(c, UI_selected_columns_Attr, indexes.data(), n);
    }
    case UI_last_entered_item_Attr: {
      uiTreeData* data = _ui_tree_data_of(c);
      if (data == nullptr) return -1;
      uiGraphTop* graph = data->graph;
      // The old hover state is cleared before the lookup. An empty name therefore just clears it
      // and returns 0, while an unknown name clears it and returns -1.
      graph->hover_node = graph->hover_cell_node = nullptr;
      graph->hover_cell_column = nullptr;
      const char* name = static_cast<const char*>(value);
      int result = 0;
      if (name != nullptr && *name != 0) {
        graph->hover_node = _ui_graph_find_node(graph, name);
        if (graph->hover_node == nullptr) result = -1;
      }
      // The tree data holds its own copy of the hover node, which has to follow the graph's on the
      // failing path too.
      data->hover_node = graph->hover_node;
      data->hover_column = nullptr;
      return result;
    }
    // Focus and current node are one value, kept under the current node's id. tree_inquire makes
    // the same switch when asked for either.
    case UI_focus_Attr:
      return stored(c, UI_tree_current_node_Attr, value, count);
    case UI_tree_drag_enabled_Attr:
      return stored(c, UI_valid_drag_site_Attr, value, count);
    // Kept under the Tree's own names, as they are answered.
    case UI_drag_item_Attr:
      return stored(c, UI_tree_drag_node_Attr, value, count);
    case UI_drop_item_Attr:
      return stored(c, UI_tree_drop_node_Attr, value, count);
    default:
      return stored(c, id, value, count);
  }
}

namespace {

using tree_after_step = int (*)(DBHandle c, int id, uiTreeData* data);

// The graph works from its own copy of the policy, so the stored value must be handed to it after
// each change.
int tree_after_selection_policy(DBHandle c, int id, uiTreeData* data) {
  if (data != nullptr) _ui_graph_set_selpol(data->graph, get(c, id));
  return 0;
}

int tree_after_current(DBHandle c, int /*id*/, uiTreeData* data) {
  return data != nullptr ? set_current(c, data) : -1;
}

// The graph keeps this number itself, and tree_inquire answers from the graph's copy. Without tree
// data the value simply stays in the store.
int tree_after_initial_node_num(DBHandle c, int id, uiTreeData* data) {
  if (data != nullptr) data->graph->node_block_first = get(c, id);
  return 0;
}

int tree_after_inc_node_num(DBHandle c, int id, uiTreeData* data) {
  if (data != nullptr) data->graph->node_block_increment = get(c, id);
  return 0;
}

int tree_after_selected_names(DBHandle c, int id, uiTreeData* data) {
  if (data == nullptr) return -1;
  if ((data->graph->flags & UI_GRAPH_MIXED_VALUE) != 0) {
    // Naming a selection ends the mixed state. The graph's flag goes first: should the put below
    // lead to tree_after_mixed_value, it finds flag and attribute equal and returns at once.
    data->graph->flags &= ~UI_GRAPH_MIXED_VALUE;
    put(c, UI_mixed_value_Attr, 0);
  }
  const char** names = nullptr;
  const int n = _ui_attr_retrieve(c, id, &names);
  // A failed or empty read gives a count of 0, which with the replacing selection leaves nothing
  // selected.
  return set_array_selected(data, names, std::max(n, 0), 1);
}

int tree_after_mixed_value(DBHandle c, int id, uiTreeData* data) {
  if (data == nullptr) return 0;
  const int mixed = get(c, id) != 0 ? 1 : 0;
  // Both sides are brought to 0 or 1 before comparing, so 5 counts the same as 1. Setting the
  // state it already has does nothing.
  if (mixed == ((data->graph->flags & UI_GRAPH_MIXED_VALUE) != 0 ? 1 : 0)) return 0;
  // The flag covers the whole switch and is cleared again after both branches, so no early return
  // may be put between.
  data->graph->flags |= UI_GRAPH_ACTIVE_FIXED;
  if (mixed != 0) {
    _ui_attr_modify(c, UI_selected_names_Attr, nullptr, 0);
    set_array_selected(data, nullptr, 0, 1);
    // The flag is raised only after the selection is emptied. Raised earlier, it would be seen by
    // tree_after_selected_names, which would clear it and the attribute again if the emptying ran
    // that step.
    data->graph->flags |= UI_GRAPH_MIXED_VALUE;
  } else {
    data->graph->flags &= ~UI_GRAPH_MIXED_VALUE;
    // Leaving the mixed state hands the graph the stored selection policy once more.
    _ui_graph_set_selpol(data->graph, get(c, UI_selection_policy_Attr));
  }
  data->graph->flags &= ~UI_GRAPH_ACTIVE_FIXED;
  return 0;
}

int tree_after_drag_site(DBHandle c, int /*id*/, uiTreeData* /*data*/) {
  // TreeDragEnabled is kept as ValidDragSite: a drag site is a drop site.
  const int site = get(c, UI_valid_drag_site_Attr);
  put(c, UI_valid_drop_site_Attr, site);
  const int types = get(c, UI_valid_drop_types_Attr);
  // Bit 8 of the drop types follows the drag site, and the other bits are kept. With types 3,
  // turning the site on gives 11, and turning it off gives 3 again.
  put(c, UI_valid_drop_types_Attr, site == 1 ? types | 8 : types & ~8);
  return 0;
}

// An empty or unknown name sets the pressed node to null, so this is also how a drag node is
// cleared.
int tree_after_drag_node(DBHandle c, int id, uiTreeData* data) {
  if (data != nullptr) data->graph->pressed = node_named_by(c, data, id);
  return 0;
}

int tree_after_drop_node(DBHandle c, int id, uiTreeData* data) {
  if (data != nullptr) data->graph->drop = node_named_by(c, data, id);
  return 0;
}

int tree_after_default_column(DBHandle c, int id, uiTreeData* data) {
  // The default column's title and justification follow.
  if (data == nullptr) return 0;
  for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next) {
    // Only the default column takes the Tree's label and alignment. The first one found is changed
    // and the walk ends there.
    if ((col->flags & UI_TCOL_DEFAULT) == 0) continue;
    // The request starts zeroed and the mask names the one field that is filled, so the title and
    // the justification are changed separately.
    TreeColumnRequest r{};
    r.name = col->name;
    if (id == UI_label_Attr) {
      r.title = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(c, id));
      r.mask = UI_TCOLREQ_TITLE;
    } else {
      const int alignment = get(c, id);
      // Alignment 1 maps to justification 3, 2 stays 2, and any other value, 0 included, gives 1.
      r.justification = alignment == 1 ? 3 : alignment == 2 ? 2 : 1;
      r.mask = UI_TCOLREQ_JUSTIFY;
    }
    return _ui_tree_col_modify(data, &r) != 0 ? 0 : -1;
  }
  return 0;
}

int tree_after_list_type(DBHandle c, int id, uiTreeData* data) {
  if (data == nullptr) return 0;
  uiGraphTop* graph = data->graph;
  // Only the bit of value 2 matters: list types 2 and 3 turn the check boxes on, 0 and 1 turn them
  // off.
  const bool on = (get(c, id) & 2) != 0;
  // A change that leaves this bit as it was skips the walk over all nodes.
  if (on == (graph->check_mode != 0)) return 0;
  if (on) {
    tree_resolve_check_images(c, graph);
  } else {
    graph->check_mode = 0;
  }
  if (data->root == nullptr) return 0;
  // Every row is measured again with or without its check box.
  ++graph->hold;
  // A stack is used in place of recursion, so a deep tree does not use up the call stack.
  std::vector<uiGraphNode*> stack{data->root};
  std::set<uiGraphNode*> seen;
  while (!stack.empty()) {
    uiGraphNode* node = stack.back();
    stack.pop_back();
    // A node can be reached more than once in a graph; the set makes sure it is handled once and
    // that the walk ends even if links form a loop.
    if (!seen.insert(node).second) continue;
    // A label width of 0 drops the earlier measurement. It is cleared before node_changed is
    // called, so the callback does not see the old width.
    node->label_width = 0;
    if (graph->node_changed != nullptr) graph->node_changed(graph, node);
    // Hidden nodes lose their width too but are not queued, as they have nothing on screen to
    // redraw.
    if ((node->flags & UI_GNODE_VISIBLE) != 0) _ui_graph_queue_node(graph, node);
    for (uiGraphNode* child = _ui_graph_first_child(node); child != nullptr; child = _ui_graph_next_sibling(child))
      if (child != node) stack.push_back(child);
  }
  graph->flags |= UI_GRAPH_LAYOUT_PENDING;
  // The hold raised before the walk is still in force here, and the flush comes last, so the
  // changes are shown together instead of node by node.
  _ui_tree_flush_redraw(data);
  return 0;
}

int tree_after_display_root(DBHandle c, int id, uiTreeData* data) {
  uiGraphNode* root = data != nullptr ? data->root : nullptr;
  const int shown = get(c, id) != 0 ? 1 : 0;
  // The hidden flag is turned into 1 for shown and 0 for hidden, then compared. Asking for what
  // already holds, or having no root yet, changes nothing.
  if (root == nullptr || ((root->flags & UI_GNODE_HIDDEN) == 0 ? 1 : 0) == shown) return 0;
  uiGraphTop* graph = data->graph;
  ++graph->hold;
  if (shown != 0) {
    // The flag is cleared before drawing, so the root is drawn as a shown node.
    root->flags &= ~UI_GNODE_HIDDEN;
    _ui_graph_draw_node(graph, root);
  } else {
    // The links are erased while the root still counts as shown; the flag is set only afterwards.
    _ui_graph_erase_node_links(graph, root);
    root->flags |= UI_GNODE_HIDDEN;
  }
  graph->flags |= UI_GRAPH_LAYOUT_PENDING;
  _ui_tree_flush_redraw(data);
  return 0;
}

int tree_after_redraw(DBHandle c, int id, uiTreeData* data) {
  if (data == nullptr) return 0;
  uiGraphTop* graph = data->graph;
  // Zero starts a batch: drawing is switched off until a non-zero value arrives. A second zero
  // finds the flag already set and changes nothing more.
  if (get(c, id) == 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "+++++ Enter user batch update");
    graph->flags |= UI_GRAPH_NO_DRAW;
  } else if ((graph->flags & UI_GRAPH_NO_DRAW) != 0) {
    _ui_msg_info(UI_MSG_APPLICATION, "----- Leave user batch update");
    // Drawing is switched on before the flush, so that the flush can show what piled up during the
    // batch. A non-zero value outside a batch does not get here and raises no hold.
    graph->flags &= ~UI_GRAPH_NO_DRAW;
    graph->hold += 1;
    _ui_tree_flush_redraw(data);
    // Scrollbars are updated after the flush, and only for a realized Tree.
    if (realized(c)) _ui_graph_update_scrollbars(graph, 1);
  }
  return 0;
}

// clang-format off
#define UI_TREE_AFTER_MODIFY(X) \
  X(UI_selection_policy_Attr, tree_after_selection_policy) \
  X(UI_focus_Attr, tree_after_current) \
  X(UI_tree_current_node_Attr, tree_after_current) \
  X(UI_tree_initial_node_num_Attr, tree_after_initial_node_num) \
  X(UI_tree_inc_node_num_Attr, tree_after_inc_node_num) \
  X(UI_selected_names_Attr, tree_after_selected_names) \
  X(UI_mixed_value_Attr, tree_after_mixed_value) \
  X(UI_tree_drag_enabled_Attr, tree_after_drag_site) \
  X(UI_valid_drag_site_Attr, tree_after_drag_site) \
  X(UI_tree_drag_node_Attr, tree_after_drag_node) \
  X(UI_drag_item_Attr, tree_after_drag_node) \
  X(UI_tree_drop_node_Attr, tree_after_drop_node) \
  X(UI_drop_item_Attr, tree_after_drop_node) \
  X(UI_label_Attr, tree_after_default_column) \
  X(UI_label_alignment_Attr, tree_after_default_column) \
  X(UI_list_type_Attr, tree_after_list_type) \
  X(UI_tree_display_root_Attr, tree_after_display_root) \
  X(UI_tree_redraw_Attr, tree_after_redraw)
// clang-format on
UI_ATTR_STEPS_DEFINE(kTreeAfterModify, tree_after_step, UI_TREE_AFTER_MODIFY);

}  // namespace

// Runs after the value is in the store. The tree data may be null here, so each step makes its own
// test for it. An attribute with no step gives 0.
int tree_modify_notify(DBHandle c, int id) {
  uiTreeData* data = _ui_tree_data_of(c);
  // These redraw rows that may lie under a drag's feedback.
  const TreeFeedbackHidden feedback(c, id == UI_focus_Attr || id == UI_tree_redraw_Attr ||
                                           id == UI_tree_current_node_Attr || id == UI_selected_names_Attr);
  // The feedback object above lives until the return, so it covers the whole step.
  const tree_after_step step = _ui_attr_step_of(kTreeAfterModify, id);
  return step != nullptr ? step(c, id, data) : 0;
}

// asked is the id whose stored value the general class returns, while id stays the one the caller
// used. Cases that break out of the switch end in that common answer; the others return on their
// own.
int tree_inquire(DBHandle c, int id, void* out, int* count) {
  uiTreeData* data = _ui_tree_data_of(c);
  int asked = id;
  switch (id) {
    case UI_selection_policy_Attr:
      // The graph's policy is copied into the store first, so the answer shows the one in force.
      if (data != nullptr) put(c, id, data->graph->selection_policy);
      break;
    case UI_focus_Attr:
    case UI_tree_current_node_Attr: {
      // With no active node the stored name becomes an empty string, not null.
      const char* name = data != nullptr && data->graph->active != nullptr ? data->graph->active->name : "";
      _ui_attr_modify_int(c, UI_tree_current_node_Attr, name);
      asked = UI_tree_current_node_Attr;
      break;
    }
    case UI_tree_redraw_Attr:
      if (data != nullptr)
        put(c, id, data->graph->hold != 0 || (data->graph->flags & UI_GRAPH_NO_DRAW) != 0 ? 1 : 0);
      break;
    case UI_tree_initial_node_num_Attr:
      if (data != nullptr) put(c, id, data->graph->node_block_first);
      break;
    case UI_tree_inc_node_num_Attr:
      if (data != nullptr) put(c, id, data->graph->node_block_increment);
      break;
    case UI_selected_names_Attr:
      // In the mixed state there is no single list of names to give, so the question fails and the
      // store is not refreshed.
      if (get(c, UI_mixed_value_Attr) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL,
                      "%s - Cannot inquire attribute %s, of component: %s when it is in mixed-value state",
                      "tree_inquire", _ui_krn_attr_name(c, id), path(c));
        return -1;
      }
      // The graph writes its present selection first; the general class then answers from it
      // below.
      if (data != nullptr) _ui_graph_set_selected_names(data->graph);
      break;
    case UI_tree_drag_enabled_Attr:
      asked = UI_valid_drag_site_Attr;
      break;
    case UI_drag_item_Attr:
      asked = UI_tree_drag_node_Attr;
      break;
    case UI_drop_item_Attr:
      asked = UI_tree_drop_node_Attr;
      break;
    case UI_tree_columns_names_Attr: {
      std::vector<const char*> names;
      for (TreeColumn* col : user_columns(data)) names.push_back(col->name);
      // The names are put into the store and the general class answers, unlike
      // UI_column_names_Attr, which builds a new block for the caller.
      _ui_attr_modify(c, id, names.data(), static_cast<int>(names.size()));
      break;
    }
    case UI_column_names_Attr: {
      std::vector<const char*> names;
      for (TreeColumn* col : user_columns(data)) names.push_back(col->name);
      return answer_names(names, out, count);
    }
    case UI_column_labels_Attr:
      return answer_array<WCHAR*>(user_columns(data), out, count, [](TreeColumn* col) {
        static const WCHAR kEmpty[] = {0};
        // Each label is a fresh copy, and a column without a title gives an empty string, so the
        // entries still match the names by position.
        return btk_wcsdup(col->title != nullptr ? col->title : kEmpty);
      });
    case UI_column_widths_Attr:
      return answer_array<int>(user_columns(data), out, count, [](TreeColumn* col) { return col->width_chars; });
    case UI_column_visibilities_Attr:
      return answer_array<int>(user_columns(data), out, count,
                               [](TreeColumn* col) { return (col->flags & UI_TCOL_VISIBLE) != 0 ? 1 : 0; });
    case UI_selected_column_names_Attr: {
      std::vector<const char*> names;
      if (data != nullptr) {
        int* indexes = nullptr;
        const int n = _ui_attr_retrieve(c, UI_selected_columns_Attr, &indexes);
        // This list has to include the default and hidden columns, since column_indexes counted
        // them when the selection was stored.
        std::vector<TreeColumn*> all;
        for (TreeColumn* col = data->columns.next; col != nullptr && col != &data->columns; col = col->next)
          all.push_back(col);
        // Indexes that no longer fit the list are left out: with 3 columns an index of 3 is
        // skipped. The count then gives the names found, not the indexes stored.
        for (int i = 0; i < n && indexes != nullptr; ++i)
          if (indexes[i] >= 0 && indexes[i] < static_cast<int>(all.size())) names.push_back(all[indexes[i]]->name);
      }
      return answer_names(names, out, count);
    }
    case UI_viewable_names_Attr: {
      // A count is required here even though a null out is allowed.
      if (data == nullptr || count == nullptr) return -1;
      uiGraphNode** nodes = nullptr;
      const int n = _ui_graph_get_viewable_nodes(data->graph, &nodes);
      std::vector<const char*> names;
      for (int i = 0; i < n && nodes != nullptr; ++i) names.push_back(nodes[i]->name);
      return answer_names(names, out, count);
    }
    case UI_last_entered_item_Attr: {
      // This answer has no count, so a null out leaves nothing to give and is an error.
      if (out == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL argument found inquiring attribute: %s, for component: %s",
                      "tree_inquire", _ui_krn_attr_name(c, id), path(c));
        return -1;
      }
      const uiGraphNode* hover = data != nullptr ? data->graph->hover_node : nullptr;
      *static_cast<char**>(out) = btk_strdup(hover != nullptr ? hover->name : "");
      return 0;
    }
    case UI_sash_position_Attr:
      if (out != nullptr) {
        *static_cast<int*>(out) = data != nullptr && attr_window_shown(data)
                                      ? data->sash_percent
                                      : get(c, UI_tree_initial_sash_percent_Attr);
      }
      return 0;
    default:
      break;
  }
  // The stored attribute is read by its own id, but the message names the one the caller asked
  // for.
  if (_ui_genclass_inquire(c, asked, out, count) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s", "tree_inquire",
                  _ui_krn_attr_name(c, id), path(c));
    return -1;
  }
  return 0;
}
