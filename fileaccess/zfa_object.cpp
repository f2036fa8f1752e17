// Life cycle of the file object: allocation from the record pool, recycling,
// release, copy and free, and the optional allocation registry.
#include <atomic>
#include <cstdint>
#include <cstring>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "fileaccess/zfaio.h"
#include "fileaccess/zfaloc.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/print.h"
#include "rtlcore/xar.h"
#include "zfa_internal.h"

namespace {

std::atomic<btkPathStyle> g_style{btkPathStyle::native};

btk_once g_start_once{};
memmgr_pool* g_pool = nullptr;

// Pointers print whole on a 64-bit system.
unsigned long long addr(const void* p) { return static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(p)); }

void start_layer(void*) {
  zfa_ctw_services_start();
  zfa_register_builtin_location_types();
  g_pool = pool_create(sizeof(Zfa), 0, 0);
}

// ---- allocation registry -------------------------------------------------------------

struct MemRow {
  Zfa* object;
  char name[ZFA_NAME_SIZE];  // the name at the last free
  int live;
};

btk_once g_registry_once{};
thr_handle g_registry_lock = nullptr;
MemRow* g_rows = nullptr;
int g_live = 0;
int g_entries = -1;  // -1: the registry is off

void registry_lock() {
  thr_call_once(&g_registry_once, &g_registry_lock, thr_mutex_holder_init_recursive, nullptr);
  thr_mutex_lock(g_registry_lock);
}

}  // namespace

btkPathStyle zfa_path_style() { return g_style.load(std::memory_order_relaxed); }
void zfa_set_path_style(btkPathStyle style) { g_style.store(style, std::memory_order_relaxed); }
bool zfa_windows_style() { return zfa_path_style() == btkPathStyle::windows; }
char zfa_separator() { return zfa_windows_style() ? '\\' : '/'; }

void zfa_trace(const char* name, const char* format, ...) {
  if (!run_mode_is(ZFA_TRACE_RUN_MODE)) return;
  va_list args;
  va_start(args, format);
  dbg_info_msg_va(name, format, args);
  va_end(args);
}

void zfa_init(Zfa* z) {
  std::memset(z, 0, sizeof *z);
  z->magic = ZFA_MAGIC;
  z->obj_type = ZFA_TYPE_UNDECIDED;
  z->encoding = ZFA_ENC_UNDETERMINED;
  z->location_type = ZfaStdFilesystem;
}

int zfa_alloc_zel_file(Zfa** out) {
  if (out == nullptr) return ZFA_ERR_INVALID;
  thr_call_once(&g_start_once, nullptr, start_layer, nullptr);
  Zfa* z = memmgr_special_mode() != nullptr ? static_cast<Zfa*>(getmem(sizeof(Zfa)))
                                             : static_cast<Zfa*>(pool_getmem(g_pool));
  if (z == nullptr) return ZFA_ERR_NO_MEMORY;
  zfa_init(z);
  zfa_trace("zfa_alloc_zel_file", "Created new zfa at: %llx\n", addr(z));
  zfa_mem_debug(z, 1);
  *out = z;
  return ZFA_OK;
}

int zfa_recycle_zel_file(Zfa** z) {
  if (z == nullptr) return ZFA_ERR_INVALID;
  if (*z == nullptr) return zfa_alloc_zel_file(z);
  zfa_trace("zfa_recycle_zel_file", "initializing zfa at %llx", addr(*z));
  if (zfa_valid(*z)) zfa_release(*z);
  zfa_init(*z);
  return ZFA_OK;
}

int zfa_release(Zfa* z) {
  if (!zfa_valid(z)) return ZFA_ERR_INVALID;
  zfa_loc_fn fn = nullptr;
  Zfa* target = z;
  if (zfaloc_get_func(&target, ZfaFree, PLM_CALL_F, &fn) == 1)
    reinterpret_cast<zfa_plm<PLM_CALL_F>::type>(fn)(target);
  zel_attachment_free_all(&z->attachments);
  z->magic = 0;
  z->flags = 0;
  return ZFA_OK;
}

