// Managing, unmanaging, resizing and repositioning components, and the
// parent relation of devices opened from a callback.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/classes.h"
#include "uikernel/event_loop.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/name_hash.h"
#include "uikernel/op_ids.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/relations.h"
#include "uikernel/tools_upcalls.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"

namespace {

// Stands for "no position". _ui_krn_unmanage writes it, and comparisons use it for a missing x or
// y, so such a component does not pass for one already at an ordinary place.
constexpr int kMngUnplaced = -32768;
// One bit of UI_user_input_Attr, set on the parent of a style 2 device. It is set and cleared by
// mask so that the other bits survive.
constexpr int kMngBlocked = 2;
// The initial, current and minimum sizes.
constexpr int kMngSizes[] = {UI_init_width_Attr, UI_init_height_Attr, UI_width_Attr,
                             UI_height_Attr,     UI_min_width_Attr,   UI_min_height_Attr};

int mng_get(DBHandle c, int id, int fallback) {
  return _ui_krn_has_attr(c, id) != 0 ? _ui_attr_retrieve_int(c, id) : fallback;
}
int mng_set(DBHandle c, int id, int value) { return _ui_krn_store_int(c, id, value); }
const char* mng_path(DBHandle c) { return _ui_msg_component_path(c); }

}  // namespace

// Changes the attribute where it exists and otherwise adds it with its registered type. The value
// travels widened to pointer size, so -1 keeps its sign. Returns 0, or -1 if the type is unknown
// or the add fails.
int _ui_krn_store_int(DBHandle component, int id, int value) {
  const void* word = reinterpret_cast<const void*>(static_cast<intptr_t>(value));
  if (_ui_krn_has_attr(component, id) != 0) return _ui_attr_modify_int(component, id, word);
  int type = 0;
  if (_ui_krn_attr_type_number(id, &type) != 0) return -1;
  return db_add_value(component, id, type, word, 0) != DB_HANDLE_ERROR ? 0 : -1;
}

namespace {
// The pre- or post-manage action, when the class has it and callbacks are
// set; false when it failed.
bool mng_manage_action(DBHandle component, int action, const char* what) {
  // A class without the action, or one with no callback set, counts as success; just a result of
  // -1 from the call is a failure.
  if (_ui_krn_action_valid_for_class(component, action) != 1 || _ui_krn_action_is_set(component, action) != 1) {
    return true;
  }
  if (_ui_krn_call_action(component, action) != -1) return true;
  _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to call %s callback for component: %s", "_ui_krn_manage", what,
                mng_path(component));
  return false;
}
}  // namespace

// Returns 1 when done, 0 when a pre- or post-manage callback failed, and -1 when sizing or the
// manage method failed. _ui_krn_manage_sub_tree stops at -1 alone, so a 0 skips this component and
// lets the others go on.
int _ui_krn_manage(DBHandle component) {
  constexpr int kPreManage = 63;
  constexpr int kPostManage = 64;
  constexpr int kUnset = -32768;
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_krn_manage",
                  mng_path(component));
    return 1;
  }
  if (!mng_manage_action(component, kPreManage, "pre-manage")) return 0;
  // A class with get_size is sized from here and its manage method is not called; manage serves
  // the classes without get_size.
  if (methods->get_size != nullptr) {
    int size[2] = {0, 0};
    int minimum[2] = {kUnset, kUnset};
    if (_ui_krn_get_size(component, size, minimum) == -1 || _ui_set_component_size(component, size[0], size[1]) != 0) {
      return -1;
    }
    // The width still at kUnset means that the class gave no minimum, and the stored one is left
    // alone.
    if (minimum[0] != kUnset && _ui_set_min_size(component, minimum[0], minimum[1]) != 0) return -1;
  } else if (methods->manage != nullptr && methods->manage(component) == -1) {
    return -1;
  }
  if (!mng_manage_action(component, kPostManage, "post-manage")) return 0;
  return 1;
}

