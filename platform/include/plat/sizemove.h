// Moving and sizing a window with the pointer or the keyboard, and what a
// thread's windows are doing (GetGUIThreadInfo).
#pragma once

#include "plat/window.h"

// A caption press (HTCAPTION) or WM_SYSCOMMAND SC_MOVE, and a press on a
// sizing edge or SC_SIZE + WMSZ_ edge, run a modal loop that holds the
// capture: WM_ENTERSIZEMOVE; per pointer move WM_MOVING (or WM_SIZING,
// wParam the edge; lParam the new screen rectangle, which the procedure
// may change) and SetWindowPos; WM_EXITSIZEMOVE after the capture goes.
// The loop ends at the button's release or Enter, or where the window is
// when it loses the capture (WM_CANCELMODE); Esc puts the window back where
// it started. The minimum and maximum tracking sizes of
// WM_GETMINMAXINFO bound the size. SC_MOVE and SC_SIZE without a low code
// (the system menu's) start from the keyboard: SC_MOVE puts the pointer in
// the caption, SC_SIZE waits for an arrow key to choose the edge; arrows
// move the pointer by plat::kSizeMoveKeyStep.
//
// A press on a caption button (HTCLOSE, HTMINBUTTON, HTMAXBUTTON, HTHELP)
// holds the capture until the release; released over the same button it
// sends WM_SYSCOMMAND SC_CLOSE, SC_MINIMIZE, SC_MAXIMIZE (SC_RESTORE when
// maximised) or SC_CONTEXTHELP with the point. Esc gives it up; a greyed
// button (its box missing from the styles, or SC_CLOSE greyed in the
// system menu) does nothing.
constexpr UINT WM_SIZING = 0x0214, WM_MOVING = 0x0216, WM_ENTERSIZEMOVE = 0x0231, WM_EXITSIZEMOVE = 0x0232;
constexpr WPARAM WMSZ_LEFT = 1, WMSZ_RIGHT = 2, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5, WMSZ_BOTTOM = 6,
                 WMSZ_BOTTOMLEFT = 7, WMSZ_BOTTOMRIGHT = 8;
namespace plat {
constexpr int kSizeMoveKeyStep = 8;
}  // namespace plat

constexpr DWORD GUI_CARETBLINKING = 0x0001, GUI_INMOVESIZE = 0x0002;
struct GUITHREADINFO {
  DWORD cbSize;  // sizeof(GUITHREADINFO)
  DWORD flags;   // GUI_INMOVESIZE while the thread runs a move or size loop, GUI_CARETBLINKING
  HWND hwndActive;
  HWND hwndFocus;
  HWND hwndCapture;
  HWND hwndMenuOwner;
  HWND hwndMoveSize;  // the window of that loop
  HWND hwndCaret;
  RECT rcCaret;
};

/// The active, focus and capture windows of a thread (0: the thread of the
/// active window), and the window of its move or size loop. The caret is
/// the thread's own: it is reported to the thread that asks about itself.
/// ERROR_INVALID_PARAMETER for a wrong cbSize or a thread that has no
/// message queue.
BOOL GetGUIThreadInfo(DWORD thread, GUITHREADINFO* info);
