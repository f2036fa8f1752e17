// Global operations: the id check, the dispatch, the notifier lists, the
// inquiry-value frames and the registration of user-defined classes.
#include <cstdarg>
#include <cstring>
#include <optional>

#include "coreservices/dbg.h"
#include "plat/time.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wstr.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/device_hash.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"

namespace {

const char* gop_text(ui_arg_cursor* args) { return static_cast<const char*>(args->next_ptr()); }
bool gop_empty(const char* text) { return text == nullptr || *text == 0; }

int gop_fail(const char* format, const char* name) {
  _ui_msg_error(UI_MSG_APPLICATION, format, name);
  return -1;
}

// A forwarded call whose out address must not be null.
int gop_with_out(int (*call)(int, int*), ui_arg_cursor* args) {
  const int value = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  return out != nullptr ? call(value, out) : -1;
}

// The milliseconds of the toolkit clock, which starts at its first reading.
int gop_msec() {
  static const DWORD start = GetTickCount();
  return static_cast<int>(GetTickCount() - start);
}

int gop_add_dialog_notifier(int kind, ui_arg_cursor* args) {
  auto function = reinterpret_cast<ui_dialog_notify_fn>(args->next_ptr());
  void* data = args->next_ptr();
  // A null function would be called at the next notification.
  if (function == nullptr) return -1;
  _ui_krn_add_dialog_notifier(kind, function, data);
  return 0;
}

int gop_remove_dialog_notifier(int kind, ui_arg_cursor* args) {
  auto function = reinterpret_cast<ui_dialog_notify_fn>(args->next_ptr());
  void* data = args->next_ptr();
  return _ui_krn_remove_dialog_notifier(kind, function, data);
}

int gop_class_checked(const char* name, const char* class_name) {
  if (class_name == nullptr) return gop_fail("%s: class name is NULL", name);
  if (_ui_krn_class_id_by_name(class_name) < 0) return gop_fail("%s: class not found", name);
  return 0;
}

int gop_component_exist(ui_arg_cursor* args) {
  static const char* const name = "UI_global_component_exist_Op";
  const char* device = gop_text(args);
  const char* component = gop_text(args);
  auto* status = static_cast<int*>(args->next_ptr());
  if (device == nullptr) return gop_fail("%s: No device name specified", name);
  if (component == nullptr) return gop_fail("%s: No component name specified", name);
  if (status == nullptr) return gop_fail("%s: No status pointer specified", name);
  *status = uires_mgr_find_component(device, component) != DB_HANDLE_ERROR ? 1 : 0;
  return 0;
}

int gop_start_location(ui_arg_cursor* args) {
  static const char* const name = "UI_global_add_start_location_func_Op";
  const int code = args->next_int();
  auto function = reinterpret_cast<ui_start_location_fn>(args->next_ptr());
  if (code < 100) return gop_fail("%s: Invalid start_location code specified, must be > 100", name);
  if (function == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: NULL function specified for startlocation %d", name,
                  code);
    return -1;
  }
  return add_start_location_func(code, function);
}

int gop_cursor_pos(ui_arg_cursor* args) {
  static const char* const name = "UI_get_screen_cursor_pos_Op";
  auto* point = static_cast<ui_arg_point*>(args->next_ptr());
  _ui_msg_error(UI_MSG_APPLICATION,
                "UI_get_screen_cursor_pos_Op is obsolete - use %s UI_get_cursor_pos_Op",
                "UI Desktop");
  if (point == nullptr) return gop_fail("%s: NULL point specified", name);
  return uig_get_cursor_pos(point);
}

int gop_stop_trail() {
  if (uires_trail_reading() == 0) return 0;
  _ui_msg_info(UI_MSG_APPLICATION, "Trail file processing terminated by application");
  uig_trail_stop();
  return 0;
}

int gop_parse_image(ui_arg_cursor* args) {
  const char* image = gop_text(args);
  void* lines = args->next_ptr();
  void* out = args->next_ptr();
  if (uig_image_parse_lines(image, lines, out) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "Could not parse image \"%s\"", image != nullptr ? image : "");
    return -1;
  }
  return 0;
}

