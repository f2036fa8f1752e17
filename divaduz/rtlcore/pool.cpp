// Fixed-slot pools and the size-class pools of getmem.
//
// A pool hands out slots of one size from pages that are large blocks of its
// clump. Every slot carries an 8-byte header whose check byte reads 0x73
// while the slot is used and 0x95 while it is free, so that a damaged or
// twice freed slot is caught. Free slots of a page are linked by their index
// (8-byte units from the page start); pages with free slots stand before
// full ones. Empty pages of the default size go to the clump's cache of 8
// and serve any pool of the clump.
#include <cstdio>
#include <cstring>
#include <new>

#include "memmgr_internal.h"
#include "rtlcore_internal.h"

namespace {

constexpr size_t kPageHeader = sizeof(memmgr_pool_page);
constexpr size_t kAlign = 8192;  // aligned pages put their slots between 8 KiB marks
// Slot indexes are 16 bits of 8-byte units: a page ends below 512 KiB.
constexpr size_t kMaxPageBytes = size_t{65536} * 8;
constexpr size_t kClassPageSlots = 128;
constexpr size_t kClassPageLimit = 65499;
constexpr size_t kClassPageCap = 65500;

using byte = unsigned char;

memmgr_slot_header* slot_at(memmgr_pool_page* page, size_t index) {
  return reinterpret_cast<memmgr_slot_header*>(reinterpret_cast<byte*>(page) + index * 8);
}

size_t index_of(const memmgr_pool_page* page, const void* header) {
  return static_cast<size_t>(static_cast<const byte*>(header) - reinterpret_cast<const byte*>(page)) / 8;
}

// Where the slots of a page lie: the first slot's offset and their count.
// Aligned pages keep their slots between the first and the last 8 KiB mark.
void page_layout(const memmgr_pool* pool, const memmgr_pool_page* page, size_t* first, size_t* count) {
  if (!pool->aligned) {
    *first = kPageHeader;
    *count = pool->payload / pool->stride;
    return;
  }
  auto start = reinterpret_cast<uintptr_t>(page);
  uintptr_t from = (start + kPageHeader + kAlign - 1) & ~uintptr_t{kAlign - 1};
  uintptr_t to = (start + pool->page_bytes) & ~uintptr_t{kAlign - 1};
  *first = from - start;
  *count = to > from ? (to - from) / pool->stride : 0;
}

// Every slot free and linked to the next in address order.
void format_page(memmgr_pool* pool, memmgr_pool_page* page) {
  size_t first = 0, count = 0;
  page_layout(pool, page, &first, &count);
  page->pool = pool;
  page->prev = page->next = nullptr;
  page->used = 0;
  page->mark = MEMMGR_PAGE_MARK;
  page->stride_units = static_cast<uint16_t>(pool->stride / 8);
  size_t units = pool->stride / 8;
  size_t index = first / 8;
  page->first_free = count != 0 ? static_cast<uint16_t>(index) : 0;
  for (size_t i = 0; i < count; ++i, index += units) {
    memmgr_slot_header* h = slot_at(page, index);
    h->tag = 0;
    h->check = MEMMGR_POOL_SLOT_FREE;
    h->unused = 0;
    h->index = i + 1 < count ? static_cast<uint16_t>(index + units) : 0;
  }
}

void free_page(memmgr_pool_page* page) { mmdef::freemem(page); }

// The clump's cache of empty default-size pages (under its block lock).
memmgr_pool_page* cached_page(memmgr_clump* c, size_t stride, bool* formatted) {
  memmgr_lock_guard lock(c->block_lock);
  if (c->spare_count == 0) return nullptr;
  auto units = static_cast<uint16_t>(stride / 8);
  int at = c->spare_count - 1;
  for (int i = c->spare_count - 1; i >= 0; --i) {
    if (c->spare_pages[i]->stride_units == units) {
      at = i;
      break;
    }
  }
  memmgr_pool_page* page = c->spare_pages[at];
  *formatted = page->stride_units == units;
  std::memmove(&c->spare_pages[at], &c->spare_pages[at + 1],
               sizeof(memmgr_pool_page*) * static_cast<size_t>(c->spare_count - at - 1));
  --c->spare_count;
  return page;
}

void cache_page(memmgr_clump* c, memmgr_pool_page* page) {
  {
    memmgr_lock_guard lock(c->block_lock);
    if (c->spare_count < MEMMGR_SPARE_PAGES) {
      c->spare_pages[c->spare_count++] = page;
      return;
    }
  }
  free_page(page);
}

// A page for the pool: its spare, a cached one (default size), or a new one.
memmgr_pool_page* add_page(memmgr_pool* pool, bool report) {
  memmgr_pool_page* page = pool->spare;
  bool formatted = page != nullptr;
  if (page != nullptr) {
    pool->spare = nullptr;
  } else if (pool->default_size) {
    page = cached_page(pool->clump, pool->stride, &formatted);
  }
  if (page == nullptr) {
    page = static_cast<memmgr_pool_page*>(memmgr_large_alloc(pool->clump, pool->page_bytes, report, false));
    if (page == nullptr) return nullptr;
  }
  if (formatted) {
    page->pool = pool;
  } else {
    format_page(pool, page);
  }
  memmgr_page_link_after(pool, nullptr, page);
  ++pool->page_count;
  return page;
}

void* take_slot(memmgr_pool* pool, bool report) {
  memmgr_slot_header* h;
  {
    memmgr_lock_guard lock(pool->lock);
    memmgr_pool_page* page = pool->first;
    if (page == nullptr || page->first_free == 0) {
      if (page != nullptr && page->next != nullptr && page->next->first_free != 0) {
        memmgr_report("pool_getmem", "should never have empty slots after full pages");
        memmgr_stop();
      }
      page = add_page(pool, report);
      if (page == nullptr) return nullptr;
    }
    uint16_t index = page->first_free;
    h = slot_at(page, index);
    page->first_free = h->index;
    h->index = index;
    h->check = MEMMGR_POOL_SLOT_MARK;
    h->tag = 0;
    ++page->used;
    if (page->first_free == 0) memmgr_page_retire_full(pool, page);
  }
  void* user = h + 1;
  if (!pool->dont_zero) std::memset(user, 0, pool->slot_size);
  if (memmgr_debug_ops* ops = memmgr_debug_of(pool->clump); ops != nullptr && ops->on_alloc != nullptr)
    h->tag = static_cast<uint32_t>(ops->on_alloc(user, pool->slot_size, "-"));
  return user;
}

// The pool has lost a page's last used slot.
void page_emptied(memmgr_pool* pool, memmgr_pool_page* page) {
  if (pool->page_count == 1 && pool->first == page && page->next == nullptr) {
    if (!pool->default_size) {
      if (pool->spare != nullptr) free_page(pool->spare);
      pool->spare = nullptr;
      return;
    }
    memmgr_page_unlink(pool, page);
    --pool->page_count;
    cache_page(pool->clump, page);
    return;
  }
  memmgr_page_unlink(pool, page);
  --pool->page_count;
  if (pool->default_size) {
    cache_page(pool->clump, page);
  } else if (pool->spare == nullptr) {
    pool->spare = page;
  } else {
    free_page(page);
  }
}

memmgr_pool_page* page_of(const void* slot, const char* function) {
  auto* h = static_cast<const memmgr_slot_header*>(slot) - 1;
  if (h->check != MEMMGR_POOL_SLOT_MARK || h->index < kPageHeader / 8) memmgr_fatal(function, "invalid pointer");
  auto* page = reinterpret_cast<memmgr_pool_page*>(reinterpret_cast<uintptr_t>(h) - size_t{h->index} * 8);
  if (page->mark != MEMMGR_PAGE_MARK || page->pool == nullptr) memmgr_fatal(function, "invalid pointer");
  return page;
}

void release_slot(void* slot) {
  memmgr_pool_page* page = page_of(slot, "pool_freemem");
  memmgr_pool* pool = page->pool;
  auto* h = static_cast<memmgr_slot_header*>(slot) - 1;
  memmgr_lock_guard lock(pool->lock);
  if (!pool->dont_zero) memmgr_fill_freed(slot, pool->slot_size);
  bool was_full = page->first_free == 0;
  if (was_full && page->used > 1) {
    memmgr_page_unlink(pool, page);
    memmgr_page_link_after(pool, nullptr, page);
  }
  if (memmgr_debug_ops* ops = memmgr_debug_of(pool->clump); ops != nullptr && ops->on_free != nullptr)
    ops->on_free(h->tag);
  h->check = MEMMGR_POOL_SLOT_FREE;
  h->index = page->first_free;
  page->first_free = static_cast<uint16_t>(index_of(page, h));
  if (--page->used == 0) page_emptied(pool, page);
}

// A pool in a given clump. Null when the slot cannot fit a page whose
// indexes stay within 16 bits, or without memory.
memmgr_pool* create_in(memmgr_clump* clump, size_t slot_size, size_t payload, int flags) {
  if (slot_size > kMaxPageBytes) return nullptr;
  size_t slot = slot_size == 0 ? 8 : memmgr_round8(slot_size);
  size_t stride = slot + MEMMGR_SLOT_HEADER;
  bool aligned = (flags & MEMMGR_POOL_ALIGNED) != 0 && memmgr_is_strict();
  if (payload == 0) payload = MEMMGR_DEFAULT_PAYLOAD;
  size_t extra = kPageHeader + (aligned ? kAlign : 0);
  // A page holds at least one slot, and its last slot keeps a 16-bit index.
  size_t least = aligned ? stride + kAlign : stride;
  if (payload < least) payload = least;
  if (payload > kMaxPageBytes - extra) payload = kMaxPageBytes - extra;
  if (payload < least) return nullptr;
  void* mem = memmgr_large_alloc(clump, sizeof(memmgr_pool), true, true);
  if (mem == nullptr) return nullptr;
  auto* pool = new (mem) memmgr_pool();
  pool->clump = clump;
  DWORD owner = clump->owner.load(std::memory_order_acquire);
  if (owner == 0 && (flags & MEMMGR_POOL_BOUND) != 0) owner = memmgr_thread_id();
  pool->owner.store(owner, std::memory_order_relaxed);
  pool->lock_free = (flags & MEMMGR_POOL_NO_LOCK) != 0;
  pool->dont_zero = (flags & MEMMGR_POOL_NO_ZERO) != 0;
  pool->aligned = aligned;
  pool->slot_size = slot;
  pool->stride = stride;
  pool->payload = payload;
  pool->page_bytes = payload + extra;
  pool->page_block = memmgr_round8(pool->page_bytes);
  pool->default_size = payload == MEMMGR_DEFAULT_PAYLOAD && !aligned;
  if (owner == 0 && !pool->lock_free) {
    pool->lock = memmgr_new_lock(clump->heap_index);
    if (pool->lock == nullptr) {
      mmdef::freemem(pool);
      return nullptr;
    }
  }
  if (!pool->default_size && add_page(pool, true) == nullptr) {
    mmdef::pool_free(pool);
    return nullptr;
  }
  return pool;
}

// ---- Size classes -----------------------------------------------------------

memmgr_pool* class_at(memmgr_clump* c, size_t index) {
  memmgr_class_table* t = c->classes.load(std::memory_order_acquire);
  if (t == nullptr || index >= t->count) return nullptr;
  return t->pools()[index].load(std::memory_order_acquire);
}

// A table with room for index + 1 classes (all automatic classes at least),
// the old entries copied; the old table stays behind it for lock-free readers.
memmgr_class_table* grow_table(memmgr_clump* c, size_t index) {
  memmgr_class_table* old = c->classes.load(std::memory_order_acquire);
  size_t count = index + 1;
  if (count < MEMMGR_CLASS_LIMIT / 8) count = MEMMGR_CLASS_LIMIT / 8;
  size_t bytes = sizeof(memmgr_class_table) + count * sizeof(std::atomic<memmgr_pool*>);
  void* mem = rtl_pool_alloc(c->heap_index, bytes, true);
  if (mem == nullptr) return nullptr;
  auto* t = new (mem) memmgr_class_table{count, old};
  for (size_t i = 0; i < count; ++i) {
    memmgr_pool* p = old != nullptr && i < old->count ? old->pools()[i].load(std::memory_order_relaxed) : nullptr;
    new (&t->pools()[i]) std::atomic<memmgr_pool*>(p);
  }
  c->classes.store(t, std::memory_order_release);
  memmgr_enable_class_path();
  return t;
}

// Creates the class pool of a size in a clump (the reports name the
// function as it always has).
void register_class(memmgr_clump* c, size_t size) {
  constexpr const char* kName = "memmgr_register_clump";
  DWORD owner = c->owner.load(std::memory_order_acquire);
  DWORD me = memmgr_thread_id();
  if (owner != 0 && owner != me && memmgr_multithreaded()) {
    memmgr_report(kName, "thread mismatch %d != %d", static_cast<int>(owner), static_cast<int>(me));
    if (memmgr_is_strict()) memmgr_stop();
    return;
  }
  if (size == 0) return;
  size_t index = (size - 1) / 8;
  if (index > 0xFFFF) return;  // no class index for a size this large
  memmgr_lock_guard lock(c->pools_lock);
  memmgr_class_table* t = c->classes.load(std::memory_order_acquire);
  if (t == nullptr || index >= t->count) {
    t = grow_table(c, index);
    if (t == nullptr) {
      memmgr_out_of_memory();
      return;
    }
  }
  if (t->pools()[index].load(std::memory_order_acquire) != nullptr) return;
  if (c->pools_busy.load(std::memory_order_relaxed)) {
    memmgr_report(kName, "auto registration when pools busy");
    if (memmgr_is_strict()) memmgr_stop();
    return;
  }
  c->pools_busy.store(true, std::memory_order_relaxed);
  size_t slot = 8 * (index + 1);
  size_t payload = 0;
  if (c->class_page_mode != 0) {
    payload = slot * kClassPageSlots;
    if (payload > kClassPageLimit) payload = kClassPageCap / slot * slot;
  }
  int flags = 0;
  if (c->lock_free) flags |= MEMMGR_POOL_NO_LOCK;
  if (owner != 0) flags |= MEMMGR_POOL_BOUND;
  if (c->dont_zero) flags |= MEMMGR_POOL_NO_ZERO;
  memmgr_pool* pool = create_in(c, slot, payload, flags);
  if (pool != nullptr) t->pools()[index].store(pool, std::memory_order_release);
  c->pools_busy.store(false, std::memory_order_relaxed);
}

// ---- Consistency check ------------------------------------------------------

void check_page(memmgr_pool* pool, memmgr_pool_page* page) {
  size_t first = 0, count = 0;
  page_layout(pool, page, &first, &count);
  size_t units = pool->stride / 8;
  size_t lo = first / 8;
  size_t hi = lo + count * units;  // one past the last slot's index
  for (size_t i = 0, index = lo; i < count; ++i, index += units) {
    unsigned char check = slot_at(page, index)->check;
    if (check != MEMMGR_POOL_SLOT_MARK && check != MEMMGR_POOL_SLOT_FREE) {
      memmgr_report("memmgr_pool_visit_slots", "invalid password found in slot %d", static_cast<int>(index));
      memmgr_stop();
    }
  }
  size_t walked = 0;
  for (size_t index = page->first_free; index != 0; index = slot_at(page, index)->index) {
    if (index < lo || index >= hi || (index - lo) % units != 0 || ++walked > count) {
      memmgr_report("pool statistics", "invalid slot id %d found in free slot", static_cast<int>(index));
      memmgr_stop();
    }
    if (slot_at(page, index)->check != MEMMGR_POOL_SLOT_FREE) {
      memmgr_report("pool statistics", "slot id %d is on free list with bad password", static_cast<int>(index));
      memmgr_stop();
    }
  }
  for (size_t i = 0, index = lo; i < count; ++i, index += units) {
    memmgr_slot_header* h = slot_at(page, index);
    if (h->check == MEMMGR_POOL_SLOT_MARK && h->index != index) {
      memmgr_report("pool slot_statistics", "invalid slot id %d found in used slot %d", h->index,
                    static_cast<int>(index));
      memmgr_stop();
    }
  }
}

void check_pool(memmgr_pool* pool) {
  memmgr_lock_guard lock(pool->lock);
  int linked = 0;
  for (memmgr_pool_page* page = pool->first; page != nullptr; page = page->next) {
    check_page(pool, page);
    ++linked;
  }
  if (linked != pool->page_count) {
    memmgr_report("pool_statistics", "page count mismatch, pool %d vs linked %d", pool->page_count, linked);
    if (memmgr_is_strict()) memmgr_stop();
  }
}

template <typename Fn>
void each_class_pool(memmgr_clump* c, Fn fn) {
  memmgr_lock_guard lock(c->pools_lock);
  memmgr_class_table* t = c->classes.load(std::memory_order_acquire);
  if (t == nullptr) return;
  for (size_t i = 0; i < t->count; ++i)
    if (memmgr_pool* pool = t->pools()[i].load(std::memory_order_acquire); pool != nullptr) fn(pool);
}

}  // namespace

