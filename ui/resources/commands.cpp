// Command records, palettes, values and the per-command attribute keys.
#include "uiresources/commands.h"

#include <cstdarg>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/strutil.h"
#include "rtlcore/xar.h"
#include "uikernel/action_ids.h"
#include "uikernel/arglist.h"
#include "uikernel/attr.h"
#include "uikernel/attr_ids.h"
#include "uikernel/class_ids.h"
#include "uikernel/classes.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/uimsg.h"
#include "uiresources/cmd_components.h"
#include "uiresources/mgr_db.h"

namespace {

constexpr int kCmdBuckets = 256;
constexpr int kCmdIndexMask = (1 << UI_CMD_HANDLE_INDEX_BITS) - 1;
// Reports handles that no longer name a palette.
constexpr const char* kCmdDebugOption = "UI_CMD_DEBUG_PALETTE";

struct cmd_state {
  uiCmdCommand** buckets = nullptr;
  uiCmdCommand* all = nullptr;
  int count = 0;
  int current_palette = 0;
};

cmd_state& cmds() {
  static cmd_state state;
  return state;
}

bool cmd_bad_name(const char* fn, const char* name) {
  if (name != nullptr && name[0] != 0) return false;
  _ui_msg_error(UI_MSG_COMMAND, "%s: Bad Command name", fn);
  return true;
}

DBHandle cmd_attr_root() {
  DBHandle root = db_subkey_by_name(DB_ROOT_KEY, "CMD_ATTR_DB");
  if (root == DB_HANDLE_ERROR) root = db_add_subkey(DB_ROOT_KEY, "CMD_ATTR_DB", DB_STORAGE_PLAIN);
  return root;
}

}  // namespace

uiCmdTables& _uicmd_tables() {
  static uiCmdTables tables{};
  return tables;
}

int _uicmd_name_bucket(const char* name, int buckets) {
  uint32_t h = 0;
  for (const char* p = name; *p != 0; ++p) h = (h * 33u) ^ static_cast<uint32_t>(static_cast<int>(static_cast<signed char>(*p)));
  return static_cast<int>(h % static_cast<uint32_t>(buckets));
}

// ---- Commands -------------------------------------------------------------------------

