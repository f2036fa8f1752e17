// The ToolBar as the kernel sees it: its class record, its items added,
// inserted, moved and deleted, the item it shows for a fly-out button, its
// attribute rules, the chevron and its menu, the hot item and the item
// operations of the chevron.
#include "uimenus/toolbar.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "rtlcore/memmgr.h"
#include "toolbar_internal.h"
#include "uicomponents/superclass.h"
#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/operations.h"
#include "uikernel/relations.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/genclass_upcalls.h"
#include "uiresources/instances.h"
#include "uiresources/key_table.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"

namespace tbar {

// A handle counts as live when it is neither the error value nor 0 and the database still knows
// its key. Handles kept in attributes, such as the hot item, can outlast their component, so they
// pass through here before use.
bool live(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }
// Compares with 1 rather than testing for nonzero, so any other result, an error code included,
// reads as not managed. The same holds for realized below.
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }
// Any nonzero orientation means vertical; set_orientation stores 1 for vertical and 0 for
// horizontal.
bool vertical(DBHandle tb) { return get(tb, UI_orientation_Attr) != 0; }
// The fallback of 1 makes a toolbar without the attribute collapsable, which matches the class
// default. toolbar_init builds a chevron just for toolbars where this is false.
bool collapsable(DBHandle tb) { return get(tb, UI_collapsable_Attr, 1) != 0; }
// live runs first, so the class id is never asked of a dead handle; is_flyout relies on the same
// order.
bool is_toolbar(DBHandle c) { return live(c) && _ui_krn_get_class_id(c) == UI_ToolBar_Class; }
bool is_flyout(DBHandle c) { return live(c) && _ui_krn_get_class_id(c) == UI_FlyOutButton_Class; }

// An item takes part in the layout when its class is not private and it is visible. A missing
// visible attribute counts as visible.
bool placed(DBHandle item) {
  return _ui_krn_is_private_class(item) != 1 && get(item, UI_visible_Attr, 1) != 0;
}

// Returns the children a caller should treat as items, in child list order. On a toolbar the fixed
// sub-components in the slots below kFirstCopySlot are left out, but sub-components outside those
// slots stay in. For any other component, such as a menu, all sub-components are dropped.
std::vector<DBHandle> items(DBHandle tb) {
  DBHandle* list = nullptr;
  const bool bar = is_toolbar(tb);
  const int n = _ui_krn_build_complete_child_list(tb, bar ? 1 : 0, &list);
  std::vector<DBHandle> own;
  if (bar) {
    // Collects the toolbar's own parts, the chevron and its menu among them, so that the loop
    // below can tell them from sub-components that do count as items.
    for (int s = 0; s < kFirstCopySlot; ++s) own.push_back(_ui_krn_get_sub_component(tb, s));
  }
  std::vector<DBHandle> out;
  for (int i = 0; i < n; ++i) {
    const bool sub = _ui_krn_is_sub_component(list[i]) == 1;
    if (!sub || (bar && std::find(own.begin(), own.end(), list[i]) == own.end())) out.push_back(list[i]);
  }
  // The kernel's list is released here. The result holds its own copies of the handles, so a
  // caller may delete an item without upsetting the vector it walks.
  _ui_krn_free_list(&list);
  return out;
}

// Looks up by name the item a fly-out button shows. An unset or empty name, or a name no item has,
// gives DB_HANDLE_ERROR. Visibility is not checked.
DBHandle shown_item(DBHandle tb) {
  const char* name = text(tb, UI_item_visible_Attr);
  if (name == nullptr || *name == 0) return DB_HANDLE_ERROR;
  for (DBHandle item : items(tb)) {
    if (std::strcmp(db_key_name(item), name) == 0) return item;
  }
  return DB_HANDLE_ERROR;
}

int part(const char* name) { return _ui_style_part_by_name(name); }

// Fills m with the four margins of the toolbar's style part, or with zeros when it is undecorated
// or the style cannot supply them.
void margins(DBHandle tb, int* m) {
  m[0] = m[1] = m[2] = m[3] = 0;
  if (get(tb, UI_decorated_Attr) == 0) return;
  if (_ui_style_get_margins(get(tb, UI_style_id_Attr, -1),
                           part(vertical(tb) ? "ToolBarVert" : "ToolBarHorz"), m) != 0) {
    // Zeroed a second time, because a failed call may have left some of the four values written.
    m[0] = m[1] = m[2] = m[3] = 0;
  }
}

// Fills o in the order left, top, right, bottom. A negative value means unset: the item's own
// offset comes first, then the toolbar's, then 0. With the item at -1 and the toolbar at 4 the
// result is _ui_scale(4); with both at -1 it is _ui_scale(0).
void offsets(DBHandle tb, DBHandle item, int* o) {
  const int ids[4] = {UI_left_offset_Attr, UI_top_offset_Attr, UI_right_offset_Attr,
                      UI_bottom_offset_Attr};
  for (int i = 0; i < 4; ++i) {
    int v = get(item, ids[i], -1);
    if (v < 0) v = get(tb, ids[i], -1);
    o[i] = _ui_scale(v < 0 ? 0 : v);
  }
}

// Tells toolbar_menu_navigation how many argument words to take from the cursor for an operation
// it hands on. An operation not in the table, such as UI_menu_close_Op, yields 0 and nothing is
// read. No count may exceed 5, the size of the array the words go into.
int item_op_words(int operation) {
  struct words {
    int operation, count;
  };
  static const words kWords[] = {{UI_select_item_Op, 5},
                                 {UI_pointer_motion_Op, 5},
                                 {UI_find_mnemonic_Op, 4},
                                 {UI_key_press_Op, 3},
                                 {UI_activate_item_Op, 1}};
  for (const words& w : kWords)
    if (w.operation == operation) return w.count;
  return 0;
}

// Turns an empty or dead slot into DB_HANDLE_ERROR, so callers need just one comparison to learn
// whether a part exists.
DBHandle slot(DBHandle c, int position) {
  const DBHandle s = _ui_krn_get_sub_component(c, position);
  return live(s) ? s : DB_HANDLE_ERROR;
}

}  // namespace tbar

using namespace tbar;

namespace tbar {
// The superclass's background method, saved by _ui_toolbar_get_methods before its entry is
// replaced. Unlike the other saved methods it has external linkage, so it must keep its place
// outside the unnamed namespace.
ui_method g_super_background = nullptr;
}

