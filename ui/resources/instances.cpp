// Component instances and the device name hashes.
#include "uiresources/instances.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "uikernel/action_ids.h"
#include "uikernel/action_list.h"
#include "uikernel/actions.h"
#include "uikernel/appl_modify.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/device_hash.h"
#include "uikernel/genclass.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/kernel_entries.h"
#include "uikernel/manage.h"
#include "uikernel/menus.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/name_hash.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/window_upcalls.h"
#include "uiresources/cmd_components.h"
#include "uiresources/commands.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/grid.h"
#include "uiresources/key_table.h"
#include "uiresources/mgr_db.h"
#include "uiresources/mgr_devices.h"
#include "uiresources/placeholders.h"

namespace {

// The action under which commands of Names items are registered in inst_register_item_commands and
// unregistered in inst_unregister_commands; both must use the same number, or an item's
// registration would outlive its component.
constexpr int kInstActivate = UI_Activate_Action;
// Bucket count for a device's name table. 509 is prime, the usual choice for spreading hashed
// names evenly.
constexpr int kInstDeviceHashBuckets = 509;
// Inherited down the tree: _PopupAncestor, _OverlappingAncestor,
// CmdUpdateMode, _FocusFollowsPointer.
constexpr int kInstSharedKernelAttrs[] = {UI_popup_ancestor_Attr, UI_overlapping_ancestor_Attr,
                                          UI_cmd_update_mode_Attr, UI_focus_follows_pointer_Attr};
// Takes the reporting function's name first and the component's path second, in that order at
// every use.
constexpr const char* kInstNoDevice = "%s - failed to get device handle for %s";

// Never gives null, so the result can go straight into a "%s" or a strcmp: an invalid handle and a
// key without a name both read as "". The text is handed on as db_key_name gave it, without a
// copy.
const char* inst_name(DBHandle key) {
  const char* name = key != DB_HANDLE_ERROR ? db_key_name(key) : nullptr;
  return name != nullptr ? name : "";
}

const char* inst_path(DBHandle key) { return _ui_msg_component_path(key); }

// The presence test that the helpers below make before they retrieve. DB_HANDLE_ERROR is accepted
// and simply has no attributes.
bool inst_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

// An absent attribute and a failed retrieval both end in the fallback, so a caller who must tell
// "not there" from a stored value has to pick a fallback that cannot be stored.
int inst_int(DBHandle key, int id, int fallback) {
  if (!inst_has(key, id)) return fallback;
  int value = fallback;
  return _ui_attr_retrieve(key, id, &value) < 0 ? fallback : value;
}

// The raw _ClassId byte, -1 without a class.
int inst_raw_class(DBHandle key) {
  // A missing attribute comes back as -1, which the mask turns into 0xFF, the same byte a key
  // explicitly marked as classless holds. Both leave as -1, while a stored 5 leaves as 5.
  const int raw = inst_int(key, UI_class_id_Attr, -1) & 0xFF;
  return raw == 0xFF ? -1 : raw;
}

bool inst_is_sub(DBHandle key) {
  const int raw = inst_raw_class(key);
  // The sign test has to come first: -1 has every bit set, so a key without a class would
  // otherwise pass for a sub-component.
  return raw >= 0 && (raw & UI_SUB_COMPONENT_BIT) != 0;
}

// The database takes a single integer in the pointer argument itself, not through an address;
// hence the cast by way of intptr_t. 0 means the value was stored.
int inst_set_int(DBHandle key, int id, int value) {
  return _ui_attr_modify_int(key, id, reinterpret_cast<const void*>(static_cast<intptr_t>(value)));
}

// Null both for a device that has not been given a table yet and for one whose table
// _ui_krn_destroy has already dropped and set to null.
ui_name_hash* inst_hash_of(DBHandle device) {
  if (!inst_has(device, UI_hash_table_Attr)) return nullptr;
  return static_cast<ui_name_hash*>(_ui_attr_retrieve_ptr(device, UI_hash_table_Attr));
}

// The lending device of a virtual device, DB_HANDLE_ERROR for any other.
DBHandle inst_lender(DBHandle device) {
  // _ui_krn_create_virtual_dialog_component writes both attributes: UI_virtual_Attr 1 and the
  // lending device in UI_parent_Attr. An ordinary dialog may have a parent too, so the virtual
  // flag decides and is tested first.
  if (inst_int(device, UI_virtual_Attr, 0) == 0 || !inst_has(device, UI_parent_Attr))
    return DB_HANDLE_ERROR;
  const auto lender =
      static_cast<DBHandle>(inst_int(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  // A device naming itself as its lender counts as having none. The hash functions below recurse
  // into the lender, and a self reference would send them back to the same table.
  return lender == device ? DB_HANDLE_ERROR : lender;
}

// The owner's sub-component list as a vector.
std::vector<DBHandle> inst_sub_list(DBHandle owner) {
  // The result is a copy, so a caller may edit it and store it again, or walk it while
  // _ui_krn_destroy rewrites the owner's attribute. Emptied slots come along as DB_HANDLE_ERROR;
  // an absent or empty list gives an empty vector.
  const DBHandle* data = nullptr;
  const int count = inst_has(owner, UI_sub_components_Attr)
                        ? _ui_attr_retrieve(owner, UI_sub_components_Attr, &data)
                        : 0;
  if (count <= 0 || data == nullptr) return {};
  return std::vector<DBHandle>(data, data + count);
}

// Writes the whole list back at its current length, so slots appended or popped in the vector
// change the attribute's element count as well.
int inst_store_sub_list(DBHandle owner, const std::vector<DBHandle>& list) {
  return _ui_attr_modify(owner, UI_sub_components_Attr, list.data(), static_cast<int>(list.size()));
}

// Puts sub at position of owner's list, filling the gap with
// DB_HANDLE_ERROR; an owner without the list is reported.
void inst_place_sub(const char* fn, DBHandle owner, DBHandle sub, int position) {
  // An owner that lacks the attribute gets a message and nothing else; the sub-component still
  // exists and its making goes on without a place in a list.
  if (!inst_has(owner, UI_sub_components_Attr)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get the array of sub-components for %s", fn, inst_path(owner));
    return;
  }
  std::vector<DBHandle> list = inst_sub_list(owner);
  // An occupied slot is overwritten without its former handle being deleted. A negative position
  // leaves the list as it was.
  if (position >= 0 && position < static_cast<int>(list.size())) {
    list[static_cast<size_t>(position)] = sub;
  } else if (position >= 0) {
    // With two entries and position 4 the list grows to five: slots 2 and 3 become DB_HANDLE_ERROR
    // and slot 4 takes sub. Positions are therefore stable indices, and readers have to expect
    // empty slots between valid ones.
    list.resize(static_cast<size_t>(position) + 1, DB_HANDLE_ERROR);
    list.back() = sub;
  }
  inst_store_sub_list(owner, list);
}

// Takes sub out of owner's list again after a failed making: its slot gets
// back what before (the list then) held there, slots added for it go.
void inst_unplace_sub(DBHandle owner, DBHandle sub, const std::vector<DBHandle>& before) {
  if (!inst_has(owner, UI_sub_components_Attr)) return;
  // Works on the list as it stands now, not on before, so that other slots changed meanwhile keep
  // their values. With before = [A] and sub S placed at 3, the list [A, -, -, S] first loses S and
  // then its empty tail, which leaves [A]. Trimming stops at the old length, so empty slots that
  // were there earlier stay.
  std::vector<DBHandle> list = inst_sub_list(owner);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i] == sub) list[i] = i < before.size() ? before[i] : DB_HANDLE_ERROR;
  }
  while (list.size() > before.size() && list.back() == DB_HANDLE_ERROR) list.pop_back();
  inst_store_sub_list(owner, list);
}

// What a sub-component goes through once its class made it: its class id
// marked as a sub-component's, its set-up as a component, its place in the
// owner's list, the modal override. The owner's device, or DB_HANDLE_ERROR
// with the sub-component deleted.
DBHandle inst_enter_sub(const char* fn, DBHandle owner, DBHandle sub, int class_id, int position) {
  // The bit goes in before anything else runs on the key, because inst_is_sub reads it: it is what
  // keeps inst_setup from entering the sub-component in a device hash and from registering its
  // commands.
  if (inst_set_int(sub, UI_class_id_Attr, class_id | UI_SUB_COMPONENT_BIT) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify the class id for %s", fn, inst_path(sub));
    db_del_key(sub);
    return DB_HANDLE_ERROR;
  }
  if (_ui_krn_init_component(sub, DB_HANDLE_ERROR) != 0) {
    db_del_key(sub);
    return DB_HANDLE_ERROR;
  }
  // Taken after the class's component set-up and just before the placing, so that undoing restores
  // precisely what inst_place_sub changed.
  const std::vector<DBHandle> before = inst_sub_list(owner);
  inst_place_sub(fn, owner, sub, position);
  if (inst_has(sub, UI_modal_overide_Attr)) inst_set_int(sub, UI_modal_overide_Attr, 1);
  // The device is the owner's, since a sub-component has no device value until the caller passes
  // this result to inst_setup. On failure the slot is cleared before the key is deleted, so the
  // list does not keep a dead handle.
  const DBHandle device = _ui_mgr_get_device(owner);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, fn, inst_path(owner));
    inst_unplace_sub(owner, sub, before);
    db_del_key(sub);
  }
  return device;
}

// The attribute value kinds of creation lists as database types.
int inst_node_type(int type) {
  // The three narrow integer types are stored as 32-bit integers in an attribute node. Other known
  // types pass unchanged, and a number outside the database's range gives -1, on which
  // _ui_krn_create_attr_node drops the attribute.
  switch (type) {
    case DB_TYPE_INT1:
    case DB_TYPE_INT8:
    case DB_TYPE_INT16:
      return DB_TYPE_INT32;
    default:
      return type >= 0 && type < DB_TYPE_COUNT ? type : -1;
  }
}

