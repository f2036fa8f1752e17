// The data part of action lines: the registry of class trail actions
// (attributes recorded for a class and action without code of its own),
// reading and writing values and attributes, and the writers and readers
// of the recurring data forms that component classes put in their methods.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "trail_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/menus.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/playback_upcalls.h"
#include "uiresources/trailcoord.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

constexpr int kTdLevel4 = UI_MSG_INTERNAL;
constexpr int kTdLevel9 = UI_MSG_USER | UI_MSG_SEVERE;
// Registration refuses a count outside 1 to this limit, so a stored row holds between one and ten
// attributes and a lookup count of 0 is free to mean "not registered".
constexpr int kTdMaxClassAttrs = 10;

// Actions of the data forms.
constexpr int kTdUpdate = UI_Update_Action, kTdPopup = UI_Popup_Action,
              kTdExpand = UI_Expand_Action, kTdOpen = UI_Open_Action, kTdClose = UI_Close_Action;

// Attributes whose failure to be set leaves the line good unless strict.
constexpr int kTdLenient[] = {UI_integer_Attr,
                              UI_tree_cell_input_Attr,
                              UI_sash_position_Attr,
                              UI_selected_column_names_Attr,
                              UI_selected_row_names_Attr,
                              UI_link_Attr};

// One registry row. The order of attributes is the order of the values on the trail line: the
// writer and the reader both walk the list from the front, so reordering a registered list makes
// lines recorded before unreadable.
struct td_class_action {
  int class_id;
  int action;
  std::vector<int> attributes;
};

struct td_state {
  std::vector<td_class_action> actions;  // sorted by class id, then action
  // -1 means not looked up yet. The first read of a class action turns it into 0 or 1 and the
  // answer then stands until trl_data_reset; what counts is whether the lookup of UI_TRAIL_STRICT
  // gives a non-null result, not its text.
  int strict = -1;
};

// The state is a local static and so is built at the first call. Code that registers actions from
// a static initializer elsewhere finds a constructed list, whatever the order in which the
// translation units start.
td_state& td() {
  static td_state state;
  return state;
}

// The error handle is sorted out before the database is asked, so callers may pass on the result
// of a lookup without testing it first.
bool td_valid(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }
// Tells whether the key holds a value for the attribute, which is not the same as a value other
// than zero. An invalid key answers false, so the many callers that pick a default with it need no
// check of their own.
bool td_has(DBHandle key, int id) { return td_valid(key) && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

// An item's name that a class keeps only as the item's index (the generic
// methods answer the name from it): asked of the class when the key holds
// no value.
bool td_class_item_name(DBHandle key, int id, std::string* out) {
  // These three ids are the ones that a class may keep as an index; for another attribute the
  // caller goes on with its ordinary retrieval.
  if (id != UI_last_entered_item_Attr && id != UI_drag_item_Attr && id != UI_drop_item_Attr) return false;
  // A value stored in the key wins: the answer is false then, and the caller reads the stored name
  // itself.
  if (!td_valid(key) || db_value_by_name(key, id) != DB_HANDLE_ERROR) return false;
  ui_instance_methods* methods = _ui_krn_get_methods(key);
  if (methods == nullptr || methods->inquire == nullptr) return false;
  char* text = nullptr;
  if (methods->inquire(key, id, &text, nullptr) != 0) return false;
  *out = text != nullptr ? text : "";
  // The text that the inquire method handed over is released once it is copied into out. A null
  // text has become an empty name and still counts as an answer, so the caller writes an empty
  // value instead of reporting a failure.
  freemem(text);
  return true;
}

// Binary search over the pair (class id, action), which works only while the list stays sorted by
// that pair. A miss gives the list's end, and the iterator holds only until the next registration
// or reset.
std::vector<td_class_action>::iterator td_find(int class_id, int action) {
  std::vector<td_class_action>& list = td().actions;
  auto at = std::lower_bound(list.begin(), list.end(), std::make_pair(class_id, action),
                             [](const td_class_action& e, const std::pair<int, int>& key) {
                               return std::make_pair(e.class_id, e.action) < key;
                             });
  // lower_bound gives the first row not below the key, which need not be the row itself: with rows
  // (3,5), (3,9) and (7,1), a search for (3,7) lands on (3,9), and this test turns that into a
  // miss.
  if (at != list.end() && at->class_id == class_id && at->action == action) return at;
  return list.end();
}

// Gives the value kind of an attribute, or -1 for an id out of range or without a known type. As
// -1 has its bits set throughout, a test of the array bit would take it for an array, so compare
// the result with zero before looking at its bits.
int td_kind(int attribute) {
  int code = 0;
  if (attribute < 1 || attribute > UI_ATTR_MAX_ID || _ui_krn_attr_data_type(attribute, &code) != 0) return -1;
  return code;
}

// The array bit is masked off first, so an array of texts counts as a text kind too. Code that
// treats the two differently has to test UI_KIND_ARRAY before it calls this, as
// _ui_trail_free_value does.
bool td_text_kind(int kind) { return (kind & ~UI_KIND_ARRAY) == UI_KIND_ASCII || (kind & ~UI_KIND_ARRAY) == UI_KIND_WCHAR; }

// Storage for one value of any kind.
struct td_value {
  // Decides which of the members below is in use, and also how the destructor releases pointer. It
  // must be set before out() is called; td_read sees to that.
  int kind = 0;
  int count = 0;
  int integer = 0;
  double real = 0;
  // Owned by this object and released by the destructor. The struct has no copy handling of its
  // own: a copy would hold the same pointer and release it a second time, so values are passed by
  // address and stay where they were declared.
  void* pointer = nullptr;  // text or array
  // Picks the member that the value reader fills. The array bit is tested first, so UI_KIND_ARRAY
  // | UI_KIND_FLOAT gives the address of pointer, while plain UI_KIND_FLOAT gives the address of
  // real and the remaining kinds share integer.
  void* out() {
    if ((kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind)) return &pointer;
    return kind == UI_KIND_FLOAT ? static_cast<void*>(&real) : static_cast<void*>(&integer);
  }
  // The data word of the attribute layer: integers and texts by value,
  // reals by address, arrays as their first element.
  const void* data() const {
    if ((kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind)) return pointer;
    // The result points into this object, so a real handed to td_set or trl_show this way is good
    // only while the td_value lives.
    if (kind == UI_KIND_FLOAT) return &real;
    // The integer itself travels in the pointer: 5 becomes the address value 5. The step through
    // intptr_t widens it with its sign, so -1 arrives as -1 also where pointers are wider than
    // int.
    return reinterpret_cast<const void*>(static_cast<intptr_t>(integer));
  }
  // Releases the text or array on each way out of a reader, which is why the readers can return
  // early without cleaning up. Nothing happens while pointer is still null, as after a failed read
  // or for a number.
  ~td_value() { _ui_trail_free_value(kind, pointer, count); }
};

// Sets an attribute through the class's modify method when it has one.
int td_set(DBHandle component, int attribute, const void* data, int count) {
  // The class's own modify method goes first, so that whatever the class does on a change also
  // happens when a trail is played. The attribute layer is used directly for a component without
  // such a method.
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods != nullptr && methods->modify != nullptr) return methods->modify(component, attribute, data, count);
  return _ui_attr_modify(component, attribute, data, count);
}

int td_set_int(DBHandle component, int attribute, int value) {
  return td_set(component, attribute, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 1);
}

// Reads one value and records what the destructor needs to release it. Arrays return their number
// of elements, where 0 is a good empty array, and single values return 1; callers therefore test
// for a negative result and not for zero. count never goes below 0, even after a failure.
int td_read(const WCHAR** cursor, int kind, td_value* value) {
  value->kind = kind;
  const int read = _ui_trail_read_value_from(cursor, kind, value->out());
  value->count = read > 0 ? read : 0;
  return read;
}

// A position or size from units; the caller's attribute holds 16 bits.
bool td_to_pixels(double units, int x, int* out) {
  // std::round takes halves away from zero, so 12.5 becomes 13 and -12.5 becomes -13.
  const double pixels = std::round(ui_playback_upcalls_current().units_to_pixels(units, x));
  // Written as a negated range test so that a NaN is refused as well, since each comparison with
  // it is false. After rounding, 32767.4 still fits and 32767.5 does not. On refusal out keeps the
  // caller's preset.
  if (!(pixels >= -32768.0 && pixels <= 32767.0)) {
    _ui_msg_error(kTdLevel4, "%s: value %.1f does not fit a window position or size", "_ui_trail_read_window_position",
                  pixels);
    return false;
  }
  *out = static_cast<int>(pixels);
  return true;
}

// -32768 stands for "no position" throughout the window code. Values far to the negative side are
// folded into it: -16384 stays as it is, -16385 becomes -32768, which _ui_trl_get_resize then
// leaves unset.
int td_position(int pixels) { return pixels == -32768 || pixels < -16384 ? -32768 : pixels; }

// Sets the attribute only where the component has it and its value differs, so a window already in
// the wanted state is not modified again. A component without the attribute is passed over without
// a message, and a refused change is not reported to the caller.
void td_maximize(DBHandle component, int on) {
  if (td_has(component, UI_maximized_Attr) &&
      _ui_attr_retrieve_int(component, UI_maximized_Attr) != on) {
    td_set_int(component, UI_maximized_Attr, on);
  }
}

}  // namespace

// Drops the registered class actions as well as the remembered strictness. Pointers obtained from
// _ui_trail_find_class_action are dead after this, and classes have to register again.
void trl_data_reset() { td() = td_state{}; }

int trl_class_write(DBHandle component, int action) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(kTdLevel4, "%s - failed to get instance methods from component: %s", "_ui_krn_write_trail_data",
                  _ui_msg_component_path(component));
    return -1;
  }
  // A class without a writer gives -1 with no message. There is no step to the registry here,
  // unlike in trl_class_read; registered attributes are written by _ui_trail_write_class_action.
  if (methods->write_trail_data == nullptr) return -1;
  // The method table keeps the pointer under another type. It has to be called through the type it
  // was really defined with, so it is cast back to ui_trail_writer first; a writer stored with a
  // different signature would make this call undefined.
  return reinterpret_cast<ui_trail_writer>(reinterpret_cast<void (*)()>(methods->write_trail_data))(component, action);
}

int trl_class_read(DBHandle component, int action, const WCHAR** cursor) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(kTdLevel4, "%s - failed to get instance methods from component: %s", "_ui_krn_read_trail_data",
                  _ui_msg_component_path(component));
    return -1;
  }
  if (methods->read_trail_data != nullptr) {
    return reinterpret_cast<ui_trail_reader>(reinterpret_cast<void (*)()>(methods->read_trail_data))(component, action, cursor);
  }
  // Without a reader of its own a class reads its registered attributes.
  if (*cursor == nullptr || **cursor == 0) return 0;
  return _ui_trail_read_class_action(component, action, cursor);
}

// ---- Registry ---------------------------------------------------------------

int _ui_trail_register_class_action(int class_id, int action, int count, const int* attributes) {
  static const char* const fn = "_ui_trail_register_class_action";
  // The limits are checked before the array is touched. The attribute ids themselves are not
  // checked here; an unknown one shows up later, when td_kind gives -1 for it in a read or a
  // write.
  if (attributes == nullptr || count < 1 || count > kTdMaxClassAttrs) {
    _ui_msg_error(kTdLevel4, "%s: invalid number of attributes", fn);
    return -1;
  }
  // The first registration of a class and action stays in force. A second one fails, even with the
  // same attributes, and leaves the list as it was.
  if (td_find(class_id, action) != td().actions.end()) {
    _ui_msg_error(kTdLevel4, "%s: class and action already registered", fn);
    return -1;
  }
  std::vector<td_class_action>& list = td().actions;
  td_class_action entry{class_id, action, std::vector<int>(attributes, attributes + count)};
  // Inserting at this place keeps the list sorted, which td_find depends on, so both must compare
  // the same pair. With rows (2,4) and (5,1), a new (2,9) goes between them. Since duplicates were
  // refused above, there is no equal row to pass.
  auto at = std::upper_bound(list.begin(), list.end(), entry, [](const td_class_action& a, const td_class_action& b) {
    return std::make_pair(a.class_id, a.action) < std::make_pair(b.class_id, b.action);
  });
  list.insert(at, std::move(entry));
  return 0;
}

