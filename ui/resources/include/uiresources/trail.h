// Trails: recording the user's actions and commands to the output trail,
// playing an input trail back line by line, and the data forms the
// component classes write after an action and read back before it is
// delivered again.
//
// Recording collects lines until _ui_trail_start_output, then writes them
// through the trail coordinator, which opens the file on the first line.
// Playback takes one logical line per pass of the event loop
// (_ui_trail_play_next) and hands back the component and action, or the
// command and its value, for the kernel's action delivery
// (_ui_krn_callback_regardless).
//
// A data cursor points into the wide text of the line being performed and
// is advanced by every value read; a null cursor makes the next value come
// from the next logical line. Main thread only.
#pragma once

#include <cstdarg>

#include "plat/types.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uiresources/commands.h"

// ---- Set-up ---------------------------------------------------------------

/// Installs the trail layer's rows of the kernel's global operations and
/// attributes (fixers, file names, switches, class trail actions).
void _ui_trail_install_global_rows();
/// Forgets every setting of recording, playback and the class trail action
/// registry (toolkit end, and tests). The coordinator's files stay open.
void _ui_trail_reset();
/// Forgets the settings of playback alone (whether it plays as a tutorial
/// among them, asked again at the next line); recording and the classes'
/// registered trail actions stay.
void _ui_trail_reset_playback();

// ---- Recording --------------------------------------------------------------

/// Output fixer: (device name, 36-byte buffer) -> nonzero with a new name.
using ui_trail_output_fixer = int (*)(const char* device, char* buffer);
/// Mapkey fixer: (device, 260-byte buffer, component, 260-byte buffer).
using ui_trail_mapkey_fixer = int (*)(const char* device, char* device_out, const char* component,
                                      char* component_out);
/// Receives every finished piece of output text.
using ui_trail_writer_fn = int (*)(const WCHAR* text);

/// The master switch (4005); ghost sessions override it. The previous value.
int _ui_trail_set_output(int flag);
/// 1 when the switch is on and the component (when valid) and its device
/// record through TrailOutput.
int _ui_trail_output_enabled(DBHandle component = DB_HANDLE_ERROR);
/// 1 when executed commands are recorded (UI_TRAIL_COMMANDS, then the
/// component's CmdTrailOutput).
int _ui_trail_cmd_output_enabled(DBHandle component = DB_HANDLE_ERROR);
/// Sets the command recording setting (4033); 0.
int _ui_trail_set_cmd_output(int flag);
/// Marks recording started and writes the lines kept until now.
void _ui_trail_start_output(const WCHAR* application);
/// 0 or -1.
int _ui_trail_write_action(DBHandle component, int action);
/// 0 or -1. A null context writes the command without one.
int _ui_trail_write_command(uiCmdContext* context, int palette, uiCmdCommand* command, uiCmdValue value);
int _ui_trail_vprintf_comment(const char* format, va_list args);
int _ui_trail_printf_comment(const char* format, ...);
/// 0, or -1 when recording is off.
int _ui_trail_write_raw_line(const WCHAR* text);
void _ui_trail_put_line(const WCHAR* text);
/// Value endings.
constexpr int UI_TRAIL_CONTINUE = 0;
constexpr int UI_TRAIL_SAME_LINE = -1;
constexpr int UI_TRAIL_END_LINE = 1;
/// Writes a value of a type code (scalars: data is the address of the value;
/// texts: the text; arrays: the first element). 0 or -1.
int _ui_trail_write_value_by_type(int count, const void* data, int kind, int ignored, int ending);
int _ui_trail_put_value(int count, const void* data, int kind, int ending);
int _ui_trail_add_output_fixer(ui_trail_output_fixer fixer);
int _ui_trail_add_mapkey_output_fixer(ui_trail_mapkey_fixer fixer);
int _ui_trail_set_mapkey_concat(int flag);
int _ui_trail_comment_char();
/// Usage kinds: 1 READY ... 12 DEFAULT. 1 when a comment was written.
int _ui_trail_usage_info(int kind, DBHandle component, const uiCmdCommand* command);
/// The output file name (4037); 0 or -1.
int _ui_trail_set_output_file(const char* name);
/// The function every finished text goes to; returns the one before.
ui_trail_writer_fn _ui_trail_set_output_writer(ui_trail_writer_fn writer);

