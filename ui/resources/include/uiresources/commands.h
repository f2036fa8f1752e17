// The command manager's records: commands (found by name, never freed),
// palettes (addressed by handles that carry a generation), contexts,
// command values and the per-command attribute keys. The application's
// registration layer creates palettes, contexts and functions by writing
// these records; here commands come into being as placeholders for names
// that components use before the application defines them. Messages name
// the function (COMMAND audience for bookkeeping). Main thread only.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "uikernel/cmd_value.h"
#include "uikernel/db.h"

/// One item of a circular list; the head node carries no item.
struct uiCmdListItem {
  void* item;
  uiCmdListItem* next;
  uiCmdListItem* prev;
};

struct uiCmdPalette;
using uiCmdActionFn = int (*)(uiCmdCommand* command, uiCmdValue* value, void* completion);
using uiCmdValueFn = int (*)(uiCmdCommand* command, uiCmdValue* out);
/// Puts a group's sub-commands into the order they run in; 0 or -1.
using uiCmdOrderFn = int (*)(uiCmdCommand** commands, int count);

/// Told, with the component's device and name, when a group's chosen
/// sub-command gave the component the group's shared attributes.
using uiCmdSharedNotifyFn = void (*)(uiCmdCommand* group, uiCmdCommand* sub, const char* device,
                                     const char* component, void* data);

/// Per-palette value of a command.
struct uiCmdPaletteValue {
  int palette;
  uiCmdValue value;
};

/// Command flags.
constexpr int UI_CMD_PLACEHOLDER = 2;
constexpr int UI_CMD_GROUP_FIRST = 4;
constexpr int UI_CMD_GROUP_SHARED = 8;
constexpr int UI_CMD_UPDATE_ALWAYS = 16;
/// Priority of a command whose priority was never set.
constexpr int UI_CMD_NO_PRIORITY = 999;

struct uiCmdCommand {
  char* name;
  uiCmdCommand* prev;
  uiCmdCommand* next;
  uiCmdCommand* hash_next;
  uiCmdListItem* components;
  int component_count;
  void* attr_records;
  int attr_record_count;
  int flags;
  uiCmdActionFn action;
  int action_tk_id;
  const char* action_name;
  uiCmdListItem* brackets;
  uiCmdListItem* pre;
  uiCmdListItem* post;
  uiCmdListItem* access;
  uiCmdValueFn value_fn;
  int value_tk_id;
  const char* value_name;
  int type;
  DBHandle attr_key;
  int priority;
  void* app_handle;
  uiCmdPaletteValue* palette_values;  // extensible array
  uiCmdValue default_value;
  uiCmdListItem* sub_commands;
  int is_group;
  int status;
  uiCmdOrderFn order;  // a group's, or null for list order
  const char* order_name;
  // A group with UI_CMD_GROUP_SHARED: the sub-command its access test
  // chose, the attribute ids the sub-commands share with it (an array of
  // the memory manager) and who is told when a component takes them.
  uiCmdCommand* chosen;
  int* shared_attrs;
  int shared_attr_count;
  uiCmdSharedNotifyFn shared_notify;
  void* shared_notify_data;
};

/// Access states, least available first.
enum : int {
  ACCESS_REMOVE = -1,
  ACCESS_INVISIBLE = 0,
  ACCESS_UNAVAILABLE = 1,
  ACCESS_DISALLOW = 2,
  ACCESS_AVAILABLE = 3,
};

/// Access record flags.
constexpr int UI_CMD_ACCESS_STALE = 2;
constexpr int UI_CMD_ACCESS_CACHEABLE = 4;
using uiCmdAccessFn = int (*)(int mode);
/// One access function of a command, an attribute or a palette: a direct
/// function, or the application's toolkit function (handle, id).
struct uiCmdAccess {
  int flags;
  int state;  // cached
  uiCmdAccessFn function;
  void* app_handle;
  int tk_id;
  const char* name;
};

/// One entry of a function list; the function's form depends on the list:
///   command bracket    int (uiCmdCommand*, uiCmdValue*, int phase, void* data)
///   command pre, post  int (uiCmdCommand*)   (or the toolkit's handle and id)
///   palette bracket    int (int palette, int phase, void* data)
///   palette pre, post  int (int palette)
///   attribute pre, post int (uiCmdCommand*)
struct uiCmdFunction {
  const char* name;
  void (*function)();
  void* app_handle;
  int tk_id;
  void* data;
};