// The drag's point or int readers: each refuses a null address with its text.
int gop_dnd_point(ui_arg_cursor* args, const char* name, int (*call)(ui_arg_point*)) {
  auto* out = static_cast<ui_arg_point*>(args->next_ptr());
  if (out == nullptr) return gop_fail("%s: NULL position specified", name);
  return call(out);
}
int gop_dnd_int(ui_arg_cursor* args, const char* name, const char* format, int (*call)(int*)) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return gop_fail(format, name);
  return call(out);
}

int gop_create_dialog(ui_arg_cursor* args) {
  static const char* const name = "UI_create_dialog_component_Op";
  const char* dialog = gop_text(args);
  if (gop_empty(dialog)) return gop_fail("%s: NULL dialog name specified", name);
  return uires_create_dialog_component(dialog, args) != DB_HANDLE_ERROR ? 0 : -1;
}

int gop_resource_exist(ui_arg_cursor* args) {
  static const char* const name = "UI_global_resource_exist_Op";
  const char* dialog = gop_text(args);
  auto* status = static_cast<int*>(args->next_ptr());
  if (dialog == nullptr) return gop_fail("%s: NULL dialog name specified", name);
  if (status == nullptr) return gop_fail("%s: No status pointer specified", name);
  *status = uires_mgr_resource_exists(dialog, 0) == 1 ? 1 : 0;
  return 0;
}

int gop_remove_notifier(int result, const char* name) {
  return result == 0 ? 0 : gop_fail("%s: No matching callback to remove", name);
}

int gop_actions_record(ui_arg_cursor* args, const char* name, int (*call)(void*)) {
  void* record = args->next_ptr();
  if (record == nullptr) return gop_fail("%s: NULL action pointer specified", name);
  return call(record);
}

int gop_destroy_resource(ui_arg_cursor* args) {
  static const char* const name = "UI_global_destroy_dialog_resource_Op";
  const char* resource = gop_text(args);
  if (resource == nullptr) return gop_fail("%s: No dialog resource name specified", name);
  if (uig_destroy_dialog_resource(resource) == -1)
    return gop_fail("%s: Could not delete specified resource", name);
  return 0;
}

int gop_temp_scheme(ui_arg_cursor* args) {
  static const char* const name = "UI_global_set_temp_color_scheme_Op";
  const char* scheme = gop_text(args);
  const int on = args->next_int();
  if (scheme == nullptr) return gop_fail("%s: NULL color scheme name specified", name);
  return uig_color_scheme_temp(scheme, on);
}

int gop_flush_queue() {
  // A listener may hold the head back: then nothing more can be run now,
  // and asking again would never end.
  for (int count = _ui_queued_action_count(); count != 0;) {
    _ui_process_queued_action();
    const int left = _ui_queued_action_count();
    if (left >= count) break;
    count = left;
  }
  return 0;
}

int gop_compiled_current(ui_arg_cursor* args) {
  const char* file = gop_text(args);
  void* second = args->next_ptr();
  auto* out = static_cast<int*>(args->next_ptr());
  if (out == nullptr) return -1;
  *out =
      file != nullptr && uig_compiled_file_version(file, second) == db_compiled_version() ? 1 : 0;
  return 0;
}

int gop_write_compiled(ui_arg_cursor* args) {
  void* a = args->next_ptr();
  void* b = args->next_ptr();
  void* c = args->next_ptr();
  return uig_write_compiled_resource(a, b, c);
}

int gop_get_msec(ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  if (out != nullptr) *out = gop_msec();
  return 0;
}

int gop_image_pixels(ui_arg_cursor* args) {
  void* image = args->next_ptr();
  void* pixels = args->next_ptr();
  if (image == nullptr || pixels == nullptr) return -1;
  static_cast<int*>(pixels)[3] = 32;
  return uig_image_get_pixels(image, pixels);
}

int gop_write_image(ui_arg_cursor* args) {
  const char* image = gop_text(args);
  void* description = args->next_ptr();
  void* data = args->next_ptr();
  void* output = args->next_ptr();
  return uig_image_write(image, description, data, output);
}

