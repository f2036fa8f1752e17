// What the List's sources share: its private attribute ids, attribute
// access by id, the derived arrays and the checks of changes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"

namespace lst {

// The List's private attributes (application ids of the class).
constexpr int kGroupMenuShown = UI_list_group_menu_shown_Attr,
              kGroupMenuHot = UI_list_group_menu_hot_Attr,
              kGroupMenuDown = UI_list_group_menu_down_Attr, kSelectable = UI_list_selectable_Attr,
              kHScrollPos = UI_list_h_scroll_pos_Attr, kHScrollMax = UI_list_h_scroll_max_Attr,
              kVScrollPos = UI_list_v_scroll_pos_Attr, kVScrollSize = UI_list_v_scroll_size_Attr,
              kVScrollMax = UI_list_v_scroll_max_Attr, kCheckWidth = UI_list_check_width_Attr,
              kImageWidth = UI_list_image_width_Attr, kHeaderHeight = UI_list_header_height_Attr,
              kGroupWidth = UI_list_group_width_Attr, kGroupHeight = UI_list_group_height_Attr,
              kHotItem = UI_list_hot_item_Attr, kCellWidth = UI_list_cell_width_Attr,
              kCellHeight = UI_list_cell_height_Attr, kCellRows = UI_list_cell_rows_Attr,
              kCellColumns = UI_list_cell_columns_Attr, kLabelSpacing = UI_list_label_spacing_Attr,
              kLinkHelpText = UI_list_link_help_text_Attr, kSelectTimer = UI_list_select_timer_Attr,
              kDependentData = UI_list_dependent_data_Attr,
              kGroupPopupMenus = UI_list_group_popup_menus_Attr,
              kGroupItemIndices = UI_list_group_item_indices_Attr,
              kGroupButtonRect = UI_list_group_button_rect_Attr,
              kColumnArrows = UI_list_column_arrows_Attr,
              kCheckSensitive = UI_list_check_sensitive_Attr,
              kCheckVisible = UI_list_check_visible_Attr,
              kGroupSensitivities = UI_list_group_sensitivities_Attr,
              kInitSelectedItems = UI_list_init_selected_items_Attr,
              kChildren = UI_list_children_Attr, kChildItems = UI_list_child_items_Attr,
              kChildColumns = UI_list_child_columns_Attr, kChildRects = UI_list_child_rects_Attr,
              kLabelRects = UI_list_label_rects_Attr, kColumnStops = UI_list_column_stops_Attr,
              kColumnLabels = UI_list_column_labels_Attr,
              kGroupUserData = UI_list_group_user_data_Attr, kCheckState = UI_list_check_state_Attr,
              kLastColumn = UI_list_last_column_Attr, kKeyTime = UI_list_key_time_Attr,
              kInnerShadow = UI_list_inner_shadow_Attr;

/// Actions the List raises that several of its files name.
constexpr int kArm = UI_Arm_Action, kSelect = UI_Select_Action, kActivate = UI_Activate_Action,
              kUpdate = UI_Update_Action, kTrigger = UI_Trigger_Action,
              kGroupActivate = UI_GroupActivate_Action;
/// Key ids of the arrows, which both move the focus and turn the wheel.
constexpr int kLeft = 4, kRight = 5, kUp = 6, kDown = 7;
/// Style parts the List is both measured and drawn with.
constexpr int kHeaderPart = 37, kFramePart = 63, kItemPart = 68, kCollapsedPart = 70,
              kExpandedPart = 74;

/// Selection policies.
constexpr int kNoSelect = 0, kSingleSelect = 1, kBrowseSelect = 2, kMultipleSelect = 3,
              kExtendedSelect = 4, kTreeSparseSelect = 5;
/// ListType bits: a header with columns, a check box per item.
constexpr int kTabBit = 1, kCheckBit = 2;
/// ImageWidth and ImageHeight not given.
constexpr int kImageSizeUnset = -32768;
/// The largest TabStops and DefaultTab entry.
constexpr int kMaxTab = 512;
/// The action commands bound per item run on.
constexpr int kActivateAction = UI_Activate_Action;
/// A group in an item-or-group word: bits 28-30 read 1.
constexpr int kGroupBit = 0x10000000, kGroupMask = 0x70000000, kIndexMask = 0x0FFFFFFF;
inline bool is_group(int word) { return (word & kGroupMask) == kGroupBit; }
/// A List handle as the data word of an action callback, and back.
inline void* handle_word(DBHandle c) { return reinterpret_cast<void*>(static_cast<uintptr_t>(c)); }
inline DBHandle handle_of(void* data) {
  return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(data));
}

