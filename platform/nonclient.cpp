// The frame's sizes, from the system metrics.
#include "plat/nonclient.h"

#include "plat/error.h"
#include "plat/metrics.h"

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style) {
  if (rect == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  int x = 0;
  int y = 0;
  if ((style & WS_THICKFRAME) != 0) {
    x = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
    y = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CXPADDEDBORDER);
  } else if ((style & WS_DLGFRAME) != 0 || (ex_style & WS_EX_DLGMODALFRAME) != 0) {
    x = GetSystemMetrics(SM_CXFIXEDFRAME);
    y = GetSystemMetrics(SM_CYFIXEDFRAME);
  } else if ((style & WS_BORDER) != 0) {
    x = GetSystemMetrics(SM_CXBORDER);
    y = GetSystemMetrics(SM_CYBORDER);
  }
  if ((ex_style & WS_EX_CLIENTEDGE) != 0) {
    x += GetSystemMetrics(SM_CXEDGE);
    y += GetSystemMetrics(SM_CYEDGE);
  }
  if ((ex_style & WS_EX_STATICEDGE) != 0) {
    x += GetSystemMetrics(SM_CXBORDER);
    y += GetSystemMetrics(SM_CYBORDER);
  }
  int top = y;
  if ((style & WS_CAPTION) == WS_CAPTION)
    top += GetSystemMetrics((ex_style & WS_EX_TOOLWINDOW) != 0 ? SM_CYSMCAPTION : SM_CYCAPTION);
  if (menu) top += GetSystemMetrics(SM_CYMENU);
  rect->left -= x;
  rect->top -= top;
  rect->right += x;
  rect->bottom += y;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }
