// The columns of a Tree's attribute window: the list, requests, and the
// component operations that insert and inquire columns.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/wstr.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/devices.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"
#include "uicomponents/layout.h"
#include "uikernel/styles_upcalls.h"
#include "uiplatform/fonts.h"
#include "uistyles/richtext.h"
#include "tree_ops_internal.h"
#include "tree_window_internal.h"
#include "uitree/graph.h"
#include "uitree/tree_columns.h"
#include "uitree/tree_data.h"
#include "uitree/tree_panes.h"
#include "uitree/tree_platform.h"
#include "uitree/tree_select.h"

namespace {

// Ends an attribute list.
constexpr int kListEnd = 0;

// The default column stands for the node pane rather than a column of the attribute window, so
// many functions here treat it apart: its width moves the sash, and it has no sort arrow and no
// visible flag to set.
bool is_default(const TreeColumn* c) { return (c->flags & UI_TCOL_DEFAULT) != 0; }
// The test behind columns_width: a column adds its pixels there only while it is visible and not
// the default. Code that changes these flags or width_pixels has to correct columns_width too, or
// the total drifts from the list.
bool counts_in_width(const TreeColumn* c) { return (c->flags & UI_TCOL_VISIBLE) != 0 && !is_default(c); }

// A Tree without a graph yields DB_HANDLE_ERROR, so callers test the handle with col_has_component
// before they use attributes.
DBHandle col_component(const uiTreeData* data) {
  return data->graph != nullptr ? data->graph->component : DB_HANDLE_ERROR;
}
// Both DB_HANDLE_ERROR and a zero handle count as no component.
bool col_has_component(const uiTreeData* data) {
  const DBHandle c = col_component(data);
  return c != DB_HANDLE_ERROR && c != 0;
}
// Zero without a graph. Callers that divide by the result must check it first; those that multiply
// by it get a width of 0 pixels.
int col_char_width(const uiTreeData* data) { return data->graph != nullptr ? data->graph->char_width : 0; }

// The component is tested first, so the kernel is not asked about a missing handle. Only the
// answer 1 counts as realized.
bool col_realized(const uiTreeData* data) {
  return col_has_component(data) && _ui_krn_is_realized(col_component(data)) == 1;
}

// The attribute window has a width on a realized Tree: its layout must
// follow at the next flush.
void attr_window_changed(uiTreeData* data) {
  // Only a flag is set here, so several changes before one flush cost one layout.
  // attr_columns_changed is the variant that acts at once.
  if ((data->flags & UI_TREE_ATTR_WINDOW) != 0 && data->attr_width > 0 && col_realized(data)) {
    data->flags |= UI_TREE_ATTR_RELAYOUT;
  }
}

// The attribute window of a realized Tree follows its columns at once: its
// scroll bar placed anew and the bars updated, then a repaint; its layout
// follows at the next flush when asked.
void attr_columns_changed(uiTreeData* data, bool relayout) {
  // The panes are placed before the repaint is asked for, so that the repaint works with the new
  // geometry. Both hooks are optional and are tested before the call.
  if (data->panes != nullptr && data->panes->relayout_attr != nullptr) data->panes->relayout_attr(data);
  if (data->repaint_window != nullptr) data->repaint_window(data);
  if (relayout) data->flags |= UI_TREE_ATTR_RELAYOUT;
}

// A walk of the ring from the header in data->columns and back to it. The result is null while no
// column carries the default flag, and callers handle that case.
TreeColumn* default_column(uiTreeData* data) {
  for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
    if (is_default(c)) return c;
  }
  return nullptr;
}

// The list is a ring whose header is data->columns itself, so linking needs no case for an empty
// list or for either end. The column must not be linked already. The old neighbour's prev is set
// before at->next is overwritten, because at->next is the only way to reach that neighbour.
// column_count goes up here and down in ui_tree_col_unlink, and nowhere else in this code.
void link_after(uiTreeData* data, TreeColumn* column, TreeColumn* at) {
  column->prev = at;
  column->next = at->next;
  at->next->prev = column;
  at->next = column;
  ++data->column_count;
}

// Header button parts that a title's fitted width takes into account, and
// the part whose font measures a character.
constexpr int kPartHeaderButton = 37, kPartHeaderUpArrow = 39, kPartHeaderDownArrow = 41, kPartTableCell = 83;

// The width a column's header button needs for its title: the text in the
// Tree's font, the button's margins and a sort arrow beside the text.
int title_width(uiTreeData* data, const TreeColumn* column) {
  const DBHandle c = col_component(data);
  intptr_t font = 0;
  // This value stands when the font cannot be read or the text cannot be measured, so a fitted
  // column still gets some width. A missing or empty title starts from 0 instead and is left with
  // the margins and the arrow.
  int width = 10;
  if (!col_has_component(data) || _ui_attr_retrieve(c, UI_font_Attr, &font) < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get Tree font", "modify_tree_col");
  } else if (column->title != nullptr && column->title[0] != 0) {
    ui_text_info_t info = tree_label_text_info(c);
    const int rich = _ui_attr_retrieve_int(c, UI_rich_text_Attr);
    SIZE size{};
    if (_ui_rich_text_extent(column->title, &info, rich == 2 ? 0x100 : rich == 1 ? 0x20 : 0,
                             static_cast<DBHandle>(font), &size) == 0)
      width = static_cast<int>(size.cx);
  } else {
    width = 0;
  }
  // The style lookups below need the component, so without one the text width alone is the answer.
  if (!col_has_component(data)) return width;
  const int style = _ui_attr_retrieve_int(c, UI_style_id_Attr);
  int margins[4] = {0, 0, 0, 0};
  // Entries 0 and 2 are the margins that add to the width. A text of 50 pixels with margins of 6
  // and 6 comes to 62.
  if (style >= 0 && _ui_style_get_margins(style, kPartHeaderButton, margins) == 0 && margins[0] + margins[2] > 0)
    width += margins[0] + margins[2];
  if (column->sort_arrow != 0 && style >= 0) {
    int arrow[2] = {0, 0};
    const int part = column->sort_arrow == 1 ? kPartHeaderUpArrow : kPartHeaderDownArrow;
    // The arrow counts only when the style gives it a real size in both directions; 16 pixels go
    // with it. The 62 pixels from above with an arrow 9 wide become 62 + 9 + 16 = 87.
    if (_ui_style_get_part_size(style, part, arrow) == 0 && arrow[0] > 0 && arrow[1] > 0) width += arrow[0] + 16;
  }
  return width;
}

// The character width titles are counted in: the graph's, else the
// average of the font the style gives cells.
int title_char_width(uiTreeData* data) {
  // The graph's own measure is preferred, so that fitted widths and widths asked for in characters
  // use the same unit whenever a graph has one.
  if (const int cw = col_char_width(data); cw > 0) return cw;
  int cw = 0, line = 0;
  const DBHandle c = col_component(data);
  if (col_has_component(data)) {
    const DBHandle font = _ui_style_get_font(_ui_attr_retrieve_int(c, UI_style_id_Attr), kPartTableCell,
                                             static_cast<DBHandle>(_ui_attr_retrieve_int(c, UI_font_Attr)));
    // A failed measurement sets cw back to 0, so that a half-filled result cannot slip past the
    // fallback below.
    if (_ui_font_get_metrics(font, &cw, &line) != 0) cw = 0;
  }
  // The result is always positive. modify_tree_col divides by it without a further check, so this
  // fallback must stay.
  if (cw <= 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: error retrieving font size for Tree", "modify_tree_col");
    cw = 10;
  }
  return cw;
}

