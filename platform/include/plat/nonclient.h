// The frame of a window: the styles that give it and the sizes it takes.
#pragma once

#include "plat/window.h"

constexpr DWORD WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_MINIMIZEBOX = 0x00020000,
                WS_MAXIMIZEBOX = 0x00010000, WS_OVERLAPPEDWINDOW = 0x00CF0000, WS_POPUPWINDOW = 0x80880000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008, WS_EX_TOOLWINDOW = 0x00000080,
                WS_EX_WINDOWEDGE = 0x00000100, WS_EX_CLIENTEDGE = 0x00000200, WS_EX_CONTEXTHELP = 0x00000400,
                WS_EX_STATICEDGE = 0x00020000, WS_EX_APPWINDOW = 0x00040000, WS_EX_NOACTIVATE = 0x08000000;

/// What WM_NCCALCSIZE carries in lParam when wParam is TRUE: the new window
/// rectangle (to be made the new client rectangle), the old window and the
/// old client rectangle, all in the parent's client coordinates.
struct NCCALCSIZE_PARAMS {
  RECT rgrc[3];
  WINDOWPOS* lppos;
};

constexpr UINT WM_SETCURSOR = 0x0020, WM_NCACTIVATE = 0x0086, WM_NCMOUSEMOVE = 0x00A0,
               WM_NCLBUTTONDOWN = 0x00A1, WM_NCLBUTTONUP = 0x00A2, WM_NCLBUTTONDBLCLK = 0x00A3,
               WM_NCRBUTTONDOWN = 0x00A4, WM_NCRBUTTONUP = 0x00A5, WM_NCRBUTTONDBLCLK = 0x00A6,
               WM_NCMBUTTONDOWN = 0x00A7, WM_NCMBUTTONUP = 0x00A8, WM_NCMBUTTONDBLCLK = 0x00A9;

constexpr UINT WM_GETICON = 0x007F, WM_SETICON = 0x0080;

// A press on a window of an inactive top-level window first asks it
// (WM_MOUSEACTIVATE, wParam the top-level window, lParam the hit code and
// the button message); the default asks a child's parent, else activates.
// Activation moving between threads tells each thread's top-level windows
// (WM_ACTIVATEAPP, wParam TRUE for the new one, lParam the other thread).
constexpr UINT WM_ACTIVATEAPP = 0x001C, WM_MOUSEACTIVATE = 0x0021;
constexpr LRESULT MA_ACTIVATE = 1, MA_ACTIVATEANDEAT = 2, MA_NOACTIVATE = 3, MA_NOACTIVATEANDEAT = 4;
constexpr WPARAM WA_CLICKACTIVE = 2;
constexpr WPARAM ICON_SMALL = 0, ICON_BIG = 1, ICON_SMALL2 = 2;

// WM_NCHITTEST (HTCLIENT is in window.h).
constexpr LRESULT HTERROR = -2, HTTRANSPARENT = -1, HTNOWHERE = 0, HTCAPTION = 2, HTSYSMENU = 3, HTSIZE = 4,
                  HTMENU = 5, HTHSCROLL = 6, HTVSCROLL = 7,
                  HTMINBUTTON = 8, HTMAXBUTTON = 9, HTLEFT = 10, HTRIGHT = 11, HTTOP = 12, HTTOPLEFT = 13,
                  HTTOPRIGHT = 14, HTBOTTOM = 15, HTBOTTOMLEFT = 16, HTBOTTOMRIGHT = 17, HTBORDER = 18, HTCLOSE = 20,
                  HTHELP = 21;

/// WM_GETTITLEBARINFOEX (lParam a TITLEBARINFOEX whose cbSize is set):
/// the title bar (its buttons included, the icon left out) and its
/// elements on the screen, with their states: element 0 the title bar
/// (its rectangle stays empty), 1 reserved, 2 minimize, 3 maximize, 4
/// help, 5 close. An element the styles leave out is
/// STATE_SYSTEM_INVISIBLE with an empty rectangle; a box that shows
/// without its style (the minimize box beside a maximize box) and a close
/// box greyed in the system menu are STATE_SYSTEM_UNAVAILABLE. Answers 1,
/// or 0 for a wrong cbSize.
constexpr UINT WM_GETTITLEBARINFOEX = 0x033F;
constexpr int CCHILDREN_TITLEBAR = 5;
/// The places of the title bar's elements in rgstate and rgrect (1 is
/// reserved).
enum TitleBarElement : int {
  TITLEBAR_ELEMENT_BAR = 0,
  TITLEBAR_ELEMENT_MINIMIZE = 2,
  TITLEBAR_ELEMENT_MAXIMIZE = 3,
  TITLEBAR_ELEMENT_HELP = 4,
  TITLEBAR_ELEMENT_CLOSE = 5,
};
constexpr DWORD STATE_SYSTEM_UNAVAILABLE = 0x00000001, STATE_SYSTEM_INVISIBLE = 0x00008000;
struct TITLEBARINFOEX {
  DWORD cbSize;
  RECT rcTitleBar;
  DWORD rgstate[CCHILDREN_TITLEBAR + 1];
  RECT rgrect[CCHILDREN_TITLEBAR + 1];
};
static_assert(sizeof(TITLEBARINFOEX) == 140);

/// Grows a client rectangle to the window rectangle the styles give: a
/// sizing frame (WS_THICKFRAME) takes SM_CXFRAME plus SM_CXPADDEDBORDER on
/// each side, else a dialog frame (WS_DLGFRAME, WS_EX_DLGMODALFRAME)
/// SM_CXFIXEDFRAME, else WS_BORDER one pixel; WS_EX_CLIENTEDGE adds
/// SM_CXEDGE and WS_EX_STATICEDGE SM_CXBORDER; a caption (WS_CAPTION)
/// SM_CYCAPTION on top (SM_CYSMCAPTION for WS_EX_TOOLWINDOW), a menu bar
/// SM_CYMENU below it. FALSE with ERROR_INVALID_PARAMETER for a null rect.
/// Scroll bars are left out, as WM_NCCALCSIZE puts them inside the frame:
/// WS_VSCROLL takes SM_CXVSCROLL right of the client area, WS_HSCROLL
/// SM_CYHSCROLL below it (WM_NCHITTEST: HTVSCROLL, HTHSCROLL, and the corner
/// between them HTSIZE on a sizing frame).
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