int get(DBHandle c, int attribute);
void put(DBHandle c, int attribute, intptr_t value);
const char* path(DBHandle c);
const char* name_of(DBHandle c, int attribute);
bool managed(DBHandle c);

/// An array attribute as stored: element count (0 for none) and elements.
template <typename T>
struct Array {
  T* at = nullptr;
  int n = 0;
  Array(DBHandle c, int attribute) {
    void* p = nullptr;
    n = _ui_attr_retrieve(c, attribute, &p);
    at = static_cast<T*>(p);
    if (at == nullptr || n < 0) n = 0;
  }
  T operator[](int i) const { return at[i]; }
};
using Strings = Array<char* const>;
using Ints = Array<const int>;

int item_count(DBHandle c);
int group_count(DBHandle c);
/// Stores a whole int array (empty for none).
void put_ints(DBHandle c, int attribute, const std::vector<int>& values);
std::vector<int> ints(DBHandle c, int attribute);
/// Stores count copies of the empty text (wide for a wide array).
void put_empty_texts(DBHandle c, int attribute, int count, bool wide);

// ---- The model ------------------------------------------------------------------------------

bool list_item_selectable(DBHandle c, int item);
bool list_item_check_sensitive(DBHandle c, int item);
bool list_item_check_visible(DBHandle c, int item);
bool list_group_sensitive(DBHandle c, int group);
bool check_list(DBHandle c);
int list_checkable_count(DBHandle c);
/// _ListCheckState from the counted items' states (each counted state
/// other than 0 stored as 1).
void list_recount_check_state(DBHandle c);
void list_selected_items_from_names(DBHandle c);
void list_selected_names_from_items(DBHandle c);
/// The same, left for the first reader of _SelectedNames: a selection that
/// changes many times between two readers builds its names once.
void list_selected_names_later(DBHandle c);
/// Builds names left for later now; nothing when none wait.
void list_selected_names_now(DBHandle c);
void list_group_indices_from_names(DBHandle c);
void list_group_names_from_indices(DBHandle c);
void list_split_column_labels(DBHandle c);
void list_reset_selection(DBHandle c);
/// Brings the arrays that follow Names (side UI_names_Attr), GroupNames
/// (UI_group_names_Attr) or both (any other id) back into step.
void list_reset_dependents(DBHandle c, int side, bool force);
/// Binds (or unbinds) the commands of _ItemActivateCommandID to the items
/// of the same position.
void list_bind_item_commands(DBHandle c, bool bind);
/// What follows a change of attribute; 0 or -1.
int list_post_modify(DBHandle c, int attribute);

// ---- Inserting, moving, one item --------------------------------------------------------------

/// Inserts n items after (or, with _RelativePlacement 0, before) the
/// reference index, with the values of the (attribute, value) pairs of
/// args. 0 or -1.
int list_insert_items(DBHandle c, int reference, int n, const char* const* names,
                      ui_arg_cursor* args);
/// Inserts n groups after the group named after (at the front for none).
int list_insert_groups(DBHandle c, const char* after, int n, const char* const* names,
                       ui_arg_cursor* args);
/// Moves n items, given by index or else by name, right after the target
/// item (to the front for -1), in the order given. 0 or -1.
int list_move_items(DBHandle c, int target, int n, const int* indices, const char* const* names);
/// Deletes n items, given by index or else by name, with everything kept
/// beside them; 0, or -1 (nothing deleted) after naming every bad entry.
int list_delete_items(DBHandle c, int n, const int* indices, const char* const* names);
/// Applies the (attribute, value) pairs to item i (every item for a
/// negative i). 0 or -1.
int list_item_vmodify(DBHandle c, int item, ui_arg_cursor* args);
/// Answers the (attribute, address) pairs for item i. 0 or -1.
int list_item_inquire(DBHandle c, int item, ui_arg_cursor* args);

/// The List's inquire method: names of the words that name items and
/// groups, image sizes without the computed mark, the rest generic.
int list_inquire(DBHandle c, int attribute, void* out, int* count);
/// Expands or collapses one group, reporting Expand or Collapse when asked.
void list_set_group_state(DBHandle c, int group, bool expanded, bool report);
/// The menu of a group heading (no group for a negative one), its entries
/// shown for the group's state; DB_HANDLE_ERROR when it has none.
DBHandle list_group_popup_menu(DBHandle c, int group);

// ---- Sizes --------------------------------------------------------------------------------

