// The memory table: its lazy initial content, the direct stubs and the
// default filler.
#include <cstddef>

#include "memmgr_internal.h"
#include "rtlcore/xar.h"

namespace {

template <auto Member>
constexpr auto lazy = btk_lazy_stub<btk_memory_table, Member>;

}  // namespace

constinit btk_memtable btk_memory_table = {
    lazy<&btk_memtable::xar_extend>,
    lazy<&btk_memtable::xar_free>,
    lazy<&btk_memtable::xar_last>,
    lazy<&btk_memtable::xar_shrink>,
    lazy<&btk_memtable::xar_count>,
    lazy<&btk_memtable::xar_count_checked>,
    lazy<&btk_memtable::xar_reserved_size>,
    lazy<&btk_memtable::xar_resize>,
    lazy<&btk_memtable::xar_resize_w_check>,
    lazy<&btk_memtable::xar_params>,
    lazy<&btk_memtable::xar_insert>,
    lazy<&btk_memtable::xar_remove>,
    lazy<&btk_memtable::xar_replicate>,
    lazy<&btk_memtable::xar_is_tail_clear>,
    lazy<&btk_memtable::xar_cpy>,
    lazy<&btk_memtable::memmgr_xar_growth_begin>,
    lazy<&btk_memtable::xar_growth_begin>,
    lazy<&btk_memtable::gxar_begin>,
    lazy<&btk_memtable::xar_max_count>,
    lazy<&btk_memtable::xar_alloc_2>,
    lazy<&btk_memtable::xar_alloc_clump_2>,
    lazy<&btk_memtable::xar_append_2>,
    lazy<&btk_memtable::xar_extend_2>,
    lazy<&btk_memtable::xar_resize_2>,
    lazy<&btk_memtable::xar_insert_2>,
    lazy<&btk_memtable::xar_cpy_2>,
    lazy<&btk_memtable::xar_replicate_2>,
    lazy<&btk_memtable::xar_resize_w_check_2>,
    lazy<&btk_memtable::gxar_begin_2>,
    lazy<&btk_memtable::memmgr_arena_create>,
    lazy<&btk_memtable::memmgr_arena_used>,
    lazy<&btk_memtable::memmgr_arena_report>,
    lazy<&btk_memtable::memmgr_arena_free>,
    lazy<&btk_memtable::memmgr_arena_reset>,
    lazy<&btk_memtable::memmgr_arena_getmem>,
    lazy<&btk_memtable::memmgr_arena_release_to>,
    lazy<&btk_memtable::memmgr_arena_is_valid>,
    lazy<&btk_memtable::memmgr_arena_clump>,
    lazy<&btk_memtable::memmgr_arena_rebind>,
    lazy<&btk_memtable::getmem>,
    lazy<&btk_memtable::memmgr_getmem>,
    lazy<&btk_memtable::getmem_null>,
    lazy<&btk_memtable::memmgr_getmem_null>,
    lazy<&btk_memtable::getmem_null_align16>,
    lazy<&btk_memtable::memmgr_clump_getmem>,
    lazy<&btk_memtable::relocmem>,
    lazy<&btk_memtable::freemem>,
    lazy<&btk_memtable::memmgr_block_size>,
    lazy<&btk_memtable::memmgr_block_clump>,
    lazy<&btk_memtable::memmgr_check_pools>,
    lazy<&btk_memtable::memmgr_out_of_memory_seen>,
    lazy<&btk_memtable::memmgr_visit_clumps>,
    lazy<&btk_memtable::memmgr_debug_slot>,
    lazy<&btk_memtable::memmgr_user_value_set>,
    lazy<&btk_memtable::memmgr_user_value_get>,
    lazy<&btk_memtable::memmgr_clump_create>,
    lazy<&btk_memtable::memmgr_statistics>,
    lazy<&btk_memtable::memmgr_statistics_ext>,
    lazy<&btk_memtable::memmgr_init_then>,
    lazy<&btk_memtable::memmgr_init>,
    lazy<&btk_memtable::memmgr_print_statistics>,
    lazy<&btk_memtable::memmgr_reserved61>,
    lazy<&btk_memtable::memmgr_reserved62>,
    lazy<&btk_memtable::memmgr_is_slim>,
    lazy<&btk_memtable::memmgr_at_exit>,
    lazy<&btk_memtable::memmgr_reserved65>,
    lazy<&btk_memtable::memmgr_current_clump>,
    lazy<&btk_memtable::memmgr_track_peak>,
    lazy<&btk_memtable::memmgr_set_peak_hook>,
    lazy<&btk_memtable::memmgr_set_pool_mode>,
    lazy<&btk_memtable::memmgr_arena_is_unlocked>,
    lazy<&btk_memtable::memmgr_clump_release>,
    lazy<&btk_memtable::memmgr_clump_trim>,
    lazy<&btk_memtable::memmgr_default_clump>,
    lazy<&btk_memtable::getmem_2>,
    lazy<&btk_memtable::getmem_align16>,
    lazy<&btk_memtable::getmem_null_align16_2>,
    lazy<&btk_memtable::memmgr_getmem_2>,
    lazy<&btk_memtable::memmgr_getmem_null_2>,
    lazy<&btk_memtable::memmgr_getmem_nopool>,
    lazy<&btk_memtable::getmem_null_2>,
    lazy<&btk_memtable::pool_getmem_2>,
    lazy<&btk_memtable::pool_create>,
    lazy<&btk_memtable::pool_getmem>,
    lazy<&btk_memtable::relocmem_2>,
    lazy<&btk_memtable::pool_freemem>,
    lazy<&btk_memtable::pool_reset>,
    lazy<&btk_memtable::memmgr_arena_create_2>,
    lazy<&btk_memtable::pool_free>,
    lazy<&btk_memtable::memmgr_reserved89>,
    lazy<&btk_memtable::har_access>,
    lazy<&btk_memtable::bpool_create>,
    lazy<&btk_memtable::har_append>,
    lazy<&btk_memtable::bpool_getmem>,
    lazy<&btk_memtable::har_remove>,
    lazy<&btk_memtable::bpool_freemem>,
    lazy<&btk_memtable::har_shrink>,
    lazy<&btk_memtable::bpool_freemem_clear>,
    lazy<&btk_memtable::bpool_reset>,
    lazy<&btk_memtable::bpool_free>,
    lazy<&btk_memtable::memmgr_register_size>,
    lazy<&btk_memtable::xar_alloc>,
    lazy<&btk_memtable::xar_alloc_clump>,
    lazy<&btk_memtable::xar_append>,
};