/// The functions of one command attribute that has its own access; the
/// command's attr_records is an array of these.
struct uiCmdAttrRecord {
  uiCmdListItem* pre;
  uiCmdListItem* post;
  uiCmdListItem* access;
};

/// Indexes of a palette's function lists.
enum : int {
  UI_CMD_PAL_BRACKETS = 0,
  UI_CMD_PAL_PRE = 1,
  UI_CMD_PAL_POST = 2,
  UI_CMD_PAL_ACCESS_PRE = 3,
  UI_CMD_PAL_ACCESS_POST = 4,
  UI_CMD_PAL_ACCESS_BRACKETS = 5,
};

/// A context: its palettes (uiCmdPalette*) and super contexts
/// (uiCmdContext*), and the device the application recorded with it.
struct uiCmdContext {
  char* name;
  uiCmdListItem* palettes;
  uiCmdListItem* supers;
  uiCmdContext* next;
  DBHandle device = DB_HANDLE_ERROR;
};

/// Palette flags.
constexpr int UI_CMD_PALETTE_MARK_ON_ACTIVATE = 4;
constexpr int UI_CMD_PALETTE_GUI_UPDATE = 8;
constexpr int UI_CMD_PALETTE_DISALLOW = 16;

struct uiCmdPalette {
  char* name;
  uiCmdListItem* commands;
  int command_count;
  DBHandle device;
  uiCmdContext* context;
  int flags;
  uiCmdListItem* lists[6];  // brackets, pre, post, access pre, access post, access brackets
  uiCmdListItem* access;
  int active;
  int needs_update;
  int handle;
  uiCmdPalette* hash_next;
};

/// Palette handles: bits 0 to 22 index the table, 23 to 30 the generation.
constexpr int UI_CMD_HANDLE_INDEX_BITS = 23;
inline int uicmd_palette_handle(int index, int generation) {
  return ((generation & 0xFF) << UI_CMD_HANDLE_INDEX_BITS) | (index & ((1 << UI_CMD_HANDLE_INDEX_BITS) - 1));
}

/// The tables the registration layer fills.
struct uiCmdPaletteSlot {
  uiCmdPalette* palette;
  int generation;
};
struct uiCmdTables {
  uiCmdPaletteSlot* slots;  // palette table, count entries
  int count;
  uiCmdPalette* palette_hash[8];
  uiCmdContext* contexts;
};
uiCmdTables& _uicmd_tables();
/// h = h * 33 XOR byte (signed bytes), modulo buckets.
int _uicmd_name_bucket(const char* name, int buckets);

// ---- Commands -------------------------------------------------------------------------

uiCmdCommand* uicmd_cmd_find(const char* name);
uiCmdCommand* _uicmd_command_find(const char* name);
uiCmdCommand* allocate_command(const char* name);
/// The newest command; next leads through all of them.
uiCmdCommand* _uicmd_command_list();
/// A new placeholder; null for a bad or used name.
uiCmdCommand* _uicmd_command_alloc_holder(const char* name);
/// The command's key under "CMD_ATTR_DB", made when missing.
DBHandle _uicmd_command_attributes(const char* name);
const char* _uicmd_command_name(const uiCmdCommand* command);
int uicmd_cmd_set_priority(uiCmdCommand* command, int priority);
int uicmd_cmd_get_priority(const uiCmdCommand* command);
int uicmd_cmd_set_status(uiCmdCommand* command, int status);
int _uicmd_command_type(const uiCmdCommand* command);
int _uicmd_command_is_group(const uiCmdCommand* command);

// ---- Palettes -------------------------------------------------------------------------

/// The palette, or null for a handle whose slot or generation does not match.
uiCmdPalette* uicmd_lookup_palatte(int handle);
int _uicmd_palette_find(const char* name);
int _uicmd_default_palette();
const char* _uicmd_palette_name(int handle);
DBHandle _uicmd_palette_get_device(int handle);
uiCmdContext* _uicmd_palette_get_context(int handle);
int _uicmd_palette_valid(int handle);
int _uicmd_palette_active(int handle);
int _uicmd_palette_register_device(int handle, DBHandle device);
int _uicmd_palette_unregister_device(int handle);
int _uicmd_palette_set_active(int handle, int flag);
int _uicmd_get_current_palette();
void _uicmd_set_current_palette(int handle);
int _uicmd_palette_add_command(int handle, uiCmdCommand* command);
int _uicmd_palette_find_command(int handle, const uiCmdCommand* command);
int _uicmd_command_add_palette(uiCmdCommand* command, int handle);

// ---- Lists ----------------------------------------------------------------------------

