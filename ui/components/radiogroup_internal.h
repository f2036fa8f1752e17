// Shared between the RadioGroup's class, its item rules and its Windows
// part.
#pragma once

#include <array>
#include <vector>

#include "comp_common.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uiplatform/graphics.h"
#include "uikernel/styles_upcalls.h"

namespace rg {

// The class's private attributes (their ids give their types).
constexpr int kItemStyleIDs = UI_radio_item_style_ids_Attr,
              kVisibleItems = UI_radio_visible_items_Attr, kItemWidth = UI_radio_item_width_Attr,
              kItemHeight = UI_radio_item_height_Attr,
              kItemStyleNames = UI_radio_item_style_names_Attr;
// The item events of radio_action.
constexpr int kSelect = UI_Select_Action, kLeftPress = UI_LButtonArm_Action,
              kRightPress = UI_RButtonArm_Action, kFocusIn = UI_FocusIn_Action,
              kFocusOut = UI_FocusOut_Action, kEnter = UI_Enter_Action, kLeave = UI_Exit_Action,
              kPrevious = 85, kNext = 86;

}  // namespace rg

/// The six values of an item's look: selected, mixed, highlight,
/// sensitive, focus flags (2: the focus item with the focus), hover bits
/// (1 inside, 2 pressed).
struct radio_look {
  int selected, mixed, highlight, sensitive, focus, hover;
};

using radio_rect = std::array<int, 4>;  // x, y, width, height in the group

// The model and the look (radiogroup.cpp).
int radio_count(DBHandle c);
const char* radio_name(DBHandle c, int index);
/// The index of a name among Names, -1 when none.
int radio_find(DBHandle c, const char* name);
bool radio_visible(DBHandle c, int index);
bool radio_selectable(DBHandle c, int index);
/// The visible indices, ascending.
std::vector<int> radio_visible_items(DBHandle c);
/// The index of the selected name, -1 when none.
int radio_selected(DBHandle c);
bool radio_in_menu(DBHandle c);
/// Item sizes into _ItemWidth and _ItemHeight.
void radio_measure(DBHandle c);
/// The preferred size from the measured items.
void radio_preferred(DBHandle c, int* width, int* height);
/// Size and minimum size from the items; 1 when the size changed.
int radio_update_size(DBHandle c);
/// One rectangle per item in the area (0 width and height for an item not
/// shown); -1 when the items are not measured.
int radio_layout(DBHandle c, const int* area, std::vector<radio_rect>* out);
/// The item at a point of the group, -1 when none is there; fallback
/// gives the nearest end instead of -1.
int radio_item_at(DBHandle c, int x, int y, bool fallback);
/// The item's help text into HelpText.
void radio_show_help(DBHandle c, int index);
/// One item event; an item index or -1.
int radio_action(DBHandle c, int code, int index);
/// Fills the caption for the item's look; the caption flags.
int radio_describe_item(DBHandle c, int index, const radio_look& look, ui_caption_t* cap);
/// Draws the item into gc over rect (the item's own area in gc), animating
/// from the item's remembered look. window: the item's window, null for a
/// view's context.
void radio_draw_item(DBHandle c, int index, void* window, ui_gc_t* gc, const int* rect, int focus, int hover);
/// Forgets the remembered looks (a new set of items).
void radio_reset_looks(DBHandle c);
/// Registers (add) or removes the visible items' label mnemonics.
void radio_mnemonics(DBHandle c, bool add);
/// Selects the item through the class as a click does.
void radio_select_by_class(DBHandle c, const char* name);

// The rules of items and attributes (radiogroup_items.cpp).
int radio_modify(DBHandle c, int id, const void* value, int count);
int radio_inquire(DBHandle c, int id, void* out, int* count);
int radio_do_operation(DBHandle c, int operation, ui_arg_cursor* args);
/// Registers the operations the RadioGroup's table lists; 0.
int radio_register_operations(DBHandle class_key);
int radio_write_trail(DBHandle c, int action);
int radio_read_trail(DBHandle c, int action, const WCHAR** cursor);
extern int (*g_radio_super_do_operation)(DBHandle, int, ui_arg_cursor*);
extern ui_method g_radio_super_write_trail;
extern ui_method g_radio_super_read_trail;

// The Windows part (uint_radiogroup.cpp).
struct radio_ops {
  int (*create)(DBHandle parent, DBHandle c, const char* name);
  int (*modified)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  int (*set_geometry)(DBHandle c, const int* group, const std::vector<radio_rect>& items);
  int (*set_focus)(DBHandle c);
  /// Repaints one item (or every item for -1).
  void (*redraw_item)(DBHandle c, int index);
};
const radio_ops* radio_platform();
/// The platform's attribute-modified op of a realized group; 0.
int radio_modified_op(DBHandle c, int id);
