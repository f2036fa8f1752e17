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
#include "uikernel/attr.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/neighbours.h"
#include "uikernel/operations.h"
#include "uikernel/uimsg.h"
#include "uiresources/actions.h"
#include "uiresources/global_seams.h"
#include "uiresources/relations.h"
#include "uiresources/trailline.h"
#include "uiresources/valtext.h"

namespace {

constexpr int kTdLevel4 = UI_MSG_INTERNAL;
constexpr int kTdLevel9 = UI_MSG_USER | UI_MSG_SEVERE;
constexpr int kTdMaxClassAttrs = 10;
constexpr int kTdReplayActionOp = 2182;

// Attributes of the data forms.
constexpr int kTdX = 21, kTdY = 22, kTdSet = 31, kTdThreeState = 50, kTdNames = 67, kTdWidth = 70, kTdHeight = 71;
constexpr int kTdSelectedNames = 72, kTdSelectableNames = 73, kTdInteger = 115, kTdCursorPos = 138, kTdMaximized = 148;
constexpr int kTdMinimized = 169, kTdMinWidth = 192, kTdMinHeight = 193, kTdKeyPressed = 202, kTdValue = 15;
constexpr int kTdMenuActivateComp = 237, kTdDouble = 252, kTdInputType = 259, kTdPassword = 269, kTdLastEnteredItem = 346;
constexpr int kTdTreeKeyPressed = 285, kTdLastEnteredGroup = 371, kTdFocus = 29, kTdUpdate = 7;
constexpr int kTdActivateDialogOp = 2010, kTdLastEnteredItemId = 347, kTdMenuBar = 13, kTdVisibleNames = 394;
constexpr int kTdPopup = 41;
constexpr int kTdMenuCloseOp = 2025, kTdGetCaretPositionOp = 2091, kTdSetSelectionPositionOp = 2094,
              kTdGetSelectionPositionOp = 2095;
constexpr int kTdItemModifyOp = 2201, kTdItemInquireOp = 2202, kTdItemIndexModifyOp = 2279,
              kTdItemIndexInquireOp = 2280, kTdCheckSensitive = 544, kTdCheckVisible = 173;
constexpr int kTdExpand = 29, kTdExpanded = 4, kTdGroupModifyOp = 2269, kTdGroupIndexModifyOp = 2282;
constexpr int kTdTextChanged = 364, kTdLastKeyPressed = 478, kTdRichText = 505, kTdRichValue = 508;

// Attributes whose failure to be set leaves the line good unless strict.
constexpr int kTdLenient[] = {115, 236, 302, 442, 488, 500};

struct td_class_action {
  int class_id;
  int action;
  std::vector<int> attributes;
};

struct td_state {
  std::vector<td_class_action> actions;  // sorted by class id, then action
  int strict = -1;
};

td_state& td() {
  static td_state state;
  return state;
}

bool td_valid(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }
bool td_has(DBHandle key, int id) { return td_valid(key) && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

std::vector<td_class_action>::iterator td_find(int class_id, int action) {
  std::vector<td_class_action>& list = td().actions;
  auto at = std::lower_bound(list.begin(), list.end(), std::make_pair(class_id, action),
                             [](const td_class_action& e, const std::pair<int, int>& key) {
                               return std::make_pair(e.class_id, e.action) < key;
                             });
  if (at != list.end() && at->class_id == class_id && at->action == action) return at;
  return list.end();
}

int td_kind(int attribute) {
  int code = 0;
  if (attribute < 1 || attribute > UI_ATTR_MAX_ID || _ui_krn_attr_data_type(attribute, &code) != 0) return -1;
  return code;
}

bool td_text_kind(int kind) { return (kind & ~UI_KIND_ARRAY) == UI_KIND_ASCII || (kind & ~UI_KIND_ARRAY) == UI_KIND_WCHAR; }

// Storage for one value of any kind.
struct td_value {
  int kind = 0;
  int count = 0;
  int integer = 0;
  double real = 0;
  void* pointer = nullptr;  // text or array
  void* out() {
    if ((kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind)) return &pointer;
    return kind == UI_KIND_FLOAT ? static_cast<void*>(&real) : static_cast<void*>(&integer);
  }
  // The data word of the attribute layer: integers and texts by value,
  // reals by address, arrays as their first element.
  const void* data() const {
    if ((kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind)) return pointer;
    if (kind == UI_KIND_FLOAT) return &real;
    return reinterpret_cast<const void*>(static_cast<intptr_t>(integer));
  }
  ~td_value() { _ui_trail_free_value(kind, pointer, count); }
};

// Sets an attribute through the class's modify method when it has one.
int td_set(DBHandle component, int attribute, const void* data, int count) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods != nullptr && methods->modify != nullptr) return methods->modify(component, attribute, data, count);
  return _ui_attr_modify(component, attribute, data, count);
}