// Relies on the numeric order of the type codes: the array types from INT_ARRAY to VOID_ARRAY are
// taken as one run, with INT1_ARRAY outside it and tested by itself.
bool inst_is_array(int type) { return type >= DB_TYPE_INT_ARRAY && type <= DB_TYPE_VOID_ARRAY ? true : type == DB_TYPE_INT1_ARRAY; }
// Likewise counts on INT1 to INT16 being consecutive codes, with INT32 apart from them.
bool inst_is_int(int type) { return type == DB_TYPE_INT32 || (type >= DB_TYPE_INT1 && type <= DB_TYPE_INT16); }

bool inst_in_list(const int* list, int count, int id) {
  for (int i = 0; i < count; ++i) {
    if (list[i] == id) return true;
  }
  return false;
}

// Copies source's value of each attribute below 559 that the new key holds
// and that copy_public lets through, or that is one of the class's
// application attributes.
void inst_copy_values(DBHandle to_key, DBHandle source, bool own_only) {
  // The application attributes of the source's class are fetched once, ahead of the loop; they are
  // copied even where the name or inheritance test below says no.
  const int* appl = nullptr;
  const int appl_count = _ui_krn_get_appl_attrs(_ui_krn_get_class_key(source), &appl);
  const int values = db_num_values(to_key);
  // The walk runs over the new key's values, not the source's, so copying never adds an attribute:
  // what the new key lacks is left out even if the source has it.
  for (int i = 0; i < values; ++i) {
    const DBHandle to = db_value_by_index(to_key, i);
    int number = -1;
    if (to == DB_HANDLE_ERROR || db_value_info_name(to, &number) == 0 || number < 0) continue;
    // The class id is held back because the new key has its own, possibly marked with the
    // sub-component bit, and the source's byte would overwrite that mark.
    if (number >= UI_ATTR_LIST_END || number == UI_class_id_Attr) continue;
    const DBHandle from = db_value_by_name(source, number);
    if (from == DB_HANDLE_ERROR) continue;
    const char* name = _ui_krn_attr_name(source, number);
    // Names beginning with "_" are held back. With own_only, values that the source merely
    // inherits from its parent are held back too: _ui_krn_copy_instance asks for that, whereas a
    // sub-component copy takes inherited values along.
    bool copy = name != nullptr && name[0] != '_' && (!own_only || db_value_on_parent(source, number) == 0);
    if (!copy) copy = inst_in_list(appl, appl_count, number);
    if (copy) db_copy_value(to, from);
  }
}

// ---- Set-up ---------------------------------------------------------------------------

// Each item of Names registers its own command for Activate, when the
// command array matches Names element for element.
void inst_register_item_commands(DBHandle component) {
  if (!inst_has(component, UI_item_activate_command_id_Attr) || !inst_has(component, UI_names_Attr))
    return;
  uiCmdCommand** commands = nullptr;
  char** names = nullptr;
  const int count =
      _ui_attr_retrieve(component, UI_item_activate_command_id_Attr, static_cast<void*>(&commands));
  const int named = _ui_attr_retrieve(component, UI_names_Attr, static_cast<void*>(&names));
  // The two arrays are paired by index, so unequal lengths register nothing: three names with two
  // commands leave the items without any. An item without a command of its own has a null slot,
  // which the loop passes over.
  if (named < 1 || count != named || commands == nullptr || names == nullptr) return;
  for (int i = 0; i < count; ++i) {
    if (commands[i] != nullptr) _ui_krn_register_item_command(component, names[i], commands[i], kInstActivate);
  }
}

// Turns a bare key into a working instance. The order matters: the kernel attributes have to exist
// before device and resource can be stored in them, and the device must be stored before
// _ui_krn_init_instance asks for it to enter the name. Commands come last, when the component is
// complete. It serves both the makers below and, through mgr_rows, the kernel's setup_instance
// upcall. 0 on success.
int inst_setup(DBHandle component, DBHandle resource, DBHandle device) {
  static const char* const fn = "_ui_krn_setup_instance";
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - invalid device handle", fn);
    return -1;
  }
  if (_ui_genclass_kernel_attrs(component) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to add attrs to instance: %s@%s", fn, inst_name(component),
                  inst_name(device));
    return -1;
  }
  if (inst_set_int(component, UI_device_value_Attr, static_cast<int>(device)) != 0 ||
      inst_set_int(component, UI_resource_id_Attr, static_cast<int>(resource)) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to init attrs on instance: %s@%s", fn, inst_name(component),
                  inst_name(device));
    return -1;
  }
  // The first instance of a class lays out the keyclass of all the others.
  if (_ui_krn_get_class_id(component) >= 0 && _ui_krn_instance_keyclass(component) == UI_NO_KEYCLASS) {
    // Sized for the four ids of kInstSharedKernelAttrs; a longer list there needs a longer array
    // here.
    int shared[4];
    int count = 0;
    for (int id : kInstSharedKernelAttrs) {
      // An attribute the component already holds is its own and stays unshared. One that is
      // missing is added without a value and noted, so that afterwards it can be marked as shared
      // in the keyclass.
      if (inst_has(component, id)) continue;
      int type = -1;
      if (_ui_krn_attr_type_number(id, &type) != 0) continue;
      if (db_add_value(component, id, type, nullptr, 0) != DB_HANDLE_ERROR) shared[count++] = id;
    }
    int keyclass = -1;
    // The layout is taken from the component as it is now, so the attributes above had to be added
    // first. The id is then recorded for the class; later instances find it there and skip this
    // block, and _ui_mgr_create_instance uses it as the storage form of its copies.
    if (db_add_keyclass(component, &keyclass) == 1 && keyclass >= 0) {
      _ui_krn_set_instance_keyclass(component, static_cast<uint16_t>(keyclass));
      if (count > 0) db_set_keyclass_shared(keyclass, count, shared);
    }
  }
  const int result = _ui_krn_init_instance(component);
  if (result != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: failed to initialize instance of component: %s", fn, inst_path(component));
    return result;
  }
  // Sub-components end here without command registration, and _ui_krn_destroy in turn leaves them
  // out of the unregistration. The two early exits have to stay in step.
  if (inst_is_sub(component)) return 0;
  // Failures are reported by the registration and leave the set-up intact.
  _ui_krn_for_each_command(
      component,
      [](DBHandle c, uiCmdCommand* command, int action, void*) {
        // The enumeration also yields item commands, which are not the command of the action
        // itself. The comparison leaves those to inst_register_item_commands, which registers them
        // under their item's name.
        if (_ui_krn_command_of_action(c, action) == command) _ui_krn_register_command(c, command, action, nullptr);
        return 1;
      },
      nullptr);
  inst_register_item_commands(component);
  return 0;
}

// ---- Destruction walks ----------------------------------------------------------------

int inst_skip_hidden(DBHandle key, void*) { return _ui_krn_is_internal_name(key); }

// For the walk that has to reach hidden keys as well.
int inst_skip_nothing(DBHandle, void*) { return 0; }

// What a destruction walk carries along: the key it started at, which is destroyed whatever its
// name, and the collected status, which turns to -1 at the first failure and stays there.
struct destroy_walk {
  DBHandle top;
  int status = 0;
};

// The top is exempt from the name test because a caller may ask for a component with an internal
// name to be destroyed; without the exemption its own _ui_krn_destroy would be skipped.
int inst_skip_hidden_below(DBHandle key, void* data) {
  return key != static_cast<destroy_walk*>(data)->top && _ui_krn_is_internal_name(key) != 0 ? 1 : 0;
}

int inst_unhash_visit(DBHandle key, void*) {
  _remove_dialog_from_global_hash(key);
  return 1;
}

int inst_destroy_visit(DBHandle key, void* data) {
  // A key marked as of no class (a PHolder's ".values") is no component:
  // it goes with its parent's key, and no device knows it.
  if (inst_has(key, UI_class_id_Attr) && inst_raw_class(key) < 0) return 1;
  // A failure is noted and 1 is returned all the same, so the remaining components still get their
  // turn. A result of 0 from _ui_krn_destroy does not count as a failure here.
  if (_ui_krn_destroy(key) == -1) *static_cast<int*>(data) = -1;
  return 1;
}

int inst_destroy_tree_visit(DBHandle key, void* data) {
  return inst_destroy_visit(key, &static_cast<destroy_walk*>(data)->status);
}

// Collects like the destruction visit: one component whose notification fails does not keep the
// others from being told.
int inst_notify_visit(DBHandle key, void* data) {
  if (_ui_krn_destroy_notify(key) == -1) *static_cast<int*>(data) = -1;
  return 1;
}

// The unique-name text area.
char g_unique_name[24];

}  // namespace

// ---- Device name hashes ---------------------------------------------------------------

int _ui_krn_init_device_hash(DBHandle device) {
  // Gives the device an empty name table and makes the device findable by name in the global hash.
  // The two are independent: even when the table cannot be kept and -1 is returned, the global
  // entry is made, so lookups by device name still work.
  ui_name_hash* table = _ui_name_hash_create(kInstDeviceHashBuckets);
  bool stored = false;
  if (table != nullptr) {
    // The pointer itself is the attribute's value. A device that already has the attribute gets it
    // modified; for any other it is added, and there the address of the pointer is passed instead
    // of the pointer.
    if (inst_has(device, UI_hash_table_Attr)) {
      stored = _ui_attr_modify_value(device, UI_hash_table_Attr, static_cast<void*>(table)) == 0;
    } else {
      stored = db_add_value(device, UI_hash_table_Attr, DB_TYPE_VOID, &table, 0) != DB_HANDLE_ERROR;
    }
  }
  if (!stored) {
    _ui_name_hash_delete(&table, 0);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create hash table for device <%s>", "_ui_krn_init_device_hash",
                  inst_path(device));
  }
  // Once: a device whose own table could not be kept comes here again for
  // each of its components.
  const char* name = db_key_name(device);
  if (name != nullptr && _ui_krn_global_device_hash_find(name) != device) _add_dialog_to_global_hash(device);
  return stored ? 0 : -1;
}

