// The event loop's and the message processing's doors to the window layer
// of the platform back end, the Dialog class's stacks, the menus and the
// default-button layer, which are built above this library. Each entry
// starts with the answer the loop may rely on while its owner is absent; an
// owner installs its functions at its start-up, tests install recording
// fakes. The entries that reach kernel functions of this library start with
// those functions, so that a test can watch what reaches them.
//
//   X(result, name, (parameters), (arguments), neutral function)
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"

using ui_timer_fn = void (*)(void* data);

#define UI_WINLAYER_SEAM_LIST(X) \
  /* Windows and their components. */ \
  X(DBHandle, comp_from_msg, (const MSG* m), (m), uiw_neutral_comp_from_msg) \
  X(int, window_can_activate, (HWND window, DBHandle* device), (window, device), uiw_neutral_can_activate) \
  X(void*, vwin_translate_mouse_msg, (MSG* m), (m), uiw_neutral_vwin_translate) \
  X(void*, vwin_get_hot, (), (), uiw_neutral_null) \
  X(int, msg_check, (const MSG* m), (m), uiw_neutral_msg_check) \
  X(int, key_from_msg, (const MSG* m), (m), uiw_neutral_key_from_msg) \
  X(int, wheel_scroll_lines, (), (), uiw_neutral_scroll_three) \
  X(int, wheel_scroll_chars, (), (), uiw_neutral_scroll_three) \
  X(int, ime_get_composition, (HWND window, WCHAR* out, int room), (window, out, room), uiw_neutral_ime) \
  X(void, comp_set_display_bits, (DBHandle component, int bits), (component, bits), uiw_neutral_display_bits) \
  X(void, do_beep, (int kind), (kind), uiw_neutral_beep) \
  X(void*, comp_window, (DBHandle component), (component), uiw_neutral_comp_window) \
  X(int, window_reparent, (void* window, void* parent_window), (window, parent_window), uiw_neutral_reparent) \
  X(int, create_instance, (DBHandle component), (component), uiw_neutral_create_instance) \
  X(int, color_apply_changes, (), (), uiw_neutral_zero) \
  X(void, restore_cursor, (), (), uiw_neutral_nothing) \
  X(int, is_replaying, (), (), uiw_neutral_zero) \
  /* The display: a size scaled by the display scaling, the desktop's \
     submenu delay (0 when none is configured), and the start's \
     installing of the back end's beep. */ \
  X(int, display_scale, (int pixels), (pixels), uiw_screen_scale) \
  X(int, menu_show_delay, (), (), uiw_desktop_menu_show_delay) \
  X(void, set_default_beep, (), (), uiw_install_message_beep) \
  X(UINT_PTR, timer_add, (UINT ms, ui_timer_fn function, void* data), (ms, function, data), uiw_thread_timer_add) \
  X(void, timer_remove, (UINT_PTR id), (id), uiw_thread_timer_remove) \
  /* Focus and menus. */ \
  X(DBHandle, focus_get, (), (), uiw_neutral_no_component) \
  X(DBHandle, focus_allowed, (), (), uiw_neutral_no_component) \
  /* The component whose focus change waits, left in place; forgetting it \
     when it belongs to the component's device; making the component's \
     owner its device's focus without moving the window focus. */ \
  X(DBHandle, focus_deferred, (), (), uiw_neutral_no_component) \
  X(void, focus_drop_deferred, (DBHandle component), (component), uiw_neutral_drop_deferred) \
  X(int, focus_note, (DBHandle component), (component), uiw_kernel_focus_note) \
  X(DBHandle, top_active_menu, (), (), uiw_neutral_no_component) \
  X(int, use_capture, (), (), uiw_neutral_one) \
  X(int, dismiss_active_menus, (DBHandle menu), (menu), uiw_kernel_dismiss) \
  /* Kernel answers about components. */ \
  X(int, accelerator, (DBHandle component, int key), (component, key), uiw_kernel_accelerator) \
  X(int, has_accelerator, (DBHandle component, int key), (component, key), uiw_neutral_has_accelerator) \
  X(int, mousewheel, (DBHandle component, int x, int y, int key, int amount), (component, x, y, key, amount), \
    uiw_kernel_mousewheel) \
  X(int, allow_event, (DBHandle component, const MSG* m), (component, m), uiw_kernel_allow_event) \
  X(int, accepts_first_click, (DBHandle component), (component), uiw_kernel_first_click) \
  X(int, is_text_area, (DBHandle component), (component), uiw_kernel_is_text_area) \
  X(int, palette_update, (), (), uiw_kernel_palette_update) \
  X(int, process_button2, (DBHandle component), (component), uiw_kernel_button2) \
  X(int, process_button3, (DBHandle component, DBHandle target), (component, target), uiw_kernel_button3) \
  X(int, class_do_operation, (DBHandle component, int operation), (component, operation), \
    uiw_kernel_do_operation) \
  /* The Dialog class's blocking stack and modeless list. */ \
  X(int, dialog_on_blocking_stack, (DBHandle dialog), (dialog), uiw_stack_contains) \
  X(DBHandle, dialog_blocking_top, (), (), uiw_stack_top) \
  X(int, dialog_push_blocking, (DBHandle dialog), (dialog), uiw_stack_push) \
  X(int, dialog_remove_blocking, (DBHandle dialog), (dialog), uiw_stack_remove) \
  X(int, dialog_modeless_add, (DBHandle dialog), (dialog), uiw_modeless_add) \
  X(int, dialog_modeless_remove, (DBHandle dialog), (dialog), uiw_modeless_remove) \
  X(DBHandle, dialog_activation_target, (DBHandle dialog), (dialog), uiw_neutral_activation_target)

/// The owners' entries as the loop reaches them.
struct ui_winlayer_seams {
#define UI_WINLAYER_SLOT(result, name, params, args, neutral) result(*name) params;
  UI_WINLAYER_SEAM_LIST(UI_WINLAYER_SLOT)
#undef UI_WINLAYER_SLOT
};

#define UI_WINLAYER_DECL(result, name, params, args, neutral) result uiw_##name params;
UI_WINLAYER_SEAM_LIST(UI_WINLAYER_DECL)
#undef UI_WINLAYER_DECL

/// Puts the non-null entries of table in place and the neutral function
/// where table has null; returns the table that was in place before.
ui_winlayer_seams ui_winlayer_seams_install(const ui_winlayer_seams& table);

/// The neutral blocking stack and modeless list, emptied (toolkit end and
/// tests); the managed dialogs in order, bottom first.
void uiw_dialog_stacks_reset();
int uiw_blocking_count();
int uiw_modeless_count();
int uiw_modeless_contains(DBHandle dialog);
