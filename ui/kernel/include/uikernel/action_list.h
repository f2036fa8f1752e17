// The callbacks bound to a component's actions: its _ActionList (736), an
// array of entries the list owns, in binding order.
#pragma once

#include "uikernel/db.h"

using ui_action_fn = void (*)(void* data, void* data2);

struct ui_action_entry {
  int action;
  ui_action_fn function;
  void* data;
  void* data2;
  int added;  // 1 from the add functions, 0 for the one set entry
};

/// The add functions refuse a further entry of an action that has this many.
constexpr int UI_MAX_ACTION_FUNCS = 16;

/// Binds function to action: with always 0 an entry of the same function
/// only takes the new data. Refused (-1, with a message) when the action
/// already has 16 entries, the set entry included, or when the list cannot
/// be read; then tells the class. 0 otherwise.
int add_action_func(DBHandle component, int action, ui_action_fn function, void* data, void* data2, int always);
int _ui_krn_add_action_callback(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
int _ui_krn_add_action_callback_always(DBHandle component, int action, ui_action_fn function, void* data,
                                       void* data2);
/// 1 when an entry of action is bound, 0 when none, -1 (reported) when the
/// list cannot be read.
int _ui_krn_action_is_set(DBHandle component, int action);
/// Frees and removes the first entry of action with function (any when
/// null), data and data2; 0, or -1 when the list cannot be read.
int _ui_krn_remove_action_callback(DBHandle component, int action, ui_action_fn function, void* data,
                                   void* data2);
/// Frees every entry and empties the list (a dying component); 0, or -1
/// when the list cannot be read.
int _ui_krn_free_action_list(DBHandle component);
/// Replaces the set entry of action, or appends one; then tells the class
/// (its set_callback). 0, or -1 when the list cannot be read.
int set_action_func(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
/// Frees and removes the first entry of action with function (any when
/// null); 0, or -1 when the list cannot be read.
int _ui_krn_remove_action_callbacks(DBHandle component, int action, ui_action_fn function);