// Enters the component under its current name. A missing device counts as success, and a missing
// table is created on first use, so no caller has to prepare the device.
int _ui_krn_add_device_hash_entry(DBHandle device, DBHandle component) {
  if (device == DB_HANDLE_ERROR) return 0;
  ui_name_hash* table = inst_hash_of(device);
  if (table == nullptr) {
    _ui_krn_init_device_hash(device);
    table = inst_hash_of(device);
    if (table == nullptr) return -1;
  }
  const char* name = inst_name(component);
  int result = _ui_name_hash_put(table, name, static_cast<int>(component));
  const DBHandle lender = inst_lender(device);
  // A virtual device passes new names on to its lender. If "ok" is lent from main to virt, virt
  // gets the entry and main, which already knows "ok", is left alone; a component newly made under
  // virt enters both tables. Where the lender is entered, its result is the one returned.
  if (lender != DB_HANDLE_ERROR && _ui_krn_find_in_device(lender, name) == DB_HANDLE_ERROR) {
    result = _ui_krn_add_device_hash_entry(lender, component);
  }
  return result;
}

int _ui_krn_add_to_device_hash(DBHandle component) {
  const DBHandle device = _ui_mgr_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, "_ui_krn_add_to_device_hash", inst_path(component));
    return -1;
  }
  return _ui_krn_add_device_hash_entry(device, component);
}

// The counterpart of _ui_krn_add_device_hash_entry. The entry is looked up under the component's
// present name, so this has to run before a rename and before the key is deleted. Unlike adding, a
// device without a table is an error here.
int _ui_krn_remove_device_hash_entry(DBHandle device, DBHandle component) {
  ui_name_hash* table = inst_hash_of(device);
  if (table == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get hash table for device <%s>", "_ui_krn_remove_from_device_hash",
                  inst_path(device));
    return -1;
  }
  const char* name = inst_name(component);
  int result = _ui_name_hash_remove(table, name, static_cast<int>(component));
  const DBHandle lender = inst_lender(device);
  // The name leaves the lender's table too if it is known there, even if it was there before the
  // lending. inst_return_visit relies on entering the component anew afterwards.
  if (lender != DB_HANDLE_ERROR && _ui_krn_find_in_device(lender, name) != DB_HANDLE_ERROR) {
    result = _ui_krn_remove_device_hash_entry(lender, component);
  }
  return result;
}

int _ui_krn_remove_from_device_hash(DBHandle component) {
  const DBHandle device = _ui_mgr_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, "_ui_krn_remove_from_device_hash", inst_path(component));
    return -1;
  }
  return _ui_krn_remove_device_hash_entry(device, component);
}

// Quiet on failure, which lets _ui_krn_unique_name use it as a probe. Passing the device's name
// for both arguments gives the device itself without a look into its table.
DBHandle _ui_mgr_find_component(const char* device_name, const char* component_name) {
  if (device_name == nullptr || component_name == nullptr) return DB_HANDLE_ERROR;
  const DBHandle device = _ui_krn_global_device_hash_find(device_name);
  if (device == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (std::strcmp(device_name, component_name) == 0) return device;
  return _ui_krn_find_in_device(device, component_name);
}

// Passing the name twice makes _ui_mgr_find_component answer with the device itself; the
// difference from calling it directly is the message when nothing is found.
DBHandle _ui_krn_device_by_name(const char* name) {
  const DBHandle device = _ui_mgr_find_component(name, name);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding device: %s", "_ui_krn_device_by_name",
                  name != nullptr ? name : "");
  }
  return device;
}

// ---- Set-up ---------------------------------------------------------------------------

int _ui_krn_init_component(DBHandle component, DBHandle node) {
  // A key without a class and a class without the hook both count as initialized. A nonzero hook
  // result is a failure to the callers, most of which then delete the key.
  if (_ui_krn_get_class_id(component) < 0) return 0;
  const ui_class_part_a* a = _ui_krn_get_part_a(component);
  if (a == nullptr || a->init_component == nullptr) return 0;
  return a->init_component(component, node);
}

int _ui_krn_init_instance(DBHandle component) {
  if (!inst_has(component, UI_class_id_Attr)) return -1;
  // A sub-component is reached through its owner's list and not by name, so it gets no entry in a
  // device's table. For the others the entry is made before the class's hook runs, so the hook can
  // already find the component by name.
  if (!inst_is_sub(component) && _ui_krn_add_to_device_hash(component) == -1) return -1;
  const char* name = db_key_name(component);
  const DBHandle parent = _ui_mgr_get_parent(component);
  if (name == nullptr || parent == DB_HANDLE_ERROR) return -1;
  const ui_class_part_b* b = _ui_krn_get_part_b(component);
  if (b == nullptr || b->init_instance == nullptr) return 0;
  // Reduces the hook's result to 0 or -1: anything but -1 is success.
  return b->init_instance(parent, component, name) == -1 ? -1 : 0;
}

// Gives the class's keyclass, creating it if the class has no instance yet. A keyclass can only be
// taken from a fully set-up instance, so a temporary one named "." is made under owner, sent
// through inst_setup, whose first-instance branch records the id, and removed. Later calls return
// the recorded id at once.
uint16_t _ui_krn_make_inst_keyclass(DBHandle owner, int class_id) {
  static const char* const fn = "_ui_krn_make_inst_keyclass";
  const DBHandle class_key = _ui_krn_class_key_by_id(class_id);
  if (class_key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get class record for class id %d", fn, class_id);
    return UI_NO_KEYCLASS;
  }
  uint16_t keyclass = _ui_krn_instance_keyclass(class_key);
  if (keyclass != UI_NO_KEYCLASS) return keyclass;
  const DBHandle temp = _ui_krn_new_instance(owner, ".", class_id, DB_HANDLE_ERROR);
  if (temp == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create %s instance under %s for %s", fn, inst_name(class_key),
                  inst_path(owner), ".");
  } else {
    const DBHandle device = _ui_mgr_get_device(owner);
    // Marked as a sub-component so that its set-up leaves no traces outside it: no entry in the
    // device's name table and no command registration.
    if (inst_set_int(temp, UI_class_id_Attr, class_id | UI_SUB_COMPONENT_BIT) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify the class id for new inst", fn);
    } else if (device == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, fn, inst_path(owner));
    } else if (inst_setup(temp, DB_HANDLE_ERROR, device) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to setup the new instance", fn);
    } else {
      // Its set-up may have made sub-components (an InputPanel's text
      // field): they go with it, their callbacks and records too.
      for (const DBHandle sub : inst_sub_list(temp)) {
        // _ui_krn_destroy clears the destroyed sub-component's slot in the owner's attribute; the
        // loop is not disturbed, as it walks the copy that inst_sub_list made.
        if (sub != DB_HANDLE_ERROR && db_key_is_valid(sub) != 0) _ui_krn_destroy(sub);
      }
      _ui_krn_destroy(temp);
      // Read from the class again, since inst_setup stored the id there and did not return it. If
      // recording failed it is still UI_NO_KEYCLASS and the message below follows.
      keyclass = _ui_krn_instance_keyclass(class_key);
    }
    // Reached from the failing branches as well as the good one: the temporary key never survives
    // the call.
    db_del_key(temp);
  }
  if (keyclass == UI_NO_KEYCLASS) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get keyclass id for class '%s'", fn, inst_name(class_key));
  }
  return keyclass;
}

namespace {
// Installing and withdrawing both build the table here, so the rows withdrawn are the same as
// those installed. A new upcall has to be added in this one place.
ui_mgr_upcalls mgr_rows() {
  ui_mgr_upcalls table{};
  table.resource_db_root = _ui_mgr_get_resource_db;
  table.instance_db_root = _ui_mgr_get_instance_db;
  table.placeholder_db_root = _ui_mgr_get_pholder_db;
  table.setup_instance = inst_setup;
  table.resolve_commands = _ui_mgr_resolve_commands;
  table.compset_modify = _uicmd_compset_modify;
  table.compset_operation = _uicmd_compset_operation;
  return table;
}
}  // namespace

void _ui_mgr_install_instances() { ui_mgr_upcalls_install(mgr_rows()); }
void _ui_mgr_withdraw_instances() { ui_mgr_upcalls_withdraw(mgr_rows()); }

// ---- Making components ----------------------------------------------------------------

