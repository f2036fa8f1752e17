// The upcalls of the global operations and attributes to the folders that
// own what they change (see uikernel/upcalls.h): the platform back end
// (pointer, screen, colours, fonts, images, visual styles, drag and drop,
// help, sounds, the redraw list), ghost sessions, the trail layer, the
// resource files, and the event loop's and the default button's settings.
// Each row's neutral answer is what the kernel may rely on while its owner
// is absent: no colours, no fonts, no images, no drag, nothing recorded,
// nothing played back, no trail file opened. By default the queued actions
// are saved by taking them out of the action queue (the record is an
// aq_action array's address) and put back at its head, unless a host's
// menu-stack functions take the rows, and the screen is the platform's
// virtual screen unless the back end takes it.
// The kernel calls the rows through forwarders named uig_<row>.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include <cstdint>

#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/upcalls.h"

/// The kinds of a ghost session's records: what the recording rows are
/// given and the records carry.
enum ui_ghost_record_kind : int {
  UI_GHOST_FILE = 0,
  UI_GHOST_LIBRARY_FILE = 1,
  UI_GHOST_CREATE = 2,
  UI_GHOST_CREATE_FROM_STRING = 3,
  UI_GHOST_DESTROY = 4,
  UI_GHOST_MANAGE = 5,
  UI_GHOST_UNMANAGE = 6,
  UI_GHOST_ACTIVATE = 7,
  UI_GHOST_EXIT = 8,
  UI_GHOST_MODIFY = 9,
  UI_GHOST_EXECUTE = 10,
  UI_GHOST_GLOBAL_MODIFY = 11,
  UI_GHOST_GLOBAL_EXECUTE = 12,
  UI_GHOST_BEGIN = 13,  // before an action's callbacks
  UI_GHOST_END = 14,  // after them
  UI_GHOST_PERFORM = 15,  // the callbacks run for the application
  UI_GHOST_TRAIL = 16,
  UI_GHOST_INSTANTIATE_BEGIN = 17,
  UI_GHOST_INSTANTIATE_END = 18,
  UI_GHOST_KINDS = 19
};
/// The notification a Begin or End record names for a component's
/// instantiation; the others are the kernel's action numbers.
inline constexpr int UI_GHOST_COMMAND_INITIALIZE = 93;

