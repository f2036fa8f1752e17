// The core's start and end. A static initialiser takes the first use, so the
// core exists before main; modules of the same process share the record
// through the library context (the primary context is its own master).
#include <cstdlib>

#include "asyncore/asyncore.h"
#include "asyncore/btkevbus.h"
#include "asyncore/btkthr.h"
#include "plat/sync.h"
#include "plat/virtmem.h"
#include "rtlcore/modreg.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"
#include "rtlcore/thread_record.h"
#include "srcaevents/asyncore_internal.h"

int btkThrPoolSize = 2;

namespace {

btkStartGate g_gate;
btkAsyncoreCore* g_current = nullptr;
// Set while the process ends: threads of their own (dispatches of owner
// word 1) may still be finishing and reach the core and its bus.
bool g_exiting = false;

btkAsyncoreCore* core_new() {
  auto* core = static_cast<btkAsyncoreCore*>(btk_pvtheap_alloc(sizeof(btkAsyncoreCore)));
  if (core == nullptr) return nullptr;
  *core = btkAsyncoreCore{};
  core->self = core;
  core->users = 1;
  return core;
}

void** core_slot(btk_libs_ctx* ctx) { return &ctx->reserved[BTK_CTX_WORD_ASYNCORE]; }

void core_release() {
  btkAsyncoreCore* core = g_current;
  if (core != nullptr && InterlockedDecrement(&core->users) == 0) {
    delete core->pool;
    core->pool = nullptr;
    // While the process ends the record and its bus stay for threads that
    // are still finishing.
    if (!g_exiting) {
      delete static_cast<btkEvBus*>(core->bus);
      core->bus = nullptr;
      btk_pvtheap_free(core);
    }
  }
  if (!g_exiting) {
    g_current = nullptr;
    btk_libs_ctx* ctx = btk_get_libs_ctx();
    if (ctx != nullptr && *core_slot(ctx) == core) *core_slot(ctx) = nullptr;
  }
  rtlcore_release();
}

void release_at_exit() {
  g_exiting = true;
  btkAsyncoreRelease();
}

struct AsyncoreStaticStart {
  AsyncoreStaticStart() {
    btkAsyncoreAcquire();
    std::atexit(release_at_exit);
    btkThrJobStaticsInit();
    int status = 0;
    btk_dlm_ntf_register("asyncore", btkDlExtSweepStart, nullptr, nullptr, &status);
    btk_dlm_ntf_register_fini("asyncore", btkDlExtSweepStop, nullptr, nullptr, &status);
  }
} g_static_start;

}  // namespace

int btkStartGate::Acquire(int (*start)()) {
  int before = users.fetch_add(1);
  if (before == 0) {
    state.store(162);
    state.store(start());
  } else if (before > 0) {
    // The first caller may not have marked the start yet.
    while (state.load() == 33) SwitchToThread();
  }
  return state.load();
}

bool btkStartGate::Release() { return users.fetch_sub(1) == 1; }

int btkThrPoolSizeFor(int cores) { return cores >= 3 ? cores - 1 : 2; }

int btkAsyncoreAcquire() { return g_gate.Acquire(btkAsyncoreInit); }

int btkAsyncoreInit() {
  rtlcore_acquire();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  if (ctx != nullptr) {
    bool primary = (ctx->flags & BTK_CTX_ROOT) != 0;
    void** slot = core_slot(ctx);
    if (primary && *slot == nullptr) *slot = core_new();
    btk_libs_ctx* master = primary || ctx->root == nullptr ? ctx : ctx->root;
    auto* master_core = static_cast<btkAsyncoreCore*>(*core_slot(master));
    if (master_core == nullptr) {
      if (*slot == nullptr) *slot = core_new();
    } else if (!primary) {
      *slot = master_core;
      InterlockedIncrement(&master_core->users);
    }
    g_current = static_cast<btkAsyncoreCore*>(*slot);
  }
  btkThrPoolSize = btkThrPoolSizeFor(btk_num_processor_cores());
  if (btk_thread_record() == nullptr) return BTK_E_INTERNAL_ERROR;
  if (g_current != nullptr && g_current->pool == nullptr) g_current->pool = new btkThrPool;
  if (g_current != nullptr && g_current->bus == nullptr) g_current->bus = btk_ev_bus_create();
  btk_thr_pool_join_calling_thread();
  return 0;
}

void btkAsyncoreRelease() {
  if (!g_gate.Release()) return;
  core_release();
  g_gate.state.store(33);
}

btkAsyncoreCore* btkAsyncoreCurrent() { return g_current; }
