// Services that are absent here, answering as Windows does without them:
// OLE is only counted (no drag and drop yet) and there is no input method.
#pragma once

#include "plat/error.h"
#include "plat/gdi.h"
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
/// No window has a context: the previous one is null, whatever is given.
HIMC ImmAssociateContext(HWND window, HIMC context);
constexpr DWORD IACE_CHILDREN = 0x0001;
constexpr DWORD IACE_DEFAULT = 0x0010;
constexpr DWORD IACE_IGNORENOCONTEXT = 0x0020;
/// TRUE for a window, FALSE for none; nothing changes.
BOOL ImmAssociateContextEx(HWND window, HIMC context, DWORD flags);

// Accessibility events: there is no listener, so nothing is sent.
constexpr DWORD EVENT_OBJECT_FOCUS = 0x8005;
constexpr LONG OBJID_CARET = -8;
constexpr LONG CHILDID_SELF = 0;
void NotifyWinEvent(DWORD event, HWND window, LONG object, LONG child);

// The composition calls, for the context there never is: each refuses the
// null context.
constexpr DWORD GCS_COMPSTR = 0x0008;
constexpr LONG IMM_ERROR_GENERAL = -2;
constexpr DWORD CFS_DEFAULT = 0x0000, CFS_RECT = 0x0001, CFS_POINT = 0x0002, CFS_FORCE_POSITION = 0x0020;
struct COMPOSITIONFORM {
  DWORD dwStyle;
  POINT ptCurrentPos;
  RECT rcArea;
};
/// IMM_ERROR_GENERAL for the null context.
LONG ImmGetCompositionStringW(HIMC context, DWORD index, LPVOID buffer, DWORD bytes);
/// FALSE for the null context.
BOOL ImmSetCompositionFontW(HIMC context, LOGFONTW* font);
BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
BOOL ImmSetCompositionWindow(HIMC context, COMPOSITIONFORM* form);