int _ui_trail_register_class_attr(int class_id, int action, int attribute) {
  // The address of the parameter is enough, because the registry copies the list into a vector of
  // its own.
  return _ui_trail_register_class_action(class_id, action, 1, &attribute);
}

// Returns the number of attributes, and 0 when the pair is not registered. On a miss the caller's
// pointer is left as it was. On a hit it points into the registry, so the caller neither frees it
// nor keeps it for long.
int _ui_trail_find_class_action(int class_id, int action, const int** attributes) {
  auto at = td_find(class_id, action);
  if (at == td().actions.end()) return 0;
  if (attributes != nullptr) *attributes = at->attributes.data();
  return static_cast<int>(at->attributes.size());
}

int _ui_trail_write_class_action(DBHandle component, int action) {
  const int* attributes = nullptr;
  const int count = _ui_trail_find_class_action(_ui_krn_get_class_id(component), action, &attributes);
  if (count == 0) return 0;
  // Copied: a written value may register more.
  const std::vector<int> list(attributes, attributes + count);
  // The last value ends the line and the ones before it leave it open: three attributes are
  // written with CONTINUE, CONTINUE and END_LINE, a single one with END_LINE alone. A value that
  // fails does not stop those after it, and the 1 returned below means that the action is
  // registered.
  for (int i = 0; i < count; ++i) {
    _ui_trail_write_attr(component, list[static_cast<size_t>(i)], i == 0, i + 1 == count ? UI_TRAIL_END_LINE : UI_TRAIL_CONTINUE);
  }
  return 1;
}

int _ui_trail_read_class_action(DBHandle component, int action, const WCHAR** cursor) {
  td_state& s = td();
  if (s.strict == -1) s.strict = _ui_getenv_hidden("UI_TRAIL_STRICT") != nullptr ? 1 : 0;
  const int* attributes = nullptr;
  const int count = _ui_trail_find_class_action(_ui_krn_get_class_id(component), action, &attributes);
  // For an unregistered action count is 0 and the pointer still null, which makes an empty list.
  // The loop then does nothing and the result is 0.
  const std::vector<int> list(attributes, attributes + count);
  int result = 0;
  for (int attribute : list) {
    td_value value;
    value.kind = td_kind(attribute);
    if (value.kind < 0) return -1;
    // A value that cannot be read ends the work at once, since the place of the values after it is
    // no longer known. Attributes already set keep their new values.
    if (td_read(cursor, value.kind, &value) < 0) return -1;
    // A refused value does not end the loop: the remaining values still have to be read so that
    // the cursor passes them, and they are set too. The failure is kept in result and returned at
    // the end.
    if (td_set(component, attribute, value.data(), value.count) != 0) {
      // With strictness 0, a refused UI_integer_Attr leaves the result at 0, while a refused
      // attribute outside the list makes it -1. With strictness 1 both make it -1.
      const bool lenient = s.strict == 0 && std::find(std::begin(kTdLenient), std::end(kTdLenient), attribute) != std::end(kTdLenient);
      if (!lenient && result == 0) result = -1;
    }
  }
  return result;
}

// ---- Values -----------------------------------------------------------------

void _ui_trail_free_value(int kind, void* value, int count) {
  if (value == nullptr) return;
  // The array test comes first because td_text_kind also accepts arrays of texts, and an array
  // needs its element count to be released. Numbers fall through both branches, as they own no
  // storage.
  if ((kind & UI_KIND_ARRAY) != 0) {
    _ui_parser_free_array(kind, value, count);
  } else if (td_text_kind(kind)) {
    freemem(value);
  }
}

WCHAR* _ui_trail_data_line(const WCHAR** cursor) {
  // Answers null without a message when the current line still holds data, and null with a message
  // at the end of the file. Otherwise the caller gets the next line and must release it with
  // freemem.
  if (cursor != nullptr && *cursor != nullptr) return nullptr;
  WCHAR* line = nullptr;
  if (_ui_trail_get_line(&line) == 0) {
    _ui_msg_error(kTdLevel4, "Unexpected end of trail file");
    return nullptr;
  }
  return line;
}

// Rule of the cursor for the readers below: text under it is read in place and the cursor moves
// on; null means that the line is used up, so the value is taken from the file's next line. That
// is why one reader copes with data on the action line and with data on lines of their own.
int _ui_trail_read_value_from(const WCHAR** cursor, int kind, void* out) {
  if (cursor == nullptr) return -1;
  if (*cursor == nullptr) {
    // Each such value occupies a line of its own.
    WCHAR* line = _ui_trail_data_line(cursor);
    if (line == nullptr) return -1;
    // The value reader moves at forward, while line keeps the start of the buffer for freemem.
    // What follows the value on such a line is dropped, and the cursor stays null, so the next
    // value takes yet another line.
    const WCHAR* at = line;
    const int read = _ui_trail_read_value_by_type(&at, kind, out);
    freemem(line);
    return (kind & UI_KIND_ARRAY) != 0 ? read : (read == 1 ? 1 : -1);
  }
  const int read = _ui_trail_read_value_by_type(cursor, kind, out);
  if ((kind & UI_KIND_ARRAY) == 0 && read != 1) return -1;
  // Once the text is used up the cursor becomes null, so the next read goes to a new line instead
  // of failing at the end of this one. Readers with optional values look at the cursor for this
  // reason before they read on.
  if (read >= 0 && **cursor == 0) *cursor = nullptr;
  return read;
}

int read_attr(int attribute, void* out, const WCHAR** cursor) {
  if (out == nullptr || cursor == nullptr) return -1;
  const int kind = td_kind(attribute);
  if (kind < 0) {
    _ui_msg_error(kTdLevel4, "%s: Unknown data type, %d", "read_attr", kind);
    return -1;
  }
  return _ui_trail_read_value_from(cursor, kind, out);
}

int _ui_trail_read_attr(int attribute, void* out, const WCHAR** cursor) { return read_attr(attribute, out, cursor); }

int _ui_trail_write_attr(DBHandle component, int attribute, int /*first*/, int ending) {
  const int kind = td_kind(attribute);
  if (kind < 0) return -1;
  // Comes before the test of the key below: an item kept as an index has no value there, and its
  // name is what the trail needs, because an index would point to another item after the list has
  // changed.
  if (std::string name; td_class_item_name(component, attribute, &name)) {
    return _ui_trail_write_value_by_type(1, name.c_str(), UI_KIND_ASCII, 0, ending);
  }
  // A failed value still ends its line: the next action must not join it.
  const auto failed = [&] {
    _ui_msg_error(kTdLevel4, "Failed to get value of '%s' in write to trail file.", _ui_krn_attr_name(component, attribute));
    if (ending == UI_TRAIL_END_LINE) trl_put_line_end();
    return -1;
  };
  if (!td_has(component, attribute)) {
    // A value the class keeps in a form of its own (a Tree's selected
    // column names, from its column indices): the class's answer.
    const bool array = (kind & UI_KIND_ARRAY) != 0;
    uint64_t word = 0;  // the int, the double or the pointer
    int count = 1;
    // The array form of the inquiry also hands over an element count; for a single value count
    // stays at its preset 1, which is what the value writer expects.
    const int asked = array ? _ui_krn_class_inquire(component, attribute, &count, &word, 0)
                            : _ui_krn_class_inquire(component, attribute, &word, 0);
    if (asked != 0 || count < 0) return failed();
    void* pointer = nullptr;
    // Copying the bytes gets the pointer out of the word without reading it through a wrong type.
    // For a number the copied pointer is not used; the address of word goes to the writer instead.
    std::memcpy(&pointer, &word, sizeof pointer);
    const bool by_pointer = array || td_text_kind(kind);
    const int written = _ui_trail_write_value_by_type(count, by_pointer ? pointer : static_cast<const void*>(&word),
                                                      kind, 0, ending);
    // What the class handed over belongs to this function and is released after it is written. The
    // retrieval further down differs in this: its pointer is not released here.
    if (by_pointer && pointer != nullptr) _ui_attr_free(attribute, &word, count);
    return written;
  }
  int integer = 0;
  double real = 0;
  void* pointer = nullptr;
  // The destination follows the same choice as td_value::out: address of a pointer for texts and
  // arrays, of a double for reals, of an int for the rest. The returned count goes to the writer,
  // so an empty array is written as such and only a negative count is a failure.
  const int count = _ui_attr_retrieve(component, attribute,
                                      (kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind) ? static_cast<void*>(&pointer)
                                      : kind == UI_KIND_FLOAT                            ? static_cast<void*>(&real)
                                                                                         : static_cast<void*>(&integer));
  if (count < 0) return failed();
  const void* data = (kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind) ? pointer
                     : kind == UI_KIND_FLOAT                           ? static_cast<const void*>(&real)
                                                                       : static_cast<const void*>(&integer);
  return _ui_trail_write_value_by_type(count, data, kind, 0, ending);
}

int _ui_trail_write_attr_value(DBHandle component, int attribute, int /*count_flag*/, int ending) {
  return _ui_trail_write_attr(component, attribute, 0, ending);
}

// ---- Writers ----------------------------------------------------------------

int _ui_trail_write_menu_selection(DBHandle component, int action) {
  const int key = td_has(component, UI_last_key_pressed_Attr)
                      ? _ui_attr_retrieve_int(component, UI_last_key_pressed_Attr)
                      : 0;
  // Ctrl+A alone selects everything: the line says so instead of naming all.
  if (((key >> 24) & 0x7) == 2 && ((key >> 16) & 0xFF) == 0x41) {
    // The -1 stands where a count of names would stand. _ui_trail_read_menu_selection takes a
    // negative count as "everything selectable" and so selects what the component offers at
    // playback time, even if the list differs from the one recorded.
    const int all = -1;
    return _ui_trail_write_value_by_type(1, &all, UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
  }
  return _ui_trail_write_selected_names(component, action);
}

int _ui_trail_write_selected_names(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_selected_names_Attr, 1, UI_TRAIL_END_LINE);
}

namespace {

// Window position or geometry in units; an empty array for a maximised window.
int td_write_window(DBHandle component, bool geometry) {
  std::vector<double> values;
  // A maximised window writes no numbers, and the readers take an empty array as the order to
  // maximise. A component without the attribute counts as not maximised.
  if (!(td_has(component, UI_maximized_Attr) &&
        _ui_attr_retrieve_int(component, UI_maximized_Attr) != 0)) {
    const ui_playback_upcalls& hooks = ui_playback_upcalls_current();
    const int x = _ui_attr_retrieve_int(component, UI_x_pos_Attr);
    const int y = _ui_attr_retrieve_int(component, UI_y_pos_Attr);
    // "No position" goes out as the bare number, without conversion to units, so that the marker
    // stays recognisable on the line. The second argument of the conversion is 1 for horizontal
    // and 0 for vertical measures.
    values.push_back(x == -32768 ? -32768.0 : hooks.pixels_to_units(x, 1));
    values.push_back(y == -32768 ? -32768.0 : hooks.pixels_to_units(y, 0));
    if (geometry) {
      values.push_back(hooks.pixels_to_units(_ui_attr_retrieve_int(component, UI_width_Attr), 1));
      values.push_back(hooks.pixels_to_units(_ui_attr_retrieve_int(component, UI_height_Attr), 0));
    }
  }
  return _ui_trail_write_value_by_type(static_cast<int>(values.size()), values.data(), UI_KIND_ARRAY | UI_KIND_FLOAT,
                                       0, UI_TRAIL_END_LINE);
}

}  // namespace

int _ui_trail_write_window_position(DBHandle component, int /*action*/) { return td_write_window(component, false); }

int _ui_trail_write_window_geometry(DBHandle component, int /*action*/) { return td_write_window(component, true); }