// Positions of the deleted column leave the component's column selection
// (and the one kept at the anchor); later positions move down by one. The
// anchor and the focus column naming the deleted column become -1.
void forget_column_position(uiTreeData* data, int position) {
  // A negative position means the column was not in the list, and then nothing may shift.
  if (!col_has_component(data) || position < 0) return;
  const DBHandle component = col_component(data);
  // Both attributes hold positions in the column list, so both need the same correction. With {1,
  // 3, 5} stored and position 3 deleted, 1 stays, 3 drops out and 5 becomes 4, which leaves {1,
  // 4}.
  for (const int attribute : {UI_selected_columns_Attr, UI_TREE_ATTR_INIT_SEL_COLUMNS}) {
    const int count = _ui_attr_count(component, attribute);
    const auto* old = static_cast<const int*>(_ui_attr_retrieve_ptr(component, attribute));
    if (count <= 0 || old == nullptr) continue;
    std::vector<int> kept;
    bool changed = false;
    for (int i = 0; i < count; ++i) {
      if (old[i] == position) {
        changed = true;
      } else if (old[i] > position) {
        kept.push_back(old[i] - 1);
        changed = true;
      } else {
        kept.push_back(old[i]);
      }
    }
    // The attribute is written only when an entry was dropped or moved. Deleting a column behind
    // all selected ones causes no attribute change.
    if (changed) _ui_attr_modify(component, attribute, kept.data(), static_cast<int>(kept.size()));
  }
  // These two hold a single position each. With position 3 deleted, a value of 5 becomes 4, a
  // value of 3 becomes -1, and a value of 2 or -1 is left alone.
  for (const int attribute : {UI_sel_anchor_column_Attr, UI_TREE_ATTR_FOCUS_COLUMN}) {
    const int at = _ui_attr_retrieve_int(component, attribute);
    if (at == position) {
      _ui_attr_modify_int(component, attribute, reinterpret_cast<const void*>(intptr_t{-1}));
    } else if (at > position) {
      _ui_attr_modify_int(component, attribute,
                          reinterpret_cast<const void*>(static_cast<intptr_t>(at - 1)));
    }
  }
}

}  // namespace

namespace {

// The node pane of a realized Tree takes the default column's new width:
// -1 fits it to its content; a width moves the sash, kept inside the Tree.
void default_column_width(uiTreeData* data, int pixels) {
  const DBHandle c = col_component(data);
  // Fitting is left entirely to tree_autosize_column; the limits below apply only to an explicit
  // width.
  if (pixels == -1) {
    tree_autosize_column(c, -1);
    return;
  }
  // The sash may travel between the left decoration and the inner edge of the right one. In a Tree
  // 300 wide with decorations of 2, the range is 2 to 298, and a request for 500 pixels gives 298.
  const int left = _ui_attr_retrieve_int(c, UI_left_decor_dim_Attr);
  const int right = _ui_attr_retrieve_int(c, UI_width_Attr) - _ui_attr_retrieve_int(c, UI_right_decor_dim_Attr);
  // std::clamp requires its lower bound not to exceed the upper one. A Tree narrower than its
  // decorations would break that, hence the max: with left 2 and right -2 both bounds become 2.
  tree_set_column_width(c, -1, std::clamp(pixels, left, std::max(left, right)), 0);
}

}  // namespace

// Applies the fields whose mask bits are set, for both create and modify requests. The order
// matters: the old share of columns_width is taken first, the fields follow, and then the sash,
// the total and the redraw are settled once from the final state.
int modify_tree_col(uiTreeData* data, TreeColumn* column, const TreeColumnRequest* request) {
  if (column == nullptr || request == nullptr) return 0;
  const unsigned mask = request->mask;
  const int cw = col_char_width(data);
  // The column's share of columns_width before any change. It is 0 for a hidden or default column,
  // so showing, hiding and resizing are all covered by one subtraction at the end.
  const int before = counts_in_width(column) ? column->width_pixels : 0;
  // The default column's width is the node pane's: a new one moves the sash.
  bool default_width = false;
  // A bad width or justification turns the result to 0 but does not stop the function: the
  // remaining fields are still applied, and a caller that gets 0 may find the column partly
  // changed. Only a failed copy of the title returns early.
  int result = 1;
  if ((mask & UI_TCOLREQ_TITLE) != 0) {
    // The new text is copied before the old one is freed. A failed copy then leaves the old title
    // in place, and a request whose title is the column's own string, as an inquiry hands it out,
    // still works. A null title clears the stored one.
    WCHAR* title = request->title != nullptr ? btk_wcsdup(request->title) : nullptr;
    if (request->title != nullptr && title == nullptr) return 0;
    freemem(column->title);
    column->title = title;
  }
  // A hidden column keeps its pixel width until it is shown again.
  const auto take_pixels = [&](int pixels) {
    // The default column is let through although its visible flag is clear, since its pixels
    // describe the node pane.
    if (is_default(column) || (column->flags & UI_TCOL_VISIBLE) != 0) column->width_pixels = pixels;
  };
  if ((mask & UI_TCOLREQ_WIDTH_CHARS) != 0) {
    // Accepted are positive counts and -1, which asks for a fitted width. Zero and other negative
    // values are refused, and the old width stays.
    if (request->width_chars <= 0 && request->width_chars != -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "modify_tree_col: Bad width (%d)", request->width_chars);
      result = 0;
    } else if (is_default(column)) {
      // -1 fits the node pane to its content.
      if (request->width_chars > 0) column->width_chars = request->width_chars;
      // For the default column the -1 is kept in width_pixels and passed on to
      // default_column_width below, which does the fitting. width_chars keeps its last explicit
      // value.
      column->width_pixels = request->width_chars > 0 ? column->width_chars * cw : -1;
      default_width = true;
    } else if (request->width_chars > 0) {
      column->width_chars = request->width_chars;
      take_pixels(column->width_chars * cw);
    } else {
      // -1 fits the title as the header button shows it.
      const int measured = title_width(data, column);
      // The exact pixels are kept, while the character count is rounded up so that it covers the
      // title. With 87 pixels measured and 8 per character, (87 + 7) / 8 gives 11 characters, and
      // the column stays 87 pixels wide.
      const int per_char = title_char_width(data);
      column->width_chars = (measured + per_char - 1) / per_char;
      take_pixels(measured);
    }
  }
  // Shared by the pixel and the fractional widths. The character count is rounded to the nearest
  // whole number: at 8 pixels per character, 100 pixels give (100 + 4) / 8 = 13 and 99 give 12.
  // The default column keeps its old count, and without a character width the count is left alone
  // to avoid a division by zero.
  const auto pixel_width = [&](int pixels) {
    take_pixels(pixels);
    default_width = default_width || is_default(column);
    if (!is_default(column) && cw > 0) column->width_chars = (pixels + cw / 2) / cw;
  };
  if ((mask & UI_TCOLREQ_WIDTH_PIXELS) != 0) {
    // A pixel request carries its value in width_chars as well, so the mask bit decides the unit.
    // The smallest width accepted is one character: at 8 pixels per character, 7 is refused and 8
    // is taken.
    if (request->width_chars < cw) {
      _ui_msg_error(UI_MSG_INTERNAL, "modify_tree_col: Bad pixel width (%d)", request->width_chars);
      result = 0;
    } else {
      pixel_width(request->width_chars);
    }
  }
  if ((mask & UI_TCOLREQ_WIDTH_DOUBLE) != 0) {
    // Written as a negated comparison so that a NaN is refused together with values below 1.
    if (!(request->width_double >= 1)) {
      _ui_msg_error(UI_MSG_INTERNAL, "modify_tree_col: Bad double width (%f)", request->width_double);
      result = 0;
    } else {
      // The product is cut to whole pixels: 12.5 characters of 8 pixels give 100 pixels, and
      // width_chars then becomes 13.
      pixel_width(static_cast<int>(request->width_double * cw));
    }
  }
  // A visibility request for the default column is ignored without an error. This keeps its
  // visible flag clear, which _ui_tree_col_x and the width helpers rely on.
  if ((mask & UI_TCOLREQ_VISIBLE) != 0 && !is_default(column)) {
    if (request->visible != 0) {
      column->flags |= UI_TCOL_VISIBLE;
    } else {
      column->flags &= ~UI_TCOL_VISIBLE;
    }
  }
  if ((mask & UI_TCOLREQ_JUSTIFY) != 0) {
    // Only 1, 2 and 3 are stored; justification_of maps the public alignment values onto them.
    if (request->justification < 1 || request->justification > 3) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Unsupported justification option %d\n", "modify_tree_col",
                    request->justification);
      result = 0;
    } else {
      column->justification = request->justification;
    }
  }
  if ((mask & UI_TCOLREQ_POPUP) != 0) column->popup_menu = request->popup_menu;
  // A child menu comes or goes with the split part of its header button.
  bool title_changed = (mask & UI_TCOLREQ_TITLE) != 0 ||
                       ((mask & UI_TCOLREQ_CHILD_MENU) != 0 && column->child_menu != request->child_menu);
  // The stored handle is replaced only after the comparison above, which needs the old one to see
  // whether the header button has to change.
  if ((mask & UI_TCOLREQ_CHILD_MENU) != 0) column->child_menu = request->child_menu;
  // Setting the arrow a column already has is no change and causes no header redraw.
  if ((mask & UI_TCOLREQ_SORT) != 0 && !is_default(column) && column->sort_arrow != request->sort_arrow) {
    column->sort_arrow = request->sort_arrow;
    title_changed = true;
  }
  if ((mask & UI_TCOLREQ_RESIZABLE) != 0) {
    if (request->resizable != 0) {
      column->flags |= UI_TCOL_RESIZABLE;
    } else {
      column->flags &= ~UI_TCOL_RESIZABLE;
    }
  }
  if ((mask & UI_TCOLREQ_BACKGROUND) != 0) column->background = request->background;
  if ((mask & UI_TCOLREQ_FOREGROUND) != 0) column->foreground = request->foreground;
  // The sash moves once, after all width fields have been read, so when a request carries several
  // widths the last valid one counts.
  if (default_width && data->graph != nullptr && col_realized(data)) default_column_width(data, column->width_pixels);
  // The total is corrected by the difference. A column of 80 pixels that is hidden gives 0 - 80;
  // one that grows from 80 to 100 gives +20; a hidden one that stays hidden gives 0.
  const int after = counts_in_width(column) ? column->width_pixels : 0;
  data->columns_width += after - before;
  if (before != after) attr_window_changed(data);
  // A new title or sort arrow shows on the header buttons at once.
  if (title_changed && before == after && !is_default(column) && data->attr_width > 0 && col_realized(data)) {
    // Reached only when the width did not change, as a changed width already asks for a new layout
    // through attr_window_changed. The platform table and its entry may both be absent.
    const ui_tree_sysdep* row = _ui_tree_sysdep();
    if (row != nullptr && row->invalidate_headers != nullptr) row->invalidate_headers(data);
  }
  return result;
}

