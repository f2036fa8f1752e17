// Shared between the OptionMenu's files: its sub-components, its value
// texts and selection path, the drop-down and keys, and its native part by
// display mode. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/db.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/keys.h"

namespace optm {

// The sub-components: the text field, the current choice, the drop-down
// list.
constexpr int kInput = 0, kChoice = 1, kPopup = 2;
// Input types.
constexpr int kString = 0, kWide = 1, kInteger = 2, kDouble = 3;
// Style states.
constexpr int kNormal = UI_STATE_NORMAL, kHot = UI_STATE_HOT, kPressed = UI_STATE_PRESSED,
              kDisabled = UI_STATE_DISABLED, kSelected = UI_STATE_SELECTED, kHover = UI_STATE_HOVER;
// Key ids (bits 16-23 of a key value) and modifiers.
constexpr int kEscape = UI_KEY_ID_ESCAPE, kLeft = UI_KEY_ID_LEFT, kRight = UI_KEY_ID_RIGHT,
              kUp = UI_KEY_ID_UP, kDown = UI_KEY_ID_DOWN, kTab = UI_KEY_ID_TAB,
              kPageUp = UI_KEY_ID_PAGE_UP, kPageDown = UI_KEY_ID_PAGE_DOWN, kHome = UI_KEY_ID_HOME,
              kReturn = UI_KEY_ID_RETURN, kEnd = UI_KEY_ID_END, kF4 = UI_KEY_ID_F4,
              kApps = UI_KEY_ID_APPS, kSpace = UI_KEY_ID_SPACE;
constexpr int kShift = 1, kCtrl = 2, kAlt = 4;
inline int key_id(int key) { return (key >> 16) & 0xFF; }
inline int key_char(int key) { return key & 0xFFFF; }
inline int key_mods(int key) { return (key >> 24) & 7; }

int get(DBHandle c, int attribute);
double get_real(DBHandle c, int attribute);
void put(DBHandle c, int attribute, intptr_t value);
void put_real(DBHandle c, int attribute, double value);
std::string narrow(DBHandle c, int attribute);
std::u16string wide(DBHandle c, int attribute);
intptr_t word(const void* p);
const char* path(DBHandle c);
bool realized(DBHandle c);
bool managed(DBHandle c);
DBHandle sub(DBHandle c, int index);

// ---- Items and selection -----------------------------------------------------------------

int item_count(DBHandle c);
const char* item_name(DBHandle c, int index);
std::u16string item_label(DBHandle c, int index);
/// The index of the first name equal to name, -1 for none.
int find_name(DBHandle c, const char* name);
/// The index of the single selected name, -1 for none.
int selected_index(DBHandle c);
/// The drop-down list's selected item, -1 for none.
int popup_selected(DBHandle c);
/// Whether item index may be chosen (_SelectableItems, when set, lists it).
bool selectable(DBHandle c, int index);
/// The selectable items in order (all items when none are listed).
int first_item(DBHandle c);
int last_item(DBHandle c);
/// Restores the help text: the list leaves the browse policy.
void reset_help(DBHandle c);
/// The drop-down list shows name (null: none) selected.
void popup_select(DBHandle c, const char* name);
/// Chooses name through the class's modify, as the application would.
void choose_name(DBHandle c, const char* name);
/// Delivers action when it has callbacks.
void deliver(DBHandle c, int action);
/// The text field's typed text into Value.
void fetch_input(DBHandle c);

// ---- Drop-down, keys and input (optionmenu_dropdown.cpp) ----------------------------------

/// Opens (1), closes (0) or toggles (-1) the drop-down; -1 when refused.
int show_drop_down(DBHandle c, int show, bool animate);
/// After a close by a key, a click outside or a cancel.
void restore_selection(DBHandle c);
/// 1 when the key was used.
int key(DBHandle c, int key_value);
int mousewheel(DBHandle c, int x, int y, int key_value, int count);
void press(DBHandle c);
void release(DBHandle c, bool on_button);
/// The callbacks of the sub-components' actions.
void bind_sub_actions(DBHandle c, DBHandle child, int index);
/// ImageWidth and ImageHeight carry this mark when taken from the Bitmap.
constexpr int kTakenFromImage = 0x10000;
/// The combo box's image size: ImageWidth and ImageHeight, or the Bitmap's.
int image_width(DBHandle c);
int image_height(DBHandle c);
int get_size(DBHandle c, int* size, const void* minimum_out);
int resize(DBHandle c);
/// The frame's widths measured again and stored; whether they changed.
bool store_decoration(DBHandle c);
int refresh_colors(DBHandle c, int flags);
int child_resized(DBHandle c, DBHandle child);
/// The text shown under a point of the component (POINT*, then the
/// rectangle, text and help outputs): asked of the part showing it.
int display_text(DBHandle c, ui_arg_cursor* args);

/// The style part of the drop-down button.
int button_part(DBHandle c);
/// The rectangles of a component of width x height: text, list, button and,
/// when asked, the drop-down on the screen; -1 for a negative size.
int layout(DBHandle c, int width, int height, int* text, int* list, int* button, int* drop);

/// Where a drop-down of height goes for a component whose screen top is
/// top and bottom bottom, in a monitor area from area_top of area_height:
/// its y and height.
struct placement {
  int y, height;
};
placement place_drop_down(int top, int bottom, int height, int area_top, int area_height);

// ---- Native parts (uint_optionmenu.cpp) -------------------------------------------------

/// The platform operations of a display mode.
struct ops {
  int (*create)(DBHandle parent, DBHandle c);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, const int* outer, const int* button, const int* drop);
  int (*refresh)(DBHandle c, int flags);
  int (*show)(DBHandle c, bool show, bool animate);
  int (*grab)(DBHandle c, bool on);
  /// The keyboard focus to the outer window or view.
  int (*focus)(DBHandle c);
};
/// The operations of the display mode in use (null: none).
const ops* platform();
/// Redraws the windows or views.
void redraw(DBHandle c);
/// The component drawn into a context at area ({x, y, width, height}):
/// the main part, the button and the visible sub-components.
int draw_foreground(DBHandle c, void* gc, const void* area);
/// The background a sub-component asks of the component: the main part in
/// its state, or BackgroundColor without decoration.
int draw_background(DBHandle c, DBHandle child, const int* rect, void* excluded, const int* offset, void* gc);

}  // namespace optm
