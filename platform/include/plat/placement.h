// Minimised, maximised and normal windows, their placement, batched moves
// and the system commands that change them.
#pragma once

#include "plat/window.h"

constexpr DWORD WS_MINIMIZE = 0x20000000, WS_MAXIMIZE = 0x01000000;
constexpr UINT WM_GETMINMAXINFO = 0x0024, WM_SYSCOMMAND = 0x0112;
constexpr WPARAM SIZE_MINIMIZED = 1, SIZE_MAXIMIZED = 2;
constexpr int SW_MAXIMIZE = 3, SW_FORCEMINIMIZE = 11;
constexpr WPARAM SC_SIZE = 0xF000, SC_MOVE = 0xF010, SC_MINIMIZE = 0xF020, SC_MAXIMIZE = 0xF030, SC_CLOSE = 0xF060,
                 SC_KEYMENU = 0xF100, SC_RESTORE = 0xF120, SC_CONTEXTHELP = 0xF180;

/// What WM_GETMINMAXINFO carries: filled with the defaults (the work area of
/// the window's monitor with the frame outside it, the minimum tracking
/// size of SM_CXMINTRACK), for the procedure to change.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};

constexpr UINT WPF_SETMINPOSITION = 0x0001, WPF_RESTORETOMAXIMIZED = 0x0002;
struct WINDOWPLACEMENT {
  UINT length;  // sizeof(WINDOWPLACEMENT)
  UINT flags;
  UINT showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;  // in the parent's client coordinates (screen: there is no taskbar)
};

/// Whether the window is minimised (WS_MINIMIZE) or maximised (WS_MAXIMIZE).
BOOL IsIconic(HWND window);
BOOL IsZoomed(HWND window);
/// The state (SW_SHOWMINIMIZED, SW_SHOWMAXIMIZED or SW_SHOWNORMAL), the
/// normal rectangle it goes back to, WPF_RESTORETOMAXIMIZED for a minimised
/// window that was maximised. ERROR_INVALID_PARAMETER for a wrong length.
BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement);
/// Keeps the normal rectangle (a normal window moves to it) and shows the
/// window with showCmd.
BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement);

struct HDWP__;
using HDWP = HDWP__*;
/// Collects SetWindowPos calls to make at once: EndDeferWindowPos makes
/// them in the order given. A window of another thread, or a bad handle,
/// fails the batch (null; the handle is freed).
HDWP BeginDeferWindowPos(int count);
HDWP DeferWindowPos(HDWP batch, HWND window, HWND insert_after, int x, int y, int width, int height, UINT flags);
BOOL EndDeferWindowPos(HDWP batch);
