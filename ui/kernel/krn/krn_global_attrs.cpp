// Global attributes: the toolkit-wide settings and states read with the
// global inquire functions and changed with the global modify functions.
#include <cstdarg>
#include <cstring>
#include <string>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/global.h"
#include "uikernel/global_names.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/images.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kGatFirst = 4001;
constexpr int kGatLast = 4065;
constexpr const char* kGatActionText =
    "Cannot modify the current action device, component, command or type\n";
constexpr const char* kGatPendingText =
    "Cannot modify the pending action device, component command or type\n";
constexpr const char* kGatTrailText = "Cannot modify the trail file state\n";

struct gat_state {
  int cascade_delay = 500;
  int keyboard_language = -1;
  int help_show_names = 0;
  int help_show_labels = 0;
  int button_option = 1;
  int trail_option_4011 = 0;
  int trail_option_4059 = 1;
  int comment_char = '!';
  int data_end_char = 0;
  int host_flag = -1;           // -1: not read yet
  int reverse_horizontal = -1;  // -1: not read yet
  int debug_null = -1;          // -1: not read yet
  bool style_set = false;
  std::string style;
};

gat_state& gat() {
  static gat_state s;
  return s;
}

bool gat_option_true(const char* value) {
  return value != nullptr &&
         (value[0] == 'T' || value[0] == 't' || value[0] == 'Y' || value[0] == 'y');
}

// The names of the current action's readings, for the crash report.
const char* gat_action_attr_name(int id) {
  switch (id) {
    case UI_action_device_Attr: return "UI_action_device_Attr";
    case UI_action_component_Attr: return "UI_action_component_Attr";
    case UI_action_command_Attr: return "UI_action_command_Attr";
    case UI_action_type_Attr: return "UI_action_type_Attr";
    case UI_action_context_Attr: return "UI_action_context_Attr";
    default: return "UI_action_palette_Attr";
  }
}

// A current-action value that is missing: reported to the crash reporter
// when UI_DEBUG_NULL_DATA is set.
void gat_missing(int id) {
  gat_state& s = gat();
  if (s.debug_null == -1) s.debug_null = _ui_getenv_hidden("UI_DEBUG_NULL_DATA") != nullptr ? 1 : 0;
  if (s.debug_null == 1) dbg_err_crash(gat_action_attr_name(id), "Returned data is NULL");
}

template <typename T>
void gat_put(void* out, T value) {
  std::memcpy(out, &value, sizeof value);
}

// A new getmem copy of text (empty for null).
char* gat_copy(const char* text) {
  const size_t n = text != nullptr ? std::strlen(text) : 0;
  auto* copy = static_cast<char*>(getmem(n + 1));
  if (copy == nullptr) return nullptr;
  if (n > 0) std::memcpy(copy, text, n);
  copy[n] = 0;
  return copy;
}

int gat_current_action(int id, void* out) {
  DBHandle device = DB_HANDLE_ERROR, component = DB_HANDLE_ERROR;
  void* command = nullptr;
  void* context = nullptr;
  int palette = 0, action = 0;
  const bool running =
      _ui_krn_current_callback(&device, &component, &command, &palette, &context, &action) == 0;
  if (id == UI_action_device_Attr || id == UI_action_component_Attr) {
    const char* names[2] = {nullptr, nullptr};
    if (running) _ui_krn_current_callback_names(&names[0], &names[1]);
    const char* name = names[id == UI_action_device_Attr ? 0 : 1];
    if (name == nullptr) gat_missing(id);
    gat_put(out, name);
    return 0;
  }
  if (id == UI_action_command_Attr || id == UI_action_context_Attr) {
    void* word = id == UI_action_command_Attr ? command : context;
    if (!running || word == nullptr) gat_missing(id);
    gat_put(out, running ? word : nullptr);
    return 0;
  }
  const int value = id == UI_action_type_Attr ? action : palette;
  if (!running) gat_missing(id);
  gat_put(out, running ? value : 0);
  return 0;
}

