// The Dock's class: add_dialog and remove_dialog with their refusals, the
// size taken from the docked dialog and passed on to it, the updates that
// _Redraw held back, and the dialog undocked when the Dock goes.
#include <iterator>

#include "dock_internal.h"
#include "uicontainers/dock.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/attrcore.h"
#include "uikernel/classes.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/op_ids.h"
#include "uikernel/op_table.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uikernel/user_class.h"
#include "uiresources/genclass_methods.h"
#include "uiresources/instances.h"

namespace dock {

// The fallback stands in only for a value that does not exist. A stored 0 is returned as 0, so
// get(c, UI_visible_Attr, 1) is 0 once Visible has been switched off.
int get(DBHandle c, int attribute, int fallback) {
  return db_value_by_name(c, attribute) != DB_HANDLE_ERROR ? _ui_attr_retrieve_int(c, attribute)
                                                           : fallback;
}

// An absent attribute, an empty list and a key that is no longer valid all read as an unoccupied
// Dock, so a stale handle is not passed on to the callers. Only the first word of the list is
// used.
DBHandle docked_dialog(DBHandle c) {
  void* words = nullptr;
  if (db_value_by_name(c, UI_dock_docked_devices_Attr) == DB_HANDLE_ERROR ||
      _ui_attr_retrieve(c, UI_dock_docked_devices_Attr, &words) < 1 || words == nullptr)
    return DB_HANDLE_ERROR;
  const auto d = static_cast<DBHandle>(static_cast<const int*>(words)[0]);
  return db_key_is_valid(d) != 0 ? d : DB_HANDLE_ERROR;
}

bool shows(DBHandle c) { return docked_dialog(c) != DB_HANDLE_ERROR && get(c, UI_visible_Attr, 1) != 0; }

namespace {

// The do_operation that stood in the method table before this class put its own there; dock_super
// passes on to it.
int (*g_super_do_operation)(DBHandle, int, ui_arg_cursor*) = nullptr;

const ui_class_attr_name kPrivate[] = {
    {UI_dock_was_resized_Attr, "_WasResized"}, {UI_dock_docked_devices_Attr, "_DockedDevices"}, {UI_ATTR_LIST_END, nullptr}};
// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0}, {UI_attach_bottom_Attr, 0},
    {UI_horz_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1}, {UI_left_offset_Attr, -1},
    {UI_right_offset_Attr, -1}, {UI_vert_offset_Attr, -1}, {UI_visible_Attr, 1}, {UI_width_Attr, -1},
    {UI_height_Attr, -1}, {UI_class_parts_Attr, 0}, {UI_modal_overide_Attr, 0}, {UI_user_data_Attr, 0},
    {UI_dock_was_resized_Attr, 0}, {UI_sensitive_Attr, 1}, {UI_redraw_Attr, 1}, {UI_mapped_Attr, 1}, {UI_managed_Attr, 0},
    {UI_dock_docked_devices_Attr, 0}, {UI_ATTR_LIST_END, 0}};
// clang-format on
const int kApplAttrs[] = {UI_visible_Attr, UI_modal_overide_Attr, UI_user_data_Attr,
                          UI_sensitive_Attr, UI_redraw_Attr,     UI_mapped_Attr};

// Never null, since the result goes straight into %s of the messages.
const char* path(DBHandle c) {
  const char* p = _ui_msg_component_path(c);
  return p != nullptr ? p : "";
}
// The number itself travels in the pointer argument; it is not the address of a value.
void put(DBHandle c, int attribute, intptr_t value) {
  _ui_attr_modify_int(c, attribute, reinterpret_cast<const void*>(value));
}
bool managed(DBHandle c) { return _ui_krn_is_managed(c) == 1; }
bool realized(DBHandle c) { return _ui_krn_is_realized(c) == 1; }

// Writes only the Dock's side of the link. The dialog's side is UI_dialog_docked_parent_Attr,
// which the callers change separately. An error handle stores a list of no words, which
// docked_dialog reads as unoccupied.
void set_docked(DBHandle c, DBHandle dialog) {
  if (dialog == DB_HANDLE_ERROR) {
    _ui_attr_modify(c, UI_dock_docked_devices_Attr, nullptr, 0);
    return;
  }
  const int words[1] = {static_cast<int>(dialog)};
  _ui_attr_modify(c, UI_dock_docked_devices_Attr, words, 1);
}

// The window or view, made on demand. Asked for before its dialog is
// realized (a dialog docked before its host shows), the dialog's whole tree
// is realized first, as managing it would: a dialog realized only for the
// Dock's sake counts as realized when it is managed, and the windows that
// its other components make at realization would never be made.
void make_native(DBHandle c) {
  const ops* o = platform();
  if (o == nullptr || realized(c)) return;
  if (const DBHandle device = _ui_krn_get_device(c); device != DB_HANDLE_ERROR && _ui_krn_is_realized(device) == 0)
    _ui_krn_realize_sub_tree(device, nullptr);
  // Asked again because realizing the dialog's tree may already have made this Dock's native part,
  // and a second create would make another.
  if (!realized(c)) o->create(_ui_krn_get_parent(c), c, db_key_name(c));
}

// An unoccupied Dock asks for 0 by 0. The minimum is optional, and is written through the const
// pointer that the method's signature gives.
int dock_get_size(DBHandle c, int* size, const void* minimum_out) {
  auto* minimum = static_cast<int*>(const_cast<void*>(minimum_out));
  size[0] = size[1] = 0;
  if (minimum != nullptr) minimum[0] = minimum[1] = 0;
  if (const DBHandle d = docked_dialog(c); d != DB_HANDLE_ERROR) {
    // The dialog is managed before its width and height are read, so the numbers are those it has
    // once managed.
    if (!managed(d)) _ui_mgr_manage(db_key_name(d));
    size[0] = get(d, UI_width_Attr);
    size[1] = get(d, UI_height_Attr);
    if (minimum != nullptr) minimum[0] = get(d, UI_min_width_Attr), minimum[1] = get(d, UI_min_height_Attr);
  }
  // The Dock counts as managed from here on, occupied or not. Until then update does nothing for
  // it.
  put(c, UI_managed_Attr, 1);
  return 0;
}

int dock_child_resized(DBHandle c, DBHandle /*child*/) {
  // While Redraw is off only a mark is left. dock_modify finds it when Redraw comes back on and
  // calls this method again, so many changes in between cost one pass.
  if (get(c, UI_redraw_Attr, 1) == 0) {
    put(c, UI_dock_was_resized_Attr, 1);
    return 0;
  }
  // The old numbers are read before dock_get_size, which can manage the dialog and so may change
  // them on the way.
  const int w = get(c, UI_width_Attr), h = get(c, UI_height_Attr);
  const int mw = get(c, UI_min_width_Attr), mh = get(c, UI_min_height_Attr);
  int size[2], minimum[2];
  dock_get_size(c, size, minimum);
  if (size[0] == w && size[1] == h) {
    if (minimum[0] == mw && minimum[1] == mh) return _ui_krn_child_resize(c, size);
    return _ui_krn_child_min_resized(c);
  }
  // Size and minimum are stored before the change is reported, so that whoever lays the Dock out
  // again finds the new numbers.
  _ui_set_component_size(c, size[0], size[1]);
  _ui_set_min_size(c, minimum[0], minimum[1]);
  return _ui_krn_child_changed(c);
}

int modified_op(DBHandle c, int id) {
  const ops* o = platform();
  return o != nullptr && realized(c) ? o->modified(c, id) : 0;
}

// After add or remove: sized again, and shown exactly while occupied.
int update(DBHandle c) {
  if (!managed(c)) return 0;
  const int result = dock_child_resized(c, DB_HANDLE_ERROR);
  // The resize runs through code outside this class, so the key is checked before it is used
  // again. Visible is reported although it did not change, because what shows() answers also
  // depends on the docked dialog.
  if (db_key_is_valid(c) != 0) modified_op(c, UI_visible_Attr);
  return result;
}

int add_dialog(DBHandle c, const char* name) {
  static const char* const op = "UI_add_dialog_Op";
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No dialog name specified for dock '%s'", op, path(c));
    return -1;
  }
  const DBHandle d = _ui_krn_device_by_name(name);
  if (d == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: dialog '%s' not found for dock '%s'", op, name, path(c));
    return -1;
  }
  // Styles 1, 4 and 5 are taken; any other is refused before anything has been changed.
  if (const int style = get(d, UI_dialog_style_Attr); style != 1 && style != 4 && style != 5) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: dialog style of dialog '%s' is not modeless", op, name);
    return -1;
  }
  // A Dock holds one dialog. Adding the one it already holds is refused the same way.
  if (docked_dialog(c) != DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: dock '%s' is already occupied", op, path(c));
    return -1;
  }
  // The dialog asks for its place in the Dock as it docks: a dialog not
  // shown yet gets its window now, or it would be made later outside.
  if (platform() != nullptr && _ui_krn_is_realized(d) == 0) _ui_krn_realize_sub_tree(d, nullptr);
  set_docked(c, d);
  // If the dialog refuses its new parent, the entry made just above is taken back, so that the
  // Dock does not stay occupied by a dialog that knows nothing of it.
  if (_ui_krn_class_modify(d, UI_dialog_docked_parent_Attr, static_cast<intptr_t>(c), 0) != 0) {
    set_docked(c, DB_HANDLE_ERROR);
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set docked parent for device '%s' in dock '%s'",
                  "dock_do_operation", name, path(c));
    return -1;
  }
  return update(c);
}

