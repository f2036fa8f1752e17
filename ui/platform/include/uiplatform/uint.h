// The toolkit's Windows back end on the platform's window manager: the
// hidden application window and its message handlers, unique class names
// and atoms, the toolkit's windows, the optional functions, the processing
// of every window message, the host-loop mode, and the pointer hover
// tracking. The event step with its message wait, held-back message and
// input sources is the kernel's (uikernel/event_loop.h). Toolkit thread
// only, but for _uint_wake_main_thread.
#pragma once

#include "plat/gdi.h"
#include "plat/window.h"
#include "uikernel/db.h"

// ---- Base: instance, application window, classes and atoms -----------------

int _uint_open(int* argc, char** argv, const char* class_name);
int _uint_close();
/// Posts WM_APP to the toolkit's main thread (any thread).
void _uint_wake_main_thread();
/// The thread that runs the toolkit (the one that opened it).
DWORD _uint_main_thread_id();
void _uint_set_main_thread_id(DWORD id);
int _uint_create_app_window();
void _uint_destroy_app_window();
HWND _uint_get_app_window();
/// Calls to the application window with message go to proc; 0, -1 when out
/// of memory.
int _uint_add_app_message_handler(UINT message, WNDPROC proc);
HINSTANCE _uint_get_instance();
void _uint_set_instance(HINSTANCE instance);
/// Takes the instance from the accessor when none is set.
void _uint_request_instance(HINSTANCE (*accessor)());
/// Registers the class, with ":1", ":2" ... after a name the instance holds
/// already; the class atom, 0 on failure.
ATOM _uint_register_class(const WNDCLASSW* window_class);
/// Adds an atom (":N" as for classes) kept until close; 0 on failure.
ATOM _uint_add_atom(const WCHAR* name);
/// The atom in *slot while it still names name (closing deletes the atoms
/// and a later add may take the number); else a new one from
/// _uint_add_atom, stored in *slot.
ATOM _uint_kept_atom(ATOM* slot, const WCHAR* name);
/// The Windows version as major + minor / 10 (minor / 100 before version 5),
/// computed once with a line that names the system.
double _uint_get_os_version();
/// The toolkit's windows: those of its registered class atoms or window
/// procedures (a subclassed window's saved procedure counts); each is
/// added once (an atom of 0 is not added).
void _uint_register_class_atom(ATOM atom);
void _uint_register_wnd_proc(WNDPROC proc, ATOM atom = 0);
int _uint_is_toolkit_window(HWND window);
/// Sends a message to a window of the toolkit's module and thread by a
/// direct call of its procedure; other windows are ignored (0).
LRESULT _uint_send_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Device-context cache ---------------------------------------------------
// Memory DCs compatible with the screen, kept for reuse unless the
// UI_DC_CACHING option begins with F (decided once).

/// 1 when memory DCs are cached.
int _uint_dc_caching_on();
/// A memory DC compatible with dc: a free cached one, else a new one.
HDC _uint_create_compatible_dc(HDC dc);
/// Gives a cached DC back (its first bitmap selected again; 1) or deletes
/// any other (DeleteDC's result).
int _uint_delete_dc(HDC dc);

// The optional functions of the system libraries: missing here, so each
// answers 0.
BOOL _uint_change_window_message_filter_ex(HWND window, UINT message, DWORD action, void* status);
BOOL _uint_close_gesture_info_handle(void* info);
BOOL _uint_get_gesture_info(void* handle, void* info);
BOOL _uint_is_hung_app_window(HWND window);
BOOL _uint_is_wow64_process(HANDLE process, BOOL* wow64);
BOOL _uint_set_gesture_config(HWND window, DWORD reserved, UINT count, void* config, UINT size);
BOOL _uint_set_process_dpi_aware();

// ---- Message processing -----------------------------------------------------

/// Hover notifications and the key redirect notice.
constexpr UINT UINT_POINTER_ENTER = 29696;
constexpr UINT UINT_POINTER_LEAVE = 29697;
constexpr UINT UINT_KEY_REDIRECT = 29699;
/// The key code of a lone Alt.
constexpr int UINT_LONE_ALT_KEY = 0x7FF0000;

void _uint_fix_message(MSG* m);
void _uint_report_input_usage(const MSG* m);
int _uint_accept_mouse_move(const MSG* m);
void _uint_modifier_mouse_move(const MSG* m);
void _uint_app_command_accelerator(MSG* m);
void _uint_raise_arm_disarm(const MSG* m);
HWND _uint_toolkit_ancestor(HWND window);
WNDPROC _uint_get_window_proc(HWND window);
void _uint_set_window_proc(HWND window, WNDPROC proc);
/// The usage report's listener (event kind of each input message); none by
/// default.
void _uint_set_usage_reporter(void (*reporter)(int kind));
/// Hands one event kind to the reporter (1 READY: the loop waits for input).
void _uint_report_usage(int kind);
/// Forgets the Alt state and the composition character (toolkit end, tests).
void _uint_messages_reset();