namespace {

// The writer and the reader of a value both ask here, which keeps the kind on the line equal to
// the kind that is read. This holds as long as the component has the same rich-text setting in
// playback as it had in recording. Rich text counts only when the key holds both forms of the
// value.
int td_value_attr(DBHandle component) {
  const bool rich = td_has(component, UI_rich_text_Attr) &&
                    _ui_attr_retrieve_int(component, UI_rich_text_Attr) != 0 &&
                    td_has(component, UI_rich_value_Attr) && td_has(component, UI_value_Attr);
  return rich ? UI_rich_value_Attr : UI_value_Attr;
}

}  // namespace

int _ui_trail_write_value(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, td_value_attr(component), 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_value_masked(DBHandle component, int action) {
  if (!(td_has(component, UI_password_Attr) &&
        _ui_attr_retrieve_int(component, UI_password_Attr) != 0)) {
    return _ui_trail_write_value(component, action);
  }
  const auto* text = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(component, UI_value_Attr));
  // One star for each UTF-16 unit: "abc" is written as "***". The trail then shows the length of a
  // password but not its characters. A missing value gives an empty text, so the line still has
  // its datum.
  const std::u16string stars(text != nullptr ? std::char_traits<WCHAR>::length(text) : 0, u'*');
  return _ui_trail_write_value_by_type(1, stars.c_str(), UI_KIND_WCHAR, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_number(DBHandle component, int /*action*/) {
  // Input type 3 writes the real value and the others the integer. _ui_trail_read_number makes the
  // same choice from the component's own type, since the line does not say which kind it holds.
  const bool real = td_has(component, UI_input_type_Attr) &&
                    _ui_attr_retrieve_int(component, UI_input_type_Attr) == 3;
  return _ui_trail_write_attr(component, real ? UI_double_Attr : UI_integer_Attr, 1,
                              UI_TRAIL_END_LINE);
}

int _ui_trail_write_check_state(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_set_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_key_pressed(DBHandle component, int /*action*/) {
  const int key = _ui_attr_retrieve_int(component, UI_key_pressed_Attr);
  if (_ui_trail_write_value_by_type(1, &key, UI_KIND_INT32, 0, UI_TRAIL_SAME_LINE) != 0) return -1;
  // The readable form of the key follows the number on the same line. A key without such a form
  // gets an empty text, so the line has two values in both cases; _ui_trail_read_key_pressed uses
  // the number and drops the text.
  const char16_t* text = _ui_accelerator_text(key);
  return _ui_trail_write_value_by_type(1, text != nullptr ? text : u"", UI_KIND_WCHAR, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_last_entered_item(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_last_entered_item_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_dock_entered(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_last_entered_item_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_popup_over(DBHandle component, int /*action*/) {
  const char* name =
      static_cast<const char*>(_ui_attr_retrieve_ptr(component, UI_menu_activate_comp_Attr));
  // Written as an array of one name although a single text would do, because
  // _ui_trl_get_popup_over_component reads an array and accepts only a count of 1. Without a
  // component the one name is empty.
  const char* one[1] = {name != nullptr ? name : ""};
  return _ui_trail_write_value_by_type(1, one, UI_KIND_ARRAY | UI_KIND_ASCII, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_cursor_and_key(DBHandle component, int /*action*/) {
  int* cursor = nullptr;
  const int count = _ui_attr_retrieve(component, UI_cursor_pos_Attr, &cursor);
  // A full cursor position goes out as three numbers, the pair and then the key. For another
  // count, such as an empty position, the attribute is written as it is and the key is left out.
  if (count == 2 && cursor != nullptr) {
    const int values[3] = {cursor[0], cursor[1],
                           _ui_attr_retrieve_int(component, UI_key_pressed_Attr)};
    return _ui_trail_write_value_by_type(3, values, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
  }
  return _ui_trail_write_attr(component, UI_cursor_pos_Attr, 1, UI_TRAIL_END_LINE);
}

// The entered item and its check state on one line.
int _ui_trail_write_item_check(DBHandle component, int /*action*/) {
  const char* name =
      td_has(component, UI_last_entered_item_Attr)
          ? static_cast<const char*>(_ui_attr_retrieve_ptr(component, UI_last_entered_item_Attr))
          : nullptr;
  // The name and the state are both fetched before the first write. A failure up to here leaves
  // the trail line untouched instead of half filled.
  if (name == nullptr || *name == 0) return -1;
  int set = 0;
  if (_ui_krn_class_do_operation(component, UI_item_inquire_Op, name, UI_set_Attr, &set, 0) != 0)
    return -1;
  if (_ui_trail_write_value_by_type(1, name, UI_KIND_ASCII, 0, UI_TRAIL_SAME_LINE) != 0) return -1;
  return _ui_trail_write_value_by_type(1, &set, UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

// The two ends of the text selection, the caret's end second.
int _ui_trail_write_text_selection(DBHandle component, int /*action*/) {
  int caret = 0;
  int start = 0;
  int end = 0;
  if (_ui_krn_class_do_operation(component, UI_get_caret_position_Op, &caret) != 0 ||
      _ui_krn_class_do_operation(component, UI_get_selection_position_Op, &start, &end) != 0) {
    return -1;
  }
  // Puts the caret's end second, whichever way the text was selected. With a selection from 2 to
  // 7, a caret at 2 gives {7, 2} and a caret at 7 gives {2, 7}. Playback hands over the pair in
  // this order, which keeps the caret at the right end.
  const int ends[2] = {caret == start ? end : start, caret == start ? start : end};
  return _ui_trail_write_value_by_type(2, ends, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

// ---- Readers ----------------------------------------------------------------

int _ui_trail_read_menu_selection(DBHandle component, int action, const WCHAR** cursor) {
  // The data are a count followed by that many names; through the cursor rule the names may stand
  // on the same line or on lines of their own. A count of 0 reads no name and sets an empty
  // selection.
  td_value count;
  if (td_read(cursor, UI_KIND_INT32, &count) < 0) return -1;
  std::vector<std::string> names;
  if (count.integer < 0) {
    // Where the component tells which names can be selected, that list is preferred to the full
    // one, so "everything" does not include items that refuse selection.
    const int from =
        td_has(component, UI_selectable_names_Attr) ? UI_selectable_names_Attr : UI_names_Attr;
    char** all = nullptr;
    const int n = _ui_attr_retrieve(component, from, &all);
    for (int i = 0; i < n && all != nullptr; ++i) names.emplace_back(all[i] != nullptr ? all[i] : "");
  } else {
    for (int i = 0; i < count.integer; ++i) {
      td_value name;
      if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
      names.emplace_back(static_cast<const char*>(name.pointer));
    }
  }
  std::vector<const char*> list;
  // list points into the strings of names, so names must not change from here on. A reallocation
  // would move short strings, which keep their characters inside the string object.
  for (const std::string& n : names) list.push_back(n.c_str());
  // Pattern of the readers here: the data are parsed first, so that the cursor passes them, and in
  // tutorial mode they then go to trl_show in place of the change to the component. The varying
  // arguments after action are the action's data.
  if (_ui_trail_tutorial_mode() != 0) {
    return trl_show(component, action, static_cast<int>(list.size()), list.data());
  }
  if (td_set(component, UI_selected_names_Attr, list.data(), static_cast<int>(list.size())) != 0)
    return -1;
  // With exactly one name selected, the item counts as the last entered one too. With none or
  // several there is no single item to name. A refusal here does not spoil the line.
  if (list.size() == 1 && td_has(component, UI_last_entered_item_Attr))
    td_set(component, UI_last_entered_item_Attr, list[0], 1);
  return 0;
}

int _ui_trail_read_selection(DBHandle component, int action, const WCHAR** cursor) {
  td_value names;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, names.count, names.pointer);
  return td_set(component, UI_selected_names_Attr, names.pointer, names.count) != 0 ? -1 : 0;
}

int _ui_trail_read_selection_close(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_selection(component, action, cursor) != 0) return -1;
  // The menu closes after the selection has been set, and a failed selection returns before this,
  // leaving the menu open. Tutorial mode leaves the closing out, as it did not make the selection
  // either.
  if (_ui_trail_tutorial_mode() == 0 &&
      _ui_krn_class_do_operation(component, UI_menu_close_Op) != 0)
    return -1;
  return td_has(component, UI_text_changed_Attr) &&
                 td_set_int(component, UI_text_changed_Attr, 1) != 0
             ? -1
             : 0;
}

int _ui_trail_read_group_expand(DBHandle component, int action, const WCHAR** cursor) {
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  const char* group = static_cast<const char*>(name.pointer);
  if (td_set(component, UI_last_entered_group_Attr, group, 1) != 0) return -1;
  const int expanded = action == kTdExpand ? 1 : 0;
  // An empty name stands for the group that has none; it cannot be found by name and is addressed
  // by index -1. Example: an expand action with an empty name calls the index operation with -1
  // and sets expanded to 1, and another action sets it to 0.
  const int failed = *group != 0 ? _ui_krn_class_do_operation(component, UI_group_modify_Op, group,
                                                              UI_expanded_Attr, expanded, 0)
                                 : _ui_krn_class_do_operation(component, UI_group_index_modify_Op,
                                                              -1, UI_expanded_Attr, expanded, 0);
  return failed != 0 ? -1 : 0;
}

int _ui_trail_read_item_check(DBHandle component, int action, const WCHAR** cursor) {
  td_value name;
  td_value state;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0 || td_read(cursor, UI_KIND_INT32, &state) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, name.pointer, state.integer);
  const char* item = static_cast<const char*>(name.pointer);
  // Comes before the lookup below: setting the name makes the item the current one, and its index
  // is then read back from UI_last_entered_item_id_Attr.
  if (td_set(component, UI_last_entered_item_Attr, item, 1) != 0) return -1;
  int index = -1;
  if (*item != 0) {
    int sensitive = 0;
    int visible = 0;
    int failed = 0;
    if (td_has(component, UI_last_entered_item_id_Attr)) {
      index = _ui_attr_retrieve_int(component, UI_last_entered_item_id_Attr);
      failed = _ui_krn_class_do_operation(component, UI_item_index_inquire_Op, index,
                                          UI_check_sensitive_Attr, &sensitive,
                                          UI_check_visible_Attr, &visible, 0);
    } else {
      failed =
          _ui_krn_class_do_operation(component, UI_item_inquire_Op, item, UI_check_sensitive_Attr,
                                     &sensitive, UI_check_visible_Attr, &visible, 0);
    }
    // The box must be one that could have been clicked: both sensitive and visible. Both flags
    // start at 0, so an inquiry that fails is refused as well and reported as insensitive. An item
    // that is both insensitive and invisible is also reported as insensitive.
    if (failed != 0 || sensitive == 0 || visible == 0) {
      _ui_msg_error(kTdLevel9, "Item '%s' of component %s is not available %s", item,
                    _ui_msg_component_path(component), sensitive != 0 ? "(invisible)" : "(insensitive)");
      return -1;
    }
  }
  // The index is preferred when it is known. An empty name goes this way too, with index still -1,
  // and skipped the availability test above. By name is left for components that keep no item
  // index.
  const int failed = index >= 0 || *item == 0
                         ? _ui_krn_class_do_operation(component, UI_item_index_modify_Op, index,
                                                      UI_set_Attr, state.integer, 0)
                         : _ui_krn_class_do_operation(component, UI_item_modify_Op, item,
                                                      UI_set_Attr, state.integer, 0);
  return failed != 0 ? -1 : 0;
}

int _ui_trail_read_menu_close(DBHandle component, int /*action*/, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return 0;
  return _ui_krn_class_do_operation(component, UI_menu_close_Op) != 0 ? -1 : 0;
}

int _ui_trail_read_text_selection(DBHandle component, int action, const WCHAR** cursor) {
  td_value ends;
  // Two numbers are needed and further ones are ignored. They are passed on in the order of the
  // line, the caret's end second, as _ui_trail_write_text_selection puts them.
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &ends) < 0 || ends.count < 2) return -1;
  const auto* at = static_cast<const int*>(ends.pointer);
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, at[0], at[1]);
  return _ui_krn_class_do_operation(component, UI_set_selection_position_Op, at[0], at[1]) != 0 ? -1
                                                                                                : 0;
}

int _ui_trail_read_window_position(DBHandle component, int action, const WCHAR** cursor) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_FLOAT, &values) < 0) return -1;
  // An empty array is what a maximised window wrote. The position attributes are left alone, so
  // the place to return to on a later restore is not overwritten.
  if (values.count == 0) {
    td_maximize(component, 1);
    return 0;
  }
  const auto* real = static_cast<const double*>(values.pointer);
  int x = -32768;
  int y = -32768;
  // Both numbers are converted before the window is touched, so a value out of range leaves it as
  // it was. A single number is accepted as x alone; y then keeps its marker and is not set.
  if (!td_to_pixels(real[0], 1, &x) || (values.count > 1 && !td_to_pixels(real[1], 0, &y))) return -1;
  // The window leaves the maximised state before the position is set, because the numbers describe
  // the window in its normal state.
  td_maximize(component, 0);
  x = td_position(x);
  y = td_position(y);
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, x, y);
  if (td_set_int(component, UI_x_pos_Attr, x) != 0) return -1;
  return values.count > 1 && td_set_int(component, UI_y_pos_Attr, y) != 0 ? -1 : 0;
}

int _ui_trl_get_resize(DBHandle component, int action, const WCHAR** cursor) {
  static const char* const fn = "_ui_trl_get_resize";
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_FLOAT, &values) < 0) return -1;
  if (values.count == 0) {
    td_maximize(component, 1);
    return 0;
  }
  // Two numbers are width and height; four are x, y, width and height, as
  // _ui_trail_write_window_geometry writes them. Other counts fail. at is the index of the width,
  // 0 in the short form and 2 in the long one.
  if (values.count != 2 && values.count != 4) return -1;
  const auto* real = static_cast<const double*>(values.pointer);
  int x = -32768, y = -32768, width = -1, height = -1;
  const int at = values.count == 4 ? 2 : 0;
  if (values.count == 4 && (!td_to_pixels(real[0], 1, &x) || !td_to_pixels(real[1], 0, &y))) return -1;
  if (!td_to_pixels(real[at], 1, &width) || !td_to_pixels(real[at + 1], 0, &height)) return -1;
  x = td_position(x);
  y = td_position(y);
  const int min_width = td_has(component, UI_min_width_Attr)
                            ? _ui_attr_retrieve_int(component, UI_min_width_Attr)
                            : 0;
  const int min_height = td_has(component, UI_min_height_Attr)
                             ? _ui_attr_retrieve_int(component, UI_min_height_Attr)
                             : 0;
  const std::string name = trl_name(component);
  // A size below the minimum is raised to it with a note, and playback goes on: a recorded 80 with
  // a minimum of 120 gives 120. A component without a minimum has 0 here, so only a negative size
  // is raised.
  if (width < min_width) {
    _ui_msg_info(kTdLevel4, "%s: attempted resize width of %s = %d, smaller than min width %d - limit size to min size",
                 fn, name.c_str(), width, min_width);
    width = min_width;
  }
  if (height < min_height) {
    _ui_msg_info(kTdLevel4,
                 "%s: attempted resize height of %s = %d, smaller than min height %d - limit size to min size", fn,
                 name.c_str(), height, min_height);
    height = min_height;
  }
  td_maximize(component, 0);
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, x, y, width, height);
  // The marker -32768 leaves the coordinate as it is. It stands here for the short form, which has
  // no position, and for positions that td_position folded into it.
  if (x != -32768 && td_set_int(component, UI_x_pos_Attr, x) != 0) return -1;
  if (y != -32768 && td_set_int(component, UI_y_pos_Attr, y) != 0) return -1;
  if (td_set_int(component, UI_width_Attr, width) != 0) return -1;
  return td_set_int(component, UI_height_Attr, height) != 0 ? -1 : 0;
}

int _ui_trail_read_value(DBHandle component, int action, const WCHAR** cursor) {
  const int attribute = td_value_attr(component);
  td_value value;
  if (td_read(cursor, td_kind(attribute), &value) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, value.data());
  if (td_set(component, attribute, value.data(), value.count) != 0) return -1;
  // Marks the text as changed, as typing would, and only after the value has been accepted. A
  // refusal of the mark is ignored, since the value itself is in place.
  if (td_has(component, UI_text_changed_Attr)) td_set_int(component, UI_text_changed_Attr, 1);
  return 0;
}

int _ui_trail_read_number(DBHandle component, int action, const WCHAR** cursor) {
  const int type = td_has(component, UI_input_type_Attr)
                       ? _ui_attr_retrieve_int(component, UI_input_type_Attr)
                       : 0;
  // Type 2 is read as an integer and type 3 as a real. A component with another type, or with
  // none, is refused before a value is read, so the cursor has not moved.
  if (type != 2 && type != 3) return -1;
  const int attribute = type == 3 ? UI_double_Attr : UI_integer_Attr;
  td_value value;
  if (td_read(cursor, td_kind(attribute), &value) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, value.data());
  return td_set(component, attribute, value.data(), 1) != 0 ? -1 : 0;
}

int _ui_trail_read_check_state(DBHandle component, int action, const WCHAR** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return -1;
  int state = 0;
  // An empty line end is not an error here, unlike a null cursor, which was refused above.
  if (**cursor == 0) {
    // No datum: the click goes one state further.
    const int states = td_has(component, UI_three_state_Attr) &&
                               _ui_attr_retrieve_int(component, UI_three_state_Attr) != 0
                           ? 3
                           : 2;
    // Steps on and wraps round: with three states 2 goes to (2 + 1) % 3 = 0, with two states 1
    // goes to 0. The result depends on the component's current state, so such a line replays
    // correctly only if the lines before it did.
    state = (_ui_attr_retrieve_int(component, UI_set_Attr) + 1) % states;
  } else {
    const WCHAR* at = *cursor;
    while (*at == u' ' || *at == u'\t') ++at;
    // A leading backslash says that the datum stands on the next line. Setting the cursor to null
    // makes td_read fetch that line.
    if (*at == u'\\') *cursor = nullptr;
    td_value value;
    if (td_read(cursor, UI_KIND_INT32, &value) < 0) return -1;
    state = value.integer;
  }
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, state);
  return td_set_int(component, UI_set_Attr, state) != 0 ? -1 : 0;
}

