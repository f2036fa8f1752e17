// Windows and their messages: the window manager, without drawing.
//
// Window classes (with extra class and window bytes), top-level, child,
// owned popup and message-only windows with geometry and z-order, one
// message queue per thread (also for threads without windows), sent and
// posted messages, paint requests, properties. A window belongs to the
// thread that created it: its procedure runs on that thread only, and that
// thread's queue holds what is posted to it from any thread. Input, focus
// and capture are in wm_input.h, timers and the clock in wm_timer.h, hooks
// in wm_hook.h.
//
// An HWND is a small tagged integer ((slot + 1) * 4 + 2, below 0x10000), so
// it never equals a kernel handle (multiples of 4) or a heap address.
//
// The frame the styles ask for (plat/nonclient.h) lies around the client
// area; an overlapped window gets no caption unless its style asks for one.
// Drawing and painting
// (update regions, BeginPaint) are in gdi.h. There is no
// desktop window among the parents: the parent of a top-level window is
// null; GetDesktopWindow names the screen behind them. Only W forms.
#pragma once

#include <vector>

#include "plat/show_window.h"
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

struct MSG {
  HWND hwnd;  // null for a thread message
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;  // the tick count when it was queued
  POINT pt;    // the cursor position in screen coordinates then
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

struct WNDCLASSW {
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

/// What WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED carry in lParam.
struct WINDOWPOS {
  HWND hwnd;
  HWND hwndInsertAfter;
  int x;
  int y;
  int cx;
  int cy;
  UINT flags;
};

/// What WM_NCCALCSIZE carries in lParam when wParam is FALSE: the window
/// rectangle in its parent's client coordinates.
using NCCALCSIZE_RECT = RECT;

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
/// FALSE takes WS_VISIBLE away without a message or a repaint: the window
/// neither paints nor meets the pointer; TRUE gives it back and paints
/// nothing (the program invalidates what it changed meanwhile).
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUERYENDSESSION = 0x0011;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_WINDOWPOSCHANGING = 0x0046;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_INPUTLANGCHANGEREQUEST = 0x0050;
constexpr UINT WM_INPUTLANGCHANGE = 0x0051;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCCALCSIZE = 0x0083;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_KEYFIRST = 0x0100;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_KEYLAST = 0x0109;
constexpr UINT WM_TIMER = 0x0113;
// Keyboard cues, kept per window: a top-level window starts with both
// hidden while SPI_GETKEYBOARDCUES is off, a child with its parent's.
// WM_CHANGEUISTATE (LOWORD action, HIWORD UISF_ flags) goes up to the
// top-level window, which passes a change down the tree as
// WM_UPDATEUISTATE; UIS_INITIALIZE hides the cues after pointer input and
// shows them after keys. WM_QUERYUISTATE answers the flags set.
constexpr UINT WM_CHANGEUISTATE = 0x0127;
constexpr UINT WM_UPDATEUISTATE = 0x0128;
constexpr UINT WM_QUERYUISTATE = 0x0129;
constexpr WORD UIS_SET = 1, UIS_CLEAR = 2, UIS_INITIALIZE = 3;
constexpr WORD UISF_HIDEFOCUS = 0x1, UISF_HIDEACCEL = 0x2, UISF_ACTIVE = 0x4;
constexpr UINT WM_MOUSEFIRST = 0x0200;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSEHWHEEL = 0x020E;
constexpr UINT WM_MOUSELAST = 0x020E;
// Sent to a child's parent, and from there up while each window is a child
// without WS_EX_NOPARENTNOTIFY: LOWORD(wParam) WM_CREATE (just before
// CreateWindowExW returns) or WM_DESTROY (before anything else of
// DestroyWindow but the CBT hook; not for the children it takes along) with
// the child's id in HIWORD and the child in lParam; or a press's
// WM_LBUTTONDOWN, WM_RBUTTONDOWN or WM_MBUTTONDOWN over the child (also the
// second of a double click), taken without a capture, before its
// WM_MOUSEACTIVATE, with the pointer in lParam in each receiver's client
// coordinates. There are no X buttons.
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr UINT WM_CAPTURECHANGED = 0x0215;
/// The system's power events: wParam the event, lParam its data (for
/// PBT_APMQUERYSUSPEND bit 0: the user may be asked). Answering
/// BROADCAST_QUERY_DENY to the query refuses the suspend; the default
/// handling answers TRUE.
constexpr UINT WM_POWERBROADCAST = 0x0218;
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000, PBT_APMQUERYSUSPENDFAILED = 0x0002, PBT_APMSUSPEND = 0x0004,
                 PBT_APMRESUMECRITICAL = 0x0006, PBT_APMRESUMESUSPEND = 0x0007,
                 PBT_APMPOWERSTATUSCHANGE = 0x000A, PBT_APMRESUMEAUTOMATIC = 0x0012;
constexpr LRESULT BROADCAST_QUERY_DENY = 0x424D5144;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
constexpr UINT WM_USER = 0x0400;
constexpr UINT WM_APP = 0x8000;

// WM_SIZE.
constexpr WPARAM SIZE_RESTORED = 0;
// WM_NCHITTEST.
constexpr LRESULT HTCLIENT = 1;

// PeekMessageW.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// Class styles. CS_DBLCLKS asks for double-click messages; the others are
// kept and have no effect.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_DROPSHADOW = 0x00020000;

// Window styles.
constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_TABSTOP = 0x00010000;

constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000u);
constexpr int COLOR_WINDOW = 5;

/// The parent that makes a message-only window.
inline const HWND HWND_MESSAGE = reinterpret_cast<HWND>(intptr_t{-3});
// SetWindowPos's place in the z-order.
inline const HWND HWND_TOP = nullptr;
inline const HWND HWND_BOTTOM = reinterpret_cast<HWND>(intptr_t{1});
// Top-level windows only: into the band of always-on-top windows, or out of it.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(intptr_t{-1});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(intptr_t{-2});

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_FRAMECHANGED = 0x0020;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr UINT SWP_NOOWNERZORDER = 0x0200;


// GetWindowLongPtrW and SetWindowLongPtrW.
constexpr int GWLP_WNDPROC = -4;
constexpr int GWLP_HINSTANCE = -6;
constexpr int GWLP_HWNDPARENT = -8;
constexpr int GWLP_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
constexpr int GWLP_USERDATA = -21;
// GetClassLongPtrW.
constexpr int GCL_STYLE = -26;
constexpr int GCW_ATOM = -32;
constexpr int GCLP_HBRBACKGROUND = -10;

// GetWindow.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;
// GetAncestor.
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
// ChildWindowFromPointEx.
constexpr UINT CWP_ALL = 0x0000;
constexpr UINT CWP_SKIPINVISIBLE = 0x0001;
constexpr UINT CWP_SKIPDISABLED = 0x0002;
constexpr UINT CWP_SKIPTRANSPARENT = 0x0004;

// GetQueueStatus and MsgWaitForMultipleObjectsEx.
constexpr UINT QS_KEY = 0x0001;
constexpr UINT QS_MOUSEMOVE = 0x0002;
constexpr UINT QS_MOUSEBUTTON = 0x0004;
constexpr UINT QS_POSTMESSAGE = 0x0008;
constexpr UINT QS_TIMER = 0x0010;
constexpr UINT QS_PAINT = 0x0020;
constexpr UINT QS_SENDMESSAGE = 0x0040;
constexpr UINT QS_HOTKEY = 0x0080;
constexpr UINT QS_ALLPOSTMESSAGE = 0x0100;
constexpr UINT QS_RAWINPUT = 0x0400;
constexpr UINT QS_MOUSE = QS_MOUSEMOVE | QS_MOUSEBUTTON;
constexpr UINT QS_INPUT = QS_MOUSE | QS_KEY | QS_RAWINPUT;
constexpr UINT QS_ALLEVENTS = QS_INPUT | QS_POSTMESSAGE | QS_TIMER | QS_PAINT | QS_HOTKEY;
// PeekMessageW's kinds in the high word of its flags: given any, only the
// kinds named are looked at (sent messages always run).
constexpr UINT PM_QS_INPUT = QS_INPUT << 16;
constexpr UINT PM_QS_PAINT = QS_PAINT << 16;
constexpr UINT PM_QS_POSTMESSAGE = (QS_POSTMESSAGE | QS_HOTKEY | QS_TIMER) << 16;
constexpr UINT QS_ALLINPUT = QS_ALLEVENTS | QS_SENDMESSAGE;
constexpr DWORD MWMO_WAITALL = 0x0001;
constexpr DWORD MWMO_ALERTABLE = 0x0002;
constexpr DWORD MWMO_INPUTAVAILABLE = 0x0004;

inline LPCWSTR MAKEINTATOM(ATOM atom) { return reinterpret_cast<LPCWSTR>(static_cast<uintptr_t>(atom)); }
inline constexpr WORD LOWORD(uintptr_t v) { return static_cast<WORD>(v & 0xFFFF); }
inline constexpr WORD HIWORD(uintptr_t v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
inline constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<short>(LOWORD(static_cast<uintptr_t>(v))); }
inline constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<short>(HIWORD(static_cast<uintptr_t>(v))); }
inline constexpr LPARAM MAKELPARAM(int low, int high) {
  return static_cast<LPARAM>(static_cast<DWORD>((static_cast<DWORD>(low) & 0xFFFF) | (static_cast<DWORD>(high) << 16)));
}
inline constexpr WPARAM MAKEWPARAM(int low, int high) {
  return static_cast<WPARAM>((static_cast<DWORD>(low) & 0xFFFF) | ((static_cast<DWORD>(high) & 0xFFFF) << 16));
}

