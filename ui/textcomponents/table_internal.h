// What the Table's sources share: its private attribute ids, the cell
// record and the cell store, attribute access by id, the name checks, the
// selection conversions, geometry and layout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/db.h"

namespace tbl {

// The Table's private attributes (application ids of the class).
constexpr int kRowHeaders = UI_table_row_headers_Attr,
              kColumnHeaders = UI_table_column_headers_Attr,
              kColumnMenu = UI_table_column_menu_Attr,
              kRowHeaderWidth = UI_table_row_header_width_Attr,
              kColumnHeaderHeight = UI_table_column_header_height_Attr,
              kActiveWidth = UI_table_active_width_Attr,
              kActiveHeight = UI_table_active_height_Attr,
              kLockedColumnWidth = UI_table_locked_column_width_Attr,
              kLockedRowHeight = UI_table_locked_row_height_Attr, kXOffset = UI_table_x_offset_Attr,
              kYOffset = UI_table_y_offset_Attr, kFocusRow = UI_table_focus_row_Attr,
              kFocusColumn = UI_table_focus_column_Attr, kInnerShadow = UI_table_inner_shadow_Attr,
              kHorzSpacing = UI_table_horz_spacing_Attr, kVertSpacing = UI_table_vert_spacing_Attr,
              kColumnMenuWidth = UI_table_column_menu_width_Attr,
              kColumnMenuOpen = UI_table_column_menu_open_Attr,
              kSelectTimer = UI_table_select_timer_Attr,
              kInitSelectedItems = UI_table_init_selected_items_Attr,
              kColumnPopupMenus = UI_table_column_popup_menus_Attr,
              kColumnChildMenus = UI_table_column_child_menus_Attr,
              kColumnSortArrows = UI_table_column_sort_arrows_Attr,
              kFineColumnWidths = UI_table_fine_column_widths_Attr,
              kInitColumnWidths = UI_table_init_column_widths_Attr,
              kInitSelectedRows = UI_table_init_selected_rows_Attr,
              kInitSelectedColumns = UI_table_init_selected_columns_Attr,
              kColumnHelpText = UI_table_column_help_text_Attr, kCells = UI_table_cells_Attr;

/// Selection policies.
constexpr int kNoSelect = 0, kSingleSelect = 1, kBrowseSelect = 2, kMultipleSelect = 3,
              kExtendedSelect = 4;
/// A position word naming a whole row or column; the low 28 bits index.
constexpr int kRowBit = 0x10000000, kColumnBit = 0x20000000, kIndexMask = 0x0FFFFFFF;
/// Modifier bits of a key state word.
constexpr int kShift = 0x01000000, kCtrl = 0x02000000, kAlt = 0x04000000;
/// ColumnWidths entry of a column sized by its contents; the largest width.
constexpr int kSizedByContents = -32768, kMaxWidth = 512;
/// _X and _Y of a component that is not placed.
constexpr int kUnplaced = -32768;
/// Update flags: cells, column headers, row headers, new layout, all.
constexpr int kUpdateCells = 1, kUpdateColumnHeaders = 8, kUpdateRowHeaders = 16,
              kUpdateLayout = 64, kUpdateAll = -1;

// The cell record's flag bits.
constexpr uint8_t kSensitiveBit = 0x01, kTruncateBit = 0x02, kAttachLeftBit = 0x04,
                  kAttachTopBit = 0x08, kAttachRightBit = 0x10, kAttachBottomBit = 0x20,
                  kDragSiteBit = 0x40, kInheritMenuBit = 0x80;
/// A new cell: sensitive, attached left, a drag site, inheriting the menu.
constexpr uint8_t kDefaultCellFlags = 0xC5;

/// One cell of the store. The three texts belong to the table (getmem).
struct Cell {
  DBHandle component;
  DBHandle popup;
  char16_t* label;
  char16_t* help;
  char* link;
  int32_t foreground;
  int32_t background;
  void* user_data;
  uint8_t left, top, right, bottom;
  uint8_t flags;
};

int get(DBHandle c, int attribute);
void put(DBHandle c, int attribute, intptr_t value);
const char* path(DBHandle c);
const char* name_of(DBHandle c, int attribute);
bool managed(DBHandle c);
bool realized(DBHandle c);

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
using Wides = Array<char16_t* const>;
using Ints = Array<const int>;

/// Whether entry i of a visibility array shows (an absent entry does).
inline bool shown(const Ints& visible, int i) { return i >= visible.n || visible[i] != 0; }

int row_count(DBHandle c);
int column_count(DBHandle c);
/// Stores a whole int array (empty for none).
void put_ints(DBHandle c, int attribute, const std::vector<int>& values);
std::vector<int> ints(DBHandle c, int attribute);
/// Stores count copies of the empty text (wide for a wide array).
void put_empty_texts(DBHandle c, int attribute, int count, bool wide);
/// Stores count copies of value in an int-like array.
void put_filled(DBHandle c, int attribute, int count, int value);

// ---- The cell store (table_cells.cpp) ---------------------------------------------------------

/// The row blocks of the store and their count (0 for an empty store).
Cell** rows_of(DBHandle c, int* count);
/// The cell record, or null when the store is absent or an index is out of
/// range.
Cell* table_cell(DBHandle c, int row, int column);
/// The default cell of this table (TruncateLabel follows the table's).
Cell default_cell(DBHandle c);
/// A new row block of n default cells.
Cell* new_row_block(DBHandle c, int n);
/// Frees a text the table owns and forgets it.
template <typename T>
void release(T*& text) {
  freemem(text);
  text = nullptr;
}
/// Frees a cell's three texts.
void free_cell_texts(Cell* cell);
/// Frees every cell's texts and every row block and empties the store;
/// with hide, managed cell children are hidden first.
void table_free_cells(DBHandle c, bool hide);
/// The first cell (row-major) holding the child; null when none.
Cell* table_find_child_cell(DBHandle c, DBHandle child, int* row, int* column);
/// The linear index of the first sensitive cell (row-major); 0 (and 0, 0)
/// when none.
int table_first_sensitive_cell(DBHandle c, int* row, int* column);
bool table_column_selected(DBHandle c, int column);
/// A new copy of a wide or narrow text (null for null or empty).
char16_t* copy_wide(const char16_t* text);
char* copy_narrow(const char* text);
/// Whether a position word names a cell, a row or a column of this table.
bool position_inside(DBHandle c, int position);

// ---- Operations (table_ops.cpp) ---------------------------------------------------------------

/// The class's do_operation; what it leaves goes to the superclass's.
int table_do_operation(DBHandle c, int operation, ui_arg_cursor* args);
/// Registers the operations the Table's table lists; 0.
int table_register_operations(DBHandle class_key);
extern int (*g_table_super_do_operation)(DBHandle, int, ui_arg_cursor*);

// ---- Names (table_elements.cpp) ----------------------------------------------------------------

/// The first index of the name in RowNames or ColumnNames; -1 for a null or
/// empty name, none, or no array.
int table_name_index(DBHandle c, int names_attribute, const char* name);
/// The name checks: must_exist 1 reports null and unknown names; 0 reports
/// an existing one (and answers its index).
int table_row_index(DBHandle c, const char* name, int must_exist);
int table_column_index(DBHandle c, const char* name, int must_exist);
/// Whether RowNames (ColumnNames) holds the name, through a hash of the
/// names kept beside the table and made again when the names changed.
bool name_taken(DBHandle c, int names_attribute, const char* name);
/// Tells the name hash that names were added (after their insert).
void names_added(DBHandle c, int names_attribute, int n, const char* const* names);
/// Drops the name hash of a table (its names were replaced or renamed).
void names_changed(DBHandle c, int names_attribute);
/// Forgets every name hash of the table (it is destroyed).
void names_forget(DBHandle c);

int table_cell_inquire(DBHandle c, int row, int column, ui_arg_cursor* args);
int table_cell_modify(DBHandle c, int row, int column, ui_arg_cursor* args);
int table_column_inquire(DBHandle c, int column, ui_arg_cursor* args);
int table_column_modify(DBHandle c, int column, ui_arg_cursor* args);
int table_check_resource(DBHandle c, DBHandle source);

// ---- Attributes (table_attrs.cpp) --------------------------------------------------------------

int table_inquire(DBHandle c, int attribute, void* out, int* count);
int table_modify(DBHandle c, int attribute, const void* value, int count);
int table_modify_notify(DBHandle c, int attribute);
int table_validate(DBHandle c, int attribute, const void* value, int count);
int table_post_modify(DBHandle c, int attribute);
/// HelpText := the help of a cell (row -1: the column header); 1 when set
/// or the table has columns.
int table_cell_help(DBHandle c, int row, int column);
int check_cell_selection(DBHandle c, int n, const char* const* names);

// ---- Selections (table_select.cpp) -------------------------------------------------------------

int table_sel_cells_to_names(DBHandle c);
int table_sel_rows_to_names(DBHandle c);
int table_sel_columns_to_names(DBHandle c);
int table_sel_names_to_cells(DBHandle c);
int table_sel_names_to_rows(DBHandle c);
int table_sel_names_to_columns(DBHandle c);
int table_is_selected(DBHandle c, int index);
int table_range_selectable(DBHandle c, int cell, int key_state);
/// Switches one index of a sorted selection list under a policy: 1
/// changed, 0 unchanged, -1 refused.
int table_sel_list_toggle(DBHandle c, int index, bool on, int policy_attribute,
                          int list_attribute);
/// Selects (or unselects) every cell of the rows (columns).
int table_select_row_cells(DBHandle c, const std::vector<int>& rows, bool select);
int table_select_column_cells(DBHandle c, const std::vector<int>& columns, bool select);

// ---- Editing (table_edit.cpp) ------------------------------------------------------------------

int InsertRows(DBHandle c, int reference, int n, const char* const* names, ui_arg_cursor* args);
int InsertColumns(DBHandle c, int reference, int n, const char* const* names,
                  ui_arg_cursor* args);
int MoveRows(DBHandle c, int target, int n, const int* indices, const char* const* names);
int MoveColumns(DBHandle c, int target, int n, const int* indices, const char* const* names);
int RowInquire(DBHandle c, int row, ui_arg_cursor* args);
int RowModify(DBHandle c, int row, ui_arg_cursor* args);
int table_set_row_cell_labels(DBHandle c, int first, int n, const char16_t* const* texts,
                              bool redraw);
int table_set_column_cell_labels(DBHandle c, int first, int n, const char16_t* const* texts,
                                 bool redraw);
int table_column_widths_from_pixels(DBHandle c, const int* pixels, int count);
int table_fit_column_width(DBHandle c, int column, int force);
int table_sync_arrays(DBHandle c, int attribute);

// ---- Deletion, column clicks, focus (table_delete.cpp) -----------------------------------------

int DeleteRows(DBHandle c, int n, const int* indices, const char* const* names);
int DeleteColumns(DBHandle c, int n, const int* indices, const char* const* names);
int table_select_column(DBHandle c, int column, int key_state, bool redraw);
int table_set_focus_column(DBHandle c, int column, bool redraw);
int table_set_focus_cell(DBHandle c, int position, int scroll, bool redraw);
int table_set_focus_row(DBHandle c, int row, bool redraw);
int table_set_column_pixel_width(DBHandle c, int column, int width, bool redraw);
/// Pops up a column's child menu at the right end of its header; 1 when
/// the column has one, else 0.
int table_open_column_menu(DBHandle c, int column);
/// The child menu of a column closed (or could not open).
void table_column_menu_closed(DBHandle c, int column);
int table_child_resized(DBHandle c, DBHandle child);

// ---- The view the model needs (table_view.cpp) -------------------------------------------------

/// A redraw request; nothing while the table is not realized or _Redraw is
/// off (the platform part does the drawing).
int table_update(DBHandle c, int flags);
int table_show_row(DBHandle c, int row, bool full_rows, bool redraw);
int table_show_column(DBHandle c, int column, bool whole, bool redraw);
int table_scroll_rows(DBHandle c, int key_state, int step, int target, bool redraw);
int table_page_rows(DBHandle c);
void table_hide_cell_component(DBHandle child, bool force);
void table_place_cell_component(DBHandle c, int row, int column, bool force);
void table_redraw_cell(DBHandle c, int row, int column);

// ---- Geometry (table_geometry.cpp) -------------------------------------------------------------

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};

