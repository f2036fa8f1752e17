// The inspector's component page: a simple view of a component's identity,
// geometry and flags, an advanced view listing its stored attributes as
// text (marking those that differ from its class), and the editor that
// changes one attribute.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/attrcore.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/images.h"
#include "uikernel/global_names.h"
#include "uikernel/op_ids.h"
#include "uikernel/relations.h"
#include "uipublicapi/ui.h"
#include "uiresources/instances.h"
#include "uiresources/valtext.h"
#include "uistyles/images.h"
#include "uistyles/styles.h"
#include "uispy_internal.h"

namespace spy {
namespace {

// An attribute's type code holds its kind in the low byte and this flag above it: 0x103 is an
// array of kAscii. Code that compares kinds therefore masks with 0xFF first.
constexpr int kArray = 0x100;
enum Kind { kInt32 = 1, kFloat = 2, kAscii = 3, kWchar = 4, kVoid = 5, kInt1 = 6, kInt8 = 7, kInt16 = 8 };
// Background of the rows in the advanced list whose value differs from the class; the others carry
// -1.
constexpr int kModifiedColour = 29949923;
// The value that means "not set" for positions and similar integers. int_text shows it as
// UI_UNUSED and show_simple takes it as having no position.
constexpr int kUnused = -32768;
// The editor's handlers address the window by this one name, in line with the single record kept
// by editing().
constexpr const char* kEditor = "uispy_attr_mod_dlg";

// These kinds travel as a plain int when they are single values. In arrays their elements differ
// in width, which attr_is_default and modify_attribute handle case by case.
bool int_kind(int kind) { return kind == kInt32 || kind == kInt1 || kind == kInt8 || kind == kInt16; }

// The data type of an attribute id, 0 without one.
int data_type(int id) {
  // 0 is free to mean failure because the kinds start at 1. Callers skip such an attribute.
  int code = 0;
  if (_ui_krn_attr_data_type(id, &code) != 0) return 0;
  return code;
}

// The attribute lets the compiler check the arguments against the format string, which a variadic
// function would not get otherwise.
std::string format(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* f, ...) {
  // Longer results are cut at 255 characters. Texts of unknown length, such as function names and
  // string values, are therefore joined on by the callers and do not pass through here.
  char buffer[256];
  va_list args;
  va_start(args, f);
  std::vsnprintf(buffer, sizeof buffer, f, args);
  va_end(args);
  return buffer;
}

// ---- Enumerated values --------------------------------------------------------------------

struct Enumerated {
  const char* attributes;  // names, ' ' between
  std::vector<const char*> names;
};

// The value of an attribute is the position of its name in the list, so Orientation 1 is
// "UI_VERTICAL". A new name must go in at its own value, and a gap needs a filler, as "0" is for
// _PowerState. Attributes that share a set of values share an entry.
const std::vector<Enumerated>& enumerated() {
  static const std::vector<Enumerated> table = {
      {"SelectionPolicy ColumnSelectionPolicy RowSelectionPolicy",
       {"UI_NO_SELECT", "UI_SINGLE_SELECT", "UI_BROWSE_SELECT", "UI_MULTIPLE_SELECT", "UI_EXTENDED_SELECT",
        "UI_TREE_SPARSE_SELECT"}},
      {"DialogStyle",
       {"UI_MENU_MODAL", "UI_MODELESS", "UI_PARENT_MODAL", "UI_APPLICATION_MODAL", "UI_MESSAGE_MODELESS",
        "UI_MENU_MODELESS", "UI_WORKING"}},
      {"Orientation", {"UI_HORIZONTAL", "UI_VERTICAL"}},
      {"HelpType", {"UI_POP_HELP", "UI_MSG_HELP", "UI_ALL_HELP", "UI_NO_HELP"}},
      {"StartLocation ScrollBarPosition Gravity CascadeDirection",
       {"UI_DEFAULT_LOCATION", "UI_TOP_LEFT", "UI_TOP_MIDDLE", "UI_TOP_RIGHT", "UI_MIDDLE_LEFT", "UI_MIDDLE_MIDDLE",
        "UI_MIDDLE_RIGHT", "UI_BOTTOM_LEFT", "UI_BOTTOM_MIDDLE", "UI_BOTTOM_RIGHT"}},
      {"ButtonStyle", {"UI_CHECK_STYLE", "UI_TOGGLE_STYLE", "UI_TOOL_STYLE", "UI_FLAT_STYLE", "UI_LINK_STYLE"}},
      {"HighlightStyle", {"UI_HIGHLIGHT_ALL", "UI_HIGHLIGHT_ITEM"}},
      {"ModalOveride",
       {"UI_NORMAL", "UI_ASYNC", "UI_CAN_DISMISS_MENUS", "UI_COMMAND", "UI_ALWAYS_DISMISS_MENUS"}},
      {"ListType", {"UI_STANDARD_LIST", "UI_TAB_LIST", "UI_CHECK_LIST", "UI_TAB_CHECK_LIST"}},
      {"Alignment HorzPoint HorzAtPoint VertPoint VertAtPoint LabelAlignment",
       {"UI_LEFT", "UI_RIGHT", "UI_CENTER", "UI_TOP", "UI_BOTTOM"}},
      {"ProgressStyle", {"UI_NO_VALUE", "UI_VALUE", "UI_PERCENTAGE_VALUE", "UI_INTERVAL_VALUE"}},
      {"LineStyle", {"UI_SOLID", "UI_DOTTED", "UI_DASHED"}},
      {"DrawingMode", {"UI_COPY", "UI_NOT", "UI_AND", "UI_OR", "UI_XOR"}},
      {"HorzMethod VertMethod", {"UI_ABSOLUTE", "UI_RELATIVE"}},
      {"InputType", {"UI_STRING", "UI_WSTRING", "UI_INTEGER", "UI_DOUBLE", "UI_FRACTION", "UI_RELATION"}},
      {"FillMode", {"UI_SOLID", "UI_LIGHT_STIPPLE", "UI_MEDIUM_STIPPLE", "UI_HEAVY_STIPPLE"}},
      {"DecoratedStyle",
       {"UI_SHADOW_IN", "UI_SHADOW_OUT", "UI_SHADOW_BUTTON_IN", "UI_SHADOW_BUTTON_OUT", "UI_SHADOW_ETCHED_IN",
        "UI_SHADOW_ETCHED_OUT"}},
      {"FontClass",
       {"UI_DEFAULT_FONT", "UI_MENU_FONT", "UI_POPUPHELP_FONT", "UI_MESSAGE_FONT", "UI_TITLEBAR_FONT",
        "UI_FIXED_FONT", "UI_DESKTOP_FONT"}},
      {"ReadingOrder", {"UI_LEFT_TO_RIGHT", "UI_RIGHT_TO_LEFT"}},
      {"_PowerState",
       {"0", "UI_POWER_REQUEST", "UI_POWER_USER_REQUEST", "UI_POWER_SUSPEND", "UI_POWER_RESUME",
        "UI_POWER_USER_RESUME"}},
      {"ArcDirection", {"UI_CLOCKWISE", "UI_COUNTERCLOCKWISE"}},
      {"ArcFillMode", {"UI_PIE", "UI_CHORD"}},
      {"PolygonFillMode", {"UI_WINDING", "UI_ALTERNATE"}},
      {"SystemFunction",
       {"UI_SYSTEM_FUNCTION_NONE", "UI_SYSTEM_FUNCTION_TITLEBAR", "UI_SYSTEM_FUNCTION_MENU",
        "UI_SYSTEM_FUNCTION_TITLE", "UI_SYSTEM_FUNCTION_CLOSE", "UI_SYSTEM_FUNCTION_MINIMIZE",
        "UI_SYSTEM_FUNCTION_MAXIMIZE", "UI_SYSTEM_FUNCTION_HELP", "UI_SYSTEM_FUNCTION_SIZE"}},
      {"CmdUpdateMode", {"UI_CMD_UPDATE_ALLOW_INVISIBLE", "UI_CMD_UPDATE_VISIBLE_ONLY"}},
  };
  return table;
}

// Compares whole words, not parts of them. Looking for "RowSelectionPolicy" (18 letters) passes
// "SelectionPolicy" (15) and "ColumnSelectionPolicy" (21) on length alone and then matches the
// third word. A plain substring search would confuse the three.
bool listed(const char* attributes, const char* name) {
  const size_t n = std::strlen(name);
  for (const char* p = attributes; *p != '\0';) {
    const char* end = std::strchr(p, ' ');
    const size_t len = end != nullptr ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len == n && std::strncmp(p, name, n) == 0) return true;
    if (end == nullptr) break;
    p = end + 1;
  }
  return false;
}

// ---- Value text -----------------------------------------------------------------------

struct Value {
  // Which member counts depends on the type code, which is not kept here: number for a single
  // kFloat, word for the rest, with count beside it for arrays. Nothing may be used while read is
  // false.
  intptr_t word = 0;  // int, pointer or array
  double number = 0.0;
  int count = 0;      // elements of an array
  bool read = false;
};

// The attribute as stored on q (or the live component when q lacks it).
Value read_value(DBHandle q, DBHandle live, int id, int code) {
  Value v;
  DBHandle from = DB_HANDLE_ERROR;
  // The copy q comes first, so that the page stays consistent with what was cached; the live
  // component fills in just for attributes the copy does not hold.
  if (db_value_by_name(q, id) != DB_HANDLE_ERROR) from = q;
  else if (db_key_is_valid(live) != 0 && db_value_by_name(live, id) != DB_HANDLE_ERROR) from = live;
  if (from == DB_HANDLE_ERROR) return v;
  if ((code & kArray) != 0) {
    void* array = nullptr;
    // For an array the result is the number of elements, and a negative one is a failure. An empty
    // array is thus a valid value with count 0.
    const int count = _ui_attr_retrieve(from, id, &array);
    if (count < 0) return v;
    v.word = reinterpret_cast<intptr_t>(array);
    v.count = count;
  } else if ((code & 0xFF) == kFloat) {
    if (_ui_attr_retrieve(from, id, &v.number) < 0) return v;
  } else if (int_kind(code & 0xFF)) {
    int i = 0;
    // A failed retrieval returns with read still false, which makes show_advanced leave the row
    // out.
    if (_ui_attr_retrieve(from, id, &i) < 0) return v;
    v.word = i;
  } else {
    void* p = nullptr;
    if (_ui_attr_retrieve(from, id, &p) < 0) return v;
    v.word = reinterpret_cast<intptr_t>(p);
  }
  v.read = true;
  return v;
}

// The handle in hex with the key's name behind it, for instance "0000002a (unknown)" when 42 is
// not a valid key.
std::string key_text(int value) {
  const auto key = static_cast<DBHandle>(value);
  const char* name = db_key_is_valid(key) != 0 ? db_key_name(key) : nullptr;
  return format("%08x (%s)", static_cast<unsigned>(value), name != nullptr ? name : "unknown");
}

// The tests go from the specific to the general, and the first that fits decides. An enumerated
// name wins over the special values, and the plain number at the end is what remains. The name
// must be the raw one with its leading '_', since the lists below are spelt that way.
std::u16string int_text(const std::string& name, int code, int value) {
  const int kind = code & 0xFF;
  if (const char* e = enum_value_name(name.c_str(), value); e != nullptr) return widen(e);
  if (value == kUnused) return u"UI_UNUSED";
  if (static_cast<DBHandle>(value) == DB_HANDLE_ERROR) return u"DB_HANDLE_ERROR";
  // Flags and the three-valued Set are wrapped in the control characters 1 and 2 around the digit,
  // so 1 becomes \x01, "1", \x02. Values outside 0 to 2 fall through and are shown as numbers.
  if ((kind == kInt1 || name == "Set") && value >= 0 && value <= 2) {
    std::u16string symbol;
    symbol += u'\x01';
    symbol += widen(format("%d", value));
    symbol += u'\x02';
    return symbol;
  }
  // These integers hold database keys, so they are shown with the name of the key they refer to.
  if (listed("_Parent _Associate _PopupMenuID _ChildMenuID _OverlappingAncestor _PopupAncestor _OwnerID _DragMenuID",
             name.c_str()))
    return widen(key_text(value));
  // A set of bits, joined by " | ": 5 is 1 + 4 and reads "UI_DRAGDROP_TEXT | UI_DRAGDROP_FILES".
  // Zero has a name of its own because the loop would leave the text empty.
  if (name == "ValidDropTypes") {
    if (value == 0) return u"UI_DRAGDROP_NOTHING";
    static const char* const kBits[] = {"UI_DRAGDROP_TEXT", "UI_DRAGDROP_IMAGE", "UI_DRAGDROP_FILES",
                                        "UI_DRAGDROP_COMPONENT"};
    std::string out;
    for (int b = 0; b < 4; ++b) {
      if ((value & (1 << b)) == 0) continue;
      if (!out.empty()) out += " | ";
      out += kBits[b];
    }
    return widen(out);
  }
  return widen(format("%d", value));
}

std::u16string value_text(const std::string& name, int code, const Value& v) {
  // Arrays show their length alone; the elements can be seen in the editor that modify_attribute
  // opens.
  if ((code & kArray) != 0) return v.count == 0 ? u"- empty -" : widen(format("%d items", v.count));
  const int kind = code & 0xFF;
  if (kind == kFloat) return widen(format("%g", v.number));
  if (int_kind(kind)) return int_text(name, code, static_cast<int>(v.word));
  if (kind == kAscii || kind == kWchar) {
    std::u16string text;
    if (kind == kAscii) text = widen(v.word != 0 ? reinterpret_cast<const char*>(v.word) : "");
    else if (v.word != 0) text = reinterpret_cast<const char16_t*>(v.word);
    // Quotes set a text apart from numbers and NULL. A null string is shown as an empty pair of
    // quotes. Escaping turns a tab inside the value into "\t", so the one real tab in a row stays
    // the break between name and value.
    return u"\"" + escape_text(text) + u"\"";
  }
  if (v.word == 0) return u"NULL";
  return widen(format("0x%08x", static_cast<unsigned>(v.word)));
}

// ---- Rows -----------------------------------------------------------------------------

struct Row {
  // What the list shows: name and value, or action and function, with a tab between. Rows are
  // sorted by this text.
  std::u16string text;
  // The name of the list item. In the attribute lists it is the attribute id in decimal, which
  // modify_attribute turns back into a number; in the action list it is a running index.
  std::string name;
  int colour = -1;
};

// The key to read: the cache copy for the inspected component.
DBHandle readable(DBHandle component) {
  // Anything other than the inspected component is read directly. The inspected one is read
  // directly too when the cache has no copy under its device and name.
  if (component != DB_HANDLE_ERROR && component == inspected()) {
    const DBHandle device = _ui_krn_get_device(component);
    const char* d = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
    const char* n = db_key_name(component);
    const DBHandle copy = cached_component(d, n);
    if (copy != DB_HANDLE_ERROR) return copy;
  }
  return component;
}

void set_rows(const char* window, const char* list, const std::vector<Row>& rows, bool colours) {
  // The arrays point into the strings of rows, which therefore has to stay unchanged until the
  // ui_modify calls are done.
  std::vector<const char*> names;
  std::vector<const char16_t*> labels;
  std::vector<int> backgrounds;
  for (const Row& r : rows) {
    names.push_back(r.name.c_str());
    labels.push_back(r.text.c_str());
    backgrounds.push_back(r.colour);
  }
  const int n = static_cast<int>(rows.size());
  // Drawing is held back while the contents change and released at the end. A return added in
  // between would leave the list frozen.
  ui_modify(window, list, UI_redraw_Attr, 0, 0);
  // Without colours the list's background attribute is left alone instead of being set to -1 for
  // each row.
  if (colours) {
    ui_modify(window, list, UI_names_Attr, n, names.data(), UI_labels_Attr, n, labels.data(),
              UI_item_background_colors_Attr, n, backgrounds.data(), 0);
  } else {
    ui_modify(window, list, UI_names_Attr, n, names.data(), UI_labels_Attr, n, labels.data(), 0);
  }
  ui_modify(window, list, UI_redraw_Attr, 1, 0);
}

// The index is the action number that show_actions passes to the kernel, so names can be appended
// but not reordered. The count below follows the table by itself.
constexpr const char* kActionNames[] = {
    "NO", "ARM", "DISARM", "SELECT", "ACTIVATE", "CLOSE", "RESIZE", "UPDATE", "INPUT", "DELAY", "BLOCK", "UNBLOCK",
    "MOVE", "LBUTTON_ARM", "LBUTTON_DISARM", "LBUTTON_ACTIVATE", "LBUTTON_DBLCLK", "MBUTTON_ARM", "MBUTTON_DISARM",
    "MBUTTON_ACTIVATE", "MBUTTON_DBLCLK", "RBUTTON_ARM", "RBUTTON_DISARM", "RBUTTON_ACTIVATE", "RBUTTON_DBLCLK",
    "MINIMIZE", "RESTORE", "DRAG", "DROP", "EXPAND", "COLLAPSE", "FOCUSIN", "FOCUSOUT", "LINK", "KEY",
    "TREE_CELL_SELECT", "TREE_CELL_ACTIVATE", "TREE_CELL_INPUT", "TREE_CELL_DELETE", "ENTER", "EXIT", "POPUP", "OPEN",
    "DESTROY_NOTIFY", "TRIGGER_HIGHLIGHT", "HELP", "IDLE", "TRAIL", "KEYDOWN", "KEYUP", "DRAG_OVER", "GRAB_SET",
    "GRAB_REMOVED", "DROP_OVER_NOTHING", "DRAG_FINISHED", "TRAIL_OOS", "TRAIL_END", "DEFAULT_BUTTON", "POPUP_OVER",
    "DRAG_ENTER", "DRAG_LEAVE", "DRAG_OVER_NOTHING", "COLUMN_SELECT", "PRE_MANAGE_NOTIFY", "POST_MANAGE_NOTIFY",
    "POST_CMD_UPDATE_INTERFACE", "POWER", "TRAIL_WRITTEN", "TIMER", "ROW_SELECT", "REDRAW_ENABLED", "TRAIL_PRE_WRITE",
    "WHEEL", "CHILD_RESIZE", "COLOR_UPDATE", "INSTANTIATE_NOTIFY", "CLOSE_NOTIFY", "FOCUS", "DOCKED", "UNDOCKED",
    "GROUP_ACTIVATE", "HTML_ENTER", "HTML_EXIT", "HTML_ACTIVATE", "HTML_RBUTTON_ARM"};
constexpr int kActionCount = static_cast<int>(sizeof kActionNames / sizeof kActionNames[0]);

// The component's callbacks, one row each; their functions' names only
// once asked for, since looking them up is slow.
void show_actions(const char* window, DBHandle component, DBHandle q) {
  std::vector<Row> rows;
  if (db_key_is_valid(component) != 0 && db_value_by_name(q, UI_action_list_Attr) != DB_HANDLE_ERROR) {
    // The double-click action on the list is the state: as long as it is bound, names have not
    // been asked for. show_function_names removes it and then shows the page again.
    const bool names = ui_action_is_set(window, "actions", UI_Activate_Action) == 0;
    int index = 0;
    for (int action = 0; action < kActionCount; ++action) {
      std::vector<ui_action_entry> entries;
      // An action number without callbacks is simply passed over, so the loop can try all of them.
      if (_ui_krn_get_action_callbacks(component, action, &entries) != 0) continue;
      for (const ui_action_entry& e : entries) {
        std::string function = "<Unavailable, double-click here to show>";
        if (names) {
          const char* n = ui_platform_upcalls_current()._ui_function_name(reinterpret_cast<const void*>(e.function));
          function = n != nullptr && *n != '\0' ? n : "<unknown>";
        }
        Row r;
        // The function name is added outside format, which would cut a long one at its buffer's
        // end.
        r.text = widen(format("UI_%s_ACTION\t", kActionNames[action]) + function);
        // Taken before the sort, so the item names are unique but do not follow the order of the
        // rows on screen.
        r.name = format("%d", index++);
        rows.push_back(std::move(r));
      }
    }
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.text < b.text; });
  set_rows(window, "actions", rows, false);
}

