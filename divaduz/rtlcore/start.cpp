// The run-time start and shut-down, the use count, and the library context
// that all modules of the process share.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "plat/env.h"
#include "plat/sync.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/wstr.h"
#include "rtlcore/modreg.h"
#include "rtlcore_internal.h"

unsigned char btk_unicode_disabled = 1;

constinit rtl_start_gate rtlcore_gate;

namespace {

std::atomic<btk_libs_ctx*> g_ctx{nullptr};
std::atomic<DWORD> g_starting_thread{0};
bool g_running = false;  // between a start and its shut-down
// Read by sweeps on threads of their own.
std::atomic<bool> g_unload_allowed{false};

constexpr DWORD kCwdChars = 261;

void* zeroed_pvtheap(size_t size) {
  void* p = btk_pvtheap_alloc(size);
  if (p != nullptr) std::memset(p, 0, size);
  return p;
}

// A root record: the first module of the process.
btk_libs_ctx* create_root() {
  auto* ctx = static_cast<btk_libs_ctx*>(zeroed_pvtheap(sizeof(btk_libs_ctx)));
  if (ctx == nullptr) return nullptr;
  auto* table = static_cast<btk_module_entry*>(
      zeroed_pvtheap(sizeof(btk_module_entry) * BTK_MODULE_TABLE_SIZE));
  if (table == nullptr) {
    btk_pvtheap_free(ctx);
    return nullptr;
  }
  for (int i = 0; i < BTK_MODULE_TABLE_SIZE; ++i) InitializeCriticalSection(&table[i].lock);
  ctx->self = ctx;
  ctx->root = ctx;
  ctx->flags = BTK_CTX_ROOT;
  if (plat::environment_storage("NOINTERACT") != nullptr) ctx->flags |= BTK_CTX_NONINTERACTIVE;
  ctx->slot = 0;
  ctx->users = 1;
  ctx->tls_index = TLS_OUT_OF_INDEXES;
  ctx->main_thread = GetCurrentThreadId();
  ctx->module_table = table;
  table[0].owner = ctx;
  ctx->module_lock = &table[0].lock;
  ctx->flags |= BTK_CTX_COMPLETE;
  return ctx;
}

// A record that links to another module's root; null when the module table
// has no free entry left.
btk_libs_ctx* join_root(btk_libs_ctx* root) {
  auto* ctx = static_cast<btk_libs_ctx*>(zeroed_pvtheap(sizeof(btk_libs_ctx)));
  if (ctx == nullptr) return nullptr;
  ctx->self = ctx;
  ctx->root = root;
  ctx->flags = root->flags & 0xFFu;
  ctx->tls_index = TLS_OUT_OF_INDEXES;
  ctx->main_thread = root->main_thread;
  ctx->module_table = root->module_table;
  InterlockedIncrement(&root->users);
  for (int i = 1; i < BTK_MODULE_TABLE_SIZE && ctx->slot == 0; ++i) {
    btk_module_entry& entry = root->module_table[i];
    EnterCriticalSection(&entry.lock);
    if (entry.owner == nullptr) {
      entry.owner = ctx;
      ctx->slot = i;
      ctx->module_lock = &entry.lock;
    }
    LeaveCriticalSection(&entry.lock);
  }
  if (ctx->slot == 0) {
    InterlockedDecrement(&root->users);
    btk_pvtheap_free(ctx);
    return nullptr;
  }
  ctx->flags |= BTK_CTX_COMPLETE;
  return ctx;
}

void destroy_root(btk_libs_ctx* root) {
  btk_dlm_tables_free(root);
  btk_exit_registry_free(root);
  for (int i = 0; i < BTK_MODULE_TABLE_SIZE; ++i) DeleteCriticalSection(&root->module_table[i].lock);
  btk_pvtheap_free(root->module_table);
  btk_pvtheap_free(root->initial_cwd);
  btk_pvtheap_free(root);
}

// A joining module leaves: its module-table entry is cleared under the
// entry's lock and its record freed.
void detach(btk_libs_ctx* ctx) {
  btk_exit_registry_free(ctx);
  ctx->users = 0;
  btk_module_entry& entry = ctx->root->module_table[ctx->slot];
  EnterCriticalSection(&entry.lock);
  if (entry.owner == ctx) entry.owner = nullptr;
  LeaveCriticalSection(&entry.lock);
  btk_pvtheap_free(ctx);
}

// The context record, its lock and thread-local slot.
btk_libs_ctx* set_up_context(btk_libs_ctx* root) {
  if (root != nullptr && (root->self != root || (root->flags & BTK_CTX_ROOT) == 0)) root = nullptr;
  if (root != nullptr) {
    btk_libs_ctx* ctx = join_root(root);
    if (ctx == nullptr) return nullptr;
    ctx->tls_index = root->tls_index;
    ctx->rtl_lock = root->rtl_lock;
    return ctx;
  }
  btk_libs_ctx* ctx = create_root();
  if (ctx == nullptr) return nullptr;
  auto* lock = static_cast<CRITICAL_SECTION*>(zeroed_pvtheap(sizeof(CRITICAL_SECTION)));
  if (lock == nullptr) {
    destroy_root(ctx);
    return nullptr;
  }
  InitializeCriticalSection(lock);
  ctx->rtl_lock = lock;
  ctx->tls_index = TlsAlloc();
  WCHAR cwd[kCwdChars];
  DWORD n = GetCurrentDirectoryW(kCwdChars, cwd);
  if (n > 0 && n < kCwdChars) ctx->initial_cwd = btk_wcsdup_pvtheap(cwd);
  btk_shared_set("LIBS_CTX", reinterpret_cast<uintptr_t>(ctx));
  return ctx;
}

}  // namespace