int table_locked_rows(DBHandle c);
int table_locked_columns(DBHandle c);
int table_visible_row_count(DBHandle c, int n);
int table_step_visible(DBHandle c, int visibility_attribute, int start, int n);
int table_step_visible_rows(DBHandle c, int start, int n);
int table_step_visible_columns(DBHandle c, int start, int n);
void table_visible_rows(DBHandle c, int* first, int* last);
void table_visible_columns(DBHandle c, int* first, int* last);
int table_element_rect(DBHandle c, int position, bool relative, Rect* out);
int table_hit_cell(DBHandle c, int x, int y, bool strict, int* row, int* column);
int table_hit_row(DBHandle c, int y, bool strict);
int table_hit_column(DBHandle c, int x, int* left, bool strict);
int table_column_edge(DBHandle c, int flags, int x, int* resizable);
int table_row_boundary(DBHandle c, int flags, int y, int* out);
int table_column_right(DBHandle c, int column);
int table_row_top(DBHandle c, int row);
int table_cell_lock_flags(DBHandle c, int cell);
int table_child_lock_area(DBHandle c, DBHandle child);
void table_decoration_sizes(DBHandle c, int* x, int* left, int* top, int* right, int* bottom,
                            int* menu);
int table_visible_row_names(DBHandle c, char*** names);
int table_scroll_horizontal(DBHandle c, int word, int amount, int position, bool now);
/// The average character width of the table's cell font.
int table_char_width(DBHandle c);