// The attributes an item of a list, tree or menu answers, in this order.
constexpr int kItemAttributes[] = {
    UI_name_Attr, UI_index_Attr, UI_label_Attr, UI_bitmap_Attr, UI_help_text_Attr, UI_user_data_Attr,
    UI_foreground_color_Attr, UI_background_color_Attr, UI_selected_Attr, UI_set_Attr, UI_sensitive_Attr,
    UI_check_sensitive_Attr, UI_check_visible_Attr, UI_component_Attr, UI_activate_command_id_Attr,
    UI_parent_name_Attr, UI_child_names_Attr, UI_class_name_Attr, UI_tree_color_strip_Attr, UI_visible_Attr,
    UI_expanded_Attr, UI_valid_drag_site_Attr, UI_mixed_value_Attr, UI_unselected_image_Attr,
    UI_selected_image_Attr, UI_dont_care_image_Attr, UI_font_style_Attr, UI_popup_menu_Attr,
    UI_tree_indicate_children_Attr, UI_fixed_height_Attr, UI_comp_style_Attr, UI_highlight_style_Attr};

// The item's attributes as rows; an attribute the item does not answer
// is left out.
std::vector<Row> item_rows(DBHandle component, const char* item) {
  // Asks the component's class for each attribute in turn, as items have no keys that could be
  // listed. Success is 0 here and the array count comes back through a pointer, unlike
  // _ui_attr_retrieve, which returns the count itself.
  std::vector<Row> rows;
  for (const int id : kItemAttributes) {
    const int code = data_type(id);
    const char* raw = _ui_krn_attr_name(component, id);
    // An attribute without a type or a name for this component cannot be asked for or shown.
    if (code == 0 || raw == nullptr || *raw == '\0') continue;
    Value v;
    int got = -1;
    if ((code & kArray) != 0) {
      void* array = nullptr;
      got = _ui_krn_class_do_operation(component, UI_item_retrieve_Op, item, id, &v.count, &array, 0);
      v.word = reinterpret_cast<intptr_t>(array);
    } else if ((code & 0xFF) == kFloat) {
      got = _ui_krn_class_do_operation(component, UI_item_retrieve_Op, item, id, &v.number, 0);
    } else if (int_kind(code & 0xFF)) {
      int i = 0;
      got = _ui_krn_class_do_operation(component, UI_item_retrieve_Op, item, id, &i, 0);
      v.word = i;
    } else {
      void* p = nullptr;
      got = _ui_krn_class_do_operation(component, UI_item_retrieve_Op, item, id, &p, 0);
      v.word = reinterpret_cast<intptr_t>(p);
    }
    if (got != 0) continue;
    const std::string name = raw;
    Row r;
    // The '_' is dropped for display just here; value_text still gets the raw name, because
    // int_text and the enumerated table look for names such as "_PowerState".
    r.text = widen(name[0] == '_' ? name.substr(1) : name) + u"\t" + value_text(name, code, v);
    r.name = format("%d", id);
    rows.push_back(std::move(r));
  }
  std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.text < b.text; });
  return rows;
}

