// Menus: the window's system menu and popup menus tracked in a modal loop.
#pragma once

#include "plat/window.h"

constexpr UINT MF_BYCOMMAND = 0x0000, MF_BYPOSITION = 0x0400, MF_ENABLED = 0x0000, MF_GRAYED = 0x0001,
               MF_DISABLED = 0x0002, MF_STRING = 0x0000, MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000, TPM_RIGHTBUTTON = 0x0002, TPM_VERTICAL = 0x0040, TPM_NONOTIFY = 0x0080,
               TPM_RETURNCMD = 0x0100, TPM_VERPOSANIMATION = 0x1000, TPM_NOANIMATION = 0x4000;
constexpr UINT MF_HILITE = 0x0080, MF_SYSMENU = 0x2000, MF_MOUSESELECT = 0x8000;
constexpr UINT WM_CONTEXTMENU = 0x007B, WM_INITMENU = 0x0116, WM_INITMENUPOPUP = 0x0117,
               WM_MENUSELECT = 0x011F, WM_ENTERMENULOOP = 0x0211, WM_EXITMENULOOP = 0x0212;
constexpr WPARAM SC_MOUSEMENU = 0xF090;

constexpr DWORD ERROR_INVALID_MENU_HANDLE = 1401;

struct TPMPARAMS {
  UINT cbSize;  // sizeof(TPMPARAMS)
  RECT rcExclude;  // screen rectangle the menu keeps off
};

/// The window's system menu: "&Restore" (SC_RESTORE), "&Move", "&Size",
/// "Mi&nimize", "Ma&ximize", a separator and "&Close" (SC_CLOSE), the first
/// five greyed by the window's state and styles each time it is asked for
/// or shown. `revert` TRUE puts back the default items and answers null.
/// Null for a child window; ERROR_INVALID_WINDOW_HANDLE for a window that
/// is gone.
HMENU GetSystemMenu(HWND window, BOOL revert);

/// An empty popup menu, and its end; FALSE with ERROR_INVALID_MENU_HANDLE
/// for a wrong menu or a system menu.
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);

/// Greys (MF_GRAYED), disables (MF_DISABLED) or enables an item found by
/// command (MF_BYCOMMAND) or by position (MF_BYPOSITION); answers its
/// former MF_GRAYED | MF_DISABLED bits, or (UINT)-1 when there is no such
/// item.
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
/// Puts a string item (MF_STRING, '&' before its mnemonic, '\t' before a
/// right-aligned part) or a separator (MF_SEPARATOR) before the item found by
/// command or position; (UINT)-1 by position appends. FALSE with
/// ERROR_INVALID_MENU_HANDLE for a wrong menu, ERROR_INVALID_PARAMETER when
/// the item to insert before is missing (by command).
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCWSTR text);
/// How many items; -1 for a wrong menu.
int GetMenuItemCount(HMENU menu);
/// The command of the item at a position; (UINT)-1 for a separator or none.
UINT GetMenuItemID(HMENU menu, int position);
/// The item's MF_GRAYED, MF_DISABLED and MF_SEPARATOR bits; (UINT)-1 when
/// there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);

/// Shows the menu in a popup window of its own at (x, y) (screen) and runs
/// a modal loop until an item is chosen or the menu is cancelled. The owner
/// gets WM_ENTERMENULOOP, WM_INITMENU and WM_INITMENUPOPUP first,
/// WM_MENUSELECT (the item's command; MF_HILITE, its MF_GRAYED and
/// MF_DISABLED, MF_SYSMENU, MF_MOUSESELECT when the pointer moved it; the
/// menu) each time the highlight lands on an item, WM_MENUSELECT with 0xFFFF
/// and no menu and then WM_EXITMENULOOP at the end (none of them with
/// TPM_NONOTIFY). The popup keeps inside the
/// work area of its monitor and off `params`' rectangle (below or above it
/// with TPM_VERTICAL, right or left of it otherwise). Up and Down move the
/// selection, Enter chooses it, an item's mnemonic chooses the item, Esc,
/// Alt or a press outside cancels; the pointer selects and its release
/// chooses (the right button too with TPM_RIGHTBUTTON). Greyed and disabled
/// items are never chosen. With TPM_RETURNCMD answers the chosen command, 0
/// when cancelled; otherwise posts WM_SYSCOMMAND (a system menu) or
/// WM_COMMAND to the owner and answers TRUE, FALSE when cancelled.
/// A double click on the icon of the window whose system menu is shown
/// chooses SC_CLOSE.
/// A command given ahead by plat::answer_next_popup_menu is taken instead
/// of showing the popup (after the first notifications).
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, TPMPARAMS* params);

// The default window procedure opens the system menu for SC_KEYMENU with a
// space (Alt+Space), for SC_MOUSEMENU (a press on the caption's icon) and
// for WM_CONTEXTMENU on the caption or its icon (the right button's release
// there); a child's WM_CONTEXTMENU goes to its parent.

namespace plat {
/// The next popup menu tracked (in any thread) answers `command` at once,
/// as if the user chose it: no popup is shown, and a command the menu has
/// no choosable item for cancels it. Calls queue up, oldest first.
void answer_next_popup_menu(UINT command);
/// The popup window class of menus.
inline constexpr const char16_t* kMenuClass = u"#32768";
}  // namespace plat
