// One cell or one column of a Table read and changed through an attribute
// list, the checks that turn row and column names into indices, and the
// check of a Table resource's array lengths.
#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "ctwcfun/wstrfun.h"
#include "rtlcore/memmgr.h"
#include "table_internal.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attr_steps.h"
#include "uikernel/device_hash.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/validate.h"
#include "uiplatform/help.h"
#include "uiplatform/services.h"

namespace tbl {

// ---- Names ----------------------------------------------------------------------------------

int table_name_index(DBHandle c, int names_attribute, const char* name) {
  // A null or empty name gives -1 before any comparison, so an empty entry stored in the array
  // cannot be found through this function.
  if (name == nullptr || *name == 0) return -1;
  const Strings names(c, names_attribute);
  // A linear, case-sensitive search. If a name is stored twice, the lower index wins, and null
  // entries are skipped because strcmp may not be given one.
  for (int i = 0; i < names.n; ++i)
    if (names[i] != nullptr && std::strcmp(names[i], name) == 0) return i;
  return -1;
}

namespace {

// Shared by the row and column lookups. The index comes back in both modes, only the message
// differs: with must_exist nonzero a result below 0 is the failure, with must_exist zero a result
// of 0 or more means the name is already in use. A null or empty name also gives -1, so a caller
// asking whether a name is free has to test for that itself, as column_set_name does.
int name_check(DBHandle c, int attribute, const char* name, int must_exist, const char* null_text,
               const char* unknown_text, const char* taken_text) {
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, null_text, path(c));
    return -1;
  }
  const int index = table_name_index(c, attribute, name);
  if (must_exist != 0 && index < 0)
    _ui_msg_error(UI_MSG_APPLICATION, unknown_text, path(c), name);
  if (must_exist == 0 && index >= 0) _ui_msg_error(UI_MSG_APPLICATION, taken_text, path(c), name);
  return index;
}

// The names of each table's RowNames and ColumnNames as a hash, so that
// inserting one row into a long table does not compare every name. Each is
// good while the array it was made from is the one stored (same block,
// same count); whatever renames entries in place drops it.
struct NameHash {
  // Only compared with the address of the stored array, not read through, so it may be stale
  // without harm.
  const void* block = nullptr;
  // Starts at -1, a count no array has, so that a new entry fails the comparison in current_hash
  // and is filled, even for a table with no names, whose count is 0.
  int count = -1;
  // Holds one entry for each non-null stored name, duplicates included.
  std::unordered_multiset<std::string> names;
};

// One map for all tables, built on the first call. Erasing or adding one key leaves references to
// the other entries valid, which lets current_hash return a reference into it.
std::unordered_map<uint64_t, NameHash>& hashes() {
  static std::unordered_map<uint64_t, NameHash> all;
  return all;
}

// The handle sits above the low 16 bits and the attribute id within them: handle 5 and attribute 3
// give 5 * 65536 + 3 = 327683. The attribute must stay in 0..65535, or it would run into the bits
// of the handle and two tables could share a key.
uint64_t hash_key(DBHandle c, int attribute) {
  return (static_cast<uint64_t>(c) << 16) | static_cast<uint64_t>(attribute);
}

// Returns the hash for one names array, refilled first if the array is no longer the one it was
// made from. The reference is good until names_changed or names_added erases the entry.
NameHash& current_hash(DBHandle c, int attribute) {
  NameHash& h = hashes()[hash_key(c, attribute)];
  const Strings names(c, attribute);
  // An entry renamed in place can leave both the address and the count as they were, so this test
  // alone does not notice it. That is why code that renames has to call names_changed.
  if (h.block != names.at || h.count != names.n) {
    h.names.clear();
    h.names.reserve(static_cast<size_t>(names.n));
    for (int i = 0; i < names.n; ++i)
      if (names[i] != nullptr) h.names.emplace(names[i]);
    h.block = names.at;
    h.count = names.n;
  }
  return h;
}

}  // namespace

// Asks the hash instead of scanning the array. Unlike table_name_index, an empty string is looked
// up like any other name here; only null is answered at once, with false.
bool name_taken(DBHandle c, int names_attribute, const char* name) {
  return name != nullptr && current_hash(c, names_attribute).names.count(name) != 0;
}

// Carries the hash over an insertion by adding just the new names. Call it after the names are in
// the stored array, since the stored count is expected to include them. The names must not be
// null, because a std::string is built from each.
void names_added(DBHandle c, int names_attribute, int n, const char* const* names) {
  const auto at = hashes().find(hash_key(c, names_attribute));
  // Without a hash there is nothing to keep up to date; the next name_taken builds one from the
  // stored array.
  if (at == hashes().end()) return;
  NameHash& h = at->second;
  const Strings stored(c, names_attribute);
  // The hash can be extended only if it matched the array just before the insertion. With 10 names
  // hashed and 2 added the array must hold 12; if it holds 13, something else changed too, so the
  // hash is dropped and built afresh at the next name_taken.
  if (h.count + n != stored.n) {
    hashes().erase(at);
    return;
  }
  for (int i = 0; i < n; ++i) h.names.emplace(names[i]);
  // The insertion may have moved the array to another block. Recording the new address and count
  // keeps current_hash from taking the hash for an outdated one and refilling it.
  h.block = stored.at;
  h.count = stored.n;
}

// To be called after an entry is renamed in place. Erasing a key that is not there does nothing,
// so no test is needed.
void names_changed(DBHandle c, int names_attribute) {
  hashes().erase(hash_key(c, names_attribute));
}

