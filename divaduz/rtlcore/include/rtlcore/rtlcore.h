// The run-time core's start and library context.
//
// The run time starts itself on the first call through any table slot (or on
// rtlcore_acquire) and shuts down when its last use is released. All modules
// of a process share one library context, private heap, run-time lock and
// thread-local slot; they find them through "BTK_<name>:<pid>" environment
// variables, so child processes never pick up their parent's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "plat/sync.h"
#include "plat/types.h"
#include "rtlcore/lazy_table.h"
#include "rtlcore/status.h"

// ---- Start and use count ----------------------------------------------------

/// Takes one use; the first runs the start. Returns the start state: 0 once
/// started. A call made while another thread runs the start waits for it.
int rtlcore_acquire();
/// rtlcore_acquire, and registers rtlcore_release with atexit (every call).
int rtlcore_once();
/// Drops one use; the last runs rtlcore_fini and returns to "not started".
void rtlcore_release();
/// The start itself; reached only through rtlcore_acquire and rtlcore_once.
int rtlcore_init();
/// The shut-down; reached only through rtlcore_release.
void rtlcore_fini();

// ---- Library context --------------------------------------------------------

constexpr uint32_t BTK_CTX_ROOT = 0x80000000u;
constexpr uint32_t BTK_CTX_COMPLETE = 0x40000000u;
constexpr uint32_t BTK_CTX_DISPATCHING = 0x400u;
constexpr uint32_t BTK_CTX_NONINTERACTIVE = 0x1u;
constexpr int BTK_MODULE_TABLE_SIZE = 256;
constexpr int BTK_CTX_RESERVED_WORDS = 16;

struct btk_libs_ctx;

/// One entry of the module table: the owning context (null when free) and
/// the entry's own lock.
struct btk_module_entry {
  btk_libs_ctx* owner;
  CRITICAL_SECTION lock;
};

using btk_abort_hook = int (*)(const char* message, const char* file, int line,
                               const char* function);
using btk_crash_hook = int (*)(const char* message);
using btk_exit_hook = void (*)(int code);
using btk_traceback_hook = int (*)(void* info);

/// One per module; the first module's record is the root the others link to.
struct btk_libs_ctx {
  btk_libs_ctx* self;
  btk_libs_ctx* root;
  uint32_t flags;
  int slot;                       // index in the module table, 0 for the root
  LONG users;                     // root: modules using the context
  CRITICAL_SECTION* rtl_lock;     // the process-wide run-time lock (the root's)
  DWORD tls_index;                // run-time thread slot, TLS_OUT_OF_INDEXES until set
  CRITICAL_SECTION* module_lock;  // this module's module-table entry lock
  DWORD main_thread;
  void* dlm_modules;              // module registry tables and deferred commands
  void* dlm_callbacks;
  void* dlm_cmd_head;
  void* dlm_cmd_tail;
  btk_crash_hook crash_hook;
  btk_traceback_hook traceback_hook;
  btk_exit_hook exit_hook;
  btk_abort_hook abort_hook[2];
  void* shared_allocator;         // reserved; nothing stores one
  btk_module_entry* module_table;
  char16_t* initial_cwd;
  void* reserved[BTK_CTX_RESERVED_WORDS];  // process-wide objects of other libraries
  void* exit_registry;
};

/// This module's context record, null while the run time is not started.
btk_libs_ctx* btk_get_libs_ctx();
/// Takes one use of the context for a process-wide object of another library.
void btk_libs_ctx_addref(btk_libs_ctx* ctx);

// ---- Published values -------------------------------------------------------

/// Reads "BTK_<name>:<pid>" as lower-case hexadecimal; 0 when absent or malformed.
uintptr_t btk_shared_get(const char* name);
/// Publishes "BTK_<name>:<pid>=<value in lower-case hex>" in the environment.
void btk_shared_set(const char* name, uintptr_t value);

// ---- Fatal stop, hooks ------------------------------------------------------

/// Fatal stop: an abort hook may cancel (returns 0) and btk_abort returns;
/// otherwise prints the message with "%s\n" and ends the process with 1 (in
/// non-interactive mode through btk_crash first).
void btk_abort(const char* message, const char* function, const char* file, int line);
/// Calls the crash hook and returns its result; without one, ends the
/// process abnormally (SIGABRT) after flushing standard output.
int btk_crash(const char* message);
/// Stops through btk_abort when an invariant does not hold: where going on
/// would corrupt a message, a count or a record (as zmq_assert stops).
/// The caller's place comes from the compilers' builtins, which clang has
/// where its <source_location> is empty.
inline void btk_assert(bool holds, const char* invariant, const char* function = __builtin_FUNCTION(),
                       const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
  if (!holds) btk_abort(invariant, function, file, line);
}
/// Calls the exit hook with the code, then exit(code).
[[noreturn]] void btk_exit(int code);
int btk_win_traceback(void* info);
void btk_set_win_traceback(btk_traceback_hook hook, int force);
/// True when no thread has claimed the traceback; query 0 also claims it.
bool btk_traceback_claim(int query);

// ---- System values ----------------------------------------------------------

/// R_NUM_PROCESSOR_CORES when positive, else the physical cores counted at
/// start; fixed by the first call.
int btk_num_processor_cores();
/// Whether libraries may still be unloaded: false once the run time shuts
/// down.
bool btk_unload_allowed();
/// The system page size recorded at start (4096 until then).
DWORD btk_page_size();
/// Copies the directory the run time keeps for it (nothing records one, so it
/// is empty) and returns its length; a buffer shorter than length + 1 gets
/// nothing and the answer is length + 1; a null buffer with a non-zero
/// capacity gives -1. Callers take 0 as "no directory".
int btk_get_initial_cwd(char16_t* buffer, int capacity);
/// Whether the calling thread started the run time (true with no context).
bool btk_is_main_thread();
/// Thread id of a thread handle; 0 on failure.
DWORD btk_thread_id_of(HANDLE thread);

/// 1 while the process keeps to legacy (non-Unicode) text conversion; the
/// start sets it from BTK_UNICODE_DISABLED.
extern unsigned char btk_unicode_disabled;

// ---- Allocator records ------------------------------------------------------

/// Three slots: allocate, reallocate, free.
struct btk_allocator {
  btk_slot<void*(size_t size)> alloc;
  btk_slot<void*(void* block, size_t size)> realloc;
  btk_slot<void(void* block)> free;
};

/// The toolkit allocator: getmem, relocmem and freemem with size 0 taken as 1.
void* btk_alloc(size_t size);
void* btk_realloc(void* block, size_t size);
void btk_free(void* block);
btk_allocator* btk_default_allocator();
/// getmem with a size of 0 taken as 1.
void* btk_getmem_nonzero(size_t size);
/// freemem of a non-null block; the size is ignored.
void freemem_sized(void* block, size_t size);

/// The private-heap allocator: the run time's own records live here.
void* btk_pvtheap_alloc(size_t size);
void* btk_pvtheap_realloc(void* block, size_t size);
void btk_pvtheap_free(void* block);
void btk_pvtheap_free_entry(void* block);
size_t btk_pvtheap_size(const void* block);

/// Heap pool of the memory manager's large blocks (malloc without a pool).
int btk_pvtheap_pool_index();
void* btk_pvtheap_pool_alloc(int index, size_t size);
void btk_pvtheap_pool_free(void* block);
void* btk_pvtheap_pool_realloc(int index, void* block, size_t size);