DBHandle _ui_krn_create_attr_node(DBHandle source, const char* class_name, int restrict_to_class,
                                  ui_arg_cursor* args) {
  // Collects creation arguments into a temporary key that _ui_krn_new_instance can take values
  // from. The argument list is a run of attribute id and value pairs ended by id 0. The returned
  // key lies under the database root, and the caller has to delete it once the instance is made.
  static const char* const fn = "_ui_krn_create_attr_node";
  DBHandle node = DB_HANDLE_ERROR;
  if (source != DB_HANDLE_ERROR) {
    node = db_copy_node(DB_ROOT_KEY, "__dummy", DB_STORAGE_PLAIN, source);
    if (node == DB_HANDLE_ERROR) _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to copy source node", fn);
  } else {
    node = db_add_subkey(DB_ROOT_KEY, "__dummy", DB_STORAGE_PLAIN);
    if (node == DB_HANDLE_ERROR) _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to create dummy node", fn);
  }
  // Without arguments the node is complete as it is: a copy of source, or empty.
  if (node == DB_HANDLE_ERROR || args == nullptr) return node;
  const bool placeholder = class_name != nullptr && std::strcmp(class_name, "PHolder") == 0;
  // Every path through the loop must take exactly the words that belong to the id before it goes
  // on; one word too few or too many and the next value would be read as an attribute id.
  for (int id = args->next_int(); id != 0; id = args->next_int()) {
    if (_ui_krn_attr_id_check("ui_do_operation", node, id) == 0) {
      db_del_key(node);
      return DB_HANDLE_ERROR;
    }
    if (id == UI_action_Attr) {
      // An action takes four words and has no place in a node, so they are skipped. The creators
      // later hand a fresh copy of the same arguments to _ui_krn_appl_vmodify.
      for (int i = 0; i < 4; ++i) args->next_ptr();
      continue;
    }
    const char* name = _ui_krn_attr_name(node, id);
    int type = -1;
    if (id > UI_ATTR_MAX_ID || name == nullptr || _ui_krn_attr_type_number(id, &type) != 0) {
      // The type of an unknown attribute cannot tell how long its value is, so a single pointer
      // word is assumed and skipped. The message does not end the making of the component.
      _ui_msg_error(UI_MSG_APPLICATION, "Attempt to use unknown attribute: %d", id);
      args->next_ptr();
      continue;
    }
    int count = 0;
    const void* data = nullptr;
    // An array is two words, the element count and then the address. The integer types are one int
    // each, and everything else is one pointer. For an integer the value itself is put into the
    // pointer word, the form db_add_value takes.
    if (inst_is_array(type)) {
      count = args->next_int();
      data = args->next_ptr();
    } else if (inst_is_int(type)) {
      data = reinterpret_cast<const void*>(static_cast<intptr_t>(args->next_int()));
    } else {
      data = args->next_ptr();
    }
    if (restrict_to_class != 0) {
      // These tests stand after the value has been read, so leaving an attribute out keeps the
      // list in step. Internal attributes are refused, and so are those the class does not have,
      // except for a PHolder, which holds values meant for a component of another class.
      if (name[0] == '_') continue;
      if (!placeholder && (class_name == nullptr || _ui_krn_attr_in_class(class_name, id) == 0)) continue;
    }
    const int db_type = inst_node_type(type);
    if (db_type < 0) continue;
    // A repeated id replaces the earlier value, and an argument replaces what was copied from
    // source: the last mention wins.
    if (db_value_by_name(node, id) != DB_HANDLE_ERROR) db_del_value(node, id);
    db_add_value(node, id, db_type, data, count);
  }
  return node;
}

// Makes the key and resolves its commands, but does not set the instance up: the caller still has
// to run inst_setup with the device. node supplies initial values and may be DB_HANDLE_ERROR. On
// failure no key remains.
DBHandle _ui_krn_new_instance(DBHandle parent, const char* name, int class_id, DBHandle node) {
  const DBHandle class_key = _ui_krn_class_key_by_id(class_id);
  if (class_key == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  const DBHandle key = _ui_create_genclass_resource(class_key, parent, name, node);
  if (key == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  if (_ui_krn_init_component(key, node) != 0) {
    db_del_key(key);
    return DB_HANDLE_ERROR;
  }
  _ui_krn_resolve_commands(key);
  return key;
}

DBHandle _ui_krn_create_sub_component(DBHandle owner, const char* name, int class_id, int keyclass,
                                      int position, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_create_sub_component";
  const DBHandle class_key = _ui_krn_class_key_by_id(class_id);
  if (class_key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get class record for class id %d", fn, class_id);
    return DB_HANDLE_ERROR;
  }
  // Called even when the caller brings a keyclass of its own, so that the class has one recorded
  // in any case. The caller's, for example one from _ui_krn_make_shared_attr_keyclass, then takes
  // precedence.
  const uint16_t made = _ui_krn_make_inst_keyclass(owner, class_id);
  if (made == UI_NO_KEYCLASS) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get keyclass id for class '%s'", fn, inst_name(class_key));
    return DB_HANDLE_ERROR;
  }
  const int use = keyclass != UI_NO_KEYCLASS ? keyclass : made;
  const ui_class_part_a* a = _ui_krn_get_part_a(class_key);
  const DBHandle sub = a != nullptr && a->create_sub_component != nullptr
                           ? a->create_sub_component(owner, name, class_key, use)
                           : DB_HANDLE_ERROR;
  if (sub == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to create sub-component '%s'", fn, name != nullptr ? name : "");
    return DB_HANDLE_ERROR;
  }
  // A snapshot from before the placing, for the later failures in this function; inst_enter_sub
  // keeps one of its own for the failures it handles itself.
  const std::vector<DBHandle> before = inst_sub_list(owner);
  const DBHandle device = inst_enter_sub(fn, owner, sub, class_id, position);
  // The sub-component is already deleted at this point, so fail must not be used here.
  if (device == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // A part that failed leaves no handle behind in its owner's list.
  const auto fail = [&](const char* format, DBHandle about) {
    // The path is read while the key still exists, and the slot is cleared before the key goes;
    // deleting first would leave neither a name for the message nor a valid handle to search for.
    _ui_msg_error(UI_MSG_INTERNAL, format, fn, inst_path(about));
    inst_unplace_sub(owner, sub, before);
    db_del_key(sub);
    return DB_HANDLE_ERROR;
  };
  // The arguments are applied ahead of inst_setup, so the class's init_instance hook sees the
  // caller's values and not the defaults.
  if (args != nullptr && _ui_krn_res_vmodify(sub, args) != 0) {
    return fail("%s - failed to setup the attributes of %s", sub);
  }
  if (inst_setup(sub, DB_HANDLE_ERROR, device) != 0) return fail("%s - failed to setup the new instance %s", sub);
  return sub;
}

// Makes a sub-component of the same name and class as source under another owner. The steps match
// _ui_krn_create_sub_component, with values copied from source in place of arguments and the
// class's own keyclass as the layout.
DBHandle _ui_krn_create_sub_component_copy(DBHandle source, DBHandle owner, int position) {
  static const char* const fn = "_ui_krn_create_sub_component_copy";
  const DBHandle class_key = _ui_krn_get_class_key(source);
  const int class_id = _ui_krn_get_class_id(source);
  if (class_key == DB_HANDLE_ERROR || class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get class record for component '%s'", fn, inst_name(source));
    return DB_HANDLE_ERROR;
  }
  const uint16_t keyclass = _ui_krn_make_inst_keyclass(owner, class_id);
  if (keyclass == UI_NO_KEYCLASS) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to make keyclass for class '%s'", fn, inst_name(class_key));
    return DB_HANDLE_ERROR;
  }
  const ui_class_part_a* a = _ui_krn_get_part_a(class_key);
  const DBHandle sub = a != nullptr && a->create_sub_component != nullptr
                           ? a->create_sub_component(owner, inst_name(source), class_key, keyclass)
                           : DB_HANDLE_ERROR;
  if (sub == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to create sub-component '%s'", fn, inst_name(source));
    return DB_HANDLE_ERROR;
  }
  const std::vector<DBHandle> before = inst_sub_list(owner);
  const DBHandle device = inst_enter_sub(fn, owner, sub, class_id, position);
  if (device == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // A part that failed leaves no handle behind in its owner's list.
  const auto fail = [&](const char* format, DBHandle about) {
    _ui_msg_error(UI_MSG_INTERNAL, format, fn, inst_path(about));
    inst_unplace_sub(owner, sub, before);
    db_del_key(sub);
    return DB_HANDLE_ERROR;
  };
  // Passing false brings over the values source inherits as well, since the new owner may have
  // different ones to pass down.
  inst_copy_values(sub, source, false);
  const auto resource = static_cast<DBHandle>(
      inst_int(source, UI_resource_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (inst_setup(sub, resource, device) != 0) return fail("%s - failed to setup the new instance %s", sub);
  // Records the handle of the original, which _ui_krn_get_sub_comp_copy reads back. It is a plain
  // number and is not cleared here when the original goes.
  if (inst_set_int(sub, UI_sub_comp_copy_Attr, static_cast<int>(source)) != 0) {
    return fail("%s - failed to modify the original component for %s", sub);
  }
  return sub;
}

// Replaces the contents of out. The count includes empty slots, so a caller has to test each
// element against DB_HANDLE_ERROR.
int _ui_krn_get_sub_components(DBHandle owner, std::vector<DBHandle>* out) {
  *out = inst_sub_list(owner);
  return static_cast<int>(out->size());
}

// DB_HANDLE_ERROR for a sub-component that was not made as a copy.
DBHandle _ui_krn_get_sub_comp_copy(DBHandle sub_component) {
  return static_cast<DBHandle>(
      inst_int(sub_component, UI_sub_comp_copy_Attr, static_cast<int>(DB_HANDLE_ERROR)));
}

// An emptied slot and a position outside the list give the same answer, DB_HANDLE_ERROR.
DBHandle _ui_krn_get_sub_component(DBHandle owner, int position) {
  const std::vector<DBHandle> list = inst_sub_list(owner);
  if (position < 0 || position >= static_cast<int>(list.size())) return DB_HANDLE_ERROR;
  return list[static_cast<size_t>(position)];
}

DBHandle _ui_krn_copy_instance(DBHandle parent, const char* name, DBHandle source) {
  static const char* const fn = "_ui_krn_copy_instance";
  const int class_id = _ui_krn_get_class_id(source);
  if (class_id < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Cannot get type of source component", fn);
    return DB_HANDLE_ERROR;
  }
  const char* class_name = _ui_krn_get_type_name(source);
  if (class_name == nullptr) class_name = "";
  const DBHandle key = _ui_krn_new_instance(parent, name, class_id, DB_HANDLE_ERROR);
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", fn, class_name,
                  inst_path(parent), name != nullptr ? name : "");
    return DB_HANDLE_ERROR;
  }
  const DBHandle device = _ui_mgr_get_device(parent);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, fn, inst_path(parent));
    // From here on a failure is reported but the new key is still returned, so a valid handle says
    // that the component exists, not that its copying and set-up went through.
    return key;
  }
  // Passing true leaves out what source only inherits from its own parent, so the copy can take
  // those values from its new parent.
  inst_copy_values(key, source, true);
  const ui_class_part_b* b = _ui_krn_get_part_b(key);
  // The class's copy hook runs between the copying of values and the set-up, so it can correct
  // values that must not be taken over literally before the instance is initialized with them.
  if (b != nullptr && b->copy != nullptr && b->copy(source, key, name) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy the new %s instance %s", fn, class_name, name);
    return key;
  }
  const auto resource = static_cast<DBHandle>(
      inst_int(source, UI_resource_id_Attr, static_cast<int>(DB_HANDLE_ERROR)));
  if (inst_setup(key, resource, device) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to setup the new %s instance %s", fn, class_name, name);
  }
  return key;
}