// ---- Layout (table_layout.cpp) -----------------------------------------------------------------

/// The ten rectangles of table_area_rects, in its order.
enum Area {
  kMainPane, kColumnHeaderStrip, kRowHeaderStrip, kLockedColumnsPane, kLockedRowsPane,
  kCornerPane, kLockedColumnHeaders, kLockedRowHeaders, kHorzBar, kVertBar, kAreaCount
};
int table_children_height(DBHandle c, DBHandle child);
int table_row_height(DBHandle c, bool flag);
int table_column_widths(DBHandle c, bool fit_children);
int table_column_natural_width(DBHandle c, int column);
int table_header_sizes(DBHandle c);
int table_scroll_extents(DBHandle c, bool flag);
int table_stretch_columns(DBHandle c);
int table_area_rects(DBHandle c, const Rect& table, Rect* out);
int table_layout(DBHandle c);
int table_preferred_size(DBHandle c, int* size, int* minimum);

// ---- On screen (uint_table.cpp, table_draw.cpp, table_scroll.cpp) ------------------------------

/// The windows (or views) of a table on screen. Panes by id: bit 0 shows
/// the locked rows, bit 1 the locked columns; header strips [0] scroll,
/// [1] stand over the locked rows or columns.
struct Panes {
  void* pane[4];
  void* column_headers[2];
  void* row_headers[2];
};
/// The _ClassParts record: the outer window, the window that takes the
/// focus (the outer one too), the nursery of cell children (the main pane)
/// and the panes.
struct Parts {
  void* outer;
  void* active;
  void* main;
  Panes* panes;
  Panes store;
};
Parts* table_parts(DBHandle c);
/// Pane ids and the strip index of a header window's id.
constexpr int kLockedRowsFlag = 1, kLockedColumnsFlag = 2;
/// Update flags: the scroll bars, the cells left for the next paint.
constexpr int kUpdateHorzBar = 2, kUpdateVertBar = 4, kUpdateCellsLater = 32;