// The entry point for requests of each kind. It compares whether the attribute window shows before
// and after the request and shares out the Tree's width again when that has changed.
int tree_modify_column(uiTreeData* data, TreeColumnRequest* request) {
  if (data == nullptr || request == nullptr) return 0;
  // Taken before the request runs, as the columns may look different afterwards.
  const int shown = _ui_tree_attr_shown(data);
  int result = 0;
  switch (request->kind) {
    case UI_TCOLREQ_CREATE: result = _ui_tree_col_create(data, request); break;
    case UI_TCOLREQ_MODIFY: result = _ui_tree_col_modify(data, request); break;
    // An inquiry changes no column, so it returns here and skips the sash handling.
    case UI_TCOLREQ_INQUIRE: return _ui_tree_col_inquire(data, request);
    default: return 0;
  }
  // The node pane takes the whole width while no column shows, and gives
  // back the share it had when one shows again.
  if (_ui_tree_attr_shown(data) != shown && col_realized(data)) {
    const DBHandle component = col_component(data);
    // The columns no longer show. The current share is saved in the initial sash attribute before
    // sash_percent is overwritten with 100, because the branch below reads it back from there. A
    // sash at 60 percent is stored as 60, goes to 100, and returns to 60 when a column shows
    // again.
    if (shown != 0) {
      _ui_attr_modify_int(component, UI_tree_initial_sash_percent_Attr,
                          reinterpret_cast<const void*>(static_cast<intptr_t>(data->sash_percent)));
      data->sash_percent = 100;
    } else if (data->sash_percent == 100) {
      data->sash_percent = _ui_attr_retrieve_int(component, UI_tree_initial_sash_percent_Attr);
      _ui_tree_layout_sash(data, _ui_attr_retrieve_int(component, UI_width_Attr));
    }
    _ui_tree_request_resize(component);
  }
  return result;
}

// The start means directly behind the default column, which keeps its place in front; only without
// a default column does the new one follow the header itself. Passing the list header as the
// column is an error, since linking it would destroy the ring.
int ui_tree_col_insert_start(uiTreeData* data, TreeColumn* column) {
  if (column == &data->columns) {
    _ui_msg_error(UI_MSG_INTERNAL, "ui_tree_col_insert_start: Inserting header");
    return 0;
  }
  TreeColumn* def = default_column(data);
  link_after(data, column, def != nullptr ? def : &data->columns);
  return 1;
}

// The header's prev is the last column, or the header itself in an empty list, so no walk is
// needed.
int ui_tree_col_insert_end(uiTreeData* data, TreeColumn* column) {
  if (column == &data->columns) {
    _ui_msg_error(UI_MSG_INTERNAL, "ui_tree_col_insert_end: Inserting header");
    return 0;
  }
  link_after(data, column, data->columns.prev);
  return 1;
}

// Without a relative column this falls back to the start. A header passed as the column is sent
// there too, so that the check in ui_tree_col_insert_start reports it.
int ui_tree_col_insert_after(uiTreeData* data, TreeColumn* column, TreeColumn* relative) {
  if (relative == nullptr) return ui_tree_col_insert_start(data, column);
  if (column == &data->columns) return ui_tree_col_insert_start(data, column);
  link_after(data, column, relative);
  return 1;
}

// Without a relative column this falls back to the end, the opposite of ui_tree_col_insert_after.
// A header passed as the column is also sent there to be refused.
int ui_tree_col_insert_before(uiTreeData* data, TreeColumn* column, TreeColumn* relative) {
  if (relative == nullptr) return ui_tree_col_insert_end(data, column);
  if (column == &data->columns) return ui_tree_col_insert_end(data, column);
  // Nothing goes in front of the default column.
  link_after(data, column, is_default(relative) ? relative : relative->prev);
  return 1;
}

// Takes the column out of the ring without freeing it, so _ui_tree_col_order can link it again and
// _ui_tree_col_delete can go on reading it. columns_width is not touched here; a caller that
// removes a column for good must correct it.
int ui_tree_col_unlink(uiTreeData* data, TreeColumn* column) {
  if (column == &data->columns) {
    _ui_msg_error(UI_MSG_INTERNAL, "ui_tree_col_unlink: Unlinking header");
    return 0;
  }
  column->prev->next = column->next;
  column->next->prev = column->prev;
  column->next = column->prev = nullptr;
  --data->column_count;
  return 1;
}

// Positions count each column in the list, hidden ones and the default included. With the default
// in front, the first attribute column is at 1. A column that is not linked gives -1.
int _ui_tree_col_index(uiTreeData* data, const TreeColumn* column) {
  int i = 0;
  for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next, ++i) {
    if (c == column) return i;
  }
  return -1;
}

