// Run-time thread records, per-module blocks, substitution and the handler
// lists they hold.
#include <cstring>
#include <new>

#include "modreg_internal.h"
#include "plat/error.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore_internal.h"

namespace {

void* zalloc(size_t size) {
  void* p = btk_pvtheap_alloc(size);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

int round8(int n) { return (n + 7) / 8 * 8; }

// Grows a vector of `size`-byte elements to hold count, new entries cleared.
template <typename T>
bool reserve(int* capacity, T** entries, int count) {
  if (count <= *capacity) return true;
  int cap = round8(count);
  auto* grown = static_cast<T*>(btk_pvtheap_realloc(*entries, sizeof(T) * static_cast<size_t>(cap)));
  if (grown == nullptr) return false;
  std::memset(grown + *capacity, 0, sizeof(T) * static_cast<size_t>(cap - *capacity));
  *entries = grown;
  *capacity = cap;
  return true;
}

// Grows a per-module table to (index + 8) rounded down to a multiple of 8.
bool table_fit(btk_block_table* t, int index) {
  if (index < t->count) return true;
  int count = (index + 8) / 8 * 8;
  auto* grown = static_cast<void**>(btk_pvtheap_realloc(t->entries, sizeof(void*) * static_cast<size_t>(count)));
  if (grown == nullptr) return false;
  std::memset(grown + t->count, 0, sizeof(void*) * static_cast<size_t>(count - t->count));
  t->entries = grown;
  t->count = count;
  return true;
}

int calling_index() {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  return ctx != nullptr ? ctx->slot : 0;
}

btk_thread_blk* block_create() {
  auto* b = static_cast<btk_thread_blk*>(zalloc(sizeof(btk_thread_blk)));
  if (b == nullptr) return nullptr;
  b->ctx = btk_get_libs_ctx();
  b->table_capacity = 4;
  b->table = static_cast<uint64_t*>(zalloc(sizeof(uint64_t) * 4));
  if (b->table == nullptr) {
    btk_pvtheap_free(b);
    return nullptr;
  }
  return b;
}

void block_free(btk_thread_blk* b) {
  btk_pvtheap_free(b->table);
  for (int i = 0; i < b->handlers.count; ++i) {
    if (b->handlers.entries[i].stack != nullptr) {
      rtl_handler_stack_free(b->handlers.entries[i].stack);
      btk_pvtheap_free(b->handlers.entries[i].stack);
    }
  }
  btk_pvtheap_free(b->handlers.entries);
  btk_pvtheap_free(b);
}

void call_cleanup(btk_thread_blk* b) {
  btk_block_cleanup cb = b->cleanup;
  b->cleanup = nullptr;
  if (cb != nullptr) cb(b);
}

DWORD tls_index() {
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  return ctx != nullptr ? ctx->tls_index : TLS_OUT_OF_INDEXES;
}

// A thread that ends with the record it created still alive (a thread the
// thread library did not start; that one destroys its records itself) gives
// the record back as it ends, its thread-exit handlers run.
struct record_guard {
  btk_thread_rec* record = nullptr;
  ~record_guard() {
    if (record != nullptr && (btk_get_libs_ctx() == nullptr || btk_thread_record() == record))
      btk_thread_record_destroy(record);
  }
};
thread_local record_guard t_guard;

}  // namespace

// ---- handler stacks and lists -----------------------------------------------

bool rtl_handler_stack_push(btk_handler_stack* s, btk_exit_handler handler, void* arg) {
  if (!reserve(&s->capacity, &s->items, s->count + 1)) return false;
  s->items[s->count++] = btk_handler{handler, arg};
  return true;
}

void rtl_handler_stack_run(btk_handler_stack* s) {
  // Handlers may push more while the stack runs; take them from the top.
  while (s->count > 0) {
    btk_handler h = s->items[--s->count];
    if (h.handler != nullptr) h.handler(h.arg);
  }
  rtl_handler_stack_free(s);
}

void rtl_handler_stack_free(btk_handler_stack* s) {
  btk_pvtheap_free(s->items);
  s->items = nullptr;
  s->count = 0;
  s->capacity = 0;
}

bool rtl_list_drop_owner(btk_entryvec* list, void* owner) {
  for (int i = list->count - 1; i >= 0; --i) {
    if (list->entries[i].owner != owner) continue;
    btk_handler_stack* stack = list->entries[i].stack;
    std::memmove(&list->entries[i], &list->entries[i + 1],
                 sizeof(btk_handler_entry) * static_cast<size_t>(list->count - i - 1));
    --list->count;
    if (stack != nullptr) {
      rtl_handler_stack_run(stack);
      btk_pvtheap_free(stack);
    }
    return list->count == 0;
  }
  return false;
}

void rtl_list_run_all(btk_entryvec* list) {
  while (list->count > 0) {
    btk_handler_stack* stack = list->entries[--list->count].stack;
    if (stack != nullptr) {
      rtl_handler_stack_run(stack);
      btk_pvtheap_free(stack);
    }
  }
  btk_pvtheap_free(list->entries);
  list->entries = nullptr;
  list->capacity = 0;
}

int btk_thread_list_push(btk_entryvec* list, void* owner, void (*handler)(void*), void* arg) {
  btk_handler_stack* stack = btk_thread_list_find(list, owner);
  if (stack == nullptr) {
    if (!btk_entryvec_reserve(list, list->count + 1)) return -1;
    stack = static_cast<btk_handler_stack*>(zalloc(sizeof(btk_handler_stack)));
    if (stack == nullptr) return -1;
    list->entries[list->count++] = btk_handler_entry{owner, stack};
  }
  return rtl_handler_stack_push(stack, handler, arg) ? 0 : -1;
}

btk_handler_stack* btk_thread_list_find(btk_entryvec* list, void* owner) {
  for (int i = list->count - 1; i >= 0; --i)
    if (list->entries[i].owner == owner) return list->entries[i].stack;
  return nullptr;
}

void btk_thread_list_drop_owner(btk_thread_blk* block, void* owner) {
  if (block == nullptr) return;
  bool had = block->handlers.count > 0;
  if (rtl_list_drop_owner(&block->handlers, owner) && had) {
    call_cleanup(block);
    btk_pvtheap_free(block->handlers.entries);
    block->handlers.entries = nullptr;
    block->handlers.capacity = 0;
  }
}

// ---- vectors ----------------------------------------------------------------

bool btk_ptrvec_reserve(btk_ptrvec* v, int count) { return reserve(&v->capacity, &v->entries, count); }
bool btk_entryvec_reserve(btk_entryvec* v, int count) { return reserve(&v->capacity, &v->entries, count); }

bool btk_ptrvec_insert(btk_ptrvec* v, int index, void* pointer) {
  if (index < 0) return false;
  int count = index > v->count ? index : v->count;
  if (!btk_ptrvec_reserve(v, count + 1)) return false;
  v->count = count;
  std::memmove(&v->entries[index + 1], &v->entries[index], sizeof(void*) * static_cast<size_t>(v->count - index));
  v->entries[index] = pointer;
  ++v->count;
  return true;
}

bool btk_ptrvec_search(const btk_ptrvec* v, const void* key, int (*compare)(const void*, const void*), int* index) {
  int lo = 0, hi = v->count;
  while (lo < hi) {
    int mid = lo + (hi - lo) / 2;
    int c = compare(v->entries[mid], key);
    if (c == 0) {
      if (index != nullptr) *index = mid;
      return true;
    }
    if (c < 0) lo = mid + 1;
    else hi = mid;
  }
  if (index != nullptr) *index = lo;
  return false;
}

// ---- records ----------------------------------------------------------------

btk_thread_rec* btk_thread_record_create(btk_thread_rec* parent) {
  DWORD tls = tls_index();
  auto* r = static_cast<btk_thread_rec*>(zalloc(sizeof(btk_thread_rec)));
  if (r != nullptr) {
    r->self = r;
    r->ctx = btk_get_libs_ctx();
    r->parent = parent;
    r->one = 1;
    r->name = "0";
  }
  if (tls != TLS_OUT_OF_INDEXES) TlsSetValue(tls, r);
  t_guard.record = r;
  return r;
}

btk_thread_rec* btk_thread_record() {
  DWORD tls = tls_index();
  if (tls == TLS_OUT_OF_INDEXES) return nullptr;
  DWORD saved = GetLastError();  // asking must not change the caller's last error
  auto* r = static_cast<btk_thread_rec*>(TlsGetValue(tls));
  SetLastError(saved);
  return r;
}

btk_thread_blk* btk_thread_block() {
  btk_thread_rec* r = btk_thread_record();
  return r != nullptr ? btk_thread_block_get(r, false) : nullptr;
}

btk_thread_blk* btk_thread_block_get(btk_thread_rec* r, bool own) {
  if (r == nullptr) return nullptr;
  int index = calling_index();
  if (own && index < r->saved.count && r->saved.entries[index] != nullptr) {
    if (r->saved.entries[index] == BTK_BLOCK_NONE) {
      btk_thread_blk* b = block_create();
      if (b == nullptr) return nullptr;
      r->saved.entries[index] = b;
    }
    return static_cast<btk_thread_blk*>(r->saved.entries[index]);
  }
  if (!table_fit(&r->blocks, index)) return nullptr;
  if (r->blocks.entries[index] == nullptr) r->blocks.entries[index] = block_create();
  return static_cast<btk_thread_blk*>(r->blocks.entries[index]);
}

btk_thread_blk* btk_thread_block_substitute(btk_thread_rec* r, btk_thread_blk* block, int index) {
  if (r == nullptr) return nullptr;
  if (index < 0) index = calling_index();
  if (!table_fit(&r->blocks, index) || !table_fit(&r->saved, index)) return nullptr;
  void* current = r->blocks.entries[index];
  if (current == block) return block;
  if (r->saved.entries[index] != nullptr) {
    r->blocks.entries[index] = block;
    return static_cast<btk_thread_blk*>(current);
  }
  r->saved.entries[index] = current != nullptr ? current : BTK_BLOCK_NONE;
  r->blocks.entries[index] = block;
  return block;
}

btk_thread_blk* btk_thread_block_restore(btk_thread_rec* r, int index) {
  if (r == nullptr) return nullptr;
  if (index < 0) index = calling_index();
  if (index >= r->saved.count || r->saved.entries[index] == nullptr) return nullptr;
  void* saved = r->saved.entries[index];
  void* current = index < r->blocks.count ? r->blocks.entries[index] : nullptr;
  if (table_fit(&r->blocks, index)) r->blocks.entries[index] = saved == BTK_BLOCK_NONE ? nullptr : saved;
  r->saved.entries[index] = nullptr;
  return static_cast<btk_thread_blk*>(current);
}

void btk_thread_block_clean(btk_thread_blk* b) {
  if (b == nullptr) return;
  rtl_list_run_all(&b->handlers);
  b->handlers.count = 0;
  call_cleanup(b);
}

void btk_thread_block_drop(btk_thread_rec* r, int index) {
  if (r == nullptr) return;
  if (index < 0) index = calling_index();
  btk_thread_block_restore(r, index);
  if (index >= r->blocks.count || r->blocks.entries[index] == nullptr) return;
  auto* b = static_cast<btk_thread_blk*>(r->blocks.entries[index]);
  r->blocks.entries[index] = nullptr;
  btk_thread_block_clean(b);
  block_free(b);
}

void btk_thread_record_cleanup(btk_thread_rec* r, bool keep_table) {
  if (r == nullptr) return;
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_module_entry* table = ctx != nullptr && ctx->root != nullptr ? ctx->root->module_table : nullptr;
  for (int index = 0; index < r->blocks.count; ++index) {
    if (index < r->saved.count && r->saved.entries[index] != nullptr) btk_thread_block_restore(r, index);
    auto* b = static_cast<btk_thread_blk*>(r->blocks.entries[index]);
    if (b == nullptr) continue;
    rtl_lock();
    btk_module_entry* entry = table != nullptr && index < BTK_MODULE_TABLE_SIZE ? &table[index] : nullptr;
    if (entry != nullptr) EnterCriticalSection(&entry->lock);
    // Handlers of a module that is gone cannot run: their code went with it.
    if (entry != nullptr && entry->owner != nullptr) {
      btk_thread_block_clean(b);
      rtl_exit_registry_forget_thread(entry->owner, r);
    }
    block_free(b);
    r->blocks.entries[index] = nullptr;
    if (entry != nullptr) LeaveCriticalSection(&entry->lock);
    rtl_unlock();
  }
  if (!keep_table) {
    btk_pvtheap_free(r->blocks.entries);
    r->blocks.entries = nullptr;
    r->blocks.count = 0;
    btk_pvtheap_free(r->saved.entries);
    r->saved.entries = nullptr;
    r->saved.count = 0;
  }
}

void btk_thread_record_destroy(btk_thread_rec* r) {
  if (r == nullptr) return;
  if (t_guard.record == r) t_guard.record = nullptr;
  btk_thread_record_cleanup(r, false);
  // The root module's handlers of this thread run now, as the thread ends;
  // the root's exit registry forgets the record before it is freed.
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  btk_module_entry* root_entry =
      ctx != nullptr && ctx->root != nullptr && ctx->root->module_table != nullptr ? &ctx->root->module_table[0]
                                                                                     : nullptr;
  rtl_lock();
  if (root_entry != nullptr) EnterCriticalSection(&root_entry->lock);
  if (root_entry != nullptr && root_entry->owner != nullptr) {
    rtl_list_run_all(&r->main_list);
    rtl_exit_registry_forget_thread(root_entry->owner, r);
  } else {
    for (int i = 0; i < r->main_list.count; ++i) {
      rtl_handler_stack_free(r->main_list.entries[i].stack);
      btk_pvtheap_free(r->main_list.entries[i].stack);
    }
    btk_pvtheap_free(r->main_list.entries);
  }
  r->main_list = btk_entryvec{};
  if (root_entry != nullptr) LeaveCriticalSection(&root_entry->lock);
  rtl_unlock();
  r->self = nullptr;
  // A record freed under its own thread must not stay behind in the slot.
  if (btk_thread_record() == r) TlsSetValue(tls_index(), nullptr);
  btk_pvtheap_free(r);
}

// ---- the thread-local slot --------------------------------------------------

btkTlsSlot::btkTlsSlot() : owned_(1), index_(TlsAlloc()) {}

btkTlsSlot::btkTlsSlot(DWORD index, bool owned) : owned_(owned ? 1 : 0), index_(index) {
  if (index == TLS_OUT_OF_INDEXES) {
    index_ = TlsAlloc();
    owned_ = 1;
  }
}

btkTlsSlot::~btkTlsSlot() {
  if (owned_ && index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
}

void* btkTlsSlot::operator new(size_t size) noexcept { return btk_pvtheap_alloc(size); }

void btkTlsSlot::operator delete(void* block) { btk_pvtheap_free(block); }