void show_item(const char* window, DBHandle component, const char* item) {
  // Without an item the list is emptied as well as hidden, so that old rows do not reappear with
  // the next item.
  const bool shown = db_key_is_valid(component) != 0 && item != nullptr && *item != '\0';
  set_rows(window, "item_attributes", shown ? item_rows(component, item) : std::vector<Row>{}, false);
  ui_modify(window, "item_attributes", UI_visible_Attr, shown ? 1 : 0, 0);
}

// Reads the values of the key one by one, keeps those that are modified (or all on request) and
// lists the public ones before the private ones, each group sorted by itself. The item list and
// the action list are refreshed at the end.
void show_advanced(const char* window, DBHandle component, const char* item) {
  const DBHandle q = readable(component);
  const bool live = db_key_is_valid(q) != 0;
  const char* type = live ? _ui_krn_get_type_name(q) : nullptr;
  const std::string title = live && type != nullptr ? std::string(type) + " Properties" : "Properties";
  ui_modify(window, "component_container", UI_label_Attr, widen(title).c_str(), 0);
  int show_all = 0;
  ui_inquire(window, "show_all", UI_set_Attr, &show_all, 0);
  std::vector<Row> open, hidden;
  if (live) {
    const int values = db_num_values(q);
    for (int i = 0; i < values; ++i) {
      int id = 0;
      // An index that yields no attribute id is skipped, as are ids without a name or type further
      // down: the key may hold values that are not attributes.
      if (_ui_krn_attr_by_index(q, i, &id) == DB_HANDLE_ERROR) continue;
      const char* raw = _ui_krn_attr_name(q, id);
      const int code = data_type(id);
      if (raw == nullptr || *raw == '\0' || code == 0) continue;
      const std::string name = raw;
      const Value v = read_value(q, component, id, code);
      if (!v.read) continue;
      // attr_is_default wants the address of a double but the value itself for other kinds, hence
      // the choice of argument. The comparison is made on q, the key the value was looked up on
      // first.
      const bool modified = attr_is_default(q, id, (code & 0xFF) == kFloat ? reinterpret_cast<intptr_t>(&v.number)
                                                                              : v.word,
                                            v.count) == 0;
      if (!modified && show_all == 0) continue;
      // A leading '_' marks a private attribute, unless the kernel knows it as an application
      // attribute. Those still count as public but are shown without the '_'.
      const bool is_public = name[0] != '_' || _ui_krn_appl_attr_exists(q, id) != 0;
      Row r;
      r.text = widen(name[0] == '_' ? name.substr(1) : name) + u"\t" + value_text(name, code, v);
      r.name = format("%d", id);
      r.colour = modified ? kModifiedColour : -1;
      (is_public ? open : hidden).push_back(std::move(r));
    }
  }
  auto by_text = [](const Row& a, const Row& b) { return a.text < b.text; };
  std::sort(open.begin(), open.end(), by_text);
  std::sort(hidden.begin(), hidden.end(), by_text);
  // The place where the private rows start. It has to be read before open is moved from on the
  // next line.
  const size_t p = open.size();
  std::vector<Row> rows = std::move(open);
  for (Row& r : hidden) rows.push_back(std::move(r));
  set_rows(window, "attributes", rows, true);
  // The groups start at their first rows.
  std::vector<std::string> starts = {rows.empty() ? std::string() : rows[0].name,
                                     p == rows.size() ? std::string() : rows[p].name};
  // Pointers into starts, which must stay alive for the call below. With three public and two
  // private rows the groups begin at rows[0] and rows[3]; a group past the end of the list gets an
  // empty name.
  std::vector<const char*> items = {starts[0].c_str(), starts[1].c_str()};
  ui_modify(window, "attributes", UI_group_items_Attr, 2, items.data(), 0);
  show_item(window, component, item);
  show_actions(window, component, q);
}

