// A List below whole attributes: deleting groups, the attributes of a cell,
// a column and a group, and the child components that live in cells and
// group headings.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ctwcfun/wstrfun.h"
#include "list_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/attr_index.h"
#include "uikernel/attr_ids.h"
#include "uikernel/device_hash.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/styles_upcalls.h"
#include "uistyles/html_doc.h"
#include "uistyles/richtext.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"

namespace lst {

namespace {

// The widest column a ColumnModify _Width may ask for, in characters.
constexpr int kMaxColumnChars = 512;
// A component parked out of view before it is realized.
constexpr int kOutOfView = -32768;

// A null pointer reads as an empty string, so a missing label can be split or joined like an empty
// one.
std::u16string wide_text(const char16_t* t) { return t != nullptr ? std::u16string(t) : u""; }

// Cuts a label at its tabs. The result has at least one field: "" gives one empty field, "a\tb"
// gives two, and "a\t" gives "a" and an empty one. list_link_at relies on this when it indexes the
// fields without a size check.
std::vector<std::u16string> split_fields(const std::u16string& label) {
  std::vector<std::u16string> fields;
  size_t at = 0;
  for (;;) {
    const size_t tab = label.find(u'\t', at);
    fields.push_back(
        label.substr(at, tab == std::u16string::npos ? std::u16string::npos : tab - at));
    if (tab == std::u16string::npos) break;
    at = tab + 1;
  }
  return fields;
}

// Element i of a text array replaced by a copy of text.
void replace_text(DBHandle c, int attribute, int i, const void* text) {
  // The old element goes first and the new one is inserted at the same index, so the count and the
  // position of each other element stay as they were. The insert takes an array of pointers, which
  // is why the address of text is passed.
  _ui_attr_remove_array(c, attribute, 1, i);
  _ui_attr_insert_array(c, attribute, &text, 1, i);
}

// A null out pointer is skipped, here and in the two helpers below, so an inquiry can pass over an
// attribute while its argument is still consumed.
void put_out_int(void* out, int v) {
  if (out != nullptr) *static_cast<int*>(out) = v;
}
void put_out_word(void* out, void* v) {
  if (out != nullptr) *static_cast<void**>(out) = v;
}
// A rectangle goes out as four ints: x, y, width and height.
void put_out_rect(void* out, const int* r) {
  if (out != nullptr) std::memcpy(out, r, 4 * sizeof(int));
}

// The text of a _LabelMsgID; null after a message.
const char16_t* message_text(DBHandle c, int id) {
  // An id of 0 is not looked up and takes the same error path as an id without a text. The modify
  // functions answer a null result with -1 and print nothing more themselves.
  const char16_t* text = id != 0 ? _ui_msg_text(id, 0) : nullptr;
  if (text == nullptr)
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                  static_cast<unsigned>(id), path(c));
  return text;
}

// The stops without the open end; their count with it.
int stop_count(DBHandle c) { return std::max(_ui_attr_count(c, kColumnStops), 0); }

// Left and right edge of column k in the List's coordinates.
void column_edges(DBHandle c, int k, int* left, int* right) {
  const ListContent content = list_content(c);
  // The left edge of a row's content moves with horizontal scrolling; the right edge in end does
  // not.
  const int x0 = content.x + get(c, kInnerShadow) - get(c, kHScrollPos);
  // Stops are measured from behind the check mark and image area, not from the row's edge.
  const int start = x0 + get(c, kCheckWidth) + get(c, kImageWidth);
  const int end = content.x + content.w - get(c, kInnerShadow);
  const Ints stops(c, kColumnStops);
  // A negative stop, or an index past the array, means that the column is open and runs to the
  // List's right inner edge. With x0 = 7, check 16, image 20 and stops {50, 120, -1}, start is 43,
  // so column 0 spans 7 to 93 (check and image included), column 1 93 to 163, and column 2 163 to
  // end.
  const auto edge = [&](int j) { return j < stops.n && stops[j] >= 0 ? start + stops[j] : end; };
  *left = k == 0 ? x0 : edge(k - 1);
  *right = edge(k);
}

// A cell's rectangle (a heading's for column -1); zeros when unmanaged or
// out of range.
void cell_rect(DBHandle c, int word, int column, int* r) {
  // Zeroed before the first check, so every early return leaves an empty rectangle, which
  // place_in_cell takes as out of view.
  r[0] = r[1] = r[2] = r[3] = 0;
  if (!managed(c)) return;
  int item[4] = {};
  if (list_item_rect(c, word, item) != 0) return;
  if (column < 0) {
    std::memcpy(r, item, sizeof item);
    return;
  }
  if (column >= stop_count(c)) return;
  int left = 0, right = 0;
  column_edges(c, column, &left, &right);
  r[0] = left;
  r[1] = item[1];
  // A column's left edge can lie beyond the fixed right end of an open column, so the difference
  // is held at 0 or above.
  r[2] = std::max(right - left, 0);
  r[3] = item[3];
}

// ---- Cell children ----------------------------------------------------------------------------

struct CellEntry {
  // DB_HANDLE_ERROR marks a cell that was cleared but still has its entry.
  DBHandle child;
  // The word is an item index, or a group index combined with kGroupBit for a heading; a heading's
  // entry uses column -1.
  int word, column;
};

// Joins three parallel attribute arrays into entries and stops at the shortest one. The fourth
// array, kChildRects, is derived data that store_cells recomputes, so it is not read back.
std::vector<CellEntry> cell_entries(DBHandle c) {
  const Ints children(c, kChildren), items(c, kChildItems), columns(c, kChildColumns);
  std::vector<CellEntry> out;
  for (int i = 0; i < children.n && i < items.n && i < columns.n; ++i)
    out.push_back({static_cast<DBHandle>(children[i]), items[i], columns[i]});
  return out;
}

// Writes the four parallel arrays from a single list, which keeps them equal in order and length.
// Code that changes an entry should go through here rather than write one of the arrays alone, as
// the same index must mean the same child in each.
void store_cells(DBHandle c, const std::vector<CellEntry>& all) {
  std::vector<int> children, items, columns, rects;
  for (const CellEntry& e : all) {
    children.push_back(static_cast<int>(e.child));
    items.push_back(e.word);
    columns.push_back(e.column);
    int r[4] = {};
    // A cleared cell keeps the zero rectangle but still adds its four ints, so the rectangle of
    // entry i starts at index 4 * i.
    if (e.child != DB_HANDLE_ERROR) cell_rect(c, e.word, e.column, r);
    rects.insert(rects.end(), r, r + 4);
  }
  put_ints(c, kChildren, children);
  put_ints(c, kChildItems, items);
  put_ints(c, kChildColumns, columns);
  put_ints(c, kChildRects, rects);
}

// Searches from the end, so the most recently appended of several matches is found; -1 means none.
// find_cell below works the same way.
int find_child(const std::vector<CellEntry>& all, DBHandle child) {
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
    if (all[static_cast<size_t>(i)].child == child) return i;
  return -1;
}
int find_cell(const std::vector<CellEntry>& all, int word, int column) {
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i)
    if (all[static_cast<size_t>(i)].word == word && all[static_cast<size_t>(i)].column == column)
      return i;
  return -1;
}

