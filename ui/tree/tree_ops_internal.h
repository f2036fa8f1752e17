// What the Tree's operation, item, rule, key and cell sources share.
#pragma once

#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uistyles/richtext.h"
#include "uitree/graph.h"
#include "uitree/tree_data.h"

/// The text record a Tree's labels are measured with: the Tree's token
/// marks and symbols, no colour switch and no style part.
ui_text_info_t tree_label_text_info(DBHandle c);

/// Runs one of the Tree's operations through its operation table; one it
/// has no row for goes to the superclass.
int tree_run_operation(DBHandle c, int operation, ui_arg_cursor* args);
/// Registers the operations the Tree's table lists; 0.
int tree_register_operations(DBHandle class_key);
/// The superclass's do_operation, saved when the class registered; -1
/// before.
int tree_super_do_operation(DBHandle c, int operation, ui_arg_cursor* args);

/// The attribute window came or went: a managed Tree works out its body
/// top again and a realized one asks its parent for its size once more.
void _ui_tree_request_resize(DBHandle c);

// Items, rows and cells (lists are the rest of the operation's arguments).
/// The new item goes next to the relative item (none: the parent's first
/// or last, or its index-th child when index is 0 or more) under the list's
/// _ParentName.
int tree_insert_item(DBHandle c, uiTreeData* data, uiGraphNode* relative, int index, const char* name,
                     ui_arg_cursor* list);
int tree_item_modify(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list);
/// Copies the caller owns; with retrieve they join the kernel's frame.
int tree_item_inquire(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list, bool retrieve);
/// From the last name to the first, stopping at the first failure.
int tree_delete_items(DBHandle c, uiTreeData* data, int count, const char* const* names);
int tree_row_modify(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list);
int tree_row_inquire(DBHandle c, uiTreeData* data, uiGraphNode* node, ui_arg_cursor* list, bool retrieve);
int tree_cell_modify(DBHandle c, uiTreeData* data, const char* item, const char* column, ui_arg_cursor* list);
int tree_cell_inquire(DBHandle c, uiTreeData* data, const char* item, const char* column, ui_arg_cursor* list,
                      bool retrieve);
/// Tab-separated labels, one per column in list order.
int tree_set_row_cell_labels(DBHandle c, uiTreeData* data, const char* item, const WCHAR* text);
/// The viewable items from first to last in display order, both included.
int tree_viewable_nodes(uiTreeData* data, const char* first, const char* last, int* count, char*** names);
/// The obsolete node operations, each with its own arguments (add serves
/// add before too).
int tree_node_add_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_delete_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_move_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_rename_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_modify_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_inquire_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_expand_op(DBHandle c, int operation, ui_arg_cursor* args);
int tree_node_collapse_op(DBHandle c, int operation, ui_arg_cursor* args);
/// One cell's text into a caller's buffer (the obsolete display getters).
int tree_get_display_attr(DBHandle c, const char* item, const char* column, int attribute, void* buffer, int size,
                          int* length);

// Cell components.
/// Appends an unbound record; the number of records before, -1 without
/// tree data.
int tree_add_cell_component(DBHandle c, DBHandle child);
/// Removes the child's oldest record; 0, -1 when it has none.
int tree_remove_cell_component(DBHandle c, DBHandle child);
/// The child's binding, adding an unbound record when it has none.
int _ui_tree_cell_component_lookup(DBHandle c, DBHandle child, uiGraphNode** item, TreeColumn** column);
/// The child bound to an item's row (empty column) or cell, or
/// DB_HANDLE_ERROR.
DBHandle _ui_tree_cell_component_of(DBHandle c, const char* item, const char* column);
/// Binds to a row (no column) or a cell, or unbinds (neither); 0.
int _ui_tree_cell_component_bind(DBHandle c, DBHandle child, uiGraphNode* item, TreeColumn* column);
/// Unbinds every record bound to the item or to the column (either null).
void tree_cell_components_forget(uiTreeData* data, const uiGraphNode* item, const TreeColumn* column);
/// The name of the child shown in a row or cell, null when none.
const char* tree_cell_component_name(DBHandle c, const char* item, const char* column);
/// Shows the Tree's child of that name in the row or cell; an empty name
/// takes away what is shown there. 0 or -1.
int tree_attach_component(DBHandle c, uiTreeData* data, const char* item, const char* column, const char* name);
/// Reads node, component and column names from *names (advancing it) and
/// binds the component; 0 or -1.
int TreeSetNodeDisplayComponent(DBHandle c, const char* const** names);
/// Places one bound child over its row or cell, or just above the view
/// when that does not show.
int tree_place_cell_component(uiTreeData* data, const uiTreeCellComponent* record);
/// A child asks for a size; a bound one is placed again.
int tree_child_resize(DBHandle c, DBHandle child, const int* size);