uiCmdCommand* _uicmd_command_find(const char* name) {
  cmd_state& s = cmds();
  if (s.buckets == nullptr) {
    s.buckets = static_cast<uiCmdCommand**>(getmem(kCmdBuckets * sizeof(uiCmdCommand*)));
    if (s.buckets == nullptr) return nullptr;
    std::memset(s.buckets, 0, kCmdBuckets * sizeof(uiCmdCommand*));
  }
  if (cmd_bad_name("_uicmd_command_find", name)) return nullptr;
  for (uiCmdCommand* c = s.buckets[_uicmd_name_bucket(name, kCmdBuckets)]; c != nullptr; c = c->hash_next) {
    if (c->name != nullptr && std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

uiCmdCommand* uicmd_cmd_find(const char* name) { return _uicmd_command_find(name); }

uiCmdCommand* _uicmd_command_list() { return cmds().all; }

uiCmdCommand* allocate_command(const char* name) {
  cmd_state& s = cmds();
  if (s.buckets == nullptr) _uicmd_command_find(name);
  if (s.buckets == nullptr) return nullptr;
  auto* c = static_cast<uiCmdCommand*>(getmem(sizeof(uiCmdCommand)));
  char* own = c != nullptr ? btk_strdup(name) : nullptr;
  if (own == nullptr) {
    freemem(c);
    _ui_msg_error(UI_MSG_COMMAND, "%s: Failed to allocate memory for Command '%s'", "allocate_command", name);
    return nullptr;
  }
  *c = uiCmdCommand{};
  c->name = own;
  c->attr_key = DB_HANDLE_ERROR;
  c->priority = UI_CMD_NO_PRIORITY;
  c->status = -1;
  _uicmd_value_init(&c->default_value, UI_CMD_VAL_NONE);
  const int bucket = _uicmd_name_bucket(name, kCmdBuckets);
  c->hash_next = s.buckets[bucket];
  s.buckets[bucket] = c;
  c->next = s.all;
  if (s.all != nullptr) s.all->prev = c;
  s.all = c;
  ++s.count;
  return c;
}

uiCmdCommand* _uicmd_command_alloc_holder(const char* name) {
  static const char* const fn = "_uicmd_command_alloc_holder";
  if (cmd_bad_name(fn, name)) return nullptr;
  if (_uicmd_command_find(name) != nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Command named '%s' already exists", fn, name);
    return nullptr;
  }
  uiCmdCommand* c = allocate_command(name);
  if (c == nullptr) return nullptr;
  c->flags |= UI_CMD_PLACEHOLDER;
  c->attr_key = _uicmd_command_attributes(name);
  return c;
}

DBHandle _uicmd_command_attributes(const char* name) {
  const DBHandle root = cmd_attr_root();
  DBHandle key = root != DB_HANDLE_ERROR ? db_subkey_by_name(root, name) : DB_HANDLE_ERROR;
  if (key == DB_HANDLE_ERROR && root != DB_HANDLE_ERROR) key = db_add_subkey(root, name, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: error creating attributes list for command <%s>", "_uicmd_command_attributes",
                  name);
  }
  return key;
}

const char* _uicmd_command_name(const uiCmdCommand* command) {
  if (command == nullptr) return "<NULL CMD>";
  return command->name != nullptr ? command->name : "<NONE>";
}

int uicmd_cmd_set_priority(uiCmdCommand* command, int priority) {
  if (command != nullptr) command->priority = priority;
  return 1;
}

int uicmd_cmd_get_priority(const uiCmdCommand* command) {
  return command != nullptr ? command->priority : UI_CMD_NO_PRIORITY;
}

int uicmd_cmd_set_status(uiCmdCommand* command, int status) {
  if (command == nullptr) return -1;
  command->status = status;
  return 0;
}

int _uicmd_command_type(const uiCmdCommand* command) { return command != nullptr ? command->type : 0; }
int _uicmd_command_is_group(const uiCmdCommand* command) { return command != nullptr ? command->is_group : 0; }

// ---- Palettes -------------------------------------------------------------------------

uiCmdPalette* uicmd_lookup_palatte(int handle) {
  const uiCmdTables& t = _uicmd_tables();
  const int index = handle & kCmdIndexMask;
  const int generation = (handle >> UI_CMD_HANDLE_INDEX_BITS) & 0xFF;
  if (handle > 0 && index < t.count && t.slots[index].palette != nullptr &&
      t.slots[index].generation == generation) {
    return t.slots[index].palette;
  }
  if (_ui_getenv_hidden(kCmdDebugOption) != nullptr) {
    dbg_err_crash("_uicmd_lookup_palatte", "Invalid palette handle");
  }
  return nullptr;
}

int _uicmd_palette_find(const char* name) {
  if (name == nullptr || name[0] == 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Bad Palette name", "_uicmd_palette_find");
    return 0;
  }
  for (const uiCmdPalette* p = _uicmd_tables().palette_hash[_uicmd_name_bucket(name, 8)]; p != nullptr;
       p = p->hash_next) {
    if (p->name != nullptr && std::strcmp(p->name, name) == 0) return p->handle;
  }
  return 0;
}

int _uicmd_default_palette() { return _uicmd_palette_find("__DEFAULT__"); }

const char* _uicmd_palette_name(int handle) {
  const uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) _ui_msg_error(UI_MSG_INTERNAL, "%s: NULL palette id", "_uicmd_palette_name");
  return p != nullptr ? p->name : nullptr;
}

DBHandle _uicmd_palette_get_device(int handle) {
  const uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) _ui_msg_error(UI_MSG_COMMAND, "%s: NULL palette id", "_uicmd_palette_get_device");
  return p != nullptr ? p->device : DB_HANDLE_ERROR;
}

uiCmdContext* _uicmd_palette_get_context(int handle) {
  const uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) _ui_msg_error(UI_MSG_INTERNAL, "%s - The given palette is NULL", "_uicmd_palette_get_context");
  return p != nullptr ? p->context : nullptr;
}

int _uicmd_palette_valid(int handle) { return uicmd_lookup_palatte(handle) != nullptr ? 1 : 0; }

int _uicmd_palette_active(int handle) {
  const uiCmdPalette* p = uicmd_lookup_palatte(handle);
  return p != nullptr ? p->active : 0;
}

int _uicmd_palette_register_device(int handle, DBHandle device) {
  uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: NULL palette id", "_uicmd_palette_register_device");
    return -1;
  }
  p->device = device;
  return 0;
}

