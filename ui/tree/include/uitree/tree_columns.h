// The columns of a Tree's attribute window: the column list inside the
// Tree's data record, the request through which every column change passes,
// and the steps that create, find, insert, reorder, inquire and delete
// columns. The default column (the node pane's header) is always on the
// list, never visible. Main thread only.
#pragma once

#include "plat/types.h"
#include "uikernel/db.h"
#include "uitree/tree_data.h"

class ui_arg_cursor;

/// Request masks: which fields of the request take part.
constexpr unsigned UI_TCOLREQ_TITLE = 1;
constexpr unsigned UI_TCOLREQ_WIDTH_CHARS = 2;
constexpr unsigned UI_TCOLREQ_VISIBLE = 4;
constexpr unsigned UI_TCOLREQ_JUSTIFY = 8;
constexpr unsigned UI_TCOLREQ_WIDTH_PIXELS = 0x10;  // from width_chars
constexpr unsigned UI_TCOLREQ_WIDTH_DOUBLE = 0x20;
constexpr unsigned UI_TCOLREQ_POPUP = 0x40;
constexpr unsigned UI_TCOLREQ_CHILD_MENU = 0x80;
constexpr unsigned UI_TCOLREQ_RELATIVE = 0x100;
constexpr unsigned UI_TCOLREQ_SORT = 0x200;
constexpr unsigned UI_TCOLREQ_RESIZABLE = 0x400;
constexpr unsigned UI_TCOLREQ_BACKGROUND = 0x800;
constexpr unsigned UI_TCOLREQ_FOREGROUND = 0x1000;
constexpr unsigned UI_TCOLREQ_AT_START = 0x2000;  // with RELATIVE: before the relative column

/// Request kinds.
constexpr int UI_TCOLREQ_CREATE = 1;
constexpr int UI_TCOLREQ_MODIFY = 2;
constexpr int UI_TCOLREQ_INQUIRE = 3;

struct TreeColumnRequest {
  const char* name;
  const char* relative;  // insertion only
  const WCHAR* title;
  int width_chars;  // -1 fits the title
  int visible;
  int resizable;
  int justification;  // 1 to 3
  int sort_arrow;
  int foreground;
  int background;
  DBHandle popup_menu;
  DBHandle child_menu;
  int kind;
  unsigned mask;
  double width_double;  // in character widths
};

/// Applies the masked fields of a request to one column, keeping the
/// columns width of the data record right; non-zero on success.
int modify_tree_col(uiTreeData* data, TreeColumn* column, const TreeColumnRequest* request);
/// Hands a request to the create, modify or inquire step by its kind.
int tree_modify_column(uiTreeData* data, TreeColumnRequest* request);

int _ui_tree_col_create(uiTreeData* data, const TreeColumnRequest* request);
int _ui_tree_col_delete(uiTreeData* data, const char* name);
int _ui_tree_col_order(uiTreeData* data, const char* relative, const char* const* names, int count);
int _ui_tree_col_modify(uiTreeData* data, const TreeColumnRequest* request);
/// Fills the masked fields; the title is the column's own text.
int _ui_tree_col_inquire(uiTreeData* data, TreeColumnRequest* request);
int ui_tree_col_insert_start(uiTreeData* data, TreeColumn* column);
int ui_tree_col_insert_end(uiTreeData* data, TreeColumn* column);
int ui_tree_col_insert_after(uiTreeData* data, TreeColumn* column, TreeColumn* relative);
int ui_tree_col_insert_before(uiTreeData* data, TreeColumn* column, TreeColumn* relative);
int ui_tree_col_unlink(uiTreeData* data, TreeColumn* column);
/// x of a visible column in the attribute window, -1 for a hidden one.
int _ui_tree_col_x(uiTreeData* data, TreeColumn* column);
int _ui_tree_col_width(const TreeColumn* column);
/// The nearest visible non-default column before (after) the named one;
/// the given name when there is none.
const char* _ui_tree_col_prev_visible(uiTreeData* data, const char* name);
const char* _ui_tree_col_next_visible(uiTreeData* data, const char* name);
/// The position of a column in the list, the default column counting as 0
/// (-1 when not on the list).
int _ui_tree_col_index(uiTreeData* data, const TreeColumn* column);

/// The component operation: count named columns next to the relative one,
/// with a zero-ended attribute list (id, value | id, count, address).
/// 0 or -1.
int tree_insert_columns(uiTreeData* data, const char* relative, int count, const char* const* names,
                        ui_arg_cursor* list);
/// The component operation: a zero-ended list of (id, value) pairs applied
/// to one column; _Name renames it at once. 0 or -1.
int tree_column_modify(uiTreeData* data, const char* name, ui_arg_cursor* list);
/// The component operation: a zero-ended list of (id, out address) pairs
/// for one column; copies the caller frees. 0 or -1.
int tree_column_inquire(uiTreeData* data, const char* name, ui_arg_cursor* list);
/// As tree_column_inquire; then the kernel records the copies handed out in
/// the current inquiry-value frame for later release.
int tree_column_retrieve(uiTreeData* data, const char* name, ui_arg_cursor* list);

/// Codes of the obsolete column operations' zero-ended (code, value) lists.
constexpr int UI_TREE_COLUMN_TITLE = 1;
constexpr int UI_TREE_COLUMN_WIDTH = 2;
constexpr int UI_TREE_COLUMN_VISIBLE = 4;
constexpr int UI_TREE_COLUMN_JUSTIFY = 8;

/// The obsolete column operations, kept for old callers: create and modify
/// take (code, value) pairs, inquire (code, out address) pairs; other codes
/// are skipped. 0 or -1.
int tree_create_attr_col(uiTreeData* data, const char* name, ui_arg_cursor* list);
int tree_modify_attr_col(uiTreeData* data, const char* name, ui_arg_cursor* list);
int tree_inquire_attr_col(uiTreeData* data, const char* name, ui_arg_cursor* list);