// A new column is linked first, given its starting values next, and then passed through
// modify_tree_col, so the request's own fields win over the inherited ones. A failure in that last
// step returns 0 but leaves the column in the list.
int _ui_tree_col_create(uiTreeData* data, const TreeColumnRequest* request) {
  if (data == nullptr || request == nullptr || request->name == nullptr) return 0;
  TreeColumn* column = _ui_tree_col_find(data, request->name);
  if (column != nullptr) {
    // Creating the default column again is allowed and only modifies it. For other names a second
    // creation is refused.
    if (!is_default(column)) {
      _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_create: Column <%s> already exists", request->name);
      return 0;
    }
    _ui_msg_info(UI_MSG_APPLICATION, "_ui_tree_col_create: Modifying default TreeColumn");
  } else {
    column = static_cast<TreeColumn*>(getmem_null(sizeof(TreeColumn)));
    char* name = column != nullptr ? btk_strdup(request->name) : nullptr;
    // One test covers both allocations, since name also stays null when the column itself could
    // not be allocated.
    if (name == nullptr) {
      freemem(column);
      _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_col_create: Failed to allocate memory");
      return 0;
    }
    column->name = name;
    column->width_chars = 10;
    column->justification = 2;
    column->foreground = column->background = -1;
    column->popup_menu = column->child_menu = DB_HANDLE_ERROR;
    column->flags = UI_TCOL_VISIBLE | UI_TCOL_RESIZABLE;
    const unsigned where = request->mask & (UI_TCOLREQ_RELATIVE | UI_TCOLREQ_AT_START);
    // An empty relative name counts as none. A name that is not found also gives null here, and
    // the insert functions then choose the start or the end.
    TreeColumn* relative = request->relative != nullptr && request->relative[0] != '\0'
                               ? _ui_tree_col_find(data, request->relative)
                               : nullptr;
    // Both bits together mean before the relative column, the start bit alone means the start, the
    // relative bit alone means after it, and neither means the end.
    if (where == (UI_TCOLREQ_RELATIVE | UI_TCOLREQ_AT_START)) {
      ui_tree_col_insert_before(data, column, relative);
    } else if (where == UI_TCOLREQ_AT_START) {
      ui_tree_col_insert_start(data, column);
    } else if (where == UI_TCOLREQ_RELATIVE) {
      ui_tree_col_insert_after(data, column, relative);
    } else {
      ui_tree_col_insert_end(data, column);
    }
    // The name decides which column becomes the default. Its visible flag is cleared for good, so
    // its width does not enter columns_width.
    if (std::strcmp(request->name, "Default") == 0) {
      column->flags = (column->flags & ~UI_TCOL_VISIBLE) | UI_TCOL_DEFAULT;
    } else {
      TreeColumn* def = default_column(data);
      if (def == nullptr) {
        _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_col_create: Default column not found");
      } else {
        // New columns begin with the default column's width, justification and resizable flag. If
        // that one is 12 characters wide, a column created without a width is 12 wide too. When no
        // default column exists, the values set above remain.
        column->width_chars = def->width_chars;
        column->justification = def->justification;
        column->flags = (column->flags & ~UI_TCOL_RESIZABLE) | (def->flags & UI_TCOL_RESIZABLE);
      }
      // The starting width has to be in columns_width before modify_tree_col runs, as that
      // function adds only the difference. At 8 pixels per character, 10 characters add 80 here; a
      // request for 20 then adds 160 - 80, and the total is 160.
      column->width_pixels = column->width_chars * col_char_width(data);
      if (counts_in_width(column)) data->columns_width += column->width_pixels;
    }
  }
  const int result = modify_tree_col(data, column, request);
  if ((column->flags & UI_TCOL_VISIBLE) != 0 && data->attr_width > 0 && col_realized(data)) {
    attr_columns_changed(data, true);
  }
  return result;
}

int _ui_tree_col_delete(uiTreeData* data, const char* name) {
  TreeColumn* column = _ui_tree_col_find(data, name);
  if (column == nullptr) {
    _ui_msg_info(UI_MSG_APPLICATION, "_ui_tree_col_delete: Column <%s> not found", name != nullptr ? name : "");
    return 0;
  }
  // The hover fields are plain pointers to the column, so they must be cleared before it is freed
  // or they would dangle.
  if (data->hover_column == column) {
    data->hover_node = nullptr;
    data->hover_column = nullptr;
  }
  if (uiGraphTop* graph = data->graph; graph != nullptr && graph->hover_cell_column == column) {
    graph->hover_node = nullptr;
    graph->hover_cell_node = nullptr;
    graph->hover_cell_column = nullptr;
  }
  // The position is read before unlinking; afterwards the search would return -1 and the stored
  // selections would not be corrected.
  const int position = _ui_tree_col_index(data, column);
  if (!ui_tree_col_unlink(data, column)) return 0;
  // The flags and the width can still be read after unlinking. The total is lowered before the
  // window is updated, so the new layout sees the remaining columns only.
  if (counts_in_width(column)) {
    data->columns_width -= column->width_pixels;
    if (col_realized(data)) attr_columns_changed(data, true);
  }
  forget_column_position(data, position);
  // Must come before the frees below, because it looks up entries by this column's pointer.
  tree_cell_components_forget(data, nullptr, column);
  freemem(column->title);
  freemem(column->name);
  freemem(column);
  return 1;
}

// Moves the named columns, in the order given, directly behind the relative column, or to the
// start without one. Names are checked in a first pass, so an unknown name is reported and leaves
// the list as it was.
int _ui_tree_col_order(uiTreeData* data, const char* relative_name, const char* const* names, int count) {
  TreeColumn* relative = nullptr;
  if (relative_name != nullptr && relative_name[0] != '\0') {
    relative = _ui_tree_col_find(data, relative_name);
    if (relative == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_order: Column name <%s> not found", relative_name);
      return 0;
    }
  }
  bool failed = false;
  for (int i = 0; i < count; ++i) {
    TreeColumn* c = _ui_tree_col_find(data, names[i]);
    if (c == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_order: Column name <%s> not found",
                    names[i] != nullptr ? names[i] : "");
      failed = true;
    } else if (c == relative) {
      _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_order: Column name <%s> invalid", names[i]);
      failed = true;
    }
    // Refuses a list longer than the number of columns, and stops at the first entry beyond it.
    if (i + 1 > data->column_count) {
      _ui_msg_error(UI_MSG_APPLICATION, "More columns in order array than in database");
      return 0;
    }
  }
  if (failed) return 0;
  // Each column goes directly behind the same place, so the names are taken from the last. For A,
  // B behind R, B is placed first to give R B, then A to give R A B.
  for (int i = count - 1; i >= 0; --i) {
    TreeColumn* c = _ui_tree_col_find(data, names[i]);
    if (c == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "_ui_tree_col_order: Not found");
      return 0;
    }
    ui_tree_col_unlink(data, c);
    ui_tree_col_insert_after(data, c, relative);
  }
  // Only the order has changed and the widths still add up to the same total, so no relayout is
  // asked for.
  if (col_realized(data)) attr_columns_changed(data, false);
  return 1;
}

// Finds the column by name and leaves the work to modify_tree_col. A null request and an unknown
// name are reported alike.
int _ui_tree_col_modify(uiTreeData* data, const TreeColumnRequest* request) {
  TreeColumn* column = request != nullptr ? _ui_tree_col_find(data, request->name) : nullptr;
  if (column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_modify: Column <%s> not found",
                  request != nullptr && request->name != nullptr ? request->name : "");
    return 0;
  }
  return modify_tree_col(data, column, request);
}

int _ui_tree_col_inquire(uiTreeData* data, TreeColumnRequest* request) {
  TreeColumn* column = request != nullptr ? _ui_tree_col_find(data, request->name) : nullptr;
  if (column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_modify: Column <%s> not found",
                  request != nullptr && request->name != nullptr ? request->name : "");
    return 0;
  }
  const unsigned mask = request->mask;
  // This is the column's own string, not a copy. It stays valid until the title is changed or the
  // column is deleted. tree_column_inquire hands out copies instead.
  if ((mask & UI_TCOLREQ_TITLE) != 0) request->title = column->title;
  if ((mask & UI_TCOLREQ_WIDTH_CHARS) != 0) request->width_chars = column->width_chars;
  if ((mask & UI_TCOLREQ_VISIBLE) != 0) request->visible = (column->flags & UI_TCOL_VISIBLE) != 0 ? 1 : 0;
  if ((mask & UI_TCOLREQ_JUSTIFY) != 0) request->justification = column->justification;
  if ((mask & UI_TCOLREQ_WIDTH_DOUBLE) != 0) {
    // The width is worked out from the pixels, so it shows fractions that width_chars has rounded
    // away: 100 pixels at 8 per character give 12.5. Without a character width the answer is 0.0.
    const int cw = col_char_width(data);
    request->width_double = cw > 0 ? static_cast<double>(column->width_pixels) / cw : 0.0;
  }
  return 1;
}

