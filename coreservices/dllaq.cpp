// Dynamic libraries through platform/ and the main thread's action queue.
#include "coreservices/dllaq.h"

#include <cstdio>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices_internal.h"
#include "coreservices/notify.h"
#include "plat/env.h"
#include "plat/error.h"
#include "plat/module.h"
#include "plat/process.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/xar.h"

// ---- Dynamic libraries ------------------------------------------------------

namespace {

// With no buffer the call gives the size the value would need, terminator included, so a variable
// set to an empty value still counts as set.
bool env_set(const char* name) { return GetEnvironmentVariableA(name, nullptr, 0) != 0; }

bool symbol_messages_on() {
  static const bool on = env_set("D_KTOR_DLLSYM_MSGS");
  return on;
}

int get_func_ptr(HMODULE module, const WCHAR* module_name, const char* name, FARPROC* function, bool report) {
  FARPROC found = (module != nullptr && name != nullptr) ? GetProcAddress(module, name) : nullptr;
  if (function != nullptr) *function = found;
  if (found != nullptr) return 1;
  if (report)
    dbg_order_debug_msg("dll_get_func_ptr_msgq", "OS error %d while getting ptr to '%s' in '%ws'",
                        static_cast<int>(GetLastError()), name != nullptr ? name : "", module_name);
  return 0;
}

}  // namespace

int dll_load(const char* path, HMODULE* module) {
  HMODULE loaded = path != nullptr ? LoadLibraryA(path) : nullptr;
  if (module != nullptr) *module = loaded;
  if (loaded != nullptr) return 1;
  // The error is taken before env_set runs, since looking up a variable can itself replace the
  // thread's last error.
  const int error = static_cast<int>(GetLastError());
  if (env_set("ZEL_TK_DBG_DLL_LOAD"))
    stdio_redirect_printf("%s: OS error %d while loading '%s'\n\n", "Zelvo", error, path != nullptr ? path : "");
  else
    dbg_order_debug_msg("dll_load", "OS error %d while loading '%s'", error, path != nullptr ? path : "");
  return 0;
}

int dll_unload(HMODULE module, const WCHAR* name) {
  if (FreeLibrary(module)) return 1;
  dbg_order_debug_msg("dll_unload", "OS error %d while unloading '%ws'", static_cast<int>(GetLastError()), name);
  return 0;
}

int dll_get_func_ptr(HMODULE module, const WCHAR* module_name, const char* name, FARPROC* function) {
  return get_func_ptr(module, module_name, name, function, true);
}

int dll_get_func_ptr_msgq(HMODULE module, const WCHAR* module_name, const char* name, FARPROC* function) {
  return get_func_ptr(module, module_name, name, function, symbol_messages_on());
}

// Searches the process's modules for the one that holds the address. A module whose file name
// cannot be had does not end the search, and a null path or a size of 0 gives 0.
int dll_module_path_of_address(const void* address, WCHAR* path, int size) {
  constexpr DWORD kMaxModules = 1024;
  HMODULE* modules = static_cast<HMODULE*>(getmem(kMaxModules * sizeof(HMODULE)));
  if (modules == nullptr) return 0;
  DWORD needed = 0;
  int found = 0;
  if (EnumProcessModules(GetCurrentProcess(), modules, kMaxModules * sizeof(HMODULE), &needed)) {
    // needed covers the modules that did not fit the array as well. With 1100 loaded, n is held to
    // 1024, the entries actually filled.
    const DWORD n = needed / sizeof(HMODULE) < kMaxModules ? needed / sizeof(HMODULE) : kMaxModules;
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (DWORD i = 0; i < n && !found; ++i) {
      MODULEINFO info;
      if (!GetModuleInformation(GetCurrentProcess(), modules[i], &info, sizeof info)) continue;
      const auto base = reinterpret_cast<uintptr_t>(info.lpBaseOfDll);
      if (at < base || at > base + info.SizeOfImage) continue;
      found = size > 0 && path != nullptr && GetModuleFileNameW(modules[i], path, static_cast<DWORD>(size)) != 0;
    }
  }
  freemem(modules);
  return found;
}

// ---- Action queue -----------------------------------------------------------

