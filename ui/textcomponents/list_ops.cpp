// The List's operations: their arguments checked and handed to the
// routines that insert, move and change items, groups, columns, cells and
// cell children; queries, trail replay and data, and the private
// operations of menus and drags; the rest go to the superclass.
#include <algorithm>
#include <iterator>
#include <string>

#include "ctwcfun/wstrfun.h"
#include "list_internal.h"
#include "rtlcore/memmgr.h"
#include "uicomponents/attr_index.h"
#include "uikernel/action_ids.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/operations.h"
#include "uikernel/menus.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/uimsg.h"
#include "uiplatform/fonts.h"
#include "uiplatform/services.h"
#include "uistyles/richtext.h"
#include "uikernel/styles_upcalls.h"
#include "uikernel/arglist.h"
#include "uikernel/relations.h"
#include "uikernel/manage.h"
#include "uiresources/instances.h"
#include "uikernel/device_hash.h"
#include "uiplatform/dragdrop.h"
#include "uiresources/trail.h"

namespace lst {

namespace {

constexpr int kRButtonArm = UI_RButtonArm_Action, kFocus = UI_Focus_Action;

// Returns -1 so that a handler can report and fail in a single return statement. The path fills a
// %s if the message has one.
int refuse(const char* message, DBHandle c) {
  _ui_msg_error(UI_MSG_APPLICATION, message, path(c));
  return -1;
}

// For messages that begin with the name of the operation: the prefix fills their %s, where refuse
// would supply the List's path.
int refuse_with(const char* message, const char* prefix) {
  _ui_msg_error(UI_MSG_APPLICATION, message, prefix);
  return -1;
}

// A by-index reference clamped to -1 .. count - 1.
int clamped(DBHandle c, int index) {
  // With 10 items, 25 becomes 9 and -7 becomes -1. In an empty List the upper bound is held at -1,
  // since std::clamp needs a low bound that is not above the high one.
  return std::clamp(index, -1, std::max(item_count(c) - 1, -1));
}

// Takes an untyped pointer because that is what the argument cursor returns. An unknown name gives
// a negative index without a message, and the insert and move operations pass that on as their
// reference.
int index_of(DBHandle c, int attribute, const void* name) {
  return _ui_attr_string_index(c, attribute, static_cast<const char*>(name));
}

// The item a name names for item_modify and its inquiries; -1 after a
// message.
int named_item(DBHandle c, const char* name, const char* null_message) {
  // The null message must contain exactly one %s, which receives the path. An empty name is
  // treated like a null one.
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, null_message, path(c));
    return -1;
  }
  const int item = _ui_attr_string_index(c, UI_names_Attr, name);
  if (item < 0)
    _ui_msg_error(UI_MSG_APPLICATION, "List: %s does not contain an item named %s", path(c), name);
  return item;
}

// A recorded Select or Activate replayed: the names selected as the
// policy allows, then the action reported with them.
int replay_selection(DBHandle c, int action, int n, const char* const* names) {
  // All checks come before the modify, so a line that cannot be replayed in full leaves the
  // selection untouched. A count of 0 is valid and replays an empty selection, except under
  // kNoSelect.
  const int policy = get(c, UI_selection_policy_Attr);
  if (n < 0 || (n > 0 && names == nullptr) || policy == kNoSelect) return -1;
  // These two policies hold at most one item, so a longer recording is refused and not cut down to
  // its first name.
  if (n > 1 && (policy == kSingleSelect || policy == kBrowseSelect)) return -1;
  for (int i = 0; i < n; ++i) {
    const int item = _ui_attr_string_index(c, UI_names_Attr, names[i]);
    // One unknown or unselectable name refuses the whole line.
    if (item < 0 || !list_item_selectable(c, item)) return -1;
  }
  if (_ui_krn_class_modify(c, UI_selected_names_Attr, n, names, 0) != 0) return -1;
  // Only the first name is brought into view; the others may stay outside the visible part.
  if (n > 0) list_scroll_to_item(c, _ui_attr_string_index(c, UI_names_Attr, names[0]));
  list_flush_select(c);
  _ui_krn_do_action(c, action);
  uit()._ui_help_event(c, 1);
  return 0;
}

// The actions a played trail line shows on the List itself.
bool replayed_here(int action) {
  // Consulted by list_replay_action before it opens the menus that lead to the List. An action
  // missing here is replayed without them.
  switch (action) {
    case kSelect:
    case kActivate:
    case kUpdate:
    case kRButtonArm:
    case kTrigger:
    case UI_Drag_Action:
    case UI_Drop_Action:
    case UI_DragOver_Action:
    case UI_DragEnter_Action:
    case UI_ColumnSelect_Action: return true;
    default: return false;
  }
}

// The column stops of a List not yet managed, so that its columns count.
void prepare_columns(DBHandle c) {
  // Without stops column_count reads 0 and every column index would be refused, so the operations
  // on columns and cells call this before they check a column. A managed List is left as it is.
  if (managed(c)) return;
  list_split_column_labels(c);
  list_compute_column_stops(c, false);
}
int column_count(DBHandle c) { return std::max(_ui_attr_count(c, kColumnStops), 0); }

// An inquiry, then its copies handed to the kernel's list of retrieved
// values when retrieving.
int inquired(int result, const ui_arg_cursor& start, bool retrieve) {
  // The inquiry has used up its own cursor, so start must be a copy made just before it. The scan
  // then reads the same attribute and pointer pairs a second time, and is skipped when the inquiry
  // failed.
  if (result != 0 || !retrieve) return result;
  ui_arg_cursor again(start);
  return _ui_krn_scan_arg(&again);
}

// The group a name names; -1 after a message.
int named_group(DBHandle c, const char* name, const char* null_message) {
  // Same contract as named_item: an empty name counts as null, the null message needs one %s for
  // the path, and each failure has been reported by the time -1 is returned.
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, null_message, path(c));
    return -1;
  }
  const int group = _ui_attr_string_index(c, UI_group_names_Attr, name);
  if (group < 0)
    _ui_msg_error(UI_MSG_APPLICATION, "List: %s does not contain a group named %s", path(c), name);
  return group;
}