// Returns 1 on success and 0 on failure, unlike _ui_krn_manage, where -1 is the hard error.
int _ui_krn_unmanage(DBHandle component) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_krn_unmanage",
                  mng_path(component));
    return 1;
  }
  if (methods->unmanage != nullptr && methods->unmanage(component) == -1) return 0;
  // A class without its own _Managed is managed while _InitWidth is set
  // (_ui_krn_is_managed): that is what goes back.
  const int managed_id = _ui_krn_has_attr(component, UI_managed_Attr) != 0 ? UI_managed_Attr : UI_init_width_Attr;
  // The first failing write skips the rest. x becomes unplaced and resized goes back to 0, so the
  // next _ui_krn_resize does not take its shortcut for unchanged geometry.
  if (mng_set(component, managed_id, managed_id == UI_managed_Attr ? 0 : -1) != 0 ||
      mng_set(component, UI_resized_Attr, 0) != 0 ||
      mng_set(component, UI_x_Attr, kMngUnplaced) != 0) {
    return 0;
  }
  // x is added if missing, but y is written only where the component already has one.
  if (_ui_krn_has_attr(component, UI_y_Attr) != 0 &&
      mng_set(component, UI_y_Attr, kMngUnplaced) != 0)
    return 0;
  return 1;
}

int _ui_krn_resize(DBHandle component, int x, int y, int width, int height) {
  static const char* const fn = "_ui_krn_resize";
  // The shortcut needs a component that was resized before, is realized and has the same geometry.
  // A container is resized even with unchanged numbers, so its method runs again.
  if (mng_get(component, UI_resized_Attr, 0) != 0 && _ui_krn_is_container_class(component) == 0 &&
      _ui_krn_is_realized(component) == 1 && mng_get(component, UI_x_Attr, kMngUnplaced) == x &&
      mng_get(component, UI_y_Attr, kMngUnplaced) == y &&
      mng_get(component, UI_width_Attr, -1) == width &&
      mng_get(component, UI_height_Attr, -1) == height) {
    return 0;
  }
  // Reported, but the resize goes on.
  if (_ui_krn_has_attr(component, UI_redraw_Attr) != 0 &&
      _ui_attr_retrieve_int(component, UI_redraw_Attr) == 0) {
    _ui_msg_error(UI_MSG_APPLICATION, "Component '%s' is being resized when UI_redraw_Attr = FALSE\n",
                  mng_path(component));
  }
  // The geometry is stored first because the resize method gets nothing but the component. If the
  // method fails, the new values stay stored.
  mng_set(component, UI_x_Attr, x);
  mng_set(component, UI_y_Attr, y);
  mng_set(component, UI_width_Attr, width);
  mng_set(component, UI_height_Attr, height);
  mng_set(component, UI_resized_Attr, 1);
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods != nullptr && methods->resize != nullptr && methods->resize(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize component: %s", fn, mng_path(component));
    return -1;
  }
  if (_ui_krn_has_attr(component, UI_shadow_Attr) != 0) {
    const auto shadow = static_cast<DBHandle>(_ui_attr_retrieve_int(component, UI_shadow_Attr));
    // The shadow takes the same rectangle through a recursive call. Its failure is reported but
    // does not change the result.
    if (shadow != DB_HANDLE_ERROR && _ui_krn_resize(shadow, x, y, width, height) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to resize shadow: %s, of component: %s", fn, mng_path(shadow),
                    mng_path(component));
    }
  }
  return 0;
}

// An unrealized component returns 0 without its new position being stored.
int _ui_krn_reposition(DBHandle component, int x, int y) {
  static const char* const fn = "_ui_krn_reposition";
  const int realized = _ui_krn_is_realized(component);
  if (realized == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error determining if component <%s> is realized", fn, mng_path(component));
    return -1;
  }
  if (realized == 0) return 0;
  // Without an earlier resize a move alone is not enough: the full resize runs with the stored
  // width and height, or 0 where they are missing, and sets UI_resized_Attr.
  if (mng_get(component, UI_resized_Attr, 0) == 0) {
    _ui_msg_info(UI_MSG_INTERNAL, "Component '%s' is being repositioned when UI_resized_Attr = FALSE\n",
                 mng_path(component));
    return _ui_krn_resize(component, x, y, mng_get(component, UI_width_Attr, 0),
                          mng_get(component, UI_height_Attr, 0));
  }
  if (mng_get(component, UI_x_Attr, kMngUnplaced) == x &&
      mng_get(component, UI_y_Attr, kMngUnplaced) == y)
    return 0;
  // Stored before the method runs, for the same reason as in _ui_krn_resize: it is passed just the
  // component.
  mng_set(component, UI_x_Attr, x);
  mng_set(component, UI_y_Attr, y);
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods != nullptr && methods->reposition != nullptr && methods->reposition(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to reposition component: %s", fn, mng_path(component));
    return -1;
  }
  if (_ui_krn_has_attr(component, UI_shadow_Attr) != 0) {
    const auto shadow = static_cast<DBHandle>(_ui_attr_retrieve_int(component, UI_shadow_Attr));
    // The shadow follows to the same position; a failure there is reported and the component's own
    // move still counts.
    if (shadow != DB_HANDLE_ERROR && _ui_krn_reposition(shadow, x, y) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to reposition shadow: %s, of component: %s", fn,
                    mng_path(shadow), mng_path(component));
    }
  }
  return 0;
}