// ---- Playback ---------------------------------------------------------------

/// Line source: the next line as a new wide text (freemem), null at the end.
using ui_trail_line_source = WCHAR* (*)();
using ui_trail_reading_query = int (*)();

/// The input file name (4036); starts playback at once. 0 or -1.
int _ui_trail_set_input_file(const char* name);
int _ui_trail_start_input();
int _ui_is_reading_trail();
int _ui_trail_tags_ready();
void _ui_trail_single_step_check();
/// The entry the event loop calls once per pass when no actions are queued:
/// 1 with the results to deliver through _ui_krn_callback_regardless, 0 when
/// nothing more is to be done now. context receives the command's context.
int _ui_trail_play_next(DBHandle* component, int* action, uiCmdCommand** command, uiCmdContext** context,
                        uiCmdValue* value);
/// 0, -1 on failure, -2 when the component was used up by its reading.
int _ui_trail_perform_line(const WCHAR* line, DBHandle* component, int* action, uiCmdCommand** command,
                           uiCmdContext** context, uiCmdValue* value);
int _ui_parse_action_component_id(const WCHAR* cursor, const char* device, const char* component_name, int action,
                                  DBHandle* component);
int _ui_trail_perform_command(const WCHAR* cursor, const char* context_name, const char* command_name,
                              uiCmdContext** context, uiCmdCommand** command, uiCmdValue* value);
DBHandle _ui_trail_find_component(const char* device, const char* component);
void _ui_trail_end_of_input();
int _ui_trail_terminate();
void _ui_trail_set_reading(int flag);
/// 1 while playback is switched off through _ui_trail_set_reading after its
/// start (until it is switched on again or the trail ends), and while the
/// single-step check runs.
int _ui_trail_suspended();
/// Performs one action or command line outside the input trail and queues
/// what it gives for the kernel's action delivery: 0, or -1 when the line
/// fails.
int _ui_trail_replay_line(const WCHAR* line);
int _ui_trail_input_line_number();
/// 0 with a new text (freemem), or -1.
int _ui_trail_current_line(WCHAR** line);
int _ui_trail_in_test_run();
int _ui_trail_tutorial_mode();
int _ui_trail_add_mapkey_input_fixer(ui_trail_mapkey_fixer fixer);
int _ui_trail_filter_last_error(int code);
void _ui_trail_set_failed_line_switch(int flag);
int _ui_trail_set_line_source(ui_trail_line_source source);
int _ui_trail_set_reading_query(ui_trail_reading_query query);

// ---- Data readers and writers -----------------------------------------------

/// A class's read_trail_data: (component, action, data cursor).
using ui_trail_reader = int (*)(DBHandle component, int action, const WCHAR** cursor);
/// A class's write_trail_data: (component, action); -1 when it writes no data.
using ui_trail_writer = int (*)(DBHandle component, int action);

int _ui_trail_register_class_action(int class_id, int action, int count, const int* attributes);
int _ui_trail_register_class_attr(int class_id, int action, int attribute);
int _ui_trail_find_class_action(int class_id, int action, const int** attributes);
int _ui_trail_write_class_action(DBHandle component, int action);
int _ui_trail_read_class_action(DBHandle component, int action, const WCHAR** cursor);

/// Reads a value of a type code from the cursor, or from the next line when
/// the cursor is null. Element count (1 for scalars) or -1. Free texts and
/// arrays with _ui_trail_free_value.
int _ui_trail_read_value_from(const WCHAR** cursor, int kind, void* out);
void _ui_trail_free_value(int kind, void* value, int count);
int read_attr(int attribute, void* out, const WCHAR** cursor);
int _ui_trail_read_attr(int attribute, void* out, const WCHAR** cursor);
/// With a null cursor: the next line as the data (freemem), else null.
WCHAR* _ui_trail_data_line(const WCHAR** cursor);
int _ui_trail_get_line(WCHAR** line);
int _ui_trail_write_attr(DBHandle component, int attribute, int first, int ending);
int _ui_trail_write_attr_value(DBHandle component, int attribute, int count_flag, int ending);

