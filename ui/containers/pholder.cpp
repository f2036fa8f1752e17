// The PHolder class: attributes written on it wait in its ".values" key
// (the resource loader applies them to the component that replaces it);
// FileName and ResName together replace it by that component.
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "uicontainers/pholder.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/db.h"
#include "uikernel/genclass.h"
#include "uikernel/geometry.h"
#include "uikernel/manage.h"
#include "uikernel/relations.h"
#include "uikernel/uimsg.h"
#include "uiresources/mgr_db.h"
#include "uiresources/placeholders.h"

namespace pholder {
namespace {

constexpr const char* kValuesKey = ".values";

// clang-format off
const ui_attr_default kDefaults[] = {
    {UI_attach_left_Attr, 0}, {UI_attach_right_Attr, 0}, {UI_attach_top_Attr, 0}, {UI_attach_bottom_Attr, 0},
    {UI_horz_offset_Attr, -1}, {UI_vert_offset_Attr, -1}, {UI_top_offset_Attr, -1}, {UI_bottom_offset_Attr, -1},
    {UI_left_offset_Attr, -1}, {UI_right_offset_Attr, -1}, {UI_width_Attr, -1}, {UI_height_Attr, -1},
    {UI_class_parts_Attr, 0}, {UI_visible_Attr, 0}, {UI_mapped_Attr, 0}, {UI_file_name_Attr, 0},
    {UI_res_name_Attr, 0}, {UI_auto_copy_Attr, 0}, {UI_ATTR_LIST_END, 0}};
const int kApplAttrs[] = {UI_auto_copy_Attr, UI_file_name_Attr, UI_res_name_Attr, UI_left_offset_Attr,
                          UI_top_offset_Attr, UI_right_offset_Attr, UI_bottom_offset_Attr, UI_visible_Attr,
                          UI_mapped_Attr};
// clang-format on

bool in_instances(DBHandle c) {
  const DBHandle root = _ui_mgr_get_instance_db();
  if (root == DB_HANDLE_ERROR) return false;
  for (DBHandle k = db_parent_key(c); k != DB_HANDLE_ERROR; k = db_parent_key(k)) {
    if (k == root) return true;
    if (k == DB_ROOT_KEY) break;
  }
  return false;
}

// The key the kept attributes live in, made on first use.
DBHandle values_key(DBHandle c) {
  const DBHandle found = db_subkey_by_name(c, kValuesKey);
  if (found != DB_HANDLE_ERROR) return found;
  const DBHandle made = db_add_subkey(c, kValuesKey, DB_STORAGE_PLAIN);
  if (made == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  int type = DB_TYPE_INT32;
  _ui_krn_attr_type_number(UI_class_id_Attr, &type);
  if (db_add_value(made, UI_class_id_Attr, type, reinterpret_cast<const void*>(intptr_t{-1}), 0) ==
      DB_HANDLE_ERROR) {
    db_del_key(made);
    return DB_HANDLE_ERROR;
  }
  return made;
}

bool is_array(int type) {
  return (type >= DB_TYPE_INT_ARRAY && type <= DB_TYPE_VOID_ARRAY) || type == DB_TYPE_INT1_ARRAY;
}

template <typename Ch>
bool same_text(const Ch* a, const Ch* b) {
  if (a == nullptr || b == nullptr) return (a == nullptr || *a == 0) && (b == nullptr || *b == 0);
  for (; *a != 0 && *a == *b; ++a, ++b) {
  }
  return *a == *b;
}

// Whether two values hold the same thing: scalars by value, texts by text,
// arrays only when both are empty.
bool same_value(DBHandle a, DBHandle b) {
  int ta = -1, tb = -1;
  if (db_value_info_type(a, &ta) == 0 || db_value_info_type(b, &tb) == 0 || ta != tb) return false;
  if (is_array(ta)) {
    int ca = -1, cb = -1;
    return db_value_info_count(a, &ca) != 0 && db_value_info_count(b, &cb) != 0 && ca == 0 && cb == 0;
  }
  if (ta == DB_TYPE_ASCII) {
    const char *x = nullptr, *y = nullptr;
    db_retrieve_value(a, &x);
    db_retrieve_value(b, &y);
    return same_text(x, y);
  }
  if (ta == DB_TYPE_WCHAR) {
    const char16_t *x = nullptr, *y = nullptr;
    db_retrieve_value(a, &x);
    db_retrieve_value(b, &y);
    return same_text(x, y);
  }
  unsigned char x[8] = {}, y[8] = {};
  db_retrieve_value(a, x);
  db_retrieve_value(b, y);
  return std::memcmp(x, y, sizeof x) == 0;
}

// The attributes of from that a placeholder keeps, copied into values; with
// defaults (a class key), only those that differ from it.
void copy_values(DBHandle values, DBHandle from_key, DBHandle defaults) {
  const int n = db_num_values(from_key);
  for (int i = 0; i < n; ++i) {
    const DBHandle from = db_value_by_index(from_key, i);
    int number = -1;
    int type = -1;
    if (from == DB_HANDLE_ERROR || db_value_info_name(from, &number) == 0 || db_value_info_type(from, &type) == 0)
      continue;
    if (number >= UI_FIRST_PRIVATE_ATTR || number == UI_class_id_Attr || number == UI_file_name_Attr ||
        number == UI_res_name_Attr)
      continue;
    if (defaults != DB_HANDLE_ERROR) {
      const DBHandle held = db_value_by_name(defaults, number);
      if (held != DB_HANDLE_ERROR && same_value(held, from)) continue;
    }
    DBHandle to = db_value_by_name(values, number);
    if (to == DB_HANDLE_ERROR) to = db_add_value(values, number, type, nullptr, 0);
    if (to != DB_HANDLE_ERROR) db_copy_value(to, from);
  }
}

// A copied or resource-made placeholder keeps what its source was given.
int instance_created(DBHandle c, DBHandle source) {
  if (!in_instances(c)) return 0;
  const DBHandle values = values_key(c);
  if (values == DB_HANDLE_ERROR) return -1;
  if (source == DB_HANDLE_ERROR || db_key_is_valid(source) == 0) return 0;
  // A component (a resource's key, a copied placeholder) holds every default
  // of the class as well: only what differs was given. The defaults would
  // hide and detach the component that takes the placeholder's place.
  const DBHandle defaults =
      db_value_by_name(source, UI_class_id_Attr) != DB_HANDLE_ERROR ? _ui_krn_get_class_key(c) : DB_HANDLE_ERROR;
  copy_values(values, source, defaults);
  // A placeholder copied keeps what waits in its source too.
  if (const DBHandle waiting = db_subkey_by_name(source, kValuesKey); waiting != DB_HANDLE_ERROR)
    copy_values(values, waiting, DB_HANDLE_ERROR);
  return 0;
}

// A copy keeps what its source was given.
int copied(DBHandle source, DBHandle c, const char*) { return instance_created(c, source); }

int replace_by_resource(DBHandle c) {
  const char* file = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_file_name_Attr));
  const char* layout = static_cast<const char*>(_ui_attr_retrieve_ptr(c, UI_res_name_Attr));
  if (file == nullptr || *file == 0 || layout == nullptr || *layout == 0) return 0;
  // The placeholder goes when the fix-up succeeds: keep what the message needs.
  const std::string file_text = file, layout_text = layout;
  const std::string path = _ui_msg_component_path(c);
  const DBHandle made = _ui_fixup_pholder_refs(c, file_text.c_str(), layout_text.c_str(),
                                               _ui_attr_retrieve_int(c, UI_auto_copy_Attr));
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_APPLICATION, "Failed to fix up placeholder resource '%s' on component '%s'",
                  file_text.c_str(), path.c_str());
    return -1;
  }
  _ui_mgr_fixup_pholders(made);
  const DBHandle parent = _ui_krn_get_db_parent(made);
  if (parent != DB_HANDLE_ERROR && _ui_krn_is_managed(parent) == 1 &&
      _ui_krn_get_class_id(made) != UI_MenuPane_Class) {
    _ui_krn_manage_sub_tree(made);
    _ui_krn_child_changed(made);
  }
  return 0;
}