int _ui_trail_read_key_pressed(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value key;
  if (td_read(cursor, UI_KIND_INT32, &key) < 0) return -1;
  // The accelerator text after it is for the reader of the file.
  if (cursor != nullptr) *cursor = nullptr;
  // Bit 23 is cleared before the key is stored: 0x02C10000 becomes 0x02410000. Without this,
  // comparisons of the byte in bits 16 to 23, such as the one for Ctrl+A, would not match.
  return td_set_int(component, UI_key_pressed_Attr, key.integer & ~(1 << 23)) != 0 ? -1 : 0;
}

int _ui_trail_read_last_entered_item(DBHandle component, int action, const WCHAR** cursor) {
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, name.pointer);
  return td_set(component, UI_last_entered_item_Attr, name.pointer, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_dock_entered(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  return td_set(component, UI_last_entered_item_Attr, name.pointer, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_dock_popup(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  // Not written to the trail again: the line being played is recorded when
  // its own action is delivered.
  _ui_krn_process_act_prepost(component, kTdPopup, nullptr, 0, 0, 0);
  return 0;
}

int _ui_trail_replay_open(DBHandle component, int /*action*/) {
  // The open action is shown whatever action was passed in, while outside tutorial mode it is the
  // popup action that is run.
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, kTdOpen);
  _ui_krn_process_act_prepost(component, kTdPopup, nullptr, 0, 0, 0);
  return 0;
}

int _ui_trail_replay_close(DBHandle component, int /*action*/) {
  if (_ui_trail_tutorial_mode() != 0) trl_show(component, kTdClose);
  return 0;
}

int _ui_trl_get_open(DBHandle component, int action, const WCHAR** /*cursor*/) {
  static const char* const fn = "_ui_trl_get_open";
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  const int cls = _ui_krn_get_class_id(component);
  if (cls < 0) {
    _ui_msg_error(kTdLevel4, "%s - error getting type of component: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  // What opening means depends on the class: a menu pane is popped up, a cascade button selects
  // its item to bring up its menu. For other classes there is nothing to do and the line counts as
  // played.
  if (cls == UI_MenuPane_Class && _ui_krn_class_do_operation(component, UI_menu_popup_Op) != 0) {
    _ui_msg_error(kTdLevel4, "%s - error popping up Menu: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  if (cls == UI_CascadeButton_Class &&
      _ui_krn_class_do_operation(component, UI_select_item_Op, 1) != 0) {
    _ui_msg_error(kTdLevel4, "%s - error popping up menu for CascadeButton: %s", fn,
                  _ui_msg_component_path(component));
    return -1;
  }
  return 0;
}

int _ui_trl_get_popup_over_component(DBHandle component, int action, const WCHAR** cursor) {
  td_value names;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names) < 0) return -1;
  // A wrong number of names is reported, but the line still counts as played and the attribute
  // keeps its old value.
  if (names.count != 1) {
    _ui_msg_error(kTdLevel4, "%s: Bad trail line", "_ui_trl_get_popup_over_component");
    return 0;
  }
  char* over = static_cast<char**>(names.pointer)[0];
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, over);
  return td_set(component, UI_menu_activate_comp_Attr, over, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_cursor_and_key(DBHandle component, int action, const WCHAR** cursor) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &values) < 0) return -1;
  const auto* v = static_cast<const int*>(values.pointer);
  // Two or three numbers hold a position in the first two; another count means that there is none,
  // and the position is then set to an empty array. Example: {4, 9, k} sets key k and position {4,
  // 9}, while {4, 9} sets the same position and key 0.
  const int count = values.count == 2 || values.count == 3 ? 2 : 0;
  const int key = values.count == 3 ? v[2] : 0;
  // The key is set before the position and also when the line gave none, so that a key from an
  // earlier line does not linger.
  if (td_set_int(component, UI_key_pressed_Attr, key) != 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, count, count > 0 ? v : nullptr);
  return td_set(component, UI_cursor_pos_Attr, count > 0 ? v : nullptr, count) != 0 ? -1 : 0;
}

int _ui_trail_read_replay_only(DBHandle component, int action, const WCHAR** /*cursor*/) {
  return _ui_trail_tutorial_mode() != 0 ? trl_show(component, action) : 0;
}

int _ui_trail_read_minimize(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set_int(component, UI_minimized_Attr, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_restore(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set_int(component, UI_minimized_Attr, 0) != 0 ? -1 : 0;
}

namespace {

// Tree key codes as the component keeps them and as the trail writes them.
constexpr int kTdTreeKeyMap[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 7}, {6, 8}, {7, 9}, {8, 5}, {9, 14}, {13, 1}, {14, 13}};

// Translates in both directions with one table; a code that is not in it, such as 10, passes
// unchanged. The two columns hold the same set of codes in a different order, so translating back
// undoes the first step: 13 is written as 1 and 1 is read as 13. A new pair must keep the columns
// equal as sets.
int td_tree_key(int code, bool to_trail) {
  for (const auto& pair : kTdTreeKeyMap) {
    if (pair[to_trail ? 0 : 1] == code) return pair[to_trail ? 1 : 0];
  }
  return code;
}

}  // namespace

int _ui_trail_write_last_entered_group(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_last_entered_group_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_item_with_group(DBHandle component, int item_attr, int group_attr, int ending) {
  const char* group = td_has(component, group_attr) ? static_cast<const char*>(_ui_attr_retrieve_ptr(component, group_attr))
                                                    : nullptr;
  // Without a group the item ends the line as the caller asked. With one, the item leaves the line
  // open and the group takes over the caller's ending, so the line is ended once in both cases.
  if (group == nullptr || *group == 0) return _ui_trail_write_attr(component, item_attr, 1, ending);
  if (_ui_trail_write_attr(component, item_attr, 1, UI_TRAIL_SAME_LINE) != 0) return -1;
  return _ui_trail_write_attr(component, group_attr, 0, ending);
}

int _ui_trail_write_last_entered_with_group(DBHandle component, int /*action*/) {
  return _ui_trail_write_item_with_group(component, UI_last_entered_item_Attr,
                                         UI_last_entered_group_Attr, UI_TRAIL_END_LINE);
}

int _ui_trail_write_tree_key(DBHandle component, int /*action*/) {
  int* key = nullptr;
  const int count = _ui_attr_retrieve(component, UI_tree_key_pressed_Attr, &key);
  if (count < 2 || key == nullptr)
    return _ui_trail_write_attr(component, UI_tree_key_pressed_Attr, 1, UI_TRAIL_END_LINE);
  // The low five bits hold the key code and are translated; bits 5 to 7 are kept and higher bits
  // dropped. Example: 0x21 splits into 0x20 and code 1, code 1 becomes 2, and 0x22 is written.
  const int values[2] = {key[0], (key[1] & 0xE0) | td_tree_key(key[1] & 0x1F, true)};
  return _ui_trail_write_value_by_type(2, values, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_read_value_update(DBHandle component, int action, const WCHAR** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return -1;
  const WCHAR* at = *cursor;
  while (*at == u' ' || *at == u'\t') ++at;
  // A line without data changes nothing and delivers no update. The line ends are tested too,
  // because the cursor may stand in front of them.
  if (*at == 0 || *at == u'\r' || *at == u'\n') return 0;
  if (*at == u'\\') *cursor = nullptr;
  if (_ui_trail_read_value(component, action, cursor) != 0) return -1;
  // The update is delivered after the value is in place, so the application's handlers read the
  // new value. After a failed read they are not called.
  _ui_krn_deliver_action(component, kTdUpdate, 0);
  return 0;
}

int _ui_trail_get_item(DBHandle component, int action, int name_attr, int index_attr, const WCHAR** cursor,
                       int* index) {
  *index = -1;
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  const char* text = static_cast<const char*>(name.pointer);
  // A component without the index attribute keeps the name itself. *index then stays -1 although
  // the item was set, so callers cannot take -1 as "no item".
  if (!td_has(component, index_attr)) {
    if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, text);
    return td_set(component, name_attr, text, 1) != 0 ? -1 : 0;
  }
  if (*text != 0) {
    // A menu bar that shows only some of its items counts among those.
    char** names = nullptr;
    int count = 0;
    // The index must count in the list that the component itself uses. If the visible names are
    // missing or empty, the search falls back to the full list.
    if (_ui_krn_get_class_id(component) == UI_MenuBar_Class &&
        td_has(component, UI_visible_names_Attr)) {
      count = _ui_attr_retrieve(component, UI_visible_names_Attr, &names);
    }
    if (count <= 0) {
      names = nullptr;
      count = td_has(component, UI_names_Attr) ? _ui_attr_retrieve(component, UI_names_Attr, &names)
                                               : 0;
    }
    for (int i = 0; i < count && names != nullptr && *index < 0; ++i) {
      // The first exact match wins, with upper and lower case kept apart: among "File", "Edit" and
      // "View", "Edit" gives 1. A name that occurs twice leads to its first place.
      if (names[i] != nullptr && std::strcmp(names[i], text) == 0) *index = i;
    }
    if (*index < 0) {
      _ui_msg_error(kTdLevel4, "%s: item '%s' is not in UI_names_Attr on %s", "_ui_trail_get_item", text,
                    _ui_msg_component_path(component));
      return -1;
    }
  }
  // An empty name skipped the search and arrives here with -1, which is stored as "no item". An
  // unknown name has already returned with a message.
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, *index);
  return td_set_int(component, index_attr, *index) != 0 ? -1 : 0;
}

int _ui_trail_read_item_with_group(DBHandle component, int action, int name_attr, int index_attr, int group_attr,
                                   const WCHAR** cursor) {
  int index = -1;
  if (_ui_trail_get_item(component, action, name_attr, index_attr, cursor, &index) != 0) return -1;
  // A found index names the item fully, so a group after it stays unread. A group is read when the
  // index is still -1, that is for an empty item or a component that keeps names, and only if the
  // line has more text; a null cursor would fetch the next line.
  if (index >= 0 || *cursor == nullptr) return 0;
  td_value group;
  if (td_read(cursor, UI_KIND_ASCII, &group) < 0) return -1;
  return td_set(component, group_attr, group.pointer, 1) != 0 ? -1 : 0;
}

// Reads the form that _ui_trail_write_last_entered_with_group writes, the item first and then its
// group, and not a lone group name.
int _ui_trail_read_last_entered_group(DBHandle component, int action, const WCHAR** cursor) {
  return _ui_trail_read_item_with_group(component, action, UI_last_entered_item_Attr,
                                        UI_last_entered_item_id_Attr, UI_last_entered_group_Attr,
                                        cursor);
}

int _ui_trail_read_tree_key(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value key;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &key) < 0) return -1;
  auto* values = static_cast<int*>(key.pointer);
  // The reverse of _ui_trail_write_tree_key: 0x22 splits into 0x20 and code 2, code 2 becomes 1,
  // and 0x21 is stored. The bits above the low five are kept. The change is made in place in the
  // array that key owns.
  if (key.count >= 2) values[1] = (values[1] & ~0x1F) | td_tree_key(values[1] & 0x1F, false);
  return td_set(component, UI_tree_key_pressed_Attr, values, key.count) != 0 ? -1 : 0;
}

int _ui_trail_read_focus(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  const DBHandle device = _ui_krn_get_device(component);
  if (!td_valid(device) || db_key_name(component) == nullptr) return -1;
  // The focus is kept on the device, as the name of the component that has it. A device without
  // the attribute is passed over.
  if (td_has(device, UI_focus_Attr) &&
      td_set(device, UI_focus_Attr, db_key_name(component), 1) != 0)
    return -1;
  // The operation is tried only where the device has it, and its result is not checked, so a
  // window that cannot be activated does not make the line fail.
  if (_ui_krn_operation_exists(device, UI_activate_dialog_Op) != 0)
    _ui_krn_class_do_operation(device, UI_activate_dialog_Op);
  return 0;
}

// ---- Cells, trees and drags -------------------------------------------------

namespace {

// Each kind is a bit of its own, because td_accepts compares them with a component's mask of valid
// drop types. A further kind needs a free bit, and must be added to the tests in
// td_write_dnd_state and _ui_trail_read_dnd_state.
constexpr int kTdDragText = 1, kTdDragImage = 2, kTdDragFiles = 4, kTdDragPair = 8;

// A missing attribute reads as 0, so callers cannot tell it from a stored 0. For the sizes this
// leads to a scaled position of 0.
int td_int_attr(DBHandle component, int attribute) {
  return td_has(component, attribute) ? _ui_attr_retrieve_int(component, attribute) : 0;
}

std::string td_text_attr(DBHandle component, int attribute) {
  if (std::string name; td_class_item_name(component, attribute, &name)) return name;
  const char* text = td_has(component, attribute) ? static_cast<const char*>(_ui_attr_retrieve_ptr(component, attribute))
                                                  : nullptr;
  return text != nullptr ? text : "";
}

int td_write_text(const std::string& text, int ending) {
  return _ui_trail_write_value_by_type(1, text.c_str(), UI_KIND_ASCII, 0, ending);
}

int td_write_int(int value, int ending) { return _ui_trail_write_value_by_type(1, &value, UI_KIND_INT32, 0, ending); }

// A cell the component names through one of its get operations; the
// operation hands over copies of both names.
struct td_cell {
  std::string row, column;
  // A cell needs both names; a row without a column is not written as a cell by the functions that
  // test this.
  bool complete() const { return !row.empty() && !column.empty(); }
};

int td_get_cell(DBHandle component, int operation, td_cell* cell) {
  char* row = nullptr;
  char* column = nullptr;
  // Both pointers start as null and are released one by one, whatever the result, since the
  // operation may have filled one of them before it failed. After a failure the cell is empty, so
  // complete() is false for it.
  const int failed = _ui_krn_class_do_operation(component, operation, &row, &column);
  cell->row = failed == 0 && row != nullptr ? row : "";
  cell->column = failed == 0 && column != nullptr ? column : "";
  if (row != nullptr) freemem(row);
  if (column != nullptr) freemem(column);
  return failed != 0 ? -1 : 0;
}

int td_write_cell(const td_cell& cell, int ending) {
  const char* names[2] = {cell.row.c_str(), cell.column.c_str()};
  return _ui_trail_write_value_by_type(2, names, UI_KIND_ARRAY | UI_KIND_ASCII, 0, ending);
}

int td_write_cell_of(DBHandle component, int operation) {
  td_cell cell;
  if (td_get_cell(component, operation, &cell) != 0 || !cell.complete()) return -1;
  return td_write_cell(cell, UI_TRAIL_END_LINE);
}

// The drag as drag and drop keeps it.
struct td_drag {
  ui_arg_point start{0, 0}, offset{0, 0};
  // The defaults describe a drag whose line told nothing about state and action;
  // _ui_trail_read_over_nothing sends exactly these values when its line is empty.
  int state = 1, action = 0;
};

int td_set_drag(const td_drag& drag) { return uig_dnd_set_position(&drag.start, &drag.offset, drag.state, drag.action); }

int td_current_drag(td_drag* drag) {
  // The chain stops at the first failure and may leave the drag partly filled, so its contents
  // count only after a result of 0.
  if (uig_dnd_get_start(&drag->start) != 0 || uig_dnd_get_offset(&drag->offset) != 0 ||
      uig_dnd_get_state(&drag->state) != 0 || uig_dnd_get_action(&drag->action) != 0) {
    return -1;
  }
  return 0;
}

// Positions are stored as parts of a size so that they fit a component that has another size in
// playback: 50 of 200 is 250, and 250 of a width of 400 is 100. The product is formed in 64 bits,
// as value * 1000 could leave the range of int. A size of 0 gives 0 instead of a division by zero.
int td_thousandths(int value, int size) { return size > 0 ? static_cast<int>(int64_t{value} * 1000 / size) : 0; }
// Both divisions cut off the fraction, so a round trip may lose a pixel or so: 1 of 3 becomes 333,
// and 333 of 3 becomes 0.
int td_from_thousandths(int value, int size) { return static_cast<int>(int64_t{value} * size / 1000); }

ui_arg_point td_comp_screen_pos(DBHandle component) {
  ui_arg_point at{0, 0};
  if (_ui_krn_class_do_operation(component, UI_get_comp_screen_pos_Op, &at.x, &at.y) != 0)
    at = {0, 0};
  return at;
}

// The pointer relative to the component's top-left corner.
int td_pointer_in(DBHandle component, ui_arg_point* at) {
  if (uig_get_cursor_pos(at) != 0) return -1;
  const ui_arg_point origin = td_comp_screen_pos(component);
  at->x -= origin.x;
  at->y -= origin.y;
  return 0;
}

// x and y in thousandths of the component, then the pair relative to the
// rectangle when there is one, then the drag's state and action.
int td_drag_values(DBHandle component, const ui_arg_rect* rect, std::vector<int>* values) {
  ui_arg_point at{};
  int state = 0, action = 0;
  if (td_pointer_in(component, &at) != 0 || uig_dnd_get_state(&state) != 0 || uig_dnd_get_action(&action) != 0) {
    return -1;
  }
  // Example: a component of 400 by 200 at screen place (100, 50) with the pointer at (200, 100)
  // gives the inner point (100, 50) and so 250, 250. For a rectangle at (80, 40) of 40 by 20, the
  // next pair is 500, 500.
  values->push_back(td_thousandths(at.x, td_int_attr(component, UI_width_Attr)));
  values->push_back(td_thousandths(at.y, td_int_attr(component, UI_height_Attr)));
  if (rect != nullptr) {
    values->push_back(td_thousandths(at.x - rect->x, rect->width));
    values->push_back(td_thousandths(at.y - rect->y, rect->height));
  }
  // The count tells the reader what a line holds: four numbers without a rectangle, six with one.
  // td_write_dnd_state appends the kind of data, which makes five or seven. Changing the order or
  // number here needs the same change in both position readers.
  values->push_back(state);
  values->push_back(action);
  return 0;
}

int td_write_ints(const std::vector<int>& values, int ending) {
  return _ui_trail_write_value_by_type(static_cast<int>(values.size()), values.data(), UI_KIND_ARRAY | UI_KIND_INT32,
                                       0, ending);
}

int td_write_dnd_state(DBHandle component, const ui_arg_rect* rect, int ending) {
  std::vector<int> values;
  if (td_drag_values(component, rect, &values) != 0) return -1;
  int kind = 0;
  const void* data = nullptr;
  int count = 0;
  // Data that cannot be fetched, or are null, are written as kind 0, which tells the reader that
  // nothing follows the numbers.
  if (uig_dnd_get_trail_data(&kind, &data, &count) != 0 || data == nullptr) kind = 0;
  const bool follows = kind == kTdDragText || kind == kTdDragImage || kind == kTdDragFiles || kind == kTdDragPair;
  values.push_back(kind);
  // The numbers end the line themselves only when no data follow; otherwise they leave it open and
  // the data take over the caller's ending.
  if (td_write_ints(values, follows ? UI_TRAIL_CONTINUE : ending) != 0) return -1;
  if (!follows) return 0;
  if (kind == kTdDragText) return _ui_trail_write_value_by_type(1, data, UI_KIND_WCHAR, 0, ending);
  if (kind == kTdDragImage) return _ui_trail_write_value_by_type(1, data, UI_KIND_ASCII, 0, ending);
  const auto* names = static_cast<const char* const*>(data);
  // A pair is written with two names whatever count came back, since the reader accepts a pair
  // only with exactly two.
  return _ui_trail_write_value_by_type(kind == kTdDragPair ? 2 : count, names, UI_KIND_ARRAY | UI_KIND_ASCII, 0,
                                       ending);
}

int td_write_drag_position(DBHandle component, const ui_arg_rect* rect, int ending) {
  std::vector<int> values;
  if (td_drag_values(component, rect, &values) != 0) return -1;
  return td_write_ints(values, ending);
}

// The start of a drag read back: absolute, or in thousandths of the
// component and then offset by its place on the screen.
td_drag td_drag_at(DBHandle component, int x, int y, bool scaled) {
  td_drag drag;
  drag.start = scaled ? ui_arg_point{td_from_thousandths(x, td_int_attr(component, UI_width_Attr)),
                                     td_from_thousandths(y, td_int_attr(component, UI_height_Attr))}
                      : ui_arg_point{x, y};
  // The offset is the component's place on the screen now, not the recorded one, so the point
  // follows a window that has since moved.
  drag.offset = td_comp_screen_pos(component);
  return drag;
}

// The drag's data: the device and component name of the dragged component.
int td_drag_pair(DBHandle component) {
  // Playback has no real drag that would supply these data, so they are built from the names of
  // the component that the line belongs to. A component without a valid device gives an empty
  // device name; a null name fails.
  const DBHandle device = _ui_krn_get_device(component);
  const char* names[2] = {td_valid(device) ? db_key_name(device) : "", db_key_name(component)};
  if (names[0] == nullptr || names[1] == nullptr) return -1;
  return uig_dnd_set_trail_data(kTdDragPair, names, 2);
}

// Reads a value that may stand on the next line: a leading backslash.
bool td_next_line_marker(const WCHAR** cursor) {
  const WCHAR* at = *cursor;
  while (*at == u' ' || *at == u'\t') ++at;
  if (*at != u'\\') return false;
  *cursor = nullptr;
  return true;
}

bool td_holds_text(const WCHAR* cursor) {
  while (cursor != nullptr && (*cursor == u' ' || *cursor == u'\t' || *cursor == u'\r' || *cursor == u'\n')) ++cursor;
  // Asked before an optional value is read. Reading with a null cursor would take the next line of
  // the file, which belongs to another action. A backslash counts as text, since it announces a
  // value on the next line.
  return cursor != nullptr && *cursor != 0;
}

int td_accepts(DBHandle component) {
  int kind = 0;
  const void* data = nullptr;
  int count = 0;
  if (uig_dnd_get_trail_data(&kind, &data, &count) != 0) kind = 0;
  // The kind of the current data must be among the component's valid drop types: kind 8 fits a
  // mask of 9 but not one of 4. Kind 0, no data, fits no mask, so such a drop is refused.
  return (td_int_attr(component, UI_valid_drop_types_Attr) & kind) != 0 ? 1 : 0;
}

}  // namespace

int _ui_trail_write_anchor_cell(DBHandle component, int action) {
  td_cell cell;
  const bool complete =
      td_get_cell(component, UI_get_anchor_cell_Op, &cell) == 0 && cell.complete();
  const bool key = td_int_attr(component, UI_key_pressed_Attr) != 0;
  // With a key the cell leaves the line open and _ui_trail_write_key_pressed ends it. A key
  // without a complete cell is written alone, and with neither of them nothing is written and the
  // result is -1.
  if (complete && td_write_cell(cell, key ? UI_TRAIL_CONTINUE : UI_TRAIL_END_LINE) != 0) return -1;
  if (!key) return complete ? 0 : -1;
  return _ui_trail_write_key_pressed(component, action);
}

int _ui_trail_write_drag_cell(DBHandle component, int /*action*/) {
  return td_write_cell_of(component, UI_get_drag_cell_Op);
}
int _ui_trail_write_focus_cell(DBHandle component, int /*action*/) {
  return td_write_cell_of(component, UI_get_focus_cell_Op);
}
int _ui_trail_write_entered_cell(DBHandle component, int /*action*/) {
  return td_write_cell_of(component, UI_get_last_entered_cell_Op);
}

int _ui_trail_read_cell(DBHandle component, int action, int operation, const WCHAR** cursor,
                        const ui_arg_point* relative) {
  td_value names;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names) < 0 || names.count < 2) return -1;
  auto* const* cell = static_cast<char* const*>(names.pointer);
  if (relative != nullptr) {
    // The drag starts at the same place inside the cell as it did.
    ui_arg_rect rect{};
    td_drag drag;
    if (_ui_krn_class_do_operation(component, UI_cell_inquire_Op, cell[0], cell[1],
                                   UI_rectangle_Attr, &rect, 0) != 0 ||
        td_current_drag(&drag) != 0) {
      return -1;
    }
    // Example: a cell at x 40 and 80 wide with a relative x of 500 starts the drag at 40 + 40 =
    // 80. The cell's rectangle is asked for now, so the place is right even if columns have other
    // widths than in the recording. State, action and offset come from the drag set just before.
    drag.start = {rect.x + td_from_thousandths(relative->x, rect.width),
                  rect.y + td_from_thousandths(relative->y, rect.height)};
    if (td_set_drag(drag) != 0) return -1;
  }
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, cell[0], cell[1]);
  return _ui_krn_class_do_operation(component, operation, cell[0], cell[1]) != 0 ? -1 : 0;
}