// The map is static and does not follow the life of a table, so its two entries for this handle
// stay until they are erased.
void names_forget(DBHandle c) {
  names_changed(c, UI_row_names_Attr);
  names_changed(c, UI_column_names_Attr);
}

// Returns the row's index or -1. The three texts differ in their arguments: the first takes only
// the table's path, the other two the path and then the name.
int table_row_index(DBHandle c, const char* name, int must_exist) {
  return name_check(c, UI_row_names_Attr, name, must_exist, "Table: Row name is NULL for %s",
                    "Table: %s does not contain a row named %s",
                    "Table: %s already contains a row named %s");
}

int table_column_index(DBHandle c, const char* name, int must_exist) {
  return name_check(c, UI_column_names_Attr, name, must_exist,
                    "Table: Column name is NULL for %s",
                    "Table: %s does not contain a column named %s",
                    "Table: %s already contains a column named %s");
}

// ---- Shared helpers --------------------------------------------------------------------------

namespace {

// Copies the pointer itself into the caller's variable, not what it points to. The copy goes
// through memcpy because out arrives untyped from the argument list.
void put_word(void* out, const void* v) {
  if (out != nullptr) std::memcpy(out, &v, sizeof v);
}
// Writes a whole int, so the caller's variable must be an int for flags and 8-bit offsets as well.
void put_int(void* out, int v) {
  if (out != nullptr) std::memcpy(out, &v, sizeof v);
}
// The caller must supply room for four ints, in the order x, y, width, height. Naming the members
// one by one keeps that order independent of how Rect is laid out.
void put_rect(void* out, const Rect& r) {
  const int words[4] = {r.x, r.y, r.w, r.h};
  if (out != nullptr) std::memcpy(out, words, sizeof words);
}
// Text is handed out as a duplicate that is not released here, so it is the caller's to free and
// changing it does not touch the Table. A null text becomes an empty string, so a reader need not
// tell the two apart.
char* narrow_copy(const char* text) { return str_dup(text != nullptr ? text : ""); }
char16_t* wide_copy(const char16_t* text) { return wstr_dup(text != nullptr ? text : u""); }

// The text of a message id; null after the message.
const char16_t* message_text(DBHandle c, intptr_t id) {
  // Id 0 is not looked up at all and counts as not found, with the same message. Callers take null
  // as a refusal and leave the old text in place.
  const char16_t* text = id != 0 ? _ui_msg_text(static_cast<int>(id), 0) : nullptr;
  if (text == nullptr)
    _ui_msg_error(UI_MSG_APPLICATION, "Cannot find message id %08x found modifying component: %s",
                  static_cast<unsigned>(id), path(c));
  return text;
}

// A menu handle that is no longer a live key is forgotten.
DBHandle live_menu(DBHandle menu) {
  return menu != DB_HANDLE_ERROR && db_key_is_valid(menu) != 0 ? menu : DB_HANDLE_ERROR;
}

// Gives an empty string when there is no menu or it has no name, so the result can be copied or
// printed without a test.
const char* menu_name(DBHandle menu) {
  const char* name = menu != DB_HANDLE_ERROR ? _ui_krn_component_name(menu) : nullptr;
  return name != nullptr ? name : "";
}

// The result goes into a %s of an error message, so it must not be null; an empty string stands in
// when there is no device or no path.
const char* device_path(DBHandle c) {
  const DBHandle device = _ui_krn_get_device(c);
  const char* p = device != DB_HANDLE_ERROR ? _ui_msg_component_path(device) : nullptr;
  return p != nullptr ? p : "";
}

// Two values count as the default colour. The colour steps use this to leave out a redraw when one
// default replaces the other.
bool default_color(int color) { return color == -1 || color == 255; }

// An int array element replaced in place.
void put_element(DBHandle c, int attribute, int index, int value) {
  // The array is copied, changed and stored whole. An index outside the array or an unchanged
  // value stores nothing and reports nothing, so this cannot create or lengthen an array; a caller
  // that needs one fills it first, as put_column_menu does.
  std::vector<int> values = ints(c, attribute);
  if (index < 0 || index >= static_cast<int>(values.size()) || values[index] == value) return;
  values[static_cast<size_t>(index)] = value;
  put_ints(c, attribute, values);
}

// A text array element replaced: removed, then the new one inserted.
void replace_text(DBHandle c, int attribute, int index, const void* text) {
  // Removing and then inserting at the same index leaves the count and the indices of the other
  // entries as they were. In between the array is one entry short, so nothing may read it by
  // column index there. The address of the parameter is passed because the insert takes an array
  // of pointers, here of length one.
  _ui_attr_remove_array(c, attribute, 1, index);
  _ui_attr_insert_array(c, attribute, &text, 1, index);
}

}  // namespace

// ---- Cells ----------------------------------------------------------------------------------