int td_set_int(DBHandle component, int attribute, int value) {
  return td_set(component, attribute, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 1);
}

int td_read(const WCHAR** cursor, int kind, td_value* value) {
  value->kind = kind;
  const int read = _ui_trail_read_value_from(cursor, kind, value->out());
  value->count = read > 0 ? read : 0;
  return read;
}

// A position or size from units; the caller's attribute holds 16 bits.
bool td_to_pixels(double units, int x, int* out) {
  const double pixels = std::round(trl_hooks().units_to_pixels(units, x));
  if (!(pixels >= -32768.0 && pixels <= 32767.0)) {
    _ui_msg_error(kTdLevel4, "%s: value %.1f does not fit a window position or size", "_ui_trail_read_window_position",
                  pixels);
    return false;
  }
  *out = static_cast<int>(pixels);
  return true;
}

int td_position(int pixels) { return pixels == -32768 || pixels < -16384 ? -32768 : pixels; }

void td_maximize(DBHandle component, int on) {
  if (td_has(component, kTdMaximized) && _ui_attr_retrieve_int(component, kTdMaximized) != on) {
    td_set_int(component, kTdMaximized, on);
  }
}

}  // namespace

void trl_data_reset() { td() = td_state{}; }

int trl_show(DBHandle component, int action) {
  return _ui_krn_class_do_operation(component, kTdReplayActionOp, action) == 0 ? 0 : -1;
}

int trl_class_write(DBHandle component, int action) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(kTdLevel4, "%s - failed to get instance methods from component: %s", "_ui_krn_write_trail_data",
                  _ui_msg_component_path(component));
    return -1;
  }
  if (methods->write_trail_data == nullptr) return -1;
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
  if (attributes == nullptr || count < 1 || count > kTdMaxClassAttrs) {
    _ui_msg_error(kTdLevel4, "%s: invalid number of attributes", fn);
    return -1;
  }
  if (td_find(class_id, action) != td().actions.end()) {
    _ui_msg_error(kTdLevel4, "%s: class and action already registered", fn);
    return -1;
  }
  std::vector<td_class_action>& list = td().actions;
  td_class_action entry{class_id, action, std::vector<int>(attributes, attributes + count)};
  auto at = std::upper_bound(list.begin(), list.end(), entry, [](const td_class_action& a, const td_class_action& b) {
    return std::make_pair(a.class_id, a.action) < std::make_pair(b.class_id, b.action);
  });
  list.insert(at, std::move(entry));
  return 0;
}

int _ui_trail_register_class_attr(int class_id, int action, int attribute) {
  return _ui_trail_register_class_action(class_id, action, 1, &attribute);
}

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
  const std::vector<int> list(attributes, attributes + count);
  int result = 0;
  for (int attribute : list) {
    td_value value;
    value.kind = td_kind(attribute);
    if (value.kind < 0) return -1;
    if (td_read(cursor, value.kind, &value) < 0) return -1;
    if (td_set(component, attribute, value.data(), value.count) != 0) {
      const bool lenient = s.strict == 0 && std::find(std::begin(kTdLenient), std::end(kTdLenient), attribute) != std::end(kTdLenient);
      if (!lenient && result == 0) result = -1;
    }
  }
  return result;
}

// ---- Values -----------------------------------------------------------------

void _ui_trail_free_value(int kind, void* value, int count) {
  if (value == nullptr) return;
  if ((kind & UI_KIND_ARRAY) != 0) {
    _ui_parser_free_array(kind, value, count);
  } else if (td_text_kind(kind)) {
    freemem(value);
  }
}