int remove_dialog(DBHandle c, const char* name) {
  static const char* const op = "UI_remove_dialog_Op";
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: No dialog name specified for dock '%s'", op, path(c));
    return -1;
  }
  const DBHandle d = _ui_krn_device_by_name(name);
  if (d == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: dialog '%s' does not exist for dock '%s'", op, name, path(c));
    return -1;
  }
  // This also catches an unoccupied Dock, for which docked_dialog gives DB_HANDLE_ERROR while d is
  // a real handle.
  if (docked_dialog(c) != d) {
    _ui_msg_error(UI_MSG_APPLICATION, "%s: dialog '%s' not found in dock '%s'", op, name, path(c));
    return -1;
  }
  // The dialog is released before the Dock forgets it, the reverse of adding: if the dialog
  // refuses, the return leaves the Dock still occupied and both sides agree.
  if (_ui_krn_class_modify(d, UI_dialog_docked_parent_Attr, static_cast<intptr_t>(DB_HANDLE_ERROR), 0) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to unset docked parent for device '%s' in dock '%s'",
                  "dock_do_operation", name, path(c));
    return -1;
  }
  set_docked(c, DB_HANDLE_ERROR);
  return update(c);
}

// What the class leaves to its superclass.
int dock_super(DBHandle c, int operation, ui_arg_cursor* args) {
  return g_super_do_operation != nullptr ? g_super_do_operation(c, operation, args) : -1;
}