int gop_register_class(ui_arg_cursor* args) {
  static const char* const name = "UI_register_component_class_Op";
  const char* class_name = gop_text(args);
  auto definition = reinterpret_cast<ui_user_class_def_fn>(args->next_ptr());
  auto* out = static_cast<int*>(args->next_ptr());
  if (class_name == nullptr) return gop_fail("%s: class name is NULL", name);
  const int id = _ui_krn_register_component_class(name, class_name, definition,
                                                  uig_trail_register_class_action);
  if (out != nullptr) *out = id;
  return id == -1 ? -1 : 0;
}

int gop_register_class_attr(ui_arg_cursor* args) {
  const char* class_name = gop_text(args);
  const int attribute = args->next_int();
  const char* attr_name = gop_text(args);
  return _ui_krn_register_class_attr("UI_register_component_class_attribute_Op", class_name,
                                     attribute, attr_name);
}

// Registers nothing: after the checks the call fails.
int gop_class_words(ui_arg_cursor* args, const char* name, int words) {
  const char* class_name = gop_text(args);
  for (int i = 0; i < words; ++i) args->next_ptr();
  gop_class_checked(name, class_name);
  return -1;
}

int gop_style_images(ui_arg_cursor* args) {
  const char* style = gop_text(args);
  auto* count = static_cast<int*>(args->next_ptr());
  void* list = args->next_ptr();
  if (count == nullptr) return -1;
  const int result = uig_style_images(style, count, list);
  return result == -1 || *count < 0 ? -1 : result;
}

int gop_virtual_dialog(ui_arg_cursor* args) {
  static const char* const name = "UI_create_virtual_dialog_component_Op";
  const char* dialog = gop_text(args);
  const char* device = gop_text(args);
  const char* component = gop_text(args);
  if (gop_empty(dialog)) return gop_fail("%s: NULL dialog name specified", name);
  if (gop_empty(device)) return gop_fail("%s: NULL reference dialog name specified", name);
  if (gop_empty(component)) return gop_fail("%s: NULL reference component name specified", name);
  const DBHandle reference = uires_mgr_find_component(device, component);
  if (reference == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to find referenced component '%s@%s'", name,
                  component, device);
    return -1;
  }
  if (uires_create_virtual_dialog_component(dialog, reference, args) == DB_HANDLE_ERROR) {
    return gop_fail("%s: Failed to create component", name);
  }
  return 0;
}

int gop_translate(ui_arg_cursor* args) {
  static const char* const name = "UI_translate_strings_Op";
  const char* file = gop_text(args);
  const int count = args->next_int();
  auto* inputs = static_cast<const char* const*>(args->next_ptr());
  auto* keys = static_cast<const char* const*>(args->next_ptr());
  auto* out = static_cast<WCHAR***>(args->next_ptr());
  if (gop_empty(file)) return gop_fail("%s: No translation file given", name);
  if (count <= 0) return gop_fail("%s: Invalid number of input strings given", name);
  if (inputs == nullptr) return gop_fail("%s: No input strings given", name);
  if (out == nullptr) return gop_fail("%s: No output strings given", name);
  uires_trans_load(file);
  auto* array = static_cast<WCHAR**>(getmem(static_cast<size_t>(count) * sizeof(WCHAR*)));
  if (array == nullptr) {
    uires_trans_close();
    return -1;
  }
  for (int i = 0; i < count; ++i) {
    array[i] = nullptr;
    if (inputs[i] == nullptr) continue;
    const WCHAR* found = uires_trans_string(keys != nullptr ? keys[i] : nullptr, inputs[i]);
    if (found != nullptr) {
      array[i] = btk_wcsdup(found);
      continue;
    }
    int invalid = 0;
    WCHAR* wide = uires_parser_narrow_to_wide(inputs[i], &invalid);
    if (invalid != 0) {
      freemem(wide);
      wide = nullptr;
    }
    array[i] = wide;
  }
  uires_trans_close();
  *out = array;
  return 0;
}

int gop_free_translated(ui_arg_cursor* args) {
  static const char* const name = "UI_free_translated_strings_Op";
  const int count = args->next_int();
  auto* array = static_cast<WCHAR**>(args->next_ptr());
  if (count <= 0) return gop_fail("%s: Invalid number of input strings given", name);
  if (array == nullptr) return gop_fail("%s: No output strings given", name);
  for (int i = 0; i < count; ++i) freemem(array[i]);
  freemem(array);
  return 0;
}

