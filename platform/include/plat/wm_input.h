// Input: the pointer, the keyboard, focus, activation and mouse capture,
// and the test interface that injects input.
//
// There is one pointer and one keyboard for the process. Injected mouse
// input goes to the capture window, else to the window under the pointer;
// keys and the wheel go to the focus window (keys to the active window as
// system keys when nothing has the focus). Each message is queued on the
// input queue of the target window's thread, at the moment of injection.
// Focus, the active window and the capture are process-wide; GetFocus,
// GetActiveWindow and GetCapture answer them only to the thread that owns
// the window. A press activates as plat/nonclient.h says. Keys follow the
// layout of the X server's keyboard (US without one).
#pragma once

#include <vector>

#include "plat/msgbox.h"
#include "plat/window.h"

// Virtual-key codes.
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_BACK = 0x08;
constexpr int VK_CLEAR = 0x0C;  // the keypad's 5 without Num Lock
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_APPS = 0x5D;  // the menu key
constexpr int VK_NUMPAD0 = 0x60;  // to VK_NUMPAD9 = 0x69
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
constexpr int VK_F1 = 0x70;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;
constexpr int VK_LCONTROL = 0xA2;
constexpr int VK_RCONTROL = 0xA3;
constexpr int VK_LMENU = 0xA4;
constexpr int VK_RMENU = 0xA5;
constexpr int VK_OEM_1 = 0xBA;       // ;:
constexpr int VK_OEM_PLUS = 0xBB;    // =+
constexpr int VK_OEM_COMMA = 0xBC;   // ,<
constexpr int VK_OEM_MINUS = 0xBD;   // -_
constexpr int VK_OEM_PERIOD = 0xBE;  // .>
constexpr int VK_OEM_2 = 0xBF;       // /?
constexpr int VK_OEM_3 = 0xC0;       // `~
constexpr int VK_OEM_4 = 0xDB;       // [{
constexpr int VK_OEM_5 = 0xDC;       // \|
constexpr int VK_OEM_6 = 0xDD;       // ]}
constexpr int VK_OEM_7 = 0xDE;       // '"
constexpr int VK_OEM_8 = 0xDF;
constexpr int VK_OEM_102 = 0xE2;  // the key beside the left Shift of 105-key keyboards
constexpr int VK_PROCESSKEY = 0xE5;  // a key the input method took into its composition
constexpr int VK_PAUSE = 0x13;
constexpr int VK_SNAPSHOT = 0x2C;
constexpr int VK_LWIN = 0x5B;
constexpr int VK_RWIN = 0x5C;
constexpr int VK_SEPARATOR = 0x6C;
constexpr int VK_F13 = 0x7C;  // to VK_F24 = 0x87
constexpr int VK_NUMLOCK = 0x90;
constexpr int VK_SCROLL = 0x91;
constexpr int VK_BROWSER_BACK = 0xA6, VK_BROWSER_FORWARD = 0xA7, VK_BROWSER_REFRESH = 0xA8, VK_BROWSER_STOP = 0xA9,
              VK_BROWSER_SEARCH = 0xAA, VK_BROWSER_FAVORITES = 0xAB, VK_BROWSER_HOME = 0xAC;
constexpr int VK_VOLUME_MUTE = 0xAD, VK_VOLUME_DOWN = 0xAE, VK_VOLUME_UP = 0xAF;
constexpr int VK_MEDIA_NEXT_TRACK = 0xB0, VK_MEDIA_PREV_TRACK = 0xB1, VK_MEDIA_STOP = 0xB2,
              VK_MEDIA_PLAY_PAUSE = 0xB3;

// Key flags of mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
constexpr int WHEEL_DELTA = 120;

// WM_ACTIVATE.
constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// TrackMouseEvent.
constexpr DWORD TME_HOVER = 0x00000001;
constexpr DWORD TME_LEAVE = 0x00000002;
constexpr DWORD TME_QUERY = 0x40000000;
constexpr DWORD TME_CANCEL = 0x80000000;
struct TRACKMOUSEEVENT {
  DWORD cbSize;  // sizeof(TRACKMOUSEEVENT)
  DWORD dwFlags;
  HWND hwndTrack;
  DWORD dwHoverTime;
};

// GetSystemMetrics.
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;

// MessageBeep (MB_OK with the message boxes).
constexpr UINT MB_ICONHAND = 0x00000010;
constexpr UINT MB_ICONEXCLAMATION = 0x00000030;

/// The visible, enabled window deepest under the screen point: top-level
/// windows in z-order, then their children in z-order; hidden and disabled
/// windows are skipped (with what lies in them). Null over no window.
HWND WindowFromPoint(POINT point);