namespace {

// The superclass's do_operation, null until _ui_toolbar_get_methods has run. It is called through
// super, which checks for that.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

// The font size default is passed as the address of a double, so the value needs an object that
// lives as long as the table.
const double kZeroSize = 0.0;

// Private attributes of the class, none of which is in kApplAttrs. kAppBackground keeps the colour
// as it was set, because update_background overwrites UI_background_color_Attr with the colour to
// paint. The UI_ATTR_LIST_END row closes the list.
const ui_class_attr_name kPrivate[] = {{kCascaded, "_ToolBarCascaded"},
                                       {kDrawShadow, "_ToolBarDrawShadow"},
                                       {kAppBackground, "_ToolBarBackgroundColor"},
                                       {kFullWidth, "_ToolBarWidth"},
                                       {kFullHeight, "_ToolBarHeight"},
                                       {UI_ATTR_LIST_END, nullptr}};

// clang-format off
const ui_attr_default kDefaults[] = {
    ui_inherit_defaults(_ui_superclass_defaults),
    {UI_attach_left_Attr, 1}, {UI_attach_right_Attr, 1}, {UI_attach_top_Attr, 1},
    {UI_attach_bottom_Attr, 1}, {UI_help_text_Attr, 0}, {UI_cursor_Attr, 0},
    {UI_style_part_Attr, 0}, {UI_style_part_id_Attr, -1}, {UI_font_class_Attr, 0},
    {UI_font_Attr, kNoKey}, {UI_font_name_Attr, 0}, {UI_font_style_Attr, 0},
    {UI_font_size_Attr, reinterpret_cast<intptr_t>(&kZeroSize)}, {UI_valid_drag_site_Attr, 0},
    {UI_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI drag move cursor image")},
    {UI_illegal_drag_cursor_Attr, reinterpret_cast<intptr_t>("UI illegal cursor image")},
    {UI_foreground_color_Attr, 21}, {UI_background_color_Attr, kNoColor}, {UI_orientation_Attr, 0},
    {UI_resizeable_Attr, 0}, {UI_redraw_Attr, 1}, {UI_wrap_Attr, 1}, {UI_fixed_width_Attr, 0},
    {UI_fixed_height_Attr, 0}, {UI_max_width_Attr, -1}, {UI_max_height_Attr, -1},
    {UI_label_Attr, 0}, {UI_decorated_Attr, 0}, {UI_item_visible_Attr, 0},
    {UI_last_entered_item_Attr, 0}, {UI_last_entered_item_id_Attr, kNoKey},
    {UI_collapsable_Attr, 1}, {UI_activate_command_id_Attr, 0}, {UI_min_visible_items_Attr, 0},
    {UI_rows_Attr, -1}, {UI_columns_Attr, -1}, {UI_first_obscured_child_Attr, -1},
    {UI_popup_type_Attr, 0}, {UI_menu_sensitive_Attr, 1}, {UI_left_decor_dim_Attr, 0},
    {UI_top_decor_dim_Attr, 0}, {UI_in_child_resize_Attr, 0}, {UI_resize_horz_Attr, 0},
    {UI_display_flags_Attr, 0}, {kCascaded, 0}, {kDrawShadow, 0}, {kAppBackground, kNoColor},
    {kFullWidth, 0}, {kFullHeight, 0}, {UI_ATTR_LIST_END, 0},
};
// The attributes registered for applications in _ui_toolbar_get_methods. The static_assert below
// fixes their number at 35, so adding or removing one means changing that figure too.
const int kApplAttrs[] = {
    UI_help_text_Attr, UI_visible_Attr, UI_cursor_Attr, UI_comp_style_Attr, UI_style_aware_Attr,
    UI_style_part_Attr, UI_modal_overide_Attr, UI_user_data_Attr, UI_valid_drag_site_Attr,
    UI_valid_drop_site_Attr, UI_valid_drop_types_Attr, UI_drag_cursor_Attr,
    UI_illegal_drag_cursor_Attr, UI_foreground_color_Attr, UI_background_color_Attr,
    UI_orientation_Attr, UI_resizeable_Attr, UI_redraw_Attr, UI_wrap_Attr, UI_fixed_width_Attr,
    UI_fixed_height_Attr, UI_max_width_Attr, UI_max_height_Attr, UI_label_Attr,
    UI_decorated_Attr, UI_item_visible_Attr, UI_last_entered_item_Attr, UI_mapped_Attr,
    UI_collapsable_Attr, UI_activate_command_id_Attr, UI_min_visible_items_Attr, UI_rows_Attr,
    UI_columns_Attr, UI_first_obscured_child_Attr, UI_popup_type_Attr};
// clang-format on
static_assert(std::size(kApplAttrs) == 35);
// The actions registered for trails. toolbar_read_trail handles Activate, Open and Close itself
// and passes the others to the superclass; toolbar_write_trail treats just Activate specially.
const int kTrailActions[] = {kActActivate,
                             kActExit,
                             kActOpen,
                             kActClose,
                             UI_Drag_Action,
                             UI_DragEnter_Action,
                             UI_DragOver_Action,
                             UI_DragLeave_Action,
                             UI_DragOverNothing_Action,
                             UI_DragFinished_Action,
                             UI_Drop_Action,
                             UI_DropOverNothing_Action};

// Returns -1 when no superclass method has been saved. The signature matches the handlers of the
// operation table, which lets the table name this function directly as a row.
int super(DBHandle tb, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(tb, operation, args) : -1;
}

// Handles travel through pointer-sized arguments by value. The pair converts through uintptr_t in
// both directions, and the resulting pointer must never be dereferenced.
DBHandle handle_of(void* data) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data)); }
void* data_of(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }

// ---- Background ------------------------------------------------------------------------------

int toolbar_part(DBHandle tb) {
  // An explicit part id wins; -1 means none is set, and the part then follows the orientation.
  const int id = get(tb, UI_style_part_id_Attr, -1);
  return id != -1 ? id : part(vertical(tb) ? "ToolBarVert" : "ToolBarHorz");
}

// A decorated toolbar whose part paints its whole area draws the dialog's
// colour; otherwise the colour the application set, or the parent's.
void update_background(DBHandle tb) {
  // Starts from the stored application colour, not from UI_background_color_Attr, which may hold
  // the result of an earlier run of this function.
  int color = get(tb, kAppBackground, kNoColor);
  // The style is consulted just when no application colour is set, so a colour chosen by the
  // application also wins on a decorated toolbar.
  if (color == kNoColor && get(tb, UI_decorated_Attr) != 0) {
    const int style = get(tb, UI_style_id_Attr, -1), p = toolbar_part(tb);
    if (_ui_style_defines_part(style, p, 0) != 0 && _ui_style_part_flag(style, p, 0) != 0)
      color = 20;
  }
  put(tb, UI_background_color_Attr, color);
}

// ---- Hot item --------------------------------------------------------------------------------

DBHandle hot(DBHandle tb) {
  // The stored key may belong to an item deleted since, so a dead handle is reported as no hot
  // item.
  const auto h = static_cast<DBHandle>(get(tb, UI_last_entered_item_id_Attr, kNoKey));
  return live(h) ? h : DB_HANDLE_ERROR;
}

// Moves the hot state from the old item to the new one: the old item is told first, then the new
// one, then the handle is stored. x and y are relative to the new item. Going from a sensitive A
// to an insensitive B sends A UI_toolbar_selection_Op with 0 and raises help event 1 for B.
void set_hot(DBHandle tb, DBHandle item, int x, int y) {
  if (!live(item)) item = DB_HANDLE_ERROR;
  const DBHandle old = hot(tb);
  // Pointer movement inside one item ends here, so the item is not told again for each new
  // position.
  if (item == old) return;
  if (old != DB_HANDLE_ERROR) {
    // An insensitive item gets a help event in place of the selection operation, so its help can
    // still appear while it does not light up.
    if (get(old, UI_sensitive_Attr, 1) == 0) {
      _ui_help_event(old, 2);
    } else {
      _ui_krn_class_do_operation(old, UI_toolbar_selection_Op, 0, 0, 0);
    }
  }
  if (item != DB_HANDLE_ERROR) {
    if (get(item, UI_sensitive_Attr, 1) == 0) {
      _ui_help_event(item, 1);
    } else {
      _ui_krn_class_do_operation(item, UI_toolbar_selection_Op, 1, x, y);
    }
  }
  // An insensitive item is stored as well; otherwise its leaving event, help event 2, would not be
  // sent on the next change.
  put(tb, UI_last_entered_item_id_Attr, static_cast<intptr_t>(item));
}

// Finds the item under a point given in toolbar coordinates, and the point's position within that
// item. Right and bottom edges are exclusive: an item at x 10 with width 20 covers 10 to 29, and x
// 25 gives an rx of 15. Without a hit rx and ry stay at -32768.
DBHandle item_at(DBHandle tb, int x, int y, int* rx, int* ry) {
  *rx = *ry = -32768;
  if (x < 0 || y < 0 || x >= get(tb, UI_width_Attr) || y >= get(tb, UI_height_Attr))
    return DB_HANDLE_ERROR;
  DBHandle found = DB_HANDLE_ERROR;
  for (DBHandle c : items(tb)) {
    // Once an item has been found the rest are skipped, so where items overlap the first in child
    // order wins.
    if (found != DB_HANDLE_ERROR || get(c, UI_visible_Attr, 1) == 0) continue;
    const int cx = get(c, UI_x_Attr), cy = get(c, UI_y_Attr);
    if (x >= cx && y >= cy && x < cx + get(c, UI_width_Attr) && y < cy + get(c, UI_height_Attr)) {
      found = c;
      *rx = x - cx;
      *ry = y - cy;
    }
  }
  return found;
}