int _ui_trail_read_anchor_cell(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_cell(component, action, UI_set_anchor_cell_Op, cursor, nullptr) != 0)
    return -1;
  int key = 0;
  // The key is optional. Without one, key stays 0 and is still stored, which clears the key of an
  // earlier line.
  if (*cursor != nullptr && td_holds_text(*cursor)) {
    td_value value;
    if (td_read(cursor, UI_KIND_INT32, &value) < 0) return -1;
    key = value.integer & ~(1 << 23);
    // The accelerator text after it is for the reader of the file.
    *cursor = nullptr;
  }
  return td_set_int(component, UI_key_pressed_Attr, key) != 0 ? -1 : 0;
}

int _ui_trail_read_drag_cell(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_cell(component, action, UI_set_drag_cell_Op, cursor, nullptr) != 0) return -1;
  // The drag's data are set once the cell is accepted, so that a drop line later in the trail
  // finds what is being dragged.
  return td_drag_pair(component) != 0 ? -1 : 0;
}

int _ui_trail_read_focus_cell(DBHandle component, int action, const WCHAR** cursor) {
  return _ui_trail_read_cell(component, action, UI_set_focus_cell_Op, cursor, nullptr);
}

int _ui_trail_read_entered_cell(DBHandle component, int action, const WCHAR** cursor) {
  return _ui_trail_read_cell(component, action, UI_set_last_entered_cell_Op, cursor, nullptr);
}