/// Appends item (making the head); 0 or -1.
int _uicmd_list_add(uiCmdListItem** head, void* item);
using uiCmdListFn = int (*)(void* item, void* data);
/// Calls fn per item until it answers 0 (then 0) or -1 (reported, -1); a
/// complete walk answers 0 after a last 1, else the last answer.
int _uicmd_list_enum(uiCmdListItem* head, uiCmdListFn fn, void* data);
void _uicmd_list_free(uiCmdListItem** head);

// ---- Default attributes ----------------------------------------------------------------
// A command's default attributes live in the subkey "DEFAULT_CMD_ATTR" of its
// attribute key. With a null command the name is looked up; a name no
// command has is reported.

/// 1 when the defaults hold the attribute, else 0.
int uicmd_default_attr_stored(uiCmdCommand* command, const char* name, int attribute);
/// Reads (id, address) pairs, an array as (id, count address, array
/// address), ended by id 0, into new copies; 0, or -1 at the first
/// attribute the defaults lack.
int uicmd_default_inquire(uiCmdCommand* command, const char* name, ...);
/// Sets (id, value) pairs, an array as (id, count, elements), ended by id 0,
/// adding attributes the defaults lack; 0 or -1.
int uicmd_default_modify(uiCmdCommand* command, const char* name, ...);
/// Reads (id, address) pairs, an array as (id, count address, array
/// address), ended by id 0, of the command's attributes in the palette
/// into new copies; an attribute the palette does not hold yet is taken
/// from a component of the command in the palette's context first. A null
/// array address asks only the count. 0, or -1 at the first failure.
int uicmd_cmd_inquire(uiCmdCommand* command, int palette, ...);
int _uicmd_command_vinquire(uiCmdCommand* command, int palette, va_list list);

// ---- Enumeration ----------------------------------------------------------------------

/// A palette visit: 1 to go on, 0 to stop, -1 to fail.
using uiCmdPaletteFn = int (*)(int palette, void* data);
/// A context visit, handed the palette visit and data of the walk: non-zero
/// to go on.
using uiCmdContextFn = int (*)(uiCmdContext* context, uiCmdPaletteFn palette_fn, void* data);
/// Every palette of the table in slot order; 0, or -1 when a visit failed.
int _uicmd_palette_enum(uiCmdPaletteFn fn, void* data);
/// The palette's commands (uiCmdCommand* items) as _uicmd_list_enum walks
/// them; -1 for an invalid palette, 0 for one without commands.
int _uicmd_palette_enum_commands(int palette, uiCmdListFn fn, void* data);
/// Every context while fn answers non-zero; 0.
int _uicmd_contexts_enum(uiCmdContextFn fn, uiCmdPaletteFn palette_fn, void* data);
/// The context of that name, or null.
uiCmdContext* _uicmd_context_find(const char* name);
/// The context's name, or null.
const char* _uicmd_context_name(const uiCmdContext* context);
/// The device the application recorded with the context, or DB_HANDLE_ERROR.
DBHandle _uicmd_context_device(const uiCmdContext* context);

// ---- Values ---------------------------------------------------------------------------

/// The command's value for palette: its value function's, else the
/// palette's stored value, else the default (stored for the palette when the
/// command keeps per-palette values). out receives an independent copy that
/// the caller frees with _uicmd_value_free. 0, or -1 when no value could be
/// had.
int _uicmd_command_value(uiCmdCommand* command, int palette, uiCmdValue* out);

/// Binds the command names of a component's action rows to their commands
/// (placeholders for names not defined yet), or a Dialog's Palette name to
/// its palette handle; every missing one is reported. 0 or -1.
int _ui_mgr_resolve_commands(DBHandle component);

/// The command bound to action through its command id attribute, or null.
uiCmdCommand* _ui_krn_command_of_action(DBHandle component, int action);
/// 1 when any command id attribute of the component holds a command.
int _ui_krn_has_command(DBHandle component);
/// 1 when the component holds the action's command id attribute and has a
/// command bound at all.
int _ui_krn_action_has_command(DBHandle component, int action);
/// The action whose command id attribute holds command, else 0.
int _ui_krn_action_of_command(DBHandle component, const uiCmdCommand* command);
int _ui_krn_action_of_command_attr(int attribute);
using ui_command_visit = int (*)(DBHandle component, uiCmdCommand* command, int action, void* data);
/// visit for every bound command in row order, then for each item command
/// (action Activate); the last answer, 0 when none ran.
int _ui_krn_for_each_command(DBHandle component, ui_command_visit visit, void* data);
