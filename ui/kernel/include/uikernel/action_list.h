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

/// Replaces the set entry of action, or appends one; then tells the class
/// (its set_callback). 0, or -1 when the list cannot be read.
int set_action_func(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
/// Frees and removes the first entry of action with function (any when
/// null); 0, or -1 when the list cannot be read.
int _ui_krn_remove_action_callbacks(DBHandle component, int action, ui_action_fn function);