// ---- Trees ----

int _ui_trail_write_tree_focus(DBHandle component, int /*action*/) {
  const std::string node = td_text_attr(component, UI_tree_current_node_Attr);
  const int focus = td_int_attr(component, UI_tree_attribute_focus_Attr);
  td_cell cell;
  if (td_get_cell(component, UI_get_last_entered_cell_Op, &cell) != 0) cell = {};
  // Two forms of the line: the node alone when neither a focus value nor a column exists,
  // otherwise node, focus and column. _ui_trail_read_tree_focus tells them apart by the text left
  // after the node.
  if (focus == 0 && cell.column.empty()) return td_write_text(node, UI_TRAIL_END_LINE);
  // The row of the last entered cell is preferred as the node; the current node fills in when the
  // cell could not be had.
  if (td_write_text(cell.row.empty() ? node : cell.row, UI_TRAIL_CONTINUE) != 0) return -1;
  if (td_write_int(focus, UI_TRAIL_CONTINUE) != 0) return -1;
  return td_write_text(cell.column, UI_TRAIL_END_LINE);
}

int _ui_trail_write_tree_drag(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_tree_drag_node_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_tree_expand(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_tree_exp_col_node_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_tree_entered(DBHandle component, int /*action*/) {
  const bool tracking = td_int_attr(component, UI_tracking_Attr) != 0;
  const int modifier = td_int_attr(component, UI_last_modifier_Attr);
  td_cell cell;
  if (tracking && td_get_cell(component, UI_get_last_entered_cell_Op, &cell) != 0) return -1;
  const std::string node = tracking ? cell.row : td_text_attr(component, UI_last_entered_item_Attr);
  // The line holds the node, then the column when tracking is on, then the modifier when it is not
  // 0. Whichever comes last ends the line. The column has no mark of its own, so the reader relies
  // on the component's tracking setting being the same in playback.
  const int after_node = tracking || modifier != 0 ? UI_TRAIL_CONTINUE : UI_TRAIL_END_LINE;
  if (td_write_text(node, after_node) != 0) return -1;
  if (tracking && td_write_text(cell.column, modifier != 0 ? UI_TRAIL_CONTINUE : UI_TRAIL_END_LINE) != 0) return -1;
  return modifier != 0 ? td_write_int(modifier, UI_TRAIL_END_LINE) : 0;
}

int _ui_trail_write_tree_sash(DBHandle component, int /*action*/) {
  int position = 0;
  if (_ui_krn_class_do_operation(component, UI_tree_get_sash_pos_Op, &position) != 0) return -1;
  return td_write_int(position, UI_TRAIL_END_LINE);
}

int _ui_trail_write_tree_selection(DBHandle component, int /*action*/) {
  const int modifier = td_int_attr(component, UI_last_modifier_Attr);
  if (_ui_trail_write_attr(component, UI_selected_names_Attr, 1,
                           modifier != 0 ? UI_TRAIL_CONTINUE : UI_TRAIL_END_LINE) != 0) {
    return -1;
  }
  return modifier != 0 ? td_write_int(modifier, UI_TRAIL_END_LINE) : 0;
}

int _ui_trail_read_tree_focus(DBHandle component, int action, const WCHAR** cursor) {
  td_value node;
  if (td_read(cursor, UI_KIND_ASCII, &node) < 0) return -1;
  int focus = 0;
  std::string column;
  const bool more = *cursor != nullptr && td_holds_text(*cursor);
  if (more) {
    td_value flag;
    td_value name;
    if (td_read(cursor, UI_KIND_INT32, &flag) < 0 || td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
    focus = flag.integer;
    column = static_cast<const char*>(name.pointer);
  }
  // Stored before the node is set, and as 0 for the short form, so the focus value belongs to this
  // line and not to an earlier one.
  if (td_set_int(component, UI_tree_attribute_focus_Attr, focus) != 0) return -1;
  const char* text = static_cast<const char*>(node.pointer);
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, text, column.c_str());
  if (!more) return td_set(component, UI_tree_current_node_Attr, text, 1) != 0 ? -1 : 0;
  return _ui_krn_class_do_operation(component, UI_set_last_entered_cell_Op, text, column.c_str()) !=
                 0
             ? -1
             : 0;
}

int _ui_trail_read_tree_drag(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value node;
  if (td_read(cursor, UI_KIND_ASCII, &node) < 0) return -1;
  if (td_set(component, UI_tree_drag_node_Attr, node.pointer, 1) != 0) return -1;
  return td_drag_pair(component) != 0 ? -1 : 0;
}

int _ui_trail_read_tree_expand(DBHandle component, int action, const WCHAR** cursor) {
  td_value node;
  if (td_read(cursor, UI_KIND_ASCII, &node) < 0) return -1;
  const char* text = static_cast<const char*>(node.pointer);
  int exists = 0;
  // An unknown node is reported to the user by name and the line fails before the tree is changed.
  // The node may be missing because the tree was filled differently from the recording.
  if (_ui_krn_class_do_operation(component, UI_tree_node_exist_Op, text, &exists) != 0 ||
      exists == 0) {
    _ui_msg_error(UI_MSG_USER, "Component %s does not contain an item named %s", _ui_msg_component_path(component),
                  text);
    return -1;
  }
  // A tree that opens its nodes by itself has the node opened or closed here, before its name is
  // stored as the node concerned. Without the automatic opening only the name is set.
  if (td_int_attr(component, UI_auto_open_Attr) != 0 &&
      _ui_krn_class_do_operation(component, UI_item_modify_Op, text, UI_expanded_Attr,
                                 action == kTdExpand ? 1 : 0, 0) != 0) {
    return -1;
  }
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, text);
  return td_set(component, UI_tree_exp_col_node_Attr, text, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_tree_entered(DBHandle component, int action, const WCHAR** cursor) {
  const bool tracking = td_int_attr(component, UI_tracking_Attr) != 0;
  td_value node;
  td_value column;
  if (td_read(cursor, UI_KIND_ASCII, &node) < 0) return -1;
  if (tracking && td_read(cursor, UI_KIND_ASCII, &column) < 0) return -1;
  int modifier = 0;
  if (*cursor != nullptr && td_holds_text(*cursor)) {
    td_value value;
    if (td_read(cursor, UI_KIND_INT32, &value) < 0) return -1;
    modifier = value.integer;
  }
  // Stored even as 0, so that a line without a modifier clears the one left by an earlier line. It
  // goes in before the entered item, so it is in place when the item changes.
  if (td_set_int(component, UI_last_modifier_Attr, modifier) != 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) {
    return trl_show(component, action, node.pointer, tracking ? column.pointer : static_cast<const void*>(""));
  }
  if (tracking) {
    return _ui_krn_class_do_operation(component, UI_set_last_entered_cell_Op,
                                      static_cast<const char*>(node.pointer),
                                      static_cast<const char*>(column.pointer)) != 0
               ? -1
               : 0;
  }
  return td_set(component, UI_last_entered_item_Attr, node.pointer, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_tree_sash(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value position;
  if (td_read(cursor, td_kind(UI_sash_position_Attr), &position) < 0) return -1;
  return _ui_krn_class_do_operation(component, UI_tree_set_sash_pos_Op, position.integer) != 0 ? -1
                                                                                               : 0;
}

int _ui_trail_read_tree_selection(DBHandle component, int action, const WCHAR** cursor) {
  td_value names;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names) < 0) return -1;
  int modifier = 0;
  if (*cursor != nullptr && td_holds_text(*cursor)) {
    td_value value;
    if (td_read(cursor, UI_KIND_INT32, &value) < 0) return -1;
    modifier = value.integer;
  }
  if (td_set_int(component, UI_last_modifier_Attr, modifier) != 0) return -1;
  if (td_set_int(component, UI_tree_attribute_focus_Attr, 0) != 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action, names.count, names.pointer);
  return td_set(component, UI_selected_names_Attr, names.pointer, names.count) != 0 ? -1 : 0;
}

// ---- Drags ----

int _ui_trail_write_dnd_state(DBHandle component, const ui_arg_rect* rect, int ending) {
  return td_write_dnd_state(component, rect, ending);
}

int _ui_trail_write_drag_position(DBHandle component, const ui_arg_rect* rect, int ending) {
  return td_write_drag_position(component, rect, ending);
}

int _ui_trail_write_screen_position(DBHandle /*component*/) {
  ui_arg_point at{};
  int width = 0, height = 0, action = 0;
  if (uig_get_cursor_pos(&at) != 0 || uig_dnd_get_action(&action) != 0) return -1;
  // Both sizes start at 0 and the result is not checked: if the screen size is not to be had,
  // td_thousandths gives 0 for both coordinates. Used when the pointer is over no component, so
  // the screen is the frame of reference; the line holds no drag state.
  uig_get_screen_size(&width, &height);
  const int values[3] = {td_thousandths(at.x, width), td_thousandths(at.y, height), action};
  return _ui_trail_write_value_by_type(3, values, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_drop_state(DBHandle component, int /*action*/) {
  return td_write_dnd_state(component, nullptr, UI_TRAIL_END_LINE);
}

int _ui_trail_write_drag_over(DBHandle component, int /*action*/) {
  return td_write_drag_position(component, nullptr, UI_TRAIL_END_LINE);
}

int _ui_trail_write_over_nothing(DBHandle component, int /*action*/) { return _ui_trail_write_screen_position(component); }

int _ui_trail_write_drag_item(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, UI_drag_item_Attr, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_drag_item_group(DBHandle component, int /*action*/) {
  return _ui_trail_write_item_with_group(component, UI_drag_item_Attr, UI_drag_group_Attr,
                                         UI_TRAIL_END_LINE);
}

int _ui_trail_read_dnd_state(DBHandle component, const WCHAR** cursor, ui_arg_point* relative) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &values) < 0 || values.count < 3) return -1;
  const auto* v = static_cast<const int*>(values.pointer);
  const int n = values.count;
  // Forms by count: 3 is x, y in pixels and the kind; from 4 on, x and y are thousandths. 5 is x,
  // y, state, action, kind, and 7 has the pair relative to a rectangle after y. 4 and 6 are the
  // same two forms without the action.
  td_drag drag = td_drag_at(component, v[0], v[1], n >= 4);
  int kind = v[n - 1];
  if (n == 3) {
    kind = v[2];
  } else {
    // Index of the state. With 7 numbers it is 4, so the state is v[4], the action v[5] and the
    // kind v[6]. With 6 it is also 4, but just two numbers are left, the state and the kind, so
    // the action is 0.
    const int rest = n >= 6 ? 4 : 2;
    if (n >= 6 && relative != nullptr) *relative = {v[2], v[3]};
    drag.state = v[rest];
    drag.action = n - rest >= 3 ? v[rest + 1] : 0;
  }
  if (kind != 0 && kind != kTdDragText && kind != kTdDragImage && kind != kTdDragFiles && kind != kTdDragPair) {
    _ui_msg_error(kTdLevel4, "%s: unknown kind of drag data %d", "_ui_trail_read_dnd_state", kind);
    return -1;
  }
  if (td_set_drag(drag) != 0) return -1;
  // Kind 0 clears the data, so those of an earlier line cannot be dropped by this one.
  if (kind == 0) return uig_dnd_set_trail_data(0, nullptr, 0) != 0 ? -1 : 0;
  td_value data;
  // The kind on the line decides how the data after it are read: wide text, plain text, or a list
  // of names for files and for a pair.
  const int data_kind = kind == kTdDragText    ? UI_KIND_WCHAR
                        : kind == kTdDragImage ? UI_KIND_ASCII
                                               : UI_KIND_ARRAY | UI_KIND_ASCII;
  if (td_read(cursor, data_kind, &data) < 0) return -1;
  // A pair that is not a pair carries no data.
  if (kind == kTdDragPair && data.count != 2) return uig_dnd_set_trail_data(0, nullptr, 0) != 0 ? -1 : 0;
  return uig_dnd_set_trail_data(kind, data.pointer, data.count) != 0 ? -1 : 0;
}

int _ui_trail_read_drag_position(DBHandle component, const WCHAR** cursor, ui_arg_point* relative) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &values) < 0 || values.count < 2) return -1;
  const auto* v = static_cast<const int*>(values.pointer);
  const int n = values.count;
  // Without a kind at the end the forms are one number shorter than in _ui_trail_read_dnd_state: 2
  // is a point in pixels, 4 is x, y, state, action, and 6 has the relative pair in between. With 3
  // or 5 numbers the action is missing and becomes 0.
  td_drag drag = td_drag_at(component, v[0], v[1], n >= 3);
  if (n >= 3) {
    const int rest = n >= 5 ? 4 : 2;
    if (n >= 5 && relative != nullptr) *relative = {v[2], v[3]};
    drag.state = v[rest];
    drag.action = n - rest >= 2 ? v[rest + 1] : 0;
  }
  return td_set_drag(drag) != 0 ? -1 : 0;
}