int zfa_free_zel_file(Zfa** zp) {
  const char* name = "zfa_free_zel_file";
  if (zp == nullptr) return ZFA_ERR_INVALID;
  Zfa* z = *zp;
  if (z == nullptr) {
    zfa_trace(name, "Not freeing NULL zfa\n");
    return ZFA_ERR_INVALID;
  }
  if (z->magic != ZFA_MAGIC) {
    dbg_err_crash(name, "Not freeing invalid zfa at: %llx\n", addr(z));
    return ZFA_ERR_INVALID;
  }
  if (z->flags & ZFA_F_OPEN) {
    dbg_err_crash(name, "Attempting to free open file");
    return ZFA_ERR_BUSY;
  }
  if (z == zfa_shared_cur_dir()) {
    dbg_err_crash(name, "Attempting to free Cur_Dir structure");
    return ZFA_ERR_BAD_NAME;
  }
  if (z->flags & ZFA_F_SUBSTITUTE) dbg_err_crash(name, "Has substitute stream");
  zfa_trace(name, "Freeing zfa at: %llx\n", addr(z));
  zfa_mem_debug(z, 0);
  zfa_release(z);
  freemem_clear(zp);
  return ZFA_OK;
}

int zfa_copy(Zfa* from, Zfa* to) {
  if (!zfa_valid(from) || !zfa_valid(to)) return ZFA_ERR_INVALID;
  if (from == to) return ZFA_OK;
  zfa_release(to);
  std::memcpy(to, from, sizeof *to);
  to->flags &= ~(ZFA_F_OPEN | ZFA_F_BORROWED_STREAM | ZFA_F_STREAM_LENT | ZFA_F_SUBSTITUTE);
  to->stream = nullptr;
  zel_attachment_copy_all(&from->attachments, &to->attachments, to);
  return ZFA_OK;
}

Zfa* zfa_duplicate(Zfa* z) {
  if (!zfa_valid(z)) return nullptr;
  Zfa* copy = nullptr;
  if (zfa_alloc_zel_file(&copy) != ZFA_OK) return nullptr;
  zfa_copy(z, copy);
  return copy;
}

// ---- allocation registry -------------------------------------------------------------

void zfa_mem_debug_switch(int on) {
  registry_lock();
  xar_free(&g_rows);
  g_live = 0;
  g_entries = on ? 0 : -1;
  thr_mutex_unlock(g_registry_lock);
}

void zfa_mem_debug(Zfa* z, int allocating) {
  const char* name = "zfa_mem_debug";
  if (g_entries == -1) return;
  registry_lock();
  if (g_entries != -1) {
    if (z == nullptr) {
      if (!allocating) {
        dbg_info_msg(name, "total of %d zfas, %d entries", g_live, g_entries);
      } else {
        dbg_info_msg(name, "%d allocated zfas", g_live);
        for (int i = 0; i < g_entries; ++i)
          if (g_rows[i].live)
            stdio_redirect_printf("%d, at %p, %s\n", i, static_cast<void*>(g_rows[i].object),
                                  g_rows[i].object->name);
      }
    } else {
      int at = -1;
      for (int i = 0; i < g_entries; ++i)
        if (g_rows[i].object == z) {
          at = i;
          break;
        }
      if (allocating) {
        if (at >= 0 && g_rows[at].live) {
          dbg_info_msg(name, "double allocation at %llx", addr(z));
        } else {
          if (at < 0) {
            if (g_rows == nullptr) g_rows = static_cast<MemRow*>(xar_alloc(0, sizeof(MemRow), 16));
            auto* row = g_rows != nullptr ? static_cast<MemRow*>(xar_extend(&g_rows, 1)) : nullptr;
            if (row != nullptr) {
              row->object = z;
              at = g_entries++;
            }
          }
          if (at >= 0) {
            g_rows[at].live = 1;
            ++g_live;
          }
        }
      } else if (at < 0) {
        dbg_info_msg(name, "freeing unknown zfa at %llx", addr(z));
      } else {
        if (!g_rows[at].live)
          dbg_info_msg(name, "freeing %s, now %s, at %llx twice", g_rows[at].name, z->name, addr(z));
        else
          --g_live;
        std::memcpy(g_rows[at].name, z->name, sizeof g_rows[at].name);
        g_rows[at].live = 0;
      }
    }
  }
  thr_mutex_unlock(g_registry_lock);
}