DBHandle _ui_krn_create_dialog_component(const char* name, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_create_dialog_component";
  if (name == nullptr) return DB_HANDLE_ERROR;
  // Device names are looked up in one global table, so a dialog's name has to be unique among the
  // devices of the whole program, not just among siblings.
  if (_ui_krn_global_device_hash_find(name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Non unique device name <%s>", "UI_create_dialog_component_Op", name);
    return DB_HANDLE_ERROR;
  }
  // The arguments are read twice, each time through a fresh copy: now for the node, and after the
  // set-up for _ui_krn_appl_vmodify. The caller's cursor stays at the start, which is what makes
  // the second reading possible.
  ui_arg_cursor for_node(*args);
  const DBHandle node = _ui_krn_create_attr_node(DB_HANDLE_ERROR, "Dialog", 1, &for_node);
  if (node == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify resource attributes for %s", fn, name);
    return DB_HANDLE_ERROR;
  }
  // A dialog is a direct child of the instance database's root, where _ui_krn_next_device and
  // _ui_mgr_destroy_everything look for it.
  const DBHandle dialog =
      _ui_krn_new_instance(_ui_mgr_get_instance_db(), name, UI_Dialog_Class, node);
  if (dialog == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new Dialog instance for %s", fn, name);
    db_del_key(node);
    return DB_HANDLE_ERROR;
  }
  if (db_del_key(node) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to destroy attributes node for %s", fn, name);
    return DB_HANDLE_ERROR;
  }
  bool failed = false;
  // A dialog is its own device, hence its handle in both places. Its name therefore enters its own
  // table as well.
  if (inst_setup(dialog, DB_HANDLE_ERROR, dialog) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to setup the new Dialog instance %s", fn, name);
    failed = true;
  } else {
    ui_arg_cursor for_dialog(*args);
    // The second pass applies the complete list, including the actions and whatever else the node
    // left out.
    if (_ui_krn_appl_vmodify(dialog, 0, &for_dialog) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attributes of new Dialog %s", fn, name);
      failed = true;
    }
  }
  if (!failed) return dialog;
  // After set-up has begun, deleting the key alone would not do: the hash entries and command
  // registrations made so far have to go as well.
  _ui_krn_destroy_tree(dialog);
  return DB_HANDLE_ERROR;
}

namespace {

constexpr int kInstDestroyNotify = UI_DestroyNotify_Action;

// Used in both directions: when lending, to is the virtual dialog; when giving back, it is the
// original device. failed is set by the lending visit alone.
struct inst_lending {
  DBHandle to;
  bool failed;
};

int inst_skip_sub(DBHandle key, void*) { return inst_is_sub(key) ? 1 : 0; }

// Lends one component to the virtual dialog.
int inst_lend_visit(DBHandle key, void* data) {
  auto* lend = static_cast<inst_lending*>(data);
  // The component's entry in its own device's table stays while it is lent; it is added to the
  // dialog's table and its device value is switched over.
  if (inst_set_int(key, UI_device_value_Attr, static_cast<int>(lend->to)) != 0 ||
      _ui_krn_add_device_hash_entry(lend->to, key) == -1) {
    lend->failed = true;
    return -1;
  }
  return 1;
}

// Gives one component back to its own device.
int inst_return_visit(DBHandle key, void* data) {
  const DBHandle device = static_cast<inst_lending*>(data)->to;
  const DBHandle current = _ui_mgr_get_device(key);
  // The order matters. Removing the name from the virtual dialog's table also takes it out of the
  // lender's, so it has to be entered again, and _ui_krn_add_to_device_hash finds the right table
  // only after the device value has been set back.
  if (_ui_krn_remove_device_hash_entry(current, key) == -1 ||
      inst_set_int(key, UI_device_value_Attr, static_cast<int>(device)) != 0 ||
      _ui_krn_add_to_device_hash(key) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to reset original device, failed at '%s'", "destroy_virtual_device",
                  db_key_path(key));
    return -1;
  }
  return 1;
}

// Callback data are pointer words; this and inst_word_of carry a handle through them and back. The
// word is a number and must not be dereferenced.
DBHandle inst_handle(void* word) { return static_cast<DBHandle>(reinterpret_cast<uintptr_t>(word)); }
void* inst_word_of(DBHandle key) { return reinterpret_cast<void*>(static_cast<uintptr_t>(key)); }

// The lending component's end takes the virtual dialog along.
void inst_cleanup_virtual(void* dialog, void*) {
  // Notification comes first because destroy_virtual_device hangs on the dialog's DestroyNotify
  // action: the lent components need the dialog's name table to be given back, and _ui_krn_destroy
  // drops that table.
  _ui_krn_destroy_notify(inst_handle(dialog));
  _ui_krn_destroy(inst_handle(dialog));
}

// For attributes a fresh dialog may not hold yet: an existing value is modified, a missing one is
// added with the attribute's registered type. 0, or -1 for an id without a type or a failed write.
int inst_force_int(DBHandle key, int id, int value) {
  if (inst_has(key, id)) return inst_set_int(key, id, value);
  int type = -1;
  if (_ui_krn_attr_type_number(id, &type) != 0) return -1;
  return db_add_value(key, id, type, reinterpret_cast<const void*>(static_cast<intptr_t>(value)), 0) !=
                 DB_HANDLE_ERROR
             ? 0
             : -1;
}

}  // namespace

void destroy_virtual_device(void* component_word, void* device_word) {
  const DBHandle component = inst_handle(component_word);
  // The component's link to the dialog is cut first; otherwise the component's later end would run
  // inst_cleanup_virtual on a dialog that is already gone.
  _ui_krn_remove_action_callbacks(component, kInstDestroyNotify, inst_cleanup_virtual);
  inst_lending back{inst_handle(device_word), false};
  _ui_mgr_descend_database(component, nullptr, inst_skip_sub, inst_return_visit, &back);
}