int _uicmd_palette_unregister_device(int handle) {
  static const char* const fn = "_uicmd_palette_unregister_device";
  uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: NULL palette id", fn);
    return -1;
  }
  if (p->device == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: no device registered with palette \"%s\"", fn, p->name);
    return -1;
  }
  p->device = DB_HANDLE_ERROR;
  return 0;
}

int _uicmd_palette_set_active(int handle, int flag) {
  uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: palette is NULL", "_uicmd_palette_set_active");
    return -1;
  }
  p->active = flag != 0 ? 1 : 0;
  if ((p->flags & UI_CMD_PALETTE_MARK_ON_ACTIVATE) != 0) p->needs_update = 1;
  return 0;
}

int _uicmd_get_current_palette() { return cmds().current_palette; }
void _uicmd_set_current_palette(int handle) { cmds().current_palette = handle; }

int _uicmd_palette_find_command(int handle, const uiCmdCommand* command) {
  const uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr || command == nullptr) return -1;
  if (p->commands == nullptr) return 0;
  for (const uiCmdListItem* i = p->commands->next; i != p->commands; i = i->next) {
    if (i->item == command) return 1;
  }
  return 0;
}

int _uicmd_command_add_palette(uiCmdCommand* command, int handle) {
  static const char* const fn = "_uicmd_command_add_palette";
  const uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr || p->name == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s - error getting name of palette to add command <%s> to", fn,
                  _uicmd_command_name(command));
    return -1;
  }
  if (command->attr_key == DB_HANDLE_ERROR) command->attr_key = _uicmd_command_attributes(command->name);
  DBHandle key = DB_HANDLE_ERROR;
  if (command->attr_key != DB_HANDLE_ERROR) {
    key = db_subkey_by_name(command->attr_key, p->name);
    if (key == DB_HANDLE_ERROR) key = db_add_subkey(command->attr_key, p->name, DB_STORAGE_PLAIN);
  }
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: error creating attributes list for command <%s> in palette <%s>", fn,
                  _uicmd_command_name(command), p->name);
    return -1;
  }
  return 0;
}

int _uicmd_palette_add_command(int handle, uiCmdCommand* command) {
  static const char* const fn = "_uicmd_palette_add_command";
  uiCmdPalette* p = uicmd_lookup_palatte(handle);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: Palette is NULL", fn);
    return -1;
  }
  if (command == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: command is NULL", fn);
    return -1;
  }
  if (_uicmd_palette_find_command(handle, command) == 1) {
    _ui_msg_info(UI_MSG_COMMAND, "%s - Command <%s> already in palette <%s>", fn, _uicmd_command_name(command), p->name);
    return 0;
  }
  if (_uicmd_list_add(&p->commands, command) != 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s - Failed to create entry for command <%s>", fn, _uicmd_command_name(command));
    return -1;
  }
  ++p->command_count;
  if (_uicmd_command_add_palette(command, handle) != 0) {
    _ui_msg_error(UI_MSG_COMMAND, "%s - error adding palette to list for command <%s>", fn,
                  _uicmd_command_name(command));
    return -1;
  }
  return 0;
}

// ---- Lists ----------------------------------------------------------------------------

int _uicmd_list_add(uiCmdListItem** head, void* item) {
  if (*head == nullptr) {
    auto* h = static_cast<uiCmdListItem*>(getmem(sizeof(uiCmdListItem)));
    if (h == nullptr) return -1;
    *h = {nullptr, h, h};
    *head = h;
  }
  auto* node = static_cast<uiCmdListItem*>(getmem(sizeof(uiCmdListItem)));
  if (node == nullptr) return -1;
  uiCmdListItem* h = *head;
  *node = {item, h, h->prev};
  h->prev->next = node;
  h->prev = node;
  return 0;
}

int _uicmd_list_enum(uiCmdListItem* head, uiCmdListFn fn, void* data) {
  int last = 1;
  if (head == nullptr) return 0;
  for (uiCmdListItem* i = head->next; i != head;) {
    uiCmdListItem* next = i->next;
    last = fn(i->item, data);
    if (last == 0) return 0;
    if (last == -1) {
      _ui_msg_error(UI_MSG_COMMAND, "%s: error calling function for list item", "_uicmd_list_enum");
      return -1;
    }
    i = next;
  }
  return last == 1 ? 0 : last;
}

// ---- Default attributes ----------------------------------------------------------------