// Out of view: above the List's top when it has a window, else unplaced.
void park_child(DBHandle child) {
  // Entries can outlive their components, so a handle is tested before any attribute of it is read
  // or written.
  if (child == DB_HANDLE_ERROR || db_key_is_valid(child) == 0) return;
  if (_ui_krn_is_realized(child) == 1) {
    // Moving the child up by its own height puts its bottom edge at y = 0, whatever its size.
    _ui_krn_reposition(child, 0, -get(child, UI_height_Attr));
  } else {
    put(child, UI_x_Attr, kOutOfView);
    put(child, UI_y_Attr, kOutOfView);
  }
}

// Into its cell, centred in the row; a heading's child keeps its width.
void place_in_cell(DBHandle c, const CellEntry& e) {
  if (e.child == DB_HANDLE_ERROR || db_key_is_valid(e.child) == 0) return;
  int r[4] = {};
  cell_rect(c, e.word, e.column, r);
  const ListContent content = list_content(c);
  const int bottom = content.y + content.h;
  const int top = content.y + get(c, kHeaderHeight);
  // Only a row wholly outside the band between the column header and the content's bottom is
  // parked; one partly in view is still placed. With content y 0, height 100 and a header of 20, a
  // row from 5 to 25 is placed, while one from 0 to 20 is parked.
  if (r[2] <= 0 || r[3] <= 0 || r[1] + r[3] <= top || r[1] >= bottom) {
    park_child(e.child);
    return;
  }
  const int height = get(e.child, UI_height_Attr);
  // The child keeps its height and is centred: a row at 40 of height 20 with a child of height 15
  // gives 40 + (20 - 15 - 1) / 2 = 42. A child taller than the row gets a negative offset and
  // sticks out on both sides.
  const int x = r[0], y = r[1] + (r[3] - height - 1) / 2;
  const int width = e.column >= 0 ? r[2] : get(e.child, UI_width_Attr);
  // An unrealized child always takes the resize path, even when its width already fits. A realized
  // one is resized only for a new width, moved only for a new position, and otherwise left alone.
  if (width != get(e.child, UI_width_Attr) || _ui_krn_is_realized(e.child) != 1)
    _ui_krn_resize(e.child, x, y, width, height);
  else if (x != get(e.child, UI_x_Attr) || y != get(e.child, UI_y_Attr))
    _ui_krn_reposition(e.child, x, y);
}

}  // namespace

// Puts a child into a cell or group heading, or clears the cell when child is DB_HANDLE_ERROR. A
// child occurs in one cell at a time and a cell holds one child: the child's old entry is dropped,
// and whatever occupied the target cell is parked out of view.
void list_place_cell_child(DBHandle c, DBHandle child, int word, int column) {
  std::vector<CellEntry> all = cell_entries(c);
  // DB_HANDLE_ERROR is not searched for, since it would match the entry of some other cleared cell
  // and remove that.
  const int held = child != DB_HANDLE_ERROR ? find_child(all, child) : -1;
  int cell = find_cell(all, word, column);
  // The child is already in this cell, so nothing is stored, moved or repainted.
  if (held >= 0 && held == cell) return;
  if (held >= 0) {
    all.erase(all.begin() + held);
    // Erasing the child's old entry moves the later ones down by one. With held = 1 and cell = 3
    // the target's entry is now at 2; without the correction the wrong entry would be erased
    // below.
    if (cell > held) --cell;
  }
  if (cell >= 0) {
    const DBHandle occupant = all[static_cast<size_t>(cell)].child;
    all.erase(all.begin() + cell);
    park_child(occupant);
  }
  // A cleared cell keeps its entry, without a component.
  all.push_back({child, word, column});
  // Stored before the child is placed, so the attributes already describe the new layout when the
  // kernel moves the component.
  store_cells(c, all);
  place_in_cell(c, all.back());
  list_repaint(c);
}