// ---- The gate ---------------------------------------------------------------

int rtl_start_gate::acquire(int (*init)()) {
  LONG n = uses_.load(std::memory_order_acquire);
  while (n > 0 && settled_.load(std::memory_order_acquire)) {
    if (!uses_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) continue;
    if (settled_.load(std::memory_order_acquire)) return state_.load(std::memory_order_acquire);
    // A stop began after the count was read, and a new user came in since:
    // the use taken here stays counted, and the start is settled under the lock.
    std::lock_guard<std::recursive_mutex> guard(mutex_);
    return start_counted(init);
  }
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  uses_.fetch_add(1, std::memory_order_acq_rel);
  return start_counted(init);
}

int rtl_start_gate::start_counted(int (*init)()) {
  if (!stopping_ && !settled_.load(std::memory_order_acquire) &&
      state_.load(std::memory_order_acquire) == BTK_E_NOT_INITIALIZED) {
    state_.store(BTK_E_IN_PROGRESS, std::memory_order_release);
    state_.store(init(), std::memory_order_release);
    settled_.store(true, std::memory_order_release);
  }
  return state_.load(std::memory_order_acquire);
}

bool rtl_start_gate::release(void (*fini)()) {
  // A use that is not the last leaves without the lock: a module stop runs
  // under the run-time lock, which the start takes inside this one.
  LONG n = uses_.load(std::memory_order_acquire);
  while (n > 1) {
    if (uses_.compare_exchange_weak(n, n - 1, std::memory_order_acq_rel)) return false;
  }
  std::lock_guard<std::recursive_mutex> guard(mutex_);
  LONG left = uses_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left < 0) {  // more releases than uses: ignore the extra one
    uses_.store(0, std::memory_order_release);
    return false;
  }
  if (left != 0 || stopping_) return false;
  stopping_ = true;
  settled_.store(false, std::memory_order_release);
  fini();
  state_.store(BTK_E_NOT_INITIALIZED, std::memory_order_release);
  stopping_ = false;
  return true;
}

// ---- Use count --------------------------------------------------------------

int rtlcore_acquire() { return rtlcore_gate.acquire(rtlcore_init); }