WCHAR* _ui_trail_data_line(const WCHAR** cursor) {
  if (cursor != nullptr && *cursor != nullptr) return nullptr;
  WCHAR* line = nullptr;
  if (_ui_trail_get_line(&line) == 0) {
    _ui_msg_error(kTdLevel4, "Unexpected end of trail file");
    return nullptr;
  }
  return line;
}

int _ui_trail_read_value_from(const WCHAR** cursor, int kind, void* out) {
  if (cursor == nullptr) return -1;
  if (*cursor == nullptr) {
    // Each such value occupies a line of its own.
    WCHAR* line = _ui_trail_data_line(cursor);
    if (line == nullptr) return -1;
    const WCHAR* at = line;
    const int read = _ui_trail_read_value_by_type(&at, kind, out);
    freemem(line);
    return (kind & UI_KIND_ARRAY) != 0 ? read : (read == 1 ? 1 : -1);
  }
  const int read = _ui_trail_read_value_by_type(cursor, kind, out);
  if ((kind & UI_KIND_ARRAY) == 0 && read != 1) return -1;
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
  if (!td_has(component, attribute)) {
    _ui_msg_error(kTdLevel4, "Failed to get value of '%s' in write to trail file.", _ui_krn_attr_name(component, attribute));
    return -1;
  }
  int integer = 0;
  double real = 0;
  void* pointer = nullptr;
  const int count = _ui_attr_retrieve(component, attribute,
                                      (kind & UI_KIND_ARRAY) != 0 || td_text_kind(kind) ? static_cast<void*>(&pointer)
                                      : kind == UI_KIND_FLOAT                            ? static_cast<void*>(&real)
                                                                                         : static_cast<void*>(&integer));
  if (count < 0) {
    _ui_msg_error(kTdLevel4, "Failed to get value of '%s' in write to trail file.", _ui_krn_attr_name(component, attribute));
    return -1;
  }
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
  const int key = td_has(component, kTdLastKeyPressed) ? _ui_attr_retrieve_int(component, kTdLastKeyPressed) : 0;
  // Ctrl+A alone selects everything: the line says so instead of naming all.
  if (((key >> 24) & 0x7) == 2 && ((key >> 16) & 0xFF) == 0x41) {
    const int all = -1;
    return _ui_trail_write_value_by_type(1, &all, UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
  }
  return _ui_trail_write_selected_names(component, action);
}

int _ui_trail_write_selected_names(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, kTdSelectedNames, 1, UI_TRAIL_END_LINE);
}

namespace {

// Window position or geometry in units; an empty array for a maximised window.
int td_write_window(DBHandle component, bool geometry) {
  std::vector<double> values;
  if (!(td_has(component, kTdMaximized) && _ui_attr_retrieve_int(component, kTdMaximized) != 0)) {
    const ui_trail_hooks& hooks = trl_hooks();
    const int x = _ui_attr_retrieve_int(component, kTdX);
    const int y = _ui_attr_retrieve_int(component, kTdY);
    values.push_back(x == -32768 ? -32768.0 : hooks.pixels_to_units(x, 1));
    values.push_back(y == -32768 ? -32768.0 : hooks.pixels_to_units(y, 0));
    if (geometry) {
      values.push_back(hooks.pixels_to_units(_ui_attr_retrieve_int(component, kTdWidth), 1));
      values.push_back(hooks.pixels_to_units(_ui_attr_retrieve_int(component, kTdHeight), 0));
    }
  }
  return _ui_trail_write_value_by_type(static_cast<int>(values.size()), values.data(), UI_KIND_ARRAY | UI_KIND_FLOAT,
                                       0, UI_TRAIL_END_LINE);
}

}  // namespace

int _ui_trail_write_window_position(DBHandle component, int /*action*/) { return td_write_window(component, false); }

int _ui_trail_write_window_geometry(DBHandle component, int /*action*/) { return td_write_window(component, true); }

namespace {

int td_value_attr(DBHandle component) {
  const bool rich = td_has(component, kTdRichText) && _ui_attr_retrieve_int(component, kTdRichText) != 0 &&
                    td_has(component, kTdRichValue) && td_has(component, kTdValue);
  return rich ? kTdRichValue : kTdValue;
}

}  // namespace