namespace {

constexpr const char* kCmdDefaultAttrs = "DEFAULT_CMD_ATTR";

uiCmdCommand* cmd_default_target(uiCmdCommand* command, const char* name, const char* fn) {
  if (command == nullptr && name != nullptr && *name != 0) command = uicmd_cmd_find(name);
  if (command == nullptr) _ui_msg_error(UI_MSG_COMMAND, "%s: NULL uiCmdCommand", fn);
  return command;
}

// The defaults' key; made when asked, else DB_HANDLE_ERROR when there is none.
DBHandle cmd_default_key(uiCmdCommand* command, bool make) {
  const DBHandle root = cmd_attr_root();
  const DBHandle attrs = root != DB_HANDLE_ERROR ? db_subkey_by_name(root, _uicmd_command_name(command)) : DB_HANDLE_ERROR;
  if (!make) return attrs != DB_HANDLE_ERROR ? db_subkey_by_name(attrs, kCmdDefaultAttrs) : DB_HANDLE_ERROR;
  const DBHandle made = _uicmd_command_attributes(_uicmd_command_name(command));
  if (made == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s - error finding attributes of command <%s>", "modify_default_attr",
                  _uicmd_command_name(command));
    return DB_HANDLE_ERROR;
  }
  DBHandle key = db_subkey_by_name(made, kCmdDefaultAttrs);
  if (key == DB_HANDLE_ERROR) key = db_add_subkey(made, kCmdDefaultAttrs, DB_STORAGE_PLAIN);
  if (key == DB_HANDLE_ERROR) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: error creating node %s for command <%s>", "modify_default_attr",
                  kCmdDefaultAttrs, _uicmd_command_name(command));
  }
  return key;
}

const char* cmd_attr_name(int id) {
  const char* name = _ui_krn_attr_name(DB_HANDLE_ERROR, id);
  return name != nullptr ? name : "?";
}

int cmd_default_vinquire(uiCmdCommand* command, va_list list) {
  static const char* const fn = "inquire_default_attr";
  ui_arg_cursor args(list);
  const DBHandle key = cmd_default_key(command, false);
  const char* cname = _uicmd_command_name(command);
  for (int id = args.next_int(); id != 0; id = args.next_int()) {
    int code = 0;
    if (_ui_krn_attr_data_type(id, &code) != 0 || code == 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s - could not get data type of attribute: %s, for command: %s", fn,
                    cmd_attr_name(id), cname);
      return -1;
    }
    const bool array = (code & DB_CODE_ARRAY) != 0;
    int* count = array ? static_cast<int*>(args.next_ptr()) : nullptr;
    void* out = args.next_ptr();
    if (array && count == nullptr) {
      _ui_msg_error(UI_MSG_COMMAND, "%s - NULL count argument found inquiring attribute: %s, for command: %s", fn,
                    cmd_attr_name(id), cname);
      return -1;
    }
    if (out == nullptr) {
      _ui_msg_error(UI_MSG_COMMAND,
                    array ? "%s - NULL array argument found inquiring attribute: %s, for command: %s"
                          : "%s - NULL argument found inquiring attribute: %s, for command: %s",
                    fn, cmd_attr_name(id), cname);
      return -1;
    }
    const int n = key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR ? _ui_attr_inquire(key, id, out)
                                                                                         : -1;
    if (n < 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s - error inquire attribute <%s> for command <%s>", fn, cmd_attr_name(id), cname);
      _ui_msg_error(UI_MSG_COMMAND, "%s - error inquire attribute <%s> for command <%s> in palette <%s>",
                    "_uicmd_attribute_vinquire", cmd_attr_name(id), cname, kCmdDefaultAttrs);
      return -1;
    }
    if (count != nullptr) *count = n;
  }
  return 0;
}

