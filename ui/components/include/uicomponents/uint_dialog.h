// The Dialog's window in the Windows back end: what other parts of the
// toolkit call directly.
#pragma once

#include "plat/window.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"

/// Brings the dialog's group of the stacking list (the whole list with
/// whole_list) to the front of the real windows in one move, chaining
/// their owners for the moment; moving counts the dialog's window as shown.
/// The window the dialog belongs behind, or null. Toolkit thread only.
HWND _uint_dialog_restack(DBHandle dialog, int moving, int whole_list);
/// The raise state of a dialog window (0 idle, 1 lowering or hiding, 2
/// moved by a restack, 3 restack pending); -1 for a window without record.
int _uint_dialog_raise_state(HWND window);

/// The sizing zone of a client point of a dialog whose frame the toolkit
/// draws: 1 to 9 in reading order (the middle, and no zone, 0). cursor,
/// when given, gets the name of the zone's cursor image (the dialog's own
/// cursor outside the zones).
int _ui_dialog_hit_test(DBHandle dialog, int x, int y, const char** cursor);
/// Every change of a dialog window's place or client size: x and y -32768
/// and a negative width or height mean unchanged. Stores the place, lays
/// the contents out for a new size and raises, queues or holds Move and
/// Resize; 0.
int _ui_dialog_resize_CB(DBHandle dialog, int x, int y, int width, int height);
/// Rebuilds a contained dialog's window under a new parent: same class,
/// styles, properties, procedure and dialog, the children moved over. The
/// new window, or null.
HWND _uint_dialog_recreate_window(HWND window, HWND new_parent);
/// Paints the dialog into a window's graphic context through a buffer.
void _uint_dialog_print_client(DBHandle dialog, ui_gc_t* gc);
/// Whether a dialog about to be made wants a button on the taskbar: with
/// a minimise button, or a system menu or plain frame while no other
/// dialog stands for the application there. 1 or 0.
int _uint_dialog_wants_taskbar_button(DBHandle dialog);
/// Whether an always-on-top tool dialog goes above every other window
/// now (a menu open, a capture the toolkit does not use, or background
/// raising allowed). 1 or 0.
int _ui_dialog_wants_topmost(DBHandle dialog);
/// The application window's handler of WM_ACTIVATEAPP and of the
/// deferred activation it posts: the dialogs come forward in their order.
LRESULT _uint_dialog_app_message_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// The procedure of a dialog's size box: sizes its dialog from the corner
/// (or the one side a fixed dimension leaves).
LRESULT _uint_sizebox_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
/// The names of the dialog's big and small images (null for none): the
/// first that can be made of Bitmap (TitleBarImage) on the dialog, up its
/// _Parent chain and on its class; the big one falls back to the logo,
/// the small one to the big toolkit image's small twin. 0.
int _ui_dialog_get_icons(DBHandle dialog, const char** big, const char** small);
/// Sets the window's icons (and its hidden owner's) from the dialog's
/// images; a close box alone on a system frame has no icon of its own.
void _uint_dialog_set_icons(DBHandle dialog);
/// Destroys the icons of the window and of its hidden owner (the shared
/// application icon excepted), each once.
void _uint_dialog_destroy_icons(HWND window, HWND hidden_parent);
/// Keeps bits 0-3 of _DisplayFlags in step with the keyboard cues: the
/// system setting (from_system 1) or the window's state, redrawing the
/// window on a change of the latter.
void _uint_dialog_update_key_cues(DBHandle dialog, HWND window, int from_system);
/// Shapes a free dialog's window of that size like its frame: the style's
/// frame part when the toolkit draws the frame, the dialog's own part when
/// it has none; keeps the frame margins in _FrameMargins.
void _uint_dialog_apply_frame_shape(DBHandle dialog, HWND window, int width, int height);