int _uint_attach_host_loop(int (*loop)(), UINT quit_message, char** command_line);
int _uint_post_quit();
void _uint_detach_host_loop();
LRESULT _uint_cbt_hook_proc(int code, WPARAM wparam, LPARAM lparam);
LRESULT _uint_host_wnd_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
ATOM _uint_hook_property_atom();

// ---- Toolkit windows, capture and the input method ------------------------

/// The component stored in the nearest toolkit window at or above the
/// window; DB_HANDLE_ERROR when none.
DBHandle _ui_comp_from_window(HWND window);
DBHandle _ui_comp_from_mouse_msg(const MSG* m);
/// The component under a screen point: the deepest visible toolkit window
/// of this thread there (virtual children included), when its dialog takes
/// input or may override a block; DB_HANDLE_ERROR otherwise.
DBHandle _ui_comp_at_screen_point(int x, int y);

/// 1 when the window or an ancestor is a toolkit window of this thread
/// (not vetoed), with the device of the component stored there.
int _uint_window_can_activate(HWND window, DBHandle* device);
/// The capture or focus window when it is this program's, else null.
HWND _uint_capture_window();
HWND _uint_focus_window();
int _uint_has_capture(HWND window);
int _uint_has_focus(HWND window);
/// Real capture (UI_NO_CAPTURE off), none while a tutorial trail plays.
int _ui_use_capture();
/// Stores the switch; the one before.
int _ui_set_capture_mode(int value);
/// Take and release capture (real capture only when on), then the global
/// actions 51 and 52.
HWND _uint_set_capture(HWND window);
BOOL _uint_release_capture();
/// Focuses the window when its top-level window is active; the focus.
HWND _uint_set_focus_if_active(HWND window);
/// Hands a mouse message on to the capture window or the window under the
/// point; 0.
int _uint_forward_mouse_msg(HWND source, UINT message, WPARAM wparam, LPARAM lparam);
/// SetWindowPos without a move or size of a child window to where it is.
BOOL _uint_set_window_pos(HWND window, HWND after, int x, int y, int width, int height, UINT flags);
/// A region equal to the window's current one is deleted and the current
/// kind answered; else SetWindowRgn.
int _uint_set_window_region(HWND window, HRGN region, BOOL redraw);
int _uint_get_window_region(HWND window, HRGN region);
/// AnimateWindow for a plain top-level window; ShowWindow otherwise.
BOOL _uint_animate_window(HWND window, DWORD ms, DWORD flags);
/// Redraws (now) or invalidates the screen rectangle in the visible
/// toolkit windows of this thread from the window down.
void _uint_redraw_tree(HWND window, const RECT* screen, int now);
/// Tells accessibility tools the window took the focus.
void _uint_notify_focus_event(HWND window);
int _uint_wheel_scroll_lines();
int _uint_wheel_scroll_chars();
/// Whether the current language is a multibyte or generic one and not
/// Hebrew: its text may come composed by an input method (decided once).
int _ui_lang_uses_ime();
/// The input method's composition: 0, or -1 without a context.
int _uint_ime_get_composition(HWND window, WCHAR* buffer, int length);
int _uint_ime_set_font(HWND window, const LOGFONTW* font);
int _uint_ime_set_position(HWND window, int x, int y, const RECT* area);

// ---- Hover ------------------------------------------------------------------

void _uint_track_hover(MSG* m);
void _uint_hover_reset(HWND window);
HWND _uint_get_hover_window();
int _uint_is_hover_window(HWND window);
/// Forgets the hover state (toolkit end, a popup come up under the
/// pointer, tests).
void _uint_hover_forget();
/// Posts a pointer move at the pointer's position, with the keys and
/// buttons held now, to the window that holds the capture or lies under it.
void _uint_post_pointer_move();

/// Sees each mouse and key message of the thread (its window, message,
/// wParam, screen point and time) before it is processed; 1 lets it
/// through.
using uint_mouse_filter_t = int (*)(HWND window, UINT message, WPARAM wparam, POINT screen, DWORD time);
/// Installs the filter (null removes it); the one before.
uint_mouse_filter_t _uint_set_mouse_filter(uint_mouse_filter_t filter);
/// The filter's answer for the message (1 without a filter).
int _uint_call_mouse_filter(const MSG* m);
