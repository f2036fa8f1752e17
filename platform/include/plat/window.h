// Windows and their messages: the first part of the window manager.
//
// Window classes, windows that are never shown (message-only windows and
// top-level windows without WS_VISIBLE), one message queue per thread, and
// posting, peeking and dispatching messages. A window belongs to the thread
// that created it: its procedure runs on that thread only, and that thread's
// queue holds the messages posted to it from any thread.
//
// An HWND is a small tagged integer ((slot + 1) * 4 + 2, below 0x10000), so
// it never equals a kernel handle (multiples of 4) or a heap address.
//
// Not here yet: drawing, sizes and positions (they are accepted and kept by
// nobody), child windows, input, timers, SendMessageW and GetMessageW.
#pragma once

#include "plat/types.h"

struct HWND__;
using HWND = HWND__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;
using ATOM = WORD;

using WNDPROC = LRESULT (*)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

struct POINT {
  LONG x;
  LONG y;
};

struct MSG {
  HWND hwnd;  // null for a thread message
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // GetTickCount when posted
  POINT pt;    // always 0, 0: there is no pointer yet
};
using LPMSG = MSG*;

struct WNDCLASSEXW {
  UINT cbSize;  // sizeof(WNDCLASSEXW)
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
  HICON hIconSm;
};

/// What WM_NCCREATE and WM_CREATE carry in lParam.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// PeekMessageW.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Class styles; kept, with no effect yet.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;

// Window styles; kept, with no effect yet (nothing is ever shown).
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_VISIBLE = 0x10000000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr int COLOR_WINDOW = 5;

/// The parent that makes a message-only window.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t{-3});

/// A registered class's atom (0xC000 and up). The class name is compared
/// without case (ASCII letters); cbSize must be sizeof(WNDCLASSEXW) and the
/// procedure and name must be given (ERROR_INVALID_PARAMETER). A name
/// registered before gives 0 with ERROR_CLASS_ALREADY_EXISTS. Classes are
/// process-wide: the instance handle does not separate them. Extra class
/// and window bytes are not supported (ERROR_NOT_SUPPORTED when asked for).
ATOM RegisterClassExW(const WNDCLASSEXW* window_class);

/// Creates a window of a registered class on the calling thread and sends
/// its procedure WM_NCCREATE (FALSE refuses: WM_NCDESTROY follows) and
/// WM_CREATE (-1 refuses: WM_DESTROY and WM_NCDESTROY follow); null when
/// refused. The parent must be null (a top-level window, never shown) or
/// HWND_MESSAGE; another window as parent gives ERROR_NOT_SUPPORTED.
/// ERROR_CANNOT_FIND_WND_CLASS for an unknown class, ERROR_NO_SYSTEM_RESOURCES
/// when all 16,382 window handles are in use.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

/// Sends WM_DESTROY and then WM_NCDESTROY and removes the window; messages
/// still posted to it are dropped. Only the window's own thread may destroy
/// it (ERROR_ACCESS_DENIED); ERROR_INVALID_WINDOW_HANDLE for no such window.
BOOL DestroyWindow(HWND window);

/// The first top-level window (not message-only) whose class and title
/// equal the given texts (class without case, title exactly); a null text
/// matches any. Null when none does.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name);

/// Puts a message at the end of the queue of the window's thread. A null
/// window posts a thread message to the calling thread. FALSE with
/// ERROR_INVALID_WINDOW_HANDLE for no such window, ERROR_NOT_ENOUGH_QUOTA
/// when the queue already holds 10,000 posted messages.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/// Takes the first posted message of the calling thread's queue that matches:
/// the window (null: any window of the thread and thread messages;
/// (HWND)-1: thread messages only) and the message range (0, 0: all). With
/// no such message, a pending WM_QUIT is given when the window filter is
/// null or -1, whatever the range. PM_REMOVE takes the message off the
/// queue. Never waits. FALSE with ERROR_INVALID_WINDOW_HANDLE for a window
/// that does not exist.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);

/// There is no keyboard yet: nothing is translated, FALSE.
BOOL TranslateMessage(const MSG* msg);

/// Calls the procedure of the message's window and gives its result; 0 for
/// a thread message. 0 with ERROR_INVALID_WINDOW_HANDLE for no such window,
/// ERROR_WINDOW_OF_OTHER_THREAD for a window of another thread.
LRESULT DispatchMessageW(const MSG* msg);

/// Marks WM_QUIT with the exit code as pending on the calling thread's
/// queue; PeekMessageW gives it once no other posted message matches.
void PostQuitMessage(int exit_code);

/// The default handling: WM_NCCREATE and WM_QUERYENDSESSION answer TRUE,
/// WM_CLOSE destroys the window, every other message answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