// Runs the toolbar's Activate and then the hot item's own operation, whose result is returned.
// With no hot item, or an insensitive one, nothing runs and the result is 0.
int activate_hot(DBHandle tb) {
  const DBHandle item = hot(tb);
  int result = 0;
  if (item != DB_HANDLE_ERROR && get(item, UI_sensitive_Attr, 1) != 0) {
    // The name must be stored before the action runs, because toolbar_post_callback and the trail
    // writer work from the last entered item.
    put(tb, UI_last_entered_item_Attr, reinterpret_cast<intptr_t>(db_key_name(item)));
    _ui_krn_do_action(tb, kActActivate);
    result = _ui_krn_class_do_operation(item, UI_activate_hot_item_Op);
  }
  // Cleared in every case, and directly rather than through set_hot, so the item receives no
  // leaving operation.
  put(tb, UI_last_entered_item_id_Attr, kNoKey);
  return result;
}

// ---- Sensitivity -----------------------------------------------------------------------------

void child_sensitivity(DBHandle tb, DBHandle child) {
  // Works out whether the toolbar as a whole counts as sensitive. A sensitive child settles it at
  // once. A dead handle counts as insensitive, which is how delete_component forces a fresh look
  // at the remaining items.
  int s = live(child) ? get(child, UI_sensitive_Attr, 1) : 0;
  if (s == 0) {
    s = 1;
    // Just a toolbar in a fly-out button can become insensitive, and then when none of its items
    // is sensitive. With items at 0, 0 and 1 the result is 1; with no items at all it is 0.
    // Elsewhere the result stays 1.
    if (is_flyout(_ui_krn_get_parent(tb))) {
      s = 0;
      for (DBHandle item : items(tb)) {
        if (get(item, UI_sensitive_Attr, 1) != 0) s = 1;
      }
    }
  }
  // The notification goes out on a change alone, so repeated calls with the same outcome are
  // silent.
  if (s != get(tb, UI_menu_sensitive_Attr, 1)) {
    put(tb, UI_menu_sensitive_Attr, s);
    _ui_krn_notify_sensitivity(tb);
  }
}

int toolbar_child_sensitivity(DBHandle tb, DBHandle child) {
  child_sensitivity(tb, child);
  return 0;
}

// ---- The chevron -----------------------------------------------------------------------------

void chevron_callback(void* data, void* code) {
  // One callback serves both the chevron button and its menu. The data word carries the toolbar's
  // handle and the code word carries the action registered in create_chevron.
  const DBHandle tb = handle_of(data);
  // The toolbar may have been deleted since the callback was registered.
  if (!live(tb)) return;
  switch (static_cast<int>(reinterpret_cast<intptr_t>(code))) {
    case kActClose:
      // Close is passed on just when the toolbar has that action set, whereas Exit below is passed
      // on unconditionally.
      if (_ui_krn_action_is_set(tb, kActClose) == 1) _ui_krn_do_action(tb, kActClose);
      break;
    case kActExit: _ui_krn_do_action(tb, kActExit); break;
    // This code is registered on the menu's Popup action, so chevron_open runs whenever the menu
    // pops up.
    case kActOpen: chevron_open(tb); break;
    default: break;
  }
}

// Creates a sub-component from a flat list of attribute and value words. Callers pass complete
// pairs without a terminator; the style, the style awareness and the closing 0 are added here. The
// vector is taken by value, since the cursor reads from its storage until the creation call
// returns.
DBHandle make_sub(DBHandle owner, const char* name, int class_id, int position,
                  std::vector<intptr_t> words) {
  if (const char* style = text(owner, UI_comp_style_Attr); style != nullptr && *style != 0)
    words.insert(words.end(), {UI_comp_style_Attr, reinterpret_cast<intptr_t>(style)});
  words.insert(words.end(), {UI_style_aware_Attr, get(owner, UI_style_aware_Attr), 0});
  ui_arg_cursor args(words.data());
  return _ui_krn_create_sub_component(owner, name, class_id, UI_NO_KEYCLASS, position, &args);
}

// Creates whatever is absent of the chevron's menu and button. Each slot is tested separately, so
// a second call makes no duplicates. The menu comes first because the button needs its handle.
void create_chevron(DBHandle tb) {
  DBHandle menu = slot(tb, kChevronMenu);
  if (menu == DB_HANDLE_ERROR) {
    menu = make_sub(tb, ".ToolBarMenu", UI_MenuPane_Class, kChevronMenu,
                    {UI_popup_cb_regardless_Attr, 1, UI_cmd_update_mode_Attr, 1});
    if (menu == DB_HANDLE_ERROR) return;
    _ui_krn_set_action_callback(menu, kActPopup, chevron_callback, data_of(tb),
                                reinterpret_cast<void*>(intptr_t{kActOpen}));
  }
  if (slot(tb, kChevron) == DB_HANDLE_ERROR) {
    // The arrow image is chosen from the orientation at the time of creation; the same image
    // serves the selected and the unselected state. The button starts mapped but not visible.
    const char* image = vertical(tb) ? "UI ToolBar down image" : "UI ToolBar right image";
    const DBHandle chevron =
        make_sub(tb, ".ToolBarCascade", UI_CascadeButton_Class, kChevron,
                 {UI_mapped_Attr, 1, UI_visible_Attr, 0, UI_button_style_Attr, 3,
                  UI_unselected_image_Attr, reinterpret_cast<intptr_t>(image),
                  UI_selected_image_Attr, reinterpret_cast<intptr_t>(image)});
    if (chevron == DB_HANDLE_ERROR) return;
    // This link makes the button open the menu created above.
    put(chevron, UI_child_menu_id_Attr, static_cast<intptr_t>(menu));
    _ui_krn_set_action_callback(chevron, kActClose, chevron_callback, data_of(tb),
                                reinterpret_cast<void*>(intptr_t{kActClose}));
    _ui_krn_set_action_callback(chevron, kActExit, chevron_callback, data_of(tb),
                                reinterpret_cast<void*>(intptr_t{kActExit}));
  }
}

// ---- Items -----------------------------------------------------------------------------------

DBHandle child_named(DBHandle tb, const char* name) {
  // Searches the toolbar's own items. Those that have gone to the chevron's menu or the fly-out
  // menu are left to find_item.
  for (DBHandle item : items(tb)) {
    if (std::strcmp(db_key_name(item), name) == 0) return item;
  }
  return DB_HANDLE_ERROR;
}

// An item in the chevron menu, its toolbars or the fly-out menu.
DBHandle find_item(DBHandle tb, const char* name) {
  // The chevron's items are searched before the fly-out menu, so with the same name in both the
  // chevron's item is returned.
  for (DBHandle item : chevron_items(tb)) {
    if (std::strcmp(db_key_name(item), name) == 0) return item;
  }
  if (const DBHandle menu = slot(tb, kFlyMenu); menu != DB_HANDLE_ERROR) {
    for (DBHandle item : items(menu)) {
      if (std::strcmp(db_key_name(item), name) == 0) return item;
    }
  }
  return DB_HANDLE_ERROR;
}

bool public_visible(DBHandle item) { return placed(item); }

// Gives a new item its instance at once when the toolbar is already managed. On an unmanaged
// toolbar nothing happens here. Sensitivity is checked afterwards, because the new item may make a
// fly-out's toolbar sensitive again.
void realize_new(DBHandle tb, DBHandle item) {
  if (managed(tb) && !realized(item)) {
    _ui_krn_create_instance(item);
    child_sensitivity(tb, item);
  }
}

// Last step of adding an item. A visible item leads to a new layout unless its redraw attribute is
// 0; an item that is private or invisible has no place in the layout and is merely managed.
int settle_new(DBHandle tb, DBHandle item, bool follow) {
  if (public_visible(item)) {
    // Uses the class modify rather than put, so the checks and follow-up steps of a change to the
    // shown item take place.
    if (follow) _ui_krn_class_modify(tb, UI_item_visible_Attr, db_key_name(item), 0);
    if (get(item, UI_redraw_Attr, 1) != 0) return child_resized(tb, DB_HANDLE_ERROR);
    return 0;
  }
  if (get(tb, UI_redraw_Attr, 1) != 0 && managed(tb)) _ui_krn_manage(item);
  return 0;
}

