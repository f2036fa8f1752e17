// Shared between the Dialog class and its window half.
#pragma once

#include "comp_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiplatform/dialog_input.h"
#include "uiresources/trail.h"

namespace dlg {

// The Dialog's own attributes.
inline constexpr int kInsideHorz = UI_dialog_inside_screen_horz_Attr,
                     kInsideVert = UI_dialog_inside_screen_vert_Attr,
                     kHaveChildResized = UI_dialog_have_child_resized_Attr,
                     kProgResize = UI_dialog_prog_resize_Attr, kFocused = UI_dialog_focused_Attr,
                     kDelayedSelect = UI_dialog_delayed_select_Attr,
                     kIssuedSelect = UI_dialog_issued_select_Attr,
                     kRegisteredSelect = UI_dialog_registered_select_Attr,
                     kScreenRect = UI_dialog_screen_rect_x_Attr,
                     kFrameStyleID = UI_dialog_frame_style_id_Attr,
                     kFrameMargins = UI_dialog_frame_margins_Attr,
                     kNaturalWidth = UI_dialog_natural_width_Attr,
                     kNaturalHeight = UI_dialog_natural_height_Attr,
                     kDockedParent = UI_dialog_docked_parent_Attr,
                     kDialogXOffset = UI_dialog_x_offset_Attr,
                     kDialogYOffset = UI_dialog_y_offset_Attr,
                     kSystemFunctions = UI_dialog_system_functions_Attr,
                     kDialogClientRect = UI_dialog_client_rect_Attr;

// The frame's style parts.
inline constexpr int kFramePart = 212, kMaximizedFramePart = 213;
// The banding setting's bits.
inline constexpr int kBandingLoop = 1, kBandingMove = 2, kBandingResize = 4;
// The actions the Dialog raises, records or replays.
inline constexpr int kActionArm = UI_Arm_Action, kActionDisarm = UI_Disarm_Action,
                     kActionSelect = UI_Select_Action, kActionActivate = UI_Activate_Action,
                     kActionClose = UI_Close_Action, kActionResize = UI_Resize_Action,
                     kActionMove = UI_Move_Action, kActionMinimize = UI_Minimize_Action,
                     kActionRestore = UI_Restore_Action, kActionDefaultButton = UI_DefaultButton_Action;
// The system-function codes a dialog keeps an entry for (title-bar buttons
// and the system menu), 1 to 12.
inline constexpr int kSystemFunctionCodes = 13;
// Posted to the application window after it was activated.
inline constexpr unsigned kAppActivated = 29798;

/// A key the database still holds.
inline bool held(DBHandle d) { return d != DB_HANDLE_ERROR && db_key_is_valid(d) != 0; }
/// An integer attribute as the database keeps it, or fallback.
inline int int_attr(DBHandle d, int id, int fallback) {
  int v = fallback;
  return _ui_attr_retrieve(d, id, &v) == 0 ? v : fallback;
}
/// A modal dialog keeps the user's input from d.
inline bool blocked(DBHandle d) { return _ui_env_dlg_can_get_user_input(d) == 2; }

/// A dialog as a callback's data.
inline void* as_data(DBHandle d) { return reinterpret_cast<void*>(static_cast<intptr_t>(d)); }

/// A key attribute of a component, or DB_HANDLE_ERROR when it has none.
inline DBHandle handle(DBHandle c, int id) {
  return static_cast<DBHandle>(comp::get(c, id, static_cast<int>(DB_HANDLE_ERROR)));
}

}  // namespace dlg

/// The window half of a dialog in a display mode.
struct dialog_ops {
  int (*realize)(DBHandle owner, DBHandle dialog, const char* name);
  /// keep_hidden: the window takes the dialog's geometry without showing.
  int (*manage)(DBHandle dialog, int keep_hidden);
  int (*unmanage)(DBHandle dialog);
  int (*destroy)(DBHandle dialog);
  int (*modify)(DBHandle dialog, int attribute);
  int (*do_operation)(DBHandle dialog, int operation, ui_arg_cursor* args);
  int (*allow_event)(DBHandle dialog, const void* event);
  int (*min_size_changed)(DBHandle dialog);
  int (*refresh)(DBHandle dialog);
  int (*set_focus)(DBHandle dialog);
};
/// The window half of the current display mode; null where dialogs have no
/// window of their own.
const dialog_ops* dialog_platform();
/// The window half of the Windows back end.
const dialog_ops* uint_dialog_ops();
/// The window half of the windowless display mode (window objects and views).
const dialog_ops* dialog_windowless_ops();
/// The end of a move or size loop: the held Resize and Move with
/// _UserResize 1, the Exit action after banding, the delayed select.
void dialog_end_move_loop(DBHandle dialog);