int dock_add_dialog(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return add_dialog(c, static_cast<const char*>(args->next_ptr()));
}

int dock_remove_dialog(DBHandle c, int /*operation*/, ui_arg_cursor* args) {
  return remove_dialog(c, static_cast<const char*>(args->next_ptr()));
}

// clang-format off
#define UI_DOCK_OPERATIONS(X) \
  X(UI_add_dialog_Op, dock_add_dialog) \
  X(UI_remove_dialog_Op, dock_remove_dialog)
#define UI_DOCK_UNLISTED_OPERATIONS(X)
// clang-format on

UI_OP_TABLE_DEFINE(kDockOps, UI_DOCK_OPERATIONS, UI_DOCK_UNLISTED_OPERATIONS)

int dock_do_operation(DBHandle c, int operation, ui_arg_cursor* args) {
  return _ui_krn_op_table_run(kDockOps_rows, dock_super, c, operation, args);
}

int dock_post_modify(DBHandle c, int id) {
  if (id != UI_visible_Attr && id != UI_mapped_Attr) return 0;
  // A change of Visible or Mapped is passed on only while the other one is 0. With Mapped 1,
  // switching Visible reports nothing from here; with Mapped 0 the parent is told, or the mark is
  // left when Redraw is off.
  const int other = id == UI_visible_Attr ? UI_mapped_Attr : UI_visible_Attr;
  if (!managed(c) || get(c, other, 1) != 0) return 0;
  if (get(c, UI_redraw_Attr, 1) != 0) return _ui_krn_child_changed(c);
  put(c, UI_dock_was_resized_Attr, 1);
  return 0;
}

