// The asynchronous event core's process-wide context ("asyncore"): the
// records that every module of the process carrying the base library
// shares, the two run-time mutexes built on shared critical sections, the
// event core's use count, and the run-time reference records with which a
// module holds the run time for its lifetime.
//
// What the vectors, table records and attached objects mean belongs to the
// event core; here they are only created, shared and released.
#pragma once

#include <cstdint>

#include "plat/sync.h"
#include "plat/types.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/sync.h"

// Words of the library context's reserved block that the base library uses.
constexpr int BTK_CTX_WORD_EVENTCORE = 0;  // the event-core context record
constexpr int BTK_CTX_WORD_UUID = 1;       // the UUIDs' random-source record

// ---- run-time reference records ---------------------------------------------

/// {acquire, release, status}: status starts at 33 (BTK_E_NOT_INITIALIZED).
struct btk_rtl_ref {
  int (*acquire)();
  void (*release)();
  int status;
};

/// On first use (status 33) the status becomes acquire's result, acquire is
/// cleared and release is registered as an exit handler of the calling
/// module (with the module's exit function at atexit for its first
/// handler). Returns the status. Safe on any thread.
int btk_rtl_ref_ensure(btk_rtl_ref* ref);

// ---- the event core's use count ---------------------------------------------

/// One use; the first starts the core (state 162 meanwhile). Every use
/// returns the start's status.
int btkEventCoreAcquire();
/// Drops one use; the last ends the core and returns the state to 33.
void btkEventCoreReleaseUse();
/// The end of the core, run by the last release.
void btkEventCoreRelease();
/// The state: 33, 162 or the start's status.
int btkEventCoreState();

// ---- holders ----------------------------------------------------------------

/// {count, capacity, items}; items from the private heap.
struct btk_vec_holder {
  int count;
  int capacity;
  void** items;
};

/// Capacity for n items rounded up to an even number; existing items kept,
/// new ones cleared. False without memory (the holder unchanged).
bool btk_vec_grow(btk_vec_holder* vec, int n);
/// Appends one item; false without memory.
bool btk_vec_push(btk_vec_holder* vec, void* item);
/// Count and capacity 0, items freed.
void btk_vec_release(btk_vec_holder* vec);

/// {function, argument}: releasing calls function(argument) when both are
/// set and then clears the argument.
struct btk_callback_holder {
  void (*function)(void* arg);
  void* arg;
};
void btk_callback_release(btk_callback_holder* holder);

// ---- records ----------------------------------------------------------------

/// A record shared by entries of the contexts' first vectors.
struct btk_ec_shared {
  LONG users;
  void* buffers[2];
  CRITICAL_SECTION* lock;
  btk_callback_holder attached;
};

/// An entry of a context's first vector.
struct btk_ec_entry {
  LONG users;
  void* buffers[2];
  btk_ec_shared* shared;
};

/// An entry of a context's second vector.
struct btk_ec_buffer {
  void* buffer;
};

/// A node of a table record's list.
struct btk_ec_node {
  btk_ec_node* next;
  void* buffers[2];
  btk_vec_holder lists[3];
};

/// A table record of the inner record.
struct btk_ec_table {
  char* text;
  btk_ec_node* nodes;
};

/// One per process, shared by every context record.
struct btk_ec_inner {
  void* reserved;
  LONG users;
  btk_vec_holder vectors[3];  // [0] starts with one null entry; [1] and [2] hold one shared table
  btk_vec_holder further[2];
  CRITICAL_SECTION* lock;     // behind the second event-core mutex
  btk_callback_holder attached;
  void* reserved_block[8];
};

/// One per module.
struct btk_ec_context {
  void* reserved;
  LONG users;
  btk_libs_ctx* libs;
  btk_ec_context* parent;  // the root module's context (itself for the root's)
  uint32_t flags;          // BTK_EC_VRQSRC when VRQSRC is set and not empty
  btk_ec_inner* inner;
  btk_vec_holder vectors[2];
  btk_callback_holder attached;
  CRITICAL_SECTION* shared_lock;  // behind the first event-core mutex
  void* reserved_block[8];
  void* arrived;  // the "asyncore" module's record while it is registered
};

constexpr uint32_t BTK_EC_VRQSRC = 0x1;

// ---- module start and stop --------------------------------------------------

/// The module's start: the core's one-time start, the shared records, the
/// two mutexes and the "asyncore" notifications. 0, or a status.
int btk_eventcore_module_start();
/// The module's stop: undoes the start.
void btk_eventcore_module_stop();

/// The module's context record and mutexes (null before the start).
btk_ec_context* btk_eventcore_context();
btkMutexHandle* btk_eventcore_mutex(int which);  // 0 or 1

/// For a program's static initialisers: starts the module on construction
/// and stops it on destruction.
class btkEventCoreModule {
 public:
  btkEventCoreModule() { btk_eventcore_module_start(); }
  ~btkEventCoreModule() { btk_eventcore_module_stop(); }
  btkEventCoreModule(const btkEventCoreModule&) = delete;
  btkEventCoreModule& operator=(const btkEventCoreModule&) = delete;
};
