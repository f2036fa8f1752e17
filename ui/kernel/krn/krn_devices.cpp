// The kernel's face of the instance and resource databases.
#include "uikernel/devices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/global_upcalls.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/mgr_walk.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"

namespace {
}  // namespace

int _ui_krn_get_devices(DBHandle** list) { return _ui_mgr_get_devices(list); }

void _ui_krn_free_device_list(DBHandle** list) {
  if (list == nullptr) return;
  std::free(*list);
  *list = nullptr;
}

DBHandle _ui_krn_first_device() {
  const DBHandle first = _ui_mgr_first_device();
  if (first == DB_HANDLE_ERROR) _ui_msg_info(UI_MSG_INTERNAL, "_ui_krn_first_device - could not find any UI devices");
  return first;
}

const char* _ui_krn_get_device_name(DBHandle component, char* buffer, size_t size) {
  const DBHandle device = _ui_krn_get_device(component);
  const char* name = device != DB_HANDLE_ERROR ? db_key_name(device) : nullptr;
  if (name == nullptr) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s - failed to get device for component: %s", "_ui_krn_get_device_name",
                  _ui_msg_component_path(component));
    return nullptr;
  }
  if (buffer == nullptr) return name;
  if (size == 0) return nullptr;
  const size_t n = std::min(std::strlen(name), size - 1);
  std::memcpy(buffer, name, n);
  buffer[n] = '\0';
  return buffer;
}

DBHandle _ui_krn_get_resource(DBHandle instance) {
  if (instance == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Invalid instance handle argument", "_ui_krn_get_resource");
    return DB_HANDLE_ERROR;
  }
  return uires_mgr_get_resource(_ui_krn_get_device(instance));
}

DBHandle _ui_krn_get_resource_ancestor(DBHandle resource) {
  const DBHandle root = _ui_krn_resource_db_root();
  if (root == DB_HANDLE_ERROR) return DB_HANDLE_ERROR;
  for (DBHandle key = resource; key != DB_HANDLE_ERROR && db_key_is_valid(key) != 0;) {
    const DBHandle parent = db_parent_key(key);
    if (parent == root) return key;
    if (parent == key) break;
    key = parent;
  }
  return DB_HANDLE_ERROR;
}

int _ui_krn_get_res_search_id(DBHandle component) {
  const DBHandle device = _ui_krn_get_device(component);
  if (device == DB_HANDLE_ERROR ||
      db_value_by_name(device, UI_res_search_id_Attr) == DB_HANDLE_ERROR)
    return 0;
  return _ui_attr_retrieve_int(device, UI_res_search_id_Attr);
}

int _ui_krn_fixup_pholders(DBHandle key) { return uires_mgr_fixup_pholders(key); }

int _ui_krn_focus_group_key() { return uig_focus_group_key(); }