// The left edge counted from the first column, before any scrolling. Hidden columns add 0: after
// one of 80 pixels, a hidden one and one of 60, the next begins at 140. A hidden column and the
// default column have no place here and give -1.
int _ui_tree_col_x(uiTreeData* data, TreeColumn* column) {
  if (column == nullptr || (column->flags & UI_TCOL_VISIBLE) == 0) return -1;
  int x = 0;
  for (TreeColumn* c = data->columns.next; c != &data->columns && c != column; c = c->next) {
    x += _ui_tree_col_width(c);
  }
  return x;
}

// The reverse of _ui_tree_col_x. A column owns its left edge but not its right one: with widths 80
// and 60, x = 79 is in the first, 80 in the second, and 140 is past the end and gives null.
TreeColumn* _ui_tree_column_at(uiTreeData* data, int x) {
  if (x < 0) return nullptr;
  int left = 0;
  for (TreeColumn* c = data->columns.next; c != &data->columns; c = c->next) {
    if (!counts_in_width(c)) continue;
    if (x < left + c->width_pixels) return c;
    left += c->width_pixels;
  }
  return nullptr;
}

int _ui_tree_col_width(const TreeColumn* column) {
  return column != nullptr && (column->flags & UI_TCOL_VISIBLE) != 0 ? column->width_pixels : 0;
}

// Hidden columns and the default column are stepped over. With no such column to the left, or an
// unknown name, the caller gets its own pointer back, which tells it there is nowhere to move.
// Otherwise the result is the column's stored name, valid until a rename or deletion.
const char* _ui_tree_col_prev_visible(uiTreeData* data, const char* name) {
  TreeColumn* column = _ui_tree_col_find(data, name);
  if (column == nullptr) return name;
  for (TreeColumn* c = column->prev; c != &data->columns; c = c->prev) {
    if (counts_in_width(c)) return c->name;
  }
  return name;
}

// The mirror of _ui_tree_col_prev_visible, with the same results at the right end and for an
// unknown name.
const char* _ui_tree_col_next_visible(uiTreeData* data, const char* name) {
  TreeColumn* column = _ui_tree_col_find(data, name);
  if (column == nullptr) return name;
  for (TreeColumn* c = column->next; c != &data->columns; c = c->next) {
    if (counts_in_width(c)) return c->name;
  }
  return name;
}

namespace {

// One array attribute of an insert list: absent, or one element per name.
struct ListArray {
  // Names the attribute the array belongs to. A null values pointer is what tree_insert_columns
  // takes as absent.
  int attribute;
  int count = 0;
  const void* values = nullptr;
};

struct InsertList {
  // The plain values describe a single new column and are used only when exactly one is inserted;
  // the arrays at the end serve inserts of any size. The has_ flags tell a value of 0 from one
  // that was not given. Label and arrays are borrowed from the caller for the length of the call.
  const WCHAR* label = nullptr;
  bool has_label = false;
  int visible = 0, width = 0, alignment = 0, resizable = 0, sort = 0, foreground = 0, background = 0;
  bool has_visible = false, has_width = false, has_alignment = false, has_resizable = false, has_sort = false,
       has_foreground = false, has_background = false;
  // Nonzero puts the new columns behind the relative one, zero in front of it; behind is the
  // default.
  int placement = 1;
  ListArray labels{UI_column_labels_Attr}, widths{UI_column_widths_Attr},
      visibilities{UI_column_visibilities_Attr}, resizables{UI_column_resizables_Attr};
};

// Alignment 1 is right-justified; inquiry maps back.
int justification_of(int alignment) { return alignment == 1 ? 3 : alignment == 2 ? 2 : 1; }

// Turns a missing name into an empty string, so the result can go straight into a %s.
const char* attr_name(DBHandle component, int attribute) {
  const char* name = _ui_krn_attr_name(component, attribute);
  return name != nullptr ? name : "";
}

// Reads the list; -1 after the message on an attribute it cannot take.
int read_insert_list(uiTreeData* data, ui_arg_cursor* list, int names, InsertList* out) {
  const DBHandle component = col_component(data);
  const char* path = col_has_component(data) ? _ui_msg_component_path(component) : "";
  for (int attribute = list != nullptr ? list->next_int() : kListEnd; attribute != kListEnd;
       attribute = list->next_int()) {
    // Set only by the array attributes, which all carry a count and then a pointer; the shared
    // code after the switch reads those two. The other cases read their single value themselves.
    // Each case must take exactly the values its attribute carries, or the cursor is out of step
    // for the rest of the list.
    ListArray* array = nullptr;
    switch (attribute) {
      case UI_label_Attr: {
        const auto* text = static_cast<const WCHAR*>(list->next_ptr());
        // A null label, like a message id without text below, counts as not given and the column
        // gets no title from it.
        if (text != nullptr) {
          out->label = text;
          out->has_label = true;
        }
        break;
      }
      case UI_label_msg_id_Attr: {
        const int msg = list->next_int();
        const char16_t* text = msg != 0 ? _ui_msg_text(msg, 0) : nullptr;
        if (text != nullptr) {
          out->label = text;
          out->has_label = true;
        }
        break;
      }
      case UI_visible_Attr: out->visible = list->next_int(), out->has_visible = true; break;
      case UI_width_Attr: out->width = list->next_int(), out->has_width = true; break;
      case UI_alignment_Attr: out->alignment = list->next_int(), out->has_alignment = true; break;
      case UI_resizeable_Attr: out->resizable = list->next_int(), out->has_resizable = true; break;
      case UI_sort_arrow_Attr: {
        out->sort = list->next_int();
        // An invalid sort arrow ends the read before any column has been created.
        if (_ui_krn_validate_int_attr(UI_sort_arrow_Attr, out->sort) != 0) return -1;
        out->has_sort = true;
        break;
      }
      case UI_foreground_color_Attr:
        out->foreground = list->next_int(), out->has_foreground = true;
        break;
      case UI_background_color_Attr:
        out->background = list->next_int(), out->has_background = true;
        break;
      case UI_relative_placement_Attr: out->placement = list->next_int(); break;
      case UI_column_labels_Attr: array = &out->labels; break;
      case UI_column_widths_Attr: array = &out->widths; break;
      case UI_column_visibilities_Attr: array = &out->visibilities; break;
      case UI_column_resizables_Attr: array = &out->resizables; break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "Tree InsertColumns: Cannot modify %s",
                      attr_name(component, attribute));
        // The scan cannot go on past an unknown attribute, because the type and number of its
        // values are not known.
        return -1;
    }
    if (array == nullptr) continue;
    array->count = list->next_int();
    array->values = list->next_ptr();
    // A count of 0 means the array is absent, whatever its pointer. Any other count must equal the
    // number of names, since the arrays are later read with the same index.
    if (array->count == 0) {
      array->values = nullptr;
    } else if (array->count != names) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Tree InsertColumns: Number of: %s, does not match number of: %s, for Tree: %s",
                    attr_name(component, attribute), attr_name(component, UI_column_names_Attr),
                    path);
      return -1;
    }
  }
  return 0;
}

}  // namespace