// The item under a point of the List (past the decoration and header);
// -1 for none, a heading or the header.
int item_at_point(DBHandle c, int x, int y) {
  // The header is tested first so that a point in it never counts as an item. With the content
  // starting at 4 and a header 20 high, y from 4 to 23 belongs to the header.
  const int top = list_content(c).y;
  if (y >= top && y < top + get(c, kHeaderHeight)) return -1;
  // The word is negative over nothing, an item index over an item, and an index marked as a group
  // over a heading.
  const int word = list_item_at(c, x, y);
  return word >= 0 && !is_group(word) ? word : -1;
}

// The ask of an inquiry for one attribute into out.
int inquire_one(int (*inquire)(DBHandle, int, ui_arg_cursor*), DBHandle c, int index, int attribute,
                void* out) {
  // Builds the list an ordinary caller would pass: the attribute, the place for its value, and a
  // closing 0. The words live on the stack, so the cursor serves for this one call.
  intptr_t words[] = {attribute, reinterpret_cast<intptr_t>(out), 0};
  ui_arg_cursor args(words);
  return inquire(c, index, &args);
}

// What hover help shows at a point: the header column's, the heading's or
// the item's rectangle, label and help; an empty rectangle and no texts
// over nothing.
int display_text(DBHandle c, ui_arg_cursor* args) {
  const auto* point = static_cast<const POINT*>(args->next_ptr());
  auto* rect = static_cast<int*>(args->next_ptr());
  auto* text = static_cast<char16_t**>(args->next_ptr());
  auto* help = static_cast<char16_t**>(args->next_ptr());
  // The results are emptied before the point is looked at, so each early return below leaves them
  // defined. Any of the three may be null if the caller does not want it.
  if (rect != nullptr) std::fill(rect, rect + 4, 0);
  if (text != nullptr) *text = nullptr;
  if (help != nullptr) *help = nullptr;
  if (point == nullptr) return 0;
  const POINT at = *point;
  const int top = list_content(c).y;
  // A header column answers with its rectangle and label. Its help stays null, since only items
  // and headings are asked for help.
  if (at.y >= top && at.y < top + get(c, kHeaderHeight)) {
    const int column = list_header_column_at(c, at.x);
    if (column < 0) return 0;
    if (rect != nullptr) inquire_one(list_column_inquire, c, column, UI_rectangle_Attr, rect);
    if (text != nullptr) inquire_one(list_column_inquire, c, column, UI_label_Attr, text);
    return 0;
  }
  const int word = list_item_at(c, at.x, at.y);
  if (word < 0) return 0;
  // Removes the group mark, which leaves the plain index for either kind; the inquiry is then
  // chosen by the same word.
  const int index = word & kIndexMask;
  const auto inquire = is_group(word) ? list_group_inquire : list_item_inquire;
  if (rect != nullptr) inquire_one(inquire, c, index, UI_rectangle_Attr, rect);
  if (text != nullptr) inquire_one(inquire, c, index, UI_label_Attr, text);
  if (help != nullptr) {
    // An item without help of its own shows the List's.
    inquire_one(inquire, c, index, UI_help_text_Attr, help);
    // A heading keeps whatever help it has; the fallback is for items. The empty text is freed
    // before the pointer is replaced, and the fallback is duplicated, so the caller receives a
    // string of its own either way.
    if (!is_group(word) && (*help == nullptr || **help == 0)) {
      freemem(*help);
      const auto* fallback =
          static_cast<const char16_t*>(_ui_attr_retrieve_ptr(c, UI_default_help_text_Attr));
      *help = wstr_dup(fallback != nullptr ? fallback : u"");
    }
  }
  return 0;
}

}  // namespace

// Holds the superclass's handler. While it is null, list_super answers -1.
int (*g_list_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

namespace {

// Declared early because some handlers call back into the table that lists them: the obsolete
// operations and the one that adds or copies a component into a cell.
int list_operation(DBHandle c, int operation, ui_arg_cursor* args);

// A new child: the List places it in a cell.
void adopt(DBHandle c, DBHandle child) {
  // Position and size are set before the child is managed below. Under a List that is not managed
  // yet, the child is left unmanaged too.
  put(child, UI_x_Attr, -32768);
  put(child, UI_y_Attr, -32768);
  put(child, UI_width_Attr, -1);
  put(child, UI_height_Attr, -1);
  if (managed(c)) _ui_krn_manage_sub_tree(child);
}

// A copy of another device's component as a new child.
int copy_component(DBHandle c, ui_arg_cursor* args) {
  static const char* const kWho = "List CopyComponent";
  // The order is device, source name, new name. list_cell_index_add_or_copy_component relies on it
  // when it skips two pointers to reach the new name.
  const auto* device = static_cast<const char*>(args->next_ptr());
  const auto* source_name = static_cast<const char*>(args->next_ptr());
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (device == nullptr || *device == 0) return refuse_with("%s: Source device name is NULL", kWho);
  if (source_name == nullptr || *source_name == 0)
    return refuse_with("%s: Source component name is NULL", kWho);
  const DBHandle source = _ui_mgr_find_component(device, source_name);
  if (source == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Could not find component named <%s> in device <%s>",
                  kWho, source_name, device);
    return -1;
  }
  if (name == nullptr || *name == 0) return refuse_with("%s: New component name is NULL", kWho);
  // The name must be free in the List's whole device, not just among its children.
  if (_ui_krn_find_in_device(_ui_krn_get_device(c), name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: A component called \"%s\" already exists", kWho, name);
    return -1;
  }
  // The class is checked before anything is made, so a refused class leaves no child behind.
  const int class_id = _ui_krn_get_class_id(source);
  if (class_id == -1) return refuse_with("%s: Invalid source component class", kWho);
  if (_ui_krn_child_class_allowed(UI_List_Class, class_id) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: %s is not a valid component class", kWho,
                  _ui_krn_get_type_name(source));
    return -1;
  }
  const DBHandle child = _ui_krn_copy_instance(c, name, source);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s",
                  "list_do_operation", _ui_krn_get_type_name(source), path(c), name);
    return -1;
  }
  adopt(c, child);
  return 0;
}