// Writers of the standard data forms: 0, or -1 (no data).
int _ui_trail_write_menu_selection(DBHandle component, int action);
int _ui_trail_write_selected_names(DBHandle component, int action);
int _ui_trail_write_window_position(DBHandle component, int action);
int _ui_trail_write_window_geometry(DBHandle component, int action);
int _ui_trail_write_value(DBHandle component, int action);
int _ui_trail_write_value_masked(DBHandle component, int action);
int _ui_trail_write_number(DBHandle component, int action);
int _ui_trail_write_check_state(DBHandle component, int action);
int _ui_trail_write_key_pressed(DBHandle component, int action);
int _ui_trail_write_last_entered_item(DBHandle component, int action);
int _ui_trail_write_dock_entered(DBHandle component, int action);
/// The entered item and its check state; -1 without an entered item.
int _ui_trail_write_item_check(DBHandle component, int action);
/// The two ends of the text selection, the caret's end second.
int _ui_trail_write_text_selection(DBHandle component, int action);
int _ui_trail_write_popup_over(DBHandle component, int action);
int _ui_trail_write_cursor_and_key(DBHandle component, int action);
int _ui_trail_write_last_entered_group(DBHandle component, int action);
int _ui_trail_write_last_entered_with_group(DBHandle component, int action);
/// The item, then the group on the same line when the component has one.
int _ui_trail_write_item_with_group(DBHandle component, int item_attr, int group_attr, int ending);
int _ui_trail_write_tree_key(DBHandle component, int action);

