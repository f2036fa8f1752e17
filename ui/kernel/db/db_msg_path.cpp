// Component paths in messages: a component named by its owner, its
// device and, for a sub-component, its own name.
#include <cstdarg>
#include <cstddef>

#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "uikernel/attr_ids.h"
#include "uikernel/db.h"
#include "uikernel/uimsg.h"

namespace {

constexpr size_t kPathKeep = 1024;
// The class id's bit that marks a sub-component.
constexpr int kSubComponentBit = 0x80;

char* g_path = nullptr;  // the component-path buffer
size_t g_path_size = 0;

// An integer attribute of a component, when it has one.
bool msg_int_attr(DBHandle key, int number, int* out) {
  const DBHandle value = db_value_by_name(key, number);
  int type = -1;
  if (value == DB_HANDLE_ERROR || db_value_info_type(value, &type) == 0) return false;
  if (type != DB_TYPE_INT32 && type != DB_TYPE_INT8 && type != DB_TYPE_INT16 && type != DB_TYPE_INT1) {
    return false;
  }
  return db_retrieve_value(value, out) != nullptr;
}

bool msg_is_sub_component(DBHandle key) {
  int class_id = 0;
  return msg_int_attr(key, UI_class_id_Attr, &class_id) && (class_id & kSubComponentBit) != 0;
}

// Formats into the shared component-path buffer, which grows to the need and
// shrinks back towards 1,024 bytes once it has grown past them.
const char* msg_keep_path(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const size_t need = static_cast<size_t>(btk_vsnprintf(nullptr, 0, format, again)) + 1;
  va_end(again);
  const size_t have = g_path_size;
  if (need > have || (have > kPathKeep && need < have)) {
    g_path_size = need > kPathKeep || need > have ? need : kPathKeep;
    freemem_clear(&g_path);
    g_path = static_cast<char*>(getmem(g_path_size));
  }
  btk_vsnprintf(g_path, need, format, args);
  va_end(args);
  return g_path;
}

}  // namespace

const char* _ui_msg_component_path(DBHandle component) {
  if (component == DB_HANDLE_ERROR) return "<DB_HANDLE_ERROR>";
  DBHandle owner = component;
  while (msg_is_sub_component(owner)) {
    const DBHandle parent = db_parent_key(owner);
    if (parent == DB_HANDLE_ERROR) break;
    owner = parent;
  }
  const char* owner_name = db_key_name(owner);
  if (owner_name == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - could not get name of component", "_ui_msg_component_path");
    return "<invalid>";
  }
  int device = static_cast<int>(DB_HANDLE_ERROR);
  if (!msg_int_attr(component, UI_device_value_Attr, &device) ||
      static_cast<DBHandle>(device) == DB_HANDLE_ERROR) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - could not get device of component: %s",
                 "_ui_msg_component_path", owner_name);
    return msg_keep_path("%s", owner_name);
  }
  const char* device_name = db_key_name(static_cast<DBHandle>(device));
  if (device_name == nullptr) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s - could not get name of device for component: %s",
                 "_ui_msg_component_path", owner_name);
    return msg_keep_path("%s", owner_name);
  }
  const char* own_name = owner != component ? db_key_name(component) : nullptr;
  if (own_name == nullptr) return msg_keep_path("%s@%s", owner_name, device_name);
  return msg_keep_path("%s@%s (%s)", owner_name, device_name, own_name);
}