// The operations kept for old callers: each says what replaced it, then
// does its work by item name.
int obsolete(DBHandle c, int operation, ui_arg_cursor* args) {
  // Each id becomes a modify or an inquire of a single attribute: the label id sets UI_label_Attr,
  // the rectangle id reads UI_rectangle_Attr, and the two state ids set or read UI_set_Attr.
  const bool modify = operation == UI_change_item_label_Op || operation == UI_set_item_state_Op;
  const char* message = operation == UI_change_item_label_Op
                            ? "List UI_change_item_label_Op is obsolete - use UI_item_modify_Op"
                        : operation == UI_set_item_state_Op
                            ? "List UI_set_item_state_Op is obsolete - use UI_item_modify_Op"
                        : operation == UI_get_item_state_Op
                            ? "List UI_get_item_state_Op is obsolete - use UI_item_inquire_Op"
                            : "List UI_get_item_rect_Op is obsolete - use UI_item_inquire_Op";
  _ui_msg_error(UI_MSG_APPLICATION, "%s", message);
  const auto* name = static_cast<const char*>(args->next_ptr());
  const int attribute = operation == UI_change_item_label_Op ? UI_label_Attr
                        : operation == UI_get_item_rect_Op   ? UI_rectangle_Attr
                                                             : UI_set_Attr;
  // Only the state setter passes a number. The label setter passes a text, and the two getters
  // pass the place for the answer, so those are read as pointers.
  const intptr_t value = operation == UI_set_item_state_Op
                             ? args->next_int()
                             : reinterpret_cast<intptr_t>(args->next_ptr());
  // Laid out as UI_item_modify_Op and UI_item_inquire_Op expect it: name, attribute, value,
  // closing 0. A null or unknown name is reported by their own handler.
  intptr_t words[] = {reinterpret_cast<intptr_t>(name), attribute, value, 0};
  ui_arg_cursor forwarded(words);
  return list_operation(c, modify ? UI_item_modify_Op : UI_item_inquire_Op, &forwarded);
}

// The superclass's answer to what the List leaves to it.
int list_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_list_super_do_operation != nullptr ? g_list_super_do_operation(c, operation, args) : -1;
}

int list_get_display_text(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return display_text(c, args);
}

int list_insert_one_item(DBHandle c, int operation, ui_arg_cursor* args) {
  // Both operations share one body and differ in the first argument: an index, which is clamped,
  // or a name, which is looked up. After the item's name, the cursor stands at the attribute list
  // that list_insert_items goes on to read.
  const bool by_index = operation == UI_insert_item_by_index_Op;
  const int reference =
      by_index ? clamped(c, args->next_int()) : index_of(c, UI_names_Attr, args->next_ptr());
  const auto* name = static_cast<const char*>(args->next_ptr());
  // Only the new item's name has to be given; a reference that names nothing is no error here.
  if (name == nullptr || *name == 0)
    return refuse(by_index ? "List InsertItemByIndex: No item specified"
                           : "List InsertItem: No item specified",
                  c);
  return list_insert_items(c, reference, 1, &name, args);
}

int list_insert_several_items(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_insert_items_by_index_Op;
  const int reference =
      by_index ? clamped(c, args->next_int()) : index_of(c, UI_names_Attr, args->next_ptr());
  const int n = args->next_int();
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  // Nothing to insert is a success, even with a null array. The test comes before the one for null
  // so that callers need not treat empty lists apart.
  if (n == 0) return 0;
  if (n < 0 || names == nullptr)
    return refuse(by_index ? "List InsertItemsByIndex: No items specified"
                           : "List InsertItems: No items specified",
                  c);
  return list_insert_items(c, reference, n, names, args);
}

int list_move_some_items(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_move_items_by_index_Op;
  // The target comes ahead of the count and the entries, and each argument must be taken from the
  // cursor in that order.
  const int target =
      by_index ? clamped(c, args->next_int()) : index_of(c, UI_names_Attr, args->next_ptr());
  const int n = args->next_int();
  // Read untyped because the operation decides what it holds: item indices or item names. Below,
  // exactly one of the two array arguments is passed and the other is null.
  void* entries = args->next_ptr();
  if (n == 0) return 0;
  if (n < 0 || entries == nullptr)
    return refuse(by_index ? "List MoveItemsByIndex: No items specified"
                           : "List MoveItems: No items specified",
                  c);
  return by_index
             ? list_move_items(c, target, n, static_cast<const int*>(entries), nullptr)
             : list_move_items(c, target, n, nullptr, static_cast<const char* const*>(entries));
}

int list_delete_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  // A single item goes through the routine for several, as an array of one. The first pointer is
  // for indices, the second for names, and the unused one is null.
  return list_delete_items(c, 1, nullptr, &name);
}

int list_delete_item_by_index(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int index = args->next_int();
  return list_delete_items(c, 1, &index, nullptr);
}

int list_delete_several_items(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool by_index = operation == UI_delete_items_by_index_Op;
  const int n = args->next_int();
  // Holds ints for the by-index operation and strings for the other, as in list_move_some_items.
  void* entries = args->next_ptr();
  if (n == 0) return 0;
  if (n < 0 || entries == nullptr)
    return refuse(by_index ? "List DeleteItemsByIndex: No items specified"
                           : "List DeleteItems: No items specified",
                  c);
  return by_index ? list_delete_items(c, n, static_cast<const int*>(entries), nullptr)
                  : list_delete_items(c, n, nullptr, static_cast<const char* const*>(entries));
}