int gop_style_list(ui_arg_cursor* args) {
  const int count = args->next_int();
  auto* names = static_cast<const char* const*>(args->next_ptr());
  auto* second = static_cast<const char* const*>(args->next_ptr());
  if (count > 0) {
    if (names == nullptr || second == nullptr) return -1;
    for (int i = 0; i < count; ++i) {
      if (gop_empty(names[i])) return -1;
    }
  }
  return uig_style_set_list(count, names, second);
}

int gop_key_is_command(ui_arg_cursor* args) {
  const int key = args->next_int();
  auto* out = static_cast<int*>(args->next_ptr());
  if (out != nullptr) *out = _ui_key_is_command(key);
  return 0;
}

int gop_push_device_context(ui_arg_cursor* args) {
  const char* device_name = gop_text(args);
  if (gop_empty(device_name)) return -1;
  const DBHandle device = _ui_krn_global_device_hash_find(device_name);
  if (device == DB_HANDLE_ERROR) return -1;
  _ui_krn_push_callback(device, device, nullptr, 0, nullptr, 0, 0);
  return 0;
}

int gop_command_queued(ui_arg_cursor* args) {
  static const char* const name = "UI_command_action_queue_Op";
  auto* context = static_cast<const uiCmdContext*>(args->next_ptr());
  auto* command = static_cast<const uiCmdCommand*>(args->next_ptr());
  auto* state = static_cast<int*>(args->next_ptr());
  if (command == nullptr) return gop_fail("%s: No command ID given", name);
  if (state == nullptr) return gop_fail("%s: No state pointer given", name);
  *state = _ui_krn_cmd_action_queued(command, context);
  return 0;
}

int gop_press_default_button(ui_arg_cursor* /*args*/) {
  const DBHandle dialog = uig_default_parent_dialog(DB_HANDLE_ERROR);
  return dialog != DB_HANDLE_ERROR ? uig_press_default_button(dialog) : 0;
}

int gop_add_trail_input_fixer(ui_arg_cursor* args) {
  return uires_trail_add_input_fixer(reinterpret_cast<ui_trail_input_fixer>(args->next_ptr()));
}

int gop_add_trail_output_fixer(ui_arg_cursor* args) {
  return uig_trail_add_output_fixer(args->next_ptr());
}

int gop_push_inquire_frame(ui_arg_cursor* /*args*/) {
  _ui_krn_push_inquire_frame();
  return 0;
}

int gop_free_inquire_frame(ui_arg_cursor* /*args*/) {
  _ui_krn_pop_inquire_frame();
  return 0;
}

int gop_add_dialog_create_notifier(ui_arg_cursor* args) {
  return gop_add_dialog_notifier(0, args);
}

int gop_add_dialog_destroy_notifier(ui_arg_cursor* args) {
  return gop_add_dialog_notifier(1, args);
}

int gop_add_action_notifier(ui_arg_cursor* args) {
  auto function = reinterpret_cast<ui_action_notify_fn>(args->next_ptr());
  void* data = args->next_ptr();
  if (function == nullptr) return -1;
  _ui_krn_add_action_notifier(function, data);
  return 0;
}

int gop_no_operation(ui_arg_cursor* /*args*/) {
  return 0;
}

int gop_add_dialog_manage_notifier(ui_arg_cursor* args) {
  return gop_add_dialog_notifier(2, args);
}

int gop_stop_trail_op(ui_arg_cursor* /*args*/) {
  return gop_stop_trail();
}

int gop_set_user_color(ui_arg_cursor* args) {
  const int index = args->next_int();
  return uig_color_set_user(index, args->next_int());
}

int gop_get_color(ui_arg_cursor* args) {
  return gop_with_out(uig_color_by_index, args);
}

int gop_copy_color(ui_arg_cursor* args) {
  const int from = args->next_int();
  return uig_color_copy_entry(from, args->next_int());
}

int gop_reset_color(ui_arg_cursor* args) {
  return uig_color_reset_entry(args->next_int());
}

int gop_get_color_scheme(ui_arg_cursor* args) {
  return uig_color_scheme_get_colors(args->next_ptr());
}

int gop_save_color_scheme(ui_arg_cursor* args) {
  return uig_color_scheme_save(args->next_ptr());
}

