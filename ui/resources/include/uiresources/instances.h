// Component instances: the keys of the instance database made from class
// keys, set up on their device (kernel values, the class's instance
// keyclass, the device's name hash), copied, given sub-components, renamed,
// moved and destroyed; and each device's name hash.
//
// Creation functions answer the new component or DB_HANDLE_ERROR and delete
// what they half made; failures are reported through _ui_msg_error naming
// the function (UI-INTERNAL unless the application caused them). Main
// thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "uikernel/arglist.h"
#include "uikernel/db.h"

// ---- Device name hashes ---------------------------------------------------------------

/// Gives device a name hash of its own and enters it into the global
/// device hash; 0, or -1 when the hash could not be made.
int _ui_krn_init_device_hash(DBHandle device);
/// Enters component under its key name into device's hash (made on first
/// use), and into the lending device's too when device is virtual and the
/// lender does not know the name; the hash's answer, 0 for no device.
int _ui_krn_add_device_hash_entry(DBHandle device, DBHandle component);
/// The same on the component's own device; -1 without one.
int _ui_krn_add_to_device_hash(DBHandle component);
/// Takes component's entry out of device's hash (and the lender's, when it
/// knows the name); the hash's answer, or -1.
int _ui_krn_remove_device_hash_entry(DBHandle device, DBHandle component);
int _ui_krn_remove_from_device_hash(DBHandle component);
/// The device when both names are equal, else its component of that name.
DBHandle _ui_mgr_find_component(const char* device_name, const char* component_name);
DBHandle _ui_krn_device_by_name(const char* name);

// ---- Set-up ---------------------------------------------------------------------------

/// The class's init_component hook with (component, node); 0 without one.
int _ui_krn_init_component(DBHandle component, DBHandle node);
/// Enters the component into its device's hash (not a sub-component) and
/// calls the class's init_instance hook; 0 or -1.
int _ui_krn_init_instance(DBHandle component);
/// The instance keyclass of class id, made through a temporary instance
/// under owner when the class has none yet; UI_NO_KEYCLASS on failure.
uint16_t _ui_krn_make_inst_keyclass(DBHandle owner, int class_id);
/// Installs the manager's rows (its roots, the instance set-up, commands
/// and component sets) in the kernel's upcall table (the manager's start),
/// and withdraws them (its end).
void _ui_mgr_install_instances();
void _ui_mgr_withdraw_instances();

// ---- Making components ----------------------------------------------------------------

/// A key "__dummy" under the root holding the entries of the modification
/// list (from source's values first when given); with restrict, names that
/// begin with '_' and attributes class_name lacks are left out (PHolder
/// keeps every public one). DB_HANDLE_ERROR, the node gone, for a bad id.
DBHandle _ui_krn_create_attr_node(DBHandle source, const char* class_name, int restrict_to_class,
                                  ui_arg_cursor* args);
/// The class's key copied under parent as name with node's values, through
/// the class's init_component; DB_HANDLE_ERROR on failure.
DBHandle _ui_krn_new_instance(DBHandle parent, const char* name, int class_id, DBHandle node);
/// An inner component that owner's class makes, at position of its _SubComponents (the gap up
/// to it filled with DB_HANDLE_ERROR), with the list's attributes.
DBHandle _ui_krn_create_sub_component(DBHandle owner, const char* name, int class_id, int keyclass,
                                      int position, ui_arg_cursor* args);
/// A copy of source made as an inner component of owner at position, with
/// source's public values; its _SubCompCopy names source.
DBHandle _ui_krn_create_sub_component_copy(DBHandle source, DBHandle owner, int position);
/// The owner's list (empty without one); its length.
int _ui_krn_get_sub_components(DBHandle owner, std::vector<DBHandle>* out);
/// The component an inner component was copied from, or DB_HANDLE_ERROR.
DBHandle _ui_krn_get_sub_comp_copy(DBHandle sub_component);
/// DB_HANDLE_ERROR for a position outside the owner's list.
DBHandle _ui_krn_get_sub_component(DBHandle owner, int position);
/// A new component of source's class under parent with source's public
/// values, through the class's copy hook.
DBHandle _ui_krn_copy_instance(DBHandle parent, const char* name, DBHandle source);
/// A new Dialog device under the instance root; DB_HANDLE_ERROR when the
/// name is already a device's.
DBHandle _ui_krn_create_dialog_component(const char* name, ui_arg_cursor* args);
/// A new Dialog that borrows component's tree (its components' device
/// while it lives, entered in its hash) until it is destroyed or component
/// is; DB_HANDLE_ERROR for a missing name or component.
DBHandle _ui_krn_create_virtual_dialog_component(const char* name, DBHandle component, ui_arg_cursor* args);
/// The virtual dialog's DestroyNotify callback: (component, its device) as
/// the two data words; the components go back to their device.
void destroy_virtual_device(void* component, void* device);
/// A component of class_name under parent (allowed by the parent's class
/// when check is set) with the modification list as creation attributes.
DBHandle _ui_krn_vcreate_component(DBHandle parent, const char* name, const char* class_name, int check,
                                   DBHandle source, ui_arg_cursor* args);