/// What the display mode gives a table on screen.
struct PlatformOps {
  int (*create)(DBHandle c);
  int (*modify)(DBHandle c, int attribute);
  int (*destroy)(DBHandle c);
  /// outer (in the parent) and the rectangles of table_area_rects (in the
  /// outer window), each null to keep that window where it is.
  int (*set_geometry)(DBHandle c, const Rect* outer, const Rect* const* areas);
  int (*focus)(DBHandle c);
  int (*allow_event)(DBHandle c, const void* event);
  int (*redraw)(DBHandle c, int flags);
  int (*place_child)(DBHandle c, DBHandle child, int region);
};
/// The record of the display mode, null for a mode without a platform.
const PlatformOps* table_platform();
/// Whether the table's outer window (or view) has the keyboard focus.
bool table_has_focus(DBHandle c);

// Drawing (table_draw.cpp); rectangles in the coordinates of the context.
int table_border_part(DBHandle c);
bool table_auto_highlight(DBHandle c);
/// Frame and corner squares over r, cut to clip (none: r) and leaving out
/// the excluded region; with background, what lies behind a frame that
/// does not cover it first.
int table_draw_frame(DBHandle c, const Rect& r, const Rect* clip, void* excluded, void* gc, bool background);
/// The class's drawing methods: the background behind a child (the table
/// itself, a scroll bar or a cell component) and the whole table into a
/// context (area: x, y, width, height).
int table_parent_background(DBHandle c, DBHandle child, const int* area, void* excluded, const int* origin,
                            void* gc);
