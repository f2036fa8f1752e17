// Whether a command may run, and running it: the ordered access states from
// the palette, the command's and its attributes' access functions, and the
// layers of palette and command functions around the action function.
// Messages name the function. Main thread only.
#pragma once

#include "uiresources/commands.h"

/// The access state's name, "<ILLEGAL VALUE>" for another number.
const char* _uicmd_access_state_name(int state);

/// The walk of one access list: mode 0 asks, 1 is about to execute; the
/// minimum starts at 3 and the walk stops at or below limit.
struct uiCmdAccessEval {
  int mode;
  int minimum;
  int limit;
  int cache;
};
/// 1 to go on, 0 to stop.
int _uicmd_access_get_state(uiCmdAccess* record, uiCmdAccessEval* eval);
/// The least state of the list, 3 for none.
int _uicmd_access_eval(uiCmdListItem* list, int mode, int limit, int cache);
int _uicmd_attr_is_accessible(uiCmdAttrRecord* record, int mode, int limit, int cache);
int _uicmd_palette_is_accessible(int palette, int mode, int limit, int cache);
int _uicmd_command_is_accessible(uiCmdCommand* command, int palette, int mode, int cache, int limit, int no_disallow);
/// The best state of the sub-commands; a group met again inside its own
/// test is UNAVAILABLE.
int _uicmd_command_group_is_accessible(uiCmdCommand* group, int palette, int mode, int cache, int no_disallow);
/// 1 when the sub-command's defaults hold every shared attribute of the
/// group (a non-group always passes), 0 when not, -1 for a null argument.
int _uicmd_command_group_is_shared_attrs(uiCmdCommand* group, uiCmdCommand* sub);
/// The group's sub-commands in list order, in a new array of the memory
/// manager (null when there are none); 0, or -1 for a null group.
int _uicmd_command_group_cmd_inquire(uiCmdCommand* group, uiCmdCommand*** out, int* count);
int uicmd_cmd_is_accessible(uiCmdCommand* command, int palette, int with_access_functions, int no_disallow);
int _uicmd_cmd_is_available(uiCmdCommand* command, int palette);

/// The action's result, 0 when a pre function aborted, -1 on failure.
int _uicmd_cmd_execute(uiCmdCommand* command, int palette, uiCmdValue* value, void* completion);
/// The last sub-command's result; -1 for a group run again inside itself.
int _uicmd_cmd_group_execute(uiCmdCommand* group, int palette, uiCmdValue* value, void* completion);
int _uicmd_command_get_priority(uiCmdCommand* command, int palette, int group);

// Palette and command function lists: 0, or -1 when one answered 0.
int _uicmd_palette_do_access_pre_func(int palette);
int _uicmd_pal_do_access_post_func(int palette);
int _uicmd_palette_do_pre_func(int palette);
int _uicmd_palette_do_post_func(int palette);
/// Phase 1: the entry that answered 0 (null when all ran); phase 0: the
/// after-calls from start (or the last) back to the first, null.
uiCmdListItem* _uicmd_pal_do_access_bracket_func(int palette, int phase, uiCmdListItem* start);
uiCmdListItem* _uicmd_palette_do_bracket(int palette, int phase, uiCmdListItem* start);
uiCmdListItem* _uicmd_command_do_bracket(uiCmdCommand* command, uiCmdValue* value, int phase, uiCmdListItem* start);
/// 0 with proceed set to 0 when a function stopped them; -1 when a toolkit
/// function could not be called.
int _uicmd_command_do_pre_func(uiCmdCommand* command, int* proceed);
int _uicmd_command_do_post_func(uiCmdCommand* command);
int command_attr_do_pre_funcs(uiCmdCommand* command);
int command_attr_do_post_funcs(uiCmdCommand* command);

/// Visits the palettes of context, then of its super contexts (each context
/// once, however they name each other); every palette for a null context.
/// The visit answers 1 to go on, 0 to stop, -1 to fail. 0 or -1.
using uicmd_palette_visit = int (*)(int palette, void* data);
int _uicmd_context_enum_palettes(uiCmdContext* context, uicmd_palette_visit function, void* data);
/// The first palette of the context (or its supers) that holds the command
/// and in which it is accessible; 0 when none.
int _uicmd_find_palette_in_context(uiCmdContext* context, uiCmdCommand* command);

/// Marks every access record of palettes, commands and attributes stale.
void _uicmd_access_mark_stale();
/// Stores value for every palette of the palette's context and its super
/// contexts that holds the command, when the command keeps per-palette
/// values and value has its command type's value type.
void _uicmd_command_store_values(uiCmdCommand* command, int palette, const uiCmdValue* value);
/// Called per command of an updated palette: 1 or 0 to go on, -1 failed.
using uicmd_palette_update_fn = int (*)(uiCmdCommand* command, int palette, void* data);
/// Runs function over commands (the palette's own when null) with the
/// palette current and, with with_access_functions, inside its access
/// functions and brackets; only for an active or marked palette unless
/// forced. 1 or -1.
int _uicmd_palette_update_func(int palette, int with_access_functions, uiCmdCommand** commands, int count, int force,
                               uicmd_palette_update_fn function, void* data);
/// Brings the components of every active or marked palette up to date,
/// then calls global action 65. 0 or -1.
int _uicmd_palette_update_interface();

/// The traced command's lines: standard output and this echo function.
using uicmd_trace_fn = void (*)(const char* line);
void _uicmd_trace_print(uicmd_trace_fn function);
/// The update's line for the traced command.
void _uicmd_trace_update(const uiCmdCommand* command);