// Classes.

/// A registered class's atom (0xC000 and up). The class name is compared
/// without case (ASCII letters); cbSize must be sizeof(WNDCLASSEXW), the
/// procedure and name must be given and the extra byte counts must lie in
/// 0..40000 (ERROR_INVALID_PARAMETER). A name registered before gives 0 with
/// ERROR_CLASS_ALREADY_EXISTS. Classes are process-wide: the instance handle
/// is kept but does not separate them.
ATOM RegisterClassExW(const WNDCLASSEXW* window_class);
/// RegisterClassExW without the size field and the small icon.
ATOM RegisterClassW(const WNDCLASSW* window_class);
/// Fills the class description of a registered class (name or atom; the
/// instance is not compared). FALSE with ERROR_CANNOT_FIND_WND_CLASS.
BOOL GetClassInfoW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSW* out);
/// The same with the small icon; the class atom as the result (0 with
/// ERROR_CANNOT_FIND_WND_CLASS).
BOOL GetClassInfoExW(HINSTANCE instance, LPCWSTR class_name, WNDCLASSEXW* out);
/// Copies the window's class name as registered, cut to size - 1 characters
/// and ended; the number of characters copied, 0 on failure.
int GetClassNameW(HWND window, LPWSTR buffer, int size);
/// GCW_ATOM, GCL_STYLE, or extra class bytes at a non-negative offset;
/// 0 with ERROR_INVALID_INDEX otherwise.
ULONG_PTR GetClassLongPtrW(HWND window, int index);
/// Sets the window's class's GCL_STYLE for every window of the class and
/// answers the previous style; 0 with ERROR_INVALID_INDEX for any other
/// index, and 0 for no such window.
ULONG_PTR SetClassLongPtrW(HWND window, int index, LONG_PTR value);

constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;

// Windows.

/// Creates a window of a registered class (name or class atom) on the
/// calling thread. The parent is null (a top-level window; with WS_POPUP or
/// without WS_CHILD), a window (WS_CHILD: a child; else an owned window whose
/// owner is the parent's top-level window) or HWND_MESSAGE. WS_CHILD without
/// a parent gives ERROR_TLW_WITH_WSCHILD. CW_USEDEFAULT counts as 0. The
/// procedure gets, in order: the CBT hook's HCBT_CREATEWND (non-zero
/// refuses), WM_NCCREATE (FALSE refuses: WM_NCDESTROY follows),
/// WM_NCCALCSIZE, WM_CREATE (-1 refuses: the window is destroyed); then for a
/// WS_VISIBLE window WM_SHOWWINDOW, WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED;
/// then WM_SIZE and WM_MOVE; last a child's parents hear WM_PARENTNOTIFY.
/// A new window goes to the top of its siblings.
/// Null when refused, ERROR_CANNOT_FIND_WND_CLASS for an unknown class,
/// ERROR_NO_SYSTEM_RESOURCES when all 16,382 window handles are in use.
HWND CreateWindowExW(DWORD ex_style, LPCWSTR class_name, LPCWSTR window_name, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

/// Destroys the window, its owned windows first and then itself with its
/// children: the CBT hook's HCBT_DESTROYWND (non-zero refuses, FALSE),
/// WM_PARENTNOTIFY to a child's parents, WM_DESTROY to the window and then
/// to its children, WM_NCDESTROY to the children and then to the window.
/// Its timers, properties, focus, capture and activation go with it,
/// messages posted to it are dropped and senders waiting on it get 0. Only the window's own thread may destroy it
/// (ERROR_ACCESS_DENIED); ERROR_INVALID_WINDOW_HANDLE for no such window.
BOOL DestroyWindow(HWND window);

/// The first top-level window (not message-only) whose class and title
/// equal the given texts (class without case, title exactly); a null text
/// matches any. Null when none does.
HWND FindWindowW(LPCWSTR class_name, LPCWSTR window_name);

/// TRUE while the window exists (also during its WM_DESTROY).
BOOL IsWindow(HWND window);
/// TRUE when the window and all its ancestors have WS_VISIBLE.
BOOL IsWindowVisible(HWND window);
/// TRUE when the window exists and lacks WS_DISABLED.
BOOL IsWindowEnabled(HWND window);
/// Every window takes wide text: TRUE for any existing window.
BOOL IsWindowUnicode(HWND window);
/// TRUE when child is a descendant of parent through child links.
BOOL IsChild(HWND parent, HWND child);
/// The parent of a child window, the owner of an owned window, else null.
HWND GetParent(HWND window);
/// Moves a window under another parent (null: makes it top-level), on top of
/// its new siblings, keeping its position in the new parent's client
/// coordinates; the old parent, or null on failure. A window cannot become
/// its own descendant (ERROR_INVALID_PARAMETER). Styles are not changed.
HWND SetParent(HWND child, HWND new_parent);
/// GA_PARENT (the parent; null for top-level windows), GA_ROOT (the
/// top-level window through parents), GA_ROOTOWNER (GA_ROOT, then owners).
HWND GetAncestor(HWND window, UINT flags);
/// Siblings in z-order (top first), the owner, or the top child.
HWND GetWindow(HWND window, UINT command);
/// The window that the owner, or one of the windows it owns, activated
/// last; the window itself when that was itself, when it went or when it
/// is no longer owned by it.
HWND GetLastActivePopup(HWND window);

using WNDENUMPROC = BOOL (*)(HWND window, LPARAM lparam);
/// Calls proc for every descendant, depth first in z-order, until it
/// answers FALSE. Windows made during the walk are not visited; windows
/// destroyed during it are skipped.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lparam);
/// Calls proc for the thread's top-level windows (message-only ones not
/// included) until it answers FALSE; FALSE when stopped or when there were
/// none.
BOOL EnumThreadWindows(DWORD thread_id, WNDENUMPROC proc, LPARAM lparam);
/// The thread that owns the window (0 when none); the process id in *pid.
DWORD GetWindowThreadProcessId(HWND window, LPDWORD pid);

/// Shows or hides: WM_SHOWWINDOW when visibility changes, then
/// WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED; a top-level window shown
/// with SW_SHOW, SW_SHOWNORMAL, SW_SHOWDEFAULT, SW_RESTORE or
/// SW_SHOWMAXIMIZED is activated. A top-level window is minimised,
/// maximised and restored by the commands that say so (plat/placement.h);
/// SW_MINIMIZE gives the activation to the next top-level window;
/// SW_SHOWNOACTIVATE restores a minimised or maximised window as SW_RESTORE
/// does but leaves the activation where it is.
/// Answers whether it was visible before.
BOOL ShowWindow(HWND window, int command);
/// AnimateWindow's flags.
constexpr DWORD AW_HOR_POSITIVE = 0x1, AW_HOR_NEGATIVE = 0x2, AW_VER_POSITIVE = 0x4, AW_VER_NEGATIVE = 0x8,
                AW_CENTER = 0x10, AW_HIDE = 0x10000, AW_ACTIVATE = 0x20000, AW_SLIDE = 0x40000,
                AW_BLEND = 0x80000;
/// Shows (activating with AW_ACTIVATE) or hides (AW_HIDE) at once, as
/// ShowWindow with SW_SHOW, SW_SHOWNA or SW_HIDE: there is no animation, so
/// the time and the effect flags are only recorded (plat::animations).
/// FALSE for no such window and when the window already is as asked; TRUE
/// otherwise.
BOOL AnimateWindow(HWND window, DWORD time, DWORD flags);
/// Enables or disables; WM_ENABLE when the state changes; disabling the
/// focus window or its ancestor takes the focus away. Answers whether it
/// was disabled before.
BOOL EnableWindow(HWND window, BOOL enable);
/// Moves, sizes, reorders, shows or hides: WM_WINDOWPOSCHANGING (the
/// procedure may change the WINDOWPOS), WM_NCCALCSIZE (wParam TRUE) when it
/// moves, sizes or has SWP_FRAMECHANGED, then WM_WINDOWPOSCHANGED, whose
/// default handling sends WM_SIZE and WM_MOVE. Showing invalidates the
/// window; showing a top-level window without SWP_NOACTIVATE activates it.
/// Top-level windows keep two bands, the topmost (WS_EX_TOPMOST, entered
/// with HWND_TOPMOST, left with HWND_NOTOPMOST or HWND_BOTTOM) above the
/// rest; owned windows of a topmost window join it. Unless
/// SWP_NOOWNERZORDER, a reordered window's owned windows (and theirs) come
/// along just above it, in their order.
BOOL SetWindowPos(HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
/// The window's rectangle in screen coordinates.
BOOL GetWindowRect(HWND window, LPRECT rect);
/// (0, 0, width, height) of the client area.
BOOL GetClientRect(HWND window, LPRECT rect);
BOOL ClientToScreen(HWND window, LPPOINT point);
BOOL ScreenToClient(HWND window, LPPOINT point);
/// Maps points from one window's client coordinates to another's (null is
/// the screen); the low word of the result is the horizontal shift, the
/// high word the vertical one; 0 with an error for a bad window.
int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count);
/// The child of parent that contains the point (parent client coordinates),
/// the topmost in z-order after skipping what flags ask; parent itself
/// when no child does; null when the point is outside parent.
HWND ChildWindowFromPointEx(HWND parent, POINT point, UINT flags);

/// Sends WM_SETTEXT; the default handling keeps the text.
BOOL SetWindowTextW(HWND window, LPCWSTR text);
/// Sends WM_GETTEXT; the number of characters copied (at most size - 1).
int GetWindowTextW(HWND window, LPWSTR buffer, int size);
/// Sends WM_GETTEXTLENGTH.
int GetWindowTextLengthW(HWND window);

/// GWLP_WNDPROC, GWLP_HINSTANCE, GWLP_HWNDPARENT (the parent or owner),
/// GWLP_ID, GWL_STYLE, GWL_EXSTYLE, GWLP_USERDATA, or 8 extra window bytes
/// at a non-negative offset. 0 with ERROR_INVALID_INDEX for other indexes.
LONG_PTR GetWindowLongPtrW(HWND window, int index);
/// Sets one of the same values and answers the previous one. Setting
/// GWLP_HWNDPARENT changes the owner of a top-level window; setting
/// GWL_STYLE changes no state beyond the bits (no messages are sent).
LONG_PTR SetWindowLongPtrW(HWND window, int index, LONG_PTR value);
/// Calls proc directly with the message.
LRESULT CallWindowProcW(WNDPROC proc, HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// Update regions (more in gdi.h).

/// Adds the rectangle (null: the whole client area) to the window's update
/// region (and its children's, as RedrawWindow does in plat/gdi.h); WM_PAINT
/// is due while it is not empty and the window is visible.
BOOL InvalidateRect(HWND window, const RECT* rect, BOOL erase);
/// Takes the rectangle (null: all) off the update region.
BOOL ValidateRect(HWND window, const RECT* rect);
/// Whether the update region is not empty; its bounds in *rect.
BOOL GetUpdateRect(HWND window, LPRECT rect, BOOL erase);
/// Sends WM_PAINT at once when an update is due.
BOOL UpdateWindow(HWND window);
/// The screen behind every top-level window: no window of the tree (no
/// parent, no messages). Its context (plat/gdi.h) reads what the screen
/// shows; what is drawn on it reaches the windows that show those pixels
/// when the context is released (nothing is kept where no window is).
HWND GetDesktopWindow();
/// Locks the window's painting (the desktop window's: every window's) until
/// LockWindowUpdate(null): its contexts draw nothing, and what is
/// invalidated meanwhile becomes due at the unlock. One lock at a time:
/// FALSE while another window holds it.
BOOL LockWindowUpdate(HWND window);

// Properties.

/// Keeps a value under a name (or an atom from AddAtomW) on the window;
/// names compare without case.
BOOL SetPropW(HWND window, LPCWSTR name, HANDLE data);
/// The value, or null.
HANDLE GetPropW(HWND window, LPCWSTR name);
/// Removes the property and answers its value, or null.
HANDLE RemovePropW(HWND window, LPCWSTR name);
using PROPENUMPROCEXW = BOOL (*)(HWND window, LPWSTR name, HANDLE data, ULONG_PTR param);
/// Calls proc for each property, newest first (an atom-named one gets the
/// atom as its name), until it answers FALSE; the last answer, or -1 when
/// there are no properties.
int EnumPropsExW(HWND window, PROPENUMPROCEXW proc, LPARAM param);

// Messages and queues.

/// Puts a message at the end of the queue of the window's thread. A null
/// window posts a thread message to the calling thread. FALSE with
/// ERROR_INVALID_WINDOW_HANDLE for no such window, ERROR_NOT_ENOUGH_QUOTA
/// when the queue already holds 10,000 posted messages.
BOOL PostMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// Posts a thread message to another thread's queue (a thread gets a queue
/// by its first call of the window manager). ERROR_INVALID_THREAD_ID when
/// that thread has none.
BOOL PostThreadMessageW(DWORD thread_id, UINT message, WPARAM wparam, LPARAM lparam);
/// Calls the window's procedure and answers its result. For a window of
/// another thread the caller waits while that thread runs the procedure
/// inside its next GetMessageW, PeekMessageW or SendMessageW; the waiting
/// caller meanwhile runs what is sent to it. 0 with
/// ERROR_INVALID_WINDOW_HANDLE for no such window; 0 when the window or its
/// thread ends first.
LRESULT SendMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// As SendMessageW for a window of this thread; for another thread's window
/// queues the message as sent and returns at once.
BOOL SendNotifyMessageW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/// Takes the first message of the calling thread's queue that matches the
/// window (null: any window of the thread and thread messages; (HWND)-1:
/// thread messages only) and the message range (0, 0: all), after running
/// the messages sent to the thread. Order: posted messages, input, WM_QUIT
/// (window filter null or -1, any range), WM_PAINT, WM_TIMER. PM_REMOVE
/// takes the message (WM_PAINT stays until validated). Never waits. FALSE
/// with ERROR_INVALID_WINDOW_HANDLE for a window that does not exist.
BOOL PeekMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max, UINT remove);
/// As PeekMessageW with PM_REMOVE, waiting until a message comes: 1, 0 for
/// WM_QUIT, -1 with the error for a bad window or message pointer.
BOOL GetMessageW(LPMSG msg, HWND window, UINT filter_min, UINT filter_max);
/// For WM_KEYDOWN and WM_SYSKEYDOWN of a key with a character on the US
/// layout, queues WM_CHAR or WM_SYSCHAR so that it comes before any other
/// message. Non-zero for key messages, 0 for others.
BOOL TranslateMessage(const MSG* msg);
/// Calls the procedure of the message's window and gives its result. A
/// WM_TIMER whose lParam names the TIMERPROC of a live timer of this thread
/// calls that instead; any other lParam of WM_TIMER calls nothing. 0 for a
/// thread message; 0 with ERROR_INVALID_WINDOW_HANDLE for no such window,
/// ERROR_WINDOW_OF_OTHER_THREAD for a window of another thread.
LRESULT DispatchMessageW(const MSG* msg);
/// Marks WM_QUIT with the exit code as pending on the calling thread's queue.
void PostQuitMessage(int exit_code);
/// Current message kinds (QS_*) of the calling thread's queue in the high
/// word and the kinds that arrived since the last look (this call,
/// PeekMessageW, GetMessageW) in the low word, both masked by flags.
DWORD GetQueueStatus(UINT flags);
/// Waits for one of the handles (WAIT_OBJECT_0 + i), for a message of a
/// kind in wake_mask that arrived since the last look at the queue
/// (WAIT_OBJECT_0 + count; with MWMO_INPUTAVAILABLE also one already seen),
/// or for the time-out (WAIT_TIMEOUT). One poll on the handles and the
/// queue's descriptor. MWMO_WAITALL is not supported
/// (ERROR_INVALID_PARAMETER); MWMO_ALERTABLE changes nothing.
DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD ms, DWORD wake_mask, DWORD flags);
/// The position (screen, x low word, y high word) and the time of the last
/// message this thread took from its queue.
DWORD GetMessagePos();
LONG GetMessageTime();

/// The default handling: WM_NCCREATE and WM_QUERYENDSESSION answer TRUE,
/// WM_NCCALCSIZE takes the frame off the rectangle, WM_NCHITTEST names the
/// part of the window under the point (plat/nonclient.h), WM_POWERBROADCAST answers TRUE, WM_CLOSE destroys the window, WM_PAINT paints
/// nothing between BeginPaint and EndPaint, WM_ERASEBKGND fills with the
/// class brush, WM_PRINT prints by its flags, WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH keep and give the title,
/// WM_WINDOWPOSCHANGED sends WM_SIZE (the client size) and WM_MOVE (the
/// client origin), WM_ACTIVATE focuses the
/// window being activated, WM_MOUSEWHEEL and WM_MOUSEHWHEEL go to the parent
/// of a child window; every other message answers 0.
LRESULT DefWindowProcW(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

namespace plat {

/// One AnimateWindow call that did something, as made.
struct Animation {
  HWND window;
  DWORD time;
  DWORD flags;
};
/// The AnimateWindow calls of the process since the last clear, oldest
/// first.
std::vector<Animation> animations();
void clear_animations();

/// A power event of the system (there is no power manager to hear):
/// WM_POWERBROADCAST sent to every top-level window, hidden ones too, top
/// of the z-order first. A query stops at the first window that answers
/// BROADCAST_QUERY_DENY, the windows asked before it get
/// PBT_APMQUERYSUSPENDFAILED, and the answer is false; else true.
bool broadcast_power(WPARAM event, LPARAM data);

}  // namespace plat