// The title bar the toolkit draws (components marked with system
// functions).
/// At create: the system's or the toolkit's title bar; builds the toolkit's.
void dialog_build_title_bar(DBHandle dialog);
/// Rebuilds _SystemFunctions from the dialog's components and sets up new entries.
void dialog_update_system_functions(DBHandle dialog);
/// Brings the entry of code in line with the dialog (full: every setting).
void dialog_setup_system_function(DBHandle dialog, int code, int full);
/// The set_callback method: Close and help bindings reach the buttons; 0.
int dialog_titlebar_set_callback(DBHandle dialog, int action);
/// After _Maximized changed: the maximise buttons' flags, look and help.
void dialog_titlebar_maximized(DBHandle dialog);

/// A dialog with a window of its own: neither contained nor docked.
bool dialog_is_free(DBHandle dialog);
/// Content rectangle {x, y, width, height} to the outer one (outer 1) or
/// back (outer 0), in place: the frame and client style margins.
void dialog_frame_rect(DBHandle dialog, int* rect, int outer);
/// Lays the contents out for size {width, height}; with set_size the size
/// is stored. The child that resized itself, if any, in *unexpected.
int dialog_layout_contents(DBHandle dialog, const int* size, int set_size, DBHandle* unexpected);
/// Shows the dialog where it belongs; *size_changed tells whether that
/// changed its size. 0 or -1.
int display_dialog(DBHandle dialog, int* size_changed);
/// Sizes the whole dialog again after a change of its contents; flag 1
/// marks the resize as the program's. 0 or -1.
int dialog_child_resized(DBHandle dialog, int flag);
/// Places the dialog of content size (width, height) before it shows; 0 or -1.
int dialog_position_pre_display(DBHandle dialog, int width, int height);

// Operations on the dialog's children and grid; each 0 or -1.
int dialog_add_component(DBHandle dialog, ui_arg_cursor* args);
int dialog_copy_component(DBHandle dialog, ui_arg_cursor* args);
int dialog_delete_component(DBHandle dialog, ui_arg_cursor* args);
/// A child whose class the Dialog refuses is reported and left: 0.
int dialog_reparent_component(DBHandle dialog, ui_arg_cursor* args);
int dialog_grid_inquire(DBHandle dialog, ui_arg_cursor* args);
/// With retrieve set the answers are recorded for the caller to free.
int dialog_item_inquire(DBHandle dialog, ui_arg_cursor* args, int retrieve);
int dialog_item_modify(DBHandle dialog, ui_arg_cursor* args);
int dialog_grid_size(DBHandle dialog, ui_arg_cursor* args);
int dialog_reset_grid(DBHandle dialog);

// Attribute steps, focus, callbacks, keys and trail readers.
/// After a value is stored; 0 or -1.
int dialog_post_modify(DBHandle dialog, int attribute);
/// A select held back while the dialog is minimised or pressed runs from
/// the main thread's callbacks; cancelling takes it out again.
void dialog_register_select(DBHandle dialog);
void dialog_cancel_select(DBHandle dialog);
/// Before the dialog's own callbacks of action; 0 or -1.
int dialog_pre_callback(DBHandle dialog, int action);
/// Offers key to the grid's components after target (DB_HANDLE_ERROR:
/// from the start) until one takes it (0); the last answer.
int dialog_accelerator(DBHandle dialog, DBHandle target, int key);
/// A key routed to the dialog closes it when it takes input, else beeps; 0.
int dialog_close_accelerator(DBHandle dialog, int key);
/// The trail data of action read back; super reads what the dialog leaves.
int dialog_read_trail(DBHandle dialog, int action, const WCHAR** cursor, ui_trail_reader super);

// Painting.
/// The superclass's background, which the dialog paints through.
void dialog_set_super_background(ui_method super);
/// The background under rect (offset: where the dialog's origin lies),
/// with the frame the toolkit draws and the client style's part.
int dialog_draw_background(DBHandle dialog, DBHandle child, const int* rect, void* excluded, const int* offset,
                           void* gc);
/// The background, then every shown child at its place; area {x, y,
/// width, height} is where the dialog lies.
int dialog_draw_foreground(DBHandle dialog, void* gc, const void* area);

// ---- Tutorial playback of a move or resize ---------------------------------------------------

/// The frame zone a user drags for the change (1 top left ... 9 bottom
/// right, 5 the move zone) and the cursor image it shows.
int dialog_frame_zone(int dx, int dy, int dw, int dh);
const char* dialog_zone_cursor(int zone);
/// The animation's length in microseconds: the desktop's Delay for a
/// travel as long as the screen's larger side.
long long dialog_animation_length(int dx, int dy, int dw, int dh, int delay, int screen);
/// Animates the frame to the rectangle (negative keeps a value), then moves
/// and resizes the dialog: 0 when nothing changes, else the resize's result.
int dialog_animate_frame(DBHandle dialog, int x, int y, int width, int height);