// Drops the entry altogether, unlike clearing a cell through list_place_cell_child, which keeps an
// entry without a component. A child the List does not hold is ignored, and no repaint is
// requested here.
void list_remove_cell_child(DBHandle c, DBHandle child) {
  std::vector<CellEntry> all = cell_entries(c);
  const int held = find_child(all, child);
  if (held < 0) return;
  all.erase(all.begin() + held);
  store_cells(c, all);
  park_child(child);
}

// DB_HANDLE_ERROR stands both for a cell without an entry and for a cleared one. The handle comes
// straight from the stored array and may name a component that is gone, so callers test it with
// db_key_is_valid.
DBHandle list_cell_child_at(DBHandle c, int word, int column) {
  const std::vector<CellEntry> all = cell_entries(c);
  const int at = find_cell(all, word, column);
  return at >= 0 ? all[static_cast<size_t>(at)].child : DB_HANDLE_ERROR;
}

// The reverse lookup: returns the item or heading word, or -1 when the child is in no cell. The
// column is written only on success, so a caller must not read it after -1.
int list_cell_of_child(DBHandle c, DBHandle child, int* column) {
  const std::vector<CellEntry> all = cell_entries(c);
  const int at = find_child(all, child);
  if (at < 0) return -1;
  if (column != nullptr) *column = all[static_cast<size_t>(at)].column;
  return all[static_cast<size_t>(at)].word;
}

void list_reposition_cell_children(DBHandle c) {
  // Moving and redrawing children can lead back into this function, and a nested call then returns
  // at once. The flag is a single static shared by all Lists, so while one List is placing its
  // children a call for another does nothing either.
  static bool busy = false;
  if (busy || _ui_attr_count(c, kChildren) <= 0) return;
  busy = true;
  // The loop runs over this copy, so it stays valid even if the attribute arrays change while
  // children are redrawn and moved.
  const std::vector<CellEntry> all = cell_entries(c);
  // The entries themselves are unchanged; writing them back refreshes the stored rectangles from
  // the current scroll position and column stops.
  store_cells(c, all);
  for (const CellEntry& e : all) {
    // A cleared cell's entry names no component: nothing to ask about.
    if (e.child == DB_HANDLE_ERROR || db_key_is_valid(e.child) == 0) continue;
    _ui_krn_do_operation(e.child, UI_redraw_component_Op);
    place_in_cell(c, e);
  }
  busy = false;
}

// Looks up a group's menu and tidies up on the way, so this read can write the attribute. A group
// outside the array, which may be absent, has no menu.
DBHandle list_group_popup_menu_of(DBHandle c, int group) {
  std::vector<int> menus = ints(c, kGroupPopupMenus);
  if (group < 0 || group >= static_cast<int>(menus.size())) return DB_HANDLE_ERROR;
  const auto menu = static_cast<DBHandle>(menus[static_cast<size_t>(group)]);
  if (menu == DB_HANDLE_ERROR || db_key_is_valid(menu) != 0) return menu;
  // The menu no longer exists. Its slot is reset so that later lookups find the group without a
  // menu instead of meeting the dead handle again.
  menus[static_cast<size_t>(group)] = static_cast<int>(DB_HANDLE_ERROR);
  put_ints(c, kGroupPopupMenus, menus);
  return DB_HANDLE_ERROR;
}

// Stops are cumulative right edges, so a new width for one column also moves the stops after it.
// With stops {50, 120, 200}, giving column 1 a width of 100 makes its stop 150, and the difference
// of 30 turns the last one into 230. A column without a stop is ignored, and with automatic set
// the width passed in is not used.
void list_column_width(DBHandle c, int column, int width, bool automatic) {
  std::vector<int> stops = ints(c, kColumnStops);
  if (column < 0 || column >= static_cast<int>(stops.size())) return;
  if (automatic) {
    // The widest field of the column inside the item margins.
    const int style = get(c, UI_style_id_Attr);
    const DBHandle font =
        _ui_style_get_font(style, kItemPart, static_cast<DBHandle>(get(c, UI_font_Attr)));
    int m[4] = {};
    _ui_style_get_margins(style, kItemPart, m);
    ui_text_info_t info{};
    info.style = style;
    info.style_part = -1;
    info.color_switch = -1;
    // The passed width is discarded. Only item labels are measured, not the column's heading, so a
    // List without items ends up with just the margins.
    width = 0;
    const Array<char16_t* const> labels(c, UI_labels_Attr);
    for (int i = 0; i < labels.n; ++i) {
      const auto fields = split_fields(wide_text(labels[i]));
      // A label with fewer fields has nothing in this column and does not affect the width.
      if (column >= static_cast<int>(fields.size())) continue;
      SIZE size{};
      _ui_rich_text_extent(fields[static_cast<size_t>(column)].c_str(), &info, 0, font, &size);
      width = std::max(width, static_cast<int>(size.cx));
    }
    width += m[0] + m[2];
  }
  const int left = column == 0 ? 0 : stops[static_cast<size_t>(column - 1)];
  const int old = stops[static_cast<size_t>(column)];
  // A negative width counts as 0, so the stop never falls below the one before it.
  const int now = left + std::max(width, 0);
  stops[static_cast<size_t>(column)] = now;
  // If this stop was open there was no old edge to measure a shift from, so later stops stay where
  // they are. Open stops further on are skipped too, as adding to a negative marker would turn it
  // into a false position.
  if (old >= 0)
    for (size_t k = static_cast<size_t>(column) + 1; k < stops.size(); ++k)
      if (stops[k] >= 0) stops[k] += now - old;
  put_ints(c, kColumnStops, stops);
  // The cell size and scroll ranges depend on the stops just stored, so they are recomputed after
  // put_ints, and only for a managed List.
  if (managed(c)) {
    list_compute_cell_size(c);
    list_compute_scroll_ranges(c);
  }
  list_repaint(c);
}