namespace {

// An entry's index in g_action_types is the type number callers pass, so entries must keep their
// places while queued actions refer to them. The name is a copy owned here.
struct ActionType {
  aq_execute_fn execute;
  aq_free_fn free;
  char* name;
};

constexpr int kStartCapacity = 256;
constexpr int kGrowth = 16;
constexpr int kListenEvent = 1;

ActionType* g_action_types = nullptr;  // extensible array
int g_app_key = -1;

// Entry i of the queue lies at (head + i) % capacity: with capacity 256, head 255 and count 2 the
// actions sit at 255 and 0. Until ensure_ring has run, the ring is null and capacity is 0, so at()
// must not be reached before that.
struct Queue {
  aq_action* ring = nullptr;  // extensible array used as a ring
  int capacity = 0;
  int head = 0;
  int count = 0;
} g_queue;

// Listeners are kept in the notification registry under its callback
// type and called back through their own; the generic function type lets
// the pointer pass between the two unchanged.
using generic_fn = void (*)();
zel_notify_fn as_notify(aq_listener_fn f) { return reinterpret_cast<zel_notify_fn>(reinterpret_cast<generic_fn>(f)); }
aq_listener_fn as_listener(zel_notify_fn f) { return reinterpret_cast<aq_listener_fn>(reinterpret_cast<generic_fn>(f)); }

int app_key() {
  if (g_app_key < 0) g_app_key = zel_notification_add_application("action_queue");
  return g_app_key;
}

int type_count() { return g_action_types != nullptr ? xar_count(&g_action_types) : 0; }

// Before a type is registered the count is 0 and each number is refused. Actions pass this check
// on their way into the queue, which is what lets aq_execute_next index g_action_types unchecked.
bool valid_type(int type) {
  if (type >= 0 && type < type_count()) return true;
  dbg_err_crash("aq_enqueue_action", "Invalid action type, %d", type);
  return false;
}

bool ensure_ring() {
  if (g_queue.ring != nullptr) return true;
  g_queue.ring = static_cast<aq_action*>(xar_alloc(kStartCapacity, sizeof(aq_action), kGrowth));
  if (g_queue.ring == nullptr) return false;
  g_queue.capacity = kStartCapacity;
  g_queue.head = 0;
  g_queue.count = 0;
  return true;
}

// A full ring gets 16 empty entries at position, which lies before the
// head's stretch of the ring, so the head moves up with them.
bool grow_at(int position, const char* reporter) {
  dbg_err_crash(reporter, "Too many actions (%d) on queue!!", g_queue.count);
  if (xar_insert(&g_queue.ring, position, kGrowth, nullptr) == nullptr) return false;
  g_queue.capacity += kGrowth;
  // With a full ring of 256 and head 10, the gap is 10 to 25 and the head goes to 26; the entries
  // before 10 stay where they are and are still reached by wrapping.
  g_queue.head += kGrowth;
  return true;
}

aq_action& at(int i) { return g_queue.ring[(g_queue.head + i) % g_queue.capacity]; }

// The caller must have made room. An empty queue keeps its head where it is, as the slot there is
// free; otherwise the head steps back, from 0 to the last entry.
void push_front(int type, void* data) {
  if (g_queue.count > 0) g_queue.head = g_queue.head == 0 ? g_queue.capacity - 1 : g_queue.head - 1;
  g_queue.ring[g_queue.head] = {type, data};
  ++g_queue.count;
}

}  // namespace

void aq_forget_all() {
  for (int i = 0; i < type_count(); ++i) freemem(g_action_types[i].name);
  xar_free(&g_action_types);
  xar_free(&g_queue.ring);
  g_queue = Queue{};
}

// Returns the new type's number, or -1 if the array cannot be made or extended. If only the copy
// of the name fails, the type is still registered, with a null name.
int aq_register_action_type(aq_execute_fn execute, aq_free_fn free, const char* name) {
  app_key();
  if (g_action_types == nullptr) {
    g_action_types = static_cast<ActionType*>(xar_alloc(0, sizeof(ActionType), 3));
    if (g_action_types == nullptr) return -1;
  }
  auto* slot = static_cast<ActionType*>(xar_extend(&g_action_types, 1));
  if (slot == nullptr) return -1;
  slot->execute = execute;
  slot->free = free;
  slot->name = nullptr;
  if (name != nullptr) {
    const size_t n = std::strlen(name) + 1;
    slot->name = static_cast<char*>(getmem(n));
    if (slot->name != nullptr) std::memcpy(slot->name, name, n);
  }
  return type_count() - 1;
}

int aq_enqueue_action(int type, void* data) {
  if (!valid_type(type) || !ensure_ring()) return 0;
  if (g_queue.count == g_queue.capacity) {
    const int tail = (g_queue.head + g_queue.count) % g_queue.capacity;
    // Inserting at the tail of a full ring: the tail is the head's own
    // position, so the whole queue moves up by the growth.
    if (!grow_at(tail, "aq_enqueue_action")) return 0;
  }
  // After growth this is the first entry of the gap: old capacity 256 and head 10 give (26 + 256)
  // % 272 = 10.
  at(g_queue.count) = {type, data};
  ++g_queue.count;
  return 1;
}

int aq_insert_action(int type, void* data) {
  if (!valid_type(type) || !ensure_ring()) return 0;
  if (g_queue.count == g_queue.capacity && !grow_at(g_queue.head, "aq_insert_action")) return 0;
  push_front(type, data);
  return 1;
}