// ---- Shared with the manager ------------------------------------------------

memmgr_pool* memmgr_slot_pool(const void* slot, const char* function) {
  return page_of(slot, function)->pool;
}

bool memmgr_pool_usable(const memmgr_pool* pool) {
  if (pool->lock != nullptr) return true;
  DWORD owner = pool->owner.load(std::memory_order_acquire);
  return owner == 0 || owner == memmgr_thread_id();
}

memmgr_pool* memmgr_class_pool(memmgr_clump* clump, size_t size) {
  if (size == 0) return nullptr;
  return class_at(clump, (size - 1) / 8);
}

void* memmgr_class_getmem(memmgr_clump* c, size_t size, bool report, bool* handled) {
  size_t index = (size - 1) / 8;
  memmgr_pool* pool = class_at(c, index);
  if (pool == nullptr && size <= MEMMGR_CLASS_LIMIT && memmgr_sw.pools_on.load(std::memory_order_relaxed) &&
      !c->pools_busy.load(std::memory_order_relaxed)) {
    register_class(c, size);
    pool = class_at(c, index);
    if (pool == nullptr && memmgr_is_strict()) memmgr_stop();
  }
  *handled = pool != nullptr;
  return pool != nullptr ? take_slot(pool, report) : nullptr;
}

void memmgr_class_refused(memmgr_clump* c, size_t size) {
  if (size == 0 || size > MEMMGR_CLASS_LIMIT || !memmgr_sw.pools_on.load(std::memory_order_relaxed)) return;
  if (class_at(c, (size - 1) / 8) == nullptr) register_class(c, size);  // reports the mismatch
}