int cmd_default_vmodify(uiCmdCommand* command, va_list list) {
  ui_arg_cursor args(list);
  const char* cname = _uicmd_command_name(command);
  DBHandle key = DB_HANDLE_ERROR;
  for (int id = args.next_int(); id != 0; id = args.next_int()) {
    int code = 0, type = 0;
    if (_ui_krn_attr_data_type(id, &code) != 0 || code == 0 || _ui_krn_attr_type_number(id, &type) != 0) {
      _ui_msg_error(UI_MSG_COMMAND, "%s - error modifying attribute <%s> for command <%s>", "modify_default_attr",
                    cmd_attr_name(id), cname);
      return -1;
    }
    int count = 0;
    const void* value = nullptr;
    intptr_t word = 0;
    if ((code & DB_CODE_ARRAY) != 0) {
      count = args.next_int();
      value = args.next_ptr();
    } else if (type == DB_TYPE_FLOAT) {
      value = args.next_ptr();
    } else if (type == DB_TYPE_ASCII || type == DB_TYPE_WCHAR) {
      value = args.next_ptr();
    } else if (type == DB_TYPE_VOID) {
      // A Void word is stored from its address.
      word = reinterpret_cast<intptr_t>(args.next_ptr());
      value = &word;
    } else {
      value = reinterpret_cast<const void*>(static_cast<intptr_t>(args.next_int()));
    }
    if (key == DB_HANDLE_ERROR) key = cmd_default_key(command, true);
    const bool stored = key != DB_HANDLE_ERROR &&
                        (db_value_by_name(key, id) != DB_HANDLE_ERROR ||
                         db_add_value(key, id, type, nullptr, 0) != DB_HANDLE_ERROR) &&
                        _ui_attr_modify(key, id, value, count) == 0;
    if (!stored) {
      _ui_msg_error(UI_MSG_COMMAND, "%s - error modifying attribute <%s> for command <%s>", "modify_default_attr",
                    cmd_attr_name(id), cname);
      _ui_msg_error(UI_MSG_COMMAND, "%s - error modifying attribute <%s> for command <%s>", "_uicmd_attribute_vmodify",
                    cmd_attr_name(id), cname);
      return -1;
    }
  }
  return 0;
}

}  // namespace

int uicmd_default_attr_stored(uiCmdCommand* command, const char* name, int attribute) {
  command = cmd_default_target(command, name, "uicmd_default_attr_stored");
  if (command == nullptr) return 0;
  const DBHandle key = cmd_default_key(command, false);
  return key != DB_HANDLE_ERROR && db_value_by_name(key, attribute) != DB_HANDLE_ERROR ? 1 : 0;
}

int uicmd_default_inquire(uiCmdCommand* command, const char* name, ...) {
  command = cmd_default_target(command, name, "uicmd_default_inquire");
  if (command == nullptr) return -1;
  va_list list;
  va_start(list, name);
  const int result = cmd_default_vinquire(command, list);
  va_end(list);
  return result;
}

int uicmd_default_modify(uiCmdCommand* command, const char* name, ...) {
  command = cmd_default_target(command, name, "uicmd_default_modify");
  if (command == nullptr) return -1;
  va_list list;
  va_start(list, name);
  const int result = cmd_default_vmodify(command, list);
  va_end(list);
  return result;
}

// ---- Attributes of a command in a palette ------------------------------------------------

namespace {

// A registration of the command whose component gives it the attribute.
struct cmd_fetch {
  int attribute;
  int failed;
};
int cmd_fetch_from_component(uiCmdCommand* command, int, uiCmdComponent* registration, void* data) {
  auto* fetch = static_cast<cmd_fetch*>(data);
  if (command_get_component_Attr(command, registration->component, fetch->attribute) != 0) fetch->failed = 1;
  return 1;
}

}  // namespace

int _uicmd_command_vinquire(uiCmdCommand* command, int palette, va_list list) {
  static const char* const fn = "uicmd_cmd_inquire";
  ui_arg_cursor args(list);
  const char* cname = _uicmd_command_name(command);
  const uiCmdPalette* p = uicmd_lookup_palatte(palette);
  const char* pname = p != nullptr && p->name != nullptr ? p->name : "";
  for (int id = args.next_int(); id != 0; id = args.next_int()) {
    int code = 0;
    const bool array = _ui_krn_attr_data_type(id, &code) == 0 && (code & DB_CODE_ARRAY) != 0;
    int* count = array ? static_cast<int*>(args.next_ptr()) : nullptr;
    void* out = args.next_ptr();
    bool ok = false;
    if (p == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "%s - Invalid NULL palette ID", fn);
    } else {
      const DBHandle root = cmd_attr_root();
      const DBHandle attrs = root != DB_HANDLE_ERROR ? db_subkey_by_name(root, cname) : DB_HANDLE_ERROR;
      const DBHandle key = attrs != DB_HANDLE_ERROR ? db_subkey_by_name(attrs, pname) : DB_HANDLE_ERROR;
      if (key == DB_HANDLE_ERROR) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s - error finding attributes of command <%s> for palette <%s>", fn, cname,
                      pname);
      } else {
        ok = true;
        if (db_value_by_name(key, id) == DB_HANDLE_ERROR) {
          // Not stored yet: a component of the command in the palette's context has it.
          cmd_fetch fetch{id, 0};
          _uicmd_command_for_each_registration(command, palette, cmd_fetch_from_component, &fetch);
          if (fetch.failed != 0 || db_value_by_name(key, id) == DB_HANDLE_ERROR) {
            _ui_msg_error(UI_MSG_INTERNAL, "%s - error getting value of attribute <%s> on component in palette <%s>",
                          fn, cmd_attr_name(id), pname);
            ok = false;
          }
        }
        if (ok) {
          const int n = out != nullptr ? _ui_attr_inquire(key, id, out) : _ui_attr_count(key, id);
          if (n < 0) {
            _ui_msg_error(UI_MSG_INTERNAL, "%s - error modifying attribute <%s> for command <%s> in palette <%s>", fn,
                          cmd_attr_name(id), cname, pname);
            ok = false;
          } else if (count != nullptr) {
            *count = n;
          }
        }
      }
    }
    if (!ok) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s - error inquiring attribute <%s> for command <%s> in palette <%s>", fn,
                    cmd_attr_name(id), cname, pname);
      return -1;
    }
  }
  return 0;
}

