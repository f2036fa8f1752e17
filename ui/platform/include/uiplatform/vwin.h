// Virtual child windows: simple child windows (buttons, labels, fields)
// that are records kept by their parent window (the host) instead of
// windows of the window manager. Each operation stands for one window call;
// with virtual windows off (option UI_VIRTUAL_WINDOWS beginning with "f")
// it is exactly that call. With them on, a child handle is the address of
// its record and only live records are accepted: any other handle is
// answered as a bad window is (null, 0 or FALSE). The host's own window
// procedure hands every message first to _uint_vwin_parent_proc, which
// paints, erases and routes input, focus, capture and crossing to the
// children by calling their procedures. Toolkit thread only.
#pragma once

#include <vector>

#include "plat/gdi.h"
#include "plat/window.h"

/// The toolkit's private pointer messages: entered, left (detail in the
/// high word of wParam) and keyboard input routed like keys.
constexpr UINT UINT_VWIN_ENTER = 0x7400;
constexpr UINT UINT_VWIN_LEAVE = 0x7401;
constexpr UINT UINT_VWIN_KEY = 0x7402;
/// Crossing details; the two "virtual" ones carry this bit of wParam.
constexpr int UINT_DETAIL_ANCESTOR = 1;
constexpr int UINT_DETAIL_VIRTUAL = 2;
constexpr int UINT_DETAIL_INFERIOR = 4;
constexpr int UINT_DETAIL_NONLINEAR = 8;
constexpr int UINT_DETAIL_NONLINEAR_VIRTUAL = 10;
constexpr WPARAM UINT_CROSSING_VIRTUAL_BIT = 0x20000;

struct ui_vwin_prop {
  LPCWSTR name;  // an atom or a text address, compared as a value
  HANDLE value;
};

struct ui_vwin_t {
  int index;        // position in the host's list
  RECT rect;        // host client coordinates
  int shown;        // visible, non-empty and inside the host's client area
  int dirty;        // to be painted whole
  ATOM class_atom;
  WNDCLASSW wc;
  DWORD style;
  WNDPROC proc;
  HINSTANCE instance;
  HWND host;
  LONG_PTR id;
  LONG_PTR user_data;
  std::vector<ui_vwin_prop> props;
};

struct ui_vwin_list_t {
  std::vector<ui_vwin_t*> children;  // creation order: the first hit wins
  ui_vwin_t* focus;
  ui_vwin_t* capture;
  ui_vwin_t* hot;
  int recompute;  // the host's client size changed
};

/// Whether simple windows are virtual; read once, logged once.
int _uint_use_virtual_windows();
/// Reads the option again at the next use (tests: no child may be alive).
void _uint_vwin_forget_switch();
/// The host's list: only with the switch on and for a window of the
/// toolkit's instance that has children.
ui_vwin_list_t* _uint_vwin_child_data(HWND window);
/// The record of a live virtual child, else null.
ui_vwin_t* _uint_vwin_record(HWND child);

HWND _uint_vwin_create_window(LPCWSTR class_name, LPCWSTR title, DWORD style, int x, int y, int width,
                              int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter);