void set_label(const char* window, const char* name, const std::string& text) {
  ui_modify(window, name, UI_label_Attr, widen(text).c_str(), 0);
}

// The check the readers below rely on: a valid key that really holds the attribute.
bool holds(DBHandle f, int id) { return db_key_is_valid(f) != 0 && db_value_by_name(f, id) != DB_HANDLE_ERROR; }

std::string text_of(DBHandle f, int id) {
  // An absent attribute and a null text both come out as an empty string, so callers need no null
  // test.
  const char* text = holds(f, id) ? static_cast<const char*>(_ui_attr_retrieve_ptr(f, id)) : nullptr;
  return text != nullptr ? text : "";
}

// A key held by an int attribute, DB_HANDLE_ERROR for none.
DBHandle key_of(DBHandle f, int id) {
  // The stored integer may name a key that has since gone, so it is tested again before it is
  // handed on.
  if (!holds(f, id)) return DB_HANDLE_ERROR;
  const auto key = static_cast<DBHandle>(_ui_attr_retrieve_int(f, id));
  return db_key_is_valid(key) != 0 ? key : DB_HANDLE_ERROR;
}

// A menu by its key, else by its name in the same device.
DBHandle menu_of(DBHandle f, int key_id, int name_id, const char* device) {
  // The key is preferred because it is exact. The name is the second choice for a menu that is
  // named but has no valid key stored, and it needs a device to search in.
  const DBHandle key = key_of(f, key_id);
  if (key != DB_HANDLE_ERROR) return key;
  const std::string name = text_of(f, name_id);
  if (name.empty() || device == nullptr) return DB_HANDLE_ERROR;
  return _ui_mgr_find_component(device, name.c_str());
}