int uicmd_cmd_inquire(uiCmdCommand* command, int palette, ...) {
  va_list list;
  va_start(list, palette);
  const int result = _uicmd_command_vinquire(command, palette, list);
  va_end(list);
  return result;
}

int _uicmd_palette_enum(uiCmdPaletteFn fn, void* data) {
  const uiCmdTables& t = _uicmd_tables();
  for (int i = 0; i < t.count; ++i) {
    const uiCmdPalette* p = t.slots != nullptr ? t.slots[i].palette : nullptr;
    if (p == nullptr) continue;
    const int answer = fn(p->handle, data);
    if (answer == -1) {
      _ui_msg_error(UI_MSG_INTERNAL, "%s: error calling enumeration function", "_uicmd_palette_enum");
      return -1;
    }
    if (answer == 0) return 0;
  }
  return 0;
}

int _uicmd_palette_enum_commands(int palette, uiCmdListFn fn, void* data) {
  static const char* const fn_name = "_uicmd_palette_enum_commands";
  const uiCmdPalette* p = uicmd_lookup_palatte(palette);
  if (p == nullptr) {
    _ui_msg_error(UI_MSG_COMMAND, "%s: palette is NULL", fn_name);
    return -1;
  }
  if (p->commands == nullptr || p->commands->next == p->commands) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: no commands found in palette \"%s\"", fn_name, p->name != nullptr ? p->name : "");
    return 0;
  }
  return _uicmd_list_enum(p->commands, fn, data);
}

int _uicmd_contexts_enum(uiCmdContextFn fn, uiCmdPaletteFn palette_fn, void* data) {
  for (uiCmdContext* c = _uicmd_tables().contexts; c != nullptr; c = c->next) {
    if (fn(c, palette_fn, data) == 0) break;
  }
  return 0;
}

uiCmdContext* _uicmd_context_find(const char* name) {
  if (name == nullptr) return nullptr;
  for (uiCmdContext* c = _uicmd_tables().contexts; c != nullptr; c = c->next) {
    if (c->name != nullptr && std::strcmp(c->name, name) == 0) return c;
  }
  return nullptr;
}

const char* _uicmd_context_name(const uiCmdContext* context) { return context != nullptr ? context->name : nullptr; }
DBHandle _uicmd_context_device(const uiCmdContext* context) {
  return context != nullptr ? context->device : DB_HANDLE_ERROR;
}

void _uicmd_list_free(uiCmdListItem** head) {
  if (*head == nullptr) return;
  uiCmdListItem* h = *head;
  for (uiCmdListItem* i = h->next; i != h;) {
    uiCmdListItem* next = i->next;
    freemem(i);
    i = next;
  }
  freemem(h);
  *head = nullptr;
}

// ---- Values ---------------------------------------------------------------------------