int aq_peek_action(int* type, void** data) {
  if (g_queue.count == 0) return 0;
  const aq_action& head = at(0);
  if (type != nullptr) *type = head.type;
  if (data != nullptr) *data = head.data;
  return 1;
}

int aq_next_type() { return g_queue.count == 0 ? -1 : at(0).type; }

int aq_count() { return g_queue.count; }

int aq_capacity() { return g_queue.capacity; }

// Runs one action if no listener objects. A 0 can mean an empty queue, a listener's refusal, a
// type without an execute function, or an execute function that itself gave 0.
int aq_execute_next() {
  if (g_queue.count == 0) return 0;
  if (aq_ask_listeners(kListenEvent) == 0) return 0;
  if (g_queue.count == 0) return 0;  // a listener may have taken them
  // The action is copied and taken off before it runs, so its execute function can queue others
  // without disturbing it, and a nested call goes on to the next one.
  const aq_action action = at(0);
  at(0) = {0, nullptr};
  g_queue.head = (g_queue.head + 1) % g_queue.capacity;
  --g_queue.count;
  const aq_execute_fn execute = g_action_types[action.type].execute;
  return execute != nullptr ? execute(action.type, action.data) : 0;
}

int aq_take_all(aq_action** saved) {
  if (saved == nullptr) return 0;
  *saved = static_cast<aq_action*>(xar_alloc(g_queue.count, sizeof(aq_action), kGrowth));
  // Without the array the actions stay queued rather than being lost.
  if (*saved == nullptr) return 1;
  for (int i = 0; i < g_queue.count; ++i) {
    (*saved)[i] = at(i);
    at(i) = {0, nullptr};
  }
  g_queue.head = 0;
  g_queue.count = 0;
  return 1;
}

// The saved actions go before those queued meanwhile, and the array is freed on success. The ring
// is not grown for them: with too little room 0 is returned and the caller still owns the array.
int aq_restore_queue(aq_action** saved) {
  if (saved == nullptr || *saved == nullptr) return 0;
  const int n = xar_count(saved);
  if (!ensure_ring()) return 0;
  if (g_queue.capacity < n + g_queue.count) {
    dbg_err_crash("aq_restore_queue", "Not enough space to add restore actions!!");
    return 0;
  }
  if (g_queue.count > 0)
    dbg_info_msg("aq_restore_queue", "Warning! queue is not empty, restored actions will be added at the start.");
  // Going backwards keeps the order: for saved A and B, pushing B and then A leaves A at the head.
  // An action whose type is not valid now is dropped.
  for (int i = n - 1; i >= 0; --i) {
    const aq_action& a = (*saved)[i];
    if (valid_type(a.type)) push_front(a.type, a.data);
  }
  xar_free(saved);
  *saved = nullptr;
  return 1;
}

// Shows the actions to function from the head on: 1 stops the walk, 2 removes the action, and
// other answers keep it.
int aq_filter(aq_filter_fn function, void* user_data) {
  if (function == nullptr) return 0;
  int i = 0;
  while (i < g_queue.count) {
    const aq_action action = at(i);
    const int answer = function(action.type, action.data, user_data);
    if (answer == 1) break;
    if (answer != 2) {
      ++i;
      continue;
    }
    if (action.type >= 0 && action.type < type_count() && g_action_types[action.type].free != nullptr)
      g_action_types[action.type].free(action.type, action.data);
    // Closes the gap in order; i stays, as the next action has moved into its place. Removing
    // entry 1 of 4 shifts 2 and 3 down and clears the last.
    for (int j = i; j + 1 < g_queue.count; ++j) at(j) = at(j + 1);
    at(g_queue.count - 1) = {0, nullptr};
    --g_queue.count;
  }
  return 1;
}

int aq_add_listener(aq_listener_fn function, void* user_data) {
  return zel_notification_add(app_key(), kListenEvent, as_notify(function), user_data,
                              nullptr) >= 0;
}

int aq_remove_listener(void* user_data, aq_listener_fn function) {
  return zel_notification_remove(app_key(), kListenEvent, as_notify(function), user_data) == 1;
}

// The last answer given decides, and a 0 ends the round at once, so later listeners are not asked.
// With no listeners the answer is 1 and the action may run.
int aq_ask_listeners(int event) {
  if (g_app_key < 0) return 1;
  Zel_notify_pos position;
  zel_notifications_init_loop(g_app_key, event, &position);
  int answer = 1;
  zel_notify_fn function;
  void* user_data;
  while (zel_notifications_get_next(g_app_key, event, &position, &function, nullptr, &user_data)) {
    answer = as_listener(function)(user_data);
    if (answer == 0) break;
  }
  return answer;
}