#define UI_GLOBAL_UPCALL_LIST(X) \
  /* Ghost sessions: whether one is recorded or played back, and the \
     entries a recording takes (UI_GHOST_GLOBAL_EXECUTE for an operation \
     with its arguments, UI_GHOST_GLOBAL_MODIFY for an attribute with its \
     value, UI_GHOST_TRAIL for a line of the output trail; UI_GHOST_BEGIN, \
     _END and _PERFORM for the steps around an action's callbacks). */ \
  X(int, ghost_recording, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, ghost_playing, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(void, ghost_record_operation, (int id, const ui_arg_cursor* args), (id, args), \
    UI_NEUTRAL(uig_neutral_record_op)) \
  X(void, ghost_record_attr, (int id, intptr_t value), (id, value), UI_NEUTRAL(uig_neutral_record_attr)) \
  X(void, ghost_record_trail, (const char16_t* line), (line), UI_NEUTRAL(uig_neutral_record_trail)) \
  X(void, ghost_record_step, (int kind, DBHandle component, int action), (kind, component, action), \
    UI_NEUTRAL(uig_neutral_record_step)) \
  /* UI_GHOST_MODIFY for an attribute set on a component through the \
     public path, UI_GHOST_EXECUTE for a component operation with its \
     arguments; UI_GHOST_FILE and UI_GHOST_LIBRARY_FILE for a resource \
     or image file read from disk or from a resource library (its name, \
     extension, bytes); and the ghost copy a played-back session reads in \
     place of such a file (null: read the file). */ \
  X(void, ghost_record_modify, (DBHandle component, int id, const void* value, int count), \
    (component, id, value, count), UI_NEUTRAL(uig_neutral_record_modify)) \
  X(void, ghost_record_execute, (DBHandle component, int id, const ui_arg_cursor* args), (component, id, args), \
    UI_NEUTRAL(uig_neutral_record_execute)) \
  X(void, ghost_record_file, (int kind, const char* name, const char* ext, const void* data, int64_t length), \
    (kind, name, ext, data, length), UI_NEUTRAL(uig_neutral_record_file)) \
  X(const char*, ghost_replay_value, (const char* name, const char* ext), (name, ext), \
    UI_NEUTRAL(uig_neutral_replay_value)) \
  /* 1 when a played-back session waits for the component's action to \
     replay what the application did inside it (the action counts as \
     bound). */ \
  X(int, ghost_replay_notify, (DBHandle component, int action), (component, action), \
    UI_NEUTRAL(uig_neutral_replay_notify)) \
  /* Pointer and screen. */ \
  X(int, get_cursor_pos, (ui_arg_point* out), (out), UI_NEUTRAL(uig_neutral_point)) \
  X(void, get_screen_size, (int* width, int* height), (width, height), UI_DEFAULT(uig_default_screen_size)) \
  /* Colours and colour schemes. */ \
  X(int, color_set_user, (int index, int rgb), (index, rgb), UI_NEUTRAL(uig_neutral_int_int)) \
  X(int, color_by_index, (int index, int* out), (index, out), UI_NEUTRAL(uig_neutral_int_out)) \
  X(int, color_copy_entry, (int from, int to), (from, to), UI_NEUTRAL(uig_neutral_int_int)) \
  X(int, color_reset_entry, (int index), (index), UI_NEUTRAL(uig_neutral_int)) \
  X(int, color_is_modified, (int index, int* out), (index, out), UI_NEUTRAL(uig_neutral_int_out)) \
  X(int, color_scheme_get_colors, (void* scheme), (scheme), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, color_scheme_save, (void* scheme), (scheme), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, color_scheme_delete, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(int, color_scheme_flags, (const char* name, int* out), (name, out), UI_NEUTRAL(uig_neutral_text_out)) \
  X(int, color_scheme_parse, (const char* text, void* out), (text, out), UI_NEUTRAL(uig_neutral_text_ptr)) \
  X(int, color_scheme_write, (void* scheme, void* out), (scheme, out), UI_NEUTRAL(uig_neutral_ptr_ptr)) \
  X(int, color_scheme_temp, (const char* name, int on), (name, on), UI_NEUTRAL(uig_neutral_text_int)) \
  X(int, color_scheme_select, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(const char*, color_scheme_name, (), (), UI_NEUTRAL(uig_neutral_empty_text)) \
  X(int, color_scheme_names, (const char* const** names), (names), UI_NEUTRAL(uig_neutral_names)) \
  /* Fonts. */ \
  X(int, font_list_names, (int* count, void* list), (count, list), UI_NEUTRAL(uig_neutral_list)) \
  X(int, font_list_styles, (const char* family, int* count, void* list), (family, count, list), \
    UI_NEUTRAL(uig_neutral_text_list)) \
  X(int, font_list_sizes, (const char* family, const char* style, int* count, void* list), \
    (family, style, count, list), UI_NEUTRAL(uig_neutral_text_text_list)) \
  /* Images and visual styles. */ \
  X(int, image_get_info, (const char* name, void* size, void* hot_spot), (name, size, hot_spot), \
    UI_NEUTRAL(uig_neutral_text_ptr_ptr)) \
  X(int, image_make, (const char* name, void* description, void* extra), (name, description, extra), \
    UI_NEUTRAL(uig_neutral_text_ptr_ptr)) \
  X(int, image_remove, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(int, image_parse_lines, (const char* name, void* lines, void* out), (name, lines, out), \
    UI_NEUTRAL(uig_neutral_text_ptr_ptr)) \
  X(int, image_write_text, (const char* name, void* record, void* out), (name, record, out), \
    UI_NEUTRAL(uig_neutral_text_ptr_ptr)) \
  X(int, image_parse_text, (const char* name, const char* text, int length, void* out), \
    (name, text, length, out), UI_NEUTRAL(uig_neutral_parse_text)) \
  X(int, image_get_pixels, (void* image, void* pixels), (image, pixels), UI_NEUTRAL(uig_neutral_ptr_ptr)) \
  X(int, image_write, (const char* name, void* description, void* data, void* output), \
    (name, description, data, output), UI_NEUTRAL(uig_neutral_image_write)) \
  X(int, style_unload, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(int, style_images, (const char* name, int* count, void* list), (name, count, list), \
    UI_NEUTRAL(uig_neutral_text_list)) \
  X(int, style_set_list, (int count, const char* const* names, const char* const* second), \
    (count, names, second), UI_NEUTRAL(uig_neutral_style_list)) \
  X(int, style_names, (const char* const** names), (names), UI_NEUTRAL(uig_neutral_names)) \
  X(void, style_changed, (const char* name), (name), UI_NEUTRAL(uig_neutral_style_changed)) \
  /* Drag and drop. */ \
  X(int, dnd_get_data, (ui_arg_cursor* args), (args), UI_NEUTRAL(uig_neutral_cursor)) \
  X(int, dnd_set_data, (ui_arg_cursor* args), (args), UI_NEUTRAL(uig_neutral_cursor)) \
  X(int, dnd_get_start, (ui_arg_point* out), (out), UI_NEUTRAL(uig_neutral_point)) \
  X(int, dnd_get_offset, (ui_arg_point* out), (out), UI_NEUTRAL(uig_neutral_point)) \
  X(int, dnd_get_state, (int* out), (out), UI_NEUTRAL(uig_neutral_out)) \
  X(int, dnd_get_action, (int* out), (out), UI_NEUTRAL(uig_neutral_out)) \
  X(int, dnd_data_type, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, dnd_set_data_type, (int type), (type), UI_NEUTRAL(uig_neutral_int)) \
  /* A drag as a trail replays it: its start, pointer offset, state and \
     drop action; its data as a pair of texts (kind 8), a wide text (1), \
     an image name (2) or a list of file names (4). */ \
  X(int, dnd_set_position, (const ui_arg_point* start, const ui_arg_point* offset, int state, int action), \
    (start, offset, state, action), UI_NEUTRAL(uig_neutral_dnd_position)) \
  X(int, dnd_set_trail_data, (int kind, const void* data, int count), (kind, data, count), \
    UI_NEUTRAL(uig_neutral_dnd_data)) \
  X(int, dnd_get_trail_data, (int* kind, const void** data, int* count), (kind, data, count), \
    UI_NEUTRAL(uig_neutral_dnd_get_data)) \
  /* The superclass's drop queries: the current drop target; a drag \
     entering a component: the drag menus' handling; its help tag \
     query: a component's help tag (a new text, or null). */ \
  X(DBHandle, dnd_target, (), (), UI_NEUTRAL(uig_neutral_no_dialog)) \
  X(int, dnd_drag_menu, (DBHandle component), (component), UI_NEUTRAL(uig_neutral_device)) \
  X(int, help_get_helptag, (DBHandle component, char** out), (component, out), UI_NEUTRAL(uig_neutral_helptag)) \
  /* Help, sounds, the redraw list and other platform switches. */ \
  X(int, help_enabled, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, help_set_enabled, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  X(const char*, help_device, (), (), UI_NEUTRAL(uig_neutral_empty_text)) \
  X(const char*, help_component, (), (), UI_NEUTRAL(uig_neutral_empty_text)) \
  X(int, set_help_setting, (int setting, int value), (setting, value), UI_NEUTRAL(uig_neutral_int_int)) \
  X(int, sound_enabled, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, set_sound_enabled, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  X(int, redraw_pending, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(void, redraw_list_free, (), (), UI_NEUTRAL(uig_neutral_nothing)) \
  X(int, invisible_pick_mode, (int mode), (mode), UI_NEUTRAL(uig_neutral_int)) \
  X(int, set_replay_hook, (void* hook), (hook), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, set_dialog_top_offset, (int offset), (offset), UI_NEUTRAL(uig_neutral_int)) \
  X(int, focus_group_key, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, set_focus_group_key, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  X(int, virtual_display, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, display_option, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, dpi_scale, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(void*, language_change_hook, (), (), UI_NEUTRAL(uig_neutral_null)) \
  X(int, set_language_change_hook, (void* hook), (hook), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, open_spy, (int variant), (variant), UI_NEUTRAL(uig_neutral_int)) \
  /* The Windows back end: display type, instance handle, thread-safe API. */ \
  X(int, display_type, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, set_display_type, (int type), (type), UI_NEUTRAL(uig_neutral_int)) \
  X(void*, get_instance, (), (), UI_NEUTRAL(uig_neutral_null)) \
  X(void, set_instance, (void* instance), (instance), UI_NEUTRAL(uig_neutral_set_instance)) \
  X(int, thread_safe_api, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, set_thread_safe_api, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  /* Default button and the event loop: the dialog whose default button \
     a component's Enter presses (DB_HANDLE_ERROR for the top blocking \
     dialog), and the press. */ \
  X(DBHandle, default_parent_dialog, (DBHandle component), (component), UI_NEUTRAL(uig_neutral_parent_dialog)) \
  X(int, press_default_button, (DBHandle device), (device), UI_NEUTRAL(uig_neutral_device)) \
  /* Non-zero when a default button's action goes through the action \
     dispatch rather than being called at once. */ \
  X(int, default_button_dispatch_mode, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, idle_delay, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, set_idle_delay, (int delay), (delay), UI_NEUTRAL(uig_neutral_int)) \
  X(int, palette_update, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, set_palette_update, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  X(int, backup_actions, (void* record), (record), UI_DEFAULT(uig_default_backup_actions)) \
  X(int, restore_actions, (void* record), (record), UI_DEFAULT(uig_default_restore_actions)) \
  /* Trails: recording and playback. */ \
  X(int, trail_add_output_fixer, (void* fixer), (fixer), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, trail_add_mapkey_input_fixer, (void* fixer), (fixer), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, trail_add_mapkey_output_fixer, (void* fixer), (fixer), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, trail_stop, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, trail_set_test_run, (int value), (value), UI_NEUTRAL(uig_neutral_int)) \
  X(int, trail_set_reader, (void* reader), (reader), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, trail_set_state_func, (void* function), (function), UI_NEUTRAL(uig_neutral_ptr)) \
  X(int, trail_replay_line, (const char16_t* line), (line), UI_NEUTRAL(uig_neutral_wide)) \
  X(int, trail_set_output_enabled, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  X(int, trail_set_cmd_output, (int on), (on), UI_NEUTRAL(uig_neutral_int)) \
  X(int, trail_suspended, (), (), UI_NEUTRAL(uig_neutral_no)) \
  X(int, trail_suspend, (int suspend), (suspend), UI_NEUTRAL(uig_neutral_int)) \
  X(int, trail_set_input_file, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(int, trail_set_output_file, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(int, trail_register_class_action, (int class_id, int action, int count, const int* attrs), \
    (class_id, action, count, attrs), UI_NEUTRAL(uig_neutral_class_action)) \
  /* Resource files: checks, compiled files, dialog resources. */ \
  X(int, check_resource_file, (const char* name), (name), UI_NEUTRAL(uig_neutral_text)) \
  X(int, compiled_file_version, (const char* name, void* second), (name, second), UI_NEUTRAL(uig_neutral_text_ptr)) \
  X(int, write_compiled_resource, (void* a, void* b, void* c), (a, b, c), UI_NEUTRAL(uig_neutral_ptr_ptr_ptr)) \
  X(int, destroy_dialog_resource, (const char* name), (name), UI_NEUTRAL(uig_neutral_text))

/// The owners' rows as the kernel reaches them.
struct ui_global_upcalls {
  UI_GLOBAL_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_global_upcalls)

#define UI_GLOBAL_UPCALL_DECL(result, name, params, args, fallback) result uig_##name params;
UI_GLOBAL_UPCALL_LIST(UI_GLOBAL_UPCALL_DECL)
#undef UI_GLOBAL_UPCALL_DECL
