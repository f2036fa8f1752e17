// Block pools: slots without headers, for callers that give the pool back
// with every free. A free finds its page through a binary search tree of the
// pool's pages ordered by address, rebuilt perfectly balanced when it grows
// too deep or shrinks to half its size.
#include <cstdint>
#include <cstring>
#include <new>

#include "memmgr_internal.h"
#include "rtlcore_internal.h"

struct memmgr_bpool_page {
  uint32_t first_free;  // offset of the first free slot in 4-byte units, 0 = none
  uint32_t used;
  memmgr_bpool_page* next;
  memmgr_bpool_page* prev;
  memmgr_bpool_page* left;  // address tree
  memmgr_bpool_page* right;
};

struct memmgr_bpool {
  memmgr_bpool_page* first;  // pages with free slots come before full ones
  memmgr_bpool_page* root;
  memmgr_bpool_page* spare;
  memmgr_clump* clump;
  DWORD owner;
  CRITICAL_SECTION* lock;
  bool lock_free;
  bool dont_zero;
  bool by_four;
  int page_count;
  int half_count;   // half the page count at the last rebuild
  int tree_depth;   // bits of the page count at the last rebuild
  size_t slot_size;
  size_t payload;
  size_t page_bytes;
};

namespace {

constexpr size_t kBlockPageHeader = sizeof(memmgr_bpool_page);
constexpr size_t kMaxPayload = size_t{1} << 32;  // offsets are 32-bit counts of 4 bytes

using byte = unsigned char;

byte* base(memmgr_bpool_page* page) { return reinterpret_cast<byte*>(page); }
uint32_t& link_of(byte* slot) { return *reinterpret_cast<uint32_t*>(slot); }
size_t slots_per_page(const memmgr_bpool* pool) { return pool->payload / pool->slot_size; }

void format(memmgr_bpool* pool, memmgr_bpool_page* page) {
  size_t n = slots_per_page(pool);
  size_t step = pool->slot_size / 4;
  size_t offset = kBlockPageHeader / 4;
  std::memset(page, 0, kBlockPageHeader);
  page->first_free = static_cast<uint32_t>(offset);
  for (size_t i = 0; i < n; ++i, offset += step)
    link_of(base(page) + offset * 4) = i + 1 < n ? static_cast<uint32_t>(offset + step) : 0;
}

int bits(int n) {
  int b = 0;
  while (n > 0) {
    ++b;
    n >>= 1;
  }
  return b;
}

// Flattens a subtree in address order onto the list whose head is *out,
// linked through `right`.
void flatten(memmgr_bpool_page* node, memmgr_bpool_page** out) {
  if (node == nullptr) return;
  flatten(node->right, out);
  node->right = *out;
  *out = node;
  memmgr_bpool_page* left = node->left;
  node->left = nullptr;
  flatten(left, out);
}

memmgr_bpool_page* build(memmgr_bpool_page** list, int n) {
  if (n <= 0) return nullptr;
  memmgr_bpool_page* left = build(list, n / 2);
  memmgr_bpool_page* root = *list;
  *list = root->right;
  root->left = left;
  root->right = build(list, n - n / 2 - 1);
  return root;
}

void rebuild(memmgr_bpool* pool) {
  memmgr_bpool_page* list = nullptr;
  flatten(pool->root, &list);
  pool->root = build(&list, pool->page_count);
  pool->tree_depth = bits(pool->page_count);
  pool->half_count = pool->page_count / 2;
}

void tree_insert(memmgr_bpool* pool, memmgr_bpool_page* page) {
  page->left = page->right = nullptr;
  memmgr_bpool_page** at = &pool->root;
  int depth = 0;
  while (*at != nullptr) {
    at = page < *at ? &(*at)->left : &(*at)->right;
    ++depth;
  }
  *at = page;
  if (depth > pool->tree_depth) rebuild(pool);
}

void tree_remove(memmgr_bpool* pool, memmgr_bpool_page* page) {
  memmgr_bpool_page** at = &pool->root;
  while (*at != nullptr && *at != page) at = page < *at ? &(*at)->left : &(*at)->right;
  if (*at == nullptr) return;
  if (page->left == nullptr) {
    *at = page->right;
  } else if (page->right == nullptr) {
    *at = page->left;
  } else {
    // The smallest page of the right subtree takes the removed page's place.
    memmgr_bpool_page** min = &page->right;
    while ((*min)->left != nullptr) min = &(*min)->left;
    memmgr_bpool_page* successor = *min;
    *min = successor->right;
    successor->left = page->left;
    successor->right = page->right;
    *at = successor;
  }
  page->left = page->right = nullptr;
}

memmgr_bpool_page* tree_find(memmgr_bpool* pool, const byte* address) {
  memmgr_bpool_page* node = pool->root;
  while (node != nullptr) {
    if (address < base(node)) {
      node = node->left;
    } else if (address >= base(node) + pool->page_bytes) {
      node = node->right;
    } else {
      return node;
    }
  }
  return nullptr;
}

memmgr_bpool_page* add_page(memmgr_bpool* pool) {
  memmgr_bpool_page* page = pool->spare;
  if (page != nullptr) {
    pool->spare = nullptr;
  } else {
    page = static_cast<memmgr_bpool_page*>(memmgr_large_alloc(pool->clump, pool->page_bytes, true, false));
    if (page == nullptr) return nullptr;
    format(pool, page);
  }
  memmgr_page_link_after(pool, nullptr, page);
  ++pool->page_count;
  tree_insert(pool, page);
  return page;
}

void drop_page(memmgr_bpool_page* page) { mmdef::freemem(page); }

}  // namespace

