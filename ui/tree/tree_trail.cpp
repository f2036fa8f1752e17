// The Tree's actions in trails: which data form each action writes and
// reads, and the Tree's own form of the HTML actions.
//
// Trail lines come from files. Before a line's data reaches the shared
// readers (which change the Tree as they go) it is read once from a copy of
// the cursor: every value must be of its type and every item and column it
// names must be in this Tree, so that a refused line changes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "rtlcore/memmgr.h"
#include "tree_ops_internal.h"
#include "uikernel/action_ids.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/op_ids.h"
#include "uikernel/operations.h"
#include "uikernel/uimsg.h"
#include "uiresources/trail.h"
#include "uiresources/valtext.h"
#include "uitree/graph.h"
#include "uitree/tree_class.h"
#include "uitree/tree_data.h"
#include "tree_trail.h"

namespace {

using writer_fn = int (*)(DBHandle, int);
using reader_fn = int (*)(DBHandle, int, const WCHAR**);

writer_fn g_super_write = nullptr;
reader_fn g_super_read = nullptr;

// One value read from a line; freed with its kind.
struct value {
  int kind = 0;
  int count = 0;
  int integer = 0;
  void* pointer = nullptr;
  value() = default;
  value(const value&) = delete;
  value& operator=(const value&) = delete;
  ~value() { _ui_trail_free_value(kind, pointer, count); }
  const char* text() const { return pointer != nullptr ? static_cast<const char*>(pointer) : ""; }
  const char* const* texts() const { return static_cast<const char* const*>(pointer); }
};

int refuse_value(int kind) {
  _ui_msg_error(UI_MSG_APPLICATION, "%s: Error reading value of type <%d>", "read_attr", kind);
  return -1;
}

// The value readers take a text where a number belongs as 0 (and an
// array's missing count as none): a number must begin as one.
bool starts_number(const WCHAR* at) {
  while (*at == u' ' || *at == u'\t') ++at;
  if (*at == u'-' || *at == u'+') ++at;
  return *at >= u'0' && *at <= u'9';
}

// Reads the next value of the line (never a following line): false, with
// the message, when the line has ended or holds something else.
bool take(const WCHAR** cursor, int kind, value* out) {
  out->kind = kind;
  const bool number = (kind & UI_KIND_ARRAY) != 0 || kind == UI_KIND_INT32;
  if (*cursor == nullptr || (number && !starts_number(*cursor))) {
    refuse_value(kind);
    return false;
  }
  const bool scalar_text = (kind & UI_KIND_ARRAY) == 0 && (kind == UI_KIND_ASCII || kind == UI_KIND_WCHAR);
  void* into = (kind & UI_KIND_ARRAY) != 0 || scalar_text ? static_cast<void*>(&out->pointer)
                                                          : static_cast<void*>(&out->integer);
  const int read = _ui_trail_read_value_from(cursor, kind, into);
  if (read < 0) {
    refuse_value(kind);
    return false;
  }
  out->count = read;
  return true;
}

bool holds_more(const WCHAR* cursor) {
  while (cursor != nullptr && (*cursor == u' ' || *cursor == u'\t' || *cursor == u'\r' || *cursor == u'\n')) ++cursor;
  return cursor != nullptr && *cursor != 0;
}

bool item_known(DBHandle c, const char* name) {
  uiTreeData* data = _ui_tree_data_of(c);
  if (data != nullptr && data->graph != nullptr && _ui_graph_find_node(data->graph, name) != nullptr) return true;
  _ui_msg_error(UI_MSG_USER, "Component %s does not contain an item named %s", _ui_msg_component_path(c), name);
  return false;
}

// The item may be empty (nothing entered) where the form allows it.
bool item_or_none(DBHandle c, const char* name) { return *name == 0 || item_known(c, name); }

bool column_or_none(DBHandle c, const char* name) {
  if (*name == 0) return true;
  uiTreeData* data = _ui_tree_data_of(c);
  if (data != nullptr && _ui_tree_col_find(data, name) != nullptr) return true;
  _ui_msg_error(UI_MSG_USER, "Component %s does not contain a column named %s", _ui_msg_component_path(c), name);
  return false;
}

// A modifier that may end the line.
bool optional_int(const WCHAR** cursor) {
  if (!holds_more(*cursor)) return true;
  value v;
  return take(cursor, UI_KIND_INT32, &v);
}

// The line's data as each form reads it, from a copy of the cursor.
bool check_selection(DBHandle c, const WCHAR** cursor) {
  value names;
  if (!take(cursor, UI_KIND_ARRAY | UI_KIND_ASCII, &names)) return false;
  for (int i = 0; i < names.count; ++i) {
    const char* name = names.texts()[i] != nullptr ? names.texts()[i] : "";
    if (!item_known(c, name)) return false;
  }
  return optional_int(cursor);
}

bool check_item_check(DBHandle c, const WCHAR** cursor) {
  value item, state;
  return take(cursor, UI_KIND_ASCII, &item) && take(cursor, UI_KIND_INT32, &state) && item_or_none(c, item.text());
}

bool check_rbutton(DBHandle c, const WCHAR** cursor) {
  value node;
  if (!take(cursor, UI_KIND_ASCII, &node) || !item_or_none(c, node.text())) return false;
  if (!holds_more(*cursor)) return true;
  value focus, column;
  return take(cursor, UI_KIND_INT32, &focus) && take(cursor, UI_KIND_ASCII, &column) &&
         column_or_none(c, column.text());
}

bool check_node(DBHandle c, const WCHAR** cursor, bool may_be_empty) {
  value node;
  if (!take(cursor, UI_KIND_ASCII, &node)) return false;
  return may_be_empty ? item_or_none(c, node.text()) : item_known(c, node.text());
}

bool check_trigger(DBHandle c, const WCHAR** cursor) {
  value node;
  if (!take(cursor, UI_KIND_ASCII, &node) || !item_or_none(c, node.text())) return false;
  if (_ui_attr_retrieve_int(c, UI_tracking_Attr) != 0) {
    value column;
    if (!take(cursor, UI_KIND_ASCII, &column) || !column_or_none(c, column.text())) return false;
  }
  return optional_int(cursor);
}

bool check_sash(const WCHAR** cursor) {
  value position;
  return take(cursor, UI_KIND_INT32, &position);
}

// Drops: the drag's state (its numbers, the data kind last, then the data
// of that kind) or its position (numbers only), the node under the pointer
// (empty for none) and the pointer position.
bool check_drop(DBHandle c, const WCHAR** cursor, bool state) {
  value numbers;
  if (!take(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &numbers)) return false;
  if (numbers.count < (state ? 3 : 2)) return refuse_value(UI_KIND_ARRAY | UI_KIND_INT32) == 0;
  if (state) {
    const int* v = static_cast<const int*>(numbers.pointer);
    const int kind = numbers.count == 3 ? v[2] : v[numbers.count - 1];
    // Dragged text, an image's name, file names, a pair of names.
    constexpr int kText = 1, kImage = 2, kFiles = 4, kPair = 8;
    const int data_kind = kind == kText ? UI_KIND_WCHAR : kind == kImage ? UI_KIND_ASCII : UI_KIND_ARRAY | UI_KIND_ASCII;
    value data;
    if ((kind == kText || kind == kImage || kind == kFiles || kind == kPair) && !take(cursor, data_kind, &data))
      return false;
  }
  value node, position;
  return take(cursor, UI_KIND_ASCII, &node) && item_or_none(c, node.text()) &&
         take(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &position);
}

bool check_key(const WCHAR** cursor) {
  value key;
  return take(cursor, UI_KIND_ARRAY | UI_KIND_INT32, &key);
}

// Update: the entered item and its check value. The Tree keeps the entered
// item in its graph, not as a stored value.
int write_item_check(DBHandle c) {
  uiTreeData* data = _ui_tree_data_of(c);
  const uiGraphNode* item = data != nullptr && data->graph != nullptr ? data->graph->hover_node : nullptr;
  if (item == nullptr) return -1;
  int set = 0;
  if (_ui_krn_class_do_operation(c, UI_item_inquire_Op, item->name, UI_set_Attr, &set, 0) != 0) return -1;
  if (_ui_trail_write_value_by_type(1, item->name, UI_KIND_ASCII, 0, UI_TRAIL_CONTINUE) != 0) return -1;
  return _ui_trail_write_value_by_type(1, &set, UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

// Move: the sash position as the Tree answers it.
int write_sash(DBHandle c) {
  int position = 0;
  if (_ui_krn_class_inquire(c, UI_sash_position_Attr, &position, 0) != 0) return -1;
  return _ui_trail_write_value_by_type(1, &position, UI_KIND_INT32, 0, UI_TRAIL_END_LINE);
}

int read_sash(DBHandle c, int /*action*/, const WCHAR** cursor) {
  value position;
  if (!take(cursor, UI_KIND_INT32, &position)) return -1;
  return _ui_krn_class_modify(c, UI_sash_position_Attr, position.integer, 0) != 0 ? -1 : 0;
}

// HTML actions: the entered item and column, _HTMLID and _HTMLAction.
int write_html(DBHandle c) {
  char* item = nullptr;
  char* column = nullptr;
  int result = _ui_krn_class_do_operation(c, UI_get_last_entered_cell_Op, &item, &column) != 0 ? -1 : 0;
  const char* id = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_htmlid_Attr));
  const char* what = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_html_action_Attr));
  const char* texts[4] = {item, column, id, what};
  for (int i = 0; i < 4 && result == 0; ++i) {
    const int ending = i == 3 ? UI_TRAIL_END_LINE : UI_TRAIL_CONTINUE;
    if (_ui_trail_write_value_by_type(1, texts[i] != nullptr ? texts[i] : "", UI_KIND_ASCII, 0, ending) != 0)
      result = -1;
  }
  freemem(item);
  freemem(column);
  return result;
}