int table_cell_inquire(DBHandle c, int row, int column, ui_arg_cursor* args) {
  static const char* const kName = "CellInquire";
  Cell* cell = table_cell(c, row, column);
  // A row and column without a cell are not an error: 0 is returned, the list is left unread and
  // the caller's variables are untouched.
  if (cell == nullptr) return 0;
  int status = 0;
  for (int id = _ui_krn_next_arg(kName, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kName, c, args, &status)) {
    // The list holds pairs of an id and a place for the answer. The place is taken before anything
    // is skipped, so that the cursor stands at the next id again.
    void* out = args->next_ptr();
    if (out == nullptr) continue;
    switch (id) {
      case UI_component_Attr:
        // A component that is no longer live reads as an empty name, but the handle stays in the
        // cell, whereas a dead popup menu is cleared from it below.
        put_word(out, narrow_copy(cell->component != DB_HANDLE_ERROR &&
                                          db_key_is_valid(cell->component) != 0
                                      ? _ui_krn_component_name(cell->component)
                                      : nullptr));
        break;
      case UI_popup_menu_Attr:
        // An inquiry can change the cell: the handle of a destroyed menu is replaced with
        // DB_HANDLE_ERROR here.
        cell->popup = live_menu(cell->popup);
        put_word(out, narrow_copy(menu_name(cell->popup)));
        break;
      case UI_label_Attr: put_word(out, wide_copy(cell->label)); break;
      case UI_help_text_Attr: put_word(out, wide_copy(cell->help)); break;
      case UI_link_Attr: put_word(out, narrow_copy(cell->link)); break;
      case UI_foreground_color_Attr: put_int(out, cell->foreground); break;
      case UI_background_color_Attr: put_int(out, cell->background); break;
      case UI_user_data_Attr: put_word(out, cell->user_data); break;
      case UI_left_offset_Attr: put_int(out, cell->left); break;
      case UI_top_offset_Attr: put_int(out, cell->top); break;
      case UI_right_offset_Attr: put_int(out, cell->right); break;
      case UI_bottom_offset_Attr: put_int(out, cell->bottom); break;
      case UI_sensitive_Attr: put_int(out, (cell->flags & kSensitiveBit) != 0); break;
      case UI_truncate_label_Attr: put_int(out, (cell->flags & kTruncateBit) != 0); break;
      case UI_attach_left_Attr: put_int(out, (cell->flags & kAttachLeftBit) != 0); break;
      case UI_attach_top_Attr: put_int(out, (cell->flags & kAttachTopBit) != 0); break;
      case UI_attach_right_Attr: put_int(out, (cell->flags & kAttachRightBit) != 0); break;
      case UI_attach_bottom_Attr: put_int(out, (cell->flags & kAttachBottomBit) != 0); break;
      case UI_valid_drag_site_Attr: put_int(out, (cell->flags & kDragSiteBit) != 0); break;
      case UI_inherit_popup_menu_Attr: put_int(out, (cell->flags & kInheritMenuBit) != 0); break;
      case UI_rectangle_Attr: {
        Rect r;
        // Cells are numbered row by row: with 5 columns, row 2 and column 3 is 2 * 5 + 3 = 13. The
        // selection functions below take the same number.
        table_element_rect(c, row * column_count(c) + column, false, &r);
        put_rect(out, r);
        break;
      }
      case UI_selected_Attr:
        put_int(out, table_is_selected(c, row * column_count(c) + column));
        break;
      default:
        // The first unknown id ends the inquiry. Answers already written stay written, and the
        // rest of the list is not read.
        _ui_msg_error(UI_MSG_APPLICATION, "Table CellInquire: Cannot inquire %s", name_of(c, id));
        return -1;
    }
  }
  return status;
}

namespace {

// Sets or clears a flag bit; whether it changed.
bool set_flag(Cell* cell, uint8_t bit, bool on) {
  // Comparing the whole byte shows whether the bit moved. From 0x05, setting 0x02 gives 0x07 and
  // true; setting it again gives false, and no redraw is asked for.
  const uint8_t flags = on ? (cell->flags | bit) : (cell->flags & ~bit);
  if (flags == cell->flags) return false;
  cell->flags = flags;
  return true;
}

uint8_t flag_of(int id) {
  switch (id) {
    case UI_sensitive_Attr: return kSensitiveBit;
    case UI_truncate_label_Attr: return kTruncateBit;
    case UI_attach_left_Attr: return kAttachLeftBit;
    case UI_attach_top_Attr: return kAttachTopBit;
    case UI_attach_right_Attr: return kAttachRightBit;
    case UI_attach_bottom_Attr: return kAttachBottomBit;
    case UI_valid_drag_site_Attr: return kDragSiteBit;
    case UI_inherit_popup_menu_Attr: return kInheritMenuBit;
    // With 0 as the bit, set_flag finds nothing to change, so an id without a flag has no effect.
    default: return 0;
  }
}

// The pointer leads into the cell itself and is good only as long as the cell stays where it is.
// cell_set_offset uses it without a test for null, so only the four offset ids may be mapped to
// that step.
uint8_t* offset_of(Cell* cell, int id) {
  switch (id) {
    case UI_left_offset_Attr: return &cell->left;
    case UI_top_offset_Attr: return &cell->top;
    case UI_right_offset_Attr: return &cell->right;
    case UI_bottom_offset_Attr: return &cell->bottom;
    default: return nullptr;
  }
}

// Puts a child in a cell (none for DB_HANDLE_ERROR); a child is in one
// cell at most.
void put_child(DBHandle c, int row, int column, DBHandle child) {
  Cell* cell = table_cell(c, row, column);
  // Putting a child where it already is does nothing, which avoids hiding and placing it again.
  if (cell == nullptr || cell->component == child) return;
  // The old child is hidden while the cell still names it. One that is dead or unmanaged needs no
  // hiding, and the validity test must come first because managed is asked about the handle.
  if (cell->component != DB_HANDLE_ERROR && db_key_is_valid(cell->component) != 0 &&
      managed(cell->component))
    table_hide_cell_component(cell->component, false);
  if (child != DB_HANDLE_ERROR) {
    // The cell that held the child until now gives it up before this one takes it; otherwise two
    // cells would claim the same child.
    Cell* before = table_find_child_cell(c, child, nullptr, nullptr);
    if (before != nullptr) before->component = DB_HANDLE_ERROR;
  }
  cell->component = child;
  // Placing comes last because it may move the cell store, after which the cell pointer could no
  // longer be used.
  if (child != DB_HANDLE_ERROR && managed(child)) table_place_cell_component(c, row, column, false);
}

using cell_modify_step = int (*)(DBHandle c, int row, int column, int id, Cell* cell,
                                 ui_arg_cursor* args, bool* redraw);

int cell_set_component(DBHandle c, int row, int column, int /*id*/, Cell* /*cell*/,
                       ui_arg_cursor* args, bool* /*redraw*/) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  DBHandle child = DB_HANDLE_ERROR;
  if (name != nullptr && *name != 0) {
    // The search covers the whole device, so it can find a component of that name with another
    // parent. Only a direct child of this Table is accepted. A null or empty name skips the search
    // and empties the cell.
    child = _ui_krn_find_in_device(_ui_krn_get_device(c), name);
    if (child == DB_HANDLE_ERROR || _ui_krn_get_parent(child) != c) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table CellModify: %s has no child named %s", path(c),
                    name);
      return -1;
    }
  }
  put_child(c, row, column, child);
  return 0;
}