// Shared path of the add and insert operations: create the item, move it, realize it, settle it. A
// where of 0 places it before the reference and 1 after it; the add operations pass -1, which
// leaves it where creation put it.
int vinsert(DBHandle tb, const char* name, const char* klass, int where, const char* reference,
            ui_arg_cursor* args, DBHandle node = DB_HANDLE_ERROR) {
  const char* shown = text(tb, UI_item_visible_Attr);
  // Must be worked out before the item exists, since afterwards the new item itself could match
  // the name. If the shown name is "save" and no child is called that, the new item becomes the
  // shown one, provided it is visible.
  const bool follow =
      shown != nullptr && *shown != 0 && child_named(tb, shown) == DB_HANDLE_ERROR;
  const DBHandle item = _ui_krn_vcreate_component(tb, name, klass, 1, node, args);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to create new %s instance under %s for %s",
                  "toolbar_vinsert_component", klass, db_key_name(tb), name);
    return -1;
  }
  if (where == 0 || where == 1) {
    // The move works on names under the toolbar's key, so it can take place just after the item
    // has been created.
    if (db_move_key(tb, where != 0 ? 1 : 0, reference, name) != 1) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to move the new %s instance %s %s %s",
                    "toolbar_vinsert_component", klass, name, where != 0 ? "after" : "before",
                    reference);
      return -1;
    }
  }
  realize_new(tb, item);
  return settle_new(tb, item, follow);
}

// Takes the name and the class from the cursor and leaves it at the first creation attribute,
// which is where vinsert goes on reading.
int add_component(DBHandle tb, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* klass = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component name is NULL", "ToolBar AddComponent");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component class is NULL", "ToolBar AddComponent");
    return -1;
  }
  return vinsert(tb, name, klass, -1, nullptr, args);
}

// The item's resources come from the node, its creation attributes from
// the caller's own argument list.
int add_component_with_node(DBHandle tb, ui_arg_cursor* args) {
  // The four words must be read in the order name, class, node, argument list. The last one is a
  // pointer to another cursor, and that one, not args, goes to vinsert.
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* klass = static_cast<const char*>(args->next_ptr());
  const DBHandle node = handle_of(args->next_ptr());
  auto* list = static_cast<ui_arg_cursor*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component name is NULL", "ToolBar AddComponent");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component class is NULL", "ToolBar AddComponent");
    return -1;
  }
  if (list == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component arg list is NULL", "ToolBar InsertComponent");
    return -1;
  }
  return vinsert(tb, name, klass, -1, nullptr, list, node);
}

// Reads position, reference, name and class, then a node and a separate cursor when with_node is
// set. Without a node the creation attributes follow directly in args, so args itself serves as
// the list.
int insert_component(DBHandle tb, ui_arg_cursor* args, bool with_node = false) {
  const int where = args->next_int();
  const auto* reference = static_cast<const char*>(args->next_ptr());
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* klass = static_cast<const char*>(args->next_ptr());
  const DBHandle node = with_node ? handle_of(args->next_ptr()) : DB_HANDLE_ERROR;
  ui_arg_cursor* list = with_node ? static_cast<ui_arg_cursor*>(args->next_ptr()) : args;
  if (where != 0 && where != 1) {
    _ui_msg_error(UI_MSG_USER,
                  "%s: New component must be inserted before (%s) or after (%s) an existing "
                  "component",
                  "ToolBar InsertComponent", "UI_BEFORE", "UI_AFTER");
    return -1;
  }
  if (reference == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: Existing component name is NULL", "ToolBar InsertComponent");
    return -1;
  }
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component name is NULL", "ToolBar AddComponent");
    return -1;
  }
  if (klass == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component class is NULL", "ToolBar AddComponent");
    return -1;
  }
  if (list == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component arg list is NULL", "ToolBar InsertComponent");
    return -1;
  }
  return vinsert(tb, name, klass, where, reference, list, node);
}

// Deletes an item by name, wherever it sits: on the toolbar, in the chevron's menu or in the
// fly-out menu. What is needed about the item is gathered before the deletion, as its handle is of
// no use afterwards.
int delete_component(DBHandle tb, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "ToolBar DeleteComponent: Component name is NULL");
    return -1;
  }
  DBHandle item = child_named(tb, name);
  if (item == DB_HANDLE_ERROR) item = find_item(tb, name);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "ToolBar DeleteComponent: Could not find component named <%s>",
                  name);
    return -1;
  }
  const bool was_public = public_visible(item);
  // The hot state is dropped without set_hot, so an item about to go gets no leaving operation.
  // The last entered name is emptied along with it.
  if (hot(tb) == item) {
    put(tb, UI_last_entered_item_id_Attr, kNoKey);
    put(tb, UI_last_entered_item_Attr, reinterpret_cast<intptr_t>(""));
  }
  const char* shown = text(tb, UI_item_visible_Attr);
  const bool was_shown = shown != nullptr && std::strcmp(shown, name) == 0;
  // The parent is asked of the database, because an item found by find_item need not sit directly
  // under the toolbar.
  if (_ui_krn_delete_component_instance(_ui_krn_get_db_parent(item), item) != 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to delete component instance of %s under %s",
                  "toolbar_do_operation", name, db_key_name(tb));
    return -1;
  }
  // When the shown item has gone, the first remaining visible item takes its place. The attribute
  // is put directly; the layout follows below.
  if (was_shown) {
    for (DBHandle other : items(tb)) {
      if (!public_visible(other)) continue;
      put(tb, UI_item_visible_Attr, reinterpret_cast<intptr_t>(db_key_name(other)));
      break;
    }
  }
  int result = 0;
  // An item that was not visible took no room, so its removal needs no new layout.
  if (was_public) result = relayout(tb);
  // The error handle makes the sensitivity be worked out from the items that remain.
  child_sensitivity(tb, DB_HANDLE_ERROR);
  return result;
}

// Moves an item before or after another. The order of the arguments is name, position, reference,
// unlike insert_component, which starts with the position. Both names must belong to the toolbar's
// own items; those in the chevron's menu are not found.
int move_component(DBHandle tb, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const int where = args->next_int();
  const auto* reference = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "ToolBar MoveComponent: Component name is NULL");
    return -1;
  }
  if (child_named(tb, name) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "ToolBar MoveComponent: Could not find component named <%s>",
                  name);
    return -1;
  }
  if (where != 0 && where != 1) {
    _ui_msg_error(UI_MSG_USER,
                  "ToolBar MoveComponent: Component must be moved before (%s) or after (%s) an "
                  "existing component",
                  "UI_BEFORE", "UI_AFTER");
    return -1;
  }
  if (reference == nullptr) {
    _ui_msg_error(UI_MSG_USER, "ToolBar MoveComponent: Reference component name is NULL");
    return -1;
  }
  if (child_named(tb, reference) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "ToolBar MoveComponent: Could not find component named <%s>",
                  reference);
    return -1;
  }
  if (db_move_key(tb, where, reference, name) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to move %s %s %s", "toolbar_do_operation",
                  name, where != 0 ? "after" : "before", reference);
    return -1;
  }
  return child_resized(tb, DB_HANDLE_ERROR);
}