DBHandle _ui_krn_create_virtual_dialog_component(const char* name, DBHandle component, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_create_virtual_dialog_component";
  if (name == nullptr || name[0] == 0 || component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0) {
    return DB_HANDLE_ERROR;
  }
  // Read before the lending, which overwrites the component's device value with the dialog. The
  // saved handle is what the cleanup later gives the components back to.
  const DBHandle device = _ui_mgr_get_device(component);
  const DBHandle dialog = _ui_krn_create_dialog_component(name, args);
  if (dialog == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  // Both attributes have to be in place before the walk below: _ui_krn_add_device_hash_entry asks
  // inst_lender about the dialog for each component it enters.
  inst_force_int(dialog, UI_virtual_Attr, 1);
  inst_force_int(dialog, UI_parent_Attr, static_cast<int>(device));
  const char* failure = nullptr;
  inst_lending lend{dialog, false};
  _ui_mgr_descend_database(component, nullptr, inst_skip_sub, inst_lend_visit, &lend);
  if (lend.failed) {
    // The two callbacks tie the lifetimes together. The dialog's end gives the components back to
    // device, and the component's end takes the dialog along. Each carries the other side's handle
    // as its data.
    failure = "%s: Failed to register components in virtual device hash";
  } else if (_ui_krn_add_action_callback(dialog, kInstDestroyNotify, destroy_virtual_device, inst_word_of(component),
                                         inst_word_of(device)) != 0) {
    failure = "%s: Failed to register device cleanup action";
  } else if (_ui_krn_add_action_callback_always(component, kInstDestroyNotify, inst_cleanup_virtual,
                                                inst_word_of(dialog), nullptr) != 0) {
    failure = "%s: Failed to register component cleanup action";
  }
  if (failure == nullptr) return dialog;
  _ui_msg_error(UI_MSG_INTERNAL, failure, fn);
  _ui_krn_destroy_tree(dialog);
  return DB_HANDLE_ERROR;
}

DBHandle _ui_krn_vcreate_component(DBHandle parent, const char* name, const char* class_name, int check,
                                   DBHandle source, ui_arg_cursor* args) {
  static const char* const fn = "_ui_krn_vcreate_component";
  // The class must be known by name before its id is asked for; a null or unknown class name gives
  // -1 and ends in the "not a valid child type" message.
  const int class_id = class_name != nullptr && _ui_krn_class_key_by_name(class_name) != DB_HANDLE_ERROR
                           ? _ui_krn_class_id_of(class_name)
                           : -1;
  bool allowed = class_id >= 0;
  if (allowed && check != 0) {
    const int parent_raw = inst_raw_class(parent);
    // The mask removes the sub-component bit from the parent's class byte, so that a sub-component
    // is judged by its plain class as a parent.
    allowed = parent_raw >= 0 && _ui_krn_child_class_allowed(parent_raw & 0x7F, class_id) != 0;
  }
  if (!allowed) {
    _ui_msg_error(UI_MSG_APPLICATION, "AddComponent: %s is not a valid child type for component %s",
                  class_name != nullptr ? class_name : "", inst_path(parent));
    return DB_HANDLE_ERROR;
  }
  // Dialogs on the desktop have their own way of creation, since they are devices themselves and
  // the lookup of a parent's device below does not apply to them.
  if (parent == _ui_krn_get_desktop() && class_id == UI_Dialog_Class) {
    return _ui_krn_create_dialog_component(name, args);
  }
  const DBHandle device = _ui_mgr_get_device(parent);
  const DBHandle real_device = _ui_krn_get_real_device(parent);
  if (device == DB_HANDLE_ERROR || real_device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, fn, inst_path(parent));
    return DB_HANDLE_ERROR;
  }
  // The name is checked in the table of real_device, while the set-up below gets device, the one
  // the parent currently belongs to. The two can differ, so they must not be merged into one
  // variable.
  if (_ui_krn_find_in_device(real_device, name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "AddComponent: %s is not a unique name", name);
    return DB_HANDLE_ERROR;
  }
  ui_arg_cursor for_node(*args);
  const DBHandle node = _ui_krn_create_attr_node(source, class_name, 1, &for_node);
  if (node == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify resource attributes for %s", fn, name);
    return DB_HANDLE_ERROR;
  }
  const DBHandle component = _ui_krn_new_instance(parent, name, class_id, node);
  // The node has served its purpose whether or not the instance was made, so it is deleted ahead
  // of the test.
  db_del_key(node);
  if (component == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create new %s instance under %s for %s", fn, class_name,
                  inst_path(parent), name);
    return DB_HANDLE_ERROR;
  }
  if (inst_setup(component, DB_HANDLE_ERROR, device) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to setup the new %s instance %s", fn, class_name, name);
    _ui_krn_destroy_tree(component);
    return DB_HANDLE_ERROR;
  }
  // The node carried only what fits the class's attributes; this second reading of the arguments
  // goes through the application's modify path on the finished component, from the start of the
  // list again.
  ui_arg_cursor for_component(*args);
  if (_ui_krn_appl_vmodify(component, 0, &for_component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify attributes of new %s %s", fn, class_name, name);
    _ui_krn_destroy_tree(component);
    return DB_HANDLE_ERROR;
  }
  DBHandle result = component;
  // A PHolder that resolves has been replaced by its layout under the same name.
  if (std::strcmp(class_name, "PHolder") == 0 && _ui_mgr_fixup_pholders(component) == 0) {
    // The handle in component may no longer be valid after the replacement, so the result is
    // looked up again by name and can be DB_HANDLE_ERROR. Menus are prepared here only under a
    // parent that is already managed.
    result = _ui_krn_find_in_device(real_device, name);
    if (result != DB_HANDLE_ERROR && _ui_krn_is_managed(parent) == 1 &&
        enum_cascade_menus(result, initialize_cascade_menus) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - initialize_cascade_menus failed for component %s", fn, inst_path(result));
    }
  }
  // Made while redrawing is off: drawn once it is on again.
  if (result != DB_HANDLE_ERROR && inst_has(result, UI_redraw_Attr) &&
      _ui_attr_retrieve_int(result, UI_redraw_Attr) == 0) {
    uigc_redraw_list_put(result);
  }
  return result;
}

DBHandle _ui_krn_vadd_component(DBHandle parent, const char* name, const char* class_name, ui_arg_cursor* args) {
  return _ui_krn_vcreate_component(parent, name, class_name, 1, DB_HANDLE_ERROR, args);
}

DBHandle _ui_krn_add_component(DBHandle parent, const char* name, const char* class_name, ...) {
  va_list list;
  va_start(list, class_name);
  // The cursor is used after va_end, so it must hold its own copy of the argument list.
  ui_arg_cursor args(list);
  va_end(list);
  return _ui_krn_vcreate_component(parent, name, class_name, 1, DB_HANDLE_ERROR, &args);
}

DBHandle _ui_krn_add_component_unchecked(DBHandle parent, const char* name, const char* class_name,
                                         ui_arg_cursor* args) {
  // The zero skips just the parent and child class check; an unknown class or a name already in
  // use is still refused.
  return _ui_krn_vcreate_component(parent, name, class_name, 0, DB_HANDLE_ERROR, args);
}

// ---- Names and order ------------------------------------------------------------------

const char* _ui_krn_unique_name(DBHandle device, char* out) {
  const char* device_name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  if (device_name != nullptr) {
    // Tries the numbers from 0 upward and takes the first free one: with UniqName0 and UniqName1
    // in use the result is UniqName2. The name is not reserved, so two calls without a component
    // made in between give the same name.
    for (int n = 0; n <= 99999; ++n) {
      std::snprintf(g_unique_name, sizeof g_unique_name, "UniqName%d", n);
      if (_ui_mgr_find_component(device_name, g_unique_name) == DB_HANDLE_ERROR) {
        // The longest name, "UniqName99999", takes 14 bytes with its end, so out must have room
        // for that many. The returned pointer is the static buffer, which the next call
        // overwrites.
        if (out != nullptr) std::strcpy(out, g_unique_name);
        return g_unique_name;
      }
    }
  }
  _ui_msg_debug(16, "_ui_krn_unique_name - no unique name for device: %s", device_name != nullptr ? device_name : "");
  return nullptr;
}

int _ui_krn_rename_component(DBHandle component, const char* name) {
  static const char* const fn = "_ui_krn_rename_component";
  // A sub-component cannot be renamed, and the call reports success without doing anything, as it
  // does for a null or unchanged name.
  if (inst_is_sub(component) || name == nullptr || std::strcmp(inst_name(component), name) == 0) return 0;
  const DBHandle device = _ui_mgr_get_device(component);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, kInstNoDevice, fn, inst_path(component));
    return -1;
  }
  if (_ui_krn_find_in_device(device, name) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_USER, "Component named '%s@%s' is not unique", name, inst_name(device));
  }
  // Table entries are found by the key's current name. The old entry must therefore go before the
  // rename and the new one be made after it; renaming first would leave the old name in the table
  // with nothing able to remove it.
  if (_ui_krn_remove_device_hash_entry(device, component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to remove %s from device hash", fn, inst_path(component));
    return -1;
  }
  if (db_rename_key_name(component, name) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to rename component to %s", fn, name);
    return -1;
  }
  if (_ui_krn_add_device_hash_entry(device, component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to add new name %s into device hash", fn, inst_path(component));
    return -1;
  }
  return 0;
}

int _ui_krn_move_component(DBHandle component, int where, DBHandle reference) {
  static const char* const fn = "_ui_krn_move_component";
  if (component == DB_HANDLE_ERROR || reference == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Invalid component handle", fn);
    return -1;
  }
  const DBHandle parent = db_parent_key(component);
  // The database moves a key relative to a sibling given by name, so both have to lie under the
  // same parent. The hash tables are not touched, as neither name nor device changes.
  if (parent != db_parent_key(reference)) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - components don't have the same parent", fn);
    return -1;
  }
  const char* name = db_key_name(component);
  const char* sibling = db_key_name(reference);
  if (name == nullptr || sibling == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Error getting name of component", fn);
    return -1;
  }
  if (db_move_key(parent, where, sibling, name) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to move component %s", fn, inst_path(reference));
    return -1;
  }
  return 0;
}

// ---- The platform side ------------------------------------------------------------------

namespace {

constexpr int kInstInstantiateNotify = UI_InstantiateNotify_Action;

bool inst_class_has_action(int class_id, int action) {
  int* actions = nullptr;
  const int count = _ui_krn_class_actions(class_id, &actions);
  bool found = false;
  // The loop does not stop at the first match, since the list has to be freed in any case. The
  // array is handed over by _ui_krn_class_actions and belongs to this function.
  for (int i = 0; i < count && actions != nullptr; ++i) found = found || actions[i] == action;
  std::free(actions);
  return found;
}

}  // namespace

// Creates the platform side of a component that has already been set up. 1 on success or when the
// class has no hook for it, -1 on failure. The command part at the end runs in both cases.
int _ui_krn_create_instance(DBHandle component) {
  if (component == DB_HANDLE_ERROR || db_key_is_valid(component) == 0) return -1;
  int result = 1;
  const char* name = db_key_name(component);
  const DBHandle parent = _ui_mgr_get_parent(component);
  const ui_class_part_b* hooks = _ui_krn_get_part_b(component);
  const int class_id = _ui_krn_get_class_id(component);
  if (name == nullptr || parent == DB_HANDLE_ERROR || class_id < 0) {
    result = -1;
  } else if (hooks != nullptr && hooks->create_instance != nullptr) {
    // When the class knows the InstantiateNotify action and the component has it set, the action
    // takes the place of the class's hook: create_instance is not called from here, and neither
    // are the size groups prepared.
    if (inst_class_has_action(class_id & 0x7F, kInstInstantiateNotify) &&
        _ui_krn_action_is_set(component, kInstInstantiateNotify) == 1) {
      if (_ui_krn_call_action(component, kInstInstantiateNotify) == -1) result = -1;
    } else if (hooks->create_instance(parent, component, name) == -1) {
      result = -1;
    } else {
      _ui_krn_init_size_groups(component);
    }
  }
  // Whatever became of the platform side, the component's commands and set
  // follow its palette.
  if (!inst_is_sub(component)) {
    // A ghost session replays the creation and the commands' refresh as one
    // step; one played back replays there what was done inside it.
    const bool ghost = uig_ghost_recording() != 0 || uig_ghost_playing() != 0;
    // The session state is read once into ghost, so a begin step is always followed by its end
    // step even if recording changes during the refresh.
    if (ghost) uig_ghost_record_step(UI_GHOST_INSTANTIATE_BEGIN, component, 0);
    _ui_krn_for_each_command(
        component,
        [](DBHandle c, uiCmdCommand* command, int action, void*) {
          _ui_krn_attach_command(c, command, action, nullptr);
          return 1;
        },
        nullptr);
    // Comes after the commands have been attached and still within the recorded step, so playback
    // covers both as a unit.
    _uicmd_compset_add(component);
    if (ghost) uig_ghost_record_step(UI_GHOST_INSTANTIATE_END, component, 0);
  }
  return result;
}

