// The Win32 entry points of the window system, in a unit of their own: a
// library that links the base library without windows (the API's) never
// reaches the platform's windows through them.
#include "baselib/win32entry.h"

#include "plat/msgbox.h"
#include "win32entry_internal.h"

using btk_win32::Wide;

int btk_MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
  if (!btk_win32::unicode()) return MessageBoxA(owner, text, caption, style);
  Wide wide_text(text), wide_caption(caption);
  return MessageBoxW(owner, wide_text.get(), wide_caption.get(), style);
}