DBHandle _ui_krn_vadd_component(DBHandle parent, const char* name, const char* class_name, ui_arg_cursor* args);
/// Creation attributes as (id, value) words ended by 0.
DBHandle _ui_krn_add_component(DBHandle parent, const char* name, const char* class_name, ...);
DBHandle _ui_krn_add_component_unchecked(DBHandle parent, const char* name, const char* class_name,
                                         ui_arg_cursor* args);

// ---- Names and order ------------------------------------------------------------------

/// "UniqName<n>" for the first n not used in device (text valid until the
/// next call; copied into out when given), or null.
const char* _ui_krn_unique_name(DBHandle device, char* out);
/// Renames the key and its device hash entry (a used name is reported and
/// taken all the same); a sub-component keeps its name. 0 or -1.
int _ui_krn_rename_component(DBHandle component, const char* name);
/// Moves the key before or after its sibling reference (db_move_key's
/// where); 0 or -1.
int _ui_krn_move_component(DBHandle component, int where, DBHandle reference);

// ---- Destruction ----------------------------------------------------------------------

/// Tears down one key of a dying tree: class methods, callbacks, shadow,
/// its place among its owner's sub-components or its hash entries. 1, -1
/// after a failing step (the rest still done), 0 when the callbacks could
/// not be read.
int _ui_krn_destroy(DBHandle component);
/// Lets the class make the component's platform side (or has its
/// InstantiateNotify callbacks do so) and enters it into its size groups,
/// then brings its commands and component set up to date; 1, or -1 when
/// the component lacks a name, parent or class or a step failed.
int _ui_krn_create_instance(DBHandle component);
/// The class's destroy_notify; 1, or -1 when it failed.
int _ui_krn_destroy_notify(DBHandle component);
/// _ui_krn_destroy_notify over the tree, parents first; 0 or -1.
int _ui_mgr_destroy_notify(DBHandle key);
/// _ui_krn_destroy over the tree (children first, hidden keys left to
/// their owner), then the key deleted; 0 or -1.
int _ui_krn_destroy_tree(DBHandle component);
/// At the toolkit's end: every dialog of the blocking stack, top first,
/// then every remaining device, last first, is unmanaged (as a closing
/// dialog) and destroyed; 0, or -1 when one could not be.
int _ui_mgr_destroy_everything();
/// The parent's device's component of that name, deleted; 0 or -1.
int _ui_krn_delete_component(DBHandle parent, const char* name);
/// Notified, taken out of the parent's grid and destroyed; 0 or -1.
int _ui_krn_delete_component_instance(DBHandle parent, DBHandle component);

// ---- Registry queries -----------------------------------------------------------------

/// A new copy of the class's instance keyclass in which ids are held by the
/// parent key (for inner components that read them from their owner).
uint16_t _ui_krn_make_shared_attr_keyclass(DBHandle owner, int class_id, int count, const int* ids);
/// The class key after class_key (its name into name), DB_HANDLE_ERROR
/// after the last.
DBHandle _ui_krn_next_class(DBHandle class_key, const char** name);
/// The next device of a container class after device (from the first for
/// DB_HANDLE_ERROR).
DBHandle _ui_krn_next_device(DBHandle device);
int _ui_krn_num_attrs(DBHandle component);
/// 1 under the instance root, 0 under the resource or placeholder root,
/// DB_HANDLE_ERROR elsewhere.
DBHandle _ui_krn_on_instance_db(DBHandle key);

// ---- Instances from resources ---------------------------------------------------------

/// A copy of the resource's Layout grid on the instance (none to copy: 0);
/// -1 when it cannot be stored.
int _ui_mgr_copy_grid(DBHandle instance, DBHandle resource);
/// The resource key copied under parent as name in its class's instance
/// layout and set up on *device (the new key itself when DB_HANDLE_ERROR,
/// stored back), with its grid; DB_HANDLE_ERROR, nothing left, on failure.
DBHandle _ui_mgr_create_instance(DBHandle parent, const char* name, DBHandle resource, DBHandle* device);
/// The same for the resource's whole tree, children in order.
DBHandle _copy_instance(DBHandle parent, const char* name, DBHandle resource, DBHandle* device);