// A link button names the key it leads to and keeps it.
void set_link(const char* window, const char* button, DBHandle key) {
  // The key travels in the button's user data, widened to pointer size. Without a target the
  // button gets an empty label and DB_HANDLE_ERROR, which replaces the key of the component shown
  // before.
  const char* name = key != DB_HANDLE_ERROR ? db_key_name(key) : nullptr;
  ui_modify(window, button, UI_label_Attr, widen(name != nullptr ? name : "").c_str(), UI_user_data_Attr,
            reinterpret_cast<void*>(static_cast<intptr_t>(key)), 0);
}

// The image centred in its area, which then leads to it.
void show_image_area(const char* window, const char* area, const std::string& image) {
  // Cleared first in both cases, as the area may still show the image of the previous component.
  ui_do_operation(window, area, UI_clear_area_Op);
  if (image.empty()) {
    // Without an image the link cursor and the help text are taken away too, so the area no longer
    // looks like a link.
    ui_modify(window, area, UI_cursor_Attr, "", UI_help_text_Attr, u"", 0);
    return;
  }
  int width = 0, height = 0;
  ui_inquire(window, area, UI_drawing_width_Attr, &width, UI_drawing_height_Attr, &height, 0);
  ui_image_desc_t size{};
  // The flags say which members of the description are wanted; here just the size, for centring.
  size.flags = UI_IMG_WIDTH | UI_IMG_HEIGHT;
  ui_global_do_operation(UI_global_get_image_info_Op, image.c_str(), &size, nullptr);
  ui_do_operation(window, area, UI_draw_image_Op, image.c_str(),
                  ui_arg_point{(width - size.width) / 2, (height - size.height) / 2}, 0);
  ui_modify(window, area, UI_cursor_Attr, "UI link cursor image", UI_help_text_Attr, widen(image).c_str(), 0);
}

// Two keys are in play: f, possibly the cache copy, supplies the stored attributes, while the
// component itself is asked for its device, its focus neighbours and its place on the screen.
void show_simple(const char* window, DBHandle component) {
  const DBHandle f = readable(component);
  const bool live = db_key_is_valid(component) != 0;
  const bool managed = live && _ui_krn_is_managed(component) != 0;
  const DBHandle device = live ? _ui_krn_get_device(component) : DB_HANDLE_ERROR;
  const char* device_name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  const char* name = db_key_is_valid(f) != 0 ? db_key_name(component == f ? f : component) : nullptr;
  ui_modify(window, "component_container", UI_label_Attr, u"Properties", 0);
  ui_modify(window, "device", UI_string_Attr, device_name != nullptr ? device_name : "- n/a -", 0);
  ui_modify(window, "component", UI_string_Attr, name != nullptr ? name : "", 0);
  ui_modify(window, "handle", UI_string_Attr, format("%08X", static_cast<unsigned>(component)).c_str(), 0);
  const char* type = db_key_is_valid(f) != 0 ? _ui_krn_get_type_name(f) : nullptr;
  set_label(window, "class", type != nullptr ? type : "");
  std::u16string caption;
  // Read as wide text and escaped, so a label with line breaks stays on one line of the field.
  if (db_key_is_valid(f) != 0 && db_value_by_name(f, UI_label_Attr) != DB_HANDLE_ERROR) {
    const auto* label = static_cast<const char16_t*>(_ui_attr_retrieve_ptr(f, UI_label_Attr));
    if (label != nullptr) caption = escape_text(label);
  }
  ui_modify(window, "caption", UI_value_Attr, caption.c_str(), 0);
  set_link(window, "resource", key_of(f, UI_resource_id_Attr));
  // Focus neighbours are asked for on managed components alone; otherwise both links are cleared.
  set_link(window, "prev", managed ? _ui_krn_get_prev_focus(component) : DB_HANDLE_ERROR);
  set_link(window, "next", managed ? _ui_krn_get_next_focus(component) : DB_HANDLE_ERROR);
  set_link(window, "child_menu", menu_of(f, UI_child_menu_id_Attr, UI_child_menu_Attr, device_name));
  set_link(window, "popup_menu", menu_of(f, UI_popup_menu_id_Attr, UI_popup_menu_Attr, device_name));
  int style = 0;
  // The stored style wins. When f does not hold one, a managed component is asked directly, and
  // otherwise style 0 is named.
  if (holds(f, UI_style_id_Attr)) style = _ui_attr_retrieve_int(f, UI_style_id_Attr);
  else if (managed && holds(component, UI_style_id_Attr)) style = _ui_attr_retrieve_int(component, UI_style_id_Attr);
  const char* style_name = _ui_style_name(style);
  set_label(window, "style", style_name != nullptr ? style_name : "");
  show_image_area(window, "icon", text_of(f, UI_bitmap_Attr));
  show_image_area(window, "cursor", text_of(f, UI_cursor_Attr));
  struct Flag {
    const char* label;
    int id;
  };
  for (const Flag& flag : {Flag{"visible", UI_visible_Attr}, Flag{"mapped", UI_mapped_Attr},
                           Flag{"resizable", UI_resizeable_Attr}, Flag{"sensitive", UI_sensitive_Attr}}) {
    // Three states in one number: -1 means the component has no such attribute and greys the box
    // out, 1 ticks it, and any other value leaves it unticked but enabled.
    int value = -1;
    if (db_key_is_valid(f) != 0 && db_value_by_name(f, flag.id) != DB_HANDLE_ERROR)
      value = _ui_attr_retrieve_int(f, flag.id);
    ui_modify(window, flag.label, UI_sensitive_Attr, value != -1 ? 1 : 0, UI_bitmap_Attr,
              value == 1 ? "UI CheckButton sel image" : "UI CheckButton unsel image", 0);
  }
  // All three start empty, and the labels are set at the end in any case, so an unmanaged
  // component clears what the previous one left.
  std::string screen, rect, size;
  if (managed && db_value_by_name(f, UI_width_Attr) != DB_HANDLE_ERROR &&
      db_value_by_name(f, UI_height_Attr) != DB_HANDLE_ERROR) {
    const int w = _ui_attr_retrieve_int(f, UI_width_Attr), h = _ui_attr_retrieve_int(f, UI_height_Attr);
    bool known = false;
    int x = 0, y = 0;
    // The first pair that is present in full is taken, x_pos and y_pos before x and y. The two
    // pairs are not mixed.
    for (const auto& [xa, ya] : {std::pair{UI_x_pos_Attr, UI_y_pos_Attr}, std::pair{UI_x_Attr, UI_y_Attr}}) {
      if (db_value_by_name(f, xa) != DB_HANDLE_ERROR && db_value_by_name(f, ya) != DB_HANDLE_ERROR) {
        x = _ui_attr_retrieve_int(f, xa);
        y = _ui_attr_retrieve_int(f, ya);
        known = true;
        break;
      }
    }
    // The size is known even without a position, so it is still shown below; just the screen
    // rectangle stays empty.
    if (!known || x == kUnused || y == kUnused) {
      rect = "No position set";
    } else {
      // Corner to corner, the second one being position plus size: x 10, y 20, 100 wide and 50
      // high gives "(10, 20)-(110, 70)".
      rect = format("(%d, %d)-(%d, %d)", x, y, x + w, y + h);
      // Just the first two numbers are used, as the origin. The far corner is worked out from the
      // stored width and height, so both rectangles have the same size.
      int at[4] = {0, 0, 0, 0};
      if (_ui_krn_class_do_operation(component, UI_get_comp_screen_rect_Op, at) == 0 && at[0] != kUnused &&
          at[1] != kUnused)
        screen = format("(%d, %d)-(%d, %d) (Screen)", at[0], at[1], at[0] + w, at[1] + h);
    }
    size = format("%dx%d", w, h);
  }
  set_label(window, "screen_rect", screen);
  set_label(window, "rect", rect);
  set_label(window, "size", size);
}