int gop_delete_color_scheme(ui_arg_cursor* args) {
  return uig_color_scheme_delete(gop_text(args));
}

int gop_color_scheme_flags(ui_arg_cursor* args) {
  const char* scheme = gop_text(args);
  auto* out = static_cast<int*>(args->next_ptr());
  return out != nullptr ? uig_color_scheme_flags(scheme, out) : -1;
}

int gop_parse_color_scheme(ui_arg_cursor* args) {
  const char* text = gop_text(args);
  return uig_color_scheme_parse(text, args->next_ptr());
}

int gop_write_color_scheme(ui_arg_cursor* args) {
  void* scheme = args->next_ptr();
  return uig_color_scheme_write(scheme, args->next_ptr());
}

int gop_get_font_names(ui_arg_cursor* args) {
  args->next_int();
  args->next_double();
  auto* count = static_cast<int*>(args->next_ptr());
  return uig_font_list_names(count, args->next_ptr());
}

int gop_get_font_styles(ui_arg_cursor* args) {
  const char* family = gop_text(args);
  args->next_double();
  auto* count = static_cast<int*>(args->next_ptr());
  return uig_font_list_styles(family, count, args->next_ptr());
}

int gop_get_font_sizes(ui_arg_cursor* args) {
  const char* family = gop_text(args);
  const char* style = gop_text(args);
  auto* count = static_cast<int*>(args->next_ptr());
  return uig_font_list_sizes(family, style, count, args->next_ptr());
}

int gop_get_image_info(ui_arg_cursor* args) {
  const char* image = gop_text(args);
  void* a = args->next_ptr();
  void* b = args->next_ptr();
  return uig_image_get_info(image, a, b);
}

int gop_make_image(ui_arg_cursor* args) {
  const char* image = gop_text(args);
  void* a = args->next_ptr();
  void* b = args->next_ptr();
  return uig_image_make(image, a, b);
}

int gop_write_image_text(ui_arg_cursor* args) {
  const char* image = gop_text(args);
  void* a = args->next_ptr();
  void* b = args->next_ptr();
  return uig_image_write_text(image, a, b);
}

int gop_remove_image(ui_arg_cursor* args) {
  return uig_image_remove(gop_text(args));
}

int gop_color_is_modified(ui_arg_cursor* args) {
  return gop_with_out(uig_color_is_modified, args);
}

int gop_set_trail_test_run(ui_arg_cursor* args) {
  return uig_trail_set_test_run(args->next_int());
}

int gop_remove_dialog_create_notifier(ui_arg_cursor* args) {
  return gop_remove_dialog_notifier(0, args);
}

int gop_set_invisible_pick_mode(ui_arg_cursor* args) {
  return uig_invisible_pick_mode(args->next_int());
}

int gop_get_drag_drop_data(ui_arg_cursor* args) {
  return uig_dnd_get_data(args);
}

int gop_get_drag_drop_position(ui_arg_cursor* args) {
  return gop_dnd_point(args, "UI_get_drag_drop_position_Op", uig_dnd_get_start);
}

int gop_get_drag_drop_corner(ui_arg_cursor* args) {
  return gop_dnd_int(args, "UI_get_drag_drop_corner_Op", "%s: NULL integer specified",
                     uig_dnd_get_state);
}

int gop_get_drag_drop_origin(ui_arg_cursor* args) {
  return gop_dnd_point(args, "UI_get_drag_drop_origin_Op", uig_dnd_get_offset);
}

int gop_get_drag_drop_key(ui_arg_cursor* args) {
  return gop_dnd_int(args, "UI_get_drag_drop_key_Op", "%s: NULL key specified",
                     uig_dnd_get_action);
}

int gop_parse_image_text(ui_arg_cursor* args) {
  const char* image = gop_text(args);
  const char* text = gop_text(args);
  const int length = args->next_int();
  return uig_image_parse_text(image, text, length, args->next_ptr());
}

int gop_set_context_finder(ui_arg_cursor* args) {
  _ui_krn_set_context_finder(reinterpret_cast<ui_context_finder_fn>(args->next_ptr()));
  return 0;
}

int gop_create_translation(ui_arg_cursor* args) {
  auto* sources = static_cast<const char* const*>(args->next_ptr());
  auto* numbers = static_cast<const int*>(args->next_ptr());
  return uires_trans_create_specific(sources, numbers, args->next_int());
}