int _ui_trail_read_screen_position(DBHandle /*component*/, const WCHAR** cursor) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &values) < 0 || values.count < 2) return -1;
  const auto* v = static_cast<const int*>(values.pointer);
  int width = 0, height = 0;
  uig_get_screen_size(&width, &height);
  td_drag drag;
  drag.start = {td_from_thousandths(v[0], width), td_from_thousandths(v[1], height)};
  // A missing action is 0 and the state keeps the default of td_drag, since the line has no place
  // for one.
  drag.action = values.count >= 3 ? v[2] : 0;
  return td_set_drag(drag) != 0 ? -1 : 0;
}

int _ui_trail_read_drop(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_dnd_state(component, cursor, nullptr) != 0) return -1;
  // Asked after the line is read, because reading it is what puts the drag's data in place. A
  // component that does not take this kind makes the line fail.
  if (td_accepts(component) == 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  _ui_krn_display_menu_path(component);
  return 0;
}

int _ui_trail_read_drag_over(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_drag_position(component, cursor, nullptr) != 0) return -1;
  return _ui_trail_tutorial_mode() != 0 ? trl_show(component, action) : 0;
}

int _ui_trail_read_over_nothing(DBHandle component, int action, const WCHAR** cursor) {
  int failed = 0;
  if (cursor != nullptr && *cursor != nullptr && td_holds_text(*cursor)) {
    td_next_line_marker(cursor);
    failed = _ui_trail_read_screen_position(component, cursor);
  } else {
    // A line without data still replaces the drag, by its defaults, so that the position over an
    // earlier component does not remain.
    failed = td_set_drag(td_drag{});
  }
  if (failed != 0) return -1;
  return _ui_trail_tutorial_mode() != 0 ? trl_show(component, action) : 0;
}

int _ui_trail_read_drag_item(DBHandle component, int action, const WCHAR** cursor) {
  int index = -1;
  if (_ui_trail_get_item(component, action, UI_drag_item_Attr, UI_drag_item_index_Attr, cursor,
                         &index) != 0)
    return -1;
  return td_drag_pair(component) != 0 ? -1 : 0;
}

int _ui_trail_read_drag_item_group(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_item_with_group(component, action, UI_drag_item_Attr, UI_drag_item_index_Attr,
                                     UI_drag_group_Attr, cursor) != 0) {
    return -1;
  }
  return td_drag_pair(component) != 0 ? -1 : 0;
}

// ---- Drops on items, cells and tree nodes ----

