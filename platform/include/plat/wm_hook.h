// Thread hooks: WH_CBT (window creation and destruction) and WH_MOUSE
// (mouse messages taken from the queue). A hook runs on the hooked thread;
// the newest hook of a kind runs first and passes on with CallNextHookEx.
#pragma once

#include "plat/window.h"

struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wparam, LPARAM lparam);

constexpr int WH_CBT = 5;
constexpr int WH_MOUSE = 7;

constexpr int HC_ACTION = 0;
constexpr int HC_NOREMOVE = 3;
constexpr int HCBT_CREATEWND = 3;
constexpr int HCBT_DESTROYWND = 4;

/// lParam of HCBT_CREATEWND (wParam: the new window).
struct CBT_CREATEWNDW {
  CREATESTRUCTW* lpcs;
  HWND hwndInsertAfter;
};

/// lParam of a WH_MOUSE call (wParam: the message number; code HC_ACTION
/// when the message is taken, HC_NOREMOVE when only looked at). A non-zero
/// answer to HC_ACTION discards the message.
struct MOUSEHOOKSTRUCT {
  POINT pt;
  HWND hwnd;
  UINT wHitTestCode;
  ULONG_PTR dwExtraInfo;
};

constexpr DWORD ERROR_INVALID_HOOK_HANDLE = 1404;
constexpr DWORD ERROR_INVALID_HOOK_FILTER = 1426;
constexpr DWORD ERROR_GLOBAL_ONLY_HOOK = 1429;

/// Installs a hook for one thread (thread id 0, a global hook, is not
/// supported: ERROR_GLOBAL_ONLY_HOOK); kinds other than WH_CBT and WH_MOUSE
/// give ERROR_INVALID_HOOK_FILTER. The module is kept and not used.
HHOOK SetWindowsHookExW(int kind, HOOKPROC proc, HINSTANCE module, DWORD thread_id);
/// Calls the hook after this one in its chain; 0 at the end of the chain.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wparam, LPARAM lparam);
/// FALSE with ERROR_INVALID_HOOK_HANDLE for a hook not installed.
BOOL UnhookWindowsHookEx(HHOOK hook);