// Checks the names and reads the list before the first column is created, so those errors leave
// the Tree unchanged. Each name then becomes a create request of its own. Returns 0 for success,
// also with no names at all, and -1 otherwise.
int tree_insert_columns(uiTreeData* data, const char* relative, int count, const char* const* names,
                        ui_arg_cursor* list) {
  if (data == nullptr || count < 0 || (count > 0 && names == nullptr)) return -1;
  const DBHandle component = col_component(data);
  const char* path = col_has_component(data) ? _ui_msg_component_path(component) : "";
  bool failed = false;
  // The loop runs to the end even after a bad name, so that each one is reported in a single call.
  for (int i = 0; i < count; ++i) {
    if (names[i] == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Tree InsertColumns: %s [%d] is NULL, modifying Tree: %s",
                    attr_name(component, UI_column_names_Attr), i, path);
      failed = true;
    } else if (_ui_tree_col_find(data, names[i]) != nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION,
                    "Tree InsertColumns: %s already contains \"%s\", modifying Tree: %s",
                    attr_name(component, UI_column_names_Attr), names[i], path);
      failed = true;
    }
  }
  if (failed) return -1;
  InsertList in;
  if (read_insert_list(data, list, count, &in) != 0) return -1;
  const bool one = count == 1;
  uiGraphTop* graph = data->graph;
  // Raised only after the last early return. The loop below leaves with break for the same reason:
  // the flush at the end has to be reached on failure too.
  if (graph != nullptr) ++graph->hold;
  // Applies to the columns for which the caller gives no resizable value. It replaces the flag
  // inherited from the default column, as the resizable bit is set in each request.
  const int resizable_default =
      col_has_component(data) ? _ui_attr_retrieve_int(component, UI_resizable_cols_Attr) : 1;
  int result = 0;
  static const WCHAR kEmpty[] = {0};
  for (int k = 0; k < count; ++k) {
    // After the relative column the names go in from the last; before it
    // from the first: either way they end up in the order given.
    const int i = in.placement != 0 ? count - 1 - k : k;
    TreeColumnRequest request{};
    request.name = names[i];
    request.relative = relative;
    request.kind = UI_TCOLREQ_CREATE;
    request.popup_menu = request.child_menu = DB_HANDLE_ERROR;
    request.mask = in.placement != 0 ? UI_TCOLREQ_RELATIVE : UI_TCOLREQ_RELATIVE | UI_TCOLREQ_AT_START;
    // An array takes precedence over the single value, here and for the fields below. A null entry
    // in the array gives an empty title.
    if (in.labels.values != nullptr) {
      const WCHAR* label = static_cast<const WCHAR* const*>(in.labels.values)[i];
      request.title = label != nullptr ? label : kEmpty;
      request.mask |= UI_TCOLREQ_TITLE;
    } else if (one && in.has_label) {
      request.title = in.label;
      request.mask |= UI_TCOLREQ_TITLE;
    }
    if (in.visibilities.values != nullptr) {
      request.visible = static_cast<const int*>(in.visibilities.values)[i];
      request.mask |= UI_TCOLREQ_VISIBLE;
    } else if (one && in.has_visible) {
      request.visible = in.visible;
      request.mask |= UI_TCOLREQ_VISIBLE;
    }
    request.mask |= UI_TCOLREQ_RESIZABLE;
    if (in.resizables.values != nullptr) {
      request.resizable = static_cast<const int*>(in.resizables.values)[i];
    } else if (one && in.has_resizable) {
      request.resizable = in.resizable;
    } else {
      request.resizable = resizable_default;
    }
    int width = 0;
    bool has_width = false;
    if (in.widths.values != nullptr) {
      width = static_cast<const int*>(in.widths.values)[i];
      has_width = true;
    } else if (one && in.has_width) {
      width = in.width;
      has_width = true;
    }
    if (has_width) {
      // The value -32768 is passed on as -1, which modify_tree_col takes as a request to fit the
      // title.
      request.width_chars = width == -32768 ? -1 : width;
      request.mask |= UI_TCOLREQ_WIDTH_CHARS;
    }
    if (one && in.has_alignment) {
      request.justification = justification_of(in.alignment);
      request.mask |= UI_TCOLREQ_JUSTIFY;
    }
    if (one && in.has_sort) {
      request.sort_arrow = in.sort;
      request.mask |= UI_TCOLREQ_SORT;
    }
    if (one && in.has_foreground) {
      request.foreground = in.foreground;
      request.mask |= UI_TCOLREQ_FOREGROUND;
    }
    if (one && in.has_background) {
      request.background = in.background;
      request.mask |= UI_TCOLREQ_BACKGROUND;
    }
    result = tree_modify_column(data, &request);
    // The first failure ends the insert. Columns created before it stay in the Tree although the
    // result is -1.
    if (result == 0) break;
  }
  if (graph != nullptr) _ui_tree_flush_redraw(data);
  return result != 0 || count == 0 ? 0 : -1;
}

namespace {

// The column's header button {x, y, width, height}: the node pane's header
// for the default column, else the column's part of the attribute
// window's header as scrolled.
void header_button_rect(uiTreeData* data, TreeColumn* column, int* rect) {
  // The y and height are the same for both kinds of column: the header lies below the top
  // decoration and uses up one item height in total.
  const DBHandle component = col_component(data);
  rect[1] = _ui_attr_retrieve_int(component, UI_top_decor_dim_Attr);
  rect[3] = _ui_attr_retrieve_int(component, UI_list_item_height_Attr) - rect[1];
  if (is_default(column)) {
    rect[0] = _ui_attr_retrieve_int(component, UI_left_decor_dim_Attr);
    rect[2] = data->graph->window_width;
    return;
  }
  // The attribute window begins at the sash, and scrolling moves its columns left. With the sash
  // at 200, an offset of 30 and 80 pixels of columns in front, the button begins at 250. Hidden
  // columns add nothing.
  rect[0] = data->sash_position - data->attr_offset;
  for (TreeColumn* c = data->columns.next; c != column && c != &data->columns; c = c->next) {
    rect[0] += _ui_tree_col_width(c);
  }
  rect[2] = _ui_tree_col_width(column);
}

}  // namespace

