// The back end's rows in the kernel's upcall tables: its base and message
// processing, virtual children and cursors, the system services, scaling
// and timers with the start's stages for them; and the back end's
// registration as a layer of the toolkit.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/msgbox.h"
#include "plat/registry.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "uikernel/event_loop.h"
#include "uikernel/fonts.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/layers.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/start_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uint_internal.h"
#include "uiplatform/active_menus.h"
#include "uiplatform/cursors.h"
#include "uiplatform/dialog_input.h"
#include "uiplatform/flush_pending.h"
#include "uiplatform/focus.h"
#include "uiplatform/fonts.h"
#include "uiplatform/function_names.h"
#include "uiplatform/help.h"
#include "uiplatform/invisible_pick.h"
#include "uiplatform/keys.h"
#include "uiplatform/redraw.h"
#include "uiplatform/redraw_list.h"
#include "uiplatform/services.h"
#include "uiplatform/textutil.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"
// Colours and colour schemes, images of resource DLLs.
#include "uiplatform/colors.h"
#include "uiplatform/view_tree.h"
#include "uiplatform/graphics.h"
#include "uiplatform/view_upcalls.h"
#include "uiplatform/vwin.h"
#include "uiplatform/winobj.h"
// Drag and drop.
#include "uiplatform/dragdrop.h"