// Links a newly opened device to the current parent device, which the overload without arguments
// returns. With no parent, or the device being its own, nothing changes. A failed write is
// reported and turns the result to -1, but the remaining steps still run.
int _ui_krn_parent_device(DBHandle device) {
  static const char* const fn = "_ui_krn_parent_device";
  const DBHandle parent = _ui_krn_parent_device();
  if (parent == DB_HANDLE_ERROR || parent == device) return 0;
  int result = 0;
  // A missing style counts as 1 on both sides.
  const int parent_style = mng_get(parent, UI_dialog_style_Attr, 1);
  const int style = mng_get(device, UI_dialog_style_Attr, 1);
  if (mng_set(device, UI_parent_Attr, static_cast<int>(parent)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_parent_Attr of: %s", fn, mng_path(device));
    result = -1;
  }
  // Style 3 is inherited, except by styles 4, 6 and 21. A style 2 device under a style 3 parent
  // also becomes 3 here, and the parent is not blocked, since this branch comes before the style 2
  // one.
  if (parent_style == 3 && style != 4 && style != 6 && style != 21) {
    if (mng_set(device, UI_dialog_style_Attr, 3) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_dialog_style_Attr of device: %s", fn,
                    mng_path(device));
      result = -1;
    }
    _ui_krn_set_parent_device(device);
  } else if (style == 2) {
    // Adds the block bit to what is there: a parent at 1 goes to 3. _ui_krn_reset_device_parent
    // takes the bit off again.
    if (mng_set(parent, UI_user_input_Attr, mng_get(parent, UI_user_input_Attr, 0) | kMngBlocked) !=
        0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_user_input_Attr of device: %s", fn,
                    mng_path(parent));
      result = -1;
    }
    _ui_krn_set_parent_device(device);
  } else if (style == 3) {
    _ui_krn_set_parent_device(device);
  }
  // Done for each style, whereas the parent device above moves just for some.
  _ui_krn_set_callback_parent(device);
  return result;
}