// Changes the chevron button, the sole item this operation accepts, and of its attributes just the
// help text and the help text message id. A toolbar without a chevron gives the same error as a
// wrong name.
int item_modify(DBHandle tb, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "Toolbar ItemModify: Item name is NULL for %s", path(tb));
    return -1;
  }
  const DBHandle chevron = slot(tb, kChevron);
  if (std::strcmp(name, ".ToolBarCascade") != 0 || chevron == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "Toolbar ItemModify: Invalid item name for %s", path(tb));
    return -1;
  }
  int status = 0;
  // Attributes are taken until an id of 0. status is filled in by the argument reader and becomes
  // the result, so a failure while reading reaches the caller.
  for (int id = _ui_krn_next_arg("ItemModify", chevron, args, &status); id != 0;
       id = _ui_krn_next_arg("ItemModify", chevron, args, &status)) {
    // Attributes earlier in the list have already been applied when this refuses one.
    if (id != UI_help_text_Attr && id != UI_help_text_msg_id_Attr) {
      _ui_msg_error(UI_MSG_USER, "Toolbar ItemModify: Invalid operation for %s", path(tb));
      return -1;
    }
    if (_ui_krn_class_modify(chevron, id, args->next_ptr(), 0) != 0) return -1;
  }
  return status;
}

// The operations ItemDoOperation hands on to the chevron and its menu.
int item_geometry(DBHandle /*tb*/, DBHandle item, int operation, ui_arg_cursor* args) {
  // Each geometry operation gets two argument words, read in separate statements so that their
  // order is fixed.
  void* a = args->next_ptr();
  void* b = args->next_ptr();
  return _ui_krn_do_operation(item, operation, a, b);
}

// Ignores the item it is given: a popup or close addressed to ".ToolBarMenu" goes to the chevron
// button as well.
int item_chevron(DBHandle tb, DBHandle /*item*/, int operation, ui_arg_cursor* /*args*/) {
  return _ui_krn_do_operation(slot(tb, kChevron), operation);
}

// chevron_open has to run before the update, which the menu then receives whichever of the two
// item names was used.
int item_update(DBHandle tb, DBHandle /*item*/, int operation, ui_arg_cursor* /*args*/) {
  chevron_open(tb);
  return _ui_krn_do_operation(slot(tb, kChevronMenu), operation);
}

// One row of kItemOps. The handlers share a signature, even where they ignore a parameter, so
// item_do_operation can call any row alike.
struct item_op {
  int operation;
  int (*run)(DBHandle tb, DBHandle item, int operation, ui_arg_cursor* args);
};
const item_op kItemOps[] = {{UI_get_component_size_Op, item_geometry},
                            {UI_get_comp_screen_pos_Op, item_geometry},
                            {UI_get_component_pos_Op, item_geometry},
                            {UI_get_component_rect_Op, item_geometry},
                            {UI_get_comp_screen_rect_Op, item_geometry},
                            {UI_menu_popup_Op, item_chevron},
                            {UI_menu_close_Op, item_chevron},
                            {UI_update_components_Op, item_update}};

// Accepts two names, the chevron button and its menu. An empty slot is reported like an unknown
// name, as on a collapsable toolbar, for which toolbar_init makes no chevron.
int item_do_operation(DBHandle tb, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "Toolbar ItemDoOperation: Item name is NULL for %s", path(tb));
    return -1;
  }
  const bool on_cascade = std::strcmp(name, ".ToolBarCascade") == 0;
  const DBHandle item =
      on_cascade ? slot(tb, kChevron)
                 : (std::strcmp(name, ".ToolBarMenu") == 0 ? slot(tb, kChevronMenu) : DB_HANDLE_ERROR);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "Toolbar ItemDoOperation: Invalid item name for %s", path(tb));
    return -1;
  }
  const int operation = args->next_int();
  const item_op* row = std::find_if(std::begin(kItemOps), std::end(kItemOps),
                                    [operation](const item_op& r) { return r.operation == operation; });
  if (row == std::end(kItemOps)) {
    _ui_msg_error(UI_MSG_USER, "Toolbar ItemDoOperation: Invalid operation for %s", path(tb));
    return -1;
  }
  return row->run(tb, item, operation, args);
}

// Copies a component, which may come from another device, into this toolbar. The arguments are
// device, source, position, reference and new name. A null reference means no move, and the
// position is then ignored.
int copy_component(DBHandle tb, ui_arg_cursor* args) {
  static const char* const who = "ToolBar CopyComponent";
  const auto* device = static_cast<const char*>(args->next_ptr());
  const auto* source_name = static_cast<const char*>(args->next_ptr());
  const int where = args->next_int();
  const auto* reference = static_cast<const char*>(args->next_ptr());
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (device == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: Source device name is NULL", who);
    return -1;
  }
  if (source_name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: Source component name is NULL", who);
    return -1;
  }
  const DBHandle source = _ui_mgr_find_component(device, source_name);
  if (source == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "%s: Could not find component named <%s> in device <%s>", who, source_name,
                  device);
    return -1;
  }
  if (reference != nullptr && where != 0 && where != 1) {
    _ui_msg_error(UI_MSG_USER,
                  "%s: New component must be inserted before (%s) or after (%s) an existing component", who,
                  "UI_BEFORE", "UI_AFTER");
    return -1;
  }
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_USER, "%s: New component name is NULL", who);
    return -1;
  }
  const int class_id = _ui_krn_get_class_id(source);
  if (class_id == -1) {
    _ui_msg_error(UI_MSG_USER, "%s: Invalid source component class", who);
    return -1;
  }
  // The source may be any component, so its class is checked against what a toolbar may hold
  // before a copy is made.
  if (_ui_krn_child_class_allowed(UI_ToolBar_Class, class_id) == 0) {
    _ui_msg_error(UI_MSG_USER, "%s: %s is not an allowed component class", who, _ui_krn_get_type_name(source));
    return -1;
  }
  const DBHandle item = _ui_krn_copy_instance(tb, name, source);
  if (item == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to create new %s instance under %s for %s",
                  "toolbar_do_operation", _ui_krn_get_type_name(source), db_key_name(tb), name);
    return -1;
  }
  if (reference != nullptr && db_move_key(tb, where, reference, name) != 1) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s - failed to move %s %s %s", "toolbar_do_operation", name,
                  where != 0 ? "after" : "before", reference);
    return -1;
  }
  realize_new(tb, item);
  // Passing false keeps the shown item as it is, whereas vinsert may switch it to the new item.
  return settle_new(tb, item, false);
}

// ---- Trails ----------------------------------------------------------------------------------

using trail_writer = int (*)(DBHandle, int);
using trail_reader = int (*)(DBHandle, int, const WCHAR**);
// The superclass's trail methods, called for actions the toolbar does not handle itself. When
// either is null the action counts as done, with 0.
trail_writer g_super_write_trail = nullptr;
trail_reader g_super_read_trail = nullptr;

// The activated item goes into the trail with the Activate.
int toolbar_write_trail(DBHandle tb, int action) {
  // The remaining actions, Open and Close among them, are written by the superclass.
  if (action == kActActivate) return _ui_trail_write_last_entered_item(tb, action);
  return g_super_write_trail != nullptr ? g_super_write_trail(tb, action) : 0;
}

// A played Open or Close shows the chevron's menu as the user opened or
// closed it; outside a tutorial an Open runs the Popup callbacks only.
int toolbar_read_trail(DBHandle tb, int action, const WCHAR** cursor) {
  if (action == kActClose) return _ui_trail_replay_close(tb, action);
  if (action == kActOpen) return _ui_trail_replay_open(tb, action);
  // From here on the action is Activate, and the name written with it has to be read back from the
  // trail.
  if (action != kActActivate) return g_super_read_trail != nullptr ? g_super_read_trail(tb, action, cursor) : 0;
  void* value = nullptr;
  // A negative count means the value could not be read; the last entered item then keeps its
  // earlier name.
  const int count = read_attr(UI_last_entered_item_Attr, &value, cursor);
  if (count < 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Error reading value of type <%d>", "read_attr", UI_KIND_ASCII);
    return -1;
  }
  // A null value is stored as an empty string, which toolbar_post_callback treats as no item. The
  // value that was read is released after this, with the kind and count it came with.
  put(tb, UI_last_entered_item_Attr, reinterpret_cast<intptr_t>(value != nullptr ? value : ""));
  _ui_trail_free_value(UI_KIND_ASCII, value, count);
  return 0;
}

// ---- Orientation -----------------------------------------------------------------------------