int cell_set_popup_menu(DBHandle c, int /*row*/, int /*column*/, int /*id*/, Cell* cell,
                        ui_arg_cursor* args, bool* /*redraw*/) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  DBHandle menu = DB_HANDLE_ERROR;
  if (name != nullptr && *name != 0) {
    // A name that is not found returns before the cell is touched, so the old menu stays. A null
    // or empty name removes the menu.
    menu = _ui_krn_find_menu(c, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table CellModify: Dialog %s has no MenuPane named %s",
                    device_path(c), name);
      return -1;
    }
  }
  cell->popup = menu;
  return 0;
}

int cell_set_text(DBHandle c, int /*row*/, int /*column*/, int id, Cell* cell, ui_arg_cursor* args,
                   bool* redraw) {
  const bool label = id == UI_label_Attr || id == UI_label_msg_id_Attr;
  const char16_t* text = nullptr;
  // Four ids share this step: two pass the text itself and two pass a message id. A message id
  // that is not found leaves before the old text is released.
  if (id == UI_label_Attr || id == UI_help_text_Attr) {
    text = static_cast<const char16_t*>(args->next_ptr());
  } else if ((text = message_text(c, args->next_int())) == nullptr) {
    return -1;
  }
  char16_t** slot = label ? &cell->label : &cell->help;
  // The old string is released before the new one is copied. Text obtained from CellInquire can be
  // passed back, since it is a duplicate and not this string.
  release(*slot);
  *slot = copy_wide(text);
  // The label is part of the drawn cell, so it asks for a redraw. Help text is not, and the help
  // service is sent an event instead.
  if (label)
    *redraw = true;
  else
    _ui_help_event(c, 7);
  return 0;
}

int cell_set_link(DBHandle /*c*/, int /*row*/, int /*column*/, int /*id*/, Cell* cell,
                  ui_arg_cursor* args, bool* redraw) {
  const auto* link = static_cast<const char*>(args->next_ptr());
  // A redraw is needed if there was a link before or there is one afterwards, hence a test on each
  // side of the change. A cell that had none and gets none is left as drawn.
  if (cell->link != nullptr) *redraw = true;
  release(cell->link);
  cell->link = copy_narrow(link);
  if (cell->link != nullptr) *redraw = true;
  return 0;
}

int cell_set_colour(DBHandle /*c*/, int /*row*/, int /*column*/, int id, Cell* cell,
                              ui_arg_cursor* args, bool* redraw) {
  const int color = args->next_int();
  int32_t& slot = id == UI_foreground_color_Attr ? cell->foreground : cell->background;
  if (slot == color) return 0;
  const bool both_default = default_color(slot) && default_color(color);
  slot = color;
  // The new value is stored in any case, but a redraw is asked for only if it can show. Going from
  // -1 to 255 stays at the default, and a foreground colour is not seen in a cell without a label.
  if (!both_default && (id == UI_background_color_Attr || cell->label != nullptr)) *redraw = true;
  return 0;
}

int cell_set_offset(DBHandle /*c*/, int /*row*/, int /*column*/, int id, Cell* cell,
                         ui_arg_cursor* args, bool* redraw) {
  // An offset is kept in one byte, so only the low 8 bits of the argument count: 300 is stored as
  // 44.
  const auto value = static_cast<uint8_t>(args->next_int() & 0xFF);
  uint8_t* slot = offset_of(cell, id);
  if (*slot != value) {
    *slot = value;
    *redraw = true;
  }
  return 0;
}

int cell_set_drawn_flag(DBHandle /*c*/, int /*row*/, int /*column*/, int id, Cell* cell,
                       ui_arg_cursor* args, bool* redraw) {
  // For flags that affect how the cell looks. A redraw is asked for only if the bit really
  // changed.
  if (set_flag(cell, flag_of(id), args->next_int() != 0)) *redraw = true;
  return 0;
}

