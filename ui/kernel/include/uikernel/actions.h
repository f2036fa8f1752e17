// Actions raised on components: ignored, queued as dialog actions on the
// core services' action queue, or run at once between the pre- and
// post-callback functions that mark a modal dialog "in callback". Also the
// callback context stack, the global actions and an action's priority.
// Messages name the function (flags INTERNAL). Main thread only.
#pragma once

#include "uikernel/cmd_value.h"
#include "uikernel/db.h"

// ---- Queue --------------------------------------------------------------------------

/// Actions waiting on the toolkit's queue.
int _ui_queued_action_count();
/// Runs the head of the queue: 1 when one ran, 0 when the queue was empty or
/// a listener held it back.
int _ui_process_queued_action();
/// 1 with the head's component and action when the head is a dialog action
/// of a valid component, else 0.
int _ui_peek_dialog_action(DBHandle* component, int* action);
/// Removes every queued dialog action whose component is gone or belongs to
/// device (each gets its undo callback); 0.
int _ui_krn_purge_device_actions(DBHandle device);

// ---- Delivery -----------------------------------------------------------------------

int _ui_krn_do_action(DBHandle component, int action);
int _ui_krn_deliver_action(DBHandle component, int action, int now);
/// The delivery of a component's action, or of a command read back from a
/// trail (component DB_HANDLE_ERROR): a component's bound command becomes a
/// command action; otherwise now 1 runs the callbacks at once and front 1
/// queues them at the head. 0 or -1.
int _ui_krn_callback_regardless(DBHandle component, int action, uiCmdContext* context, uiCmdCommand* command,
                                const uiCmdValue* value, int now, int front);
int _ui_krn_queue_action(DBHandle component, int action);
int _ui_krn_push_action(DBHandle component, int action, int write_trail, int application);
int _ui_krn_push_action_front(DBHandle component, int action, int write_trail);
int _ui_krn_call_action(DBHandle component, int action);
/// As _ui_krn_call_action, told first to the embedding application's
/// action hook, as a user's action is. 0 or -1.
int _ui_krn_call_action_event(DBHandle component, int action);
/// The component's Close action: queued when a command action waits on the
/// queue, so the close follows the command it answers; else at once. 0 or -1.
int _ui_krn_deliver_close(DBHandle component);
int _ui_krn_call_action_prepost(DBHandle component, int action, const char* text);
/// Runs the action's callbacks, between the pre and post functions when
/// prepost is set: 1 when they were allowed, 0 when the pre function refused.
int _ui_krn_process_act_prepost(DBHandle component, int action, const char* text, int prepost, int application,
                                int write_trail);
/// 0 to go on with a trailed action, -1 to discard it.
int process_dialog_action(DBHandle component, int action, int skip_focus, int flush_deferred);

/// The pre function marks a modal device "in callback" (state receives the
/// previous _UserInput); 1 to run the callbacks, 0 when refused.
int _ui_pre_CB_func(DBHandle component, DBHandle device, int action, const char* text, int* state);
/// Clears the mark the matching pre function set; 1, or -1 when the parent
/// for devices could not be reset.
int _ui_post_CB_func(DBHandle component, DBHandle device, int action, const char* text, int result, int state);

/// The class's pre-callback, then the component set's; -1 when the class
/// method failed.
int _ui_krn_pre_callback_process(DBHandle component, int action);
int _ui_krn_post_callback_process(DBHandle component, int action, int flag);

/// The class's set_callback after a callback change; 0 or -1.
int _ui_krn_set_callback(DBHandle component, int action);
/// The class's undo_callback for a queued action dropped unrun; 0 or -1.
int _ui_krn_undo_callback(DBHandle component, int action);
/// The device that becomes the parent of dialogs opened now.
int _ui_krn_set_parent_device(DBHandle component);
DBHandle _ui_krn_parent_device();

// ---- Command actions ----------------------------------------------------------------

/// Called when a command action is dropped without running.
using ui_cmd_completion_fn = void (*)(uiCmdCommand* command, void* data);
/// Queues a command action holding a copy of value; 0 or -1.
int _ui_krn_push_command(uiCmdCommand* command, int palette, uiCmdContext* context, const uiCmdValue* value,
                         void* completion, ui_cmd_completion_fn done, DBHandle component, int action,
                         int write_trail);
/// Runs the command between the pre- and post-command functions and the
/// pre- and post-callback processing of its registered components; takes
/// over value. 1, or 0 when the pre-command function refused.
int _ui_krn_process_command(uiCmdCommand* command, int palette, uiCmdContext* context, uiCmdValue* value,
                            void* completion, ui_cmd_completion_fn done, int queued, const char* text,
                            DBHandle component, int write_trail);