// ---- Destruction ----------------------------------------------------------------------

namespace {

// No command keeps a registration of a key that goes.
void inst_unregister_commands(DBHandle component) {
  _ui_krn_for_each_command(
      component,
      [](DBHandle c, uiCmdCommand* command, int action, void*) {
        // Item commands are registered per item, not through the action rows.
        if (_ui_krn_command_of_action(c, action) == command) _ui_krn_unregister_command(c, command, action, nullptr);
        return 1;
      },
      nullptr);
  if (!inst_has(component, UI_item_activate_command_id_Attr) || !inst_has(component, UI_names_Attr))
    return;
  uiCmdCommand** commands = nullptr;
  char** names = nullptr;
  const int count =
      _ui_attr_retrieve(component, UI_item_activate_command_id_Attr, static_cast<void*>(&commands));
  const int named = _ui_attr_retrieve(component, UI_names_Attr, static_cast<void*>(&names));
  // Goes up to the shorter of the two arrays, where registration required equal lengths: if Names
  // changed meanwhile, the pairs that still exist are unregistered. Null slots never had a
  // registration.
  for (int i = 0; i < count && i < named && commands != nullptr && names != nullptr; ++i) {
    if (commands[i] != nullptr) _uicmd_cmd_unregister_item_action(commands[i], component, names[i], kInstActivate);
  }
}

}  // namespace

// Releases what hangs on a component: instance data, links from other objects, table entries and
// command registrations. The key itself stays, and the caller deletes it afterwards. 1 when done,
// 0 when the action list could not be freed, -1 when a class method or the shadow failed.
int _ui_krn_destroy(DBHandle component) {
  int result = 1;
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_krn_destroy",
                 inst_path(component));
  } else {
    // A chain in which each step runs only if the one before did not fail. A failure here sets the
    // result but does not stop the cleaning up below, which has to happen either way.
    if (methods->destroy != nullptr && methods->destroy(component) == -1) {
      result = -1;
    } else if (methods->free_instance_data != nullptr && methods->free_instance_data(component) == -1) {
      result = -1;
    } else if (inst_has(component, UI_action_list_Attr) &&
               _ui_krn_free_action_list(component) != 0) {
      result = 0;
    }
  }
  if (inst_has(component, UI_shadow_Attr)) {
    DBHandle shadow = DB_HANDLE_ERROR;
    if (_ui_attr_retrieve(component, UI_shadow_Attr, &shadow) < 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to inquire UI_shadow_Attr of component: %s", "ui_krn_destroy",
                    inst_path(component));
      return -1;
    }
    // The shadow points back at this component through UI_associate_Attr; the link is cleared so
    // that it does not refer to a key about to go. Both DB_HANDLE_ERROR and 0 mean that there is
    // no shadow.
    if (shadow != DB_HANDLE_ERROR && shadow != 0 &&
        inst_set_int(shadow, UI_associate_Attr, static_cast<int>(DB_HANDLE_ERROR)) != 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_associate_Attr of shadow: %s, for component: %s",
                    "shadow_modify_component", inst_path(shadow), inst_path(component));
      return -1;
    }
  }
  // A dying device, menu or popup root takes its key table along.
  _ui_krn_free_mnemonic_table(component);
  if (inst_is_sub(component)) {
    const DBHandle owner = _ui_mgr_get_parent(component);
    std::vector<DBHandle> list = inst_sub_list(owner);
    for (DBHandle& element : list) {
      if (element != component) continue;
      // The slot is emptied and not removed, because the other sub-components are addressed by
      // position and must not move up.
      element = DB_HANDLE_ERROR;
      inst_store_sub_list(owner, list);
      break;
    }
    return result;
  }
  _uicmd_compset_remove(component);
  // Before the component's own table is deleted: a dialog is its own device, so its entry is in
  // that very table.
  _ui_krn_remove_from_device_hash(component);
  if (ui_name_hash* own = inst_hash_of(component)) {
    _ui_name_hash_delete(&own, 0);
    // The attribute is set to null so that inst_hash_of no longer hands out the freed table to
    // whoever asks while the key still exists.
    _ui_attr_modify_value(component, UI_hash_table_Attr, static_cast<void*>(nullptr));
  }
  // No entry of the global table may outlive its key: a device's, whether
  // or not its own table was kept, or a dialog's inside another device.
  _remove_dialog_from_global_hash(component);
  inst_unregister_commands(component);
  return result;
}

// Tells one component through its class's method that it is about to be destroyed. Missing methods
// count as success, so that such a key does not hold up the destruction of its dialog.
int _ui_krn_destroy_notify(DBHandle component) {
  ui_instance_methods* methods = _ui_krn_get_methods(component);
  if (methods == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - failed to get instance methods from component: %s", "_ui_krn_destroy_notify",
                 inst_path(component));
    return 1;
  }
  if (methods->destroy_notify == nullptr) return 1;
  return methods->destroy_notify(component) == -1 ? -1 : 1;
}

// Has to run while the whole tree is still intact, before _ui_krn_destroy_tree. Internal keys are
// passed over, and the visit goes on after a failure; the failure shows in the result.
int _ui_mgr_destroy_notify(DBHandle key) {
  int status = 0;
  if (_ui_mgr_descend_database(key, nullptr, inst_skip_hidden, inst_notify_visit, &status) != 0 || status != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "Unable to notify destroy to all parts of dialog <%s>", inst_name(key));
    return -1;
  }
  return 0;
}

int _ui_krn_destroy_tree(DBHandle component) {
  // The component itself goes whatever its name; below it the hidden keys
  // go with their parents' keys.
  destroy_walk walk{component};
  const int walked = _ui_mgr_apply_to_tree(component, inst_skip_hidden_below, inst_destroy_tree_visit, &walk);
  const int status = walk.status;
  // The global table borrows its keys' names: every key about to go leaves
  // it, the hidden ones the walk above passed over included.
  _ui_mgr_apply_to_tree(component, inst_skip_nothing, inst_unhash_visit, nullptr);
  // The tests are made in this order on purpose of the short circuit: if a component failed to be
  // destroyed, db_del_key is not reached and the keys stay in the database. A caller that loops
  // over keys has to allow for that.
  if (walked != 0 || status != 0 || db_del_key(component) != 1) {
    _ui_msg_error(UI_MSG_INTERNAL, "Unable to completely destroy dialog <%s>", inst_name(component));
    return -1;
  }
  return 0;
}

namespace {

constexpr int kInstClosingStyle = 5;

// Menu panes go with their owners; keys without a class are no components.
int inst_skip_menu_or_unclassed(DBHandle key, void*) {
  // The test on the class id comes first, since masking -1 would turn it into 0x7F, a number that
  // looks like a class.
  const int class_id = _ui_krn_get_class_id(key);
  return class_id < 0 || (class_id & 0x7F) == UI_MenuPane_Class ? 1 : 0;
}

int inst_unmanage_visit(DBHandle key, void* data) {
  // What was never shown has nothing to undo.
  if (_ui_krn_is_managed(key) != 1 || _ui_krn_unmanage(key) != 0) return 1;
  _ui_msg_error(UI_MSG_INTERNAL, "_ui_krn_unmanage failed for key <%08x>", key);
  *static_cast<int*>(data) = -1;
  return 1;
}

// A device closes as a dialog does, then goes with its tree.
int inst_close_and_destroy(DBHandle device) {
  // The order is that of an ordinary closing: style and parent are reset, components are
  // unmanaged, the tree is notified and then destroyed. A failed unmanaging gives -1 although the
  // tree may be gone, so the result does not tell whether the key still exists.
  int result = 0;
  if (inst_has(device, UI_dialog_style_Attr))
    inst_set_int(device, UI_dialog_style_Attr, kInstClosingStyle);
  if (inst_has(device, UI_parent_Attr))
    inst_set_int(device, UI_parent_Attr, static_cast<int>(DB_HANDLE_ERROR));
  _ui_mgr_descend_database(device, nullptr, inst_skip_menu_or_unclassed, inst_unmanage_visit, &result);
  if (_ui_mgr_destroy_notify(device) != 0 || _ui_krn_destroy_tree(device) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "_ui_mgr_destroy failed for key <%08x>", device);
    return -1;
  }
  return result;
}

}  // namespace

int _ui_mgr_destroy_everything() {
  int result = 0;
  // Blocking dialogs go first, from the top of their stack down. The top is fetched anew on each
  // round, and the removal inside the loop guarantees that the loop ends.
  for (DBHandle top = uiw_dialog_blocking_top(); top != DB_HANDLE_ERROR; top = uiw_dialog_blocking_top()) {
    if (inst_close_and_destroy(top) != 0) result = -1;
    // A dialog that could not go leaves the stack all the same.
    uiw_dialog_remove_blocking(top);
  }
  const DBHandle root = _ui_mgr_get_instance_db();
  if (root == DB_HANDLE_ERROR) return result;
  while (db_num_subkeys(root) > 0) {
    const DBHandle last = db_last_subkey(root);
    if (inst_close_and_destroy(last) != 0) result = -1;
    // A device whose key survived would be the last subkey again on the next round and the loop
    // would never end, so the function gives up. A device that failed otherwise but is gone only
    // marks the result.
    if (db_key_is_valid(last) != 0) return -1;
  }
  // The resources read from files hold their layout grids outside the
  // database, which would drop only the pointers.
  if (_ui_mgr_destroy_resources() != 0) result = -1;
  return result;
}