int set_orientation(DBHandle tb, int horizontal) {
  // The argument is a horizontal flag while the attribute is its opposite: 1 stores 0 and 0 stores
  // 1. Current and initial sizes return to -1, since those of the old direction no longer apply.
  put(tb, UI_orientation_Attr, horizontal == 0 ? 1 : 0);
  for (int id : {UI_width_Attr, UI_height_Attr, UI_init_width_Attr, UI_init_height_Attr})
    put(tb, id, -1);
  // Runs last, so that it sees the new orientation.
  update_decor_dims(tb);
  return 0;
}

// ---- Methods ---------------------------------------------------------------------------------

int toolbar_init(DBHandle /*parent*/, DBHandle tb, const char* /*name*/) {
  // The style and its part are loaded first because update_background reads them.
  uigc_comp_load_style(tb);
  uigc_comp_load_style_part(tb);
  if (!collapsable(tb)) create_chevron(tb);
  // The colour must be saved before update_background runs, since that call overwrites the
  // attribute it is taken from. In the other order a colour derived from the style would pass for
  // the application's choice.
  put(tb, kAppBackground, get(tb, UI_background_color_Attr, kNoColor));
  update_background(tb);
  return 0;
}

int toolbar_create_instance(DBHandle /*device*/, DBHandle tb, const char* /*name*/) {
  // The chevron is not among the toolbar's items, so its instance is created here.
  if (!collapsable(tb)) {
    if (const DBHandle chevron = slot(tb, kChevron); chevron != DB_HANDLE_ERROR)
      _ui_krn_create_instance(chevron);
  }
  update_decor_dims(tb);
  return 0;
}

// Decides whether a change may go ahead; -1 refuses it, and an attribute not named here is
// accepted.
int toolbar_check_modify(DBHandle tb, int attribute, const void* value, int /*count*/) {
  switch (attribute) {
    case UI_orientation_Attr:
    case UI_attach_left_Attr:
    case UI_attach_right_Attr:
    case UI_attach_top_Attr:
    case UI_attach_bottom_Attr:
      // Orientation and attachments are free to change until the toolbar is managed, and fixed
      // from then on.
      if (!managed(tb)) return 0;
      _ui_msg_error(UI_MSG_USER, "ToolBar: %s: Cannot modify %s after managing", path(tb),
                    _ui_krn_attr_name(tb, attribute));
      return -1;
    case UI_item_visible_Attr: {
      const auto* name = static_cast<const char*>(value);
      if (name == nullptr || *name == 0) {
        _ui_msg_error(UI_MSG_USER, "ToolBar: %s: Must specify a selection", path(tb));
        return -1;
      }
      // The new name must belong to one of the toolbar's own items and not to a private class. An
      // invisible item is accepted.
      const DBHandle item = child_named(tb, name);
      if (item == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_USER, "ToolBar: %s has no child named %s", path(tb), name);
        return -1;
      }
      if (_ui_krn_is_private_class(item) == 1) {
        _ui_msg_error(UI_MSG_USER, "ToolBar: %s: Child %s must not be a Shadow", path(tb), name);
        return -1;
      }
      return 0;
    }
    default: return 0;
  }
}

void redraw_window(DBHandle tb) {
  // Without a window there is nothing to refresh. A realized toolbar has its style attribute
  // applied to the window again.
  if (realized(tb)) platform_modify(tb, UI_comp_style_Attr);
}

// Carries out the effects of a change once the new value is stored, so the attributes read here
// already hold it.
int toolbar_post_modify(DBHandle tb, int attribute) {
  switch (attribute) {
    case UI_background_color_Attr:
      // Records the new colour as the application's before falling through. Without this step
      // update_background would put the previous colour back.
      put(tb, kAppBackground, get(tb, UI_background_color_Attr, kNoColor));
      [[fallthrough]];
    case UI_style_aware_Attr:
    case UI_decorated_Attr:
    case UI_comp_style_Attr:
    case UI_style_part_Attr:
      update_background(tb);
      redraw_window(tb);
      return 0;
    case UI_visible_Attr:
    case UI_mapped_Attr:
      if (get(tb, UI_redraw_Attr, 1) != 0 && managed(tb))
        _ui_genclass_apply_visibility(tb, attribute);
      return 0;
    case UI_rows_Attr:
    case UI_columns_Attr:
      // Before the toolbar is managed the new value is just kept.
      if (managed(tb)) child_resized(tb, DB_HANDLE_ERROR);
      return 0;
    case UI_item_visible_Attr:
      relayout(tb);
      _ui_help_event(tb, 4);
      return 0;
    // Lays out again whichever value redraw was given.
    case UI_redraw_Attr: relayout(tb); return 0;
    case UI_min_visible_items_Attr: child_min_resized(tb, DB_HANDLE_ERROR); return 0;
    default: return 0;
  }
}

// The window is told of a change just when it exists; before that the stored attribute is enough.
int toolbar_dependent(DBHandle tb, int attribute) {
  return realized(tb) ? platform_modify(tb, attribute) : 0;
}

// Leaves the work to the general class and supplies the toolbar's part as hooks: the check that
// may refuse, the follow-up, and the hand-over to the window.
int toolbar_modify(DBHandle tb, int attribute, const void* value, int count) {
  return _ui_genclass_modify(tb, attribute, value, count, toolbar_check_modify, nullptr,
                             toolbar_post_modify, toolbar_dependent);
}

int toolbar_inquire(DBHandle tb, int attribute, void* out, int* count) {
  switch (attribute) {
    case UI_background_color_Attr:
      // Reports the colour that was set, not the one in use. If none was set and update_background
      // chose 20 from the style, the inquiry still gives kNoColor.
      if (out != nullptr) *static_cast<int*>(out) = get(tb, kAppBackground, kNoColor);
      return 0;
    case UI_child_names_Attr: {
      // The names cannot be used without their number, so a null count is refused. A null out is
      // allowed and returns just the number.
      if (count == nullptr) {
        _ui_msg_error(UI_MSG_USER, "NULL count argument found inquiring attribute: %s, for component: %s",
                      _ui_krn_attr_name(tb, attribute), path(tb));
        return -1;
      }
      // Lists the toolbar's own items first, then those of the fly-out menu if there is one,
      // otherwise those of the chevron. Two items on the bar and one in the fly-out menu give a
      // count of 3.
      std::vector<DBHandle> all = items(tb);
      const DBHandle fly = slot(tb, kFlyMenu);
      for (DBHandle c : fly != DB_HANDLE_ERROR ? items(fly) : chevron_items(tb)) all.push_back(c);
      *count = static_cast<int>(all.size());
      if (out == nullptr) return 0;
      // The array and each name are separate getmem blocks, and they pass to the caller, who has
      // to free them all. An empty toolbar gives a null array and a count of 0.
      auto** names = all.empty() ? nullptr : static_cast<char**>(getmem(all.size() * sizeof(char*)));
      for (size_t i = 0; i < all.size(); ++i) {
        const char* n = db_key_name(all[i]);
        names[i] = static_cast<char*>(getmem(std::strlen(n) + 1));
        std::memcpy(names[i], n, std::strlen(n) + 1);
      }
      *static_cast<char***>(out) = names;
      return 0;
    }
    case UI_last_entered_item_Attr:
      if (out == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - NULL argument found inquiring attribute: %s, for compoenent: %s",
                      "toolbar_inquire", _ui_krn_attr_name(tb, attribute), path(tb));
        return -1;
      }
      return _ui_attr_inquire(tb, attribute, out);
    default:
      if (_ui_genclass_inquire(tb, attribute, out, count) != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire attribute: %s, of component: %s",
                      "toolbar_inquire", _ui_krn_attr_name(tb, attribute), path(tb));
        return -1;
      }
      return 0;
  }
}