/// The rich-text flags of RichText for the text layer.
int list_text_flags(DBHandle c);
/// The link target (and title) of an item label's HTML under a point of
/// the List; false when no link lies there.
bool list_link_at(DBHandle c, int item, int x, int y, std::string* target, std::u16string* title);
/// The average character width of the item font.
int list_char_width(DBHandle c);
void list_compute_header_height(DBHandle c);
void list_compute_group_size(DBHandle c);
/// The expand button of a group's heading band {x, y, width, height}: its
/// style part and rectangle; false when the heading shows none (an
/// insensitive or empty group, a style without the picture).
bool list_group_button(DBHandle c, int group, const int* band, int* part, int* rect);
/// _ListColumnStops from TabStops, DefaultTab and the labels' tabs; user
/// resized stops survive, and the last one too with keep_last.
void list_compute_column_stops(DBHandle c, bool keep_last);
/// _ListCellWidth, _ListCellHeight, _ListCheckWidth, _ListImageWidth and
/// the computed image sizes.
void list_compute_cell_size(DBHandle c);
/// The decoration widths from the frame's margins (none undecorated).
void list_decoration(DBHandle c);
void list_preferred_size(DBHandle c, int* size, int* minimum);
/// _VisibleLines and the scroll ranges and positions from the List's size.
void list_compute_scroll_ranges(DBHandle c);
/// Makes the scroll bars ScrollBarPosition asks for (once) and takes their
/// thickness; a refresh manages again a bar that lost its size.
void list_create_scroll_bars(DBHandle c, bool refresh);
/// Shows the bars asked for, hides the others, then syncs them.
void list_show_scroll_bars(DBHandle c, bool horizontal, bool vertical);
/// Places the shown bars and sets them to the scroll ranges and positions.
void list_sync_scroll_bars(DBHandle c);
/// The List's content, in its own coordinates: inside the frame and
/// beside the scroll bars shown, on the sides ScrollBarPosition puts them;
/// the header and the items lie in it.
struct ListContent {
  int x = 0, y = 0, w = 0, h = 0;
};
ListContent list_content(DBHandle c);
/// The kernel's get_nursery: the parent's for the bars, the superclass's
/// for every other child.
int list_get_nursery(DBHandle c, DBHandle child, DBHandle* nursery);
extern int (*g_list_super_get_nursery)(DBHandle, DBHandle, DBHandle*);
/// The class's wheel: lines of turn with an arrow key's code; 1 handled.
int list_mousewheel(DBHandle c, int x, int y, int key, int lines);
/// Scrolls the item or heading a word names wholly into view; 1 when the
/// position changed.
int list_scroll_to_item(DBHandle c, int word);
/// The kernel's get_size: everything measured again, the preferred size
/// when the List has none yet.
int list_get_size(DBHandle c, int* size, const void* minimum_out);

// ---- Keyboard and selection -------------------------------------------------------------------

/// Selects item i (-1: nothing) under the policy with the key's modifiers
/// (Shift ranges from the anchor); moves the focus. 1 when something
/// changed. Only _SelectedItems is written.
int list_select_item(DBHandle c, int item, int key, bool redraw);
/// Toggles an item's selection (and check box); Select follows. 1 or 0.
int list_toggle_item(DBHandle c, int item, int key);
/// Fires Select now, or after SelectDelay (the double-click time when
/// negative), restarting a pending one.
void list_fire_select(DBHandle c);
/// Fires a pending Select at once.
void list_flush_select(DBHandle c);
/// Sets an item's check state, keeping the check count.
void list_set_check_state(DBHandle c, int item, int state);
/// The List's accelerator: the focus, and by an arrow the first or last
/// item; -1 when it cannot take the focus.
int list_accelerator(DBHandle c, int key);
/// A key for the List's navigation: 1 consumed, 0 not.
int list_key_press(DBHandle c, int key, bool defer, bool notify);
/// A key pressed in the List at a message time: its navigation first (or,
/// with KeyProcessOrder, after the application's Key callbacks); 1 when
/// consumed, 0 when the key goes on to the dialog.
int list_key_event(DBHandle c, long time, int key);
/// The kernel's pre- and post-callback methods: Select closes, Activate
/// reverts the focus; a Key the callbacks left alone goes on.
int list_pre_callback(DBHandle c, int action);
int list_post_callback(DBHandle c, int action, int ran);
/// The List took (in) or lost the keyboard focus.
void list_focus_change(DBHandle c, bool in);

// ---- The pointer ------------------------------------------------------------------------------

