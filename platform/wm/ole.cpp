// OLE and the input-method manager, absent: counted and answered as
// Windows answers without them.
#include "plat/ole.h"

namespace {

thread_local int t_ole_count = 0;

}  // namespace

HRESULT OleInitialize(LPVOID) { return t_ole_count++ == 0 ? S_OK : S_FALSE; }

void OleUninitialize() {
  if (t_ole_count > 0) --t_ole_count;
}

HIMC ImmGetContext(HWND) { return nullptr; }

BOOL ImmReleaseContext(HWND, HIMC context) { return context != nullptr; }

HIMC ImmAssociateContext(HWND, HIMC) { return nullptr; }

BOOL ImmAssociateContextEx(HWND window, HIMC, DWORD) { return IsWindow(window); }

void NotifyWinEvent(DWORD, HWND, LONG, LONG) {}

LONG ImmGetCompositionStringW(HIMC, DWORD, LPVOID, DWORD) { return IMM_ERROR_GENERAL; }

BOOL ImmSetCompositionFontW(HIMC context, LOGFONTW*) { return context != nullptr; }

BOOL ImmGetCompositionWindow(HIMC context, COMPOSITIONFORM*) { return context != nullptr; }

BOOL ImmSetCompositionWindow(HIMC context, COMPOSITIONFORM*) { return context != nullptr; }