static_assert(sizeof(btk_memtable) == BTK_MEMTABLE_SLOTS * sizeof(void*));
static_assert(offsetof(btk_memtable, getmem) == 39 * sizeof(void*));
static_assert(offsetof(btk_memtable, xar_append) == 103 * sizeof(void*));

void memmgr_fill_default() {
  btk_memtable& t = btk_memory_table;
  t.xar_extend.set(mmdef::xar_extend);
  t.xar_free.set(mmdef::xar_free);
  t.xar_last.set(mmdef::xar_last);
  t.xar_shrink.set(mmdef::xar_shrink);
  t.xar_count.set(mmdef::xar_count);
  t.xar_count_checked.set(mmdef::xar_count_checked);
  t.xar_reserved_size.set(mmdef::xar_reserved_size);
  t.xar_resize.set(mmdef::xar_resize);
  t.xar_resize_w_check.set(mmdef::xar_resize_w_check);
  t.xar_params.set(mmdef::xar_params);
  t.xar_insert.set(mmdef::xar_insert);
  t.xar_remove.set(mmdef::xar_remove);
  t.xar_replicate.set(mmdef::xar_replicate);
  t.xar_is_tail_clear.set(mmdef::xar_is_tail_clear);
  t.xar_cpy.set(mmdef::xar_cpy);
  t.memmgr_xar_growth_begin.set(mmdef::memmgr_xar_growth_begin);
  t.xar_growth_begin.set(mmdef::xar_growth_begin);
  t.gxar_begin.set(mmdef::gxar_begin);
  t.xar_max_count.set(mmdef::xar_max_count);
  t.xar_alloc_2.set(mmdef::xar_alloc);
  t.xar_alloc_clump_2.set(mmdef::xar_alloc_clump);
  t.xar_append_2.set(mmdef::xar_append);
  t.xar_extend_2.set(mmdef::xar_extend);
  t.xar_resize_2.set(mmdef::xar_resize);
  t.xar_insert_2.set(mmdef::xar_insert);
  t.xar_cpy_2.set(mmdef::xar_cpy);
  t.xar_replicate_2.set(mmdef::xar_replicate);
  t.xar_resize_w_check_2.set(mmdef::xar_resize_w_check);
  t.gxar_begin_2.set(mmdef::gxar_begin);
  t.memmgr_arena_create.set(mmdef::memmgr_arena_create);
  t.memmgr_arena_used.set(mmdef::memmgr_arena_used);
  t.memmgr_arena_report.set(mmdef::memmgr_arena_report);
  t.memmgr_arena_free.set(mmdef::memmgr_arena_free);
  t.memmgr_arena_reset.set(mmdef::memmgr_arena_reset);
  t.memmgr_arena_getmem.set(mmdef::memmgr_arena_getmem);
  t.memmgr_arena_release_to.set(mmdef::memmgr_arena_release_to);
  t.memmgr_arena_is_valid.set(mmdef::memmgr_arena_is_valid);
  t.memmgr_arena_clump.set(mmdef::memmgr_arena_clump);
  t.memmgr_arena_rebind.set(mmdef::memmgr_arena_rebind);
  t.getmem.set(mmdef::getmem);
  t.memmgr_getmem.set(mmdef::memmgr_getmem);
  t.getmem_null.set(mmdef::getmem_null);
  t.memmgr_getmem_null.set(mmdef::memmgr_getmem_null);
  t.getmem_null_align16.set(mmdef::getmem_null_align16);
  t.memmgr_clump_getmem.set(mmdef::memmgr_clump_getmem);
  t.relocmem.set(mmdef::relocmem);
  t.freemem.set(mmdef::freemem);
  t.memmgr_block_size.set(mmdef::memmgr_block_size);
  t.memmgr_block_clump.set(mmdef::memmgr_block_clump);
  t.memmgr_check_pools.set(mmdef::memmgr_check_pools);
  t.memmgr_out_of_memory_seen.set(mmdef::memmgr_out_of_memory_seen);
  t.memmgr_visit_clumps.set(mmdef::memmgr_visit_clumps);
  t.memmgr_debug_slot.set(mmdef::memmgr_debug_slot);
  t.memmgr_user_value_set.set(mmdef::memmgr_user_value_set);
  t.memmgr_user_value_get.set(mmdef::memmgr_user_value_get);
  t.memmgr_clump_create.set(mmdef::memmgr_clump_create);
  t.memmgr_statistics.set(mmdef::memmgr_statistics);
  t.memmgr_statistics_ext.set(mmdef::memmgr_statistics_ext);
  t.memmgr_init_then.set(mmdef::memmgr_init_then);
  t.memmgr_init.set(mmdef::memmgr_init);
  t.memmgr_print_statistics.set(mmdef::memmgr_print_statistics);
  t.memmgr_reserved61.set(mmdef::memmgr_nothing);
  t.memmgr_reserved62.set(mmdef::memmgr_nothing);
  t.memmgr_is_slim.set(mmdef::memmgr_zero);
  t.memmgr_at_exit.set(mmdef::memmgr_zero);
  t.memmgr_reserved65.set(mmdef::memmgr_two);
  t.memmgr_current_clump.set(mmdef::memmgr_current_clump);
  t.memmgr_track_peak.set(mmdef::memmgr_track_peak);
  t.memmgr_set_peak_hook.set(mmdef::memmgr_set_peak_hook);
  t.memmgr_set_pool_mode.set(mmdef::memmgr_set_pool_mode);
  t.memmgr_arena_is_unlocked.set(mmdef::memmgr_arena_is_unlocked);
  t.memmgr_clump_release.set(mmdef::memmgr_clump_release);
  t.memmgr_clump_trim.set(mmdef::memmgr_clump_trim);
  t.memmgr_default_clump.set(mmdef::memmgr_default_clump);
  t.getmem_2.set(mmdef::getmem);
  t.getmem_align16.set(mmdef::getmem_align16);
  t.getmem_null_align16_2.set(mmdef::getmem_null_align16);
  t.memmgr_getmem_2.set(mmdef::memmgr_getmem);
  t.memmgr_getmem_null_2.set(mmdef::memmgr_getmem_null);
  t.memmgr_getmem_nopool.set(mmdef::memmgr_getmem_nopool);
  t.getmem_null_2.set(mmdef::getmem_null);
  t.pool_getmem_2.set(mmdef::pool_getmem);
  t.pool_create.set(mmdef::pool_create);
  t.pool_getmem.set(mmdef::pool_getmem);
  t.relocmem_2.set(mmdef::relocmem);
  t.pool_freemem.set(mmdef::pool_freemem);
  t.pool_reset.set(mmdef::pool_reset);
  t.memmgr_arena_create_2.set(mmdef::memmgr_arena_create);
  t.pool_free.set(mmdef::pool_free);
  t.memmgr_reserved89.set(mmdef::memmgr_nothing);
  t.har_access.set(mmdef::har_access);
  t.bpool_create.set(mmdef::bpool_create);
  t.har_append.set(mmdef::har_append);
  t.bpool_getmem.set(mmdef::bpool_getmem);
  t.har_remove.set(mmdef::har_remove);
  t.bpool_freemem.set(mmdef::bpool_freemem);
  t.har_shrink.set(mmdef::har_shrink);
  t.bpool_freemem_clear.set(mmdef::bpool_freemem_clear);
  t.bpool_reset.set(mmdef::bpool_reset);
  t.bpool_free.set(mmdef::bpool_free);
  t.memmgr_register_size.set(mmdef::memmgr_register_size);
  t.xar_alloc.set(mmdef::xar_alloc);
  t.xar_alloc_clump.set(mmdef::xar_alloc_clump);
  t.xar_append.set(mmdef::xar_append);
}