int read_html(DBHandle c, const WCHAR** cursor) {
  value texts[4];
  for (value& v : texts)
    if (!take(cursor, UI_KIND_ASCII, &v)) return -1;
  if (!item_or_none(c, texts[0].text()) || !column_or_none(c, texts[1].text())) return -1;
  if (*texts[1].text() != 0) {
    if (_ui_krn_class_do_operation(c, UI_set_last_entered_cell_Op, texts[0].text(), texts[1].text()) != 0)
      return -1;
  } else if (_ui_attr_modify_int(c, UI_last_entered_item_Attr, texts[0].text()) != 0) {
    return -1;
  }
  if (_ui_attr_modify_int(c, UI_htmlid_Attr, texts[2].text()) != 0) return -1;
  return _ui_attr_modify_int(c, UI_html_action_Attr, texts[3].text()) != 0 ? -1 : 0;
}

}  // namespace

int tree_write_trail_data(DBHandle c, int action) {
  switch (action) {
    case UI_Select_Action:
    case UI_Activate_Action: return _ui_trail_write_tree_selection(c, action);
    case UI_Update_Action: return write_item_check(c);
    case UI_Move_Action: return write_sash(c);
    case UI_RButtonArm_Action: return _ui_trail_write_tree_focus(c, action);
    case UI_Drag_Action: return _ui_trail_write_tree_drag(c, action);
    case UI_Drop_Action:
    case UI_DragEnter_Action: return _ui_trail_write_tree_drop(c, action);
    case UI_DragOver_Action:
    case UI_DragLeave_Action: return _ui_trail_write_tree_drop_ref(c, action);
    case UI_Expand_Action:
    case UI_Collapse_Action: return _ui_trail_write_tree_expand(c, action);
    case UI_Key_Action: return _ui_trail_write_tree_key(c, action);
    case UI_Trigger_Action: return _ui_trail_write_tree_entered(c, action);
    case UI_HTMLEnter_Action:
    case UI_HTMLExit_Action:
    case UI_HTMLActivate_Action:
    case UI_HTMLRButtonArm_Action: return write_html(c);
    default: return g_super_write != nullptr ? g_super_write(c, action) : -1;
  }
}