int rtlcore_once() {
  int state = rtlcore_gate.acquire(rtlcore_init);
  std::atexit(rtlcore_release);
  return state;
}

void rtlcore_release() { rtlcore_gate.release(rtlcore_fini); }

bool rtl_memmgr_style_is_slim(const char* style) {
  return style != nullptr && (std::strcmp(style, "slim") == 0 || std::strcmp(style, "purify") == 0);
}

int rtlcore_init() {
  g_starting_thread.store(GetCurrentThreadId(), std::memory_order_release);
  g_running = true;
  g_unload_allowed.store(true, std::memory_order_release);

  // Everything after the memory table may allocate.
  if (rtl_memmgr_style_is_slim(plat::environment_storage("VRQ_MEMMGR_STYLE"))) {
    memmgr_fill_slim();
  } else {
    memmgr_fill_default();
  }
  rtl_step_conversion_table();
  rtl_step_wrapper_table();
  rtl_record_system_values();

  auto* root = reinterpret_cast<btk_libs_ctx*>(btk_shared_get("LIBS_CTX"));
  rtl_setup_private_heap();
  rtl_setup_heap_pool();

  btk_libs_ctx* ctx = set_up_context(root);
  g_ctx.store(ctx, std::memory_order_release);

  rtl_install_toolkit_allocator();
  btk_unicode_disabled = plat::environment_storage("BTK_UNICODE_DISABLED") != nullptr ? 1 : 0;

  rtl_step_thread_record();
  btk_memory_table.memmgr_init();
  return rtl_step_register_module(ctx);
}

void rtlcore_fini() {
  if (!g_running) return;
  g_running = false;
  g_unload_allowed.store(false, std::memory_order_release);
  rtl_step_unregister_module();
  btk_libs_ctx* ctx = g_ctx.load(std::memory_order_acquire);
  if (ctx == nullptr) return;
  btk_libs_ctx* root = ctx->root;
  bool last = InterlockedDecrement(&root->users) == 0;
  rtl_step_thread_record_fini(last);
  g_ctx.store(nullptr, std::memory_order_release);
  if (last) {
    // The last module takes the lock and the thread-local slot down with
    // the root record.
    CRITICAL_SECTION* lock = root->rtl_lock;
    DWORD tls = root->tls_index;
    if (ctx != root) detach(ctx);
    rtl_shared_clear("LIBS_CTX");
    destroy_root(root);
    if (lock != nullptr) {
      DeleteCriticalSection(lock);
      btk_pvtheap_free(lock);
    }
    if (tls != TLS_OUT_OF_INDEXES) TlsFree(tls);
    return;
  }
  if (ctx != root) detach(ctx);
}

// ---- Context ----------------------------------------------------------------

bool btk_unload_allowed() { return g_unload_allowed.load(std::memory_order_acquire); }

btk_libs_ctx* btk_get_libs_ctx() { return g_ctx.load(std::memory_order_acquire); }

void btk_libs_ctx_addref(btk_libs_ctx* ctx) {
  if (ctx != nullptr) InterlockedIncrement(&ctx->users);
}

void rtl_lock() {
  if (btk_libs_ctx* ctx = btk_get_libs_ctx(); ctx != nullptr && ctx->rtl_lock != nullptr)
    EnterCriticalSection(ctx->rtl_lock);
}

void rtl_unlock() {
  if (btk_libs_ctx* ctx = btk_get_libs_ctx(); ctx != nullptr && ctx->rtl_lock != nullptr)
    LeaveCriticalSection(ctx->rtl_lock);
}

DWORD rtl_main_thread_id() {
  if (btk_libs_ctx* ctx = btk_get_libs_ctx(); ctx != nullptr) return ctx->main_thread;
  return g_starting_thread.load(std::memory_order_acquire);
}

bool rtl_on_main_thread() {
  DWORD main = rtl_main_thread_id();
  return main == 0 || main == GetCurrentThreadId();
}