// ---- The attribute editor -------------------------------------------------------------------

struct Editing {
  // What the editor's buttons work on, filled by modify_attribute before the dialog runs. The
  // handlers are bound without data and fetch it from here. The window and item names are copies,
  // so they do not depend on the caller's pointers.
  DBHandle component = DB_HANDLE_ERROR;
  int id = 0;
  std::string window;
  std::string item;
};
Editing& editing() {
  static Editing e;
  return e;
}

// Merely ends the dialog. The device is destroyed by modify_attribute after ui_activate_device has
// returned, not inside a handler of its own button.
void exit_editor(void*, void*) { ui_exit_device(kEditor, 0); }

// Takes the value from the input field, writes it through the component's class and refreshes the
// inspector's page. OK and Apply share it and differ in whether the dialog ends.
void apply(bool close) {
  const Editing& e = editing();
  const int code = data_type(e.id);
  // The type is looked up again and the component tested again, since it may have gone while the
  // dialog was open. Arrays are not written back.
  if (code != 0 && (code & kArray) == 0 && db_key_is_valid(e.component) != 0) {
    const int kind = code & 0xFF;
    if (int_kind(kind)) {
      int v = 0;
      ui_inquire(kEditor, "scalar_input", UI_integer_Attr, &v, 0);
      _ui_krn_class_modify(e.component, e.id, v, 0);
    } else if (kind == kFloat) {
      double v = 0.0;
      ui_inquire(kEditor, "scalar_input", UI_double_Attr, &v, 0);
      _ui_krn_class_modify(e.component, e.id, &v, 0);  // a Float goes by its address
    } else if (kind == kAscii) {
      // The toolkit allocates the text and ui_free releases it, so it must be freed after the
      // modification has used it. A null result is written as an empty text. The wide case below
      // works the same way.
      char* v = nullptr;
      ui_inquire(kEditor, "scalar_input", UI_string_Attr, &v, 0);
      _ui_krn_class_modify(e.component, e.id, v != nullptr ? v : "", 0);
      ui_free(UI_string_Attr, &v, 0);
    } else if (kind == kWchar) {
      char16_t* v = nullptr;
      ui_inquire(kEditor, "scalar_input", UI_wide_string_Attr, &v, 0);
      _ui_krn_class_modify(e.component, e.id, v != nullptr ? v : u"", 0);
      ui_free(UI_wide_string_Attr, &v, 0);
    }
    // A pointer is shown, never taken back from text.
  }
  // The cache copy is renewed with the new value.
  set_inspected(DB_HANDLE_ERROR);
  // Has to come before show_component, which reads through the cache copy and would otherwise show
  // the old value.
  set_inspected(e.component);
  // The item is stored as a string, and an empty one is turned back into the null that stands for
  // "no item".
  show_component(e.window.c_str(), e.component, e.item.empty() ? nullptr : e.item.c_str());
  if (close) ui_exit_device(kEditor, 0);
}

void on_ok(void*, void*) { apply(true); }
void on_apply(void*, void*) { apply(false); }

void add(const char* parent, const char* cls, const char* name, int row, int col) {
  ui_do_operation(kEditor, parent, UI_add_component_Op, name, cls, UI_grid_row_Attr, row, UI_grid_col_Attr, col, 0);
}

}  // namespace

// Null means "no name", and int_text then goes on to its other forms. This covers negative values,
// values past the end of the list and attributes that are not enumerated. The pointer refers to a
// literal in the table, so it stays valid.
const char* enum_value_name(const char* attribute, int value) {
  if (attribute == nullptr || value < 0) return nullptr;
  for (const Enumerated& e : enumerated()) {
    if (listed(e.attributes, attribute))
      return value < static_cast<int>(e.names.size()) ? e.names[static_cast<size_t>(value)] : nullptr;
  }
  return nullptr;
}

