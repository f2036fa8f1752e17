// The upcalls of the event loop, the toolkit's start and the message
// processing to the window layer of the platform back end (ui/platform),
// the Dialog class's stacks, the menus and the default-button and command
// layers, which are built above the kernel (see uikernel/upcalls.h). A
// row's neutral answer is what the loop may rely on while its owner is
// absent: no windows, no timers, no sounds, no scaling; the Dialog class's
// stacks are plain lists here. The rows that reach kernel functions default
// to those functions, so that a test can watch what reaches them.
// The kernel calls the rows through forwarders named uiw_<row>.
//
//   X(result, name, (parameters), (arguments), UI_NEUTRAL(f) or UI_DEFAULT(f))
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"
#include "uikernel/upcalls.h"

using ui_timer_fn = void (*)(void* data);

#define UI_WINDOW_UPCALL_LIST(X) \
  /* The back end's base: its open and close, the module instance, the \
     hidden application window and the thread that runs the toolkit \
     (waking it from any thread). */ \
  X(int, open, (int* argc, char** argv, const char* class_name), (argc, argv, class_name), \
    UI_NEUTRAL(uiw_neutral_open)) \
  X(int, close, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  X(HWND, get_app_window, (), (), UI_NEUTRAL(uiw_neutral_no_window)) \
  X(HINSTANCE, get_instance, (), (), UI_NEUTRAL(uiw_neutral_no_instance)) \
  X(void, set_instance, (HINSTANCE instance), (instance), UI_NEUTRAL(uiw_neutral_set_instance)) \
  X(void, set_main_thread_id, (DWORD id), (id), UI_NEUTRAL(uiw_neutral_thread_id)) \
  X(void, wake_main_thread, (), (), UI_NEUTRAL(uiw_neutral_nothing)) \
  /* The processing of a message the loop took: the fix-ups before \
     playback dispatches it, the full processing (without the back end: \
     dispatched as it is), the virtual child a held-back message goes to, \
     the host's loop when one is attached (1 when it ran), the usage \
     report's listener and the host's quit. */ \
  X(void, fix_message, (MSG* m), (m), UI_NEUTRAL(uiw_neutral_fix_message)) \
  X(void, process_message, (MSG* m, WNDPROC proc, LRESULT* result), (m, proc, result), \
    UI_NEUTRAL(uiw_neutral_process_message)) \
  X(void*, routed_child, (MSG* m), (m), UI_NEUTRAL(uiw_neutral_routed_child)) \
  X(int, run_host_loop, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  X(void, report_usage, (int kind), (kind), UI_NEUTRAL(uiw_neutral_report_usage)) \
  X(int, post_quit, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  /* Windows and their components. */ \
  X(DBHandle, comp_from_msg, (const MSG* m), (m), UI_NEUTRAL(uiw_neutral_comp_from_msg)) \
  X(int, window_can_activate, (HWND window, DBHandle* device), (window, device), \
    UI_NEUTRAL(uiw_neutral_can_activate)) \
  X(void*, vwin_translate_mouse_msg, (MSG* m), (m), UI_NEUTRAL(uiw_neutral_vwin_translate)) \
  X(void*, vwin_get_hot, (), (), UI_NEUTRAL(uiw_neutral_null)) \
  X(int, msg_check, (const MSG* m), (m), UI_NEUTRAL(uiw_neutral_msg_check)) \
  X(int, key_from_msg, (const MSG* m), (m), UI_NEUTRAL(uiw_neutral_key_from_msg)) \
  X(int, wheel_scroll_lines, (), (), UI_NEUTRAL(uiw_neutral_scroll_three)) \
  X(int, wheel_scroll_chars, (), (), UI_NEUTRAL(uiw_neutral_scroll_three)) \
  X(int, ime_get_composition, (HWND window, WCHAR* out, int room), (window, out, room), UI_NEUTRAL(uiw_neutral_ime)) \
  X(void, comp_set_display_bits, (DBHandle component, int bits), (component, bits), \
    UI_NEUTRAL(uiw_neutral_display_bits)) \
  X(void, do_beep, (int kind), (kind), UI_NEUTRAL(uiw_neutral_beep)) \
  X(void*, comp_window, (DBHandle component), (component), UI_NEUTRAL(uiw_neutral_comp_window)) \
  X(int, window_reparent, (void* window, void* parent_window), (window, parent_window), \
    UI_NEUTRAL(uiw_neutral_reparent)) \
  X(int, color_apply_changes, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  X(void, restore_cursor, (), (), UI_NEUTRAL(uiw_neutral_nothing)) \
  X(int, is_replaying, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  /* The display: a size scaled by the display scaling (unscaled without \
     the back end), the desktop's submenu delay (0 when none is \
     configured), the start's installing of the back end's beep, and \
     thread timers (none without the back end). */ \
  X(int, display_scale, (int pixels), (pixels), UI_NEUTRAL(uiw_neutral_scale)) \
  X(int, menu_show_delay, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  X(void, set_default_beep, (), (), UI_NEUTRAL(uiw_neutral_nothing)) \
  X(UINT_PTR, timer_add, (UINT ms, ui_timer_fn function, void* data), (ms, function, data), \
    UI_NEUTRAL(uiw_neutral_timer_add)) \
  X(void, timer_remove, (UINT_PTR id), (id), UI_NEUTRAL(uiw_neutral_timer_remove)) \
  /* Focus and menus. */ \
  X(DBHandle, focus_get, (), (), UI_NEUTRAL(uiw_neutral_no_component)) \
  X(DBHandle, focus_allowed, (), (), UI_NEUTRAL(uiw_neutral_no_component)) \
  /* The component whose focus change waits, left in place; forgetting it \
     when it belongs to the component's device; making the component's \
     owner its device's focus without moving the window focus. */ \
  X(DBHandle, focus_deferred, (), (), UI_NEUTRAL(uiw_neutral_no_component)) \
  X(void, focus_drop_deferred, (DBHandle component), (component), UI_NEUTRAL(uiw_neutral_drop_deferred)) \
  X(int, focus_note, (DBHandle component), (component), UI_DEFAULT(uiw_default_focus_note)) \
  X(DBHandle, top_active_menu, (), (), UI_NEUTRAL(uiw_neutral_no_component)) \
  X(int, use_capture, (), (), UI_NEUTRAL(uiw_neutral_one)) \
  X(int, dismiss_active_menus, (DBHandle menu), (menu), UI_DEFAULT(_ui_krn_dismiss_active_menus)) \
  /* Answers about components: the key table's accelerator search (the \
     resource layer's; none without it), then the kernel's own. */ \
  X(int, accelerator, (DBHandle component, int key), (component, key), UI_NEUTRAL(uiw_neutral_accelerator)) \
  X(int, has_accelerator, (DBHandle component, int key), (component, key), UI_NEUTRAL(uiw_neutral_has_accelerator)) \
  /* The accelerator search with its handler (1 and out when one exists). */ \
  X(int, find_accelerator, (DBHandle component, int key, DBHandle* out), (component, key, out), \
    UI_NEUTRAL(uiw_neutral_mnemonic)) \
  /* Key dispatch: the key table's mnemonic press from a component (1 when \
     the handler ran; out the component reached) and its search (1 when a \
     handler exists; out its component); none without the resource layer. */ \
  X(int, mnemonic, (DBHandle component, int key, DBHandle* out), (component, key, out), \
    UI_NEUTRAL(uiw_neutral_mnemonic)) \
  X(int, find_mnemonic, (DBHandle component, int key, DBHandle* out), (component, key, out), \
    UI_NEUTRAL(uiw_neutral_mnemonic)) \
  X(int, mousewheel, (DBHandle component, int x, int y, int key, int amount), (component, x, y, key, amount), \
    UI_DEFAULT(uiw_default_mousewheel)) \
  X(int, allow_event, (DBHandle component, const MSG* m), (component, m), UI_DEFAULT(uiw_default_allow_event)) \
  X(int, accepts_first_click, (DBHandle component), (component), UI_DEFAULT(uiw_default_first_click)) \
  X(int, is_text_area, (DBHandle component), (component), UI_DEFAULT(uiw_default_is_text_area)) \
  /* The command layer's palette update of the interface (nothing to \
     update without it). */ \
  X(int, palette_update, (), (), UI_NEUTRAL(uiw_neutral_zero)) \
  X(int, process_button2, (DBHandle component), (component), UI_DEFAULT(_ui_krn_process_button2)) \
  X(int, process_button3, (DBHandle component, DBHandle target), (component, target), \
    UI_DEFAULT(_ui_krn_process_button3)) \
  X(int, class_do_operation, (DBHandle component, int operation), (component, operation), \
    UI_DEFAULT(uiw_default_do_operation)) \
  /* The Dialog class's blocking stack and modeless list. */ \
  X(int, dialog_on_blocking_stack, (DBHandle dialog), (dialog), UI_NEUTRAL(uiw_stack_contains)) \
  X(DBHandle, dialog_blocking_top, (), (), UI_NEUTRAL(uiw_stack_top)) \
  X(int, dialog_push_blocking, (DBHandle dialog), (dialog), UI_NEUTRAL(uiw_stack_push)) \
  X(int, dialog_remove_blocking, (DBHandle dialog), (dialog), UI_NEUTRAL(uiw_stack_remove)) \
  X(int, dialog_modeless_add, (DBHandle dialog), (dialog), UI_NEUTRAL(uiw_modeless_add)) \
  X(int, dialog_modeless_remove, (DBHandle dialog), (dialog), UI_NEUTRAL(uiw_modeless_remove)) \
  X(DBHandle, dialog_activation_target, (DBHandle dialog), (dialog), UI_NEUTRAL(uiw_neutral_activation_target))

/// The owners' rows as the loop reaches them.
struct ui_window_upcalls {
  UI_WINDOW_UPCALL_LIST(UI_UPCALL_SLOT)
};
UI_UPCALL_FUNCTIONS(ui_window_upcalls)

#define UI_WINDOW_UPCALL_DECL(result, name, params, args, fallback) result uiw_##name params;
UI_WINDOW_UPCALL_LIST(UI_WINDOW_UPCALL_DECL)
#undef UI_WINDOW_UPCALL_DECL

/// The neutral blocking stack and modeless list, emptied (toolkit end and
/// tests); the managed dialogs in order, bottom first.
void uiw_dialog_stacks_reset();
int uiw_blocking_count();
int uiw_modeless_count();
int uiw_modeless_contains(DBHandle dialog);