int gat_pending(int id, void* out) {
  static const char* const kEmpty = "";
  DBHandle component = DB_HANDLE_ERROR;
  int action = 0;
  const bool dialog = _ui_peek_dialog_action(&component, &action) == 1;
  switch (id) {
    case UI_pending_action_device_Attr:
    case UI_pending_action_component_Attr: {
      const char* name = kEmpty;
      if (dialog) {
        const DBHandle key =
            id == UI_pending_action_device_Attr ? _ui_mgr_get_device(component) : component;
        const char* found = key != DB_HANDLE_ERROR ? db_key_name(key) : nullptr;
        if (found != nullptr) name = found;
      }
      gat_put(out, name);
      return 0;
    }
    case UI_pending_action_type_Attr: gat_put(out, dialog ? action : 0); return 0;
    default: break;
  }
  uiCmdCommand* command = nullptr;
  uiCmdContext* context = nullptr;
  int palette = 0;
  const bool queued = _ui_peek_cmd_action(&command, &palette, &context) == 1;
  if (id == UI_pending_command_Attr) gat_put(out, queued ? static_cast<void*>(command) : nullptr);
  if (id == UI_pending_command_context_Attr)
    gat_put(out, queued ? static_cast<void*>(context) : nullptr);
  if (id == UI_pending_command_palette_Attr) gat_put(out, queued ? palette : 0);
  return 0;
}

// A count and a getmem array of getmem copies of names.
int gat_name_list(void* count_at, void* array_at, int count, const char* const* names) {
  char** copies = nullptr;
  if (count > 0 && names != nullptr) {
    copies = static_cast<char**>(getmem(static_cast<size_t>(count) * sizeof(char*)));
    if (copies == nullptr) return -1;
    for (int i = 0; i < count; ++i) copies[i] = gat_copy(names[i]);
  } else {
    count = 0;
  }
  gat_put(count_at, count);
  gat_put(array_at, copies);
  return 0;
}

int gat_lists(int id, void* count_at, ui_arg_cursor* args) {
  void* array_at = args->next_ptr();
  if (count_at == nullptr || array_at == nullptr) return -1;
  if (id == UI_color_schemes_Attr) {
    const char* const* names = nullptr;
    gat_put(count_at, uig_color_scheme_names(&names));
    gat_put(array_at, names);
    return 0;
  }
  if (id == UI_images_Attr) {
    int count = 0;
    char** names = nullptr;
    if (_ui_krn_image_list(&count, nullptr, &names) != 0) return -1;
    gat_put(count_at, count);
    gat_put(array_at, names);
    return 0;
  }
  const char* const* names = nullptr;
  const int count = uig_style_names(&names);
  return gat_name_list(count_at, array_at, count, names);
}

int gat_trail_name(void* out, int (*name)(char*)) {
  char buffer[UI_TRAIL_NAME_SIZE];
  gat_put(out, gat_copy(name(buffer) != 0 ? buffer : ""));
  return 0;
}

int gat_int(void* out, int value) {
  gat_put(out, value);
  return 0;
}

int gat_unreadable(int id) {
  _ui_msg_error(UI_MSG_APPLICATION, "Found unknown global attribute: %d", id);
  return -1;
}

int gat_inquire(int id, void* out, ui_arg_cursor* args) {
  gat_state& s = gat();
  if (id == UI_color_schemes_Attr || id == UI_images_Attr || id == UI_styles_Attr)
    return gat_lists(id, out, args);
  if (id == UI_action_extra_Attr && out == nullptr)
    return _ui_krn_current_callback(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (id == UI_dialog_top_offset_Attr || id == UI_trail_option_4011_Attr ||
      id == UI_search_current_dir_Attr || (id >= 4017 && id <= 4023))
    return gat_unreadable(id);
  if (out == nullptr) return -1;
  switch (id) {
    case UI_screen_width_Attr:
    case UI_screen_height_Attr: {
      int width = 0, height = 0;
      uig_get_screen_size(&width, &height);
      return gat_int(out, id == UI_screen_width_Attr ? width : height);
    }
    case UI_action_device_Attr:
    case UI_action_component_Attr:
    case UI_action_command_Attr:
    case UI_action_type_Attr:
    case UI_action_context_Attr:
    case UI_action_palette_Attr: return gat_current_action(id, out);
    case UI_trail_output_enabled_Attr: return gat_int(out, uires_trail_output_enabled(DB_HANDLE_ERROR));
    case UI_trail_reading_Attr:
      return gat_int(out, uires_trail_reading() != 0 && uig_trail_suspended() == 0 ? 1 : 0);
    case UI_trail_line_number_Attr: return gat_int(out, uires_tc_line_number());
    case UI_cascade_delay_Attr: return gat_int(out, s.cascade_delay);
    case UI_help_show_names_Attr: return gat_int(out, s.help_show_names);
    case UI_help_device_Attr: gat_put(out, uig_help_device()); return 0;
    case UI_help_component_Attr: gat_put(out, uig_help_component()); return 0;
    case UI_idle_delay_Attr: return gat_int(out, uig_idle_delay());
    case UI_color_scheme_Attr: gat_put(out, uig_color_scheme_name()); return 0;
    case UI_sound_Attr: return gat_int(out, uig_sound_enabled());
    case UI_reverse_horizontal_Attr: return gat_int(out, _ui_krn_reverse_horizontal());
    case UI_trail_comment_char_Attr: return gat_int(out, s.comment_char);
    case UI_trail_data_end_char_Attr: return gat_int(out, s.data_end_char);
    case UI_drag_drop_type_Attr: return gat_int(out, uig_dnd_data_type());
    case UI_help_show_labels_Attr: return gat_int(out, s.help_show_labels);
    case UI_cmd_trail_output_Attr: return gat_int(out, uires_trail_cmd_output_enabled(DB_HANDLE_ERROR));
    case UI_keyboard_language_Attr: return gat_int(out, s.keyboard_language);
    case UI_trail_input_file_Attr: return gat_trail_name(out, uires_tc_input_name);
    case UI_trail_output_file_Attr: return gat_trail_name(out, uires_tc_output_name);
    case UI_graphics_Attr: return gat_int(out, uig_display_type() > 0 ? 1 : 0);
    case UI_redraw_pending_Attr: return gat_int(out, uig_redraw_pending());
    case UI_trail_option_4040_Attr: return gat_int(out, _ui_krn_trail_host_flag());
    case UI_instance_handle_Attr: gat_put(out, uig_get_instance()); return 0;
    case UI_thread_safe_Attr: return gat_int(out, uig_thread_safe_api());
    case UI_trail_playback_Attr: return gat_int(out, uires_trail_reading());
    case UI_palette_update_Attr: return gat_int(out, uig_palette_update());
    case UI_style_Attr: gat_put(out, s.style_set ? s.style.c_str() : ""); return 0;
    case UI_language_change_func_Attr: gat_put(out, uig_language_change_hook()); return 0;
    case UI_callback_trace_Attr: return gat_int(out, _ui_get_callback_trace());
    case UI_operation_trace_Attr: return gat_int(out, _ui_krn_get_attr_debug());
    case UI_pending_action_device_Attr:
    case UI_pending_action_component_Attr:
    case UI_pending_action_type_Attr:
    case UI_pending_command_Attr:
    case UI_pending_command_context_Attr:
    case UI_pending_command_palette_Attr: return gat_pending(id, out);
    case UI_focus_group_key_Attr: return gat_int(out, uig_focus_group_key());
    case UI_button_option_Attr: return gat_int(out, s.button_option);
    case UI_virtual_display_Attr: return gat_int(out, uig_virtual_display());
    case UI_trail_option_4059_Attr: return gat_int(out, s.trail_option_4059);
    case UI_display_option_Attr: {
      if (_ui_getenv_hidden("UI_DISPLAY_OPTION_ON") != nullptr) return gat_int(out, 1);
      if (_ui_getenv_hidden("UI_DISPLAY_OPTION_OFF") != nullptr) return gat_int(out, 0);
      return gat_int(out, uig_display_option());
    }
    case UI_help_enabled_Attr: return gat_int(out, uig_help_enabled());
    case UI_dpi_scale_Attr: return gat_int(out, uig_dpi_scale());
    case UI_action_extra_Attr: {
      const int running =
          _ui_krn_current_callback(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
      return gat_int(out, running == 0 ? _ui_krn_current_callback_trail() : 0);
    }
    default: return gat_unreadable(id);
  }
}

// A refused change: the value words are skipped so that the cursor stays
// in step with the list.
int gat_refuse(ui_arg_cursor* args, int words, const char* text) {
  for (int i = 0; i < words; ++i) args->next_ptr();
  _ui_msg_error(UI_MSG_APPLICATION, "%s", text);
  return -1;
}

int gat_bad(ui_arg_cursor* args, int id) {
  args->next_ptr();
  _ui_msg_error(UI_MSG_APPLICATION, "Bad global attribute: %d", id);
  return -1;
}

int gat_set_style(const char* name) {
  gat_state& s = gat();
  const char* text = name != nullptr ? name : "";
  if (s.style_set && s.style == text) return 0;
  s.style = text;
  s.style_set = true;
  uig_style_changed(s.style.c_str());
  return 0;
}

int gat_modify(int id, ui_arg_cursor* args, intptr_t* recorded) {
  gat_state& s = gat();
  switch (id) {
    case UI_screen_width_Attr:
    case UI_screen_height_Attr:
      return gat_refuse(args, 1, "Cannot modify the width or height of the screen\n");
    case UI_action_device_Attr:
    case UI_action_component_Attr:
    case UI_action_command_Attr:
    case UI_action_type_Attr:
    case UI_action_context_Attr:
    case UI_action_palette_Attr:
    case UI_action_extra_Attr: return gat_refuse(args, 1, kGatActionText);
    case UI_trail_reading_Attr:
    case UI_trail_line_number_Attr: return gat_refuse(args, 1, kGatTrailText);
    case UI_help_device_Attr:
    case UI_help_component_Attr:
      return gat_refuse(args, 1, "Cannot modify the current help device or component\n");
    case UI_color_schemes_Attr:
      return gat_refuse(args, 2, "Cannot modify the list of available color schemes\n");
    case UI_images_Attr: return gat_refuse(args, 2, "Cannot modify the list of images\n");
    case UI_reverse_horizontal_Attr:
      return gat_refuse(args, 1, "Cannot modify the reverse horizontal placement flag\n");
    case UI_styles_Attr: return gat_refuse(args, 2, "Cannot modify the list of loaded styles\n");
    case UI_pending_action_device_Attr:
    case UI_pending_action_component_Attr:
    case UI_pending_action_type_Attr:
    case UI_pending_command_Attr:
    case UI_pending_command_context_Attr:
    case UI_pending_command_palette_Attr: return gat_refuse(args, 1, kGatPendingText);
    case UI_virtual_display_Attr:
    case UI_display_option_Attr: return gat_bad(args, id);
    case UI_redraw_pending_Attr:
      args->next_ptr();
      _ui_msg_error(UI_MSG_APPLICATION, "UI_redraw_pending_Attr cannot be modified");
      return 0;
    default: break;
  }
  if (id >= 4017 && id <= 4023) return gat_bad(args, id);
  // Texts and handles come as pointers, the rest as ints.
  if (id == UI_color_scheme_Attr || id == UI_trail_input_file_Attr ||
      id == UI_trail_output_file_Attr || id == UI_instance_handle_Attr || id == UI_style_Attr ||
      id == UI_language_change_func_Attr) {
    void* word = args->next_ptr();
    *recorded = reinterpret_cast<intptr_t>(word);
    const char* text = static_cast<const char*>(word);
    switch (id) {
      case UI_color_scheme_Attr: return uig_color_scheme_select(text);
      case UI_trail_input_file_Attr:
        if (uig_trail_set_input_file(text) == -1) {
          _ui_msg_error(UI_MSG_APPLICATION, "Can not open trail file '%s'",
                        text != nullptr ? text : "");
          return -1;
        }
        return 0;
      case UI_trail_output_file_Attr: return uig_trail_set_output_file(text);
      case UI_instance_handle_Attr: uig_set_instance(word); return 0;
      case UI_style_Attr: return gat_set_style(text);
      default: return uig_set_language_change_hook(word);
    }
  }
  const int v = args->next_int();
  *recorded = v;
  switch (id) {
    case UI_trail_output_enabled_Attr: {
      int on = 0;
      if (uig_ghost_recording() != 0) {
        on = 1;
      } else if (v != 0 && uig_ghost_playing() == 0) {
        on = 1;
      }
      return uig_trail_set_output_enabled(on);
    }
    case UI_cascade_delay_Attr: s.cascade_delay = v; return 0;
    case UI_dialog_top_offset_Attr: return uig_set_dialog_top_offset(v);
    case UI_trail_option_4011_Attr: s.trail_option_4011 = v != 0 ? 1 : 0; return 0;
    case UI_search_current_dir_Attr: uires_set_search_current_dir(v != 0 ? 1 : 0); return 0;
    case UI_help_show_names_Attr: s.help_show_names = v; return 0;
    case UI_idle_delay_Attr: return uig_set_idle_delay(v);
    case UI_sound_Attr: return uig_set_sound_enabled(v);
    case UI_trail_comment_char_Attr: s.comment_char = v; return 0;
    case UI_trail_data_end_char_Attr: s.data_end_char = v; return 0;
    case UI_drag_drop_type_Attr: return uig_dnd_set_data_type(v);
    case UI_help_show_labels_Attr: s.help_show_labels = v; return 0;
    case UI_cmd_trail_output_Attr: return uig_trail_set_cmd_output(v != 0 ? 1 : 0);
    case UI_keyboard_language_Attr: s.keyboard_language = v; return 0;
    case UI_graphics_Attr: return uig_set_display_type(v != 0 ? 2 : 0);
    case UI_trail_option_4040_Attr: s.host_flag = v; return 0;
    case UI_thread_safe_Attr: return uig_set_thread_safe_api(v != 0 ? 1 : 0);
    case UI_trail_playback_Attr: return uig_trail_suspend(v == 0 ? 1 : 0);
    case UI_palette_update_Attr: return uig_set_palette_update(v);
    case UI_callback_trace_Attr: _ui_set_callback_trace(v != 0 ? 1 : 0); return 0;
    case UI_operation_trace_Attr: _ui_krn_set_attr_debug(v != 0 ? 1 : 0); return 0;
    case UI_focus_group_key_Attr: return uig_set_focus_group_key(v);
    case UI_button_option_Attr: s.button_option = v != 0 ? 1 : 0; return 0;
    case UI_trail_option_4059_Attr: s.trail_option_4059 = v != 0 ? 1 : 0; return 0;
    case UI_help_enabled_Attr: return uig_help_set_enabled(v);
    default: return uig_set_help_setting(UI_high_dpi_enabled_Attr, v);  // 4064
  }
}

bool gat_ghost_recorded(int id) {
  return id == UI_dialog_top_offset_Attr || id == UI_trail_comment_char_Attr ||
         id == UI_trail_data_end_char_Attr || id == UI_cmd_trail_output_Attr ||
         id == UI_trail_option_4040_Attr || id == UI_style_Attr;
}

}  // namespace

int _ui_krn_global_inquire(int attribute, ui_arg_cursor* args) {
  if (attribute < kGatFirst || attribute > kGatLast) {
    _ui_msg_error(UI_MSG_APPLICATION, "Found unknown global attribute: (%d)", attribute);
    dbg_err_crash("ui_global_inquire", "Found unknown global attribute: (%d)", attribute);
    return -1;
  }
  void* out = args->next_ptr();
  return gat_inquire(attribute, out, args);
}

int _ui_krn_global_vinquire(int first, ui_arg_cursor* args) {
  for (int id = first; id != 0; id = args->next_int()) {
    if (_ui_krn_global_inquire(id, args) == -1) return -1;
  }
  return 0;
}

int _ui_krn_global_inquire_list(int first, ...) {
  va_list args;
  va_start(args, first);
  ui_arg_cursor cursor(args);
  const int result = _ui_krn_global_vinquire(first, &cursor);
  va_end(args);
  return result;
}

int _ui_krn_global_modify(int attribute, ui_arg_cursor* args) {
  if (attribute < kGatFirst || attribute > kGatLast) {
    _ui_msg_error(UI_MSG_APPLICATION, "Found unknown global attribute: (%d)", attribute);
    dbg_err_crash("ui_global_modify", "Found unknown global attribute: (%d)", attribute);
    return -1;
  }
  intptr_t value = 0;
  const int result = gat_modify(attribute, args, &value);
  if (result != -1 && gat_ghost_recorded(attribute) && uig_ghost_recording() != 0) {
    uig_ghost_record_attr(attribute, value);
  }
  return result;
}

int _ui_krn_global_vmodify(ui_arg_cursor* args) {
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    if (_ui_krn_global_modify(id, args) == -1) return -1;
  }
  return 0;
}

