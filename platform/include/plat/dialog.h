// Dialog windows made from an in-memory template without items: the
// "#32770" class and its default procedure. Dialog units are pixels (base
// units of 4 x 8), so the template's 16-bit values are pixels.
#pragma once

#include "plat/window.h"

using DLGPROC = INT_PTR (*)(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);

/// The fixed start of a template, laid out as in memory (2-byte packing);
/// after it, each WORD-aligned: the menu (0x0000 none, 0xFFFF and an
/// ordinal, or a string), the class (0x0000 "#32770", 0xFFFF and an atom,
/// or a string), the title, and with DS_SETFONT a point size and a face
/// name.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;  // the number of items
  short x;
  short y;
  short cx;
  short cy;
};
#pragma pack(pop)
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

constexpr DWORD DS_ABSALIGN = 0x01, DS_SYSMODAL = 0x02, DS_SETFONT = 0x40, DS_MODALFRAME = 0x80,
                DS_NOIDLEMSG = 0x100, DS_SETFOREGROUND = 0x200;
constexpr UINT WM_INITDIALOG = 0x0110, WM_COMMAND = 0x0111;
constexpr int IDOK = 1, IDCANCEL = 2;
constexpr WORD BN_CLICKED = 0;
/// The dialog class's window bytes: the result of the last message, the
/// dialog procedure, and a value of the program's own.
constexpr int DLGWINDOWEXTRA = 30;
constexpr int DWLP_MSGRESULT = 0, DWLP_DLGPROC = 8, DWLP_USER = 16;

/// Makes the dialog window (DS_MODALFRAME adds WS_EX_DLGMODALFRAME): a top-level window owned by the parent's root
/// (a child with WS_CHILD), its client area cx x cy at x, y of the
/// parent's client area (of the screen with DS_ABSALIGN or without a
/// parent). The procedure gets WM_INITDIALOG (wparam 0: there is no
/// control to focus; lparam the caller's value) before a WS_VISIBLE window
/// is shown. A template with items fails with ERROR_INVALID_PARAMETER, as
/// does an unknown class (ERROR_CANNOT_FIND_WND_CLASS).
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialog_template, HWND parent,
                                DLGPROC proc, LPARAM init);
/// The dialog class's procedure: the dialog procedure first; its non-zero
/// answer returns DWLP_MSGRESULT (WM_INITDIALOG: the answer itself).
/// Otherwise WM_CLOSE posts WM_COMMAND IDCANCEL (BN_CLICKED), WM_ERASEBKGND
/// fills the client area with COLOR_BTNFACE, and everything else goes to
/// DefWindowProcW.
LRESULT DefDlgProcW(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