/// Gives the keyboard focus to a window of the calling thread (null: to
/// none): the old focus window gets WM_KILLFOCUS (wParam the new one), the
/// new one WM_SETFOCUS (wParam the old one); its top-level window is
/// activated first when it is not active. The previous focus window; null
/// with ERROR_INVALID_WINDOW_HANDLE for no such window,
/// ERROR_ACCESS_DENIED for a window of another thread.
HWND SetFocus(HWND window);
HWND GetFocus();
/// Activates the top-level window (of a child: its top-level window): it
/// first comes to the top of its band by SetWindowPos with SWP_NOMOVE and
/// SWP_NOSIZE but not SWP_NOACTIVATE (its WM_WINDOWPOSCHANGING may keep it
/// in place with SWP_NOZORDER; nothing is sent when it is on top already);
/// the old one gets WM_ACTIVATE (WA_INACTIVE, lParam the new one), the new
/// one WM_ACTIVATE (WA_ACTIVE, lParam the old one), whose default handling
/// focuses it. It also becomes the foreground window. The previous active
/// window.
HWND SetActiveWindow(HWND window);
HWND GetActiveWindow();
/// SetActiveWindow for any thread's window; TRUE when it is active now.
BOOL SetForegroundWindow(HWND window);
/// The active window, whichever thread owns it.
HWND GetForegroundWindow();
/// Joins (on TRUE) or parts the input state of two threads: while joined,
/// GetFocus and GetActiveWindow answer either thread, and SetFocus and
/// SetActiveWindow take either thread's windows. FALSE with
/// ERROR_INVALID_PARAMETER for one thread twice, a thread id 0, or parting
/// threads that are not joined.
BOOL AttachThreadInput(DWORD attach, DWORD attach_to, BOOL on);
/// Mouse input goes to this window until released: the previous holder gets
/// WM_CAPTURECHANGED (lParam the new one). The previous holder.
HWND SetCapture(HWND window);
/// The holder, when it is a window of this thread, gets WM_CAPTURECHANGED
/// (lParam 0) and the capture ends.
BOOL ReleaseCapture();
HWND GetCapture();

BOOL GetCursorPos(LPPOINT point);
/// Moves the pointer as an injected move does (clamped to the screen).
BOOL SetCursorPos(int x, int y);
/// TME_LEAVE: WM_MOUSELEAVE is posted to the window when the pointer leaves
/// it (at once when it is not over it now); TME_CANCEL ends the request;
/// TME_QUERY fills in the active request. TME_HOVER is not supported
/// (ERROR_INVALID_PARAMETER), nor is a size other than
/// sizeof(TRACKMOUSEEVENT).
BOOL TrackMouseEvent(TRACKMOUSEEVENT* request);
/// 500 ms unless SetDoubleClickTime chose another time.
UINT GetDoubleClickTime();
/// The longest gap between the presses of a double click; 0 restores the
/// default.
BOOL SetDoubleClickTime(UINT milliseconds);
/// One value of the table in metrics.cpp (the SM_ codes are in
/// plat/metrics.h); 0 for codes it does not hold.
int GetSystemMetrics(int index);

/// State of a key as of the last key or button message this thread took
/// from its queue: bit 15 down, bit 0 toggled.
short GetKeyState(int virtual_key);
/// State of a key now, as injected: bit 15 down.
short GetAsyncKeyState(int virtual_key);

/// Rings the X server's bell when there is a display, and records the
/// beep for plat::beeps().
BOOL MessageBeep(UINT type);

namespace plat {

/// The types of the beeps asked for so far, oldest first.
std::vector<UINT> beeps();

/// Moves the pointer to a screen point (clamped to the screen) and sends
/// WM_MOUSEMOVE to the capture window or the window under it; moves in a row
/// merge into the last. A window with a leave request that the pointer left
/// gets WM_MOUSELEAVE.
void inject_mouse_move(int x, int y);
/// Presses or releases VK_LBUTTON, VK_RBUTTON or VK_MBUTTON at the pointer;
/// a second press of the same button on the same window within the
/// double-click time and box gives a double-click message when the
/// window's class has CS_DBLCLKS.
void inject_button(int virtual_key, bool down);
/// Turns the wheel by delta (WHEEL_DELTA a notch; horizontal for
/// WM_MOUSEHWHEEL); the message goes to the focus window with the pointer
/// position in screen coordinates.
void inject_wheel(int delta, bool horizontal = false);
/// Presses or releases a key (virtual-key code; its scan code and its
/// character, for TranslateMessage, are the layout's). Pressing a key
/// that is down repeats it. Keys with Alt down, F10 and Alt itself come as
/// system keys (lParam bit 29 while Alt is down).
void inject_key(int virtual_key, bool down);
/// The screen size for GetSystemMetrics and the pointer's bounds: one
/// monitor of that size (plat::set_monitors sets several).
void set_screen_size(int width, int height);

}  // namespace plat