int gop_remove_action_notifier(ui_arg_cursor* args) {
  auto function = reinterpret_cast<ui_action_notify_fn>(args->next_ptr());
  void* data = args->next_ptr();
  return gop_remove_notifier(_ui_krn_remove_action_notifier(function, data),
                             "UI_global_remove_action_notifier_Op");
}

int gop_set_context_func(ui_arg_cursor* args) {
  _ui_krn_set_context_func(reinterpret_cast<ui_context_fn>(args->next_ptr()));
  return 0;
}

int gop_backup_actions(ui_arg_cursor* args) {
  return gop_actions_record(args, "UI_global_backup_actions_Op", zelmenu_backup_stack);
}

int gop_restore_actions(ui_arg_cursor* args) {
  return gop_actions_record(args, "UI_global_restore_actions_Op", zelmenu_restore_stack);
}

int gop_free_redraw_list(ui_arg_cursor* /*args*/) {
  uig_redraw_list_free();
  return 0;
}

int gop_flush_action_queue(ui_arg_cursor* /*args*/) {
  return gop_flush_queue();
}

int gop_add_mapkey_input_fixer(ui_arg_cursor* args) {
  return uig_trail_add_mapkey_input_fixer(args->next_ptr());
}

int gop_add_mapkey_output_fixer(ui_arg_cursor* args) {
  return uig_trail_add_mapkey_output_fixer(args->next_ptr());
}

int gop_set_trail_reader(ui_arg_cursor* args) {
  return uig_trail_set_reader(args->next_ptr());
}

int gop_set_trail_state_func(ui_arg_cursor* args) {
  return uig_trail_set_state_func(args->next_ptr());
}

int gop_set_replay_hook(ui_arg_cursor* args) {
  return uig_set_replay_hook(args->next_ptr());
}

int gop_replay_trail_line(ui_arg_cursor* args) {
  return uig_trail_replay_line(static_cast<const char16_t*>(args->next_ptr()));
}

int gop_check_resource_file(ui_arg_cursor* args) {
  return uig_check_resource_file(gop_text(args));
}

int gop_set_drag_drop_data(ui_arg_cursor* args) {
  return uig_dnd_set_data(args);
}

int gop_unload_style(ui_arg_cursor* args) {
  return uig_style_unload(gop_text(args));
}

int gop_register_component_class_user_action(ui_arg_cursor* args) {
  return gop_class_words(args, "UI_register_component_class_user_action_Op", 2);
}

int gop_set_component_class_action_trail_attrs(ui_arg_cursor* args) {
  return gop_class_words(args, "UI_set_component_class_action_trail_attrs_Op", 3);
}

int gop_add_mapkey_command_notifier(ui_arg_cursor* args) {
  auto function = reinterpret_cast<ui_mapkey_notify_fn>(args->next_ptr());
  void* data = args->next_ptr();
  if (function == nullptr) return -1;
  _ui_krn_add_mapkey_notifier(function, data);
  return 0;
}

int gop_remove_mapkey_command_notifier(ui_arg_cursor* args) {
  auto function = reinterpret_cast<ui_mapkey_notify_fn>(args->next_ptr());
  void* data = args->next_ptr();
  return gop_remove_notifier(_ui_krn_remove_mapkey_notifier(function, data),
                             "UI_global_remove_mapkey_command_notifier_Op");
}

int gop_remove_dialog_destroy_notifier(ui_arg_cursor* args) {
  return gop_remove_dialog_notifier(1, args);
}

int gop_open_spy(ui_arg_cursor* /*args*/) {
  return uig_open_spy(0);
}

int gop_remove_dialog_manage_notifier(ui_arg_cursor* args) {
  return gop_remove_dialog_notifier(2, args);
}

int gop_pop_device_context(ui_arg_cursor* /*args*/) {
  _ui_krn_pop_callback();
  return 0;
}

int gop_open_spy_variant(ui_arg_cursor* /*args*/) {
  return uig_open_spy(1);
}