namespace {

// Marks a coordinate that the line did not give. The least int is written as a difference because
// 2147483648 by itself is not an int literal.
constexpr int kTdNoPoint = -2147483647 - 1;

// The drag's state (with the acceptance rule) or its position.
int td_read_drop_place(DBHandle component, bool state, const WCHAR** cursor, ui_arg_point* relative) {
  *relative = {kTdNoPoint, kTdNoPoint};
  if (state) {
    // The position readers fill relative only for the forms with the extra pair, so the marker set
    // above remains for the shorter ones.
    if (_ui_trail_read_dnd_state(component, cursor, relative) != 0) return -1;
    return td_accepts(component) != 0 ? 0 : -1;
  }
  return _ui_trail_read_drag_position(component, cursor, relative);
}

const ui_arg_point* td_point_or_none(const ui_arg_point& point) {
  // The pair is set as a whole, so a look at x is enough. The result is the address of the
  // argument and holds only while the caller's point exists; a temporary must not be passed.
  return point.x == kTdNoPoint ? nullptr : &point;
}

// Moves the drag's start to the point inside the rectangle.
int td_start_in(const ui_arg_rect& rect, const ui_arg_point& relative) {
  td_drag drag;
  // The current drag is fetched first so that its offset, state and action survive; only the start
  // is replaced.
  if (td_current_drag(&drag) != 0) return -1;
  drag.start = {rect.x + td_from_thousandths(relative.x, rect.width),
                rect.y + td_from_thousandths(relative.y, rect.height)};
  return td_set_drag(drag);
}

bool td_item_rect(DBHandle component, const std::string& item, int operation, ui_arg_rect* rect) {
  return !item.empty() && _ui_krn_class_do_operation(component, operation, item.c_str(),
                                                     UI_rectangle_Attr, rect, 0) == 0;
}

int td_write_place(DBHandle component, bool state, const ui_arg_rect* rect, int ending) {
  return state ? td_write_dnd_state(component, rect, ending) : td_write_drag_position(component, rect, ending);
}

int td_write_drop_item(DBHandle component, bool state, bool group) {
  const std::string item = td_text_attr(component, UI_drop_item_Attr);
  ui_arg_rect rect{};
  // The item's rectangle is the frame for the relative point. A drop on a group without an item
  // uses the group's rectangle, and with neither the line has the short form without the extra
  // pair.
  bool have = td_item_rect(component, item, UI_item_inquire_Op, &rect);
  if (!have && group)
    have = td_item_rect(component, td_text_attr(component, UI_drop_group_Attr), UI_group_inquire_Op,
                        &rect);
  if (td_write_place(component, state, have ? &rect : nullptr, UI_TRAIL_CONTINUE) != 0) return -1;
  if (group)
    return _ui_trail_write_item_with_group(component, UI_drop_item_Attr, UI_drop_group_Attr,
                                           UI_TRAIL_END_LINE);
  return _ui_trail_write_attr(component, UI_drop_item_Attr, 1, UI_TRAIL_END_LINE);
}

int td_write_drop_cell(DBHandle component, bool state) {
  td_cell cell;
  ui_arg_rect rect{};
  const bool complete =
      td_get_cell(component, UI_get_drop_cell_Op, &cell) == 0 && cell.complete() &&
      _ui_krn_class_do_operation(component, UI_cell_inquire_Op, cell.row.c_str(),
                                 cell.column.c_str(), UI_rectangle_Attr, &rect, 0) == 0;
  // Without a full cell and its rectangle the place alone makes the line and ends it; no names
  // follow.
  if (!complete) return td_write_place(component, state, nullptr, UI_TRAIL_END_LINE);
  if (td_write_place(component, state, &rect, UI_TRAIL_CONTINUE) != 0) return -1;
  return td_write_cell(cell, UI_TRAIL_END_LINE);
}

int td_write_tree_drop(DBHandle component, bool state) {
  // The place leaves the line open, the node follows, and the cursor position ends the line. No
  // rectangle is given, so the form without the relative pair is written.
  if (td_write_place(component, state, nullptr, UI_TRAIL_CONTINUE) != 0) return -1;
  if (_ui_trail_write_attr(component, UI_tree_drop_node_Attr, 1, UI_TRAIL_CONTINUE) != 0) return -1;
  return _ui_trail_write_attr(component, UI_cursor_pos_Attr, 1, UI_TRAIL_END_LINE);
}

// The drop item (with its group) after the drag, the drag's start moved
// inside the item's rectangle when the line gave a point.
int td_read_drop_item(DBHandle component, int action, bool state, bool group, const WCHAR** cursor) {
  ui_arg_point relative{};
  if (td_read_drop_place(component, state, cursor, &relative) != 0) return -1;
  int index = -1;
  const int read =
      group ? _ui_trail_read_item_with_group(component, action, UI_drop_item_Attr,
                                             UI_drop_item_index_Attr, UI_drop_group_Attr, cursor)
            : _ui_trail_get_item(component, action, UI_drop_item_Attr, UI_drop_item_index_Attr,
                                 cursor, &index);
  if (read != 0) return -1;
  const ui_arg_point* point = td_point_or_none(relative);
  // The item was stored by the read above, and its rectangle is asked for afterwards, so the point
  // fits the item as it lies now.
  if (point != nullptr) {
    // The name the line gave, whether kept by name or by index.
    std::string item = td_text_attr(component, UI_drop_item_Attr);
    if (td_has(component, UI_drop_item_index_Attr)) {
      const int at = _ui_attr_retrieve_int(component, UI_drop_item_index_Attr);
      char** names = nullptr;
      const int count = td_has(component, UI_names_Attr)
                            ? _ui_attr_retrieve(component, UI_names_Attr, &names)
                            : 0;
      // An index outside the list, such as -1 for no item, gives an empty name. td_item_rect then
      // answers false without asking the component, and the group gets its turn.
      item = at >= 0 && at < count && names != nullptr && names[at] != nullptr ? names[at] : "";
    }
    ui_arg_rect rect{};
    bool have = td_item_rect(component, item, UI_item_inquire_Op, &rect);
    if (!have && group)
      have = td_item_rect(component, td_text_attr(component, UI_drop_group_Attr),
                          UI_group_inquire_Op, &rect);
    // Without a rectangle the start stays where the first two numbers of the line put it. That is
    // no failure; only a rectangle whose point cannot be set fails.
    if (have && td_start_in(rect, *point) != 0) return -1;
  }
  if (state && _ui_trail_tutorial_mode() == 0) _ui_krn_display_menu_path(component);
  return 0;
}

int td_read_drop_cell(DBHandle component, int action, bool state, const WCHAR** cursor) {
  ui_arg_point relative{};
  if (td_read_drop_place(component, state, cursor, &relative) != 0) return -1;
  if (_ui_trail_read_cell(component, action, UI_set_drop_cell_Op, cursor,
                          td_point_or_none(relative)) != 0)
    return -1;
  // The menu path is shown for lines with the drag's state, after the cell has been accepted, and
  // not in tutorial mode.
  if (state && _ui_trail_tutorial_mode() == 0) _ui_krn_display_menu_path(component);
  return 0;
}

int td_read_tree_drop(DBHandle component, int action, bool state, const WCHAR** cursor) {
  ui_arg_point relative{};
  if (td_read_drop_place(component, state, cursor, &relative) != 0) return -1;
  td_value node;
  td_value position;
  if (td_read(cursor, UI_KIND_ASCII, &node) < 0 || td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &position) < 0) {
    return -1;
  }
  // A pointer position is a pair; anything else leaves none.
  if (td_set(component, UI_cursor_pos_Attr, position.count == 2 ? position.pointer : nullptr,
             position.count == 2 ? 2 : 0) != 0) {
    return -1;
  }
  const char* text = static_cast<const char*>(node.pointer);
  if (_ui_trail_tutorial_mode() != 0) {
    return trl_show(component, action, text, position.count == 2 ? 2 : 0,
                    position.count == 2 ? position.pointer : nullptr);
  }
  // An empty node is a drop beside the nodes: the cursor position is stored and the drop node
  // keeps its value.
  if (*text == 0) return 0;
  if (state) _ui_krn_display_menu_path(component);
  return td_set(component, UI_tree_drop_node_Attr, text, 1) != 0 ? -1 : 0;
}

}  // namespace

// The writers without "ref" put the drag's state and data on the line, those with it just the
// position. Their readers are named the other way round: a line of this one has the form for
// _ui_trail_read_drop_item_shown, and a line of the "ref" one that for _ui_trail_read_drop_item.
int _ui_trail_write_drop_item(DBHandle component, int /*action*/) { return td_write_drop_item(component, true, false); }
int _ui_trail_write_drop_item_ref(DBHandle component, int /*action*/) {
  return td_write_drop_item(component, false, false);
}
int _ui_trail_write_drop_item_group(DBHandle component, int /*action*/) {
  return td_write_drop_item(component, true, true);
}
int _ui_trail_write_drop_item_group_ref(DBHandle component, int /*action*/) {
  return td_write_drop_item(component, false, true);
}
int _ui_trail_write_drop_cell(DBHandle component, int /*action*/) { return td_write_drop_cell(component, true); }
int _ui_trail_write_drop_cell_ref(DBHandle component, int /*action*/) { return td_write_drop_cell(component, false); }
int _ui_trail_write_tree_drop(DBHandle component, int /*action*/) { return td_write_tree_drop(component, true); }
int _ui_trail_write_tree_drop_ref(DBHandle component, int /*action*/) { return td_write_tree_drop(component, false); }

// The "shown" readers pass true for state: they expect the kind of data on the line, fail when the
// component does not accept it, and display the menu path. Pairing one with a "ref" writer would
// take the last number of the position for a kind.
int _ui_trail_read_drop_item_shown(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_drop_item(component, action, true, false, cursor);
}
int _ui_trail_read_drop_item(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_drop_item(component, action, false, false, cursor);
}
int _ui_trail_read_drop_item_group_shown(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_drop_item(component, action, true, true, cursor);
}
int _ui_trail_read_drop_item_group(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_drop_item(component, action, false, true, cursor);
}
int _ui_trail_read_drop_cell_shown(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_drop_cell(component, action, true, cursor);
}
int _ui_trail_read_drop_cell(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_drop_cell(component, action, false, cursor);
}
int _ui_trail_read_tree_drop_shown(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_tree_drop(component, action, true, cursor);
}
int _ui_trail_read_tree_drop(DBHandle component, int action, const WCHAR** cursor) {
  return td_read_tree_drop(component, action, false, cursor);
}

// ---- The kernel's global operations and attributes --------------------------

void _ui_trail_install_global_rows() {
  // Value-initialised, so an entry not set below is null and not a stray pointer.
  ui_global_upcalls table{};
  // The entries are lambdas without captures, which convert to the plain function pointers of the
  // table. The argument arrives as void* and is cast back, so callers must pass a function of
  // exactly the type named in the cast.
  table.trail_add_output_fixer = [](void* fixer) {
    return _ui_trail_add_output_fixer(reinterpret_cast<ui_trail_output_fixer>(fixer));
  };
  table.trail_add_mapkey_input_fixer = [](void* fixer) {
    return _ui_trail_add_mapkey_input_fixer(reinterpret_cast<ui_trail_mapkey_fixer>(fixer));
  };
  table.trail_add_mapkey_output_fixer = [](void* fixer) {
    return _ui_trail_add_mapkey_output_fixer(reinterpret_cast<ui_trail_mapkey_fixer>(fixer));
  };
  table.trail_stop = [] {
    // The kernel has said that the application ends the trail.
    if (_ui_is_reading_trail() != 0) _ui_trail_end_of_input();
    return 0;
  };
  table.trail_set_reader = [](void* reader) {
    return _ui_trail_set_line_source(reinterpret_cast<ui_trail_line_source>(reader));
  };
  table.trail_set_state_func = [](void* query) {
    return _ui_trail_set_reading_query(reinterpret_cast<ui_trail_reading_query>(query));
  };
  table.trail_set_output_enabled = [](int on) {
    _ui_trail_set_output(on);
    return 0;
  };
  table.trail_set_cmd_output = _ui_trail_set_cmd_output;
  // The sense is turned round: suspending with 1 sets reading to 0, and 0 sets it to 1 again.
  // Values other than 0 and 1 count as suspending.
  table.trail_suspend = [](int suspend) {
    _ui_trail_set_reading(suspend == 0 ? 1 : 0);
    return 0;
  };
  table.trail_suspended = _ui_trail_suspended;
  // The test-run value is the coordinator's single-step mode.
  table.trail_set_test_run = [](int value) {
    tc_set_single_step(value);
    return 0;
  };
  table.trail_replay_line = _ui_trail_replay_line;
  table.trail_set_input_file = _ui_trail_set_input_file;
  table.trail_set_output_file = _ui_trail_set_output_file;
  table.trail_register_class_action = _ui_trail_register_class_action;
  // Comes last, once the table is complete.
  ui_global_upcalls_install(table);
}
