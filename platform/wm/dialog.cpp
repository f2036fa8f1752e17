// Dialog windows from item-less templates and the dialog class's default
// procedure.
#include "plat/dialog.h"

#include <mutex>
#include <string>

#include "plat/error.h"
#include "plat/gdi.h"
#include "plat/metrics.h"
#include "plat/nonclient.h"

namespace {

// Builds a dialog window from a template in memory and answers the messages its dialog procedure
// leaves alone. CreateDialogIndirectParamW reads the fixed header and then the menu, class and
// title fields in that order, creates the window hidden, stores the procedure in it, sends
// WM_INITDIALOG and only then shows it. From then on DefDlgProcW offers each message to the stored
// procedure first and falls back to its own handling if the answer is 0.
constexpr const char16_t* kDialogClass = u"#32770";

// Reads a template's WORD-aligned menu or class field: nothing, a number
// after 0xFFFF, or a string.
const WORD* dialog_name_field(const WORD* at, std::u16string& text, WORD& number) {
  text.clear();
  number = 0;
  if (*at == 0) return at + 1;
  if (*at == 0xFFFF) {
    number = at[1];
    return at + 2;
  }
  while (*at != 0) text.push_back(static_cast<char16_t>(*at++));
  return at + 1;
}

// Unlike a menu or class field, a title has no number form, so 0xFFFF gets no special treatment
// here.
const WORD* dialog_string(const WORD* at, std::u16string& text) {
  text.clear();
  while (*at != 0) text.push_back(static_cast<char16_t>(*at++));
  return at + 1;
}

void dialog_register_class() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = DefDlgProcW;
    // Reserves the window's extra bytes in which the DWLP_ values, the procedure and its message
    // result, are kept.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
    wc.lpszClassName = kDialogClass;
    RegisterClassExW(&wc);
  });
}

}  // namespace

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND parent, DLGPROC proc,
                                LPARAM init) {
  // Templates with controls are refused outright instead of giving a dialog that lacks them.
  if (dialog_template == nullptr || dialog_template->cdit != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const DLGTEMPLATE t = *dialog_template;
  std::u16string menu, class_name, title;
  WORD menu_id, class_atom;
  const WORD* at = reinterpret_cast<const WORD*>(reinterpret_cast<const BYTE*>(dialog_template) + sizeof(DLGTEMPLATE));
  at = dialog_name_field(at, menu, menu_id);
  at = dialog_name_field(at, class_name, class_atom);
  dialog_string(at, title);  // a face name may follow (DS_SETFONT): there is no control to use it
  if (!menu.empty() || menu_id != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);  // windows have no menu bars
    return nullptr;
  }
  dialog_register_class();
  // An atom wins over a name, and a template with neither gets the standard dialog class.
  LPCWSTR cls = class_atom != 0 ? MAKEINTATOM(class_atom) : class_name.empty() ? kDialogClass : class_name.c_str();
  const DWORD style = t.style & ~WS_VISIBLE;  // shown after WM_INITDIALOG
  const DWORD ex_style = t.dwExtendedStyle | ((t.style & DS_MODALFRAME) != 0 ? WS_EX_DLGMODALFRAME : 0);
  // WS_POPUP together with WS_CHILD counts as a popup, whose position is then converted to the
  // screen below.
  const bool child = (t.style & (WS_CHILD | WS_POPUP)) == WS_CHILD;
  // The client area at x, y; the frame around it.
  RECT r{0, 0, t.cx, t.cy};
  AdjustWindowRectEx(&r, style, FALSE, ex_style);
  // AdjustWindowRectEx makes left and top negative by the frame's thickness. With a left frame of
  // 3, x = 50 puts the window at 47 and its client area at 50.
  POINT pos{t.x + r.left, t.y + r.top};
  // A popup's position is relative to the parent's client area unless DS_ABSALIGN says it is on
  // the screen already; a child's stays relative to its parent.
  if (parent != nullptr && !child && (t.style & DS_ABSALIGN) == 0) ClientToScreen(parent, &pos);
  HWND dialog = CreateWindowExW(ex_style, cls, title.c_str(), style, pos.x, pos.y, r.right - r.left,
                                r.bottom - r.top, parent, nullptr, instance, nullptr);
  if (dialog == nullptr) return nullptr;
  // Stored after creation, so the messages sent during CreateWindowExW do not reach the procedure;
  // WM_INITDIALOG is the first one sent to it from here.
  SetWindowLongPtrW(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  SendMessageW(dialog, WM_INITDIALOG, 0, init);
  // The procedure may destroy the dialog while handling WM_INITDIALOG or being shown, so the
  // handle is checked again before each use and before it is returned.
  if (IsWindow(dialog) && (t.style & WS_VISIBLE) != 0) ShowWindow(dialog, SW_SHOWNORMAL);
  return IsWindow(dialog) ? dialog : nullptr;
}

LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam) {
  if (auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrW(dialog, DWLP_DLGPROC))) {
    // Cleared before each call, so a procedure that answers nonzero without setting a result
    // returns 0 and not the value left by an earlier message.
    SetWindowLongPtrW(dialog, DWLP_MSGRESULT, 0);
    const INT_PTR answer = proc(dialog, message, wparam, lparam);
    // For WM_INITDIALOG the answer itself is the result; for other messages nonzero only means
    // handled, and the result is in DWLP_MSGRESULT.
    if (answer != 0) return message == WM_INITDIALOG ? answer : GetWindowLongPtrW(dialog, DWLP_MSGRESULT);
  }
  switch (message) {
    case WM_INITDIALOG: return 0;
    case WM_CLOSE:
      // Closing is turned into a click on Cancel and posted, so the procedure decides later
      // whether the dialog ends; nothing is destroyed here.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return 0;
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(dialog, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, GetSysColorBrush(COLOR_BTNFACE));
      // Nonzero tells the sender that the background has been erased.
      return 1;
    }
    default: return DefWindowProcW(dialog, message, wparam, lparam);
  }
}