namespace {

// The kernel's timers are toolkit timers that run until it removes them.
int kernel_timer_tick(void* function, void* data) {
  reinterpret_cast<ui_timer_fn>(function)(data);
  return 1;
}

UINT_PTR back_end_timer_add(UINT ms, ui_timer_fn function, void* data) {
  return reinterpret_cast<UINT_PTR>(
      _ui_timer_add(static_cast<int>(ms), kernel_timer_tick, reinterpret_cast<void*>(function), data));
}

void back_end_timer_remove(UINT_PTR id) { _ui_timer_kill(reinterpret_cast<ui_timer_t*>(id)); }

// The start's display stage decides the scaling, its timer stages start and
// end the timers, and the primary display is the work area.
int display_init() {
  _ui_scale(1);
  return 0;
}

void primary_monitor(int* x, int* y, int* width, int* height) {
  ui_rect_t work{};
  _ui_monitors_init(&work, nullptr);
  *x = work.x;
  *y = work.y;
  *width = work.width;
  *height = work.height;
}

int set_replay_hook(void* hook) { return _ui_set_replay_hook(reinterpret_cast<int (*)()>(hook)); }
int set_language_change_hook(void* hook) {
  _ui_set_language_change_hook(hook);
  return 0;
}

void back_end_install() {
  ui_window_upcalls rows{};
  rows.open = _uint_open;
  rows.close = _uint_close;
  rows.get_app_window = _uint_get_app_window;
  rows.get_instance = _uint_get_instance;
  rows.set_instance = _uint_set_instance;
  rows.set_main_thread_id = _uint_set_main_thread_id;
  rows.wake_main_thread = _uint_wake_main_thread;
  rows.fix_message = _uint_fix_message;
  rows.process_message = uint_process_message;
  rows.routed_child = uint_routed_child;
  rows.run_host_loop = uint_run_host_loop;
  rows.report_usage = _uint_report_usage;
  rows.post_quit = _uint_post_quit;
  rows.comp_from_msg = _ui_comp_from_mouse_msg;
  rows.window_can_activate = _uint_window_can_activate;
  rows.wheel_scroll_lines = _uint_wheel_scroll_lines;
  rows.wheel_scroll_chars = _uint_wheel_scroll_chars;
  rows.ime_get_composition = _uint_ime_get_composition;
  rows.use_capture = _ui_use_capture;
  rows.top_active_menu = _ui_top_active_menu;
  rows.do_beep = _ui_do_beep;
  rows.display_scale = _ui_scale;
  rows.menu_show_delay = _ui_get_menu_show_delay;
  rows.set_default_beep = _ui_set_default_beep;
  rows.timer_add = back_end_timer_add;
  rows.timer_remove = back_end_timer_remove;
  // Virtual child windows: the child a message goes to (null: the window
  // itself) and the child under the pointer.
  rows.vwin_translate_mouse_msg = [](MSG* m) -> void* {
    const HWND target = _uint_vwin_translate_mouse_msg(m);
    return target != m->hwnd ? static_cast<void*>(target) : nullptr;
  };
  rows.vwin_get_hot = []() -> void* { return _uint_vwin_get_hot(); };
  // The program-wide cursor set again (after a dialog was managed).
  rows.restore_cursor = [] {
    const char* name = _ui_get_cursor_name();
    const std::string copy = name != nullptr ? name : "";
    _ui_set_cursor_name(name != nullptr ? copy.c_str() : nullptr, 0);
  };
  // Keys.
  rows.key_from_msg = [](const MSG* m) { return static_cast<int>(_ui_key_from_msg(m)); };
  rows.is_replaying = _ui_is_replaying;
  rows.window_reparent = _ui_window_reparent;
  rows.msg_check = [](const MSG* m) { return _ui_event_filter(m); };
  ui_window_upcalls_install(rows);
  // Colours and colour schemes, images of resource DLLs.
  _ui_color_install_rows();
  _uint_install_image_factory();
  // The pointer for the global operations, and the window objects and the
  // pointer for the windowless views.
  ui_global_upcalls pointer{};
  pointer.get_cursor_pos = [](ui_arg_point* out) {
    POINT p{};
    const int result = _ui_get_cursor_pos(&p);
    if (out != nullptr) *out = ui_arg_point{p.x, p.y};
    return result;
  };
  ui_global_upcalls_install(pointer);
  ui_view_upcalls views{};
  views.winobj_at_point = [](int x, int y) -> ui_winobj* {
    ui_winobj_t* o = _ui_winobj_at_point(x, y);
    return o != nullptr ? &o->view : nullptr;
  };
  views.winobj_map_points = [](ui_winobj* to, ui_winobj* from, int* x, int* y) {
    _ui_winobj_map_points(_ui_winobj_of_view_part(to), _ui_winobj_of_view_part(from), x, y);
    return 1;
  };
  views.get_cursor_pos = [](int* x, int* y) {
    POINT p{};
    const int result = _ui_get_cursor_pos(&p);
    *x = p.x;
    *y = p.y;
    return result;
  };
  ui_view_upcalls_install(views);
  // The view tree's own rows of the windowless row.
  _ui_view_tree_install();
  // Drag and drop: the drag's state and data for the global operations.
  _ui_dnd_install();
  ui_platform_upcalls platform_rows{};
  platform_rows._ui_key_is_command = _uint_key_is_command;
  platform_rows._ui_accelerator_text = _uint_accelerator_text;
  platform_rows._ui_call_key_hook = _uint_call_key_hook;
  // Fonts.
  platform_rows._ui_font_charset_for_language = _uint_font_charset_for_language;
  ui_platform_upcalls_install(platform_rows);
  ui_global_upcalls global_rows{};
  global_rows.font_list_names = _ui_font_list_names;
  global_rows.font_list_styles = _ui_font_list_styles;
  global_rows.font_list_sizes = _ui_font_list_sizes;
  ui_global_upcalls_install(global_rows);
  ui_start_upcalls start_rows{};
  // The fonts stage fills the font database of the kernel's start.
  start_rows.fonts_init = _ui_font_init_system;
  start_rows.fonts_stop = [] {
    _ui_font_terminate();
    return 0;
  };
  ui_start_upcalls_install(start_rows);

  ui_start_upcalls stages{};
  stages.display_init = display_init;
  stages.timers_start = _ui_timer_set_tracing;
  stages.timers_stop = _ui_timer_kill_all;
  stages.primary_monitor = primary_monitor;
  stages.help_init = _ui_help_init_popup;
  stages.help_stop = _ui_help_free_popup;
  ui_start_upcalls_install(stages);

  ui_global_upcalls global{};
  global.get_screen_size = _ui_get_screen_size;
  global.virtual_display = _ui_get_virtual_display;
  global.dpi_scale = _ui_scale_factor;
  global.set_help_setting = _ui_set_help_setting;
  global.help_get_helptag = _ui_help_get_helptag;
  global.help_enabled = _ui_help_is_enabled;
  global.help_set_enabled = _ui_help_set_enabled;
  // The names of the component whose help text the hook was given last.
  global.help_device = [] {
    const char* device = nullptr;
    return _ui_help_get_component_names(&device, nullptr) == 0 ? device : "";
  };
  global.help_component = [] {
    const char* component = nullptr;
    return _ui_help_get_component_names(nullptr, &component) == 0 ? component : "";
  };
  global.sound_enabled = _ui_sound_enabled;
  global.set_sound_enabled = _ui_set_sound_enabled;
  global.set_replay_hook = set_replay_hook;
  global.language_change_hook = _ui_get_language_change_hook;
  global.set_language_change_hook = set_language_change_hook;
  global.redraw_pending = _ui_redraw_list_pending;
  global.redraw_list_free = [] { _ui_redraw_list_free(); };
  global.invisible_pick_mode = _ui_invisible_pick_mode;
  global.set_dialog_top_offset = _ui_set_dialog_top_offset;
  // The display option of the global attributes, unless an option decides
  // it: whether popups use the overlay plane.
  global.display_option = _ui_use_overlay_plane;
  // Whether the default button's action goes through the action dispatch.
  global.default_button_dispatch_mode = _ui_default_button_forced;
  ui_global_upcalls_install(global);

  ui_platform_upcalls platform{};
  platform._ui_current_language = _ui_scaling_current_language;
  platform._ui_get_help_setting = _ui_services_get_help_setting;
  platform._ui_dlg_can_get_user_input = _ui_env_dlg_can_get_user_input;
  platform._ui_dlg_modal_override = _ui_env_dlg_modal_override;
  platform._ui_comp_accepts_input = _ui_env_comp_accepts_input;
  platform._ui_flush_pending = _ui_env_flush_pending;
  platform._ui_show_debug_image = _ui_services_show_debug_image;
  // Message texts and the names of functions in trace lines.
  platform._ui_msg_text = _ui_text_msg_text;
  platform._ui_function_name = _ui_env_function_name;
  ui_platform_upcalls_install(platform);
  // The callback hook points.
  ui_platform_upcalls hooks{};
  hooks._ui_call_pre_CB_func = _ui_services_call_pre_CB_func;
  hooks._ui_call_post_CB_func = _ui_services_call_post_CB_func;
  ui_platform_upcalls_install(hooks);

  // Keyboard focus: the kernel's and the back end's rows, and the
  // keyboard-navigation switch of the global attributes.
  ui_platform_upcalls focus_rows{};
  focus_rows._ui_comp_focus_child = _uint_comp_focus_child;
  focus_rows._ui_focus_take_deferred = _ui_focus_get_deferred;
  focus_rows._ui_focus_take_previous = _uint_focus_take_previous;
  focus_rows._ui_focus_apply_deferred = [] { _uint_focus_apply_deferred(); };
  focus_rows._ui_focus_update = [](DBHandle component) { _uint_focus_update(component); };
  focus_rows._ui_focus_allowed = _ui_focus_get_device;
  focus_rows._ui_next_device = _uint_next_device;
  ui_platform_upcalls_install(focus_rows);
  ui_window_upcalls focus_window{};
  focus_window.focus_get = _ui_focus_get;
  focus_window.focus_allowed = _ui_focus_get_device;
  focus_window.focus_deferred = _ui_focus_get_deferred;
  focus_window.focus_drop_deferred = _ui_focus_drop_deferred;
  focus_window.focus_note = _ui_focus_note;
  ui_window_upcalls_install(focus_window);
  ui_global_upcalls focus_global{};
  focus_global.focus_group_key = _ui_focus_group_key;
  focus_global.set_focus_group_key = _ui_set_focus_group_key;
  ui_global_upcalls_install(focus_global);

  ui_tools_upcalls tools{};
  tools._ui_do_beep = _ui_do_beep;
  tools._ui_top_active_menu = _ui_top_active_menu;
  tools._ui_bottom_active_menu = _ui_bottom_active_menu;
  tools._ui_pop_active_menu = _ui_pop_active_menu;
  tools._ui_redraw_all_windows = _ui_redraw_all_windows;
  tools._ui_help_event = _ui_help_event;
  ui_tools_upcalls_install(tools);
}

}  // namespace

// The linker keeps this object (and the registration beside it) in every
// program that links the back end.
extern "C" {
ui_layer ui_platform_layer = {"platform", back_end_install, nullptr};
}

namespace {
[[maybe_unused]] const int g_registered = ui_layer_register(&ui_platform_layer);
}  // namespace
