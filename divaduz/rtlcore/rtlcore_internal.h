// Private to rtlcore: the start gate, the run-time lock, the private heap and
// the start steps that other parts of the run time fill in.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "rtlcore/rtlcore.h"

/// Serialises the start and the shut-down of a self-starting module: the
/// first use runs init while later users wait for it; the last release runs
/// fini. The thread running init or fini may re-enter and is answered at
/// once with the current state. A settled gate (init done, no fini begun) is
/// entered without its lock, and a release that is not the last leaves
/// without it, so a caller holding other locks (a registry callback under
/// the run-time lock) never waits behind a start or stop.
class rtl_start_gate {
 public:
  int acquire(int (*init)());
  /// True when this release ran fini.
  bool release(void (*fini)());
  int state() const { return state_.load(std::memory_order_acquire); }
  LONG uses() const { return uses_.load(std::memory_order_acquire); }

 private:
  std::recursive_mutex mutex_;
  std::atomic<LONG> uses_{0};
  std::atomic<int> state_{BTK_E_NOT_INITIALIZED};
  std::atomic<bool> settled_{false};  // init returned and no fini has begun
  bool stopping_ = false;

  /// Under the lock, for a caller whose use is already counted.
  int start_counted(int (*init)());
};

/// The gate of the run-time core.
extern rtl_start_gate rtlcore_gate;

/// Thread that started the run time (0 before the first start).
DWORD rtl_main_thread_id();
/// Whether the calling thread is the main thread; true when none is known.
bool rtl_on_main_thread();

/// The process-wide run-time lock; a no-op while there is no context.
void rtl_lock();
void rtl_unlock();

/// The private heap (null until the start created or found it).
HANDLE rtl_private_heap();

/// Heap index of records made before the heap pool existed: the plain heap,
/// the run time's own allocator (plat::kDefaultBlocks).
constexpr int RTL_PLAIN_HEAP = -2;
/// The index a new clump takes: the calling thread's pool index, or
/// RTL_PLAIN_HEAP while there is no pool. A block always goes back to the
/// heap its clump's index names, even if a pool appears later.
int rtl_pool_index_for_new();
/// Heap-pool allocation by index (a negative index other than RTL_PLAIN_HEAP
/// means the calling thread's), zeroed on request.
void* rtl_pool_alloc(int index, size_t size, bool zero);
void* rtl_pool_realloc(int index, void* block, size_t size);
void rtl_pool_free(int index, void* block);

/// The allocator records (lazy until the start fills them).
extern btk_allocator btk_pvtheap_record;
extern btk_allocator btk_toolkit_record;

/// Fills the toolkit allocator record.
void rtl_install_toolkit_allocator();
/// Finds or makes the private heap, once whichever threads ask, and only
/// then fills the private-heap allocator record. The start calls it, and so
/// does the slim manager's first block when that comes earlier.
void rtl_setup_private_heap();
/// The heap pool of the memory manager's large blocks.
void rtl_setup_heap_pool();
/// Counts physical processor cores; -1 when they cannot be counted. The run
/// time counts them when first asked, not at start.
int rtl_count_cores();
/// Start step 4 (the page size).
void rtl_record_system_values();

/// Whether VRQ_MEMMGR_STYLE asks for the slim manager.
bool rtl_memmgr_style_is_slim(const char* style);

// ---- Start steps owned by other parts of the run time -----------------------
// Each lives in a file of its own (start_*.cpp) that the owning part replaces.

/// Fills the conversion table with its legacy converters.
void rtl_step_conversion_table();
/// Fills the wrapper table and sets up the standard streams.
void rtl_step_wrapper_table();
/// Gives the starting thread its run-time thread record when it has none.
void rtl_step_thread_record();
/// Fills and registers the module record "rtlcore" and the two one-shot
/// notifications for "i18n"; returns the registration status.
int rtl_step_register_module(btk_libs_ctx* ctx);
/// The per-stream operation records and their template, read during the
/// start without taking a further use of the run time.
struct btk_stream_ops;
btk_stream_ops* rtl_stream_ops_array_unstarted();
btk_stream_ops* rtl_stream_ops_default_unstarted();
/// Removes the notifications and the module registration.
void rtl_step_unregister_module();
/// Shut-down of the calling thread's run-time thread record: destroy it
/// (last module) or drop this module's block (others remain).
void rtl_step_thread_record_fini(bool last_module);

// ---- Published values -------------------------------------------------------

/// Removes a published value (an empty value).
void rtl_shared_clear(const char* name);

/// The core count answer for an R_NUM_PROCESSOR_CORES value: a positive
/// number wins, anything else gives the counted cores.
int rtl_cores_from(const char* value, int counted);