// The operations a menu sends its items go to the fly-out cascade of a
// toolbar in a menu.
bool forwards_to_cascade(DBHandle tb) {
  // Both conditions are needed: the toolbar has to be in a menu and its cascade has to exist.
  // Otherwise toolbar_menu_navigation turns to the superclass.
  return _ui_krn_in_menu(tb, nullptr) == 1 && slot(tb, kFlyCascade) != DB_HANDLE_ERROR;
}

// This function and those after it down to toolbar_item_do_operation fit the component operations
// to the signature of the operation table; the operation number is not needed there.
int toolbar_add_component(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return add_component(tb, args);
}

int toolbar_insert_component(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return insert_component(tb, args);
}

int toolbar_vadd_component_with_node(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return add_component_with_node(tb, args);
}

int toolbar_vinsert_component_with_node(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return insert_component(tb, args, true);
}

int toolbar_delete_component(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return delete_component(tb, args);
}

int toolbar_copy_component(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return copy_component(tb, args);
}

int toolbar_move_component(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return move_component(tb, args);
}

int toolbar_item_modify(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return item_modify(tb, args);
}

int toolbar_item_do_operation(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return item_do_operation(tb, args);
}

int toolbar_get_nominal_component_size(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  auto* w = static_cast<int*>(args->next_ptr());
  auto* h = static_cast<int*>(args->next_ptr());
  // Either pointer may be null when just one dimension is wanted. With both null a message is
  // given, but the result is still 0.
  if (w == nullptr && h == nullptr) {
    _ui_msg_error(UI_MSG_USER, "GetNominalComponentSize, Arguments are NULL for %s", path(tb));
    return 0;
  }
  int size[2] = {0, 0};
  get_size(tb, size, nullptr);
  if (w != nullptr) *w = size[0];
  if (h != nullptr) *h = size[1];
  return 0;
}

// Sends a menu operation to the fly-out cascade and then brings the toolbar's hot item into line
// with the fly-out menu's selection.
int toolbar_menu_navigation(DBHandle tb, int operation, ui_arg_cursor* args) {
  if (!forwards_to_cascade(tb)) return super(tb, operation, args);
  const DBHandle cascade = slot(tb, kFlyCascade);
  intptr_t w[5] = {};
  // Exactly as many words are read as the operation has, and the rest of w stays 0.
  // UI_key_press_Op fills w[0] to w[2]; UI_menu_close_Op reads none.
  const int n = item_op_words(operation);
  for (int i = 0; i < n; ++i) w[i] = reinterpret_cast<intptr_t>(args->next_ptr());
  const int result = _ui_krn_class_do_operation(cascade, operation, w[0], w[1], w[2], w[3], w[4]);
  // Closing the menu and looking for a mnemonic leave the hot item alone, and so does an operation
  // that did not return 0.
  if (result == 0 && operation != UI_menu_close_Op && operation != UI_find_mnemonic_Op) {
    DBHandle h = DB_HANDLE_ERROR;
    const DBHandle menu = slot(tb, kFlyMenu);
    // After an activation, or with the menu absent or not managed, h stays DB_HANDLE_ERROR and the
    // hot item is cleared.
    if (operation != UI_activate_item_Op && menu != DB_HANDLE_ERROR && managed(menu)) {
      const std::vector<DBHandle> list = items(menu);
      // The selection is an index into the menu's items, with -1 for none. The range check also
      // covers an index beyond the end of the list.
      const int index = get(menu, UI_menu_selection_Attr, -1);
      if (index >= 0 && index < static_cast<int>(list.size())) h = list[index];
    }
    if (h != tb) put(tb, UI_last_entered_item_id_Attr, static_cast<intptr_t>(h));
  }
  return result;
}

int toolbar_drag_hover(DBHandle tb, int /*operation*/, ui_arg_cursor* /*args*/) {
  const DBHandle chevron = slot(tb, kChevron);
  // Nothing is dismissed while the chevron is absent or hidden.
  if (chevron != DB_HANDLE_ERROR && get(chevron, UI_visible_Attr) != 0)
    _ui_krn_dismiss_menus_above(chevron, slot(tb, kChevronMenu));
  return 0;
}

int toolbar_hot_item_at(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  // The two declarators are evaluated in turn, so x is read before y. Moving the reads into a
  // call's argument list would lose that order.
  const int x = args->next_int(), y = args->next_int();
  auto* inside = static_cast<int*>(args->next_ptr());
  int rx = 0, ry = 0;
  const DBHandle item = item_at(tb, x, y, &rx, &ry);
  set_hot(tb, item, rx, ry);
  // Reports whether an item lies under the point, sensitive or not.
  if (inside != nullptr) *inside = live(item) ? 1 : 0;
  return 0;
}

int toolbar_selection(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  // All three words are read even when the state is off. x and y are in toolbar coordinates here,
  // and item_at converts them for the item.
  const int on = args->next_int(), x = args->next_int(), y = args->next_int();
  if (on == 0) {
    set_hot(tb, DB_HANDLE_ERROR, 0, 0);
  } else {
    int rx = 0, ry = 0;
    const DBHandle item = item_at(tb, x, y, &rx, &ry);
    set_hot(tb, item, rx, ry);
  }
  return 0;
}

int toolbar_activate_hot_item(DBHandle tb, int /*operation*/, ui_arg_cursor* /*args*/) {
  return activate_hot(tb);
}

// Passes the question to the parent, naming the toolbar as the target. The first word is read
// merely to reach the second, the place for the result.
int toolbar_drop_target(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  args->next_ptr();
  void* result = args->next_ptr();
  return _ui_krn_class_do_operation(_ui_krn_get_parent(tb), UI_drop_target_Op, tb, result);
}

// Replaces the caller's item with the one of the same name in the toolbar its parent currently
// shows. The handle is left as it was when the parent names no other live toolbar or when that
// toolbar has no such item.
int toolbar_shown_component(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  auto* inout = static_cast<DBHandle*>(args->next_ptr());
  if (inout == nullptr || !live(*inout)) return 0;
  DBHandle shown = tb;
  if (_ui_krn_class_do_operation(_ui_krn_get_db_parent(tb), UI_shown_component_Op, &shown) == 0 &&
      live(shown) && shown != tb) {
    for (DBHandle c : items(shown)) {
      // The replacement has the same name as the original, so the comparisons that follow still
      // hold after *inout has changed.
      if (std::strcmp(db_key_name(c), db_key_name(*inout)) == 0) *inout = c;
    }
  }
  return 0;
}

int toolbar_set_orientation(DBHandle tb, int /*operation*/, ui_arg_cursor* args) {
  return set_orientation(tb, args->next_int());
}

int toolbar_replay_action(DBHandle tb, int operation, ui_arg_cursor* args) {
  // The chevron plays what the user did with the toolbar's overflow.
  ui_arg_cursor whole(*args);
  // The cursor copy above is taken before this read, so the superclass can read the action again
  // from its start.
  const int action = args->next_int();
  const DBHandle chevron = slot(tb, kChevron);
  switch (action) {
    case kActActivate: return 0;
    case kActOpen:
      // An Open is played as a Select on the chevron button. Without a chevron there is nothing to
      // play, and the result is 0.
      return chevron != DB_HANDLE_ERROR ? _ui_krn_class_do_operation(chevron, UI_replay_action_Op, kActSelect)
                                        : 0;
    case kActClose:
    case kActExit:
      return chevron != DB_HANDLE_ERROR ? _ui_krn_class_do_operation(chevron, UI_replay_action_Op, action) : 0;
    default: return super(tb, operation, &whole);
  }
  return super(tb, operation, args);
}

// clang-format off
#define UI_TOOLBAR_OPERATIONS(X) \
  X(UI_add_component_Op, toolbar_add_component) \
  X(UI_insert_component_Op, toolbar_insert_component) \
  X(UI_delete_component_Op, toolbar_delete_component) \
  X(UI_copy_component_Op, toolbar_copy_component) \
  X(UI_move_component_Op, toolbar_move_component) \
  X(UI_item_modify_Op, toolbar_item_modify) \
  X(UI_item_do_operation_Op, toolbar_item_do_operation) \
  X(UI_take_focus_on_action_Op, super)