// Undoes _ui_krn_parent_device when a device goes: unblocks, hands the parent role back and
// relinks the devices opened from this one.
int _ui_krn_reset_device_parent(DBHandle device) {
  static const char* const fn = "_ui_krn_reset_device_parent";
  int result = 0;
  auto parent =
      static_cast<DBHandle>(mng_get(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // The stored handle may have outlived its parent; a stale one counts as no parent.
  if (db_key_is_valid(parent) == 0) parent = DB_HANDLE_ERROR;
  if (_ui_krn_has_attr(device, UI_user_input_Attr) != 0) {
    // Clears the block on the device itself, for example 3 to 1, leaving the other bits.
    mng_set(device, UI_user_input_Attr,
            _ui_attr_retrieve_int(device, UI_user_input_Attr) & ~kMngBlocked);
  }
  const int style = mng_get(device, UI_dialog_style_Attr, 1);
  // Only the device that holds the parent role may pass it on; otherwise a later device would lose
  // it.
  const bool current = _ui_krn_parent_device() == device;
  if (style == 2) {
    if (parent == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - parent is missing for UI_PARENT_MODAL device: %s", fn, mng_path(device));
      result = -1;
    } else if (mng_set(parent, UI_user_input_Attr,
                       mng_get(parent, UI_user_input_Attr, 0) & ~kMngBlocked) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_user_input_Attr of device: %s", fn,
                    mng_path(parent));
      result = -1;
    }
    // For style 2 the parent takes the role back, or nobody does if it is gone.
    if (current) _ui_krn_set_parent_device(parent);
  } else if (style == 3) {
    // Style 3 passes the role on only to a parent that is style 3 itself; under any other parent
    // it ends.
    if (current)
      _ui_krn_set_parent_device(parent != DB_HANDLE_ERROR &&
                                        mng_get(parent, UI_dialog_style_Attr, 1) == 3
                                    ? parent
                                    : DB_HANDLE_ERROR);
  } else if (current) {
    _ui_krn_set_parent_device(DB_HANDLE_ERROR);
  }
  // Devices opened from this one now hang from its parent.
  const DBHandle root = db_parent_key(device);
  if (root != DB_HANDLE_ERROR) {
    // Searches the keys next to the device. If B was opened from A and C from B, resetting B makes
    // A the parent of C, so none of these keys still points at B.
    for (DBHandle k = db_first_subkey(root); k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
      if (k != device && _ui_krn_has_attr(k, UI_parent_Attr) != 0 &&
          static_cast<DBHandle>(_ui_attr_retrieve_int(k, UI_parent_Attr)) == device) {
        mng_set(k, UI_parent_Attr, static_cast<int>(parent));
      }
    }
  }
  if (_ui_krn_current_parent_device() == device) _ui_krn_set_callback_parent(parent);
  return result;
}

namespace {

bool mng_class_is(DBHandle c, const char* name) {
  const int id = _ui_krn_class_id_by_name(name);
  // The test for id >= 0 keeps an unknown class name from matching a component of no class when
  // both ids come back negative.
  return id >= 0 && _ui_krn_get_class_id(c) == id;
}
// A key of no class (a placeholder's kept values) is no component.
bool mng_unclassed(DBHandle c) { return _ui_krn_get_class_id(c) < 0; }
// Parent first, without sub-components, keys of no class and what lies
// under them.
void mng_pre_order(DBHandle key, std::vector<DBHandle>* out) {
  // The starting key is taken without a test. For a dialog D with A (holding a1) and B the order
  // is D, A, a1, B, so each parent is created before its children.
  out->push_back(key);
  for (DBHandle k = db_first_subkey(key); k != DB_HANDLE_ERROR; k = db_next_subkey(key, k)) {
    if (_ui_krn_is_sub_component(k) != 1 && !mng_unclassed(k)) mng_pre_order(k, out);
  }
}
// Children first, without sub-components, keys of no class, menu panes and
// what lies under them (the top itself always).
void mng_post_order(DBHandle key, std::vector<DBHandle>* out, bool skip_menus) {
  // The same tree gives a1, A, B, D here: children are managed or unmanaged before the component
  // that holds them. A skipped child takes its whole branch out.
  for (DBHandle k = db_first_subkey(key); k != DB_HANDLE_ERROR; k = db_next_subkey(key, k)) {
    if (_ui_krn_is_sub_component(k) == 1 || mng_unclassed(k) || (skip_menus && mng_class_is(k, "MenuPane")))
      continue;
    mng_post_order(k, out, skip_menus);
  }
  out->push_back(key);
}

}  // namespace

// Creates the tree or nothing: on failure it returns -1 after undoing what it made. stopped_at may
// be null; otherwise it receives the component that failed and is left alone on success.
int _ui_krn_realize_sub_tree(DBHandle component, DBHandle* stopped_at) {
  std::vector<DBHandle> order;
  // The list is complete before the first creation, so keys added while creating are not visited.
  mng_pre_order(component, &order);
  for (size_t i = 0; i < order.size(); ++i) {
    if (ui_tools_upcalls_current()._ui_krn_create_instance(order[i]) == -1) {
      if (stopped_at != nullptr) *stopped_at = order[i];
      // What was made goes again, the latest first; the class that failed
      // cleans up after itself.
      for (size_t k = i; k-- > 0;) _ui_krn_unrealize(order[k]);
      return -1;
    }
  }
  return 0;
}

// Creates the tree if needed, then manages it from the leaves up. If the realized state cannot be
// found out, that is reported and managing goes on without creating.
int _ui_krn_manage_sub_tree(DBHandle component) {
  static const char* const fn = "_ui_krn_manage_sub_tree";
  const int realized = _ui_krn_is_realized(component);
  bool created = false;
  if (realized == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_class_parts_Attr of device: %s", "_ui_krn_is_realized",
                  mng_path(component));
  } else if (realized == 0) {
    created = true;
    DBHandle stopped = DB_HANDLE_ERROR;
    if (_ui_krn_realize_sub_tree(component, &stopped) != 0) {
      const std::string top = mng_path(component);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create device: %s. Stopped at: %s", fn, top.c_str(),
                    mng_path(stopped));
      return -1;
    }
  }
  std::vector<DBHandle> order;
  mng_post_order(component, &order, true);
  for (DBHandle c : order) {
    // A 0 from a failed pre- or post-manage callback does not stop the walk.
    if (_ui_krn_manage(c) == -1) {
      const std::string top = mng_path(component);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to manage sub tree: %s. Stopped at: %s", fn, top.c_str(),
                    mng_path(c));
      return -1;
    }
  }
  // Just a tree created in this call is touched: its Dialog or MenuPane top goes back to managed 0
  // after the contents were managed. One that was realized before keeps its value.
  if (created && mng_get(component, UI_managed_Attr, 0) != 0 &&
      (mng_class_is(component, "Dialog") || mng_class_is(component, "MenuPane"))) {
    mng_set(component, UI_managed_Attr, 0);
  }
  return 0;
}