int cell_set_flag(DBHandle /*c*/, int /*row*/, int /*column*/, int id, Cell* cell,
                             ui_arg_cursor* args, bool* /*redraw*/) {
  // The drag site and the inherited menu do not alter the drawn cell, so whether the bit changed
  // is of no interest here.
  set_flag(cell, flag_of(id), args->next_int() != 0);
  return 0;
}

int cell_set_user_data(DBHandle /*c*/, int /*row*/, int /*column*/, int /*id*/, Cell* cell,
                       ui_arg_cursor* args, bool* /*redraw*/) {
  // The pointer is stored as it comes and neither copied nor released here, so what it points to
  // remains the caller's business.
  cell->user_data = args->next_ptr();
  return 0;
}

int cell_set_selected(DBHandle c, int row, int column, int /*id*/, Cell* /*cell*/,
                      ui_arg_cursor* args, bool* redraw) {
  const bool on = args->next_int() != 0;
  // A negative result is a refusal, 1 means the list of selected cells changed, and 0 that the
  // cell already was as asked.
  const int changed = table_sel_list_toggle(c, row * column_count(c) + column, on,
                                            UI_selection_policy_Attr, UI_selected_items_Attr);
  if (changed < 0) {
    return -1;
  }
  bool mixed_cleared = false;
  // An accepted selection ends the mixed state even if the list did not change, and this alone is
  // reason enough to redraw.
  if (get(c, UI_mixed_value_Attr) != 0) {
    put(c, UI_mixed_value_Attr, 0);
    mixed_cleared = true;
  }
  // The names are derived from the list of cell indices, so they are renewed only after the toggle
  // has changed it.
  if (changed == 1) table_sel_cells_to_names(c);
  if (changed == 1 || mixed_cleared) *redraw = true;
  return 0;
}

