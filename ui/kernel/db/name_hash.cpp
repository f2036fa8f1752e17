// The name hash and its process-wide entry pool.
#include "uikernel/name_hash.h"

#include <cstdint>
#include <cstring>

#include "rtlcore/memmgr.h"
#include "uikernel/uimsg.h"

namespace {

constexpr int kFirstBlock = 500;
constexpr int kLaterBlock = 250;
// Below this the running hash can take another byte without overflowing, so
// the remainder is taken only now and then; the result is the same.
constexpr uint64_t kReduceAt = uint64_t{1} << 56;

struct PoolBlock {
  PoolBlock* next;
  ui_name_hash_entry entries[1];  // as many as the block was made for
};

PoolBlock* g_blocks = nullptr;          // never returned
ui_name_hash_entry* g_free = nullptr;   // the pool's free list

bool pool_grow() {
  const int count = g_blocks == nullptr ? kFirstBlock : kLaterBlock;
  const size_t bytes = sizeof(PoolBlock) + static_cast<size_t>(count - 1) * sizeof(ui_name_hash_entry);
  auto* block = static_cast<PoolBlock*>(getmem_null(bytes));
  if (block == nullptr) return false;
  block->next = g_blocks;
  g_blocks = block;
  for (int i = count - 1; i >= 0; --i) {
    block->entries[i].next = g_free;
    g_free = &block->entries[i];
  }
  return true;
}

void pool_return(ui_name_hash_entry* entry) {
  entry->name = nullptr;
  entry->next = g_free;
  g_free = entry;
}

bool has_high_byte(const char* name) {
  for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    if (*p >= 0x80) return true;
  }
  return false;
}

}  // namespace

int _ui_name_hash_bucket(const char* name, int n) {
  uint64_t h = 0;
  for (const auto* p = reinterpret_cast<const unsigned char*>(name); *p != 0; ++p) {
    h = h * 64 + *p;
    if (h >= kReduceAt) h %= static_cast<uint64_t>(n);
  }
  return static_cast<int>(h % static_cast<uint64_t>(n));
}

ui_name_hash* _ui_name_hash_create(int n) {
  if (n < 1) return nullptr;
  auto* table = static_cast<ui_name_hash*>(getmem_null(sizeof(ui_name_hash)));
  if (table == nullptr) return nullptr;
  table->heads =
      static_cast<ui_name_hash_entry**>(getmem_null(static_cast<size_t>(n) * sizeof(ui_name_hash_entry*)));
  if (table->heads == nullptr) {
    freemem(table);
    return nullptr;
  }
  table->buckets = n;
  return table;
}

int _ui_name_hash_put(ui_name_hash* table, const char* name, int value) {
  if (g_free == nullptr && !pool_grow()) {
    _ui_msg_error(UI_MSG_INTERNAL, "%s: No memory for an entry <%s>", "_ui_name_hash_put", name);
    return -1;
  }
  ui_name_hash_entry* entry = g_free;
  g_free = entry->next;
  ui_name_hash_entry*& head = table->heads[_ui_name_hash_bucket(name, table->buckets)];
  entry->name = name;
  entry->value = value;
  entry->next = head;
  head = entry;
  return 0;
}

ui_name_hash_entry* _ui_name_hash_find_entry(ui_name_hash* table, const char* name) {
  // A name that starts with the byte freed memory reads as is most likely a
  // dangling pointer; it may also be a name from a file, so it is only noted.
  if (static_cast<unsigned char>(name[0]) == 0xFF) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: Memory has been freed", "_ui_name_hash_find_entry");
  }
  for (ui_name_hash_entry* e = table->heads[_ui_name_hash_bucket(name, table->buckets)]; e != nullptr;
       e = e->next) {
    if (std::strcmp(e->name, name) == 0) return e;
  }
  if (has_high_byte(name)) {
    _ui_msg_info(UI_MSG_INTERNAL, "%s: Potential for uninitialized memory", "_ui_name_hash_find_entry");
  }
  return nullptr;
}

int _ui_name_hash_lookup(ui_name_hash* table, const char* name) {
  const ui_name_hash_entry* e = _ui_name_hash_find_entry(table, name);
  return e != nullptr ? e->value : static_cast<int>(DB_HANDLE_ERROR);
}

int _ui_name_hash_remove(ui_name_hash* table, const char* name, int value) {
  ui_name_hash_entry** link = &table->heads[_ui_name_hash_bucket(name, table->buckets)];
  for (; *link != nullptr; link = &(*link)->next) {
    ui_name_hash_entry* e = *link;
    if (e->value == value && std::strcmp(e->name, name) == 0) {
      *link = e->next;
      pool_return(e);
      return 0;
    }
  }
  _ui_msg_error(UI_MSG_INTERNAL, "%s: Could not find entry <%s> on hash table", "_ui_name_hash_remove",
                name);
  return -1;
}

int _ui_name_hash_remove_value(ui_name_hash* table, int value) {
  int removed = 0;
  for (int b = 0; b < table->buckets; ++b) {
    for (ui_name_hash_entry** link = &table->heads[b]; *link != nullptr;) {
      ui_name_hash_entry* e = *link;
      if (e->value != value) {
        link = &e->next;
        continue;
      }
      *link = e->next;
      pool_return(e);
      ++removed;
    }
  }
  return removed;
}

void _ui_name_hash_delete(ui_name_hash** table, int report) {
  if (table == nullptr || *table == nullptr) return;
  ui_name_hash* t = *table;
  for (int i = 0; i < t->buckets; ++i) {
    while (ui_name_hash_entry* e = t->heads[i]) {
      t->heads[i] = e->next;
      if (report != 0) {
        _ui_msg_error(UI_MSG_INTERNAL, "%s: Entry '%s' still on hash queue", "_ui_name_hash_delete", e->name);
      }
      pool_return(e);
    }
  }
  freemem(t->heads);
  freemem_clear(table);
}
