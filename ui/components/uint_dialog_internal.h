// Shared by the dialog window's halves: the window's record, the frame
// metrics and the moves that keep the hidden owner with the window.
#pragma once

#include <string>

#include "dialog_internal.h"
#include "plat/window.h"
#include "plat/wm_hook.h"
#include "uikernel/action_ids.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

namespace udlg {

// Attributes both halves read or write.
using dlg::kDelayedSelect, dlg::kDialogClientRect, dlg::kDockedParent, dlg::kFocused,
    dlg::kFrameStyleID, dlg::kIssuedSelect, dlg::kProgResize;
constexpr int kSizeBoxPart = 197;
using dlg::kActionActivate, dlg::kAppActivated;
constexpr int kActionClose = UI_Close_Action, kActionResize = UI_Resize_Action,
              kActionMove = UI_Move_Action, kActionMinimize = UI_Minimize_Action,
              kActionRestore = UI_Restore_Action, kActionEnter = UI_Enter_Action,
              kActionExit = UI_Exit_Action, kActionHelp = UI_Help_Action;
constexpr UINT kDeferErase = 0x2000;  // SWP_DEFERERASE
// The toolkit's own dialog messages.
constexpr UINT kDeferredActivation = 29797, kMouseReleased = 29799, kRestackAfterDisable = 29800;

/// What a dialog window keeps beside the dialog.
struct dialog_data {
  int activation_code = 2;
  int raise_state = 0;
  HWND hidden_parent = nullptr;
  HWND size_box = nullptr;
  int mouse_activate = 3;
  int pending_button = 0;
  RECT last{};
  int disabled_by_input = 0;
  int disabled_by_application = 0;
};
inline constexpr const char16_t* kDataProp = u"UINT Dialog Data";

dialog_data* data_of(HWND w);
/// The dialog a window holds, or 0 when none (or no longer valid).
DBHandle dialog_of(HWND w);
/// The frame around the client area: x, y (negative) and the extra width
/// and height.
ui_rect_t decor_metrics(HWND w, bool as_is, bool system_frame);
/// Moves the hidden owner with the dialog, then the dialog (flags 0: only
/// the owner, to the window's rectangle).
void set_window_pos(HWND w, HWND after, int x, int y, int width, int height, UINT flags);
bool foreground_is_ours();
/// The label with its line breaks made CR LF.
std::u16string title_of(DBHandle d);
/// Enables or disables a window without the dialogs hearing of it as an
/// application-wide change.
void enable_window(HWND w, bool on);
/// True while enable_window runs.
bool enabling();
/// Set while a restore hides and shows the window again: the activation
/// messages of that moment leave _Focused alone.
bool& suppress_activation();
/// The window procedure of every dialog window.
LRESULT proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam);
/// The window class "Dialog" (registered on first use) or 0.
ATOM register_class();
/// The size box's window class, or 0.
ATOM register_size_box_class();
/// The window class "DialogDS" (a dialog with a drop shadow), or 0.
ATOM register_shadow_class();
/// 1 while the window's thread runs a move or size loop of this window.
bool in_move_size(HWND w);
bool system_frame(DBHandle d);
/// The mouse hook that finishes handing the activation to a blocking
/// dialog at the next button release, removed early when the dialog it
/// was installed for goes (DB_HANDLE_ERROR: whichever).
void remove_mouse_hook(DBHandle for_dialog);
bool mouse_hook_installed();

}  // namespace udlg