int list_item_by_name(DBHandle c, int operation, ui_arg_cursor* args) {
  const bool modify = operation == UI_item_modify_Op;
  // Taking the name moves the cursor to the attribute list, which is then handed on as it stands.
  // named_item has already reported a bad name, so -1 needs no further message.
  const int item = named_item(c, static_cast<const char*>(args->next_ptr()),
                              modify ? "List ItemModify: Item name is NULL for %s"
                                     : "List ItemInquire: Item name is NULL for %s");
  if (item < 0) return -1;
  return modify ? list_item_vmodify(c, item, args) : list_item_inquire(c, item, args);
}

int list_item_index_modify(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int item = args->next_int();
  return item >= item_count(c) ? -1 : list_item_vmodify(c, item, args);
}

int list_item_index_inquire(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int item = args->next_int();
  // An index out of range fails without a message, unlike an unknown name.
  return item < 0 || item >= item_count(c) ? -1 : list_item_inquire(c, item, args);
}

int list_insert_group(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The cursor yields the group to insert after, then the new group's name, then attributes. The
  // first is passed on unchecked; the second must not be empty.
  const auto* after = static_cast<const char*>(args->next_ptr());
  const auto* name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr || *name == 0) return refuse("List InsertGroup: No group specified", c);
  return list_insert_groups(c, after, 1, &name, args);
}

int list_insert_several_groups(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* after = static_cast<const char*>(args->next_ptr());
  // The count sits between the reference group and the names, and a count of 0 succeeds whatever
  // the names pointer is.
  const int n = args->next_int();
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  if (n == 0) return 0;
  if (n < 0 || names == nullptr) return refuse("List InsertGroups: No groups specified", c);
  return list_insert_groups(c, after, n, names, args);
}

int list_item_retrieve_by_name_or_index(DBHandle c, int operation, ui_arg_cursor* args) {
  int item = -1;
  if (operation == UI_item_retrieve_Op) {
    item = named_item(c, static_cast<const char*>(args->next_ptr()),
                      "List ItemRetrieve: Item name is NULL for %s");
  } else {
    item = args->next_int();
    // An index that is too high is turned into -1, so that it meets negative indices and unknown
    // names in the one test below. Only the name path has printed a message by then.
    if (item >= item_count(c)) item = -1;
  }
  if (item < 0) return -1;
  // Copied after the item argument is consumed and before the inquiry runs, so that the second
  // pass in inquired starts exactly at the attribute list.
  const ui_arg_cursor start(*args);
  return inquired(list_item_inquire(c, item, args), start, true);
}

int list_column_by_index(DBHandle c, int operation, ui_arg_cursor* args) {
  // Must precede the range check, which counts the stops this call may have to compute.
  prepare_columns(c);
  const int column = args->next_int();
  if (column < 0 || column >= column_count(c)) return -1;
  if (operation == UI_column_index_modify_Op) return list_column_modify(c, column, args);
  const ui_arg_cursor start(*args);
  // Inquire and retrieve run the same inquiry; retrieve alone adds the pass that hands the copies
  // to the kernel.
  return inquired(list_column_inquire(c, column, args), start,
                  operation == UI_column_index_retrieve_Op);
}

int list_cell_by_index(DBHandle c, int operation, ui_arg_cursor* args) {
  prepare_columns(c);
  const int item = args->next_int();
  const int column = args->next_int();
  // Both indices are taken from the cursor before either is checked. With 10 items and 3 columns
  // the last valid cell is 9, 2.
  if (item < 0 || item >= item_count(c) || column < 0 || column >= column_count(c)) return -1;
  if (operation == UI_cell_index_modify_Op) return list_cell_modify(c, item, column, args);
  const ui_arg_cursor start(*args);
  return inquired(list_cell_inquire(c, item, column, args), start,
                  operation == UI_cell_index_retrieve_Op);
}

int list_cell_index_delete_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  prepare_columns(c);
  const int item = args->next_int();
  const int column = args->next_int();
  if (item < 0 || item >= item_count(c) || column < 0 || column >= column_count(c)) return -1;
  const DBHandle child = list_cell_child_at(c, item, column);
  // An empty cell has no child, and a stored handle may belong to a component destroyed since, so
  // both cases are refused.
  if (child == DB_HANDLE_ERROR || db_key_is_valid(child) == 0) return -1;
  // The cell lets go of the child first, so that it does not keep the handle of a deleted
  // component.
  list_remove_cell_child(c, child);
  return _ui_krn_delete_component_instance(c, child);
}

int list_cell_index_add_or_copy_component(DBHandle c, int operation, ui_arg_cursor* args) {
  // Made (or copied) as a child of the List, then put into the cell.
  prepare_columns(c);
  const int item = args->next_int();
  const int column = args->next_int();
  // Checked before the component is made, so a bad cell does not leave a child that belongs
  // nowhere.
  if (item < 0 || item >= item_count(c) || column < 0 || column >= column_count(c)) return -1;
  const bool copy = operation == UI_cell_index_copy_component_Op;
  // Looks ahead on a copy, because the add or copy operation below must still read its arguments
  // from the start. For an add the new name comes first; for a copy it follows the device and the
  // source name.
  ui_arg_cursor peek(*args);
  if (copy) {
    peek.next_ptr();
    peek.next_ptr();
  }
  const auto* given = static_cast<const char*>(peek.next_ptr());
  // Kept as a string of its own for the placing step after the child is made. A null name becomes
  // empty here and is then refused by the add or copy, so an empty name does not reach the cell.
  const std::string name = given != nullptr ? given : "";
  if (list_operation(c, copy ? UI_copy_component_Op : UI_add_component_Op, args) != 0) return -1;
  // The child is put into its cell by name, through the same attribute list that a caller of the
  // cell modify would write.
  intptr_t words[] = {UI_component_Attr, reinterpret_cast<intptr_t>(name.c_str()), 0};
  ui_arg_cursor place(words);
  return list_cell_modify(c, item, column, &place);
}