// ---- Direct stubs: one jump through the slot --------------------------------

void* getmem(size_t size) { return btk_memory_table.getmem(size); }
void* getmem_null(size_t size) { return btk_memory_table.getmem_null(size); }
void* getmem_null_align16(size_t size) { return btk_memory_table.getmem_null_align16(size); }
void* getmem_align16(size_t size) { return btk_memory_table.getmem_align16(size); }
void* memmgr_getmem(memmgr_clump* clump, size_t size) { return btk_memory_table.memmgr_getmem(clump, size); }
void* memmgr_getmem_null(memmgr_clump* clump, size_t size) { return btk_memory_table.memmgr_getmem_null(clump, size); }
void* memmgr_clump_getmem(memmgr_clump* clump, size_t size) { return btk_memory_table.memmgr_clump_getmem(clump, size); }
void* memmgr_getmem_nopool(memmgr_clump* clump, size_t size) { return btk_memory_table.memmgr_getmem_nopool(clump, size); }
void* relocmem(void* block, size_t size) { return btk_memory_table.relocmem(block, size); }
void freemem(void* block) { btk_memory_table.freemem(block); }
size_t memmgr_block_size(const void* block) { return btk_memory_table.memmgr_block_size(block); }
memmgr_clump* memmgr_block_clump(const void* block) { return btk_memory_table.memmgr_block_clump(block); }
int memmgr_check_pools() { return btk_memory_table.memmgr_check_pools(); }
int memmgr_out_of_memory_seen() { return btk_memory_table.memmgr_out_of_memory_seen(); }
void memmgr_visit_clumps(memmgr_visit_fn fn, void* user, int usable_only) { btk_memory_table.memmgr_visit_clumps(fn, user, usable_only); }
int memmgr_debug_slot(memmgr_clump* clump, memmgr_debug_ops*** result) { return btk_memory_table.memmgr_debug_slot(clump, result); }
void* memmgr_user_value_set(void* value) { return btk_memory_table.memmgr_user_value_set(value); }
void* memmgr_user_value_get() { return btk_memory_table.memmgr_user_value_get(); }
memmgr_clump* memmgr_clump_create(int flags, DWORD thread_id) { return btk_memory_table.memmgr_clump_create(flags, thread_id); }
int memmgr_statistics(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak) { return btk_memory_table.memmgr_statistics(blocks, bytes, with_overhead, peak); }
int memmgr_statistics_ext(long* blocks, size_t* bytes, size_t* with_overhead, size_t* peak, int walk) { return btk_memory_table.memmgr_statistics_ext(blocks, bytes, with_overhead, peak, walk); }
void memmgr_init() { btk_memory_table.memmgr_init(); }
int memmgr_print_statistics() { return btk_memory_table.memmgr_print_statistics(); }
void memmgr_reserved61() { btk_memory_table.memmgr_reserved61(); }
void memmgr_reserved62() { btk_memory_table.memmgr_reserved62(); }
int memmgr_is_slim() { return btk_memory_table.memmgr_is_slim(); }
int memmgr_at_exit() { return btk_memory_table.memmgr_at_exit(); }
int memmgr_reserved65() { return btk_memory_table.memmgr_reserved65(); }
memmgr_clump* memmgr_current_clump() { return btk_memory_table.memmgr_current_clump(); }
void memmgr_track_peak() { btk_memory_table.memmgr_track_peak(); }
void memmgr_set_peak_hook(memmgr_peak_hook hook) { btk_memory_table.memmgr_set_peak_hook(hook); }
int memmgr_set_pool_mode(int pools_on, int page_mode) { return btk_memory_table.memmgr_set_pool_mode(pools_on, page_mode); }
void memmgr_clump_release() { btk_memory_table.memmgr_clump_release(); }
void memmgr_clump_trim() { btk_memory_table.memmgr_clump_trim(); }
memmgr_clump* memmgr_default_clump() { return btk_memory_table.memmgr_default_clump(); }
void memmgr_reserved89() { btk_memory_table.memmgr_reserved89(); }
void memmgr_register_size(size_t size) { btk_memory_table.memmgr_register_size(size); }
memmgr_pool* pool_create(size_t slot_size, size_t payload, int flags) { return btk_memory_table.pool_create(slot_size, payload, flags); }
void* pool_getmem(memmgr_pool* pool) { return btk_memory_table.pool_getmem(pool); }
void pool_freemem(void* slot) { btk_memory_table.pool_freemem(slot); }
void pool_reset(memmgr_pool* pool) { btk_memory_table.pool_reset(pool); }
void pool_free(memmgr_pool* pool) { btk_memory_table.pool_free(pool); }
memmgr_bpool* bpool_create(size_t slot_size, size_t payload, int flags) { return btk_memory_table.bpool_create(slot_size, payload, flags); }
void* bpool_getmem(memmgr_bpool* pool) { return btk_memory_table.bpool_getmem(pool); }
void bpool_freemem(memmgr_bpool* pool, void* slot) { btk_memory_table.bpool_freemem(pool, slot); }
void bpool_freemem_clear(memmgr_bpool* pool, void** slot) { btk_memory_table.bpool_freemem_clear(pool, slot); }
void bpool_reset(memmgr_bpool* pool) { btk_memory_table.bpool_reset(pool); }
void bpool_free(memmgr_bpool* pool) { btk_memory_table.bpool_free(pool); }
memmgr_arena* memmgr_arena_create(memmgr_clump* clump, size_t block_size, int flags) { return btk_memory_table.memmgr_arena_create(clump, block_size, flags); }
size_t memmgr_arena_used(memmgr_arena* arena) { return btk_memory_table.memmgr_arena_used(arena); }
void memmgr_arena_report(memmgr_arena* arena, int* blocks, size_t* used, size_t* free, int print) { btk_memory_table.memmgr_arena_report(arena, blocks, used, free, print); }
void memmgr_arena_free(memmgr_arena* arena) { btk_memory_table.memmgr_arena_free(arena); }
void memmgr_arena_reset(memmgr_arena* arena) { btk_memory_table.memmgr_arena_reset(arena); }
void* memmgr_arena_getmem(memmgr_arena* arena, size_t size) { return btk_memory_table.memmgr_arena_getmem(arena, size); }
void memmgr_arena_release_to(memmgr_arena* arena, void* address) { btk_memory_table.memmgr_arena_release_to(arena, address); }
int memmgr_arena_is_valid(memmgr_arena* arena) { return btk_memory_table.memmgr_arena_is_valid(arena); }
memmgr_clump* memmgr_arena_clump(memmgr_arena* arena) { return btk_memory_table.memmgr_arena_clump(arena); }
void memmgr_arena_rebind(memmgr_arena* arena) { btk_memory_table.memmgr_arena_rebind(arena); }
int memmgr_arena_is_unlocked(memmgr_arena* arena) { return btk_memory_table.memmgr_arena_is_unlocked(arena); }
void* xar_alloc(int count, int size, int growth) { return btk_memory_table.xar_alloc(count, size, growth); }
void* xar_alloc_clump(memmgr_clump* clump, int count, int size, int growth) { return btk_memory_table.xar_alloc_clump(clump, count, size, growth); }
void xar_free(void* array) { btk_memory_table.xar_free(array); }
int xar_count(const void* array) { return btk_memory_table.xar_count(array); }
int xar_count_checked(const void* array) { return btk_memory_table.xar_count_checked(array); }
int xar_reserved_size(const void* array) { return btk_memory_table.xar_reserved_size(array); }
void xar_params(const void* array, int* size, int* growth, int* count, int* maximum) { btk_memory_table.xar_params(array, size, growth, count, maximum); }
void* xar_last(const void* array) { return btk_memory_table.xar_last(array); }
int xar_is_tail_clear(const void* array) { return btk_memory_table.xar_is_tail_clear(array); }
int xar_max_count(int size) { return btk_memory_table.xar_max_count(size); }
void* xar_extend(void* array, int n) { return btk_memory_table.xar_extend(array, n); }
void* xar_append(void* array, int n, const void* source) { return btk_memory_table.xar_append(array, n, source); }
void* xar_insert(void* array, int index, int n, const void* source) { return btk_memory_table.xar_insert(array, index, n, source); }
void xar_remove(void* array, int index, int n) { btk_memory_table.xar_remove(array, index, n); }
void* xar_shrink(void* array, int n) { return btk_memory_table.xar_shrink(array, n); }
void xar_resize(void* array, int count) { btk_memory_table.xar_resize(array, count); }
int xar_resize_w_check(void* array, int count) { return btk_memory_table.xar_resize_w_check(array, count); }
void xar_replicate(void* array, int from, int to) { btk_memory_table.xar_replicate(array, from, to); }
void* xar_cpy(const void* array, void* out) { return btk_memory_table.xar_cpy(array, out); }
void* memmgr_xar_growth_begin(memmgr_clump* clump, int size) { return btk_memory_table.memmgr_xar_growth_begin(clump, size); }
void* xar_growth_begin(int size) { return btk_memory_table.xar_growth_begin(size); }
void gxar_begin(void* array, void* out) { btk_memory_table.gxar_begin(array, out); }
void* har_access(const void* har, int index, int* page, int* in_page) { return btk_memory_table.har_access(har, index, page, in_page); }
void har_append(void* har, int n, const void* source) { btk_memory_table.har_append(har, n, source); }
void har_remove(void* har, int index, int n) { btk_memory_table.har_remove(har, index, n); }
void har_shrink(void* har, int n) { btk_memory_table.har_shrink(har, n); }
int memmgr_init_then(void (*fn)()) { return btk_memory_table.memmgr_init_then(fn); }