int _ui_krn_cascade_delay() { return gat().cascade_delay; }
void _ui_krn_set_cascade_delay(int delay) { gat().cascade_delay = delay; }
int _ui_krn_keyboard_language() { return gat().keyboard_language; }
void _ui_krn_set_keyboard_language(int language) { gat().keyboard_language = language; }
int _ui_krn_help_show_names() { return gat().help_show_names; }
int _ui_krn_help_show_labels() { return gat().help_show_labels; }
int _ui_krn_button_option() { return gat().button_option; }
void _ui_krn_set_button_option(int on) { gat().button_option = on != 0 ? 1 : 0; }

int _ui_krn_reverse_horizontal() {
  gat_state& s = gat();
  if (s.reverse_horizontal == -1)
    s.reverse_horizontal = gat_option_true(_ui_getenv_hidden("UI_REVERSE_HORIZONTAL"));
  return s.reverse_horizontal;
}

int _ui_krn_trail_comment_char() { return gat().comment_char; }
int _ui_krn_trail_data_end_char() { return gat().data_end_char; }

int _ui_krn_trail_host_flag() {
  gat_state& s = gat();
  if (s.host_flag == -1) {
    const char* option = _ui_getenv_hidden("UI_TRAIL_HOST_FLAG");
    s.host_flag =
        option != nullptr ? (gat_option_true(option) ? 1 : 0) : (run_mode_is_none() != 0 ? 0 : 1);
  }
  return s.host_flag;
}

void _ui_krn_global_reset() { gat() = gat_state{}; }