int _uicmd_command_value(uiCmdCommand* command, int palette, uiCmdValue* out) {
  static const char* const fn = "_uicmd_command_value";
  _uicmd_value_init(out, UI_CMD_VAL_NONE);
  if (command == nullptr) return -1;
  if (command->value_fn != nullptr && command->value_tk_id == -1) {
    _ui_msg_info(UI_MSG_COMMAND, "%s: Invoking value function (%s) for command '%s'", fn,
                 command->value_name != nullptr ? command->value_name : "", _uicmd_command_name(command));
    return command->value_fn(command, out) == -1 ? -1 : 0;
  }
  if (command->value_fn != nullptr) {
    // The application's own function, reached through its toolkit call.
    using tk_value_fn = int (*)(void* handle, int id, uiCmdCommand* command, uiCmdValue* out);
    // Kept once found: the application may bind it after the first look.
    static tk_value_fn tk = nullptr;
    if (tk == nullptr && zel_is_bound("call_tk_value_command_func") != 0) {
      tk = reinterpret_cast<tk_value_fn>(zel_call("call_tk_value_command_func"));
    }
    if (tk == nullptr) {
      _ui_msg_info(UI_MSG_INTERNAL, "%s: call_tk_value_func was not bound", fn);
      return 0;
    }
    _ui_msg_info(UI_MSG_COMMAND, "%s: Invoking tk value function ID=%d for command '%s'", fn, command->value_tk_id,
                 _uicmd_command_name(command));
    return tk(command->app_handle, command->value_tk_id, command, out) == -1 ? -1 : 0;
  }
  const uiCmdValue* found = &command->default_value;
  if (command->palette_values != nullptr) {
    void* array = command->palette_values;
    const int n = xar_count(&array);
    const uiCmdValue* stored = nullptr;
    for (int i = 0; i < n && stored == nullptr; ++i) {
      if (command->palette_values[i].palette == palette) stored = &command->palette_values[i].value;
    }
    if (stored != nullptr) {
      found = stored;
    } else if (command->default_value.type == _uicmd_value_type_of(command->type)) {
      auto* slot = static_cast<uiCmdPaletteValue*>(xar_extend(&array, 1));
      if (slot != nullptr) {
        command->palette_values = static_cast<uiCmdPaletteValue*>(array);
        slot->palette = palette;
        _uicmd_value_init(&slot->value, UI_CMD_VAL_NONE);
        _uicmd_value_copy(&slot->value, &command->default_value);
        found = &slot->value;
      }
    }
  }
  // The caller owns what it receives: a record sharing the stored texts would
  // free them with its own.
  _uicmd_value_copy(out, found);
  return 0;
}

// ---- Components' commands -------------------------------------------------------------

namespace {

// The command id and name attribute of each action row.
constexpr int kCmdRows[7][2] = {
    {UI_activate_command_id_Attr, UI_activate_command_Attr},
    {UI_select_command_id_Attr, UI_select_command_Attr},
    {UI_update_command_id_Attr, UI_update_command_Attr},
    {UI_ext_activate_command_id_Attr, UI_ext_activate_command_Attr},
    {UI_arm_command_id_Attr, UI_arm_command_Attr},
    {UI_disarm_command_id_Attr, UI_disarm_command_Attr},
    {UI_no_op_command_id_Attr, UI_no_op_command_Attr}};
// The action of each row.
constexpr int kCmdActions[7] = {UI_Activate_Action,      UI_Select_Action, UI_Update_Action,
                                UI_LButtonDblClk_Action, UI_Arm_Action,    UI_Disarm_Action,
                                UI_None_Action};
constexpr int kCmdActivate = UI_Activate_Action;

bool cmd_has(DBHandle key, int id) { return key != DB_HANDLE_ERROR && db_value_by_name(key, id) != DB_HANDLE_ERROR; }

const char* cmd_text(DBHandle key, int id) {
  if (!cmd_has(key, id)) return nullptr;
  const auto* text = static_cast<const char*>(_ui_attr_retrieve_ptr(key, id));
  return text != nullptr && text[0] != 0 ? text : nullptr;
}

// A key right under the instance or the resource root.
bool cmd_is_top(DBHandle key) {
  const DBHandle parent = db_parent_key(key);
  return parent == DB_HANDLE_ERROR || parent == DB_ROOT_KEY || _ui_mgr_is_root(parent) != 0;
}

const char* cmd_attr_name(DBHandle key, int id) {
  const char* name = _ui_krn_attr_name(key, id);
  return name != nullptr ? name : "";
}

}  // namespace

