// The persistent and the counted callback registry. Registrations are few:
// both tables are searched linearly and indexed directly.
#include <vector>

#include "xdr_internal.h"
#include "zelmarshal/zel_callback_registry.h"

namespace {

std::vector<callback_registry_entry>& persistent_table() {
  static std::vector<callback_registry_entry> table;
  return table;
}

std::vector<callback_registry_entry>& counted_table() {
  static std::vector<callback_registry_entry> table;
  return table;
}

bool registry_same_registration(const callback_registry_entry& a, const callback_registry_entry& b) {
  if (a.function != b.function || a.argument_routine != b.argument_routine ||
      a.argument_size != b.argument_size || a.result_routine != b.result_routine ||
      a.result_size != b.result_size || a.user_data != b.user_data) {
    return false;
  }
  for (int i = 0; i < 5; ++i) {
    if (a.more_data[i] != b.more_data[i]) return false;
  }
  return true;
}

bool registry_in(const std::vector<callback_registry_entry>& table, int index) {
  return index >= 0 && static_cast<size_t>(index) < table.size();
}

}  // namespace

callback_registry_entry callback_registry_make(void* function, void* user_data) {
  // xdr_void through the generic function type: it takes no arguments.
  const auto nothing = reinterpret_cast<zel_xdr_proc>(reinterpret_cast<void (*)()>(xdr_void));
  callback_registry_entry e{};
  e.function = function;
  e.argument_routine = nothing;
  e.result_routine = nothing;
  e.user_data = user_data;
  return e;
}

int callback_registry_index(const callback_registry_entry* entry) {
  auto& table = persistent_table();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i].use_count == entry->use_count && registry_same_registration(table[i], *entry)) {
      return static_cast<int>(i);
    }
  }
  table.push_back(*entry);
  return static_cast<int>(table.size() - 1);
}

int callback_registry_add_ref(callback_registry_entry* entry) {
  auto& table = counted_table();
  entry->use_count = 1;
  int free_slot = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    if (registry_same_registration(table[i], *entry)) {
      ++table[i].use_count;
      return static_cast<int>(i);
    }
    if (free_slot < 0 && table[i].use_count == 0) free_slot = static_cast<int>(i);
  }
  if (free_slot >= 0) {
    table[static_cast<size_t>(free_slot)] = *entry;
    return free_slot;
  }
  table.push_back(*entry);
  return static_cast<int>(table.size() - 1);
}

void* callback_registry_function(int index) {
  auto& table = counted_table();
  return registry_in(table, index) ? table[static_cast<size_t>(index)].function : nullptr;
}

void callback_registry_release(int index) {
  auto& table = counted_table();
  if (!registry_in(table, index)) return;
  auto& slot = table[static_cast<size_t>(index)];
  if (slot.use_count > 0) --slot.use_count;
}

int callback_registry_use_count(int index) {
  auto& table = counted_table();
  return registry_in(table, index) ? table[static_cast<size_t>(index)].use_count : -1;
}

const callback_registry_entry* callback_registry_persistent(int index) {
  auto& table = persistent_table();
  return registry_in(table, index) ? &table[static_cast<size_t>(index)] : nullptr;
}

void register_call_callback(void* fn, int* index_out, void* data) {
  if (fn == nullptr) {
    *index_out = -1;
    return;
  }
  callback_registry_entry e = callback_registry_make(fn, data);
  *index_out = callback_registry_add_ref(&e);
}

const callback_registry_entry* callback_registry_counted(int index) {
  auto& table = counted_table();
  return registry_in(table, index) ? &table[static_cast<size_t>(index)] : nullptr;
}