// ---- Links ----------------------------------------------------------------------------------

bool list_link_at(DBHandle c, int item, int x, int y, std::string* target, std::u16string* title) {
  const Array<char16_t* const> labels(c, UI_labels_Attr);
  if (item < 0 || item >= labels.n || labels[item] == nullptr) return false;
  int row[4] = {};
  // Only the vertical position is tested here; x selects the column below and is then judged by
  // the hit test in the laid out text.
  if (list_item_rect(c, item, row) != 0 || y < row[1] || y >= row[1] + row[3]) return false;
  // The field under x, from the column stops, and where it starts.
  const int style = get(c, UI_style_id_Attr);
  int m[4] = {};
  _ui_style_get_margins(style, kItemPart, m);
  const int start = row[0] + get(c, kCheckWidth) + get(c, kImageWidth);
  const auto fields = split_fields(labels[item]);
  const Ints stops(c, kColumnStops);
  int column = 0;
  // Advances while x is at or past the current column's stop. With start 40 and stops {50, 120}, x
  // = 100 passes 90 but not 160 and lands in column 1. The walk ends at the label's last field or
  // at an open stop, so fields[column] is always in range.
  while (column + 1 < static_cast<int>(fields.size()) && column < stops.n && stops[column] >= 0 &&
         x >= start + stops[column])
    ++column;
  // Only the first column adds the left item margin; later ones start exactly at the previous
  // stop.
  const int left = column == 0 ? start + m[0] : start + stops[column - 1];
  const int right =
      column < stops.n && stops[column] >= 0 ? start + stops[column] : row[0] + row[2];
  const std::u16string& field = fields[static_cast<size_t>(column)];
  // The HTML test takes the address of its text pointer, so it gets a separate variable; the
  // document below is built from the field itself.
  const WCHAR* text = field.c_str();
  if (_ui_html_text_is_html(&text) == 0) return false;
  ui_text_info_t info{};
  info.style = style;
  info.style_part = -1;
  info.color_switch = -1;
  const DBHandle font =
      _ui_style_get_font(style, kItemPart, static_cast<DBHandle>(get(c, UI_font_Attr)));
  // Laid out for this query only, at the column's own width, so that line breaks and link
  // positions follow from the space the field has.
  ui_html_doc_t* doc =
      _ui_rich_text_html_doc(field.c_str(), &info, list_text_flags(c), font, right - left);
  if (doc == nullptr) return false;
  const ui_html_box_t box{left, row[1] + m[1], right - left, row[3] - m[1] - m[3]};
  // The document needs its place in the List's coordinates before the hit test, because x and y
  // are given in them.
  _ui_html_place(doc, &box);
  bool found = false;
  // Goes from the element that was hit outward through its parents and takes the first link with a
  // non-empty href. Anchors without one are passed over, so an enclosing link can still answer.
  for (const ui_html_doc_t* e = _ui_html_hit(doc, x, y); e != nullptr; e = e->parent) {
    if (e->links == nullptr) continue;
    if (!e->links->href.empty()) {
      *target = e->links->href;
      // The title is written only when the link has one; otherwise the caller's string keeps its
      // previous content.
      if (!e->links->title.empty()) *title = e->links->title;
      found = true;
      break;
    }
  }
  // Only after the strings have been copied out, since e and its links belong to the document.
  _ui_html_destroy(&doc, 0);
  return found;
}

// ---- Deleting groups --------------------------------------------------------------------------

int list_delete_groups(DBHandle c, int n, const char* const* names) {
  // All names are resolved before anything is removed, so one unknown name makes the call return
  // -1 with the List unchanged. A null names array with n above 0 fails the same way.
  std::vector<int> gone;
  bool bad = false;
  for (int i = 0; i < n; ++i) {
    const int at = names != nullptr ? _ui_attr_string_index(c, UI_group_names_Attr, names[i]) : -1;
    if (at < 0)
      bad = true;
    else
      gone.push_back(at);
  }
  if (bad) return -1;
  // A name given twice yields the same index twice. Sorting and removing duplicates keeps a group
  // from being deleted twice and lets the loop below find runs of neighbours.
  std::sort(gone.begin(), gone.end());
  gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
  {
    const Array<void* const> data(c, kGroupUserData);
    // Deleting a group drops its data word. Values above 0xffff are reported so the application
    // can notice lost pointers; null and small integers pass silently.
    for (int g : gone)
      if (g<data.n&& reinterpret_cast<uintptr_t>(data[g])> 0xffff)
        _ui_msg_info(UI_MSG_APPLICATION,
                     "Deleting Non-NULL in %dth entry of group %s for List: %s\n", g,
                     name_of(c, UI_user_data_Attr), path(c));
  }
  // These arrays run parallel by group index. A new per-group attribute must be added here, or its
  // values would shift to the wrong groups after a deletion.
  static const int kArrays[] = {UI_group_names_Attr,  UI_group_items_Attr,  kGroupItemIndices,
                                UI_group_labels_Attr, UI_group_images_Attr, UI_group_help_text_Attr,
                                UI_group_states_Attr, kGroupSensitivities,  kGroupPopupMenus,
                                kGroupUserData};
  // Removes runs of adjacent groups from the back, so the indices still to be handled stay valid.
  // For gone = {1, 2, 5} it removes one element at 5, then two at 1; going forward, the first
  // removal would have moved group 5 to 3.
  for (size_t end = gone.size(); end > 0;) {
    size_t start = end - 1;
    while (start > 0 && gone[start - 1] + 1 == gone[start]) --start;
    const int first = gone[start], count = static_cast<int>(end - start);
    // Several of these arrays are optional and may be absent, so each one is tested for reaching
    // the run first.
    for (int attribute : kArrays)
      if (_ui_attr_count(c, attribute) > first) _ui_attr_remove_array(c, attribute, count, first);
    end = start;
  }
  // These attributes can refer to rows that are gone or have changed their index, so they are
  // reset rather than adjusted.
  for (int attribute :
       {UI_last_entered_item_id_Attr, kHotItem, UI_sel_anchor_pos_Attr, UI_focus_item_Attr})
    put(c, attribute, 0);
  // Every cell and heading entry is dropped, not just those of the deleted groups. The four arrays
  // are emptied together because cell_entries reads them in parallel.
  for (int attribute : {kChildren, kChildItems, kChildColumns, kChildRects})
    _ui_attr_modify(c, attribute, nullptr, 0);
  if (managed(c)) {
    list_compute_group_size(c);
    if (get(c, UI_redraw_Attr) != 0) list_compute_scroll_ranges(c);
  }
  list_repaint(c);
  return 0;
}

