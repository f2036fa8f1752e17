// Services that are absent here, answering as Windows does without them:
// OLE is only counted (no drag and drop yet) and there is no input method.
#pragma once

#include "plat/error.h"
#include "plat/window.h"

constexpr HRESULT S_FALSE = 1;

/// S_OK the first time on a thread, S_FALSE for further calls; each call
/// wants an OleUninitialize.
HRESULT OleInitialize(LPVOID reserved);
void OleUninitialize();

struct HIMC__;
using HIMC = HIMC__*;
/// There is no input method: null.
HIMC ImmGetContext(HWND window);
/// FALSE for the null context.
BOOL ImmReleaseContext(HWND window, HIMC context);
