// System services of the toolkit: beeps and sounds, desktop settings, the
// global display settings, the replay and language hooks; display scaling,
// monitors, the look-and-feel and the language. Each front picks the row of
// the display type (0 no graphics, 2 Windows) and caches what it can.
// Toolkit thread only.
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"  // ui_rect_t

// ---- Beeps and sounds ---------------------------------------------------------------------

/// Nothing without a beep function or while a trail is read; kind 0 only
/// with sounds on.
void _ui_do_beep(int kind);
/// Installs the row's beep (once, at the start).
void _ui_set_default_beep();
/// The sound of a kind (0 error, 1 warning, 2 information, 3 question).
void _ui_play_kind_sound(int kind);
/// 0 when the switch is off, else the host's "_ui_get_sound_enabled" when
/// bound, else 1.
int _ui_sound_enabled();
int _ui_set_sound_enabled(int on);
/// PlaySoundW when sounds are on; else 0.
BOOL _ui_play_sound(LPCWSTR sound, HMODULE module, DWORD flags);

// ---- Desktop settings (cached; options override) ------------------------------------------

int _ui_get_double_click_time();
int _ui_get_caret_blink_time();
int _ui_get_menu_show_delay();
int _ui_get_menu_drop_alignment();
/// Whether popups draw in their modern look (style state 7): a yes/no
/// option, else the platform's default. _ui_use_overlay_plane is the same
/// setting under the name the dialogs and help popups know.
int _ui_use_modern_popups();
int _ui_use_overlay_plane();
int _ui_get_drag_full_windows();
int _ui_get_snap_to_default_button();
int _ui_get_mouse_vanish();
/// The popup save-under option, read each time: -1 unset, 0 for a text
/// beginning with "F" or "f", else 1.
int _ui_popup_saveunder_option();
/// Presets each given output to -1, then asks the row.
int _ui_get_menu_metrics(int* bar_height, int* check_width, int* check_height);
int _ui_get_scrollbar_width();
/// The toolkit language of the keyboard input; -1 for none of its own.
int _ui_get_keyboard_layout();
/// Activates the first installed layout of the language.
void _ui_select_keyboard_layout(int language);
/// {x, y, width, height} of the drag threshold around a press.
void _ui_get_drag_rect(int* rect);
int _ui_window_reparent(void* window, void* parent);
/// The screen position of the component's client origin: its first native
/// window (_ClassParts) through ClientToScreen; without graphics 1, 1 for
/// a component with native parts. 1 when found, else 0 (outputs 0).
int _ui_get_screen_pos(DBHandle component, int* x, int* y);
/// The component of the deepest window under the pointer (a toolkit
/// window's virtual children included); DB_HANDLE_ERROR for none, without
/// windows, or, with accepting set, when the component takes no input now.
DBHandle _ui_comp_under_pointer(int accepting);
/// When the host binds "dbg_show_image" (looked up once): hands it the
/// names of the images the shown components of the component's device use,
/// when the component and its ancestors are shown and the device is mapped
/// and managed (the row behind uikernel/platform_upcalls.h's
/// _ui_show_debug_image).
void _ui_services_show_debug_image(DBHandle component);
/// The origin of the component's first window (or of window when given) in
/// the first window of other: 1 when mapped (also when both are one
/// window), 0 when either has no window. For other DB_HANDLE_ERROR or the
/// desktop, the component's screen position.
int _ui_map_comp_point(DBHandle component, DBHandle other, void* window, int* x, int* y);
/// Writes HelpTimer, HelpReset and HelpType into the component's
/// attributes of the same numbers.
void _ui_comp_copy_help_settings(DBHandle component);
/// Keeps the first handle; 0 when it equals the kept one (or none was
/// kept), else -1.
int _ui_set_instance(HINSTANCE instance);
/// The module instance through a replaceable function, preset to
/// _uint_get_instance; null while the function is removed. The setter
/// returns the previous function.
using ui_instance_fn = HINSTANCE (*)();
ui_instance_fn _ui_set_get_instance_func(ui_instance_fn function);
HINSTANCE _ui_get_instance();
/// The window system's own restacking after a dialog's stacking order
/// changed: Windows keeps none (its windows were restacked already), so -1.
int _ui_dlg_restack_native(DBHandle dialog);
int _ui_mirror_positions();
/// Forgets the desktop settings' caches, the beep and the switches (tests).
void _ui_services_forget();

// ---- Global display settings and hooks ----------------------------------------------------

/// HelpTimer, HelpReset, HelpType, HighDPIEnabled, HelpTextColumns and the
/// global CascadeDelay; 0 for any other attribute. The kernel reads them
/// through _ui_get_help_setting (uikernel/platform_upcalls.h), whose row
/// this is.
int _ui_services_get_help_setting(int attribute);
/// -1 for an unknown attribute, else 0.
int _ui_set_help_setting(int attribute, int value);
void* _ui_set_language_change_hook(void* hook);
void* _ui_get_language_change_hook();
int _ui_set_replay_hook(int (*hook)());
int _ui_is_replaying();
/// The event filter (the Shadow component's while it drags) sees each
/// input event before it is dispatched: a MSG in the kernel's event loop
/// (the window row's message check), a window object's event
/// (ui_winobj_event_t) in the window objects' dispatch. 0 refuses, and the
/// event is dropped; without a filter every event passes (1).
using ui_event_filter_fn = int (*)(const void* event, void* data);
void _ui_set_event_filter(ui_event_filter_fn filter, void* data);
int _ui_event_filter(const void* event);
/// Non-zero makes _uint_window_can_activate refuse the window.
void _ui_set_window_veto(int (*veto)(HWND window));
int _ui_window_veto(HWND window);