// Readers of the standard data forms: 0, or -1.
int _ui_trail_read_menu_selection(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_selection(DBHandle component, int action, const WCHAR** cursor);
/// As _ui_trail_read_selection; then the menu closes and _TextChanged is set.
int _ui_trail_read_selection_close(DBHandle component, int action, const WCHAR** cursor);
/// Sets _LastEnteredGroup and opens (Expand) or closes the named group, the
/// one of index -1 for an empty name.
int _ui_trail_read_group_expand(DBHandle component, int action, const WCHAR** cursor);
/// Sets _LastEnteredItem and the item's Set, when the item is sensitive
/// and visible.
int _ui_trail_read_item_check(DBHandle component, int action, const WCHAR** cursor);
/// Closes the menu (nothing in tutorial mode).
int _ui_trail_read_menu_close(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_text_selection(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_window_position(DBHandle component, int action, const WCHAR** cursor);
int _ui_trl_get_resize(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_value(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_number(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_check_state(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_key_pressed(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_last_entered_item(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_dock_entered(DBHandle component, int action, const WCHAR** cursor);
/// Runs the component's Popup callbacks at once (shown in tutorial mode).
int _ui_trail_read_dock_popup(DBHandle component, int action, const WCHAR** cursor);
/// Opens a component's popup as a played line would: shown through its
/// replay operation (Open) in tutorial mode, else its Popup callbacks run
/// at once. 0 or -1.
int _ui_trail_replay_open(DBHandle component, int action);
/// In tutorial mode shows the component's Close through its replay
/// operation; 0.
int _ui_trail_replay_close(DBHandle component, int action);
/// A played Open: a MenuPane pops up, a CascadeButton pops up its menu;
/// other classes nothing. 0 or -1.
int _ui_trl_get_open(DBHandle component, int action, const WCHAR** cursor);
int _ui_trl_get_popup_over_component(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_cursor_and_key(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_replay_only(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_value_update(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_last_entered_group(DBHandle component, int action, const WCHAR** cursor);
/// Reads the name attribute's value; with an index attribute on the
/// component the name's index among Names is set instead (-1 for an empty
/// name). 0 or -1; *index receives the index (-1 without one).
int _ui_trail_get_item(DBHandle component, int action, int name_attr, int index_attr, const WCHAR** cursor,
                       int* index);
int _ui_trail_read_item_with_group(DBHandle component, int action, int name_attr, int index_attr, int group_attr,
                                   const WCHAR** cursor);
int _ui_trail_read_tree_key(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_focus(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_minimize(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_restore(DBHandle component, int action, const WCHAR** cursor);

// Cells: the row and column names a table's get operation gives; readers
// hand them to the matching set operation.
int _ui_trail_write_anchor_cell(DBHandle component, int action);
int _ui_trail_write_drag_cell(DBHandle component, int action);
int _ui_trail_write_focus_cell(DBHandle component, int action);
int _ui_trail_write_entered_cell(DBHandle component, int action);
/// With relative (thousandths of the cell), the drag start is moved into
/// the cell first.
int _ui_trail_read_cell(DBHandle component, int action, int operation, const WCHAR** cursor,
                        const ui_arg_point* relative);
int _ui_trail_read_anchor_cell(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drag_cell(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_focus_cell(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_entered_cell(DBHandle component, int action, const WCHAR** cursor);

// Trees.
int _ui_trail_write_tree_focus(DBHandle component, int action);
int _ui_trail_write_tree_drag(DBHandle component, int action);
int _ui_trail_write_tree_expand(DBHandle component, int action);
int _ui_trail_write_tree_entered(DBHandle component, int action);
int _ui_trail_write_tree_sash(DBHandle component, int action);
int _ui_trail_write_tree_selection(DBHandle component, int action);
int _ui_trail_read_tree_focus(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_drag(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_expand(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_entered(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_sash(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_selection(DBHandle component, int action, const WCHAR** cursor);

// Drags, through drag and drop's rows of the global upcall table. Positions
// are in thousandths of the component (or of rect, when given: the item
// or cell under the pointer) and of the screen.
int _ui_trail_write_dnd_state(DBHandle component, const ui_arg_rect* rect, int ending);
int _ui_trail_write_drag_position(DBHandle component, const ui_arg_rect* rect, int ending);
int _ui_trail_write_screen_position(DBHandle component);
int _ui_trail_write_drop_state(DBHandle component, int action);
int _ui_trail_write_drag_over(DBHandle component, int action);
int _ui_trail_write_over_nothing(DBHandle component, int action);
int _ui_trail_write_drag_item(DBHandle component, int action);
int _ui_trail_write_drag_item_group(DBHandle component, int action);
/// relative (may be null) receives the point inside the item or cell.
int _ui_trail_read_dnd_state(DBHandle component, const WCHAR** cursor, ui_arg_point* relative);
int _ui_trail_read_drag_position(DBHandle component, const WCHAR** cursor, ui_arg_point* relative);
int _ui_trail_read_screen_position(DBHandle component, const WCHAR** cursor);
/// Fails when the dragged data is of a kind the component does not take.
int _ui_trail_read_drop(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drag_over(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_over_nothing(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drag_item(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drag_item_group(DBHandle component, int action, const WCHAR** cursor);

// Drops on items, cells and tree nodes: the drag's state (the plain forms;
// a component must accept the dragged kind) or its position (the _ref
// writers and the readers without "shown"), relative to the item's or
// cell's rectangle, then the item, cell or node.
int _ui_trail_write_drop_item(DBHandle component, int action);
int _ui_trail_write_drop_item_ref(DBHandle component, int action);
int _ui_trail_write_drop_item_group(DBHandle component, int action);
int _ui_trail_write_drop_item_group_ref(DBHandle component, int action);
int _ui_trail_write_drop_cell(DBHandle component, int action);
int _ui_trail_write_drop_cell_ref(DBHandle component, int action);
int _ui_trail_write_tree_drop(DBHandle component, int action);
int _ui_trail_write_tree_drop_ref(DBHandle component, int action);
int _ui_trail_read_drop_item_shown(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drop_item(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drop_item_group_shown(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drop_item_group(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drop_cell_shown(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_drop_cell(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_drop_shown(DBHandle component, int action, const WCHAR** cursor);
int _ui_trail_read_tree_drop(DBHandle component, int action, const WCHAR** cursor);