namespace mmdef {

memmgr_bpool* bpool_create(size_t slot_size, size_t payload, int flags) {
  bool by_four = (flags & MEMMGR_BPOOL_BY_FOUR) != 0;
  size_t grain = by_four ? 4 : 8;
  if (slot_size >= kMaxPayload || payload >= kMaxPayload) return nullptr;
  size_t slot = slot_size == 0 ? grain : (slot_size + grain - 1) / grain * grain;
  if (payload == 0) payload = MEMMGR_DEFAULT_PAYLOAD;
  if (payload < slot) payload = slot;  // a page holds at least one slot
  memmgr_clump* clump = memmgr_default_clump();
  void* mem = memmgr_large_alloc(clump, sizeof(memmgr_bpool), true, true);
  if (mem == nullptr) return nullptr;
  auto* pool = new (mem) memmgr_bpool();
  pool->clump = clump;
  pool->owner = (flags & MEMMGR_POOL_BOUND) != 0 ? memmgr_thread_id() : 0;
  pool->lock_free = (flags & MEMMGR_POOL_NO_LOCK) != 0;
  pool->dont_zero = (flags & MEMMGR_POOL_NO_ZERO) != 0;
  pool->by_four = by_four;
  pool->slot_size = slot;
  pool->payload = payload;
  pool->page_bytes = payload + kBlockPageHeader;
  if (pool->owner == 0 && !pool->lock_free) {
    pool->lock = memmgr_new_lock(clump->heap_index);
    if (pool->lock == nullptr) {
      mmdef::freemem(pool);
      return nullptr;
    }
  }
  return pool;
}

void* bpool_getmem(memmgr_bpool* pool) {
  if (pool == nullptr) return nullptr;
  byte* slot;
  {
    memmgr_lock_guard lock(pool->lock);
    memmgr_bpool_page* page = pool->first;
    if (page == nullptr || page->first_free == 0) {
      page = add_page(pool);
      if (page == nullptr) return nullptr;
    }
    slot = base(page) + size_t{page->first_free} * 4;
    page->first_free = link_of(slot);
    ++page->used;
    if (page->first_free == 0) memmgr_page_retire_full(pool, page);
  }
  if (!pool->dont_zero) std::memset(slot, 0, pool->slot_size);
  return slot;
}

void bpool_freemem(memmgr_bpool* pool, void* slot) {
  if (pool == nullptr || slot == nullptr) return;
  auto* p = static_cast<byte*>(slot);
  memmgr_lock_guard lock(pool->lock);
  memmgr_bpool_page* page = tree_find(pool, p);
  size_t offset = page != nullptr ? static_cast<size_t>(p - base(page)) : 0;
  if (page == nullptr || offset < kBlockPageHeader || (offset - kBlockPageHeader) % pool->slot_size != 0 ||
      (offset - kBlockPageHeader) / pool->slot_size >= slots_per_page(pool))
    memmgr_fatal("bpool_freemem", "invalid pointer");
  if (!pool->dont_zero) memmgr_fill_freed(p, pool->slot_size);
  bool was_full = page->first_free == 0;
  link_of(p) = page->first_free;
  page->first_free = static_cast<uint32_t>(offset / 4);
  --page->used;
  if (page->used == 0 && pool->page_count > 1) {
    tree_remove(pool, page);
    memmgr_page_unlink(pool, page);
    --pool->page_count;
    if (pool->spare == nullptr) {
      pool->spare = page;
    } else {
      drop_page(page);
    }
    if (pool->page_count < pool->half_count) rebuild(pool);
  } else if (was_full) {
    memmgr_page_unlink(pool, page);
    memmgr_page_link_after(pool, nullptr, page);
  }
}

void bpool_freemem_clear(memmgr_bpool* pool, void** slot) {
  if (slot == nullptr) return;
  mmdef::bpool_freemem(pool, *slot);
  *slot = nullptr;
}

void bpool_reset(memmgr_bpool* pool) {
  if (pool == nullptr) return;
  memmgr_lock_guard lock(pool->lock);
  if (pool->spare != nullptr) drop_page(pool->spare);
  pool->spare = nullptr;
  memmgr_bpool_page* keep = pool->first;
  if (keep == nullptr) return;
  for (memmgr_bpool_page* page = keep->next; page != nullptr;) {
    memmgr_bpool_page* next = page->next;
    drop_page(page);
    page = next;
  }
  format(pool, keep);
  pool->first = keep;
  pool->root = keep;
  pool->page_count = 1;
  pool->tree_depth = bits(1);
  pool->half_count = 0;
}

void bpool_free(memmgr_bpool* pool) {
  if (pool == nullptr) return;
  if (pool->spare != nullptr) drop_page(pool->spare);
  for (memmgr_bpool_page* page = pool->first; page != nullptr;) {
    memmgr_bpool_page* next = page->next;
    drop_page(page);
    page = next;
  }
  if (pool->lock != nullptr) {
    DeleteCriticalSection(pool->lock);
    rtl_pool_free(pool->clump->heap_index, pool->lock);
  }
  pool->~memmgr_bpool();
  mmdef::freemem(pool);
}

}  // namespace mmdef

// For tests: the depth of the address tree.
int memmgr_bpool_tree_height(const memmgr_bpool* pool) {
  struct Walk {
    static int height(const memmgr_bpool_page* n) {
      if (n == nullptr) return 0;
      int l = height(n->left), r = height(n->right);
      return 1 + (l > r ? l : r);
    }
  };
  return pool != nullptr ? Walk::height(pool->root) : 0;
}