BOOL _uint_vwin_destroy_window(HWND child);
LRESULT _uint_vwin_default_proc(HWND child, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT _uint_vwin_call_proc(HWND child, UINT message, WPARAM wparam, LPARAM lparam);
LRESULT _uint_vwin_send_message(HWND child, UINT message, WPARAM wparam, LPARAM lparam);
BOOL _uint_vwin_post_message(HWND child, UINT message, WPARAM wparam, LPARAM lparam);
BOOL _uint_vwin_peek_message(MSG* m, HWND child, UINT first, UINT last, UINT remove);
void _uint_vwin_init_msg(MSG* m, HWND child, UINT message, WPARAM wparam, LPARAM lparam);
BOOL _uint_vwin_enable_window(HWND child, BOOL enable);
BOOL _uint_vwin_is_enabled(HWND child);
BOOL _uint_vwin_is_visible(HWND child);
BOOL _uint_vwin_show_window(HWND child, int show);
BOOL _uint_vwin_set_window_pos(HWND child, HWND insert_after, int x, int y, int width, int height, UINT flags);
HWND _uint_vwin_set_parent(HWND child, HWND host);
HWND _uint_vwin_get_parent(HWND child);
HWND _uint_vwin_get_window(HWND window, UINT command);
LONG_PTR _uint_vwin_get_window_long(HWND child, int index);
LONG_PTR _uint_vwin_set_window_long(HWND child, int index, LONG_PTR value);
LONG_PTR _uint_vwin_get_style(HWND child, int index);
WORD _uint_vwin_get_class_word(HWND child, int index);
HANDLE _uint_vwin_get_prop(HWND child, LPCWSTR name);
BOOL _uint_vwin_set_prop(HWND child, LPCWSTR name, HANDLE value);
BOOL _uint_vwin_get_client_rect(HWND child, RECT* rect);
/// The child's rectangle in its host's client coordinates.
BOOL _uint_vwin_get_rect(HWND child, RECT* rect);
BOOL _uint_vwin_get_window_rect(HWND child, RECT* rect);
BOOL _uint_vwin_client_to_screen(HWND child, POINT* point);
BOOL _uint_vwin_screen_to_client(HWND child, POINT* point);
HWND _uint_vwin_child_from_point(HWND window, int x, int y, UINT flags);
BOOL _uint_vwin_invalidate_rect(HWND child, const RECT* rect, BOOL erase);
BOOL _uint_vwin_validate_rect(HWND child, const RECT* rect);
BOOL _uint_vwin_redraw_window(HWND child, const RECT* rect, HRGN region, UINT flags);
BOOL _uint_vwin_update_window(HWND child);
BOOL _uint_vwin_scroll_window(HWND window, int dx, int dy, const RECT* rect, const RECT* clip);
HDC _uint_vwin_begin_paint(HWND child, PAINTSTRUCT* paint);
BOOL _uint_vwin_end_paint(HWND child, const PAINTSTRUCT* paint);
/// WM_PAINT of a window that draws in its WM_PRINTCLIENT: that message with
/// the paint's DC, between the begin and end of the paint. Answers 0.
LRESULT _uint_vwin_paint_by_print(HWND child);
HDC _uint_vwin_get_dc(HWND child);
int _uint_vwin_release_dc(HWND child, HDC dc);
HDC _uint_vwin_get_dc_ex(HWND child, HRGN region, DWORD flags);
int _uint_vwin_select_clip_rgn(HWND child, HDC dc, HRGN region, int mode);
int _uint_vwin_exclude_children(HWND window, HDC dc, HRGN region, int mode);
HDC _uint_vwin_get_host_dc(HWND window);
HWND _uint_vwin_get_capture();
HWND _uint_vwin_get_focus();
HWND _uint_vwin_get_hot();
BOOL _uint_vwin_has_capture(HWND child);
BOOL _uint_vwin_has_focus(HWND child);
BOOL _uint_vwin_is_hot(HWND child);
HWND _uint_vwin_set_capture(HWND child);
BOOL _uint_vwin_release_capture();
HWND _uint_vwin_set_focus(HWND child);
HWND _uint_vwin_set_focus_default(HWND window);
void _uint_vwin_notify_focus(HWND child);
void _uint_vwin_ime_associate(HWND child, BOOL on);
/// The input method's composition font and place, on the host (the point
/// and area moved into its coordinates); 0 or -1.
int _uint_vwin_ime_set_font(HWND child, const LOGFONTW* font);
int _uint_vwin_ime_set_position(HWND child, int x, int y, const RECT* area);

/// The virtual child a host's message is for; the message's window when
/// none (and with the switch off).
HWND _uint_vwin_translate_mouse_msg(const MSG* m);
/// The host's filter: 1 when it handled the message (answer in *result), 0
/// when the host's procedure goes on.
int _uint_vwin_parent_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);
/// Marks the virtual children under a real window that was shown, moved or
/// resized (client rectangle of window) for a whole repaint.
void _uint_vwin_mark_overlapped(HWND window, const RECT* client);