// Stands in for ids that have no step. It leaves the argument unread, which does no harm because
// its -1 ends the loop.
int cell_refuse(DBHandle c, int /*row*/, int /*column*/, int id, Cell* /*cell*/,
                   ui_arg_cursor* /*args*/, bool* /*redraw*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "Table CellModify: Cannot modify %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_TABLE_CELL_MODIFY(X) \
  X(UI_component_Attr, cell_set_component) \
  X(UI_popup_menu_Attr, cell_set_popup_menu) \
  X(UI_label_Attr, cell_set_text) \
  X(UI_label_msg_id_Attr, cell_set_text) \
  X(UI_help_text_Attr, cell_set_text) \
  X(UI_help_text_msg_id_Attr, cell_set_text) \
  X(UI_link_Attr, cell_set_link) \
  X(UI_foreground_color_Attr, cell_set_colour) \
  X(UI_background_color_Attr, cell_set_colour) \
  X(UI_left_offset_Attr, cell_set_offset) \
  X(UI_top_offset_Attr, cell_set_offset) \
  X(UI_right_offset_Attr, cell_set_offset) \
  X(UI_bottom_offset_Attr, cell_set_offset) \
  X(UI_sensitive_Attr, cell_set_drawn_flag) \
  X(UI_truncate_label_Attr, cell_set_drawn_flag) \
  X(UI_attach_left_Attr, cell_set_drawn_flag) \
  X(UI_attach_top_Attr, cell_set_drawn_flag) \
  X(UI_attach_right_Attr, cell_set_drawn_flag) \
  X(UI_attach_bottom_Attr, cell_set_drawn_flag) \
  X(UI_valid_drag_site_Attr, cell_set_flag) \
  X(UI_inherit_popup_menu_Attr, cell_set_flag) \
  X(UI_user_data_Attr, cell_set_user_data) \
  X(UI_selected_Attr, cell_set_selected)
// clang-format on
UI_ATTR_STEPS_DEFINE(kCellModifySteps, cell_modify_step, UI_TABLE_CELL_MODIFY);

}  // namespace

int table_cell_modify(DBHandle c, int row, int column, ui_arg_cursor* args) {
  static const char* const kName = "CellModify";
  if (table_cell(c, row, column) == nullptr) return 0;
  int status = 0;
  bool redraw = false;
  // Stops at the first failure, and what was changed before it stays changed. Each step has to
  // read exactly one argument, even if it changes nothing, or the next value would be taken for an
  // id.
  for (int id = _ui_krn_next_arg(kName, c, args, &status); id != 0 && status == 0;
       id = _ui_krn_next_arg(kName, c, args, &status)) {
    // Each change may have moved the store (a child placed): look again.
    Cell* cell = table_cell(c, row, column);
    const cell_modify_step step = _ui_attr_step_of(kCellModifySteps, id);
    if ((step != nullptr ? step : cell_refuse)(c, row, column, id, cell, args, &redraw) == -1) status = -1;
  }
  // Drawn once, after all changes, and also after a failure, since earlier steps may already have
  // altered the cell.
  if (redraw) table_redraw_cell(c, row, column);
  return status;
}

// ---- Columns --------------------------------------------------------------------------------

int table_column_inquire(DBHandle c, int column, ui_arg_cursor* args) {
  static const char* const kName = "ColumnInquire";
  int status = 0;
  // Column arrays are optional, so a missing or short one yields the default for its attribute,
  // such as 1 for visible and -1 for a colour. Only the upper end is tested, so column must not be
  // negative.
  const auto int_at = [&](int attribute, int fallback) {
    const Ints a(c, attribute);
    return column < a.n ? a[column] : fallback;
  };
  const auto menu_at = [&](int attribute) {
    std::vector<int> menus = ints(c, attribute);
    if (column >= static_cast<int>(menus.size())) return DB_HANDLE_ERROR;
    const auto menu = static_cast<DBHandle>(menus[static_cast<size_t>(column)]);
    // A dead menu handle is overwritten in the stored array as well, so an inquiry may write to
    // the Table. An empty slot already equals what live_menu returns and is not written again.
    if (live_menu(menu) != menu) put_element(c, attribute, column, static_cast<int>(DB_HANDLE_ERROR));
    return live_menu(menu);
  };
  for (int id = _ui_krn_next_arg(kName, c, args, &status); id != 0;
       id = _ui_krn_next_arg(kName, c, args, &status)) {
    void* out = args->next_ptr();
    if (out == nullptr) continue;
    switch (id) {
      case UI_label_Attr: {
        const Wides labels(c, UI_column_labels_Attr);
        put_word(out, wide_copy(column < labels.n ? labels[column] : nullptr));
        break;
      }
      case UI_help_text_Attr: {
        const Wides helps(c, kColumnHelpText);
        put_word(out, wide_copy(column < helps.n ? helps[column] : nullptr));
        break;
      }
      case UI_visible_Attr: put_int(out, int_at(UI_column_visibilities_Attr, 1)); break;
      case UI_width_Attr: put_int(out, int_at(UI_column_widths_Attr, 0)); break;
      case UI_resizeable_Attr: put_int(out, int_at(UI_column_resizables_Attr, 1)); break;
      case UI_foreground_color_Attr:
        put_int(out, int_at(UI_column_foreground_colors_Attr, -1));
        break;
      case UI_background_color_Attr:
        put_int(out, int_at(UI_column_background_colors_Attr, -1));
        break;
      case UI_resizing_Attr: put_int(out, int_at(UI_column_resizings_Attr, 0)); break;
      case UI_popup_menu_Attr:
        put_word(out, narrow_copy(menu_name(menu_at(kColumnPopupMenus))));
        break;
      case UI_child_menu_Attr:
        put_word(out, narrow_copy(menu_name(menu_at(kColumnChildMenus))));
        break;
      case UI_sort_arrow_Attr: put_int(out, int_at(kColumnSortArrows, 0)); break;
      case UI_name_Attr: {
        const Strings names(c, UI_column_names_Attr);
        put_word(out, narrow_copy(column < names.n ? names[column] : nullptr));
        break;
      }
      case UI_rectangle_Attr: {
        Rect r;
        // Adding kColumnBit marks the number as a column; a plain number here would mean a cell,
        // as in table_cell_inquire.
        table_element_rect(c, kColumnBit + column, false, &r);
        put_rect(out, r);
        break;
      }
      case UI_selected_Attr: put_int(out, table_column_selected(c, column) ? 1 : 0); break;
      case UI_index_Attr: put_int(out, column); break;
      default:
        _ui_msg_error(UI_MSG_APPLICATION, "Table ColumnInquire: Cannot inquire %s",
                      name_of(c, id));
        return -1;
    }
  }
  return status;
}

namespace {

// A column menu stored in its array; the array made only for a real menu.
void put_column_menu(DBHandle c, int attribute, int column, DBHandle menu) {
  // Clearing a menu needs no array. For a real menu in a 4-column table, four empty slots are made
  // first, because put_element can only replace an entry that exists.
  if (_ui_attr_count(c, attribute) <= 0) {
    if (menu == DB_HANDLE_ERROR) return;
    put_filled(c, attribute, column_count(c), static_cast<int>(DB_HANDLE_ERROR));
  }
  put_element(c, attribute, column, static_cast<int>(menu));
}

// A width in characters: -32768 or 0..512, else the message.
bool width_ok(DBHandle c, int width, const char* who) {
  // The one negative value allowed is kSizedByContents; -1, for instance, is refused.
  if (width < 0 && width != kSizedByContents) {
    _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s must be >= 0, modifying Table: %s", who,
                  name_of(c, UI_width_Attr), path(c));
    return false;
  }
  if (width > kMaxWidth) {
    _ui_msg_error(UI_MSG_APPLICATION, "Table %s: %s must be <= %d, modifying Table: %s", who,
                  name_of(c, UI_width_Attr), kMaxWidth, path(c));
    return false;
  }
  return true;
}

// The column widths recomputed and the table laid out after a width or a
// weight changed.
void relayout_widths(DBHandle c, int column, bool forget_width) {
  if (_ui_attr_count(c, kInitColumnWidths) > 0) {
    // The remembered width has to be dropped before the widths are recomputed, or the old value
    // would still be there for table_column_widths to find. A changed weight keeps it.
    if (forget_width) put_element(c, kInitColumnWidths, column, -1);
    table_column_widths(c, false);
  }
  // The order matters: stretching settles the widths, the layout works from them, and the update
  // then shows the result. An unmanaged Table skips all three.
  if (managed(c)) {
    table_stretch_columns(c);
    table_layout(c);
    table_update(c, kUpdateLayout);
  }
}

// What a column's changes leave to redraw: all of the Table, or its
// column headers.
struct column_redraw {
  bool full = false;
  bool headers = false;
};

using column_modify_step = int (*)(DBHandle c, int column, int id, ui_arg_cursor* args,
                                   column_redraw* redraw);

int column_set_title(DBHandle c, int column, int id, ui_arg_cursor* args,
                     column_redraw* /*redraw*/) {
  const char16_t* text = nullptr;
  if (id == UI_label_Attr) {
    text = static_cast<const char16_t*>(args->next_ptr());
  } else if ((text = message_text(c, args->next_int())) == nullptr) {
    return -1;
  }
  // A null label is stored as an empty string, so the array keeps an entry for the column.
  // table_post_modify follows once the new text is in place.
  replace_text(c, UI_column_labels_Attr, column, text != nullptr ? text : u"");
  table_post_modify(c, UI_column_labels_Attr);
  return 0;
}

