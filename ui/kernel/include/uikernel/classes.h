// Component classes: the class database that every component reaches
// through its _ClassId value (low seven bits the class id, bit 7 marking a
// sub-component, -1 no class), the registration of the built-in classes at
// start-up and the lists that a class's set-up function fills.
//
// A class's own set-up function (its "get_methods") and the superclass's
// live in the subsystems above the kernel; they hand them in through the
// provider table before the start. A class without a provider is
// registered with a class key but no hooks or methods.
//
// Failures are reported through _ui_msg_error (UI-INTERNAL) naming the
// function. Main thread only.
#pragma once

#include <cstdint>

#include "uikernel/db.h"

/// Class ids run from 0 to this.
constexpr int UI_MAX_CLASS_ID = 126;
/// The built-in classes, ids 0 to 37.
constexpr int UI_BUILTIN_CLASSES = 38;
/// Categories of a class.
constexpr int UI_CLASS_SIMPLE = 1;
constexpr int UI_CLASS_PRIVATE = 3;
constexpr int UI_CLASS_CONTAINER = 4;
/// The sub-component bit of _ClassId (UI_class_id_Attr).
constexpr int UI_SUB_COMPONENT_BIT = 0x80;
/// "No keyclass yet".
constexpr uint16_t UI_NO_KEYCLASS = 0xFFFF;
/// Trail bits a component has (its 32-bit _TrailActionList).
constexpr int UI_TRAIL_BITS = 32;

/// An operation's argument cursor (see the attribute list functions).
class ui_arg_cursor;

/// Hooks through which components of a class are made.
struct ui_class_part_a {
  DBHandle (*create_sub_component)(DBHandle parent, const char* name, DBHandle class_key,
                                   int keyclass);
  /// 0 keeps the new component; anything else deletes it.
  int (*init_component)(DBHandle component, DBHandle argument);
  /// -1 fails the registration.
  int (*init_class)(DBHandle class_key, int class_id);
};
struct ui_class_part_b {
  int (*copy)(DBHandle source, DBHandle component, const char* name);
  int (*init_instance)(DBHandle parent, DBHandle component, const char* name);
  int (*create_instance)(DBHandle device, DBHandle component, const char* name);
};

/// A method whose arguments its callers define: the component first.
using ui_method = int (*)(DBHandle component);
/// The class's instance methods, in record order.
struct ui_instance_methods {
  int (*modify_unchanged)(DBHandle component, int id, const void* value, int count);
  int (*modify)(DBHandle component, int id, const void* value, int count);
  int (*inquire)(DBHandle component, int id, void* out, int* count);
  int (*do_operation)(DBHandle component, int operation, ui_arg_cursor* args);
  int (*set_callback)(DBHandle component, int action);
  int (*pre_callback)(DBHandle component, int action);
  int (*post_callback)(DBHandle component, int action, int flag);
  ui_method undo_callback;
  ui_method manage;
  ui_method unmanage;
  int (*destroy)(DBHandle component);
  ui_method refresh_colors;
  ui_method resize;
  int (*set_focus)(DBHandle component);
  int (*destroy_notify)(DBHandle component);
  int (*mnemonic)(DBHandle component, int key);
  int (*accelerator)(DBHandle component, int key);
  int (*call_accelerator)(DBHandle container, DBHandle child, int key);
  int (*allow_event)(DBHandle component, const void* event);
  int (*modify_notify)(DBHandle component, int id);
  ui_method inquire_notify;
  ui_method validate;
  int (*get_size)(DBHandle component, int* size, const void* preferred);
  int (*mousewheel)(DBHandle target, int x, int y, int code, int amount);
  int (*get_nursery)(DBHandle component, DBHandle child, DBHandle* nursery);
  ui_method reposition;
  int (*child_enable_changed)(DBHandle container, DBHandle child);
  int (*child_resized)(DBHandle container, DBHandle child);
  int (*child_min_resized)(DBHandle container, DBHandle child);
  int (*allow_resize)(DBHandle component, const int* size);
  int (*child_reposition)(DBHandle container, DBHandle child, const int* position);
  int (*child_resize)(DBHandle container, DBHandle child, const int* size);
  int (*action_notify)(DBHandle component);
  ui_method unrealize;
  ui_method write_trail_data;
  ui_method read_trail_data;
  ui_method parent_draw_background;
  int (*draw_foreground)(DBHandle component, void* graphics, const void* area);
  int (*get_action_attrs)(DBHandle component, int action, int* first, int* second);
  int (*dock_notify)(DBHandle component, int a, int b);
  int (*overlap_notify)(DBHandle ancestor, DBHandle component, void* argument);
  int (*free_instance_data)(DBHandle component);
  ui_method user_hooks[10];
};