std::u16string escape_text(const std::u16string& text) {
  std::u16string out;
  for (const char16_t c : text) {
    char16_t escaped = 0;
    switch (c) {
      case u'\a': escaped = u'a'; break;
      case u'\b': escaped = u'b'; break;
      case u'\t': escaped = u't'; break;
      case u'\n': escaped = u'n'; break;
      case u'\v': escaped = u'v'; break;
      case u'\f': escaped = u'f'; break;
      case u'\r': escaped = u'r'; break;
      case 0x1A: escaped = u'z'; break;
      case u'"': escaped = u'"'; break;
      case u'\\': escaped = u'\\'; break;
      default: break;
    }
    if (escaped != 0) {
      out += u'\\';
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

int attr_is_default(DBHandle component, int id, intptr_t value, int count) {
  // The managed state says whether the component is up at the moment, so it is not treated as a
  // change to its definition.
  if (id == UI_managed_Attr) return 1;
  const DBHandle cls = _ui_krn_get_class_key(component);
  // Nothing to compare with counts as modified, so an attribute the class does not hold shows up
  // in the list even when show_all is off.
  if (cls == DB_HANDLE_ERROR || db_value_by_name(cls, id) == DB_HANDLE_ERROR) return 0;
  const int code = data_type(id);
  const int kind = code & 0xFF;
  if ((code & kArray) != 0) {
    void* theirs = nullptr;
    const int n = _ui_attr_retrieve(cls, id, &theirs);
    // Settles both a different length and a failed retrieval, and makes the loop below safe to
    // index both arrays with i.
    if (n != count) return 0;
    for (int i = 0; i < n; ++i) {
      const auto* mine = reinterpret_cast<const void*>(value);
      switch (kind) {
        case kFloat:
          if (static_cast<const double*>(mine)[i] != static_cast<const double*>(theirs)[i]) return 0;
          break;
        case kAscii: case kWchar: case kVoid: {
          const void* a = static_cast<void* const*>(mine)[i];
          const void* b = static_cast<void* const*>(theirs)[i];
          // Texts are compared by content when both exist. Otherwise the pointers decide, so null
          // equals null but differs from an empty string. Plain pointers are compared as such.
          if (kind == kVoid || a == nullptr || b == nullptr) {
            if (a != b) return 0;
          } else if (kind == kAscii ? std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b)) != 0
                                    : std::u16string(static_cast<const char16_t*>(a)) !=
                                          std::u16string(static_cast<const char16_t*>(b))) {
            return 0;
          }
          break;
        }
        // Elements of these kinds are one byte wide, and kInt16 two. Reading them as int would
        // step over neighbours and run past the end.
        case kInt1: case kInt8:
          if (static_cast<const int8_t*>(mine)[i] != static_cast<const int8_t*>(theirs)[i]) return 0;
          break;
        case kInt16:
          if (static_cast<const int16_t*>(mine)[i] != static_cast<const int16_t*>(theirs)[i]) return 0;
          break;
        default:
          if (static_cast<const int*>(mine)[i] != static_cast<const int*>(theirs)[i]) return 0;
          break;
      }
    }
    return 1;
  }
  if (int_kind(kind)) {
    // An unset width group counts as default whatever value the class holds.
    if (id == UI_width_group_Attr && static_cast<int>(value) == kUnused) return 1;
    int theirs = 0;
    _ui_attr_retrieve(cls, id, &theirs);
    return static_cast<int>(value) == theirs ? 1 : 0;
  }
  if (kind == kFloat) {
    double theirs = 0.0;
    _ui_attr_retrieve(cls, id, &theirs);
    // Here value is the address of the caller's double, which must stay alive during the call. The
    // comparison is exact, with no tolerance.
    return *reinterpret_cast<const double*>(value) == theirs ? 1 : 0;
  }
  void* theirs = nullptr;
  _ui_attr_retrieve(cls, id, &theirs);
  const void* mine = reinterpret_cast<const void*>(value);
  // The same rule as for array elements: if either text is null, the two are equal just when both
  // are.
  if (kind == kVoid || mine == nullptr || theirs == nullptr) return mine == theirs ? 1 : 0;
  if (kind == kAscii) return std::strcmp(static_cast<const char*>(mine), static_cast<const char*>(theirs)) == 0 ? 1 : 0;
  return std::u16string(static_cast<const char16_t*>(mine)) == std::u16string(static_cast<const char16_t*>(theirs))
             ? 1
             : 0;
}

void show_component(const char* window, DBHandle component, const char* item) {
  int simple = 1;
  ui_inquire(window, "simple_view", UI_visible_Attr, &simple, 0);
  char* selected = nullptr;
  ui_inquire(window, "component_view", UI_selected_name_Attr, &selected, 0);
  // No selection counts as the simple view. The comparison is made before the name is freed, and
  // just its result is kept.
  const bool advanced = selected != nullptr && std::strcmp(selected, "advanced_view") == 0;
  ui_free(UI_selected_name_Attr, &selected, 0);
  if (advanced) show_advanced(window, component, item);
  else show_simple(window, component);
}

int show_function_names(const char* window, DBHandle component, const char* item, int* flag) {
  if (flag != nullptr) *flag = 1;
  // Must happen before show_advanced: show_actions takes the unbound action as the sign to look
  // the names up. In the other order the list would keep its placeholder text.
  pub::remove_tools_action(window, "actions", UI_Activate_Action);
  ui_set_cursor("UI busy cursor image");
  show_advanced(window, component, item);
  return 0;
}

std::string shown_text(DBHandle component, int attribute) { return text_of(readable(component), attribute); }

int modify_attribute(const char* window, DBHandle component, const char* item) {
  const DBHandle list = component_of(window, "attributes");
  if (list == DB_HANDLE_ERROR) return -1;
  // The selection is read from the list's own attributes. Just the first name is used, even if
  // more than one row is selected.
  const int selected = _ui_attr_count(list, UI_selected_names_Attr);
  auto** names = static_cast<char**>(_ui_attr_retrieve_ptr(list, UI_selected_names_Attr));
  if (selected <= 0 || names == nullptr || names[0] == nullptr) return -1;
  // The row's name is the attribute id that show_advanced gave it. Text that is not a number
  // yields 0, which the range test on the next line rejects.
  const int id = std::atoi(names[0]);
  const int code = id >= 1 && id <= 736 ? data_type(id) : 0;
  if (code == 0 || db_key_is_valid(component) == 0) return -1;
  // Filled in before the dialog is built, because the handlers of OK and Apply read it. Each call
  // overwrites the record of the one before.
  Editing& e = editing();
  e.component = component;
  e.id = id;
  e.window = window;
  e.item = item != nullptr ? item : "";
  // The field starts with the value the page shows, from the cache copy if there is one, while
  // apply writes to the component itself.
  const DBHandle q = readable(component);
  const Value v = read_value(q, component, id, code);
  ui_global_do_operation(UI_create_dialog_component_Op, kEditor, UI_label_Attr, u"Modify Attribute",
                         UI_accelerator_code_Attr, 65536, UI_default_button_Attr, "cancel_button", 0);
  // Parents are created before their children: the tab and the button row first, then the two
  // pages, then the controls on them.
  add(kEditor, "Tab", "value_tab", 0, 0);
  ui_do_operation(kEditor, kEditor, UI_add_component_Op, "button_layout", "Layout", UI_grid_row_Attr, 1,
                  UI_grid_col_Attr, 0, UI_grid_vert_resize_Attr, 0, 0);
  ui_do_operation(kEditor, "value_tab", UI_add_component_Op, "scalar_page", "Layout", 0);
  ui_do_operation(kEditor, "value_tab", UI_add_component_Op, "array_page", "Layout", 0);
  ui_do_operation(kEditor, "scalar_page", UI_add_component_Op, "scalar_label", "Label", UI_grid_row_Attr, 0,
                  UI_grid_col_Attr, 0, UI_grid_horz_resize_Attr, 0, UI_label_Attr, u"Value:", 0);
  // The one input field serves all single values. Its input type is chosen further down to match
  // the attribute.
  ui_do_operation(kEditor, "scalar_page", UI_add_component_Op, "scalar_input", "InputPanel", UI_grid_row_Attr, 0,
                  UI_grid_col_Attr, 1, UI_max_len_Attr, 65535, 0);
  ui_do_operation(kEditor, "array_page", UI_add_component_Op, "array_list", "List", UI_grid_row_Attr, 0,
                  UI_grid_col_Attr, 0, UI_visible_rows_Attr, 8, UI_selection_policy_Attr, 2, 0);
  struct Button {
    const char* name;
    const char16_t* label;
    int col;
  };
  for (const Button& b : {Button{"ok_button", u"OK", 1}, Button{"apply_button", u"&Apply", 2},
                          Button{"cancel_button", u"Cancel", 3}}) {
    ui_do_operation(kEditor, "button_layout", UI_add_component_Op, b.name, "PushButton", UI_grid_row_Attr, 1,
                    UI_grid_col_Attr, b.col, UI_grid_vert_resize_Attr, 0, UI_grid_horz_resize_Attr, 0,
                    UI_label_Attr, b.label, 0);
  }
  // Closing the window and Cancel do the same: they end the dialog without calling apply. Changes
  // already applied stay.
  ui_add_action(kEditor, kEditor, UI_Close_Action, exit_editor, nullptr, nullptr);
  ui_add_action(kEditor, "cancel_button", UI_Activate_Action, exit_editor, nullptr, nullptr);
  ui_add_action(kEditor, "ok_button", UI_Activate_Action, on_ok, nullptr, nullptr);
  ui_add_action(kEditor, "apply_button", UI_Activate_Action, on_apply, nullptr,
                nullptr);
  const int kind = code & 0xFF;
  if ((code & kArray) != 0) {
    // An array is listed element by element for viewing, on a page of its own; the input field on
    // the other page is not filled.
    ui_modify(kEditor, "value_tab", UI_selected_name_Attr, "array_page", 0);
    // These hold the strings that the pointer arrays below refer to, so they must live until
    // ui_modify has been called.
    std::vector<std::string> names_of, texts;
    for (int i = 0; i < v.count; ++i) {
      names_of.push_back(format("%d", i));
      // The pointer is read with the element type of its kind, as the step from one element to the
      // next depends on it. A null text becomes an empty row, which keeps the rows in line with
      // their indices.
      const void* a = reinterpret_cast<const void*>(v.word);
      switch (kind) {
        case kFloat: texts.push_back(format("%g", static_cast<const double*>(a)[i])); break;
        case kAscii: {
          const char* s = static_cast<const char* const*>(a)[i];
          texts.push_back(s != nullptr ? s : "");
          break;
        }
        case kWchar: {
          const char16_t* s = static_cast<const char16_t* const*>(a)[i];
          texts.push_back(narrow(s != nullptr ? s : u""));
          break;
        }
        case kVoid: texts.push_back(format("%p", static_cast<void* const*>(a)[i])); break;
        case kInt1: case kInt8: texts.push_back(format("%d", static_cast<const int8_t*>(a)[i])); break;
        case kInt16: texts.push_back(format("%d", static_cast<const int16_t*>(a)[i])); break;
        default: texts.push_back(format("%d", static_cast<const int*>(a)[i])); break;
      }
    }
    std::vector<const char*> n;
    std::vector<std::u16string> wide;
    for (const std::string& t : texts) wide.push_back(widen(t));
    std::vector<const char16_t*> l;
    for (size_t i = 0; i < texts.size(); ++i) {
      n.push_back(names_of[i].c_str());
      l.push_back(wide[i].c_str());
    }
    ui_modify(kEditor, "array_list", UI_names_Attr, static_cast<int>(n.size()), n.data(), UI_labels_Attr,
              static_cast<int>(l.size()), l.data(), 0);
  } else if (int_kind(kind)) {
    // The numbers are those of InputType in the enumerated table: 2 is UI_INTEGER, 3 UI_DOUBLE, 0
    // UI_STRING and 1 UI_WSTRING. The type has to suit the attribute that apply later reads from
    // the field.
    ui_modify(kEditor, "scalar_input", UI_input_type_Attr, 2, UI_integer_Attr, static_cast<int>(v.word), 0);
  } else if (kind == kFloat) {
    // A double is handed over by its address, which v keeps valid until the call returns.
    ui_modify(kEditor, "scalar_input", UI_input_type_Attr, 3, UI_double_Attr, &v.number, 0);
  } else if (kind == kAscii) {
    ui_modify(kEditor, "scalar_input", UI_input_type_Attr, 0, UI_string_Attr,
              v.word != 0 ? reinterpret_cast<const char*>(v.word) : "", 0);
  } else if (kind == kWchar) {
    ui_modify(kEditor, "scalar_input", UI_input_type_Attr, 1, UI_wide_string_Attr,
              v.word != 0 ? reinterpret_cast<const char16_t*>(v.word) : u"", 0);
  } else {
    // A pointer appears as text for information; apply has no branch for this kind and so ignores
    // what is typed.
    ui_modify(kEditor, "scalar_input", UI_input_type_Attr, 0, UI_string_Attr,
              format("%p", reinterpret_cast<void*>(v.word)).c_str(), 0);
  }
  // The handlers do their work during this call, and the device may be destroyed just after it.
  // The 0 below says that an attribute could be edited, not that it was changed, so Cancel gives
  // the same result.
  ui_activate_device(kEditor);
  ui_destroy_device(kEditor);
  return 0;
}

}  // namespace spy