int column_set_help_text(DBHandle c, int column, int id, ui_arg_cursor* args,
                         column_redraw* /*redraw*/) {
  const char16_t* text = nullptr;
  if (id == UI_help_text_Attr) {
    text = static_cast<const char16_t*>(args->next_ptr());
  } else if ((text = message_text(c, args->next_int())) == nullptr) {
    return -1;
  }
  if (text == nullptr) text = u"";
  if (_ui_attr_count(c, kColumnHelpText) <= 0) {
    // Setting empty help text when no column has any would change nothing, so the array is not
    // made for it.
    if (*text == 0) return 0;
    put_empty_texts(c, kColumnHelpText, column_count(c), true);
  }
  replace_text(c, kColumnHelpText, column, text);
  return 0;
}

int column_set_visible(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                       column_redraw* /*redraw*/) {
  // Reduced to 0 or 1 before the comparison, so that passing 5 for a visible column is seen as no
  // change and does not set off table_post_modify.
  const int value = args->next_int() != 0 ? 1 : 0;
  const Ints shown(c, UI_column_visibilities_Attr);
  if (column < shown.n && shown[column] != value) {
    put_element(c, UI_column_visibilities_Attr, column, value);
    table_post_modify(c, UI_column_visibilities_Attr);
  }
  return 0;
}

int column_set_colour(DBHandle c, int column, int id, ui_arg_cursor* args,
                                column_redraw* redraw) {
  const int attribute = id == UI_foreground_color_Attr ? UI_column_foreground_colors_Attr
                                                       : UI_column_background_colors_Attr;
  const int color = args->next_int();
  const Ints colors(c, attribute);
  if (column >= colors.n || colors[column] == color) return 0;
  // Must come before put_element, because colors looks at the stored array and the old value is
  // needed here. A change between the two default values is stored without a redraw.
  if (!(default_color(colors[column]) && default_color(color))) redraw->full = true;
  put_element(c, attribute, column, color);
  return 0;
}

int column_set_width(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                     column_redraw* /*redraw*/) {
  const int width = args->next_int();
  // A refused width leaves before anything is stored, so both the array and the layout remain as
  // they were.
  if (!width_ok(c, width, "ColumnModify")) {
    return -1;
  }
  put_element(c, UI_column_widths_Attr, column, width);
  relayout_widths(c, column, true);
  return 0;
}

int column_set_resizing(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                        column_redraw* /*redraw*/) {
  put_element(c, UI_column_resizings_Attr, column, args->next_int());
  // The weight changes how space is shared out, but the column's initial width still holds, hence
  // false.
  relayout_widths(c, column, false);
  return 0;
}

int column_set_resizeable(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                          column_redraw* /*redraw*/) {
  put_element(c, UI_column_resizables_Attr, column, args->next_int() != 0 ? 1 : 0);
  return 0;
}

int column_set_menu(DBHandle c, int column, int id, ui_arg_cursor* args,
                          column_redraw* /*redraw*/) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  DBHandle menu = DB_HANDLE_ERROR;
  if (name != nullptr && *name != 0) {
    menu = _ui_krn_find_menu(c, name);
    if (menu == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_APPLICATION, "Table ColumnModify: Dialog %s has no MenuPane named %s",
                    device_path(c), name);
      return -1;
    }
  }
  // Reached only with a menu that was found or with none at all; a name that is not found has
  // returned above and the old menu stays.
  put_column_menu(c, id == UI_popup_menu_Attr ? kColumnPopupMenus : kColumnChildMenus, column,
                  menu);
  return 0;
}

int column_set_sort_arrow(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                          column_redraw* redraw) {
  const int value = args->next_int();
  if (const int refused = _ui_krn_validate_int_attr(UI_sort_arrow_Attr, value); refused != 0) {
    return -1;
  }
  const Ints arrows(c, kColumnSortArrows);
  // Without an array each column counts as 0. Setting 0 then returns just below and makes no
  // array, while any other accepted value first fills one with zeros.
  const int old = column < arrows.n ? arrows[column] : 0;
  if (old == value) return 0;
  if (arrows.n == 0) put_filled(c, kColumnSortArrows, column_count(c), 0);
  put_element(c, kColumnSortArrows, column, value);
  // The arrow shows only in the header, so the cells need no redraw.
  redraw->headers = true;
  return 0;
}

int column_set_name(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                    column_redraw* /*redraw*/) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr || *name == 0) {
    // A missing name is reported but not counted as a failure: 0 lets the loop go on to the
    // remaining attributes.
    _ui_msg_error(UI_MSG_APPLICATION, "Table ColumnModify: Column name is NULL for Table: %s",
                  path(c));
    return 0;
  }
  const Strings names(c, UI_column_names_Attr);
  // This must precede the check below, which would find the column's own name and report it as
  // already taken.
  if (column < names.n && names[column] != nullptr && std::strcmp(names[column], name) == 0)
    return 0;
  // With must_exist 0 the message comes from table_column_index. As above, the refusal returns 0
  // and the old name stays.
  if (table_column_index(c, name, 0) >= 0) return 0;
  replace_text(c, UI_column_names_Attr, column, name);
  // The count is the same after a rename and the block may be too, so the hash could not tell that
  // it is outdated. Without this, name_taken might still report the old name and miss the new one.
  names_changed(c, UI_column_names_Attr);
  return 0;
}