/// The item, or the group heading (group bit), at a point of the List;
/// -1 for none.
int list_item_at(DBHandle c, int x, int y);
/// The rectangle {x, y, width, height} of an item or group heading in the
/// List's coordinates (after scrolling); 0, or -1 when it is not laid out
/// (a collapsed group's item, an unknown word).
int list_item_rect(DBHandle c, int word, int* rect);
/// Whether a point lies on the expand button of the heading a word names.
bool list_on_group_button(DBHandle c, int word, int x, int y);
/// A press of the first button at a point, with the modifiers as a key
/// code's bits and the message time.
void list_press(DBHandle c, long time, int modifiers, int x, int y);
/// Its release.
void list_release(DBHandle c);
/// The pointer taken from a pressed List (another window took it, or the
/// mode was cancelled): a column's resizing is dropped, a press ends.
void list_grab_lost(DBHandle c);
/// The pointer moved to a point of the List: dragging a selection, or
/// hovering (entered item and column, hot item, Trigger).
void list_motion(DBHandle c, int x, int y);
/// HelpText := the help of an item or group word (DefaultHelpText for -1
/// or none); 1 when it changed.
int list_show_item_help(DBHandle c, int word);
/// A drag started from the List: a pending Select is settled now.
void list_drag_started(DBHandle c);
/// The pointer came into the List, at a point (List coordinates) or none.
void list_enter(DBHandle c, const int* point);
/// The pointer left the List.
void list_leave(DBHandle c);
/// The column under x (List coordinates); -1 beyond the last one.
int list_header_column_at(DBHandle c, int x);

// ---- Windows and painting ----------------------------------------------------------------------

/// Paints the List into a graphic context over rect (x, y, width, height),
/// with the focused look when it has the keyboard focus.
void list_paint(DBHandle c, const int* rect, void* graphics, bool focused);
/// Whether the display draws into windows (else, when it draws at all,
/// into views).
bool list_has_windows();
/// Makes the List's view in the windowless mode; 0 or -1.
int list_view_create(DBHandle c);
/// Puts the List's view below the views of its scroll bars.
void list_view_under_scroll_bars(DBHandle c);
/// Makes the List's window (once); 0 or -1.
int list_realize(DBHandle c);
/// Puts the window where the List is and repaints it; 0 or -1.
int list_place(DBHandle c);
/// Redraws the items: systems before 6.2 paint the window at once, later
/// ones (and views) invalidate it.
void list_repaint(DBHandle c);
/// Inverts the 2-pixel resize line of a column drag at x, the List's
/// height, on its window or view.
void list_invert_column_line(DBHandle c, int x);
/// Takes the window away; 0.
int list_unrealize(DBHandle c);

/// The superclass's do_operation, for the operations the List leaves.
extern int (*g_list_super_do_operation)(DBHandle, int, ui_arg_cursor*);
int list_do_operation(DBHandle c, int operation, ui_arg_cursor* args);
/// Registers the operations the List lists as its own, from its operation
/// table.
void list_register_operations(DBHandle class_key);
/// Trail data: Select and Activate carry the selected names; the rest is
/// the superclass's.
int list_write_trail_data(DBHandle c, int action);
int list_read_trail_data(DBHandle c, int action, const char16_t** cursor);
extern int (*g_list_super_write_trail_data)(DBHandle, int);
extern int (*g_list_super_read_trail_data)(DBHandle, int, const char16_t**);

// ---- Cells, columns, groups, children ---------------------------------------------------------

int list_delete_groups(DBHandle c, int n, const char* const* names);
int list_cell_inquire(DBHandle c, int item, int column, ui_arg_cursor* args);
int list_cell_modify(DBHandle c, int item, int column, ui_arg_cursor* args);
int list_column_inquire(DBHandle c, int column, ui_arg_cursor* args);
int list_column_modify(DBHandle c, int column, ui_arg_cursor* args);
int list_group_inquire(DBHandle c, int group, ui_arg_cursor* args);
int list_group_modify(DBHandle c, int group, ui_arg_cursor* args);
/// Sets a column's width in pixels, or to its widest field when automatic.
void list_column_width(DBHandle c, int column, int width, bool automatic);
/// The group's own popup menu, a stale one forgotten; DB_HANDLE_ERROR for
/// none.
DBHandle list_group_popup_menu_of(DBHandle c, int group);
/// Puts a child component (DB_HANDLE_ERROR: none) in the cell of an item
/// or group word and column (-1 for a heading).
void list_place_cell_child(DBHandle c, DBHandle child, int word, int column);
void list_remove_cell_child(DBHandle c, DBHandle child);
DBHandle list_cell_child_at(DBHandle c, int word, int column);
/// The word of the cell holding a child (its column into *column); -1.
int list_cell_of_child(DBHandle c, DBHandle child, int* column);
/// Moves every cell child to its cell as the items now lie.
void list_reposition_cell_children(DBHandle c);

// ---- Checks ---------------------------------------------------------------------------------

int list_validate(DBHandle c, int attribute, const void* value, int count);
int list_pre_modify(DBHandle c, int attribute, const void* value, int count);
int list_check_selectable_names(DBHandle c, int n, const char* const* names);
int list_check_selected_names(DBHandle c, int n, const char* const* names);

}  // namespace lst