int list_delete_component(DBHandle c, int operation, ui_arg_cursor* args) {
  // The superclass reads the name again, so it is looked at through a copy and the original cursor
  // goes on untouched.
  ui_arg_cursor peek(*args);
  const auto* name = static_cast<const char*>(peek.next_ptr());
  const DBHandle child = name != nullptr && *name != 0
                             ? _ui_krn_find_in_device(_ui_krn_get_device(c), name)
                             : DB_HANDLE_ERROR;
  // A cell child leaves its cell before it goes.
  if (child != DB_HANDLE_ERROR) list_remove_cell_child(c, child);
  return list_super(c, operation, args);
}

int list_add_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const auto* class_name = static_cast<const char*>(args->next_ptr());
  if (name == nullptr || *name == 0)
    return refuse_with("%s: New component name is NULL", "List AddComponent");
  // Component names are unique across the device, so the search covers more than this List's
  // children.
  if (_ui_krn_find_in_device(_ui_krn_get_device(c), name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: A component called '%s' already exists",
                  "List AddComponent", name);
    return -1;
  }
  if (class_name == nullptr || *class_name == 0)
    return refuse_with("%s: New component class is NULL", "List AddComponent");
  // Name and class name are used up by now; what is left in the cursor goes to the kernel as the
  // new component's own arguments.
  const DBHandle child = _ui_krn_vadd_component(c, name, class_name, args);
  if (child == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s",
                  "list_do_operation", class_name, path(c), name);
    return -1;
  }
  adopt(c, child);
  return 0;
}

int list_copy_component(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return copy_component(c, args);
}

int list_delete_group(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  return list_delete_groups(c, 1, &name);
}

int list_delete_several_groups(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int n = args->next_int();
  const auto* names = static_cast<const char* const*>(args->next_ptr());
  if (n == 0) return 0;
  if (n < 0 || names == nullptr) return refuse("List DeleteGroups: No groups specified", c);
  return list_delete_groups(c, n, names);
}

int list_group_by_name(DBHandle c, int operation, ui_arg_cursor* args) {
  // One handler serves three operations, and the message is the one place where each has wording
  // of its own.
  const char* null_message =
      operation == UI_group_modify_Op    ? "List GroupModify: Group name is NULL for %s"
      : operation == UI_group_inquire_Op ? "List GroupInquire: Group name is NULL for %s"
                                         : "List GroupRetrieve: Group name is NULL for %s";
  const int group = named_group(c, static_cast<const char*>(args->next_ptr()), null_message);
  if (group < 0) return -1;
  if (operation == UI_group_modify_Op) return list_group_modify(c, group, args);
  // Taken past the group's name, for the same second pass that items, columns and cells use.
  const ui_arg_cursor start(*args);
  return inquired(list_group_inquire(c, group, args), start, operation == UI_group_retrieve_Op);
}

int list_group_index_modify(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const int group = args->next_int();
  return group >= group_count(c) ? -1 : list_group_modify(c, group, args);
}

int list_group_index_inquire_or_retrieve(DBHandle c, int operation, ui_arg_cursor* args) {
  const int group = args->next_int();
  // Refused silently, in contrast to the by-name form, which reports an unknown group.
  if (group < 0 || group >= group_count(c)) return -1;
  const ui_arg_cursor start(*args);
  return inquired(list_group_inquire(c, group, args), start,
                  operation == UI_group_index_retrieve_Op);
}

int list_get_item_from_position(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* point = static_cast<const POINT*>(args->next_ptr());
  auto* name = static_cast<char**>(args->next_ptr());
  // With no point or no place for the answer there is nothing to do, and that is not an error.
  if (point == nullptr || name == nullptr) return 0;
  *name = nullptr;
  // Over a heading, the header or empty space the item is -1, the name stays null, and the
  // operation still succeeds.
  const int item = item_at_point(c, static_cast<int>(point->x), static_cast<int>(point->y));
  if (item >= 0) _ui_krn_do_operation(c, UI_item_index_inquire_Op, item, UI_name_Attr, name, 0);
  return 0;
}

int list_get_string_size(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* text = static_cast<const char16_t*>(args->next_ptr());
  auto* size = static_cast<int*>(args->next_ptr());
  if (text == nullptr || size == nullptr) return -1;
  // The style and the font are the ones the List's items use, so the measure fits an item's text
  // and not a heading's.
  const int style = get(c, UI_style_id_Attr);
  ui_text_info_t info{};
  info.style = style;
  info.style_part = -1;
  info.color_switch = -1;
  SIZE s{};
  _ui_rich_text_extent(
      text, &info, 0,
      _ui_style_get_font(style, kItemPart, static_cast<DBHandle>(get(c, UI_font_Attr))), &s);
  // Width goes to the first entry and height to the second, both passed through _ui_unscale, so a
  // caller must not take them for the raw extent.
  size[0] = _ui_unscale(static_cast<int>(s.cx));
  size[1] = _ui_unscale(static_cast<int>(s.cy));
  return 0;
}

int list_set_font(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  const auto* name = static_cast<const char*>(args->next_ptr());
  const int style = args->next_int();
  // Read as a double, so a caller has to pass one: an int in its place would be misread.
  const double size = args->next_double();
  // Sizes are worked out anew only when the update answers 1 and the List is managed.
  if (_ui_comp_update_font(c, name, style, size) == 1 && managed(c)) {
    // The old cell height is cleared before anything is computed, and the scroll ranges come last,
    // after the sizes of header, groups, columns and cells.
    put(c, kCellHeight, 0);
    list_compute_header_height(c);
    list_compute_group_size(c);
    list_compute_column_stops(c, true);
    list_compute_cell_size(c);
    list_compute_scroll_ranges(c);
  }
  return 0;
}