int table_draw_foreground(DBHandle c, void* gc, const void* area);
/// The superclass's background method, for a table without a frame part.
extern int (*g_table_super_background)(DBHandle, DBHandle, const int*, void*, const int*, void*);
int table_draw_column_headers(DBHandle c, const Rect& strip, void* gc, int locked);
int table_draw_row_headers(DBHandle c, const Rect& strip, void* gc, int locked);
/// One pane of cells (flags: its id) in strip at (0, 0); 0 and the focus
/// cell's rectangle when the focus was drawn, else -1.
int table_draw_cells(DBHandle c, const Rect& pane, void* gc, int flags, bool focus, Rect* focus_out);

// Scrolling and cell components (table_scroll.cpp).
int table_resize(DBHandle c);
/// With bars shown when needed, the smallest size (its bars included) told
/// to the parent when it changed; 0.
int table_min_size(DBHandle c);
/// Colours and style changed (flags 2: the style, whose frame sizes are
/// taken again); 0.
int table_refresh(DBHandle c, int flags);
int table_unrealize(DBHandle c);
int table_wheel(DBHandle c, int x, int y, int key, int amount);
void table_hsb_sync(DBHandle c);
void table_vsb_sync(DBHandle c);
void table_hsb_replay(DBHandle c, int offset);
void table_vsb_replay(DBHandle c, int row);
void table_place_cell_components(DBHandle c, bool force);
int table_timer_callback(DBHandle c, int code);
int table_set_focus(DBHandle c);
/// The platform's reaction to a stored attribute (windows and views).
int table_platform_modified(DBHandle c, int attribute);
int table_allow_event(DBHandle c, const void* event);

// ---- Input (table_input.cpp, table_keys.cpp) ---------------------------------------------------

/// Event codes of table_event: the kernel's action numbers where one fits,
/// then the table's own.
constexpr int kEvPress = UI_Arm_Action, kEvRelease = UI_Disarm_Action, kEvDragTick = UI_Delay_Action,
              kEvMotion = UI_Move_Action, kEvRightPress = UI_RButtonArm_Action, kEvDragStart = UI_Drag_Action,
              kEvFocusIn = UI_FocusIn_Action, kEvFocusOut = UI_FocusOut_Action, kEvKey = UI_Key_Action,
              kEvEnter = UI_Enter_Action, kEvLeave = UI_Exit_Action, kEvDropTick = UI_DragOver_Action,
              kEvGrabLost = UI_GrabRemoved_Action, kEvDropOver = UI_DragEnter_Action,
              kEvDropLeft = UI_DragLeave_Action, kEvSelectDue = 85, kEvBeforePress = 0x8000, kEvHorzBar = 0x8001,
              kEvVertBar = 0x8002, kEvRowHeaders = 0x8003, kEvColumnHeaders = 0x8008;
/// Offsets of the header events: hover, press, drag, release, cancel.
constexpr int kHdrHover = 0, kHdrPress = 1, kHdrDrag = 2, kHdrRelease = 3, kHdrCancel = 4;
/// The one entry of input: point holds x, y (and the screen x, y of a
/// header point).
int table_event(DBHandle c, int id, int code, unsigned time, int key, const int* point);
int table_select_notify(DBHandle c, int code);
int table_select_cell(DBHandle c, int index, int key, bool redraw);
int table_select_row(DBHandle c, int row, int key, bool redraw);
void table_extend_to_cell(DBHandle c, int index, bool redraw);
int table_key_press(DBHandle c, int key, bool redraw);
bool table_row_selected(DBHandle c, int row);
int table_pre_callback(DBHandle c, int action);
int table_post_callback(DBHandle c, int action, int handled);
int table_action_notify(DBHandle c);
/// A recorded selection replayed as the clicks that make it, the pointer
/// shown on each cell; then the action delivered again.
int table_replay_selection(DBHandle c, int action, int n, const char* const* names);
/// Brings a cell (row, column) into view through the scroll bars and moves
/// the pointer to its middle.
void table_show_cell_pointer(DBHandle c, int position, int argument);
/// The trail data of the table's actions; the others go to the superclass.
int table_write_trail_data(DBHandle c, int action);
int table_read_trail_data(DBHandle c, int action, const char16_t** cursor);
extern int (*g_table_super_write_trail)(DBHandle, int);
extern int (*g_table_super_read_trail)(DBHandle, int, const char16_t**);
/// Fires an action when a callback is bound to it, a pending delayed
/// Select first.
void table_fire_bound(DBHandle c, int action);
/// The delayed Select after a keyboard choice.
void table_select_later(DBHandle c);

}  // namespace tbl
