// Message boxes, without a window system.
#pragma once

#include "plat/types.h"

struct HWND__;
using HWND = HWND__*;

constexpr UINT MB_OK = 0x0;
constexpr UINT MB_ICONERROR = 0x10;

/// There is no window system yet: writes the caption and the text to
/// standard error (each on a line of its own) and answers 0 with
/// ERROR_NOT_SUPPORTED, never a button the user did not press.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);
