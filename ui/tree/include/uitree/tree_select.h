// The Tree's Select dispatch: immediate and delayed Select (SelectDelay),
// and the Tree class's own attributes that the pointer handling and the
// delayed Select keep. Main thread only.
#pragma once

#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uikernel/user_class.h"

// The Tree class's private attributes: ids of a class's own range, named
// when the class registers ui_tree_private_attrs.
// A node drag of this Tree is in progress.
constexpr int UI_TREE_ATTR_DRAGGING = UI_tree_dragging_Attr;
// The column with the keyboard focus.
constexpr int UI_TREE_ATTR_FOCUS_COLUMN = UI_tree_focus_column_Attr;
// The Tree's data.
constexpr int UI_TREE_ATTR_TREE = UI_tree_data_Attr;
// The pending delayed Select's timer, null when none.
constexpr int UI_TREE_ATTR_SELECT_TIMER = UI_tree_select_timer_Attr;
// The native parent of cell components.
constexpr int UI_TREE_ATTR_DEPENDENT = UI_tree_dependent_data_Attr;
// The column selection kept at the anchor.
constexpr int UI_TREE_ATTR_INIT_SEL_COLUMNS = UI_tree_init_selected_columns_Attr;
/// The names of the ids above, ended by id 559.
extern const ui_class_attr_name ui_tree_private_attrs[];

/// Action ids and selection reasons the Select dispatch knows.
constexpr int UI_TREE_SELECT = UI_Select_Action;
constexpr int UI_TREE_REASON_DELAYED = 85;
constexpr int UI_TREE_REASON_LEFT_PRESS = 86;
constexpr int UI_TREE_REASON_RIGHT_PRESS = 87;
constexpr int UI_TREE_REASON_KEY = 88;
constexpr int UI_TREE_REASON_LEFT_DELAYED = 89;
constexpr int UI_TREE_REASON_RIGHT_DELAYED = 90;
constexpr int UI_TREE_REASON_KEY_DELAYED = 91;

/// Fires the Select action now (codes 3, 86 to 88), after SelectDelay
/// (85, 89 to 91), cancels a pending one (0), or dispatches another action.
/// Codes 86 and 89 set _Closing to 1, the other press and key codes to 0.
int _ui_tree_fire_select(DBHandle component, int code);
/// The delayed Select's timer callback (data: the component): delivers the
/// pending Select; 0 ends the timer.
int tree_select_timer_expired(void* component, void* argument);
/// Delivers a pending delayed Select at once (an action happens elsewhere).
int tree_action_notify(DBHandle component);