int _ui_peek_cmd_action(uiCmdCommand** command, int* palette, uiCmdContext** context);
int _ui_krn_cmd_action_queued(const uiCmdCommand* command, const uiCmdContext* context);
using ui_context_finder_fn = uiCmdContext* (*)(const char* device_name);
using ui_context_fn = uiCmdContext* (*)();
void _ui_krn_set_context_finder(ui_context_finder_fn function);
void _ui_krn_set_context_func(ui_context_fn function);
/// Null without an installed context finder.
uiCmdContext* _ui_krn_command_context(DBHandle component);
uiCmdContext* _ui_krn_current_context();
/// The bound "_dui_find_palette", else the command manager's own search.
int _ui_krn_find_palette(uiCmdContext* context, uiCmdCommand* command);
using ui_find_palette_fn = int (*)(uiCmdContext* context, uiCmdCommand* command);
/// The palette search _ui_krn_find_palette uses (chosen on first use).
ui_find_palette_fn _ui_krn_find_palette_func();

// ---- Callback context ---------------------------------------------------------------

void _ui_krn_push_callback(DBHandle device, DBHandle component, void* command, int palette, void* context,
                           int action, int write_trail);
void _ui_krn_push_command_callback(DBHandle device, DBHandle component, void* command, int palette, void* context);
void _ui_krn_push_action_callback(DBHandle device, DBHandle component, int action);
void _ui_krn_pop_callback();
/// 0, or -1 (DB_HANDLE_ERROR handles and zeros) when nothing runs. Any out
/// may be null.
int _ui_krn_current_callback(DBHandle* device, DBHandle* component, void** command, int* palette, void** context,
                             int* action);
int _ui_krn_current_callback_names(const char** device, const char** component);
int _ui_krn_current_callback_trail();
DBHandle _ui_krn_current_parent_device();
int _ui_krn_set_callback_parent(DBHandle device);
int _ui_krn_callback_depth();

// ---- Global actions -----------------------------------------------------------------

using ui_global_action_fn = void* (*)(void* data, void* data2);
int _ui_krn_global_action_valid(int action);
int _ui_krn_global_add_action(int action, ui_global_action_fn function, void* data, void* data2);
int _ui_krn_global_set_action(int action, ui_global_action_fn function, void* data, void* data2);
int _ui_krn_global_remove_action(int action, ui_global_action_fn function);
/// The last called function's result, null when none ran.
void* _ui_krn_global_call_action(int action);
int _ui_krn_global_action_is_set(int action);
/// Forgets every global action (toolkit end, and tests).
void _ui_krn_global_actions_reset();

/// 3 when the action leaves the focus where it is, else 0.
int _ui_krn_action_priority(DBHandle component, int action);
/// The dialog a dialog made now belongs to: the top blocking dialog when it
/// is application-modal or no component is given, else the component's
/// device when that is modeless, else the top blocking dialog; 0 without a
/// blocking dialog.
DBHandle _ui_default_parent_dialog(DBHandle component);

/// Tells the component that had the focus (or whose focus change was put
/// off) that an action of another owner came, and its owner too.
void _ui_krn_notify_previous_focus(DBHandle component);

// ---- Deferred menu actions ----------------------------------------------------------
// While a menu is open its Open and Select steps are held back instead of
// being delivered; they are written ahead of the next queued action, dropped
// for a command line, or dropped when the menu closes without a choice.

/// 1 when the action of the component is held back instead of delivered.
int _ui_krn_action_is_deferred(DBHandle component, int action);
/// Holds the action back (Select keeps copies of the selected names), or
/// delivers it when it is not held back; 0.
int _ui_krn_defer_action(DBHandle component, int action, const char* const* names, int count);
int _ui_krn_deferred_action_exists(DBHandle component, int action);
/// 1 while any step is held back.
int _ui_krn_deferred_actions_pending();
/// Writes (write 1) the held steps of components that still exist, then
/// forgets them all.
void _ui_krn_flush_deferred_actions(int write);
/// Writes one held step; Select with the names it had. The write's result.
int output_defered_action(DBHandle component, int action, const char* const* names, int count);
/// Queues Close at the head, or drops the menu's held steps when it closes
/// without a choice; 0.
int _ui_krn_menu_close_action(DBHandle component);
/// A CascadeButton's child menu's _Changed, a MenuPane's own, else 0.
int _ui_krn_menu_is_changed(DBHandle component);

// ---- Termination ---------------------------------------------------------------------

/// Every device destroyed and the registered classes forgotten (the class
/// count goes back to 0); 0 or -1 as the destruction.
int _ui_krn_terminate();

// ---- The menu stack ----------------------------------------------------------------

/// Saves (backup) and gives back (restore) the queued actions around a
/// menu of the host: through the host's function bound under the same name
/// when there is one (asked once), else the toolkit's own action queue.
/// The hook's result.
int zelmenu_backup_stack(void* record);
int zelmenu_restore_stack(void* record);
