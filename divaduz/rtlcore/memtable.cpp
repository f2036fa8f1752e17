// The memory table: its lazy initial content, the direct stubs and the
// default filler, all generated from the one list in memmgr_list.h.
#include <cstddef>

#include "memmgr_internal.h"
#include "rtlcore/xar.h"

// ---- the table ------------------------------------------------------------------
// Every slot starts with its lazy stub, which starts the run time and then
// calls through the same slot.

constinit btk_memtable btk_memory_table = {
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) \
  .name = btk_lazy_stub<btk_memory_table, &btk_memtable::name>,
#include "rtlcore/memmgr_list.h"
};

// ---- layout -------------------------------------------------------------------------
// A slot's number is its place in the table; the compiler checks it.

#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) \
  static_assert(offsetof(btk_memtable, name) == (slot) * sizeof(void*), "slot number of " #name);
#include "rtlcore/memmgr_list.h"
static_assert(sizeof(btk_memtable) == BTK_MEMTABLE_SLOTS * sizeof(void*));

// ---- the default filler ---------------------------------------------------------------

void memmgr_fill_default() {
  btk_memtable& t = btk_memory_table;
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) t.name.set(mmdef::def);
#include "rtlcore/memmgr_list.h"
}

// ---- direct stubs: one jump through the slot ----------------------------------------

#define BTK_MEM_STUB_ENTRY(name, result, params, args) \
  result name params { return btk_memory_table.name args; }
#define BTK_MEM_STUB_SECOND(name, result, params, args)
#define BTK_MEM(slot, kind, name, result, params, args, def, slim_ns, slim) \
  BTK_MEM_STUB_##kind(name, result, params, args)
#include "rtlcore/memmgr_list.h"
#undef BTK_MEM_STUB_ENTRY
#undef BTK_MEM_STUB_SECOND