// Each attribute in the list is followed by the address for its answer. Answers are written as the
// scan goes, so those before an unknown attribute have already been delivered when -1 is returned.
int tree_column_inquire(uiTreeData* data, const char* name, ui_arg_cursor* list) {
  TreeColumn* column = data != nullptr ? _ui_tree_col_find(data, name) : nullptr;
  if (column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_modify: Column <%s> not found", name != nullptr ? name : "");
    return -1;
  }
  const DBHandle component = col_component(data);
  static const WCHAR kEmpty[] = {0};
  for (int attribute = list != nullptr ? list->next_int() : kListEnd; attribute != kListEnd;
       attribute = list->next_int()) {
    // Each attribute here carries exactly one pointer, so it can be read before the switch. A null
    // address skips the attribute.
    void* out = list->next_ptr();
    if (out == nullptr) continue;
    switch (attribute) {
      // Strings are handed out as new copies, so they outlast a later rename or title change and
      // belong to the caller. A column without a title gives an empty string, not null.
      case UI_label_Attr:
        *static_cast<WCHAR**>(out) = btk_wcsdup(column->title != nullptr ? column->title : kEmpty);
        break;
      // The default column reports itself as visible although its visible flag is clear, because
      // the node pane shows it.
      case UI_visible_Attr:
        *static_cast<int*>(out) = (column->flags & (UI_TCOL_VISIBLE | UI_TCOL_DEFAULT)) != 0;
        break;
      case UI_help_text_Attr: *static_cast<WCHAR**>(out) = btk_wcsdup(kEmpty); break;
      case UI_width_Attr: *static_cast<int*>(out) = column->width_chars; break;
      // Undoes justification_of: 3 gives 1, 2 gives 2, and 1 gives 0.
      case UI_alignment_Attr:
        *static_cast<int*>(out) = column->justification == 3 ? 1 : column->justification == 2 ? 2 : 0;
        break;
      case UI_resizeable_Attr:
        *static_cast<int*>(out) = (column->flags & UI_TCOL_RESIZABLE) != 0;
        break;
      case UI_foreground_color_Attr: *static_cast<int*>(out) = column->foreground; break;
      case UI_background_color_Attr: *static_cast<int*>(out) = column->background; break;
      case UI_sort_arrow_Attr: *static_cast<int*>(out) = column->sort_arrow; break;
      case UI_name_Attr: *static_cast<char**>(out) = btk_strdup(column->name); break;
      case UI_selected_Attr: {
        // The selection holds positions in the full column list, so the column's own position is
        // what has to be looked for.
        const int position = _ui_tree_col_index(data, column);
        const int count =
            col_has_component(data) ? _ui_attr_count(component, UI_selected_columns_Attr) : 0;
        const auto* sel = count > 0 ? static_cast<const int*>(_ui_attr_retrieve_ptr(
                                          component, UI_selected_columns_Attr))
                                    : nullptr;
        int found = 0;
        for (int i = 0; sel != nullptr && i < count; ++i) found |= sel[i] == position ? 1 : 0;
        *static_cast<int*>(out) = found;
        break;
      }
      // The default column is reported as -1. Other columns keep their list position, so with the
      // default in front the first of them reports 1.
      case UI_index_Attr:
        *static_cast<int*>(out) = is_default(column) ? -1 : _ui_tree_col_index(data, column);
        break;
      case UI_rectangle_Attr: {
        auto* rect = static_cast<int*>(out);
        // An unmanaged component leaves the rectangle at four zeros.
        rect[0] = rect[1] = rect[2] = rect[3] = 0;
        if (_ui_krn_is_managed(component) == 1) header_button_rect(data, column, rect);
        break;
      }
      case UI_popup_menu_Attr:
      case UI_child_menu_Attr: {
        // A reference, so that clearing a stale handle below changes the column and not a local
        // copy.
        DBHandle& menu = attribute == UI_popup_menu_Attr ? column->popup_menu : column->child_menu;
        // A handle that no longer names a key is forgotten.
        const char* key = menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0 ? db_key_name(menu) : nullptr;
        if (key == nullptr) menu = DB_HANDLE_ERROR;
        *static_cast<char**>(out) = btk_strdup(key != nullptr ? key : "");
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "Tree ColumnInquire: Cannot inquire %s",
                      attr_name(component, attribute));
        return -1;
    }
  }
  return 0;
}

namespace {

// Copies the whole selection into all and tells whether position is in it. The loop does not stop
// at a match, because select_column builds the new selection from the complete list.
bool column_selected(DBHandle component, int position, std::vector<int>* all) {
  const int count = _ui_attr_count(component, UI_selected_columns_Attr);
  const auto* sel =
      count > 0
          ? static_cast<const int*>(_ui_attr_retrieve_ptr(component, UI_selected_columns_Attr))
          : nullptr;
  bool found = false;
  for (int i = 0; sel != nullptr && i < count; ++i) {
    all->push_back(sel[i]);
    found = found || sel[i] == position;
  }
  return found;
}

// Changes the column's place in _SelectedColumns; -1 when the policy keeps
// a single column selected.
int select_column(uiTreeData* data, TreeColumn* column, bool wanted) {
  if (!col_has_component(data)) return 0;
  const DBHandle component = col_component(data);
  const int position = _ui_tree_col_index(data, column);
  std::vector<int> all;
  // Already in the wanted state: no attribute is written and nothing is repainted.
  if (column_selected(component, position, &all) == wanted) return 0;
  const bool single = _ui_attr_retrieve_int(component, UI_column_selection_policy_Attr) == 2;
  if (!wanted) {
    // Under the single policy a column is deselected only by selecting another one.
    if (single) return -1;
    std::vector<int> kept;
    for (int p : all) {
      if (p != position) kept.push_back(p);
    }
    all.swap(kept);
  } else if (all.empty() || single) {
    // Under the single policy the new column replaces the old selection.
    all.assign(1, position);
  } else {
    // Inserted in front of the first larger position, which keeps an ascending selection
    // ascending: 3 added to {1, 4} gives {1, 3, 4}.
    auto at = all.begin();
    while (at != all.end() && *at < position) ++at;
    all.insert(at, position);
  }
  if (_ui_attr_modify(component, UI_selected_columns_Attr, all.data(),
                      static_cast<int>(all.size())) != 0)
    return -1;
  if (col_realized(data) && data->repaint_window != nullptr) data->repaint_window(data);
  return 0;
}

// A MenuPane of the component's device by name; none for a null or empty
// name. False after the message when the device has no such pane.
bool menu_by_name(uiTreeData* data, const char* name, DBHandle* out) {
  *out = DB_HANDLE_ERROR;
  // An empty name succeeds with DB_HANDLE_ERROR, which is how a caller removes a menu from a
  // column.
  if (name == nullptr || name[0] == '\0') return true;
  const DBHandle component = col_component(data);
  *out = col_has_component(data) ? _ui_krn_find_menu(component, name) : DB_HANDLE_ERROR;
  if (*out != DB_HANDLE_ERROR) return true;
  char device[256] = "";
  if (!col_has_component(data) || _ui_krn_get_device_name(component, device, sizeof device) == nullptr) {
    device[0] = '\0';
  }
  _ui_msg_error(UI_MSG_APPLICATION, "Tree: Dialog %s has no MenuPane named %s", device, name);
  return false;
}

}  // namespace

// Most attributes are only collected in one request, applied at the end in a single pass. The name
// and the selection are the exceptions: they take effect during the scan, so they stay changed
// even if a later attribute ends the call with -1.
int tree_column_modify(uiTreeData* data, const char* name, ui_arg_cursor* list) {
  TreeColumn* column = data != nullptr ? _ui_tree_col_find(data, name) : nullptr;
  if (column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "_ui_tree_col_modify: Column <%s> not found", name != nullptr ? name : "");
    return -1;
  }
  const DBHandle component = col_component(data);
  const char* path = col_has_component(data) ? _ui_msg_component_path(component) : "";
  static const WCHAR kEmpty[] = {0};
  TreeColumnRequest request{};
  request.name = column->name;
  request.kind = UI_TCOLREQ_MODIFY;
  int result = 0;
  for (int attribute = list != nullptr ? list->next_int() : kListEnd; attribute != kListEnd;
       attribute = list->next_int()) {
    switch (attribute) {
      case UI_label_Attr: {
        const auto* text = static_cast<const WCHAR*>(list->next_ptr());
        // A null label sets an empty title here, while on insertion it counts as not given.
        request.title = text != nullptr ? text : kEmpty;
        request.mask |= UI_TCOLREQ_TITLE;
        break;
      }
      case UI_label_msg_id_Attr: {
        const int msg = list->next_int();
        const char16_t* text = _ui_msg_text(msg, 0);
        // Unlike on insertion, an id without text is an error and drops the changes collected so
        // far.
        if (text == nullptr) {
          _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x whilst modifying component: %s",
                        static_cast<unsigned>(msg), path);
          return -1;
        }
        request.title = text;
        request.mask |= UI_TCOLREQ_TITLE;
        break;
      }
      case UI_visible_Attr:
        request.visible = list->next_int(), request.mask |= UI_TCOLREQ_VISIBLE;
        break;
      case UI_width_Attr: {
        const int width = list->next_int();
        request.width_chars = width == -32768 ? -1 : width;
        request.mask |= UI_TCOLREQ_WIDTH_CHARS;
        break;
      }
      case UI_alignment_Attr:
        request.justification = justification_of(list->next_int());
        request.mask |= UI_TCOLREQ_JUSTIFY;
        break;
      case UI_resizeable_Attr:
        request.resizable = list->next_int(), request.mask |= UI_TCOLREQ_RESIZABLE;
        break;
      case UI_popup_menu_Attr:
      case UI_child_menu_Attr: {
        DBHandle menu = DB_HANDLE_ERROR;
        // An unknown menu name ends the call before the collected request is applied.
        if (!menu_by_name(data, static_cast<const char*>(list->next_ptr()), &menu)) return -1;
        if (attribute == UI_popup_menu_Attr) {
          request.popup_menu = menu;
          request.mask |= UI_TCOLREQ_POPUP;
        } else {
          request.child_menu = menu;
          request.mask |= UI_TCOLREQ_CHILD_MENU;
        }
        break;
      }
      case UI_foreground_color_Attr:
        request.foreground = list->next_int(), request.mask |= UI_TCOLREQ_FOREGROUND;
        break;
      case UI_background_color_Attr:
        request.background = list->next_int(), request.mask |= UI_TCOLREQ_BACKGROUND;
        break;
      case UI_sort_arrow_Attr: {
        request.sort_arrow = list->next_int();
        if (_ui_krn_validate_int_attr(UI_sort_arrow_Attr, request.sort_arrow) != 0) return -1;
        request.mask |= UI_TCOLREQ_SORT;
        break;
      }
      case UI_name_Attr: {
        const auto* fresh = static_cast<const char*>(list->next_ptr());
        if (fresh == nullptr || fresh[0] == '\0') {
          _ui_msg_error(UI_MSG_APPLICATION, "Tree: Column name is NULL for %s", path);
          return -1;
        }
        TreeColumn* other = _ui_tree_col_find(data, fresh);
        // Giving a column the name it already has is accepted; only a different column with that
        // name is a conflict.
        if (other != nullptr && other != column) {
          _ui_msg_error(UI_MSG_APPLICATION, "Tree: %s already contains a column named %s", path, fresh);
          return -1;
        }
        // The copy is made before the old name is freed, so a failure keeps the old name and fresh
        // may be the stored string itself. The request pointed at the freed name and must be set
        // to the new one, because the column is looked up by it below.
        char* copy = btk_strdup(fresh);
        if (copy == nullptr) return -1;
        freemem(column->name);
        column->name = copy;
        request.name = column->name;
        break;
      }
      case UI_selected_Attr:
        // A refused selection is remembered in the result, but the scan goes on and the other
        // attributes are still applied.
        if (select_column(data, column, list->next_int() != 0) != 0) result = -1;
        break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "Tree ColumnModify: Cannot modify %s",
                      attr_name(component, attribute));
        return -1;
    }
  }
  // With only a name or a selection in the list the mask is 0, and no request is needed.
  if (request.mask != 0 && tree_modify_column(data, &request) == 0) result = -1;
  return result;
}