void memmgr_class_copy(memmgr_clump* clump) {
  if (!memmgr_sw.class_path.load(std::memory_order_relaxed)) return;
  memmgr_clump* def = mmdef::memmgr_default_clump();
  if (def == clump || def->classes.load(std::memory_order_acquire) == nullptr) return;
  bool pools_on = memmgr_sw.pools_on.load(std::memory_order_relaxed);
  memmgr_class_table* t = def->classes.load(std::memory_order_acquire);
  for (size_t i = 0; i < t->count; ++i) {
    size_t slot = 8 * (i + 1);
    if (t->pools()[i].load(std::memory_order_acquire) == nullptr || (pools_on && slot <= MEMMGR_CLASS_LIMIT))
      continue;
    register_class(clump, slot);
  }
}

void memmgr_class_rebind(memmgr_clump* clump, DWORD owner) {
  memmgr_class_table* t = clump->classes.load(std::memory_order_acquire);
  if (t == nullptr) return;
  for (size_t i = 0; i < t->count; ++i)
    if (memmgr_pool* pool = t->pools()[i].load(std::memory_order_acquire); pool != nullptr)
      pool->owner.store(owner, std::memory_order_release);
}

void memmgr_class_statistics(memmgr_clump* clump, long* blocks, ptrdiff_t* bytes) {
  each_class_pool(clump, [&](memmgr_pool* pool) {
    memmgr_lock_guard lock(pool->lock);
    for (memmgr_pool_page* page = pool->first; page != nullptr; page = page->next) {
      *blocks += static_cast<long>(page->used) - 1;
      *bytes += static_cast<ptrdiff_t>(page->used * pool->slot_size) - static_cast<ptrdiff_t>(pool->page_block);
    }
  });
}

