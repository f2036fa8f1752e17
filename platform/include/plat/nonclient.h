// The frame of a window: the styles that give it and the sizes it takes.
#pragma once

#include "plat/window.h"

constexpr DWORD WS_DLGFRAME = 0x00400000, WS_VSCROLL = 0x00200000, WS_HSCROLL = 0x00100000,
                WS_SYSMENU = 0x00080000, WS_THICKFRAME = 0x00040000, WS_MINIMIZEBOX = 0x00020000,
                WS_MAXIMIZEBOX = 0x00010000, WS_OVERLAPPEDWINDOW = 0x00CF0000, WS_POPUPWINDOW = 0x80880000;
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001, WS_EX_TOPMOST = 0x00000008, WS_EX_TOOLWINDOW = 0x00000080,
                WS_EX_WINDOWEDGE = 0x00000100, WS_EX_CLIENTEDGE = 0x00000200, WS_EX_CONTEXTHELP = 0x00000400,
                WS_EX_STATICEDGE = 0x00020000, WS_EX_APPWINDOW = 0x00040000, WS_EX_NOACTIVATE = 0x08000000;

/// Grows a client rectangle to the window rectangle the styles give: a
/// sizing frame (WS_THICKFRAME) takes SM_CXFRAME plus SM_CXPADDEDBORDER on
/// each side, else a dialog frame (WS_DLGFRAME, WS_EX_DLGMODALFRAME)
/// SM_CXFIXEDFRAME, else WS_BORDER one pixel; WS_EX_CLIENTEDGE adds
/// SM_CXEDGE and WS_EX_STATICEDGE SM_CXBORDER; a caption (WS_CAPTION)
/// SM_CYCAPTION on top (SM_CYSMCAPTION for WS_EX_TOOLWINDOW), a menu bar
/// SM_CYMENU below it. FALSE with ERROR_INVALID_PARAMETER for a null rect.
BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style);
BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu);