int tree_column_retrieve(uiTreeData* data, const char* name, ui_arg_cursor* list) {
  if (list == nullptr) return tree_column_inquire(data, name, nullptr);
  // Copied before the inquiry, which reads list to its end. The second scan needs a cursor still
  // at the first attribute.
  ui_arg_cursor again(*list);
  if (tree_column_inquire(data, name, list) != 0) return -1;
  return _ui_krn_scan_arg(&again);
}

namespace {

// Doubles as the test for a known code: tree_inquire_attr_col skips those that give null.
const char* obsolete_code_name(int code) {
  switch (code) {
    case UI_TREE_COLUMN_TITLE: return "UI_TREE_COLUMN_TITLE";
    case UI_TREE_COLUMN_WIDTH: return "UI_TREE_COLUMN_WIDTH";
    case UI_TREE_COLUMN_VISIBLE: return "UI_TREE_COLUMN_VISIBLE";
    case UI_TREE_COLUMN_JUSTIFY: return "UI_TREE_COLUMN_JUSTIFY";
    default: return nullptr;
  }
}

// A create or modify request from an obsolete list; the codes are the
// request's mask bits.
void obsolete_request(ui_arg_cursor* list, TreeColumnRequest* request, const char* warning) {
  for (int code = list != nullptr ? list->next_int() : 0; code != 0; code = list->next_int()) {
    switch (code) {
      case UI_TREE_COLUMN_TITLE: request->title = static_cast<const WCHAR*>(list->next_ptr()); break;
      case UI_TREE_COLUMN_WIDTH: request->width_chars = list->next_int(); break;
      case UI_TREE_COLUMN_VISIBLE: request->visible = list->next_int(); break;
      case UI_TREE_COLUMN_JUSTIFY: request->justification = list->next_int(); break;
      // The continue belongs to the for loop, so an unknown code reaches neither the mask nor the
      // message.
      default: list->next_ptr(); continue;  // skipped with its value
    }
    // Since a code is itself the mask bit, setting it here is what makes modify_tree_col read the
    // field just filled.
    request->mask |= static_cast<unsigned>(code);
    if (warning != nullptr) _ui_msg_info(UI_MSG_APPLICATION, warning, obsolete_code_name(code));
  }
}

}  // namespace

int tree_create_attr_col(uiTreeData* data, const char* name, ui_arg_cursor* list) {
  if (data == nullptr) return -1;
  TreeColumnRequest request{};
  request.name = name;
  request.kind = UI_TCOLREQ_CREATE;
  request.popup_menu = request.child_menu = DB_HANDLE_ERROR;
  obsolete_request(list, &request, nullptr);
  // The obsolete list has no code for resizable, so the Tree's own setting is used, or 1 without a
  // component.
  request.resizable = col_has_component(data)
                          ? _ui_attr_retrieve_int(col_component(data), UI_resizable_cols_Attr)
                          : 1;
  request.mask |= UI_TCOLREQ_RESIZABLE;
  return tree_modify_column(data, &request) != 0 ? 0 : -1;
}

// Same path as tree_create_attr_col, but with a notice for each code used and without touching the
// resizable flag.
int tree_modify_attr_col(uiTreeData* data, const char* name, ui_arg_cursor* list) {
  if (data == nullptr) return -1;
  TreeColumnRequest request{};
  request.name = name;
  request.kind = UI_TCOLREQ_MODIFY;
  obsolete_request(list, &request, "UI_tree_modify_attr_col_Op of %s is obsolete - use UI_column_modify_Op");
  return tree_modify_column(data, &request) != 0 ? 0 : -1;
}

int tree_inquire_attr_col(uiTreeData* data, const char* name, ui_arg_cursor* list) {
  if (data == nullptr) return -1;
  struct Out {
    int code;
    void* address;
  };
  // The answers exist only after the request has run, so the addresses are kept with their codes
  // and filled in a second pass. If the column is not found, none of them is written.
  std::vector<Out> outs;
  TreeColumnRequest request{};
  request.name = name;
  request.kind = UI_TCOLREQ_INQUIRE;
  for (int code = list != nullptr ? list->next_int() : 0; code != 0; code = list->next_int()) {
    void* address = list->next_ptr();
    // An unknown code is dropped together with its address. Its bit must not reach the mask, where
    // it could ask for another field.
    if (obsolete_code_name(code) == nullptr) continue;
    request.mask |= static_cast<unsigned>(code);
    outs.push_back({code, address});
  }
  if (tree_modify_column(data, &request) == 0) return -1;
  for (const Out& out : outs) {
    if (out.address != nullptr) {
      switch (out.code) {
        // The pointer is the column's stored title, not a copy, so the caller must not free it and
        // must not keep it past a title change.
        case UI_TREE_COLUMN_TITLE: *static_cast<const WCHAR**>(out.address) = request.title; break;
        case UI_TREE_COLUMN_WIDTH: *static_cast<int*>(out.address) = request.width_chars; break;
        case UI_TREE_COLUMN_VISIBLE: *static_cast<int*>(out.address) = request.visible; break;
        // Only the four known codes were collected, so justification is the one left for the
        // default case.
        default: *static_cast<int*>(out.address) = request.justification; break;
      }
    }
    _ui_msg_info(UI_MSG_APPLICATION, "UI_tree_inquire_attr_col_Op of %s is obsolete - use UI_column_inquire_Op",
                 obsolete_code_name(out.code));
  }
  return 0;
}
