// The named-function registry: one red-black tree of entries, made on the
// first bind and kept for the life of the process.
#include <cstdint>
#include <cstring>

#include "coreservices/containers.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "coreservices/zelfunc.h"
#include "rtlcore/memmgr.h"

namespace {

constexpr int kFirstBlock = 500;

struct Entry {
  char name[ZEL_FUNC_NAME_MAX + 1];
  int32_t bound;
  zel_function function;
};

rbt_tree* g_registry = nullptr;

intptr_t unbound() { return 0; }

int compare_names(const char* a, const char* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  return std::strncmp(a, b, ZEL_FUNC_NAME_MAX);
}

// rbt_find: (name, entry).
int compare_key(const void* key, const void* data) {
  return compare_names(static_cast<const char*>(key),
                       data != nullptr ? static_cast<const Entry*>(data)->name : nullptr);
}

// rbt_insert: (entry, new entry).
int compare_entries(const void* a, const void* b) {
  if (a == b) return 0;
  if (a == nullptr) return -1;
  if (b == nullptr) return 1;
  return compare_names(static_cast<const Entry*>(a)->name, static_cast<const Entry*>(b)->name);
}

Entry* find(const char* name) {
  if (g_registry == nullptr || name == nullptr) return nullptr;
  rbt_node* node = rbt_find(g_registry, name, compare_key);
  return node != nullptr ? static_cast<Entry*>(node->data) : nullptr;
}

}  // namespace

zel_function zel_unbound_function() { return reinterpret_cast<zel_function>(&unbound); }

int zel_bind(const char* name, zel_function function) {
  if (name == nullptr) return 0;
  Entry* entry = find(name);
  if (entry == nullptr) {
    if (g_registry == nullptr) {
      g_registry = rbt_create(kFirstBlock);
      if (g_registry == nullptr) return 0;
    }
    // Entries live as long as the process, like the registry.
    entry = static_cast<Entry*>(getmem_null(sizeof(Entry)));
    if (entry == nullptr) return 0;
    std::strncpy(entry->name, name, ZEL_FUNC_NAME_MAX);
    entry->name[ZEL_FUNC_NAME_MAX] = '\0';
    if (rbt_insert(g_registry, entry, compare_entries) == nullptr) {
      freemem(entry);
      return 0;
    }
  } else if (entry->bound) {
    if (!run_mode_is_none())
      stdio_redirect_printf(
          "W : zel_bind : attempt to bind function \"%s\" , which is already bound\n", name);
    return 0;
  }
  entry->function = function;
  entry->bound = 1;
  return 1;
}

zel_function zel_call(const char* name) {
  Entry* entry = find(name);
  if (entry != nullptr && entry->function != nullptr) return entry->function;
  if (run_mode_is(4321))
    stdio_redirect_printf("W : zel_call : attempt to use  function \"%s\" , which wasn't bound\n",
                          name != nullptr ? name : "");
  return zel_unbound_function();
}

int zel_is_bound(const char* name) {
  Entry* entry = find(name);
  return entry != nullptr ? entry->bound : 0;
}