int list_replay_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // A copy from before the action is read. An action that the List does not replay itself goes to
  // the superclass with its full argument list.
  ui_arg_cursor again(*args);
  const int action = args->next_int();
  // The menus that lead to the List open first (its dialog comes forward).
  if (replayed_here(action)) _ui_krn_display_menu_path(c);
  if (action == kSelect || action == kActivate) {
    // The count comes first and the names second, the order replay_selection takes them in.
    const int n = args->next_int();
    return replay_selection(c, action, n, static_cast<const char* const*>(args->next_ptr()));
  }
  if (action == kUpdate) {
    const auto* name = static_cast<const char*>(args->next_ptr());
    const int state = args->next_int();
    // An Update records a check state, which means nothing outside a check list, so the line is
    // refused there.
    if (!check_list(c)) return -1;
    const int item = name != nullptr ? _ui_attr_string_index(c, UI_names_Attr, name) : -1;
    if (item < 0) return -1;
    list_scroll_to_item(c, item);
    // The item becomes the last entered one before its help is shown and its state set, as if the
    // pointer had reached it.
    put(c, UI_last_entered_item_id_Attr, item);
    list_show_item_help(c, item);
    uit()._ui_help_event(c, 1);
    list_set_check_state(c, item, state);
    list_repaint(c);
    return 0;
  }
  if (action == kRButtonArm || action == kTrigger || action == UI_Drag_Action) {
    const int item = args->next_int();
    // Stored even when out of range, so that a recorded -1 replays as being over no item.
    // Scrolling and help are kept for items that exist.
    put(c, action == UI_Drag_Action ? UI_drag_item_index_Attr : UI_last_entered_item_id_Attr,
        item);
    if (item >= 0 && item < item_count(c)) {
      list_scroll_to_item(c, item);
      list_show_item_help(c, item);
      uit()._ui_help_event(c, 1);
    }
    return 0;
  }
  if (action == UI_Drop_Action || action == UI_DragOver_Action ||
      action == UI_DragEnter_Action) {
    const int item = args->next_int();
    // Stored before the range test for the same reason: an index without an item says that the
    // drag is over nothing.
    put(c, UI_drop_item_index_Attr, item);
    if (item >= 0 && item < item_count(c)) {
      // A drop item that exists is only scrolled into view; the pointer is moved in the other
      // case, and only when a drag start is known.
      list_scroll_to_item(c, item);
    } else if (ui_arg_point start{}; _ui_dnd_get_start(&start) == 0) {
      // Nothing to drop on: the pointer goes back to where the drag began.
      _ui_krn_do_operation(c, UI_move_cursor_Op, start.x, start.y,
                           action == UI_Drop_Action ? 1 : 0);
    }
    return 0;
  }
  if (action == UI_ColumnSelect_Action) {
    // Here the array comes before the count, the reverse of Select and Activate above.
    const auto* columns = static_cast<const int*>(args->next_ptr());
    const int n = args->next_int();
    // A null array is accepted with a count of 0, which clears the selected columns.
    if (n < 0 || (n > 0 && columns == nullptr)) return -1;
    return _ui_krn_class_modify(c, UI_selected_columns_Attr, n, columns, 0);
  }
  return g_list_super_do_operation != nullptr ? g_list_super_do_operation(c, operation, &again)
                                              : -1;
}

int list_drag_hover_or_over(DBHandle c, int operation, ui_arg_cursor* args) {
  // A drag over the List: the item under the point is the drop item.
  if (operation == UI_drag_hover_Op) _ui_dnd_find_target(c);
  const int x = args->next_int();
  const int y = args->next_int();
  auto* accept = static_cast<int*>(args->next_ptr());
  const int word = list_item_at(c, x, y);
  // A heading counts as no item, so a drag over one stores -1 in both attributes below.
  const int item = word >= 0 && !is_group(word) ? word : -1;
  put(c, UI_last_entered_item_id_Attr, item);
  put(c, UI_drop_item_index_Attr, item);
  // Accepts the drag whatever lies under the point; the drop item of -1 is what tells that no item
  // is there.
  if (accept != nullptr) *accept = 1;
  return 0;
}

// Answers 0 so that the superclass is not asked. The drop item keeps its last value.
int list_drag_leave(DBHandle /*c*/, int /*operation*/, ui_arg_cursor* /*args*/) {
  return 0;
}

int list_drag_start(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  list_drag_started(c);
  return 0;
}

int list_select_one_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The List serving as a menu: the item under the pointer is its
  // selection.
  const int track = args->next_int();
  const int x = args->next_int();
  const int y = args->next_int();
  // An argument the List does not use. It still has to be taken, or the pointer after it would be
  // read from the wrong place.
  args->next_int();
  auto* sensitive = static_cast<int*>(args->next_ptr());
  if (track != 0) {
    const int word = list_item_at(c, x, y);
    // While tracking, the point is expected to be on an item, so a heading or empty space is
    // reported as an internal error and leaves the menu selection unchanged.
    if (word < 0 || is_group(word)) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting button at ypos for List: %s",
                    "list_do_operation", path(c));
      return -1;
    }
    // The attributes are written only when the item changes, while the motion below is passed on
    // for every call.
    if (word != get(c, UI_menu_selection_Attr)) {
      put(c, UI_menu_selection_Attr, word);
      put(c, UI_last_entered_item_id_Attr, word);
    }
    list_motion(c, x, y);
    if (sensitive != nullptr)
      *sensitive = get(c, UI_sensitive_Attr) != 0 && list_item_selectable(c, word) ? 1 : 0;
  } else {
    // Tracking has ended: -1 in both attributes means that no item is entered or chosen.
    put(c, UI_menu_selection_Attr, -1);
    put(c, UI_last_entered_item_id_Attr, -1);
    if (sensitive != nullptr) *sensitive = get(c, UI_sensitive_Attr);
  }
  return 0;
}

int list_activate_item(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  // A press and a release at the middle of the menu selection.
  const int item = get(c, UI_menu_selection_Attr);
  // Cleared before the checks, so that a failed activation does not leave an old choice behind.
  put(c, UI_menu_selection_Attr, -1);
  int r[4] = {};
  if (item < 0 || list_item_rect(c, item, r) != 0) return -1;
  // The rectangle is used as x, y, width, height: {10, 40, 100, 20} gives a press at 60, 50. The
  // release follows at once, so the pair acts as one click.
  list_press(c, GetMessageTime(), 0, r[0] + r[2] / 2, r[1] + r[3] / 2);
  list_release(c);
  return 0;
}