// ---- The slots --------------------------------------------------------------

namespace mmdef {

memmgr_pool* pool_create(size_t slot_size, size_t payload, int flags) {
  return create_in(memmgr_default_clump(), slot_size, payload, flags);
}

void* pool_getmem(memmgr_pool* pool) {
  if (pool == nullptr) return nullptr;
  return take_slot(pool, true);
}

void pool_freemem(void* slot) {
  if (slot == nullptr) return;
  memmgr_clump* c = page_of(slot, "pool_freemem")->pool->clump;
  if (c != memmgr_thread_clump() && c->block_lock == nullptr && memmgr_multithreaded() &&
      memmgr_free_foreign(c, slot, release_slot))
    return;
  release_slot(slot);
  memmgr_drain_pending(c);
}

void pool_reset(memmgr_pool* pool) {
  if (pool == nullptr) return;
  memmgr_lock_guard lock(pool->lock);
  if (pool->spare != nullptr) free_page(pool->spare);
  pool->spare = nullptr;
  memmgr_pool_page* first = pool->first;
  if (first == nullptr) return;
  for (memmgr_pool_page* page = first->next; page != nullptr;) {
    memmgr_pool_page* next = page->next;
    free_page(page);
    page = next;
  }
  std::memset(first, 0, pool->page_bytes);
  format_page(pool, first);
  pool->first = first;
  pool->page_count = 1;
}

void pool_free(memmgr_pool* pool) {
  if (pool == nullptr) return;
  if (pool->spare != nullptr) free_page(pool->spare);
  for (memmgr_pool_page* page = pool->first; page != nullptr;) {
    memmgr_pool_page* next = page->next;
    free_page(page);
    page = next;
  }
  if (pool->lock != nullptr) {
    DeleteCriticalSection(pool->lock);
    rtl_pool_free(pool->clump->heap_index, pool->lock);
  }
  pool->~memmgr_pool();
  mmdef::freemem(pool);
}

void memmgr_register_size(size_t size) {
  if (size == 0) return;
  memmgr_clump* def = memmgr_default_clump();
  register_class(def, size);
  // The table lock keeps released clumps from being adopted meanwhile.
  memmgr_table_lock();
  memmgr_each_clump(
      [](memmgr_clump* c, void* user) {
        if (c != mmdef::memmgr_default_clump()) register_class(c, *static_cast<size_t*>(user));
      },
      &size, true);
  memmgr_table_unlock();
}

int memmgr_check_pools() {
  memmgr_each_clump(
      [](memmgr_clump* c, void*) {
        if (memmgr_debug_ops* ops = memmgr_debug_of(c); ops != nullptr && ops->before_walk != nullptr)
          ops->before_walk(c);
        each_class_pool(c, check_pool);
      },
      nullptr, true);
  return 0;
}

}  // namespace mmdef