/// A class's set-up: fills the three records and the class's lists; 0 or -1.
using ui_get_methods_fn = int (*)(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                                  ui_instance_methods* methods);

// ---- Providers ----------------------------------------------------------------------

/// Sets the set-up function of built-in class id (0 to 36; ExternalFile has
/// none), null for none; 0, or -1 for another id.
int _ui_krn_set_class_provider(int class_id, ui_get_methods_fn fn);
/// Sets the superclass's set-up, run ahead of every class's own.
void _ui_krn_set_superclass_provider(ui_get_methods_fn fn);

// ---- Registration -------------------------------------------------------------------

/// Remembers the key under which every class key lives ("UI_CLASS").
void _ui_krn_set_class_parent(DBHandle parent);
/// Registers the built-in classes and makes the desktop; 0, or -1 when a
/// class failed.
int _ui_krn_init_classes();
/// Registers one class under parent with the next id; 0 or -1.
int _ui_krn_add_class(DBHandle parent, const char* name, int class_id, ui_get_methods_fn fn);
/// Forgets every class (toolkit end, and tests): the count goes back to 0.
void _ui_krn_reset_classes();
/// The count goes back to 0; the records and class keys stay (toolkit end).
void _ui_krn_forget_classes();

int _ui_krn_add_appl_attrs(DBHandle class_key, const int* ids, int count);
/// Adds supported operations; always 0.
int _ui_krn_add_action_attrs(DBHandle class_key, const int* ids, int count);
int _ui_krn_add_trail_actions(DBHandle class_key, const int* actions, int count);
/// Numbers the given actions from trail bit 0 (other actions keep theirs);
/// refuses more than 32 actions or an id outside the action numbers. 0 or -1.
int _ui_krn_set_trail_actions(DBHandle class_key, const int* actions, int count);
/// 1 when the class maps action to a trail bit.
int _ui_krn_trail_action_valid(int class_id, int action);
/// The partner array attribute's element count follows attribute's; 0.
int _ui_krn_add_attr_dependency(DBHandle class_key, int attribute, int partner, int flag);
/// The partners of attribute (the class's list, not a copy); their number.
int _ui_krn_attr_dependents(DBHandle key, int attribute, const int** partners);
/// The attribute whose partners hold attribute, and the partner's flag; 559
/// when none.
int _ui_krn_attr_master(DBHandle key, int attribute, int* flag);

// ---- Queries ------------------------------------------------------------------------

int _ui_krn_class_count();
/// The class id of a component or class key, or -1.
int _ui_krn_get_class_id(DBHandle key);
const char* _ui_krn_get_type_name(DBHandle key);
DBHandle _ui_krn_get_class_key(DBHandle key);
DBHandle _ui_krn_class_key_by_id(int class_id);
DBHandle _ui_krn_class_key_by_name(const char* name);
/// The _ClassId of the class key of that name, or -1.
int _ui_krn_class_id_by_name(const char* name);
/// A class id (returned as is when below the count) or a class name in one
/// argument; the id of the last class of that name, or -1.
int _ui_krn_class_id_of(const void* id_or_name);
/// The first class key and its name.
DBHandle _ui_krn_first_class(const char** name);
ui_instance_methods* _ui_krn_get_methods(DBHandle key);
/// The hooks of a class's part A and part B, or null.
const ui_class_part_a* _ui_krn_get_part_a(DBHandle key);
const ui_class_part_b* _ui_krn_get_part_b(DBHandle key);
ui_method* _ui_krn_get_user_hooks(int class_id);
int _ui_krn_class_category(int class_id);
int _ui_krn_child_class_allowed(int parent_id, int child_id);
int _ui_krn_class_children(int class_id, const int** list);
/// The action count and, with list, a new int array (free with std::free).
int _ui_krn_class_actions(int class_id, int** list);
int _ui_krn_get_appl_attrs(DBHandle key, const int** list);
int _ui_krn_get_action_attr_list(DBHandle key, const int** list);
/// The trail bit of action in the class's map, -1 when not traced.
int _ui_krn_trail_bit(int class_id, int action);
uint16_t _ui_krn_instance_keyclass(DBHandle key);
/// Records the instance keyclass of the class of key (made by the first
/// set-up of one of its instances); 0, or -1 without a class.
int _ui_krn_set_instance_keyclass(DBHandle key, uint16_t keyclass);
uint16_t _ui_krn_class_keyclass(DBHandle key);
/// The desktop component, DB_HANDLE_ERROR before the classes were set up.
DBHandle _ui_krn_get_desktop();