int tree_read_trail_data(DBHandle c, int action, const WCHAR** cursor) {
  if (cursor == nullptr) return -1;
  const WCHAR* probe = *cursor;
  bool good = true;
  reader_fn reader = nullptr;
  switch (action) {
    case UI_Select_Action:
    case UI_Activate_Action:
      good = check_selection(c, &probe);
      reader = _ui_trail_read_tree_selection;
      break;
    case UI_Update_Action:
      good = check_item_check(c, &probe);
      reader = _ui_trail_read_item_check;
      break;
    case UI_Move_Action:
      good = check_sash(&probe);
      reader = read_sash;
      break;
    case UI_RButtonArm_Action:
      good = check_rbutton(c, &probe);
      reader = _ui_trail_read_tree_focus;
      break;
    case UI_Drag_Action:
      good = check_node(c, &probe, false);
      reader = _ui_trail_read_tree_drag;
      break;
    case UI_Drop_Action:
    case UI_DragEnter_Action:
      good = check_drop(c, &probe, true);
      reader = _ui_trail_read_tree_drop_shown;
      break;
    case UI_DragOver_Action:
    case UI_DragLeave_Action:
      good = check_drop(c, &probe, false);
      reader = _ui_trail_read_tree_drop;
      break;
    case UI_Expand_Action:
    case UI_Collapse_Action:
      good = check_node(c, &probe, false);
      reader = _ui_trail_read_tree_expand;
      break;
    case UI_Key_Action:
      good = check_key(&probe);
      reader = _ui_trail_read_tree_key;
      break;
    case UI_Trigger_Action:
      good = check_trigger(c, &probe);
      reader = _ui_trail_read_tree_entered;
      break;
    case UI_FocusIn_Action: return _ui_trail_read_focus(c, action, cursor);
    case UI_HTMLEnter_Action:
    case UI_HTMLExit_Action:
    case UI_HTMLActivate_Action:
    case UI_HTMLRButtonArm_Action: return read_html(c, cursor);
    default: return g_super_read != nullptr ? g_super_read(c, action, cursor) : -1;
  }
  if (!good) return -1;
  return reader(c, action, cursor) != 0 ? -1 : 0;
}

void tree_trail_install(ui_instance_methods* m) {
  g_super_write = reinterpret_cast<writer_fn>(reinterpret_cast<void (*)()>(m->write_trail_data));
  g_super_read = reinterpret_cast<reader_fn>(reinterpret_cast<void (*)()>(m->read_trail_data));
  m->write_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tree_write_trail_data));
  m->read_trail_data = reinterpret_cast<ui_method>(reinterpret_cast<void (*)()>(tree_read_trail_data));
}
