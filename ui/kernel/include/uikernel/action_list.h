// The callbacks bound to a component's actions: its _ActionList (736), an
// array of entries the list owns, in binding order.
#pragma once

#include <vector>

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
/// The same as set_action_func.
int _ui_krn_set_action_callback(DBHandle component, int action, ui_action_fn function, void* data, void* data2);
/// 1 when a callback or a command is bound to the component's action, else 0.
int _ui_krn_action_or_command_set(DBHandle component, int action);
/// Frees and removes the first entry of action with function (any when
/// null); 0, or -1 when the list cannot be read.
int _ui_krn_remove_action_callbacks(DBHandle component, int action, ui_action_fn function);

/// Appends copies of every entry of source to destination's list (the
/// destination's class is not told); 0 or -1.
int _ui_krn_copy_actions(DBHandle destination, DBHandle source);
/// The entries of action, in binding order, into out; 0 or -1.
int _ui_krn_get_action_callbacks(DBHandle component, int action, std::vector<ui_action_entry>* out);
/// 1 when action is in the list of the component's class.
int _ui_krn_action_valid_for_class(DBHandle component, int action);
/// The bit of _ActionCmdUpdate for the action's place in the class's list
/// (modulo 32); -1 (reported) for an action the class lacks or no mask.
int _ui_krn_get_action_cmd_update(DBHandle component, int action);
/// The bit of _TrailActionList for the action's trail bit; 0 when the
/// class does not trace the action, -1 without the mask.
int _ui_krn_get_trail_output(DBHandle component, int action);
/// Set or clear the action's bit of _ActionCmdUpdate or _TrailActionList;
/// -1 (reported) for an action the class lacks or has no trail bit for.
int _ui_krn_set_action_cmd_update(DBHandle component, int action, int on);
int _ui_krn_set_trail_output(DBHandle component, int action, int on);
/// Moves every entry of source's list to the end of destination's; 0 or -1.
int _ui_krn_move_actions(DBHandle destination, DBHandle source);
/// The class's methods around callbacks: 0 without one, -1 (reported) when
/// the class cannot be had or the method fails.
int _ui_krn_pre_callback(DBHandle component, int action);
int _ui_krn_post_callback(DBHandle component, int action, int flag);
int _ui_krn_action_notify(DBHandle component);
/// Both outputs start at 0.
int _ui_krn_get_action_attrs(DBHandle component, int action, int* first, int* second);

// ---- Application registries ---------------------------------------------------------

using ui_action_notify_fn = void (*)(int action, void* data);
using ui_dialog_notify_fn = void (*)(const char* device_name, void* data);
using ui_mapkey_notify_fn = void (*)(DBHandle component, const char* text, void* data);
using ui_start_location_fn = void (*)(const char* dialog_name);

/// Appends to the action, dialog (by kind) and mapkey notification lists.
void _ui_krn_add_action_notifier(ui_action_notify_fn function, void* data);
void _ui_krn_add_dialog_notifier(int kind, ui_dialog_notify_fn function, void* data);
void _ui_krn_add_mapkey_notifier(ui_mapkey_notify_fn function, void* data);
/// Remove the first entry (of that kind) with function and data; 0, or -1
/// when there is none. The others keep their order.
int _ui_krn_remove_action_notifier(ui_action_notify_fn function, void* data);
int _ui_krn_remove_dialog_notifier(int kind, ui_dialog_notify_fn function, void* data);
int _ui_krn_remove_mapkey_notifier(ui_mapkey_notify_fn function, void* data);
/// Each runs its list in order (a callback may register more, which the
/// running walk does not see); 0.
int _ui_krn_notify_action(int action);
int _ui_krn_notify_dialog(int kind, const char* device_name);
int _ui_krn_notify_mapkey(DBHandle component, const char* text);
/// Sets the function of a dialog start-location code (replacing one set
/// before); 0.
int add_start_location_func(int code, ui_start_location_fn function);
ui_start_location_fn _ui_krn_start_location_func(int code);
/// Forgets every registration (toolkit end, and tests).
void _ui_krn_reset_action_registries();