int list_show_item(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  // The handle travels as an int in the argument list. A child that sits in no cell gives a
  // negative word and nothing is scrolled, which still counts as success.
  const auto child = static_cast<DBHandle>(args->next_int());
  const int word = list_cell_of_child(c, child, nullptr);
  if (managed(c) && word >= 0) list_scroll_to_item(c, word);
  return 0;
}

int list_action_dismisses(DBHandle c, int operation, ui_arg_cursor* args) {
  // Taken before the kind is read, so that the superclass finds the kind as its first argument.
  ui_arg_cursor again(*args);
  const int kind = args->next_int();
  // The List answers this one kind itself, from UI_closing_Attr; the others go up.
  if (kind != 3) return g_list_super_do_operation(c, operation, &again);
  if (auto* out = static_cast<int*>(args->next_ptr()); out != nullptr)
    *out = get(c, UI_closing_Attr);
  return 0;
}

int list_get_cell_index(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* item = static_cast<int*>(args->next_ptr());
  auto* column = static_cast<int*>(args->next_ptr());
  // Both places are required, and nothing is written if either is null.
  if (item == nullptr || column == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "List %s: Index is NULL", path(c));
    return -1;
  }
  // The cell the pointer last entered answers all four.
  *item = get(c, UI_last_entered_item_id_Attr);
  *column = get(c, kLastColumn);
  return 0;
}

int list_insert_key(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  list_key_press(c, args->next_int(), false, true);
  return 0;
}

int list_take_focus_on_action(DBHandle c, int operation, ui_arg_cursor* args) {
  // Trigger and Focus leave the focus where it is; the rest as any
  // component.
  ui_arg_cursor peek(*args);
  const int action = peek.next_int();
  if (action != kTrigger && action != kFocus) return list_super(c, operation, args);
  // The action was read from the copy only, so it is taken here again to bring the cursor to the
  // result pointer.
  args->next_int();
  if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
  return 0;
}

int list_popup_allowed(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  auto* out = static_cast<int*>(args->next_ptr());
  const int entered = get(c, UI_last_entered_item_id_Attr);
  // Stays 1 over a plain item or over nothing; the two cases below can turn it to 0.
  int allowed = 1;
  if (get(c, kGroupMenuShown) != 0) {
    allowed = 0;
  } else if (entered >= 0 && is_group(entered)) {
    const int group = entered & kIndexMask;
    // A copy, so that a dead entry can be replaced in it and the whole array written back. A group
    // past its end has no menu of its own.
    std::vector<int> menus = ints(c, kGroupPopupMenus);
    DBHandle own = group < static_cast<int>(menus.size())
                       ? static_cast<DBHandle>(menus[static_cast<size_t>(group)])
                       : DB_HANDLE_ERROR;
    // A menu destroyed since it was set is replaced by the error handle in the stored array, so
    // later calls see at once that the group has none.
    if (own != DB_HANDLE_ERROR && db_key_is_valid(own) == 0) {
      menus[static_cast<size_t>(group)] = static_cast<int>(DB_HANDLE_ERROR);
      put_ints(c, kGroupPopupMenus, menus);
      own = DB_HANDLE_ERROR;
    }
    // A heading allows a popup only if it has a live menu of its own and the List accepts input.
    allowed = _ui_comp_accepts_input(c) == 1 && own != DB_HANDLE_ERROR ? 1 : 0;
  }
  if (out != nullptr) *out = allowed;
  return 0;
}

int list_popup_notify(DBHandle c, int /*operation*/, ui_arg_cursor* /*args*/) {
  const int entered = get(c, UI_last_entered_item_id_Attr);
  // For a heading its group menu is handled first. The arm action below is reported in every case,
  // with its result as the answer.
  if (entered >= 0 && is_group(entered)) list_group_popup_menu(c, entered & kIndexMask);
  return _ui_krn_do_action(c, kRButtonArm);
}

// The operations the List lists as its own (UI_get_operations_Op answers
// them), and those it answers unlisted: the obsolete ids and the ids other
// parts of the toolkit call.
// clang-format off
#define UI_LIST_OPERATIONS(X) \
  X(UI_insert_item_Op, list_insert_one_item) \
  X(UI_insert_item_by_index_Op, list_insert_one_item) \
  X(UI_insert_items_Op, list_insert_several_items) \
  X(UI_insert_items_by_index_Op, list_insert_several_items) \
  X(UI_move_items_Op, list_move_some_items) \
  X(UI_move_items_by_index_Op, list_move_some_items) \
  X(UI_delete_item_Op, list_delete_item) \
  X(UI_delete_item_by_index_Op, list_delete_item_by_index) \
  X(UI_delete_items_Op, list_delete_several_items) \
  X(UI_delete_items_by_index_Op, list_delete_several_items) \
  X(UI_item_modify_Op, list_item_by_name) \
  X(UI_item_inquire_Op, list_item_by_name) \
  X(UI_item_index_modify_Op, list_item_index_modify) \
  X(UI_item_index_inquire_Op, list_item_index_inquire) \
  X(UI_insert_group_Op, list_insert_group) \
  X(UI_insert_groups_Op, list_insert_several_groups) \
  X(UI_item_retrieve_Op, list_item_retrieve_by_name_or_index) \
  X(UI_item_index_retrieve_Op, list_item_retrieve_by_name_or_index) \
  X(UI_column_index_modify_Op, list_column_by_index) \
  X(UI_column_index_inquire_Op, list_column_by_index) \
  X(UI_column_index_retrieve_Op, list_column_by_index) \
  X(UI_cell_index_modify_Op, list_cell_by_index) \
  X(UI_cell_index_inquire_Op, list_cell_by_index) \
  X(UI_cell_index_retrieve_Op, list_cell_by_index) \
  X(UI_cell_index_delete_component_Op, list_cell_index_delete_component) \
  X(UI_cell_index_add_component_Op, list_cell_index_add_or_copy_component) \
  X(UI_cell_index_copy_component_Op, list_cell_index_add_or_copy_component) \
  X(UI_delete_component_Op, list_delete_component) \
  X(UI_add_component_Op, list_add_component) \
  X(UI_copy_component_Op, list_copy_component) \
  X(UI_delete_group_Op, list_delete_group) \
  X(UI_delete_groups_Op, list_delete_several_groups) \
  X(UI_group_modify_Op, list_group_by_name) \
  X(UI_group_inquire_Op, list_group_by_name) \
  X(UI_group_retrieve_Op, list_group_by_name) \
  X(UI_group_index_modify_Op, list_group_index_modify) \
  X(UI_group_index_inquire_Op, list_group_index_inquire_or_retrieve) \
  X(UI_group_index_retrieve_Op, list_group_index_inquire_or_retrieve) \
  X(UI_get_item_from_position_Op, list_get_item_from_position) \
  X(UI_get_string_size_Op, list_get_string_size) \
  X(UI_set_font_Op, list_set_font) \
  X(UI_replay_action_Op, list_replay_action) \
  X(UI_drag_hover_Op, list_drag_hover_or_over) \
  X(UI_drag_over_Op, list_drag_hover_or_over) \
  X(UI_drag_leave_Op, list_drag_leave) \
  X(UI_drag_start_Op, list_drag_start) \
  X(UI_select_item_Op, list_select_one_item) \
  X(UI_activate_item_Op, list_activate_item) \
  X(UI_show_item_Op, list_show_item) \
  X(UI_action_dismisses_Op, list_action_dismisses) \
  X(UI_get_anchor_cell_index_Op, list_get_cell_index) \
  X(UI_get_focus_cell_index_Op, list_get_cell_index) \
  X(UI_get_last_entered_cell_index_Op, list_get_cell_index) \
  X(UI_get_drag_cell_index_Op, list_get_cell_index) \
  X(UI_insert_key_Op, list_insert_key) \
  X(UI_take_focus_on_action_Op, list_take_focus_on_action)
