// The List's operations: their arguments checked and handed to the
// routines that insert, move and change items and groups; the rest go to
// the superclass.
#include <algorithm>

#include "list_internal.h"
#include "uicomponents/attr_index.h"
#include "uikernel/actions.h"
#include "uikernel/attr_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/op_ids.h"
#include "uikernel/uimsg.h"

namespace lst {

namespace {

constexpr int kRButtonArm = 21, kFocus = 77;

int refuse(const char* message, DBHandle c) {
  _ui_msg_error(UI_MSG_APPLICATION, message, path(c));
  return -1;
}

// A by-index reference clamped to -1 .. count - 1.
int clamped(DBHandle c, int index) {
  return std::clamp(index, -1, std::max(item_count(c) - 1, -1));
}

int index_of(DBHandle c, int attribute, const void* name) {
  return _ui_attr_string_index(c, attribute, static_cast<const char*>(name));
}

// The item a name names for item_modify and its inquiries; -1 after a
// message.
int named_item(DBHandle c, const char* name, const char* null_message) {
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, null_message, path(c));
    return -1;
  }
  const int item = _ui_attr_string_index(c, UI_names_Attr, name);
  if (item < 0)
    _ui_msg_error(UI_MSG_APPLICATION, "List: %s does not contain an item named %s", path(c), name);
  return item;
}

}  // namespace