int keep_value(DBHandle c, int id, const void* value, int count) {
  static const char* const fn = "pholder_modify";
  const DBHandle values = values_key(c);
  if (values == DB_HANDLE_ERROR) return -1;
  if (db_value_by_name(values, id) != DB_HANDLE_ERROR) {
    int code = 0;
    _ui_krn_attr_data_type(id, &code);
    const int result = (code & DB_CODE_ARRAY) != 0 ? db_modify_value_array_by_name(values, id, value, count)
                                                  : db_modify_value_by_name(values, id, value, 0);
    if (result == 0) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to modify existing value on attr key", fn);
      return -1;
    }
    return 0;
  }
  int type = -1;
  if (_ui_krn_attr_type_number(id, &type) != 0 || db_add_value(values, id, type, value, count) == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - Failed to add value to attr key", fn);
    return -1;
  }
  return 0;
}

int modify(DBHandle c, int id, const void* value, int count) {
  if (id == UI_file_name_Attr || id == UI_res_name_Attr) {
    if (_ui_attr_modify(c, id, value, count) != 0) return -1;
    return replace_by_resource(c);
  }
  if (id == UI_auto_copy_Attr) return _ui_attr_modify(c, id, value, count);
  return keep_value(c, id, value, count);
}

// Every write is carried out, so that one of the held value still reaches
// ".values".
int modify_unchanged(DBHandle, int, const void*, int) { return 1; }

int nothing(DBHandle) { return 0; }
int no_destroy(DBHandle) { return 0; }

int get_size(DBHandle, int* size, const void* minimum_out) {
  size[0] = size[1] = 0;
  if (auto* m = static_cast<int*>(const_cast<void*>(minimum_out)); m != nullptr) m[0] = m[1] = 0;
  return 0;
}

}  // namespace
}  // namespace pholder

int _ui_pholder_get_methods(DBHandle class_key, ui_class_part_a* a, ui_class_part_b* b,
                            ui_instance_methods* m) {
  using namespace pholder;
  static const char* const fn = "_ui_pholder_get_methods";
  if (_ui_create_genclass_attrs(class_key, kDefaults) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to create class record", fn);
    return -1;
  }
  if (_ui_krn_add_appl_attrs(class_key, kApplAttrs, static_cast<int>(std::size(kApplAttrs))) != 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to set application attributes", fn);
    return -1;
  }
  a->init_component = instance_created;
  b->copy = copied;
  m->modify_unchanged = modify_unchanged;
  m->modify = modify;
  m->destroy = no_destroy;
  m->refresh_colors = nothing;
  m->resize = nothing;
  m->get_size = get_size;
  return 0;
}