int _ui_mgr_resolve_commands(DBHandle component) {
  if (_ui_krn_get_class_id(component) == UI_Dialog_Class) {
    const char* name = cmd_text(component, UI_palette_Attr);
    if (name == nullptr) return 0;
    const int palette = _uicmd_palette_find(name);
    if (palette == 0) {
      _ui_msg_error(UI_MSG_APPLICATION, "Failed to find palette '%s' on component: %s, attribute: %s", name,
                    _ui_msg_component_path(component), cmd_attr_name(component, UI_palette_Attr));
      return -1;
    }
    if (cmd_has(component, UI_palette_id_Attr)) {
      _ui_attr_modify_value(component, UI_palette_id_Attr,
                            reinterpret_cast<void*>(static_cast<intptr_t>(palette)));
    }
    return 0;
  }
  int result = 0;
  for (const auto& row : kCmdRows) {
    const char* name = cmd_text(component, row[1]);
    if (name == nullptr) continue;
    uiCmdCommand* command = _uicmd_command_find(name);
    const bool existed = command != nullptr;
    if (command == nullptr) command = _uicmd_command_alloc_holder(name);
    if (command == nullptr) {
      _ui_msg_error(UI_MSG_APPLICATION, "Failed to find command '%s' on component: %s, attribute: %s", name,
                    _ui_msg_component_path(component), cmd_attr_name(component, row[1]));
      result = -1;
    }
    // After the first failure the others are only looked up, so that each
    // missing one is reported.
    if (result != 0) continue;
    if (cmd_has(component, row[0])) _ui_attr_modify_value(component, row[0], static_cast<void*>(command));
    if (cmd_has(component, UI_modal_overide_Attr)) {
      _ui_attr_modify_int(component, UI_modal_overide_Attr,
                          reinterpret_cast<const void*>(intptr_t{3}));
    }
    if (existed && command->priority == UI_CMD_NO_PRIORITY) {
      DBHandle top = component;
      while (top != DB_HANDLE_ERROR && !cmd_is_top(top)) top = db_parent_key(top);
      const bool palette = cmd_has(top, UI_palette_id_Attr) &&
                           _ui_attr_retrieve_ptr(top, UI_palette_id_Attr) != nullptr;
      command->priority = palette ? 0 : 3;
    }
  }
  return result;
}

namespace {

// The row of an action, scanning from the last row up; -1 when none.
int cmd_row_of_action(int action) {
  for (int row = 6; row >= 0; --row) {
    if (kCmdActions[row] == action) return row;
  }
  return -1;
}

uiCmdCommand* cmd_bound(DBHandle component, int id) {
  return cmd_has(component, id) ? static_cast<uiCmdCommand*>(_ui_attr_retrieve_ptr(component, id)) : nullptr;
}

}  // namespace

uiCmdCommand* _ui_krn_command_of_action(DBHandle component, int action) {
  const int row = cmd_row_of_action(action);
  return row >= 0 ? cmd_bound(component, kCmdRows[row][0]) : nullptr;
}

int _ui_krn_has_command(DBHandle component) {
  for (const auto& row : kCmdRows) {
    if (cmd_bound(component, row[0]) != nullptr) return 1;
  }
  return 0;
}

int _ui_krn_action_has_command(DBHandle component, int action) {
  const int row = cmd_row_of_action(action);
  return row >= 0 && cmd_has(component, kCmdRows[row][0]) && _ui_krn_has_command(component) != 0 ? 1 : 0;
}

int _ui_krn_action_of_command(DBHandle component, const uiCmdCommand* command) {
  for (int row = 0; row < 7; ++row) {
    if (command != nullptr && cmd_bound(component, kCmdRows[row][0]) == command) return kCmdActions[row];
  }
  return 0;
}

int _ui_krn_action_of_command_attr(int attribute) {
  for (int row = 0; row < 7; ++row) {
    if (kCmdRows[row][0] == attribute) return kCmdActions[row];
  }
  return 0;
}

int _ui_krn_for_each_command(DBHandle component, ui_command_visit visit, void* data) {
  int result = 0;
  for (int row = 0; row < 7; ++row) {
    uiCmdCommand* command = cmd_bound(component, kCmdRows[row][0]);
    if (command != nullptr) result = visit(component, command, kCmdActions[row], data);
  }
  if (cmd_has(component, UI_item_activate_command_id_Attr)) {
    uiCmdCommand** items = nullptr;
    const int count = _ui_attr_retrieve(component, UI_item_activate_command_id_Attr, &items);
    for (int i = 0; i < count; ++i) {
      if (items[i] != nullptr) result = visit(component, items[i], kCmdActivate, data);
    }
  }
  return result;
}