int (*g_list_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

namespace {

int list_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  switch (operation) {
    case UI_insert_item_Op:
    case UI_insert_item_by_index_Op: {
      const bool by_index = operation == UI_insert_item_by_index_Op;
      const int reference =
          by_index ? clamped(c, args->next_int()) : index_of(c, UI_names_Attr, args->next_ptr());
      const auto* name = static_cast<const char*>(args->next_ptr());
      if (name == nullptr || *name == 0)
        return refuse(by_index ? "List InsertItemByIndex: No item specified"
                               : "List InsertItem: No item specified",
                      c);
      return list_insert_items(c, reference, 1, &name, args);
    }
    case UI_insert_items_Op:
    case UI_insert_items_by_index_Op: {
      const bool by_index = operation == UI_insert_items_by_index_Op;
      const int reference =
          by_index ? clamped(c, args->next_int()) : index_of(c, UI_names_Attr, args->next_ptr());
      const int n = args->next_int();
      const auto* names = static_cast<const char* const*>(args->next_ptr());
      if (n == 0) return 0;
      if (n < 0 || names == nullptr)
        return refuse(by_index ? "List InsertItemsByIndex: No items specified"
                               : "List InsertItems: No items specified",
                      c);
      return list_insert_items(c, reference, n, names, args);
    }
    case UI_move_items_Op:
    case UI_move_items_by_index_Op: {
      const bool by_index = operation == UI_move_items_by_index_Op;
      const int target =
          by_index ? clamped(c, args->next_int()) : index_of(c, UI_names_Attr, args->next_ptr());
      const int n = args->next_int();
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
    case UI_delete_item_Op: {
      const auto* name = static_cast<const char*>(args->next_ptr());
      return list_delete_items(c, 1, nullptr, &name);
    }
    case UI_delete_item_by_index_Op: {
      const int index = args->next_int();
      return list_delete_items(c, 1, &index, nullptr);
    }
    case UI_delete_items_Op:
    case UI_delete_items_by_index_Op: {
      const bool by_index = operation == UI_delete_items_by_index_Op;
      const int n = args->next_int();
      void* entries = args->next_ptr();
      if (n == 0) return 0;
      if (n < 0 || entries == nullptr)
        return refuse(by_index ? "List DeleteItemsByIndex: No items specified"
                               : "List DeleteItems: No items specified",
                      c);
      return by_index ? list_delete_items(c, n, static_cast<const int*>(entries), nullptr)
                      : list_delete_items(c, n, nullptr, static_cast<const char* const*>(entries));
    }
    case UI_item_modify_Op:
    case UI_item_inquire_Op: {
      const bool modify = operation == UI_item_modify_Op;
      const int item = named_item(c, static_cast<const char*>(args->next_ptr()),
                                  modify ? "List ItemModify: Item name is NULL for %s"
                                         : "List ItemInquire: Item name is NULL for %s");
      if (item < 0) return -1;
      return modify ? list_item_vmodify(c, item, args) : list_item_inquire(c, item, args);
    }
    case UI_item_index_modify_Op: {
      const int item = args->next_int();
      return item >= item_count(c) ? -1 : list_item_vmodify(c, item, args);
    }
    case UI_item_index_inquire_Op: {
      const int item = args->next_int();
      return item < 0 || item >= item_count(c) ? -1 : list_item_inquire(c, item, args);
    }
    case UI_insert_group_Op: {
      const auto* after = static_cast<const char*>(args->next_ptr());
      const auto* name = static_cast<const char*>(args->next_ptr());
      if (name == nullptr || *name == 0) return refuse("List InsertGroup: No group specified", c);
      return list_insert_groups(c, after, 1, &name, args);
    }
    case UI_insert_groups_Op: {
      const auto* after = static_cast<const char*>(args->next_ptr());
      const int n = args->next_int();
      const auto* names = static_cast<const char* const*>(args->next_ptr());
      if (n == 0) return 0;
      if (n < 0 || names == nullptr) return refuse("List InsertGroups: No groups specified", c);
      return list_insert_groups(c, after, n, names, args);
    }
    case UI_get_anchor_cell_index_Op:
    case UI_get_focus_cell_index_Op:
    case UI_get_last_entered_cell_index_Op:
    case UI_get_drag_cell_index_Op: {
      auto* item = static_cast<int*>(args->next_ptr());
      auto* column = static_cast<int*>(args->next_ptr());
      if (item == nullptr || column == nullptr) {
        _ui_msg_error(UI_MSG_APPLICATION, "List %s: Index is NULL", path(c));
        return -1;
      }
      // The cell the pointer last entered answers all four.
      *item = get(c, UI_last_entered_item_id_Attr);
      *column = get(c, kLastColumn);
      return 0;
    }
    case UI_insert_key_Op: list_key_press(c, args->next_int(), false, true); return 0;
    case UI_take_focus_on_action_Op: {
      // Trigger and Focus leave the focus where it is; the rest as any
      // component.
      ui_arg_cursor peek(*args);
      const int action = peek.next_int();
      if (action != kTrigger && action != kFocus) break;
      args->next_int();
      if (auto* takes = static_cast<int*>(args->next_ptr()); takes != nullptr) *takes = 0;
      return 0;
    }
    case UI_popup_allowed_Op: {
      auto* out = static_cast<int*>(args->next_ptr());
      const int entered = get(c, UI_last_entered_item_id_Attr);
      int allowed = 1;
      if (get(c, kGroupMenuShown) != 0) {
        allowed = 0;
      } else if (entered >= 0 && is_group(entered)) {
        const int group = entered & kIndexMask;
        std::vector<int> menus = ints(c, kGroupPopupMenus);
        DBHandle own = group < static_cast<int>(menus.size())
                           ? static_cast<DBHandle>(menus[static_cast<size_t>(group)])
                           : DB_HANDLE_ERROR;
        if (own != DB_HANDLE_ERROR && db_key_is_valid(own) == 0) {
          menus[static_cast<size_t>(group)] = static_cast<int>(DB_HANDLE_ERROR);
          put_ints(c, kGroupPopupMenus, menus);
          own = DB_HANDLE_ERROR;
        }
        allowed = _ui_comp_accepts_input(c) == 1 && own != DB_HANDLE_ERROR ? 1 : 0;
      }
      if (out != nullptr) *out = allowed;
      return 0;
    }
    case UI_popup_notify_Op: {
      const int entered = get(c, UI_last_entered_item_id_Attr);
      if (entered >= 0 && is_group(entered)) list_group_popup_menu(c, entered & kIndexMask);
      return _ui_krn_do_action(c, kRButtonArm);
    }
    default: break;
  }
  return g_list_super_do_operation != nullptr ? g_list_super_do_operation(c, operation, args) : -1;
}

}  // namespace

int list_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  const int result = list_operation(c, operation, args);
  // Whatever the operation changed shows at the next paint.
  if (db_key_is_valid(c) != 0) list_repaint(c);
  return result;
}

}  // namespace lst