// The global operations, one function each.
// clang-format off
#define UI_GLOBAL_OPERATIONS(X) \
  X(UI_global_press_default_button_Op, gop_press_default_button) \
  X(UI_global_add_trail_input_fixer_Op, gop_add_trail_input_fixer) \
  X(UI_global_add_trail_output_fixer_Op, gop_add_trail_output_fixer) \
  X(UI_global_push_inquire_frame_Op, gop_push_inquire_frame) \
  X(UI_global_free_inquire_frame_Op, gop_free_inquire_frame) \
  X(UI_global_component_exist_Op, gop_component_exist) \
  X(UI_global_add_start_location_func_Op, gop_start_location) \
  X(UI_global_add_dialog_create_notifier_Op, gop_add_dialog_create_notifier) \
  X(UI_global_add_dialog_destroy_notifier_Op, gop_add_dialog_destroy_notifier) \
  X(UI_global_add_action_notifier_Op, gop_add_action_notifier) \
  X(UI_global_no_operation_Op, gop_no_operation) \
  X(UI_get_screen_cursor_pos_Op, gop_cursor_pos) \
  X(UI_global_add_dialog_manage_notifier_Op, gop_add_dialog_manage_notifier) \
  X(UI_global_stop_trail_Op, gop_stop_trail_op) \
  X(UI_global_set_user_color_Op, gop_set_user_color) \
  X(UI_global_get_color_Op, gop_get_color) \
  X(UI_global_copy_color_Op, gop_copy_color) \
  X(UI_global_reset_color_Op, gop_reset_color) \
  X(UI_global_get_color_scheme_Op, gop_get_color_scheme) \
  X(UI_global_save_color_scheme_Op, gop_save_color_scheme) \
  X(UI_global_delete_color_scheme_Op, gop_delete_color_scheme) \
  X(UI_global_color_scheme_flags_Op, gop_color_scheme_flags) \
  X(UI_global_parse_color_scheme_Op, gop_parse_color_scheme) \
  X(UI_global_write_color_scheme_Op, gop_write_color_scheme) \
  X(UI_global_get_font_names_Op, gop_get_font_names) \
  X(UI_global_get_font_styles_Op, gop_get_font_styles) \
  X(UI_global_get_font_sizes_Op, gop_get_font_sizes) \
  X(UI_global_get_image_info_Op, gop_get_image_info) \
  X(UI_global_make_image_Op, gop_make_image) \
  X(UI_global_write_image_text_Op, gop_write_image_text) \
  X(UI_global_remove_image_Op, gop_remove_image) \
  X(UI_global_parse_image_Op, gop_parse_image) \
  X(UI_global_color_is_modified_Op, gop_color_is_modified) \
  X(UI_global_set_trail_test_run_Op, gop_set_trail_test_run) \
  X(UI_global_remove_dialog_create_notifier_Op, gop_remove_dialog_create_notifier) \
  X(UI_global_set_invisible_pick_mode_Op, gop_set_invisible_pick_mode) \
  X(UI_global_get_drag_drop_data_Op, gop_get_drag_drop_data) \
  X(UI_get_drag_drop_position_Op, gop_get_drag_drop_position) \
  X(UI_get_drag_drop_corner_Op, gop_get_drag_drop_corner) \
  X(UI_get_drag_drop_origin_Op, gop_get_drag_drop_origin) \
  X(UI_get_drag_drop_key_Op, gop_get_drag_drop_key) \
  X(UI_create_dialog_component_Op, gop_create_dialog) \
  X(UI_global_parse_image_text_Op, gop_parse_image_text) \
  X(UI_global_set_context_finder_Op, gop_set_context_finder) \
  X(UI_global_create_translation_Op, gop_create_translation) \
  X(UI_global_resource_exist_Op, gop_resource_exist) \
  X(UI_global_remove_action_notifier_Op, gop_remove_action_notifier) \
  X(UI_global_set_context_func_Op, gop_set_context_func) \
  X(UI_global_backup_actions_Op, gop_backup_actions) \
  X(UI_global_restore_actions_Op, gop_restore_actions) \
  X(UI_global_destroy_dialog_resource_Op, gop_destroy_resource) \
  X(UI_global_set_temp_color_scheme_Op, gop_temp_scheme) \
  X(UI_global_free_redraw_list_Op, gop_free_redraw_list) \
  X(UI_global_flush_action_queue_Op, gop_flush_action_queue) \
  X(UI_global_add_mapkey_input_fixer_Op, gop_add_mapkey_input_fixer) \
  X(UI_global_add_mapkey_output_fixer_Op, gop_add_mapkey_output_fixer) \
  X(UI_global_set_trail_reader_Op, gop_set_trail_reader) \
  X(UI_global_set_trail_state_func_Op, gop_set_trail_state_func) \
  X(UI_global_set_replay_hook_Op, gop_set_replay_hook) \
  X(UI_global_replay_trail_line_Op, gop_replay_trail_line) \
  X(UI_global_check_resource_file_Op, gop_check_resource_file) \
  X(UI_global_compiled_file_current_Op, gop_compiled_current) \
  X(UI_global_write_compiled_resource_Op, gop_write_compiled) \
  X(UI_global_get_msec_Op, gop_get_msec) \
  X(UI_global_set_drag_drop_data_Op, gop_set_drag_drop_data) \
  X(UI_global_get_image_pixels_Op, gop_image_pixels) \
  X(UI_global_unload_style_Op, gop_unload_style) \
  X(UI_global_write_image_Op, gop_write_image) \
  X(UI_register_component_class_Op, gop_register_class) \
  X(UI_register_component_class_attribute_Op, gop_register_class_attr) \
  X(UI_register_component_class_user_action_Op, gop_register_component_class_user_action) \
  X(UI_set_component_class_action_trail_attrs_Op, gop_set_component_class_action_trail_attrs) \
  X(UI_global_get_style_images_Op, gop_style_images) \
  X(UI_global_add_mapkey_command_notifier_Op, gop_add_mapkey_command_notifier) \
  X(UI_global_remove_mapkey_command_notifier_Op, gop_remove_mapkey_command_notifier) \
  X(UI_create_virtual_dialog_component_Op, gop_virtual_dialog) \
  X(UI_translate_strings_Op, gop_translate) \
  X(UI_free_translated_strings_Op, gop_free_translated) \
  X(UI_global_set_style_list_Op, gop_style_list) \
  X(UI_global_remove_dialog_destroy_notifier_Op, gop_remove_dialog_destroy_notifier) \
  X(UI_global_open_spy_Op, gop_open_spy) \
  X(UI_global_remove_dialog_manage_notifier_Op, gop_remove_dialog_manage_notifier) \
  X(UI_global_key_is_command_Op, gop_key_is_command) \
  X(UI_global_push_device_context_Op, gop_push_device_context) \
  X(UI_global_pop_device_context_Op, gop_pop_device_context) \
  X(UI_global_open_spy_variant_Op, gop_open_spy_variant) \
  X(UI_command_action_queue_Op, gop_command_queued)