int _ui_krn_unmanage_sub_tree(DBHandle component) {
  // The flag is cleared and the focus moved before any part is unmanaged, so the focus does not
  // stay in a tree that is being taken down.
  if (_ui_krn_has_attr(component, UI_managed_Attr) != 0) mng_set(component, UI_managed_Attr, 0);
  _ui_krn_take_focus_from(component);
  std::vector<DBHandle> order;
  mng_post_order(component, &order, true);
  for (DBHandle c : order) {
    // Here 0 is the failure, and the parts after it in the list stay as they are.
    if (_ui_krn_unmanage(c) == 0) {
      const std::string top = mng_path(component);
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to unmanage sub tree: %s. Stopped at: %s",
                    "_ui_krn_unmanage_sub_tree", top.c_str(), mng_path(c));
      return -1;
    }
  }
  return 0;
}

// A class without an unrealize method counts as done and gives 1.
int _ui_krn_unrealize(DBHandle component) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  return methods != nullptr && methods->unrealize != nullptr ? methods->unrealize(component) : 1;
}

int _ui_krn_reparent(DBHandle component, DBHandle parent) {
  static const char* const fn = "_ui_krn_reparent";
  const DBHandle device = _ui_krn_get_device(component);
  auto* hash = device != DB_HANDLE_ERROR
                   ? static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(device, UI_hash_table_Attr))
                   : nullptr;
  const char* name = db_key_name(component);
  // Looked up before the move, while the old name is still there to search with. After the move
  // the entry gets both the handle and the name anew.
  ui_name_hash_entry* entry =
      hash != nullptr && name != nullptr ? _ui_name_hash_find_entry(hash, name) : nullptr;
  if (db_reparent_key(component, parent) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to reparent component handle", fn);
    return -1;
  }
  // The key's name string was copied with the key: the entry takes the new one.
  if (entry != nullptr) {
    entry->value = static_cast<int>(component);
    entry->name = db_key_name(component);
  }
  // An unrealized component, or one without a window, is finished once its key has moved.
  if (_ui_krn_is_realized(component) != 1) return 0;
  void* window = uiw_comp_window(component);
  if (window == nullptr) return 0;
  DBHandle nursery = DB_HANDLE_ERROR;
  void* nursery_window = nullptr;
  if (_ui_krn_get_nursery(parent, component, &nursery) == 0 && nursery != DB_HANDLE_ERROR) {
    nursery_window = uiw_comp_window(nursery);
  }
  // An existing window moves under the new parent's nursery window. Where there is none, the
  // component is unrealized instead, so that no window stays under the old parent. Both ways
  // return 0.
  if (nursery_window != nullptr) {
    uiw_window_reparent(window, nursery_window);
  } else {
    _ui_krn_unrealize(component);
  }
  return 0;
}

// ---- Sizes before a new layout ------------------------------------------------------