int dock_modify(DBHandle c, int id, const void* value, int count) {
  // Read before the change, since afterwards the old value is gone and a switch from off to on
  // could not be told from a repeated on.
  const bool was_off = get(c, UI_redraw_Attr, 1) == 0;
  const int result = _ui_genclass_modify(c, id, value, count, nullptr, nullptr, dock_post_modify, modified_op);
  if (id == UI_redraw_Attr && was_off && get(c, UI_redraw_Attr, 1) != 0 && get(c, UI_dock_was_resized_Attr) != 0) {
    // Cleared first, then worked off once. For example, Redraw goes to 0, a dialog is added and
    // leaves the mark, Redraw goes to 1, and the Dock takes the dialog's size here. Without a
    // mark, switching Redraw on does nothing more.
    put(c, UI_dock_was_resized_Attr, 0);
    dock_child_resized(c, DB_HANDLE_ERROR);
  }
  return result;
}

// The dialog goes out of management with its Dock but stays docked, so the next dock_get_size
// manages it again.
int dock_unmanage(DBHandle c) {
  if (const DBHandle d = docked_dialog(c); d != DB_HANDLE_ERROR && managed(d)) _ui_mgr_unmanage(db_key_name(d));
  put(c, UI_managed_Attr, 0);
  return 0;
}

int dock_resize(DBHandle c) {
  // Taken before make_native, which may realize a whole tree, so that the native part and the
  // dialog are given the same four numbers.
  const int rect[4] = {get(c, UI_x_Attr), get(c, UI_y_Attr), get(c, UI_width_Attr), get(c, UI_height_Attr)};
  make_native(c);
  int result = 0;
  if (const ops* o = platform(); o != nullptr && realized(c)) result = o->set_geometry(c, rect);
  // The dialog gets the Dock's own x and y, not 0, 0, and is resized even when there is no native
  // part.
  if (const DBHandle d = docked_dialog(c); d != DB_HANDLE_ERROR)
    _ui_krn_resize(d, rect[0], rect[1], rect[2], rect[3]);
  return result;
}

// The answer is 0 even when no native part could be made; the caller has to look at out, which
// then holds DB_HANDLE_ERROR.
int dock_get_nursery(DBHandle c, DBHandle /*child*/, DBHandle* out) {
  make_native(c);
  *out = realized(c) ? c : DB_HANDLE_ERROR;
  return 0;
}

int dock_destroy(DBHandle c) {
  // The dialog lives on as a dialog of its own.
  if (const DBHandle d = docked_dialog(c); d != DB_HANDLE_ERROR) {
    // The Dock's side is cleared first, so it already reads as unoccupied while the dialog handles
    // its undocking. The result is not looked at, because the Dock goes either way.
    set_docked(c, DB_HANDLE_ERROR);
    _ui_krn_class_modify(d, UI_dialog_docked_parent_Attr, static_cast<intptr_t>(DB_HANDLE_ERROR), 0);
  }
  // The native part goes while the Dock's attributes still exist; _ui_genclass_destroy comes last.
  if (const ops* o = platform(); o != nullptr && realized(c)) o->destroy(c);
  return _ui_genclass_destroy(c) != 0 ? -1 : 0;
}

}  // namespace
}  // namespace dock

int _ui_dock_get_methods(DBHandle class_key, ui_class_part_a* /*a*/, ui_class_part_b* /*b*/,
                         ui_instance_methods* m) {
  using namespace dock;
  static const char* const fn = "_ui_dock_get_methods";
  // The private attributes are registered before the defaults, which list them too. Each failure
  // returns before the method table is touched, so the methods already in it stay as they were.
  if (_ui_krn_register_component_attr(class_key, kPrivate) != 0) return -1;
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  _ui_krn_add_action_attrs(class_key, kDockOps_listed, static_cast<int>(std::size(kDockOps_listed)));
  // Saved before the table is overwritten two lines down; in the other order dock_super would call
  // dock_do_operation again without end.
  g_super_do_operation = m->do_operation;
  m->modify = dock_modify;
  m->do_operation = dock_do_operation;
  m->unmanage = dock_unmanage;
  m->destroy = dock_destroy;
  m->resize = dock_resize;
  m->get_size = dock_get_size;
  m->get_nursery = dock_get_nursery;
  m->child_resized = dock_child_resized;
  return 0;
}
