// The kernel's upcalls to the platform back end, the basic components and
// the public layer, which are built on top of it (see uikernel/upcalls.h).
// The kernel calls the rows through forwarders that carry the owners'
// function names.
#pragma once

#include "uikernel/db.h"
#include "uikernel/upcalls.h"

/// Platform back end.
#define UI_PLATFORM_UPCALL_LIST(X) \
  X(const char*, _ui_getenv_hidden, (const char* name), (name), UI_DEFAULT(ui_default_getenv_hidden)) \
  X(int, _ui_key_is_command, (int key), (key), UI_NEUTRAL(ui_neutral_key_is_command)) \
  X(const char16_t*, _ui_accelerator_text, (int key), (key), UI_NEUTRAL(ui_neutral_accelerator_text)) \
  X(int, _ui_current_language, (), (), UI_NEUTRAL(ui_neutral_current_language)) \
  X(unsigned, _ui_font_charset_for_language, (int language), (language), \
    UI_NEUTRAL(ui_neutral_font_charset_for_language)) \
  X(int, _ui_get_help_setting, (int setting), (setting), UI_NEUTRAL(ui_neutral_get_help_setting)) \
  X(const char16_t*, _ui_msg_text, (int id, int flag), (id, flag), UI_DEFAULT(ui_default_msg_text)) \
  X(void, _ui_show_debug_image, (DBHandle component), (component), UI_NEUTRAL(ui_neutral_show_debug_image)) \
  X(int, _ui_dlg_width_group_size, (DBHandle device, int group, int width), (device, group, width), \
    UI_NEUTRAL(ui_neutral_group_size)) \
  X(int, _ui_dlg_height_group_size, (DBHandle device, int group, int height), (device, group, height), \
    UI_NEUTRAL(ui_neutral_group_size)) \
  X(int, _ui_dlg_modal_override, (DBHandle device), (device), UI_NEUTRAL(ui_neutral_modal_override)) \
  X(int, _ui_dlg_can_get_user_input, (DBHandle device), (device), UI_NEUTRAL(ui_neutral_can_get_user_input)) \
  X(const char*, _ui_function_name, (const void* function), (function), UI_DEFAULT(ui_default_function_name)) \
  X(DBHandle, _ui_comp_focus_child, (DBHandle device), (device), UI_NEUTRAL(ui_neutral_focus_child)) \
  X(DBHandle, _ui_focus_take_deferred, (), (), UI_NEUTRAL(ui_neutral_focus_take_deferred)) \
  X(DBHandle, _ui_focus_take_previous, (), (), UI_NEUTRAL(ui_neutral_focus_take_deferred)) \
  X(void, _ui_focus_apply_deferred, (), (), UI_NEUTRAL(ui_neutral_focus_apply_deferred)) \
  X(void, _ui_flush_pending, (), (), UI_NEUTRAL(ui_neutral_flush_pending)) \
  X(void, _ui_focus_update, (DBHandle component), (component), UI_NEUTRAL(ui_neutral_focus_update)) \
  X(int, _ui_comp_accepts_input, (DBHandle component), (component), UI_NEUTRAL(ui_neutral_accepts_input)) \
  X(int, _ui_call_key_hook, (int key), (key), UI_NEUTRAL(ui_neutral_key_hook)) \
  X(DBHandle, _ui_next_device, (DBHandle device), (device), UI_NEUTRAL(ui_neutral_next_device)) \
  X(DBHandle, _ui_focus_allowed, (), (), UI_NEUTRAL(ui_neutral_focus_take_deferred)) \
  X(int, _ui_call_pre_CB_func, (DBHandle component, DBHandle device, int action, const char* text, int* flags), \
    (component, device, action, text, flags), UI_DEFAULT(ui_default_call_pre_cb)) \
  X(int, _ui_call_post_CB_func, \
    (DBHandle component, DBHandle device, int action, const char* text, int result, int flags), \
    (component, device, action, text, result, flags), UI_DEFAULT(_ui_post_CB_func))

/// The platform back end's rows as the kernel reaches them.
struct ui_platform_upcalls {
  UI_PLATFORM_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_platform_upcalls)

// The forwarders: _ui_getenv_hidden (option name) gives the option's value,
// or null when it is not set; default: the process environment (btk_getenv).
// _ui_key_is_command (key word): 1 for a command key; neutral: 1 when the
// key code byte (bits 16 to 23) is not 0.
// _ui_accelerator_text (key word): the key's display text; neutral: "".
// _ui_current_language (): the language id; neutral: 0.
// _ui_font_charset_for_language (language): the character-set code in the
// top byte of a font style word; neutral: 0xFC000000 (none).
// _ui_get_help_setting (setting number): a global help or display setting;
// neutral: 0 (not set).
// _ui_msg_text (message id, flag): the text of a catalogue message, null
// when there is none; the back end's gives none for id 0 and the formatted
// message for a non-zero flag (untranslated); default: the core services'
// catalogues (translated).
// _ui_show_debug_image (component): shows a component whose image changed
// while images are debugged; neutral: nothing to show.
// _ui_dlg_width_group_size, _ui_dlg_height_group_size (device, group, size):
// the device's largest size recorded for the size group after recording
// size (0 only asks); neutral: no groups are kept, 0.
// _ui_dlg_modal_override (device): non-zero when callbacks of the device may
// run while another of its callbacks runs; neutral: 0.
// _ui_dlg_can_get_user_input (device): 0 when the device takes input, bit
// value 2 when it is blocked; neutral: 0.
// _ui_function_name (code address): the function's name for trace lines,
// null when unknown; the back end's comes from the core services' symbol
// lookup; default: the dynamic symbol that starts exactly there.
// _ui_comp_focus_child (device): the component recorded as the device's
// focus; _ui_focus_take_deferred (): the component of a focus change put
// off, else the focus component, left in place; _ui_focus_take_previous ():
// the component the focus last left for another owner's, forgotten by the
// call; neutral for the three: DB_HANDLE_ERROR.
// _ui_focus_apply_deferred (): carries out a focus change put off; neutral:
// none is ever put off.
// _ui_flush_pending (): performs pending redraws and other deferred window
// work; neutral: there is none.
// _ui_focus_update (component): moves the window focus to the component;
// neutral: there are no windows to move it between.
// _ui_comp_accepts_input (component): 1 when the component's dialog takes
// user input now; neutral: 1 for any component, 0 for DB_HANDLE_ERROR.
// _ui_call_key_hook (key word): non-zero when the host took the key;
// neutral: the host has no hook, 0.
// _ui_next_device (device, 0 to start): the host's device after the given
// one; _ui_focus_allowed (): the device that may take the focus; neutral
// for both: DB_HANDLE_ERROR (no host, no such device).
// Callback hook points: _ui_call_pre_CB_func (component, device, action,
// text, out flags) and _ui_call_post_CB_func (component, device, action,
// text, result, flags): the steps the kernel runs around an action's
// callbacks, which an embedding application may replace; default: the
// out flags set to 0, then the kernel's _ui_pre_CB_func or _ui_post_CB_func.
#define UI_PLATFORM_UPCALL_DECL(result, name, params, args, fallback) result name params;
UI_PLATFORM_UPCALL_LIST(UI_PLATFORM_UPCALL_DECL)
#undef UI_PLATFORM_UPCALL_DECL