int _ui_krn_reset_size(DBHandle component) {
  if (mng_class_is(component, "MenuPane") || mng_class_is(component, "PHolder")) return 0;
  const DBHandle parent = db_parent_key(component);
  if (parent != DB_HANDLE_ERROR && mng_class_is(parent, "MenuPane")) return 0;
  int result = 0;
  for (int id : kMngSizes) {
    if (mng_set(component, id, -1) != 0) result = -1;
  }
  return result;
}

int _ui_krn_reset_sizes(DBHandle component) {
  int result = _ui_krn_reset_size(component);
  // Visits all subkeys, also below components that _ui_krn_reset_size leaves alone: a menu pane's
  // children keep their sizes, its grandchildren lose them.
  for (DBHandle k = db_first_subkey(component); k != DB_HANDLE_ERROR; k = db_next_subkey(component, k)) {
    if (_ui_krn_reset_sizes(k) != 0) result = -1;
  }
  return result;
}

int _ui_krn_init_size_groups(DBHandle component) {
  const int width_group = mng_get(component, UI_width_group_Attr, 0);
  const int height_group = mng_get(component, UI_height_group_Attr, 0);
  // A component in no group, or with a positive initial width or height, adds nothing to the group
  // sizes.
  if ((width_group == 0 && height_group == 0) || mng_get(component, UI_init_width_Attr, 0) > 0 ||
      mng_get(component, UI_init_height_Attr, 0) > 0) {
    return 0;
  }
  // Asking for the preferred size must not change the sizes it reads.
  int saved[6];
  // Remembers which sizes existed, as mng_set would otherwise add the missing ones when putting
  // the values back.
  bool had[6];
  for (int i = 0; i < 6; ++i) {
    had[i] = _ui_krn_has_attr(component, kMngSizes[i]) != 0;
    saved[i] = had[i] ? _ui_attr_retrieve_int(component, kMngSizes[i]) : 0;
  }
  int size[2] = {0, 0};
  int preferred[2] = {-32768, -32768};
  const int got = _ui_krn_get_size(component, size, preferred);
  // Put back before the result is looked at, so a failed size request leaves the old values too.
  for (int i = 0; i < 6; ++i) {
    if (had[i]) mng_set(component, kMngSizes[i], saved[i]);
  }
  if (got != 0) return -1;
  const DBHandle device = _ui_krn_get_device(component);
  // Each group receives its own dimension: with width group 3, no height group and a size of 80 by
  // 20, just the width 80 is passed on.
  if (width_group != 0) _ui_dlg_width_group_size(device, width_group, size[0]);
  if (height_group != 0) _ui_dlg_height_group_size(device, height_group, size[1]);
  return 0;
}

// ---- The focus of disappearing components -------------------------------------------

namespace {

// Where the focus goes once the current event is processed.
DBHandle g_pending_focus = DB_HANDLE_ERROR;
// The dialog to activate at the same moment; _ui_krn_apply_pending_focus uses up both.
DBHandle g_pending_activation = DB_HANDLE_ERROR;

bool mng_live(DBHandle key) { return key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0; }

// Whether key is component or lies under it.
bool mng_inside(DBHandle key, DBHandle component) {
  // Climbs from the key towards the root. A key that is its own parent ends the climb, which would
  // otherwise not stop.
  for (DBHandle k = key; mng_live(k);) {
    if (k == component) return true;
    const DBHandle parent = _ui_krn_get_db_parent(k);
    if (parent == k) break;
    k = parent;
  }
  return false;
}

}  // namespace

// Notes where the focus goes when the component disappears, without moving it yet. A target is
// used if the deferred focus lies inside the component and the target is live and not the
// component itself; in the other cases a dialog may be noted for activation instead.
void _ui_krn_revert_focus(DBHandle component) {
  const DBHandle deferred = uiw_focus_deferred();
  if (mng_live(deferred) && mng_inside(deferred, component)) {
    const DBHandle next = _ui_krn_get_revert_focus(component);
    if (mng_live(next) && next != component) {
      g_pending_focus = next;
      return;
    }
  }
  _ui_krn_set_revert_dialog_target(component);
}