// clang-format on

struct gop_row {
  int operation;
  int (*run)(ui_arg_cursor* args);
};
#define UI_GOP_ROW(operation, function) gop_row{operation, function},
const gop_row kGlobalOps[] = {UI_GLOBAL_OPERATIONS(UI_GOP_ROW)};
#undef UI_GOP_ROW

int gop_run(int id, ui_arg_cursor* args) {
  for (const gop_row& row : kGlobalOps)
    if (row.operation == id) return row.run(args);
  _ui_msg_error(UI_MSG_APPLICATION, "%s: Unknown global operation %d\n", "ui_global_do_voperation",
                id);
  return -1;
}

}  // namespace

int _ui_krn_global_do_voperation(int operation, ui_arg_cursor* args) {
  if (operation < UI_FIRST_GLOBAL_OP || operation > UI_LAST_GLOBAL_OP) {
    _ui_msg_error(UI_MSG_APPLICATION, "Found unknown global operation: (%d)", operation);
    dbg_err_crash("ui_global_do_operation", "Found unknown global operation: (%d)", operation);
    return -1;
  }
  std::optional<ui_arg_cursor> start;
  if (uig_ghost_recording() != 0) start.emplace(*args);
  const int result = gop_run(operation, args);
  if (result != -1 && start.has_value()) uig_ghost_record_operation(operation, &*start);
  return result;
}

int _ui_krn_global_do_operation(int operation, ...) {
  va_list args;
  va_start(args, operation);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_global_do_voperation(operation, &cursor);
  va_end(args);
  return result;
}
