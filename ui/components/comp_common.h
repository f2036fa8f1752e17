// What the basic component classes share: attribute access by id, their
// child window (real or virtual) with its parts record, and the caption
// record filled from a component's attributes.
#pragma once

#include <cstdint>

#include "plat/window.h"
#include "uicomponents/comp_attrs.h"
#include "uicomponents/comp_window.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"

namespace comp {

/// A live component key: neither the error handle nor 0.
inline bool valid(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }
inline bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
inline bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
/// A key attribute's default: no key.
inline constexpr intptr_t kNoKey = static_cast<intptr_t>(DB_HANDLE_ERROR);
/// A size attribute's default, given by address.
inline const double kZeroSize = 0.0;
/// An integer attribute or argument that was not given.
inline constexpr int kUnset = -32768;
/// The focus actions.
inline constexpr int kActFocusIn = UI_FocusIn_Action, kActFocusOut = UI_FocusOut_Action;
/// In the wparam of an enter or leave message: no help event follows.
inline constexpr WPARAM kNoHelp = 0x20000;
/// A background colour index: the standard colour, none of the component's own.
inline constexpr int kNoColor = 255;

/// The caption fields that a component's attributes give.
void fill_caption(DBHandle c, ui_caption_t* cap);
/// Attributes whose change shows in the picture of a component that shows
/// a label: its text or image, their colours, alignment and font.
bool changes_label_look(int attribute);

/// WM_PAINT of a component window: paints through its own WM_PRINTCLIENT
/// between the begin and end of painting; answers 0.
LRESULT paint_through_print_client(HWND w);

/// WM_ERASEBKGND of a component window: fills the client area with the
/// component's background colour unless it has none (-1) or the standard
/// one (255); answers 1 (erased) either way.
LRESULT erase_background(DBHandle c, HWND w, WPARAM dc);

/// Animated images: a realized, visible and sensitive component watches
/// the frame changes of its Bitmap image; on_frame gets the component.
bool watches_image(DBHandle c);
void watch_image(DBHandle c, ui_image_frame_fn on_frame);
void unwatch_image(DBHandle c, ui_image_frame_fn on_frame);
/// Watches or stops watching as the component's state now asks.
void follow_image(DBHandle c, ui_image_frame_fn on_frame);

/// The component's parent, else its parent in the database.
DBHandle parent_of(DBHandle c);
/// The FlyOutButton above the ToolBar that holds a button, or
/// DB_HANDLE_ERROR.
DBHandle flyout_of(DBHandle c);

/// The caption layout flags a button's state adds: its rich text, the
/// focus cue where the device shows them and the button has the focus
/// (focus bit 2) outside a popup, and hidden underlines where the device
/// hides them.
int caption_state_flags(DBHandle c, int focus);

/// The inquire row of a component whose value attribute (value_id) is
/// undefined while it shows the mixed value: that inquire fails, as does
/// any the class cannot answer, each reported for the row fn. 0 or -1.
int inquire_unless_mixed(DBHandle c, int id, void* out, int* count, int value_id, const char* fn);

/// Puts a button in the standard width group when it asks for the standard
/// width without a group of its own, or allows it and is a plain button
/// (button style 1) that no side attaches, outside a menu.
void join_standard_width(DBHandle c, int button_style);

/// A drag item a class keeps as the text it was given (the generic methods
/// take it for an item's name): stored, and copied out for an inquiry; 0,
/// or -1 without a value or room.
int set_drag_item_text(DBHandle c, const void* value);
int drag_item_text_copy(DBHandle c, void* out);
/// The size of an image (by name) or a text laid out alone in a button's
/// caption (flags as for the caption layout; 8 a menu item, whose text
/// keeps the item's side margins); 0.
int measure_in_caption(ui_caption_t* cap, int flags, const char* image, const char16_t* text, int* size);
/// A button's size from its laid-out caption: a menu item's size at the
/// least in a menu (flags 8), then within its columns and max columns.
void fit_button_size(DBHandle c, const ui_caption_t& cap, int flags, int* width, int* height);

/// Measures an image (by name) or a text as the class lays it out into
/// size (width, height); 0 or -1.
using measure_fn = int (*)(DBHandle c, const char* image, const char16_t* text, int* size);
/// The image and string size operations: the image name or the text, then
/// where the size goes, measured by the class; -1 when either is missing.
int size_operation(DBHandle c, int operation, ui_arg_cursor* args, measure_fn measure);
/// The set-font operation: name, style and size become the component's
/// font; when that changed the font, changed (when given) follows. 0.
int set_font_operation(DBHandle c, ui_arg_cursor* args, void (*changed)(DBHandle c));
/// The redraw operation of a button: its view invalidated, or its window
/// redrawn.
int redraw_operation(DBHandle c);

}  // namespace comp

/// The same for a window that is always real: DestroyWindow.
int _uint_destroy_main_window(DBHandle c);
/// The attribute-modified op of components whose label shows in their
/// window: a Label change redraws it; 0.
int _uint_redraw_on_label(DBHandle c, int attribute);
/// The focus op: the active window (parts field 1) takes the focus; 0.
int _uint_focus_active_window(DBHandle c);