int _ui_krn_delete_component(DBHandle parent, const char* name) {
  const DBHandle device = _ui_mgr_get_device(parent);
  if (device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device from parent", "_ui_krn_delete_component");
    return -1;
  }
  // The search covers the whole device, so the name may belong to a component that is not a child
  // of parent; _ui_krn_delete_component_instance refuses that case.
  const DBHandle found = _ui_krn_find_in_device(device, name);
  if (found == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: Failed to find component named '%s' in component '%s'", "DeleteComponent",
                  name != nullptr ? name : "", inst_name(device));
    return -1;
  }
  return _ui_krn_delete_component_instance(parent, found);
}

int _ui_krn_delete_component_instance(DBHandle parent, DBHandle component) {
  static const char* const fn = "_ui_krn_delete_component";
  if (_ui_mgr_get_parent(component) != parent) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: component named '%s' is not a child of component '%s'", "DeleteComponent",
                  inst_name(component), inst_name(parent));
    return -1;
  }
  // The steps run from outside in: notify while everything still works, take the component off the
  // screen, free its grid cell, and destroy the tree last. A failure stops at its step, and the
  // component remains in the state reached by then.
  if (_ui_mgr_destroy_notify(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Destroy notify on component '%s' failed", fn, inst_path(component));
    return -1;
  }
  if (_ui_krn_is_managed(component) == 1 && _ui_krn_unmanage_sub_tree(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to unmanage component %s", fn, inst_path(component));
    return -1;
  }
  const int class_id = _ui_krn_get_class_id(component);
  // The grid refers to its components by handle, so the entry must go before the key does.
  // Components of private classes, and those the grid does not contain, have no entry to remove.
  if (_ui_krn_class_category(class_id) != UI_CLASS_PRIVATE && inst_has(parent, UI_layout_Attr)) {
    auto* grid = static_cast<ui_grid_t*>(_ui_attr_retrieve_ptr(parent, UI_layout_Attr));
    if (grid != nullptr && _ui_grid_has_component(grid, component) != 0 && _ui_krn_grid_delete(component) == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to delete component '%s' from grid", fn, inst_path(component));
      return -1;
    }
  }
  if (_ui_krn_destroy_tree(component) == -1) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to destroy component '%s'", fn, inst_path(component));
    return -1;
  }
  return 0;
}

// ---- Registry queries -----------------------------------------------------------------

uint16_t _ui_krn_make_shared_attr_keyclass(DBHandle owner, int class_id, int count, const int* ids) {
  static const char* const fn = "_ui_krn_make_shared_attr_keyclass";
  const uint16_t keyclass = _ui_krn_make_inst_keyclass(owner, class_id);
  if (keyclass == UI_NO_KEYCLASS) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to get keyclass id for class id %d", fn, class_id);
    return UI_NO_KEYCLASS;
  }
  // The shared attributes are set on a duplicate, because the keyclass from
  // _ui_krn_make_inst_keyclass is the one used by the class's other instances and must not change
  // for them. With count 0 the result is a plain duplicate.
  const int copy = db_dup_keyclass(keyclass);
  if (copy < 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to duplicate keyclass", fn);
    return UI_NO_KEYCLASS;
  }
  if (count > 0) db_set_keyclass_shared(copy, count, ids);
  return static_cast<uint16_t>(copy);
}

// Classes are siblings in the database, so the next one follows under the same parent. At the end
// the result is DB_HANDLE_ERROR and *name is left as it was.
DBHandle _ui_krn_next_class(DBHandle class_key, const char** name) {
  const DBHandle next = db_next_subkey(db_parent_key(class_key), class_key);
  if (name != nullptr && next != DB_HANDLE_ERROR) *name = db_key_name(next);
  return next;
}

// Starts with DB_HANDLE_ERROR for the first device and continues from the one given, until
// DB_HANDLE_ERROR comes back. Keys directly under the root that are not of a container class are
// passed over.
DBHandle _ui_krn_next_device(DBHandle device) {
  const DBHandle root = _ui_mgr_get_instance_db();
  if (root == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  DBHandle k = device == DB_HANDLE_ERROR ? db_first_subkey(root) : db_next_subkey(root, device);
  for (; k != DB_HANDLE_ERROR; k = db_next_subkey(root, k)) {
    if (_ui_krn_class_category(_ui_krn_get_class_id(k)) == UI_CLASS_CONTAINER) return k;
  }
  return DB_HANDLE_ERROR;
}

int _ui_krn_num_attrs(DBHandle component) { return db_num_values(component); }

// A three-way answer in a handle's type: 1 for a key in the instance database, 0 for one in the
// resource or placeholder database, DB_HANDLE_ERROR for one elsewhere. It climbs from the key
// through its parents until one of the roots is met.
DBHandle _ui_krn_on_instance_db(DBHandle key) {
  const DBHandle instances = _ui_mgr_get_instance_db();
  for (DBHandle k = key; k != DB_HANDLE_ERROR; k = db_parent_key(k)) {
    if (k == instances) return 1;
    if (k == _ui_mgr_get_resource_db() || k == _ui_mgr_get_pholder_db()) return 0;
    if (k == DB_ROOT_KEY) break;
  }
  return DB_HANDLE_ERROR;
}

// ---- Instances from resources ---------------------------------------------------------

int _ui_mgr_copy_grid(DBHandle instance, DBHandle resource) {
  // Gives the instance a layout grid of its own, since copying the node copies just the pointer. A
  // resource without a grid needs nothing, and a failed copy is reported but does not stop the
  // instance's creation.
  static const char* const fn = "_ui_mgr_copy_grid";
  if (!inst_has(resource, UI_layout_Attr)) return 0;
  const auto* grid = static_cast<const ui_grid_t*>(_ui_attr_retrieve_ptr(resource, UI_layout_Attr));
  if (grid == nullptr) return 0;
  ui_grid_t* copy = _ui_copy_grid(grid);
  if (copy == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to copy grid", fn);
    return 0;
  }
  // The instance must already hold the attribute, so inst_setup has to come before this. Once
  // stored, the copy belongs to the instance; if storing fails it is freed here.
  if (!inst_has(instance, UI_layout_Attr) ||
      _ui_attr_modify_value(instance, UI_layout_Attr, static_cast<void*>(copy)) != 0) {
    _ui_grid_free(&copy);
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to modify UI_grid_Attr for component: %s", fn, inst_path(instance));
    return -1;
  }
  return 0;
}

// Makes one instance from one resource key, without its children. If *device is DB_HANDLE_ERROR,
// the new key becomes the device and is written back, so that the rest of the tree is set up with
// it.
DBHandle _ui_mgr_create_instance(DBHandle parent, const char* name, DBHandle resource, DBHandle* device) {
  static const char* const fn = "_ui_mgr_create_instance";
  const DBHandle class_key = _ui_krn_get_class_key(resource);
  const uint16_t layout = class_key != DB_HANDLE_ERROR ? _ui_krn_instance_keyclass(class_key) : UI_NO_KEYCLASS;
  // Uses the class's recorded keyclass as storage if there is one. The first instance of a class
  // is stored plainly, and its set-up then creates the keyclass for those that follow.
  const DBHandle key =
      db_copy_node(parent, name, layout == UI_NO_KEYCLASS ? DB_STORAGE_PLAIN : static_cast<int>(layout), resource);
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to copy resource to instance: %s", fn, name != nullptr ? name : "");
    return DB_HANDLE_ERROR;
  }
  if (*device == DB_HANDLE_ERROR) *device = key;
  const char* failure = nullptr;
  // What a resource gives a placeholder is for the component that takes its
  // place: its instance-created hook keeps that apart.
  if (_ui_krn_get_class_id(key) == UI_PHolder_Class && _ui_krn_init_component(key, resource) != 0) {
    failure = "%s: failed to create instance";
  } else if (inst_setup(key, resource, *device) != 0) {
    failure = "%s: failed to create instance";
  } else if (_ui_mgr_copy_grid(key, resource) != 0) {
    failure = "%s: failed to copy instance grid";
  }
  if (failure == nullptr) return key;
  _ui_msg_error(UI_MSG_INTERNAL, failure, fn);
  // What the set-up entered goes with the key.
  _ui_krn_destroy(key);
  // A device handle this call had given out is taken back, so the caller does not go on with a
  // deleted key.
  if (*device == key) *device = DB_HANDLE_ERROR;
  db_del_key(key);
  return DB_HANDLE_ERROR;
}

// Builds a whole tree: the instance for resource first, then recursively one for each child
// beneath it. A parent has to exist before its children can be made, and the shared device pointer
// gives them all the device that the topmost call chose.
DBHandle _copy_instance(DBHandle parent, const char* name, DBHandle resource, DBHandle* device) {
  const DBHandle key = _ui_mgr_create_instance(parent, name, resource, device);
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create instance: %s", "_copy_instance", name != nullptr ? name : "");
    return DB_HANDLE_ERROR;
  }
  const int children = db_num_subkeys(resource);
  for (int i = 0; i < children; ++i) {
    const DBHandle child = db_subkey_by_index(resource, i);
    const char* child_name = child != DB_HANDLE_ERROR ? db_key_name(child) : nullptr;
    if (child_name == nullptr) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get name of child of resource", "create_component_instance");
      return DB_HANDLE_ERROR;
    }
    if (_copy_instance(key, child_name, child, device) == DB_HANDLE_ERROR) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to create instance tree beneath: %s", "create_component_instance",
                    inst_path(key));
      // A failure below ends the copying at once and travels up through every level. What was
      // built before it is not removed at this point.
      return DB_HANDLE_ERROR;
    }
  }
  return key;
}
