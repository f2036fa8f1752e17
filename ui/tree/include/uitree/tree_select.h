// The Tree's Select dispatch: immediate and delayed Select (SelectDelay),
// and the Tree class's own attributes that the pointer handling and the
// delayed Select keep. Main thread only.
#pragma once

#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uikernel/user_class.h"

// The Tree class's private attributes: ids of a class's own range, named
// when the class registers ui_tree_private_attrs.
constexpr int UI_TREE_ATTR_DRAGGING = 560;        // a node drag of this Tree is in progress
constexpr int UI_TREE_ATTR_FOCUS_COLUMN = 576;    // column with the keyboard focus
constexpr int UI_TREE_ATTR_TREE = 640;            // the Tree's data
constexpr int UI_TREE_ATTR_SELECT_TIMER = 641;    // the pending delayed Select's timer, null when none
constexpr int UI_TREE_ATTR_DEPENDENT = 642;       // the native parent of cell components
constexpr int UI_TREE_ATTR_INIT_SEL_COLUMNS = 656;  // column selection kept at the anchor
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