// Operations the toolbar handles as well but which are not registered with the class:
// _ui_toolbar_get_methods passes just the listed table to _ui_krn_add_action_attrs. A new
// operation goes into one list or the other accordingly.
#define UI_TOOLBAR_UNLISTED_OPERATIONS(X) \
  X(UI_vadd_component_with_node_Op, toolbar_vadd_component_with_node) \
  X(UI_vinsert_component_with_node_Op, toolbar_vinsert_component_with_node) \
  X(UI_get_nominal_component_size_Op, toolbar_get_nominal_component_size) \
  X(UI_select_item_Op, toolbar_menu_navigation) \
  X(UI_activate_item_Op, toolbar_menu_navigation) \
  X(UI_key_press_Op, toolbar_menu_navigation) \
  X(UI_pointer_motion_Op, toolbar_menu_navigation) \
  X(UI_menu_close_Op, toolbar_menu_navigation) \
  X(UI_find_mnemonic_Op, toolbar_menu_navigation) \
  X(UI_drag_hover_Op, toolbar_drag_hover) \
  X(UI_hot_item_at_Op, toolbar_hot_item_at) \
  X(UI_toolbar_selection_Op, toolbar_selection) \
  X(UI_activate_hot_item_Op, toolbar_activate_hot_item) \
  X(UI_drop_target_Op, toolbar_drop_target) \
  X(UI_shown_component_Op, toolbar_shown_component) \
  X(UI_set_orientation_Op, toolbar_set_orientation) \
  X(UI_replay_action_Op, toolbar_replay_action)
// clang-format on

UI_OP_TABLE_DEFINE(kToolBarOps, UI_TOOLBAR_OPERATIONS, UI_TOOLBAR_UNLISTED_OPERATIONS)

int toolbar_do_operation(DBHandle tb, int operation, ui_arg_cursor* args) {
  // super is handed over next to the rows, for operations the table does not cover.
  return _ui_krn_op_table_run(kToolBarOps_rows, super, tb, operation, args);
}

// After an Activate in a fly-out button with auto copy, the activated item becomes the one the
// button shows. With "open" shown and "save" activated, "save" is shown next. Nothing changes when
// either name is empty or both are equal.
int toolbar_post_callback(DBHandle tb, int action, int /*flag*/) {
  if (action != kActActivate) return 0;
  const DBHandle parent = _ui_krn_get_parent(tb);
  if (!is_flyout(parent) || get(parent, UI_auto_copy_Attr) == 0) return 0;
  const char* last = text(tb, UI_last_entered_item_Attr);
  const char* shown = text(tb, UI_item_visible_Attr);
  if (last == nullptr || *last == 0 || shown == nullptr || *shown == 0 ||
      std::strcmp(last, shown) == 0)
    return 0;
  // Going through the class modify rather than put brings the check of the name, the new layout
  // and the help event.
  return _ui_krn_class_modify(tb, UI_item_visible_Attr, last, 0);
}

// Offers an accelerator key to the items beside child, one after the other, until one returns 0.
// If child is not among the items the loop does not run and the result is -1. The search stops at
// the end of the list and does not wrap round.
int toolbar_accelerator(DBHandle tb, DBHandle child, int key) {
  const std::vector<DBHandle> list = items(tb);
  int at = -1;
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == child) at = static_cast<int>(i);
  }
  // Bits 16 to 23 of the key hold the id. A key of 0x00040000 gives 4 and searches backwards; an
  // id other than 4 or 6 searches forwards.
  const int id = (key >> 16) & 0xFF;
  const int step = id == 4 || id == 6 ? -1 : 1;
  int result = -1;
  for (int i = at + step; at >= 0 && i >= 0 && i < static_cast<int>(list.size()); i += step) {
    result = _ui_krn_call_accelerator(list[i], DB_HANDLE_ERROR, key);
    if (result == 0) return 0;
  }
  return result;
}

int toolbar_unrealize(DBHandle tb) {
  if (!realized(tb)) return 0;
  DBHandle* list = nullptr;
  // Takes the complete child list rather than items, which would leave out the chevron and the
  // other fixed parts. The children are unrealized before the window that holds them.
  const int n = _ui_krn_build_complete_child_list(tb, 1, &list);
  for (int i = 0; i < n; ++i) _ui_krn_unrealize(list[i]);
  _ui_krn_free_list(&list);
  return platform_destroy(tb);
}

int toolbar_destroy(DBHandle tb) {
  // The window goes first, while the instance and its attributes still exist.
  if (realized(tb)) platform_destroy(tb);
  return _ui_genclass_destroy(tb);
}

// Supplies the component under which children get their windows, creating the toolbar's window on
// demand. If that fails, out is DB_HANDLE_ERROR although the result is still 0, so callers have to
// look at out.
int toolbar_get_nursery(DBHandle tb, DBHandle /*child*/, DBHandle* out) {
  if (!realized(tb) && platform_create(tb) == 0) {
    const int w = get(tb, UI_width_Attr), h = get(tb, UI_height_Attr);
    // Geometry is applied just when both sizes are positive; a size of -1 means none has been
    // worked out yet.
    if (w > 0 && h > 0) set_geometry(tb, get(tb, UI_x_Attr), get(tb, UI_y_Attr), w, h);
  }
  *out = realized(tb) ? tb : DB_HANDLE_ERROR;
  return 0;
}

// Creates the window on the first call and afterwards moves it to the stored position and size.
int toolbar_reposition(DBHandle tb) {
  if (!realized(tb)) {
    platform_create(tb);
    return 0;
  }
  return set_geometry(tb, get(tb, UI_x_Attr), get(tb, UI_y_Attr), get(tb, UI_width_Attr),
                      get(tb, UI_height_Attr));
}

}  // namespace

// Builds the class record and then replaces methods in the tables it is given. Any failed
// registration that is checked ends with -1 before a method has been touched.
int _ui_toolbar_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* b,
                            ui_instance_methods* m) {
  // The private attributes have to be registered first, since kDefaults gives values for them.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", "_ui_toolbar_get_methods");
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes",
                  "_ui_toolbar_get_methods");
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kToolBarOps_listed, static_cast<int>(std::size(kToolBarOps_listed)));
  if (_ui_krn_set_trail_actions(class_key, kTrailActions,
                                static_cast<int>(std::size(kTrailActions))) != 0)
    return -1;
  // m still holds the superclass's methods at this point. They must be saved before the
  // assignments below; in the other order super would call toolbar_do_operation without end.
  g_super_do_operation = m->do_operation;
  g_super_background = m->parent_draw_background;
  // The trail methods are stored under a general function type. The cast back must name their real
  // signature, because calling a function through a different type is undefined; the step through
  // void (*)() merely carries the pointer across.
  g_super_write_trail = reinterpret_cast<trail_writer>(reinterpret_cast<void (*)()>(m->write_trail_data));
  g_super_read_trail = reinterpret_cast<trail_reader>(reinterpret_cast<void (*)()>(m->read_trail_data));
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(toolbar_write_trail));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(toolbar_read_trail));
  b->init_instance = toolbar_init;
  b->create_instance = toolbar_create_instance;
  m->modify = toolbar_modify;
  m->inquire = toolbar_inquire;
  m->do_operation = toolbar_do_operation;
  m->post_callback = toolbar_post_callback;
  m->destroy = toolbar_destroy;
  // The tbar functions here take care of layout and drawing, and the unqualified ones are those
  // defined above.
  m->resize = tbar::resize;
  m->call_accelerator = toolbar_accelerator;
  m->get_size = tbar::get_size;
  m->get_nursery = toolbar_get_nursery;
  m->reposition = toolbar_reposition;
  m->child_enable_changed = toolbar_child_sensitivity;
  m->child_resized = tbar::child_resized;
  m->child_min_resized = tbar::child_min_resized;
  m->allow_resize = tbar::allow_resize;
  m->unrealize = toolbar_unrealize;
  m->parent_draw_background =
      reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tbar::draw_background));
  m->draw_foreground = tbar::draw_foreground;
  return 0;
}