// Moves the focus at once and returns 1, or returns 0 and leaves it alone if there is no live,
// focusable target other than the popup.
int _ui_krn_restore_popup_focus(DBHandle popup) {
  DBHandle next = _ui_krn_get_revert_focus(popup);
  if (!mng_live(next)) {
    // A popup lent to a virtual device: the device that lent it takes the
    // focus back where it had it.
    const DBHandle device = _ui_krn_get_device(popup);
    const DBHandle earlier = _ui_krn_get_real_device(popup);
    // Popups that were not lent, where both devices are the same, have nowhere to return to.
    if (!mng_live(earlier) || earlier == device) return 0;
    next = _ui_krn_get_focus(earlier);
  }
  if (!mng_live(next) || next == popup || _ui_krn_is_focusable(next) != 1) return 0;
  _ui_focus_update(next);
  return 1;
}

void _ui_krn_set_revert_dialog_target(DBHandle component) {
  const DBHandle dialog = _ui_krn_get_revert_dialog(component);
  // When the condition fails, a dialog noted earlier stays pending.
  if (mng_live(dialog) && _ui_dlg_can_get_user_input(dialog) == 0) g_pending_activation = dialog;
}

void _ui_krn_apply_pending_focus() {
  // Both are taken out before anything else. A target noted by the focus update below is therefore
  // kept for the next call, and the present ones are discarded when _ui_krn_old_focus_handling
  // returns 0.
  const DBHandle focus = std::exchange(g_pending_focus, DB_HANDLE_ERROR);
  const DBHandle dialog = std::exchange(g_pending_activation, DB_HANDLE_ERROR);
  if (_ui_krn_old_focus_handling() == 0) return;
  // Tested again, since a key noted earlier may be gone by now. The focus moves before the dialog
  // is activated.
  if (mng_live(focus)) _ui_focus_update(focus);
  if (mng_live(dialog)) uiw_class_do_operation(dialog, UI_activate_dialog_Op);
}

DBHandle _ui_krn_pending_focus() { return g_pending_focus; }
DBHandle _ui_krn_pending_activation() { return g_pending_activation; }

// Moves the focus out of a component that is about to go, if it lies there. Outside playback the
// deferred focus counts, or else the recorded one; while a trail is read, just a component that is
// its device's focus child.
void _ui_krn_take_focus_from(DBHandle component) {
  DBHandle candidate = DB_HANDLE_ERROR;
  if (_ui_loop_reading_trail() == 0) {
    candidate = uiw_focus_deferred();
    if (!mng_live(candidate)) candidate = _ui_krn_recorded_focus();
  } else if (_ui_comp_focus_child(_ui_krn_get_device(component)) == component) {
    candidate = component;
  }
  if (!mng_live(candidate) || _ui_krn_get_real_device(candidate) != _ui_krn_get_real_device(component) ||
      !mng_inside(candidate, component)) {
    return;
  }
  // Dropped before the new focus is set, so the deferred focus no longer names a part that is
  // going away.
  uiw_focus_drop_deferred(candidate);
  // The nearest ancestor below the device that can take the focus gets it.
  const DBHandle device = _ui_krn_get_device(component);
  for (DBHandle k = _ui_krn_get_db_parent(component); mng_live(k) && k != device;) {
    if (_ui_krn_is_focusable(k) == 1) {
      _ui_focus_update(k);
      return;
    }
    const DBHandle parent = _ui_krn_get_db_parent(k);
    if (parent == k) break;
    k = parent;
  }
  // With no focusable ancestor below the device, the owner of the old focus is noted instead.
  uiw_focus_note(_ui_krn_get_owner(candidate));
}

// Stores the component's name, not its handle, as the device's focus. A dead component, an empty
// name or a missing device gives -1 and stores nothing.
int _ui_krn_set_device_focus(DBHandle component) {
  const char* name = mng_live(component) ? db_key_name(component) : nullptr;
  const DBHandle device = name != nullptr && *name != 0 ? _ui_krn_get_device(component) : DB_HANDLE_ERROR;
  if (!mng_live(device)) return -1;
  const void* word = name;
  if (_ui_krn_has_attr(device, UI_focus_Attr) != 0)
    return _ui_attr_modify_int(device, UI_focus_Attr, word);
  int type = 0;
  if (_ui_krn_attr_type_number(UI_focus_Attr, &type) != 0) return -1;
  return db_add_value(device, UI_focus_Attr, type, word, 0) != DB_HANDLE_ERROR ? 0 : -1;
}
