// The kernel's upcalls to the resource layer (see uikernel/upcalls.h): the
// command manager, the grids, the dialog and component makers, resource
// search paths and translations, and the trail layer (recording, playback
// and the trail coordinator). Each row starts with the answer the kernel
// may rely on while the resource layer is absent: no commands, no grids,
// nothing made, no translations, no trail read or written. The kernel calls
// the rows through forwarders named uires_<row>.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "plat/types.h"
#include "uikernel/arglist.h"
#include "uikernel/cmd_value.h"
#include "uikernel/db.h"
#include "uikernel/upcalls.h"

struct ui_grid_t;
/// A component registered with a command (one visit per registration).
using ui_cmd_component_visit = int (*)(uiCmdCommand* command, int palette, DBHandle component, void* data);
/// A device name fix-up of input trails: nonzero with a new name in buffer.
using ui_trail_input_fixer = int (*)(const char* device, char* buffer);
/// The size of the buffers the trail files' names are copied into.
constexpr int UI_TRAIL_NAME_SIZE = 260;

#define UI_RESOURCES_UPCALL_LIST(X) \
  /* Commands: the components registered with a command, a component's \
     value of it, a component set's callbacks around an action, running \
     a command or group, its priority, the palette a context offers it \
     in, the commands bound to a component's actions, palettes and \
     contexts. */ \
  X(int, cmd_for_each_component, (uiCmdCommand* command, int palette, ui_cmd_component_visit visit, void* data), \
    (command, palette, visit, data), UI_NEUTRAL(uires_neutral_for_each)) \
  X(int, cmd_component_value, (uiCmdCommand* command, DBHandle component, uiCmdValue* value), \
    (command, component, value), UI_NEUTRAL(uires_neutral_component_value)) \
  X(int, compset_pre_callback, (DBHandle component, int action), (component, action), \
    UI_NEUTRAL(uires_neutral_compset)) \
  X(int, compset_post_callback, (DBHandle component, int action, int result), (component, action, result), \
    UI_NEUTRAL(uires_neutral_compset_post)) \
  X(int, cmd_execute, (uiCmdCommand* command, int palette, uiCmdValue* value, void* completion), \
    (command, palette, value, completion), UI_NEUTRAL(uires_neutral_execute)) \
  X(int, cmd_group_execute, (uiCmdCommand* group, int palette, uiCmdValue* value, void* completion), \
    (group, palette, value, completion), UI_NEUTRAL(uires_neutral_execute)) \
  X(int, cmd_priority, (uiCmdCommand* command, int palette, int group), (command, palette, group), \
    UI_NEUTRAL(uires_neutral_priority)) \
  X(int, cmd_find_palette_in_context, (uiCmdContext* context, uiCmdCommand* command), (context, command), \
    UI_NEUTRAL(uires_neutral_find_palette)) \
  X(int, cmd_action_has_command, (DBHandle component, int action), (component, action), \
    UI_NEUTRAL(uires_neutral_has_command)) \
  X(int, cmd_action_of_command, (DBHandle component, const uiCmdCommand* command), (component, command), \
    UI_NEUTRAL(uires_neutral_action_of_command)) \
  X(uiCmdCommand*, cmd_command_of_action, (DBHandle component, int action), (component, action), \
    UI_NEUTRAL(uires_neutral_command_of_action)) \
  X(int, cmd_is_group, (const uiCmdCommand* command), (command), UI_NEUTRAL(uires_neutral_is_group)) \
  X(const char*, cmd_name, (const uiCmdCommand* command), (command), UI_NEUTRAL(uires_neutral_command_name)) \
  X(int, cmd_current_palette, (), (), UI_NEUTRAL(uires_neutral_current_palette)) \
  X(uiCmdContext*, cmd_palette_context, (int palette), (palette), UI_NEUTRAL(uires_neutral_palette_context)) \
  X(DBHandle, cmd_palette_device, (int palette), (palette), UI_NEUTRAL(uires_neutral_palette_device)) \
  X(int, cmd_palette_valid, (int palette), (palette), UI_NEUTRAL(uires_neutral_palette_valid)) \
  X(const char*, cmd_context_name, (const uiCmdContext* context), (context), UI_NEUTRAL(uires_neutral_context_name)) \
  X(DBHandle, cmd_context_device, (const uiCmdContext* context), (context), \
    UI_NEUTRAL(uires_neutral_context_device)) \
  /* Devices and components: destroying every device, the dialog makers \
     of the global operations, a component by device and name, whether a \
     resource can be found. */ \
  X(int, mgr_destroy_everything, (), (), UI_NEUTRAL(uires_neutral_destroy_everything)) \
  X(DBHandle, create_dialog_component, (const char* name, ui_arg_cursor* args), (name, args), \
    UI_NEUTRAL(uires_neutral_create_dialog)) \
  X(DBHandle, create_virtual_dialog_component, (const char* name, DBHandle component, ui_arg_cursor* args), \
    (name, component, args), UI_NEUTRAL(uires_neutral_create_virtual_dialog)) \
  X(DBHandle, mgr_find_component, (const char* device_name, const char* component_name), \
    (device_name, component_name), UI_NEUTRAL(uires_neutral_find_component)) \
  X(int, mgr_resource_exists, (const char* name, int path), (name, path), UI_NEUTRAL(uires_neutral_resource_exists)) \
  /* The resource manager's databases under the kernel's key (the \
     kernel's start; neutral: no manager, so no instance database, 0), \
     the resource an instance was copied from (DB_HANDLE_ERROR) and the \
     placeholders resolved under a key (none to resolve, 0). */ \
  X(int, mgr_init, (DBHandle top), (top), UI_NEUTRAL(uires_neutral_mgr_init)) \
  X(DBHandle, mgr_get_resource, (DBHandle component), (component), UI_NEUTRAL(uires_neutral_get_resource)) \
  X(int, mgr_fixup_pholders, (DBHandle key), (key), UI_NEUTRAL(uires_neutral_fixup_pholders)) \
  /* Grids. */ \
  X(int, grid_insert_component, (ui_grid_t** grid, DBHandle component, int row, int col, int col_span, \
                                 int row_span, int col_size, int row_size), \
    (grid, component, row, col, col_span, row_span, col_size, row_size), UI_NEUTRAL(uires_neutral_grid_insert)) \
  X(int, grid_insert_component_ext, (ui_grid_t** grid, const char* name, int row, int col, int col_span, \
                                     int row_span, int col_size, int row_size), \
    (grid, name, row, col, col_span, row_span, col_size, row_size), UI_NEUTRAL(uires_neutral_grid_insert_ext)) \
  X(int, grid_delete_component, (ui_grid_t** grid, DBHandle component), (grid, component), \
    UI_NEUTRAL(uires_neutral_grid_delete)) \
  X(ui_grid_t*, grid_find_subgrid, (ui_grid_t* grid, const char* name, int* index), (grid, name, index), \
    UI_NEUTRAL(uires_neutral_grid_find_subgrid)) \
  X(int, grid_has_component, (ui_grid_t* grid, DBHandle component), (grid, component), \
    UI_NEUTRAL(uires_neutral_grid_has_component)) \
  /* Search paths and translations. */ \
  X(int, search_path_init, (), (), UI_NEUTRAL(uires_neutral_search_path_init)) \
  X(void, search_path_reset, (), (), UI_NEUTRAL(uires_neutral_nothing)) \
  X(int, create_search_path, (int count, const char* const* folders), (count, folders), \
    UI_NEUTRAL(uires_neutral_create_search_path)) \
  X(void, set_search_current_dir, (int on), (on), UI_NEUTRAL(uires_neutral_search_current_dir)) \
  X(int, trans_load, (const char* name), (name), UI_NEUTRAL(uires_neutral_text)) \
  X(int, trans_close, (), (), UI_NEUTRAL(uires_neutral_fail)) \
  X(int, trans_create_specific, (const char* const* sources, const int* numbers, int count), \
    (sources, numbers, count), UI_NEUTRAL(uires_neutral_trans_create)) \
  X(const WCHAR*, trans_string, (const char* key, const char* text), (key, text), \
    UI_NEUTRAL(uires_neutral_trans_string)) \
  X(WCHAR*, parser_narrow_to_wide, (const char* text, int* invalid), (text, invalid), \
    UI_NEUTRAL(uires_neutral_narrow_to_wide)) \
  /* Help-id capture (the display of where texts come from): whether it \
     is on, and listing the identifier a help text carries. */ \
  X(int, help_id_mode, (), (), UI_NEUTRAL(uires_neutral_fail_zero)) \
  X(void, help_id_record, (const WCHAR* text), (text), UI_NEUTRAL(uires_neutral_help_id_record)) \
  /* Trail playback: whether a trail is read, whether its next line may \
     run, the single-step check, the next trail action (1, with the \
     component and action or the command and its value, else 0), the \
     tutorial mode and the input trail's device-name fix-ups. */ \
  X(int, trail_reading, (), (), UI_NEUTRAL(uires_neutral_fail_zero)) \
  X(int, trail_tags_ready, (), (), UI_NEUTRAL(uires_neutral_fail_zero)) \
  X(void, trail_single_step_check, (), (), UI_NEUTRAL(uires_neutral_nothing)) \
  X(int, trail_play_next, (DBHandle* component, int* action, uiCmdContext** context, uiCmdCommand** command, \
                           uiCmdValue* value), (component, action, context, command, value), \
    UI_NEUTRAL(uires_neutral_play_next)) \
  X(int, trail_tutorial_mode, (), (), UI_NEUTRAL(uires_neutral_fail_zero)) \
  X(int, trail_add_input_fixer, (ui_trail_input_fixer fixer), (fixer), UI_NEUTRAL(uires_neutral_input_fixer)) \
  /* Trail recording: whether actions and commands are recorded, the \
     usage report, and action and command lines. */ \
  X(int, trail_output_enabled, (DBHandle component), (component), UI_NEUTRAL(uires_neutral_component_off)) \
  X(int, trail_cmd_output_enabled, (DBHandle component), (component), UI_NEUTRAL(uires_neutral_component_off)) \
  X(int, trail_usage_info, (int kind, DBHandle component, const uiCmdCommand* command), (kind, component, command), \
    UI_NEUTRAL(uires_neutral_usage_info)) \
  X(int, trail_write_action, (DBHandle component, int action), (component, action), \
    UI_NEUTRAL(uires_neutral_write_action)) \
  X(int, trail_write_command, (uiCmdContext* context, int palette, uiCmdCommand* command, uiCmdValue value), \
    (context, palette, command, value), UI_NEUTRAL(uires_neutral_write_command)) \
  /* The trail coordinator: whether the line ahead's tags are ready, \
     arming their time-outs before the loop waits, the line number and \
     the open files' names (into a buffer of UI_TRAIL_NAME_SIZE; 0 when \
     none is open). */ \
  X(int, tc_tags_ready, (), (), UI_NEUTRAL(uires_neutral_fail_zero)) \
  X(void, tc_arm_tag_timers, (), (), UI_NEUTRAL(uires_neutral_nothing)) \
  X(int, tc_line_number, (), (), UI_NEUTRAL(uires_neutral_fail_zero)) \
  X(int, tc_input_name, (char* buffer), (buffer), UI_NEUTRAL(uires_neutral_file_name)) \
  X(int, tc_output_name, (char* buffer), (buffer), UI_NEUTRAL(uires_neutral_file_name))

struct ui_resources_upcalls {
  UI_RESOURCES_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_resources_upcalls)

#define UI_RESOURCES_UPCALL_DECL(result, name, params, args, fallback) result uires_##name params;
UI_RESOURCES_UPCALL_LIST(UI_RESOURCES_UPCALL_DECL)
#undef UI_RESOURCES_UPCALL_DECL