// Selection rules.
/// The rules record every Tree hands its graph.
const uiGraphTreeRules* tree_rules();
int tree_click_select(uiGraphTop* graph, uiGraphNode* node, int flags, int reason);
int tree_set_array_selected(uiTreeData* data, const char* const* names, int count, int select);
/// Kinds: 1 an array of names, 2 the nodes of the first name's type, 3 the
/// whole tree.
int tree_modify_tree_selections(DBHandle c, const char* const* names, int count, int kind, int select);
int tree_replay_selection(DBHandle c, int count, const char* const* names);
int tree_move_pointer_to_node(DBHandle c, const char* name, int x, int y, int press);
int tree_expand_action(uiGraphTop* graph, uiGraphNode* node, int flags);
int tree_collapse_action(uiGraphTop* graph, uiGraphNode* node, int flags);
/// An action through the Tree's Select dispatch.
int tree_fire(DBHandle c, int action);
/// _SelectedNames refreshed from the graph.
void tree_publish_selection(uiGraphTop* graph);

// Keys.
/// A toolkit key code (character, key id in bits 16-23, modifiers in bits
/// 24-26) pressed in the node pane or (attr_window) the attribute window.
int tree_process_key(uiTreeData* data, int attr_window, int time, int key);
int tree_key_direction(uiGraphTop* graph, int direction, int select_mode);

// Cells.
int _ui_tree_cell_selected(uiTreeData* data, const char* item, const char* column);
int _ui_tree_cell_is_highlighted(uiTreeData* data, uiGraphNode* node, TreeColumn* column);
int _ui_tree_set_cell_selected(uiTreeData* data, const char* item, const char* column);
int _ui_tree_cell_click(uiTreeData* data, int x, int y, int flags);
int _ui_tree_cell_activate(uiTreeData* data, int x, int y);
/// compact: modifiers x 32 + key id.
int _ui_tree_cell_key(uiTreeData* data, int character, int compact);
uiGraphNode* _ui_tree_first_row(uiTreeData* data, uiGraphNode* node);
uiGraphNode* _ui_tree_last_row(uiTreeData* data, uiGraphNode* node);
uiGraphNode* _ui_tree_page_up_row(uiTreeData* data, uiGraphNode* node);
uiGraphNode* _ui_tree_page_down_row(uiTreeData* data, uiGraphNode* node);
/// Gesture flags: 1 extend, 2 toggle, 4 no change, 0x10 right button.
int _ui_tree_select_gesture(uiTreeData* data, uiGraphNode* node, int* flags);
int tree_sparse_extend(uiTreeData* data, uiGraphNode* node, int flags);

// Drag and drop.
/// The graph's drag rules: the detection armed at a press and asked at
/// each motion, the Tree as the drag's target, the desktop's feedback.
void tree_drag_arm(uiGraphTop* graph, int x, int y, const int* rect);
int tree_drag_starts(uiGraphTop* graph, int x, int y);
int tree_drop_target(uiGraphTop* graph);
void tree_drag_feedback(uiGraphTop* graph);
/// The node pane's hold on the pointer ends with the drag.
void tree_drag_release_pane(DBHandle c);
/// While it lives, the desktop's drag feedback is taken away when wanted
/// and the Tree draws under it (the drag's target, _TreeRedraw on).
class TreeFeedbackHidden {
 public:
  TreeFeedbackHidden(DBHandle c, bool wanted);
  ~TreeFeedbackHidden();
  TreeFeedbackHidden(const TreeFeedbackHidden&) = delete;
  TreeFeedbackHidden& operator=(const TreeFeedbackHidden&) = delete;

 private:
  bool hidden_;
};
