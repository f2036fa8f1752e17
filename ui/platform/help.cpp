// Help tags: the key under which the application finds help for a
// component, from its command, its own or an ancestor's HelpTag, or its
// dialog's resource.
#include "uiplatform/help.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "rtlcore/memmgr.h"
#include "uikernel/attr.h"
#include "uikernel/devices.h"
#include "uikernel/relations.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kHelpTag = 89;
// _ActivateCommandID, _SelectCommandID, _UpdateCommandID,
// _ExtActivateCommandID, _DisarmCommandID: the first set names the command.
constexpr int kCommandIds[] = {262, 273, 421, 114, 306};

bool live(DBHandle c) { return c != DB_HANDLE_ERROR && c != 0 && db_key_is_valid(c) != 0; }

char* copy_of(const std::string& s) {
  auto* out = static_cast<char*>(getmem(s.size() + 1));
  if (out != nullptr) std::memcpy(out, s.c_str(), s.size() + 1);
  return out;
}

const uiCmdCommand* command_of(DBHandle c) {
  for (int id : kCommandIds) {
    if (db_value_by_name(c, id) == DB_HANDLE_ERROR) continue;
    if (const void* command = _ui_attr_retrieve_ptr(c, id); command != nullptr) {
      return static_cast<const uiCmdCommand*>(command);
    }
  }
  return nullptr;
}

}  // namespace

int _ui_help_get_helptag(DBHandle component, char** out) {
  static const char* const fn = "_ui_help_get_helptag";
  char* none = nullptr;
  if (out == nullptr) out = &none;
  *out = nullptr;
  if (!live(component)) return 0;
  const DBHandle device = _ui_krn_get_device(component);
  if (!live(device)) _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get device of component\n", fn);
  if (const uiCmdCommand* command = command_of(component); command != nullptr) {
    const char* name = uires_cmd_name(command);
    *out = copy_of(std::string(name != nullptr ? name : "") + "@CMD");
    return 0;
  }
  DBHandle last = component;
  for (DBHandle c = component; live(c);) {
    last = c;
    const char* tag = static_cast<const char*>(_ui_attr_retrieve_ptr(c, kHelpTag));
    if (db_value_by_name(c, kHelpTag) != DB_HANDLE_ERROR && tag != nullptr && *tag != 0) {
      *out = copy_of(tag);
      return 0;
    }
    if (c == device) break;
    const DBHandle parent = _ui_krn_get_parent(c);
    if (parent == c) break;
    c = parent;
  }
  if (last != device || !live(device)) return 0;
  const DBHandle resource = _ui_krn_get_resource(device);
  const DBHandle top = live(resource) ? _ui_krn_get_resource_ancestor(resource) : DB_HANDLE_ERROR;
  const char* name = live(top) ? _ui_krn_component_name(top) : nullptr;
  if (name == nullptr || *name == 0) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: Failed to get resource name of device", fn);
    return -1;
  }
  *out = copy_of(std::string(name) + "@DLG");
  return 0;
}