// ---- Cells ------------------------------------------------------------------------------------

int list_cell_inquire(DBHandle c, int item, int column, ui_arg_cursor* args) {
  static const char* const kLabel = "CellInquire";
  int status = 0;
  // Takes attributes until the id is 0, and the status set by _ui_krn_next_arg becomes the result.
  // An unknown attribute ends the call with -1, but answers already written before it stay
  // written.
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    void* out = args->next_ptr();
    switch (id) {
      case UI_label_Attr: {
        const Array<char16_t* const> labels(c, UI_labels_Attr);
        // An item past the labels, a null label or a column past the fields reads as an empty
        // string rather than an error.
        const auto fields = split_fields(wide_text(item < labels.n ? labels[item] : nullptr));
        const std::u16string field = column >= 0 && column < static_cast<int>(fields.size())
                                         ? fields[static_cast<size_t>(column)]
                                         : u"";
        // The result is a fresh copy, needed because field is destroyed at the end of this case.
        put_out_word(out, wstr_dup(field.c_str()));
        break;
      }
      case UI_component_Attr: {
        const DBHandle child = list_cell_child_at(c, item, column);
        // An entry can name a component that no longer exists; it is reported as an empty name,
        // like a cell without a child.
        const char* name = child != DB_HANDLE_ERROR && db_key_is_valid(child) != 0
                               ? _ui_krn_component_name(child)
                               : nullptr;
        put_out_word(out, str_dup(name != nullptr ? name : ""));
        break;
      }
      case UI_rectangle_Attr: {
        int r[4] = {};
        cell_rect(c, item, column, r);
        put_out_rect(out, r);
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List CellInquire: Cannot inquire %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

namespace {

// A child of the List by name (none for an empty name); false after a
// message.
bool child_named(DBHandle c, const char* name, const char* message, DBHandle* child) {
  *child = DB_HANDLE_ERROR;
  // An empty name succeeds with DB_HANDLE_ERROR, which list_place_cell_child takes as a request to
  // clear the cell.
  if (name == nullptr || *name == 0) return true;
  // The name is searched for in the whole device, so the parent check is what rejects a component
  // of that name living outside this List. The message must take two strings, the List's path and
  // then the name.
  const DBHandle k = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
  if (k == DB_HANDLE_ERROR || _ui_krn_get_parent(k) != c) {
    _ui_msg_error(UI_MSG_APPLICATION, message, path(c), name);
    return false;
  }
  *child = k;
  return true;
}

}  // namespace

int list_cell_modify(DBHandle c, int item, int column, ui_arg_cursor* args) {
  static const char* const kLabel = "CellModify";
  int status = 0;
  // Label changes are repainted once after the last argument. Placing a component needs no flag,
  // as list_place_cell_child repaints itself.
  bool relabelled = false;
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    switch (id) {
      case UI_label_Attr:
      case UI_label_msg_id_Attr: {
        const char16_t* text = nullptr;
        if (id == UI_label_Attr) {
          text = static_cast<const char16_t*>(args->next_ptr());
        } else if ((text = message_text(c, args->next_int())) == nullptr) {
          return -1;
        }
        const Array<char16_t* const> labels(c, UI_labels_Attr);
        if (item >= labels.n) return -1;
        auto fields = split_fields(wide_text(labels[item]));
        // Fills the gap with empty fields: setting column 2 of "a" to "c" gives "a\t\tc". Without
        // the empty fields the text would land in an earlier column.
        if (fields.size() <= static_cast<size_t>(column))
          fields.resize(static_cast<size_t>(column) + 1);
        fields[static_cast<size_t>(column)] = wide_text(text);
        std::u16string joined;
        // The cells of a row have no storage of their own, so the whole label is rebuilt with its
        // tabs and replaced.
        for (size_t k = 0; k < fields.size(); ++k) joined += (k > 0 ? u"\t" : u"") + fields[k];
        replace_text(c, UI_labels_Attr, item, joined.c_str());
        relabelled = true;
        break;
      }
      case UI_component_Attr: {
        DBHandle child = DB_HANDLE_ERROR;
        if (!child_named(c, static_cast<const char*>(args->next_ptr()),
                         "List CellModify: %s has no child named %s", &child))
          return -1;
        list_place_cell_child(c, child, item, column);
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List CellModify: Cannot modify %s", name_of(c, id));
        return -1;
    }
  }
  if (relabelled && status == 0) list_repaint(c);
  return status;
}

// ---- Columns ----------------------------------------------------------------------------------

int list_column_inquire(DBHandle c, int column, ui_arg_cursor* args) {
  static const char* const kLabel = "ColumnInquire";
  int status = 0;
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    void* out = args->next_ptr();
    switch (id) {
      case UI_label_Attr: {
        const Array<char16_t* const> labels(c, kColumnLabels);
        put_out_word(
            out, wstr_dup(column < labels.n && labels[column] != nullptr ? labels[column] : u""));
        break;
      }
      case UI_width_Attr: {
        // Tab stops are cumulative, so a width is the distance to the previous one: {10, 25} gives
        // 10 for column 0 and 15 for column 1. A column past the array reports 0.
        const Ints tabs(c, UI_tab_stops_Attr);
        put_out_int(out, column >= tabs.n ? 0
                         : column == 0    ? tabs[0]
                                          : tabs[column] - tabs[column - 1]);
        break;
      }
      case UI_rectangle_Attr: {
        int r[4] = {};
        // For an unmanaged List, or a column without a stop, the rectangle stays all zeros.
        if (managed(c) && column < stop_count(c)) {
          int left = 0, right = 0;
          column_edges(c, column, &left, &right);
          if (column == 0)
            left = list_content(c).x + get(c, kInnerShadow) - get(c, kHScrollPos);
          // This is the heading's rectangle: the horizontal extent of the column at the top of the
          // content, as high as the header.
          r[0] = left;
          r[1] = list_content(c).y;
          r[2] = std::max(right - left, 0);
          r[3] = get(c, kHeaderHeight);
        }
        put_out_rect(out, r);
        break;
      }
      case UI_sort_arrow_Attr: {
        const Ints arrows(c, kColumnArrows);
        put_out_int(out, column < arrows.n ? arrows[column] : 0);
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List ColumnInquire: Cannot inquire %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

int list_column_modify(DBHandle c, int column, ui_arg_cursor* args) {
  static const char* const kLabel = "ColumnModify";
  int status = 0;
  bool arrows_changed = false;
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    switch (id) {
      case UI_label_Attr:
      case UI_label_msg_id_Attr: {
        const char16_t* text = nullptr;
        if (id == UI_label_Attr) {
          text = static_cast<const char16_t*>(args->next_ptr());
        } else if ((text = message_text(c, args->next_int())) == nullptr) {
          return -1;
        }
        const int have = std::max(_ui_attr_count(c, kColumnLabels), 0);
        if (column >= have) {
          // Headings up to and including this column must exist before one can be replaced. With
          // one heading present and column 3 asked for, three empty ones are added, and index 3
          // then takes the text.
          std::vector<const char16_t*> empty(static_cast<size_t>(column + 1 - have), u"");
          _ui_attr_insert_array(c, kColumnLabels, empty.data(), static_cast<int>(empty.size()), -1);
        }
        replace_text(c, kColumnLabels, column, text != nullptr ? text : u"");
        if (managed(c)) {
          // A new heading text can change both the header's height and the column positions, so
          // both are recomputed before the repaint.
          list_compute_header_height(c);
          list_compute_column_stops(c, true);
        }
        list_repaint(c);
        break;
      }
      case UI_width_Attr: {
        const int chars = args->next_int();
        // This special value asks for automatic sizing and is tested first, so it never reaches
        // the range checks below.
        if (chars == kImageSizeUnset) {
          list_column_width(c, column, 0, true);
        } else if (chars < 0) {
          _ui_msg_error(UI_MSG_APPLICATION,
                        "List ColumnModify: %s must be >= 0, modifying List: %s", name_of(c, id),
                        path(c));
          return -1;
        } else if (chars > kMaxColumnChars) {
          _ui_msg_error(UI_MSG_APPLICATION,
                        "List ColumnModify: %s must be <= %d, modifying List: %s", name_of(c, id),
                        kMaxColumnChars, path(c));
          return -1;
        } else {
          // The argument counts characters, while stops are kept in the List's coordinates, hence
          // the factor. A width of 0 is allowed and collapses the column.
          list_column_width(c, column, chars * list_char_width(c), false);
        }
        break;
      }
      case UI_sort_arrow_Attr: {
        const int arrow = args->next_int();
        if (arrow < 0 || arrow > 2) {
          _ui_msg_error(UI_MSG_APPLICATION, "List ColumnModify: Cannot set %s to %d: %s",
                        name_of(c, id), arrow, path(c));
          return -1;
        }
        std::vector<int> arrows = ints(c, kColumnArrows);
        // Columns between the old end of the array and this one get 0, the same value that an
        // inquiry reports for a column without an entry.
        if (arrows.size() <= static_cast<size_t>(column))
          arrows.resize(static_cast<size_t>(column) + 1, 0);
        // Stays true once any arrow really changed, so several arrows cost one repaint and setting
        // the same value again costs none.
        arrows_changed = arrows_changed || arrows[static_cast<size_t>(column)] != arrow;
        arrows[static_cast<size_t>(column)] = arrow;
        put_ints(c, kColumnArrows, arrows);
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List ColumnModify: Cannot modify %s", name_of(c, id));
        return -1;
    }
  }
  if (arrows_changed && managed(c)) list_repaint(c);
  return status;
}

// ---- Groups -----------------------------------------------------------------------------------

int list_group_inquire(DBHandle c, int group, ui_arg_cursor* args) {
  static const char* const kLabel = "GroupInquire";
  int status = 0;
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    void* out = args->next_ptr();
    switch (id) {
      case UI_bitmap_Attr:
      case UI_name_Attr: {
        const Strings a(c, id == UI_name_Attr ? UI_group_names_Attr : UI_group_images_Attr);
        put_out_word(out, str_dup(group < a.n && a[group] != nullptr ? a[group] : ""));
        break;
      }
      case UI_label_Attr:
      case UI_help_text_Attr: {
        const Array<char16_t* const> a(
            c, id == UI_label_Attr ? UI_group_labels_Attr : UI_group_help_text_Attr);
        put_out_word(out, wstr_dup(group < a.n && a[group] != nullptr ? a[group] : u""));
        break;
      }
      case UI_expanded_Attr:
      case UI_sensitive_Attr: {
        const Ints a(c, id == UI_expanded_Attr ? UI_group_states_Attr : kGroupSensitivities);
        // A missing array means 1, expanded or sensitive. This must match the fallback that
        // list_group_modify passes to set_optional, which stores no array while all groups have
        // the default.
        put_out_int(out, group < a.n ? a[group] : 1);
        break;
      }
      case UI_component_Attr: {
        // A heading's child is stored under the group index with kGroupBit and column -1, the same
        // key that list_group_modify uses to place it.
        const DBHandle child = list_cell_child_at(c, group | kGroupBit, -1);
        const char* name = child != DB_HANDLE_ERROR && db_key_is_valid(child) != 0
                               ? _ui_krn_component_name(child)
                               : nullptr;
        put_out_word(out, str_dup(name != nullptr ? name : ""));
        break;
      }
      case UI_rectangle_Attr: {
        int r[4] = {};
        if (managed(c)) cell_rect(c, group | kGroupBit, -1, r);
        put_out_rect(out, r);
        break;
      }
      case UI_popup_menu_Attr: {
        if (group < 0) break;
        // This lookup also clears a menu that no longer exists, so the handle that comes back is
        // either live or DB_HANDLE_ERROR.
        const DBHandle menu = list_group_popup_menu_of(c, group);
        const char* name = menu != DB_HANDLE_ERROR ? _ui_krn_component_name(menu) : nullptr;
        put_out_word(out, str_dup(name != nullptr ? name : ""));
        break;
      }
      case UI_user_data_Attr: {
        const Array<void* const> a(c, kGroupUserData);
        put_out_word(out, group < a.n ? a[group] : nullptr);
        break;
      }
      case UI_index_Attr: put_out_int(out, group); break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List GroupInquire: Cannot inquire %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

namespace {

// An optional per-group int array: created when a group first needs a
// value other than the default, gone again when every group is set back.
bool set_optional(DBHandle c, int attribute, int group, int value, int fallback) {
  // A negative group means all groups. The result tells the caller whether to update the display:
  // false is returned when the attribute was left untouched.
  const int n = group_count(c);
  std::vector<int> a = ints(c, attribute);
  if (group < 0) {
    if (value == fallback) {
      if (a.empty()) return false;
      // The array is removed only in this all-groups case. Setting groups back one at a time
      // leaves it in place, filled with the default.
      _ui_attr_modify(c, attribute, nullptr, 0);
      return true;
    }
    a.assign(static_cast<size_t>(n), value);
  } else if (!a.empty()) {
    if (a[static_cast<size_t>(group)] == value) return false;
    a[static_cast<size_t>(group)] = value;
  } else {
    if (value == fallback) return false;
    // The first value that differs creates an entry for every group. With four groups, fallback 1
    // and group 2 set to 0, the array becomes {1, 1, 0, 1}.
    a.assign(static_cast<size_t>(n), fallback);
    a[static_cast<size_t>(group)] = value;
  }
  put_ints(c, attribute, a);
  return true;
}

// The groups' data words the same way (none: null).
void set_user_data(DBHandle c, int group, void* value) {
  const int n = group_count(c);
  const Array<void* const> old(c, kGroupUserData);
  // Changes are made on a copy, since old only views the attribute that _ui_attr_modify replaces
  // at the end.
  std::vector<void*> words(old.at, old.at + old.n);
  if (group < 0) {
    if (value == nullptr) {
      if (!words.empty()) _ui_attr_modify(c, kGroupUserData, nullptr, 0);
      return;
    }
    words.assign(static_cast<size_t>(n), value);
  } else if (!words.empty()) {
    words[static_cast<size_t>(group)] = value;
  } else {
    if (value == nullptr) return;
    words.assign(static_cast<size_t>(n), nullptr);
    words[static_cast<size_t>(group)] = value;
  }
  _ui_attr_modify(c, kGroupUserData, words.data(), n);
}

// An optional per-group text array the same way.
void set_optional_text(DBHandle c, int attribute, int group, const char* text, const char* fallback,
                       bool wide) {
  const int n = group_count(c);
  // A wide text is empty by its first character, not its first byte.
  const bool empty =
      text == nullptr || (wide ? *reinterpret_cast<const char16_t*>(text) == 0 : *text == 0);
  // When the group already has an element, only that one is replaced, even by an empty text; the
  // array itself stays.
  if (group >= 0 && _ui_attr_count(c, attribute) > group) {
    replace_text(c, attribute, group,
                 text != nullptr ? text : (wide ? reinterpret_cast<const char*>(u"") : ""));
    return;
  }
  // Empty text needs no array to be created. For all groups it removes the array; for a single
  // group without an element there is nothing to do.
  if (empty) {
    if (group < 0) _ui_attr_modify(c, attribute, nullptr, 0);
    return;
  }
  std::vector<const void*> all(static_cast<size_t>(n));
  // Builds the whole array at once: a negative group gives every group the text, otherwise the
  // other groups get the fallback.
  for (int i = 0; i < n; ++i)
    all[static_cast<size_t>(i)] =
        group < 0 || i == group ? static_cast<const void*>(text) : fallback;
  _ui_attr_modify(c, attribute, all.data(), n);
}

}  // namespace

int list_group_modify(DBHandle c, int group, ui_arg_cursor* args) {
  static const char* const kLabel = "GroupModify";
  int status = 0;
  const int n = group_count(c);
  for (int id = _ui_krn_next_arg(kLabel, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kLabel, c, args, &status)) {
    switch (id) {
      case UI_label_Attr:
      case UI_label_msg_id_Attr: {
        const char16_t* text = nullptr;
        if (id == UI_label_Attr) {
          text = static_cast<const char16_t*>(args->next_ptr());
        } else if ((text = message_text(c, args->next_int())) == nullptr) {
          return -1;
        }
        // A negative group covers 0 to n - 1; otherwise the loop runs exactly once.
        for (int g = group < 0 ? 0 : group; g < (group < 0 ? n : group + 1); ++g)
          replace_text(c, UI_group_labels_Attr, g, text != nullptr ? text : u"");
        if (managed(c)) list_compute_group_size(c);
        list_repaint(c);
        break;
      }
      case UI_bitmap_Attr: {
        const auto* image = static_cast<const char*>(args->next_ptr());
        set_optional_text(c, UI_group_images_Attr, group, image, "", false);
        if (managed(c)) list_compute_group_size(c);
        list_repaint(c);
        break;
      }
      case UI_expanded_Attr: {
        const int value = args->next_int() != 0 ? 1 : 0;
        // Other parts of the List are told only of a real change. Scroll ranges come last because
        // expanding or collapsing a group alters how many rows there are to scroll.
        if (set_optional(c, UI_group_states_Attr, group, value, 1)) {
          list_post_modify(c, UI_group_states_Attr);
          if (managed(c)) list_compute_scroll_ranges(c);
        }
        break;
      }
      case UI_sensitive_Attr:
        if (set_optional(c, kGroupSensitivities, group, args->next_int() != 0 ? 1 : 0, 1))
          list_repaint(c);
        break;
      case UI_help_text_Attr:
      case UI_help_text_msg_id_Attr: {
        const char16_t* text = nullptr;
        if (id == UI_help_text_Attr) {
          text = static_cast<const char16_t*>(args->next_ptr());
        } else if ((text = message_text(c, args->next_int())) == nullptr) {
          return -1;
        }
        // When the first help text for a single group creates the array, the other groups receive
        // the List's default help text, so they do not end up with an empty entry. Without a
        // default they get the same text as this group.
        const auto* fallback =
            static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
        set_optional_text(
            c, UI_group_help_text_Attr, group, reinterpret_cast<const char*>(text),
            reinterpret_cast<const char*>(fallback != nullptr && group >= 0 ? fallback : text),
            true);
        break;
      }
      case UI_component_Attr: {
        const auto* name = static_cast<const char*>(args->next_ptr());
        // A component can sit in one heading only, so the all-groups form is refused.
        if (group < 0) return -1;
        DBHandle child = DB_HANDLE_ERROR;
        if (!child_named(c, name, "List GroupModify: %s has no child named %s", &child)) return -1;
        list_place_cell_child(c, child, group | kGroupBit, -1);
        break;
      }
      case UI_popup_menu_Attr: {
        const auto* name = static_cast<const char*>(args->next_ptr());
        DBHandle menu = DB_HANDLE_ERROR;
        if (name != nullptr && *name != 0) {
          menu = _ui_krn_find_menu(c, name);
          if (menu == DB_HANDLE_ERROR) {
            _ui_msg_error(UI_MSG_APPLICATION,
                          "List GroupModify: Dialog %s has no MenuPane named %s",
                          path(_ui_krn_get_device(c)), name);
            return -1;
          }
        }
        // An existing array changes in one slot for a single group. Otherwise a real menu builds a
        // full array, for all groups or with just one slot set, and an empty name for all groups
        // clears it. An empty name for one group without an array leaves it empty.
        std::vector<int> menus = ints(c, kGroupPopupMenus);
        if (!menus.empty() && group >= 0) {
          menus[static_cast<size_t>(group)] = static_cast<int>(menu);
        } else if (menu != DB_HANDLE_ERROR) {
          menus.assign(static_cast<size_t>(n),
                       static_cast<int>(group < 0 ? menu : DB_HANDLE_ERROR));
          if (group >= 0) menus[static_cast<size_t>(group)] = static_cast<int>(menu);
        } else if (group < 0) {
          menus.clear();
        }
        put_ints(c, kGroupPopupMenus, menus);
        break;
      }
      case UI_user_data_Attr: set_user_data(c, group, args->next_ptr()); break;
      case UI_name_Attr: {
        const auto* name = static_cast<const char*>(args->next_ptr());
        if (group < 0) return -1;
        // An empty or duplicate name is reported and skipped, but the call goes on with the next
        // argument and its status is unaffected. Renaming a group to its present name passes, as
        // other then equals group.
        if (name == nullptr || *name == 0) {
          _ui_msg_error(UI_MSG_APPLICATION, "List: Group name is NULL for %s", path(c));
        } else if (const int other = _ui_attr_string_index(c, UI_group_names_Attr, name);
                   other >= 0 && other != group) {
          _ui_msg_error(UI_MSG_APPLICATION, "List: %s already contains a group named %s", path(c),
                        name);
        } else {
          // Names must stay unique because list_delete_groups finds groups by name alone.
          replace_text(c, UI_group_names_Attr, group, name);
          list_group_names_from_indices(c);
        }
        break;
      }
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "List GroupModify: Cannot modify %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

}  // namespace lst