int _ui_trail_write_value(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, td_value_attr(component), 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_value_masked(DBHandle component, int action) {
  if (!(td_has(component, kTdPassword) && _ui_attr_retrieve_int(component, kTdPassword) != 0)) {
    return _ui_trail_write_value(component, action);
  }
  const auto* text = static_cast<const WCHAR*>(_ui_attr_retrieve_ptr(component, kTdValue));
  const std::u16string stars(text != nullptr ? std::char_traits<WCHAR>::length(text) : 0, u'*');
  return _ui_trail_write_value_by_type(1, stars.c_str(), UI_KIND_WCHAR, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_number(DBHandle component, int /*action*/) {
  const bool real = td_has(component, kTdInputType) && _ui_attr_retrieve_int(component, kTdInputType) == 3;
  return _ui_trail_write_attr(component, real ? kTdDouble : kTdInteger, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_check_state(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, kTdSet, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_key_pressed(DBHandle component, int /*action*/) {
  const int key = _ui_attr_retrieve_int(component, kTdKeyPressed);
  if (_ui_trail_write_value_by_type(1, &key, UI_KIND_INT32, 0, UI_TRAIL_SAME_LINE) != 0) return -1;
  const char16_t* text = _ui_accelerator_text(key);
  return _ui_trail_write_value_by_type(1, text != nullptr ? text : u"", UI_KIND_WCHAR, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_last_entered_item(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, kTdLastEnteredItem, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_dock_entered(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, kTdLastEnteredItem, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_popup_over(DBHandle component, int /*action*/) {
  const char* name = static_cast<const char*>(_ui_attr_retrieve_ptr(component, kTdMenuActivateComp));
  const char* one[1] = {name != nullptr ? name : ""};
  return _ui_trail_write_value_by_type(1, one, UI_KIND_ARRAY | UI_KIND_ASCII, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_write_cursor_and_key(DBHandle component, int /*action*/) {
  int* cursor = nullptr;
  const int count = _ui_attr_retrieve(component, kTdCursorPos, &cursor);
  if (count == 2 && cursor != nullptr) {
    const int values[3] = {cursor[0], cursor[1], _ui_attr_retrieve_int(component, kTdKeyPressed)};
    return _ui_trail_write_value_by_type(3, values, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
  }
  return _ui_trail_write_attr(component, kTdCursorPos, 1, UI_TRAIL_END_LINE);
}

// The entered item and its check state on one line.
int _ui_trail_write_item_check(DBHandle component, int /*action*/) {
  const char* name = td_has(component, kTdLastEnteredItem)
                         ? static_cast<const char*>(_ui_attr_retrieve_ptr(component, kTdLastEnteredItem))
                         : nullptr;
  if (name == nullptr || *name == 0) return -1;
  int set = 0;
  if (_ui_krn_class_do_operation(component, kTdItemInquireOp, name, kTdSet, &set, 0) != 0) return -1;
  if (_ui_trail_write_value_by_type(1, name, UI_KIND_ASCII, 0, UI_TRAIL_SAME_LINE) != 0) return -1;
  return _ui_trail_write_value_by_type(1, &set, UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

// The two ends of the text selection, the caret's end second.
int _ui_trail_write_text_selection(DBHandle component, int /*action*/) {
  int caret = 0;
  int start = 0;
  int end = 0;
  if (_ui_krn_class_do_operation(component, kTdGetCaretPositionOp, &caret) != 0 ||
      _ui_krn_class_do_operation(component, kTdGetSelectionPositionOp, &start, &end) != 0) {
    return -1;
  }
  const int ends[2] = {caret == start ? end : start, caret == start ? start : end};
  return _ui_trail_write_value_by_type(2, ends, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

// ---- Readers ----------------------------------------------------------------

int _ui_trail_read_menu_selection(DBHandle component, int action, const WCHAR** cursor) {
  td_value count;
  if (td_read(cursor, UI_KIND_INT32, &count) < 0) return -1;
  std::vector<std::string> names;
  if (count.integer < 0) {
    const int from = td_has(component, kTdSelectableNames) ? kTdSelectableNames : kTdNames;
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
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  std::vector<const char*> list;
  for (const std::string& n : names) list.push_back(n.c_str());
  if (td_set(component, kTdSelectedNames, list.data(), static_cast<int>(list.size())) != 0) return -1;
  if (list.size() == 1 && td_has(component, kTdLastEnteredItem)) td_set(component, kTdLastEnteredItem, list[0], 1);
  return 0;
}

int _ui_trail_read_selection(DBHandle component, int action, const WCHAR** cursor) {
  td_value names;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set(component, kTdSelectedNames, names.pointer, names.count) != 0 ? -1 : 0;
}

int _ui_trail_read_selection_close(DBHandle component, int action, const WCHAR** cursor) {
  if (_ui_trail_read_selection(component, action, cursor) != 0) return -1;
  if (_ui_trail_tutorial_mode() == 0 && _ui_krn_class_do_operation(component, kTdMenuCloseOp) != 0) return -1;
  return td_has(component, kTdTextChanged) && td_set_int(component, kTdTextChanged, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_group_expand(DBHandle component, int action, const WCHAR** cursor) {
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  const char* group = static_cast<const char*>(name.pointer);
  if (td_set(component, kTdLastEnteredGroup, group, 1) != 0) return -1;
  const int expanded = action == kTdExpand ? 1 : 0;
  const int failed = *group != 0
                         ? _ui_krn_class_do_operation(component, kTdGroupModifyOp, group, kTdExpanded, expanded, 0)
                         : _ui_krn_class_do_operation(component, kTdGroupIndexModifyOp, -1, kTdExpanded, expanded, 0);
  return failed != 0 ? -1 : 0;
}

int _ui_trail_read_item_check(DBHandle component, int action, const WCHAR** cursor) {
  td_value name;
  td_value state;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0 || td_read(cursor, UI_KIND_INT32, &state) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  const char* item = static_cast<const char*>(name.pointer);
  if (td_set(component, kTdLastEnteredItem, item, 1) != 0) return -1;
  int index = -1;
  if (*item != 0) {
    int sensitive = 0;
    int visible = 0;
    int failed = 0;
    if (td_has(component, kTdLastEnteredItemId)) {
      index = _ui_attr_retrieve_int(component, kTdLastEnteredItemId);
      failed = _ui_krn_class_do_operation(component, kTdItemIndexInquireOp, index, kTdCheckSensitive, &sensitive,
                                          kTdCheckVisible, &visible, 0);
    } else {
      failed = _ui_krn_class_do_operation(component, kTdItemInquireOp, item, kTdCheckSensitive, &sensitive,
                                          kTdCheckVisible, &visible, 0);
    }
    if (failed != 0 || sensitive == 0 || visible == 0) {
      _ui_msg_error(kTdLevel9, "Item '%s' of component %s is not available %s", item,
                    _ui_msg_component_path(component), sensitive != 0 ? "(invisible)" : "(insensitive)");
      return -1;
    }
  }
  const int failed = index >= 0 || *item == 0
                         ? _ui_krn_class_do_operation(component, kTdItemIndexModifyOp, index, kTdSet, state.integer, 0)
                         : _ui_krn_class_do_operation(component, kTdItemModifyOp, item, kTdSet, state.integer, 0);
  return failed != 0 ? -1 : 0;
}

int _ui_trail_read_menu_close(DBHandle component, int /*action*/, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return 0;
  return _ui_krn_class_do_operation(component, kTdMenuCloseOp) != 0 ? -1 : 0;
}

int _ui_trail_read_text_selection(DBHandle component, int action, const WCHAR** cursor) {
  td_value ends;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &ends) < 0 || ends.count < 2) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  const auto* at = static_cast<const int*>(ends.pointer);
  return _ui_krn_class_do_operation(component, kTdSetSelectionPositionOp, at[0], at[1]) != 0 ? -1 : 0;
}

int _ui_trail_read_window_position(DBHandle component, int action, const WCHAR** cursor) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_FLOAT, &values) < 0) return -1;
  if (values.count == 0) {
    td_maximize(component, 1);
    return 0;
  }
  const auto* real = static_cast<const double*>(values.pointer);
  int x = -32768;
  int y = -32768;
  if (!td_to_pixels(real[0], 1, &x) || (values.count > 1 && !td_to_pixels(real[1], 0, &y))) return -1;
  td_maximize(component, 0);
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  if (td_set_int(component, kTdX, td_position(x)) != 0) return -1;
  return values.count > 1 && td_set_int(component, kTdY, td_position(y)) != 0 ? -1 : 0;
}

int _ui_trl_get_resize(DBHandle component, int action, const WCHAR** cursor) {
  static const char* const fn = "_ui_trl_get_resize";
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_FLOAT, &values) < 0) return -1;
  if (values.count == 0) {
    td_maximize(component, 1);
    return 0;
  }
  if (values.count != 2 && values.count != 4) return -1;
  const auto* real = static_cast<const double*>(values.pointer);
  int x = -32768, y = -32768, width = -1, height = -1;
  const int at = values.count == 4 ? 2 : 0;
  if (values.count == 4 && (!td_to_pixels(real[0], 1, &x) || !td_to_pixels(real[1], 0, &y))) return -1;
  if (!td_to_pixels(real[at], 1, &width) || !td_to_pixels(real[at + 1], 0, &height)) return -1;
  x = td_position(x);
  y = td_position(y);
  const int min_width = td_has(component, kTdMinWidth) ? _ui_attr_retrieve_int(component, kTdMinWidth) : 0;
  const int min_height = td_has(component, kTdMinHeight) ? _ui_attr_retrieve_int(component, kTdMinHeight) : 0;
  const std::string name = trl_name(component);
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
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  if (x != -32768 && td_set_int(component, kTdX, x) != 0) return -1;
  if (y != -32768 && td_set_int(component, kTdY, y) != 0) return -1;
  if (td_set_int(component, kTdWidth, width) != 0) return -1;
  return td_set_int(component, kTdHeight, height) != 0 ? -1 : 0;
}

int _ui_trail_read_value(DBHandle component, int action, const WCHAR** cursor) {
  const int attribute = td_value_attr(component);
  td_value value;
  if (td_read(cursor, td_kind(attribute), &value) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  if (td_set(component, attribute, value.data(), value.count) != 0) return -1;
  if (td_has(component, kTdTextChanged)) td_set_int(component, kTdTextChanged, 1);
  return 0;
}

int _ui_trail_read_number(DBHandle component, int action, const WCHAR** cursor) {
  const int type = td_has(component, kTdInputType) ? _ui_attr_retrieve_int(component, kTdInputType) : 0;
  if (type != 2 && type != 3) return -1;
  const int attribute = type == 3 ? kTdDouble : kTdInteger;
  td_value value;
  if (td_read(cursor, td_kind(attribute), &value) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set(component, attribute, value.data(), 1) != 0 ? -1 : 0;
}

int _ui_trail_read_check_state(DBHandle component, int action, const WCHAR** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return -1;
  int state = 0;
  if (**cursor == 0) {
    // No datum: the click goes one state further.
    const int states = td_has(component, kTdThreeState) && _ui_attr_retrieve_int(component, kTdThreeState) != 0 ? 3 : 2;
    state = (_ui_attr_retrieve_int(component, kTdSet) + 1) % states;
  } else {
    const WCHAR* at = *cursor;
    while (*at == u' ' || *at == u'\t') ++at;
    if (*at == u'\\') *cursor = nullptr;
    td_value value;
    if (td_read(cursor, UI_KIND_INT32, &value) < 0) return -1;
    state = value.integer;
  }
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set_int(component, kTdSet, state) != 0 ? -1 : 0;
}

int _ui_trail_read_key_pressed(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value key;
  if (td_read(cursor, UI_KIND_INT32, &key) < 0) return -1;
  // The accelerator text after it is for the reader of the file.
  if (cursor != nullptr) *cursor = nullptr;
  return td_set_int(component, kTdKeyPressed, key.integer & ~(1 << 23)) != 0 ? -1 : 0;
}

int _ui_trail_read_last_entered_item(DBHandle component, int action, const WCHAR** cursor) {
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set(component, kTdLastEnteredItem, name.pointer, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_dock_entered(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  return td_set(component, kTdLastEnteredItem, name.pointer, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_dock_popup(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  // Not written to the trail again: the line being played is recorded when
  // its own action is delivered.
  _ui_krn_process_act_prepost(component, kTdPopup, nullptr, 0, 0, 0);
  return 0;
}

int _ui_trl_get_popup_over_component(DBHandle component, int action, const WCHAR** cursor) {
  td_value names;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names) < 0) return -1;
  if (names.count != 1) {
    _ui_msg_error(kTdLevel4, "%s: Bad trail line", "_ui_trl_get_popup_over_component");
    return 0;
  }
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set(component, kTdMenuActivateComp, static_cast<char**>(names.pointer)[0], 1) != 0 ? -1 : 0;
}

int _ui_trail_read_cursor_and_key(DBHandle component, int action, const WCHAR** cursor) {
  td_value values;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &values) < 0) return -1;
  const auto* v = static_cast<const int*>(values.pointer);
  const int count = values.count == 2 || values.count == 3 ? 2 : 0;
  const int key = values.count == 3 ? v[2] : 0;
  if (td_set_int(component, kTdKeyPressed, key) != 0) return -1;
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set(component, kTdCursorPos, count > 0 ? v : nullptr, count) != 0 ? -1 : 0;
}

int _ui_trail_read_replay_only(DBHandle component, int action, const WCHAR** /*cursor*/) {
  return _ui_trail_tutorial_mode() != 0 ? trl_show(component, action) : 0;
}

int _ui_trail_read_minimize(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set_int(component, kTdMinimized, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_restore(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set_int(component, kTdMinimized, 0) != 0 ? -1 : 0;
}

namespace {

// Tree key codes as the component keeps them and as the trail writes them.
constexpr int kTdTreeKeyMap[][2] = {{1, 2}, {2, 3}, {3, 4}, {4, 6}, {5, 7}, {6, 8}, {7, 9}, {8, 5}, {9, 14}, {13, 1}, {14, 13}};

int td_tree_key(int code, bool to_trail) {
  for (const auto& pair : kTdTreeKeyMap) {
    if (pair[to_trail ? 0 : 1] == code) return pair[to_trail ? 1 : 0];
  }
  return code;
}

}  // namespace

int _ui_trail_write_last_entered_group(DBHandle component, int /*action*/) {
  return _ui_trail_write_attr(component, kTdLastEnteredGroup, 1, UI_TRAIL_END_LINE);
}

int _ui_trail_write_item_with_group(DBHandle component, int item_attr, int group_attr, int ending) {
  const char* group = td_has(component, group_attr) ? static_cast<const char*>(_ui_attr_retrieve_ptr(component, group_attr))
                                                    : nullptr;
  if (group == nullptr || *group == 0) return _ui_trail_write_attr(component, item_attr, 1, ending);
  if (_ui_trail_write_attr(component, item_attr, 1, UI_TRAIL_SAME_LINE) != 0) return -1;
  return _ui_trail_write_attr(component, group_attr, 0, ending);
}

int _ui_trail_write_last_entered_with_group(DBHandle component, int /*action*/) {
  return _ui_trail_write_item_with_group(component, kTdLastEnteredItem, kTdLastEnteredGroup, UI_TRAIL_END_LINE);
}

int _ui_trail_write_tree_key(DBHandle component, int /*action*/) {
  int* key = nullptr;
  const int count = _ui_attr_retrieve(component, kTdTreeKeyPressed, &key);
  if (count < 2 || key == nullptr) return _ui_trail_write_attr(component, kTdTreeKeyPressed, 1, UI_TRAIL_END_LINE);
  const int values[2] = {key[0], (key[1] & 0xE0) | td_tree_key(key[1] & 0x1F, true)};
  return _ui_trail_write_value_by_type(2, values, UI_KIND_ARRAY | UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

int _ui_trail_read_value_update(DBHandle component, int action, const WCHAR** cursor) {
  if (cursor == nullptr || *cursor == nullptr) return -1;
  const WCHAR* at = *cursor;
  while (*at == u' ' || *at == u'\t') ++at;
  if (*at == 0 || *at == u'\r' || *at == u'\n') return 0;
  if (*at == u'\\') *cursor = nullptr;
  if (_ui_trail_read_value(component, action, cursor) != 0) return -1;
  _ui_krn_deliver_action(component, kTdUpdate, 0);
  return 0;
}

int _ui_trail_get_item(DBHandle component, int action, int name_attr, int index_attr, const WCHAR** cursor,
                       int* index) {
  *index = -1;
  td_value name;
  if (td_read(cursor, UI_KIND_ASCII, &name) < 0) return -1;
  const char* text = static_cast<const char*>(name.pointer);
  if (!td_has(component, index_attr)) {
    if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
    return td_set(component, name_attr, text, 1) != 0 ? -1 : 0;
  }
  if (*text != 0) {
    // A menu bar that shows only some of its items counts among those.
    char** names = nullptr;
    int count = 0;
    if (_ui_krn_get_class_id(component) == kTdMenuBar && td_has(component, kTdVisibleNames)) {
      count = _ui_attr_retrieve(component, kTdVisibleNames, &names);
    }
    if (count <= 0) {
      names = nullptr;
      count = td_has(component, kTdNames) ? _ui_attr_retrieve(component, kTdNames, &names) : 0;
    }
    for (int i = 0; i < count && names != nullptr && *index < 0; ++i) {
      if (names[i] != nullptr && std::strcmp(names[i], text) == 0) *index = i;
    }
    if (*index < 0) {
      _ui_msg_error(kTdLevel4, "%s: item '%s' is not in UI_names_Attr on %s", "_ui_trail_get_item", text,
                    _ui_msg_component_path(component));
      return -1;
    }
  }
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  return td_set_int(component, index_attr, *index) != 0 ? -1 : 0;
}

int _ui_trail_read_item_with_group(DBHandle component, int action, int name_attr, int index_attr, int group_attr,
                                   const WCHAR** cursor) {
  int index = -1;
  if (_ui_trail_get_item(component, action, name_attr, index_attr, cursor, &index) != 0) return -1;
  if (index >= 0 || *cursor == nullptr) return 0;
  td_value group;
  if (td_read(cursor, UI_KIND_ASCII, &group) < 0) return -1;
  return td_set(component, group_attr, group.pointer, 1) != 0 ? -1 : 0;
}

int _ui_trail_read_last_entered_group(DBHandle component, int action, const WCHAR** cursor) {
  return _ui_trail_read_item_with_group(component, action, kTdLastEnteredItem, kTdLastEnteredItemId,
                                        kTdLastEnteredGroup, cursor);
}

int _ui_trail_read_tree_key(DBHandle component, int /*action*/, const WCHAR** cursor) {
  td_value key;
  if (td_read(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &key) < 0) return -1;
  auto* values = static_cast<int*>(key.pointer);
  if (key.count >= 2) values[1] = (values[1] & ~0x1F) | td_tree_key(values[1] & 0x1F, false);
  return td_set(component, kTdTreeKeyPressed, values, key.count) != 0 ? -1 : 0;
}

int _ui_trail_read_focus(DBHandle component, int action, const WCHAR** /*cursor*/) {
  if (_ui_trail_tutorial_mode() != 0) return trl_show(component, action);
  const DBHandle device = _ui_krn_get_device(component);
  if (!td_valid(device) || db_key_name(component) == nullptr) return -1;
  if (td_has(device, kTdFocus) && td_set(device, kTdFocus, db_key_name(component), 1) != 0) return -1;
  if (_ui_krn_operation_exists(device, kTdActivateDialogOp) != 0) _ui_krn_class_do_operation(device, kTdActivateDialogOp);
  return 0;
}

// ---- The kernel's global operations and attributes --------------------------

void _ui_trail_install_global_seams() {
  ui_global_seams table = ui_global_seams_install(ui_global_seams{});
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
  table.trail_suspend = [](int suspend) {
    _ui_trail_set_reading(suspend == 0 ? 1 : 0);
    return 0;
  };
  table.trail_set_input_file = _ui_trail_set_input_file;
  table.trail_set_output_file = _ui_trail_set_output_file;
  table.trail_register_class_action = _ui_trail_register_class_action;
  ui_global_seams_install(table);
}