int column_set_selected(DBHandle c, int column, int /*id*/, ui_arg_cursor* args,
                        column_redraw* redraw) {
  const int changed = table_sel_list_toggle(
      c, column, args->next_int() != 0, UI_column_selection_policy_Attr, UI_selected_columns_Attr);
  if (changed < 0) {
    return -1;
  }
  // The column names follow the list of indices and are renewed after it changed. The whole Table
  // is redrawn, as the selection runs through every row.
  if (changed == 1) {
    table_sel_columns_to_names(c);
    redraw->full = true;
  }
  return 0;
}

int column_refuse(DBHandle c, int /*column*/, int id, ui_arg_cursor* /*args*/,
                     column_redraw* /*redraw*/) {
  _ui_msg_error(UI_MSG_APPLICATION, "Table ColumnModify: Cannot modify %s", name_of(c, id));
  return -1;
}

// clang-format off
#define UI_TABLE_COLUMN_MODIFY(X) \
  X(UI_label_Attr, column_set_title) \
  X(UI_label_msg_id_Attr, column_set_title) \
  X(UI_help_text_Attr, column_set_help_text) \
  X(UI_help_text_msg_id_Attr, column_set_help_text) \
  X(UI_visible_Attr, column_set_visible) \
  X(UI_foreground_color_Attr, column_set_colour) \
  X(UI_background_color_Attr, column_set_colour) \
  X(UI_width_Attr, column_set_width) \
  X(UI_resizing_Attr, column_set_resizing) \
  X(UI_resizeable_Attr, column_set_resizeable) \
  X(UI_popup_menu_Attr, column_set_menu) \
  X(UI_child_menu_Attr, column_set_menu) \
  X(UI_sort_arrow_Attr, column_set_sort_arrow) \
  X(UI_name_Attr, column_set_name) \
  X(UI_selected_Attr, column_set_selected)
// clang-format on
UI_ATTR_STEPS_DEFINE(kColumnModifySteps, column_modify_step, UI_TABLE_COLUMN_MODIFY);

}  // namespace

int table_column_modify(DBHandle c, int column, ui_arg_cursor* args) {
  static const char* const kName = "ColumnModify";
  int status = 0;
  column_redraw redraw;
  // As with cells, the first failure ends the loop, earlier changes stay, and each step that goes
  // on must have read its one argument.
  for (int id = _ui_krn_next_arg(kName, c, args, &status); id != 0 && status == 0;
       id = _ui_krn_next_arg(kName, c, args, &status)) {
    const column_modify_step step = _ui_attr_step_of(kColumnModifySteps, id);
    if ((step != nullptr ? step : column_refuse)(c, column, id, args, &redraw) == -1) status = -1;
  }
  // A full redraw covers the headers, so it wins if both were asked for. The width steps do not
  // use these marks; they have laid the table out themselves.
  if ((redraw.full || redraw.headers) && managed(c))
    table_update(c, redraw.full ? kUpdateAll : kUpdateColumnHeaders);
  return status;
}

// ---- The resource check ------------------------------------------------------------------------

int table_check_resource(DBHandle c, DBHandle /*source*/) {
  const auto check = [&](int master, std::initializer_list<int> arrays) {
    // A missing names array can report a count below zero; it is taken as 0, so that any filled
    // array beside it is reported.
    const int n = std::max(_ui_attr_count(c, master), 0);
    for (int attribute : arrays) {
      const int have = _ui_attr_count(c, attribute);
      // An array that is absent or empty is allowed. With 3 row names, 2 row labels bring the
      // message, while 0 or 3 labels pass.
      if (have > 0 && have != n)
        _ui_msg_error(UI_MSG_USER, "Number of: %s, does not match number of: %s, for Table resource: %s",
                      name_of(c, attribute), name_of(c, master), path(c));
    }
  };
  check(UI_row_names_Attr, {UI_row_labels_Attr, UI_row_visibilities_Attr,
                            UI_row_foreground_colors_Attr, UI_row_background_colors_Attr});
  check(UI_column_names_Attr,
        {UI_column_labels_Attr, UI_column_visibilities_Attr, UI_column_foreground_colors_Attr,
         UI_column_background_colors_Attr, UI_column_widths_Attr, UI_column_resizings_Attr,
         UI_column_resizables_Attr});
  const auto* help = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_help_text_Attr));
  // Help text that came with the resource also becomes the default help text; an empty one leaves
  // the default alone.
  if (help != nullptr && *help != 0)
    _ui_attr_modify_int(c, UI_default_help_text_Attr, help);
  // The scaled spacing replaces the stored one, so a second run on the same Table would scale it
  // again.
  put(c, kHorzSpacing, _ui_scale_table(get(c, kHorzSpacing)));
  put(c, kVertSpacing, _ui_scale_table(get(c, kVertSpacing)));
  // Wrong lengths are only reported; the result is 0 even then, and the arrays are left as they
  // are.
  return 0;
}

}  // namespace tbl