// ---- Hook points an embedding application may replace ----------------------------------------

/// The steps around application callbacks, preset to the kernel's
/// _ui_pre_CB_func and _ui_post_CB_func; each setter returns the previous
/// step. Without a step the fronts answer 1. The fronts are the kernel's
/// rows _ui_call_pre_CB_func and _ui_call_post_CB_func
/// (uikernel/platform_upcalls.h), which the kernel runs around callbacks.
using ui_pre_cb_fn = int (*)(DBHandle component, DBHandle device, int action, const char* text, int* flags);
using ui_post_cb_fn = int (*)(DBHandle component, DBHandle device, int action, const char* text, int result,
                              int flags);
ui_pre_cb_fn _ui_set_pre_CB_func(ui_pre_cb_fn step);
ui_post_cb_fn _ui_set_post_CB_func(ui_post_cb_fn step);
/// Sets *flags to 0 first.
int _ui_services_call_pre_CB_func(DBHandle component, DBHandle device, int action, const char* text, int* flags);
int _ui_services_call_post_CB_func(DBHandle component, DBHandle device, int action, const char* text, int result,
                                   int flags);
/// The owner trail playback acts for: by default the _OwnerID of the
/// component, or of the focus device for DB_HANDLE_ERROR; DB_HANDLE_ERROR
/// when that is no valid key.
using ui_owner_fn = DBHandle (*)(DBHandle component);
ui_owner_fn _ui_set_owner_lookup(ui_owner_fn lookup);
DBHandle _ui_trail_owner_of(DBHandle component);
/// The host's "_ui_command_update_revnum" when bound (looked up once), else 0.
int _ui_command_update_revnum();
/// Single-purpose hooks nothing in the toolkit installs; each front gives
/// the stated answer while its hook is empty.
void _ui_set_resource_load_fatal_hook(int (*hook)(int));
int _ui_resource_load_fatal();  // 0: a failed resource-file load is not fatal
void _ui_set_replay_allows_input_hook(int (*hook)());
int _ui_replay_allows_input();  // 0
void _ui_set_help_lookup_hook(int (*hook)(const char* text, void* data));
int _ui_help_lookup(const char* text, void* data);  // 0
void _ui_set_action_stamp_hook(int (*hook)());
int _ui_action_stamp();  // 0
void _ui_set_operation_notify_hook(void (*hook)(int count));
void _ui_operation_notify(int count);  // nothing
void _ui_set_process_event_hook(int (*hook)(const MSG* m));
int _ui_process_event_hook(const MSG* m);  // 0
void _ui_set_native_release_hook(int (*hook)(void* object));
int _ui_native_release(void* object);  // 0
/// Two flag words nothing in the toolkit sets: commands are unlocked while
/// the first is 0; the default button is forced when the second is set or
/// the run mode is 5953.
void _ui_set_command_lock_word(int value);
int _ui_commands_unlocked();
void _ui_set_default_button_word(int value);
int _ui_default_button_forced();

/// The window-frame metrics the dialog windows measure and use for their
/// decoration sizes: {measured, title-bar height, left, top, right and
/// bottom frame widths, origin x, origin y}.
struct ui_frame_metrics {
  int measured, title_height, left, top, right, bottom, origin_x, origin_y;
};
ui_frame_metrics* _ui_get_frame_metrics();
void _ui_get_frame_origin(int* x, int* y);
/// What dialog placement adds to the frame origin's y (global 4009).
int _ui_set_dialog_top_offset(int offset);
int _ui_dialog_top_offset();

// ---- Scaling, monitors, look-and-feel, language --------------------------------------------

/// value x factor / 256; the first call decides the factor.
int _ui_scale(int value);
int _ui_scale_table(int i);
/// Rounds up.
int _ui_unscale(int value);
int _ui_scale_delta(int value);
/// The factor (256 = 100 %); 0 before the first scaling.
int _ui_scale_factor();
/// The user's scaling (UI_SCALING, percent above 100) as a factor; 256.
int _ui_get_user_scaling();
/// value x reported DPI / 96.
int _ui_get_dpi(int value);
/// value x scaling DPI / 96 (the Windows row's scale base).
int _uint_scale_base(int value);
int _uint_desktop_dpi();
int _ui_high_dpi_enabled();
void _ui_units_to_pixels(int* x_pixels, int* y_pixels, const double* x_units, const double* y_units);
void _ui_pixels_to_units(const int* x_pixels, const int* y_pixels, double* x_units, double* y_units);
/// The usable monitors: their count; the work area and each monitor's.
int _ui_monitors_init(ui_rect_t* work_area, ui_rect_t* monitors);
/// The work area, or the part of it on the monitor holding most of the
/// component (DB_HANDLE_ERROR: of the rectangle).
int _ui_get_monitor_area(DBHandle component, const ui_rect_t* relative, ui_rect_t* out);
void _ui_get_screen_size(int* width, int* height);
int _ui_get_virtual_display();
int _ui_get_display_kind();
int _ui_get_look_and_feel();
void _ui_set_graphics_type(int type);
/// The language table's current language, announced when it changed (the
/// row of _ui_current_language, uikernel/platform_upcalls.h).
int _ui_scaling_current_language();
/// Traits of the current language, decided on first use (1 or 0): Hebrew;
/// fonts must name a character set (Hebrew and languages 4, 13-18, 20);
/// the default fonts serve it (not Hebrew; generic or multi-byte).
int _ui_lang_is_hebrew();
int _ui_lang_needs_charset();
int _ui_lang_default_fonts();
/// Forgets what scaling and monitors cached (tests).
void _ui_scaling_forget();
