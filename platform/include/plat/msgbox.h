// Message boxes: drawn and modal where windows can be seen, two lines on
// standard error where they cannot.
#pragma once

#include <string>
#include <vector>

#include "plat/dialog.h"
#include "plat/wm_input.h"

constexpr UINT MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3, MB_YESNO = 0x4,
               MB_RETRYCANCEL = 0x5;
constexpr UINT MB_ICONERROR = 0x10, MB_ICONQUESTION = 0x20, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40;
constexpr UINT MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200;
constexpr int IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

/// Where windows can be seen (plat::interactive()): a modal box of its own
/// with the caption, the type's icon, the text in the message font and the
/// type's buttons (MB_OK ... MB_RETRYCANCEL, the default one of
/// MB_DEFBUTTON1-3); the owner is disabled meanwhile, the icon's beep
/// sounds, and the answer is the pressed button (IDOK ... IDNO). Enter
/// presses the default button, Left and Right move it; a button's
/// underlined letter ("&Yes", "&No", "&Abort", "&Retry", "&Ignore"), with
/// Alt or without, presses it; Esc and the close
/// box answer IDCANCEL where there is a Cancel button and IDOK for MB_OK,
/// and do nothing otherwise.
/// Elsewhere writes the caption and the text to standard error (each on a
/// line of its own) and answers 0 with ERROR_NOT_SUPPORTED, never a button
/// the user did not press.
int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT style);
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

namespace plat {
struct MessageBoxRecord {
  std::u16string caption;
  std::u16string text;
  UINT style;
};
/// Every message box asked for so far, oldest first.
std::vector<MessageBoxRecord> message_boxes();
/// The class of the boxes' windows.
inline constexpr const char16_t* kMessageBoxClass = u"ZvMessageBox";
}  // namespace plat
