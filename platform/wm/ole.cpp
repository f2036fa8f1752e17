// OLE initialisation, only counted, and accessibility events, which no
// one listens to.
#include "plat/ole.h"

namespace {

thread_local int t_ole_count = 0;

}  // namespace

HRESULT OleInitialize(LPVOID) { return t_ole_count++ == 0 ? S_OK : S_FALSE; }

void OleUninitialize() {
  if (t_ole_count > 0) --t_ole_count;
}

void NotifyWinEvent(DWORD, HWND, LONG, LONG) {}