// These ids are dispatched like the listed ones but are not registered, so an id moved between the
// two lists changes what the List reports as its operations and not what it answers. A handler
// shared by several rows tells them apart by the operation it receives.
#define UI_LIST_UNLISTED_OPERATIONS(X) \
  X(UI_change_item_label_Op, obsolete) \
  X(UI_set_item_state_Op, obsolete) \
  X(UI_get_item_state_Op, obsolete) \
  X(UI_get_item_rect_Op, obsolete) \
  X(UI_get_display_text_Op, list_get_display_text) \
  X(UI_popup_allowed_Op, list_popup_allowed) \
  X(UI_popup_notify_Op, list_popup_notify)
// clang-format on

UI_OP_TABLE_DEFINE(kListOps, UI_LIST_OPERATIONS, UI_LIST_UNLISTED_OPERATIONS)

int list_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // The one dispatcher for both lists. An operation without a row is passed to list_super.
  return _ui_krn_op_table_run(kListOps_rows, list_super, c, operation, args);
}

}  // namespace

void list_register_operations(DBHandle class_key) {
  // Registers the listed ids only; the table macro keeps them apart from the unlisted ones.
  _ui_krn_add_action_attrs(class_key, kListOps_listed, static_cast<int>(std::size(kListOps_listed)));
}

int list_write_trail_data(DBHandle c, int action) {
  // Selections are recorded by item name, the form replay_selection checks and applies. All other
  // actions are the superclass's to record.
  if (action == kSelect || action == kActivate) return _ui_trail_write_selected_names(c, action);
  return g_list_super_write_trail_data != nullptr ? g_list_super_write_trail_data(c, action) : -1;
}

int list_read_trail_data(DBHandle c, int action, const char16_t** cursor) {
  // Without any text left to read, even a Select or an Activate goes to the superclass.
  if ((action == kSelect || action == kActivate) && cursor != nullptr && *cursor != nullptr &&
      **cursor != 0)
    return _ui_trail_read_selection(c, action, cursor);
  return g_list_super_read_trail_data != nullptr ? g_list_super_read_trail_data(c, action, cursor)
                                                 : -1;
}

// Both hold the superclass's routines and may be null, in which case the functions above answer
// -1.
int (*g_list_super_write_trail_data)(DBHandle, int) = nullptr;
int (*g_list_super_read_trail_data)(DBHandle, int, const char16_t**) = nullptr;

// The operations that change the items, their names or the selection by
// name; the others leave names built later as they would be now.
constexpr int kItemChangingOps[] = {
    UI_insert_item_Op, UI_insert_item_by_index_Op, UI_insert_items_Op, UI_insert_items_by_index_Op,
    UI_move_items_Op, UI_move_items_by_index_Op, UI_delete_item_Op, UI_delete_item_by_index_Op,
    UI_delete_items_Op, UI_delete_items_by_index_Op, UI_item_modify_Op, UI_item_index_modify_Op,
    UI_change_item_label_Op, UI_set_item_state_Op, UI_insert_group_Op, UI_insert_groups_Op,
    UI_delete_group_Op, UI_delete_groups_Op, UI_group_modify_Op, UI_group_index_modify_Op,
    UI_select_item_Op, UI_activate_item_Op, UI_replay_action_Op,
};
// A new operation that alters items, names or the selection has to join the table above. Left out,
// it would run with the names still pending, and they would later be built from items that have
// already moved.
bool changes_items(int operation) {
  return std::find(std::begin(kItemChangingOps), std::end(kItemChangingOps), operation) !=
         std::end(kItemChangingOps);
}

// The outer entry for operations. Handlers that need another operation mostly call list_operation
// directly, so their inner step adds no second refresh or repaint of its own.
int list_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  // Names left for later belong to the items as they are before the change.
  if (changes_items(operation)) list_selected_names_now(c);
  // The handle is tested again after this, because an operation can end with the List itself
  // destroyed, and then there is nothing left to repaint.
  const int result = list_operation(c, operation, args);
  // Whatever the operation changed shows at the next paint.
  if (db_key_is_valid(c) != 0) list_repaint(c);
  return result;
}

}  // namespace lst
