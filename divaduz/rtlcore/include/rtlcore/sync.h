// Locks of the base toolkit: mutex handles over critical sections, condition
// variables (the system's, or emulated with events), the re-entrant
// reader/writer lock, lock API objects that give each lock kind one table of
// operations, slim reader/writer locks, atomics and processor affinity.
//
// Every lock has the same handle shape: a flags word and a pointer to an
// implementation record. The flags say which form the record takes:
//   dispatched  every operation goes to the lock API object in the record
//   standard    the record is {lock API object, native lock, free operation}
//   bare        the pointer is the native lock itself
//   none of the three: the emulated implementation of the kind.
// Records come from the private-heap allocator, so a lock made by one module
// of the process can be released by another.
#pragma once

#include <cstdint>

#include "plat/sync.h"
#include "plat/types.h"

// ---- handle flags -----------------------------------------------------------

constexpr uint32_t BTK_LOCK_DISPATCHED = 0x1;
constexpr uint32_t BTK_LOCK_STANDARD = 0x2;
constexpr uint32_t BTK_LOCK_BARE = 0x4;
constexpr uint32_t BTK_LOCK_EMBEDDED = 0x8;   // record inside the handle's object: never freed
constexpr uint32_t BTK_LOCK_OWNED = 0x20;     // destruction deletes and frees the native lock
constexpr uint32_t BTK_LOCK_SEPARATE = 0x40;  // native lock allocated apart from the record
constexpr uint32_t BTK_LOCK_ALIVE = 0x80;
constexpr uint32_t BTK_LOCK_EXCLUSIVE = 0x100;  // slim reader/writer handle held exclusively

/// Creation options: BTK_LOCK_SEPARATE, and this one to leave the native
/// lock alone on destruction.
constexpr int BTK_LOCK_OPT_NOT_OWNED = 0x10000;
/// Event options of btk_condvar_event_create.
constexpr int BTK_EVENT_OPT_MANUAL_RESET = 1 << 18;
constexpr int BTK_EVENT_OPT_INITIAL_SET = 1 << 19;

using btk_free_op = void (*)(void* block);

struct btkMutexHandle {
  uint32_t flags;
  void* impl;
};

// ---- lock API objects -------------------------------------------------------
// Stateless; one process-wide instance each. Every operation takes the
// implementation record first.

class ThrMutexAPI {
 public:
  virtual void destroy(void* record, uint32_t flags);
  virtual void lock(void* record);
  virtual void unlock(void* record);
  virtual bool try_lock(void* record);
  static ThrMutexAPI* instance();

 protected:
  ~ThrMutexAPI() = default;
};

class CondVariableAPI {
 public:
  virtual void destroy(void* record, uint32_t flags);
  /// Emulated waiting; true when woken, false on time-out.
  virtual bool wait(void* record, btkMutexHandle* mutex);
  virtual bool timed_wait(void* record, btkMutexHandle* mutex, int milliseconds);
  /// Wakes the newest waiter.
  virtual void wake_one(void* record);
  virtual void wake_all(void* record);
  static CondVariableAPI* instance();

 protected:
  ~CondVariableAPI() = default;
};

class btkReRWLock;

class RWLockAPI {
 public:
  virtual void read_lock(void* record) = 0;
  virtual bool try_read_lock(void* record) = 0;
  virtual void write_lock(void* record, btkReRWLock* handle) = 0;
  virtual bool try_write_lock(void* record, btkReRWLock* handle) = 0;
  virtual void unlock(void* record, btkReRWLock* handle) = 0;
  virtual void destroy(void* record, uint32_t flags) = 0;

 protected:
  ~RWLockAPI() = default;
};

class ReRWLockAPI : public RWLockAPI {
 protected:
  ~ReRWLockAPI() = default;
};

/// The emulated re-entrant lock.
class ReRWLockCustomAPI : public ReRWLockAPI {
 public:
  void read_lock(void* record) override;
  bool try_read_lock(void* record) override;
  void write_lock(void* record, btkReRWLock* handle) override;
  bool try_write_lock(void* record, btkReRWLock* handle) override;
  void unlock(void* record, btkReRWLock* handle) override;
  void destroy(void* record, uint32_t flags) override;
  static ReRWLockCustomAPI* instance();

 protected:
  ~ReRWLockCustomAPI() = default;
};

class SRWLockAPI : public RWLockAPI {
 protected:
  ~SRWLockAPI() = default;
};

/// The system's slim lock.
class SRWLockNativeAPI : public SRWLockAPI {
 public:
  void read_lock(void* record) override;
  bool try_read_lock(void* record) override;
  void write_lock(void* record, btkReRWLock* handle) override;
  bool try_write_lock(void* record, btkReRWLock* handle) override;
  void unlock(void* record, btkReRWLock* handle) override;
  void destroy(void* record, uint32_t flags) override;
  static SRWLockNativeAPI* instance();

 protected:
  ~SRWLockNativeAPI() = default;
};

/// The emulated lock behind the slim-lock interface.
class SRWLockCustomAPI : public SRWLockAPI {
 public:
  void read_lock(void* record) override;
  bool try_read_lock(void* record) override;
  void write_lock(void* record, btkReRWLock* handle) override;
  bool try_write_lock(void* record, btkReRWLock* handle) override;
  void unlock(void* record, btkReRWLock* handle) override;
  void destroy(void* record, uint32_t flags) override;
  static SRWLockCustomAPI* instance();

 protected:
  ~SRWLockCustomAPI() = default;
};

// ---- mutex handles ----------------------------------------------------------

/// {lock API object, critical section, free operation of a separately
/// allocated section}; unless BTK_LOCK_SEPARATE the section follows.
struct btk_mutex_record {
  ThrMutexAPI* api;
  CRITICAL_SECTION* section;
  btk_free_op free_op;
};
struct btk_mutex_record_inline {
  btk_mutex_record head;
  CRITICAL_SECTION section;
};

/// A new record with its critical section (inside it, or with
/// BTK_LOCK_SEPARATE apart); handle flags standard, owned unless
/// BTK_LOCK_OPT_NOT_OWNED, alive. Without memory the handle stays dead
/// (flags standard, null record).
void btk_mutex_init(btkMutexHandle* handle, int options);
/// Wraps an existing critical section ({API, section, free operation}), or
/// without one creates a record with a separately allocated section.
void btk_mutex_adopt(btkMutexHandle* handle, CRITICAL_SECTION* section, btk_free_op free_op, int options);
/// Allocates the record unless one is given and initialises its section;
/// BTK_E_NO_MEMORY (112) on failure.
int btk_mutex_impl_create(btk_mutex_record** out, btk_mutex_record* record, int options);
int btk_mutex_lock(btkMutexHandle* handle);
int btk_mutex_unlock(btkMutexHandle* handle);
/// Releases the record (and the section when owned); the handle is dead
/// afterwards, its own storage is the caller's.
void btk_mutex_destroy(btkMutexHandle* handle);
/// The critical section behind the handle; null when dead or dispatched.
CRITICAL_SECTION* btk_mutex_native_lock(btkMutexHandle* handle);
/// Owning takes the section; disowning works only for a separately
/// allocated section of a non-dispatched handle. False otherwise or when dead.
bool btk_mutex_set_owned(btkMutexHandle* handle, bool own);
uint32_t btk_mutex_is_initialised(const btkMutexHandle* handle);

// ---- condition variables ----------------------------------------------------

/// A waiter of an emulated condition variable.
struct btk_cv_waiter {
  HANDLE event;
  btk_cv_waiter* next;
};

struct btk_condvar_record {
  CondVariableAPI* api;
  // system mode
  CONDITION_VARIABLE* cv;
  btk_free_op free_op;
  CONDITION_VARIABLE inline_cv;
  // emulated mode: newest waiter first
  btk_cv_waiter* head;
  int count;
};

class btkCondVariable {
 public:
  /// True when woken, false on time-out.
  bool Wait(btkMutexHandle* mutex);
  /// Negative milliseconds wait without limit.
  bool TimedWait(btkMutexHandle* mutex, int milliseconds);
  /// Wakes one waiter (emulated: the newest).
  void Notify();
  ~btkCondVariable();

  uint32_t flags;
  void* impl;
  btk_condvar_record record;
};

/// A new condition variable from the private heap, in system mode when the
/// system has condition variables, else emulated. BTK_E_OK or
/// BTK_E_NO_MEMORY. Release it by running its destructor and freeing it
/// with btk_pvtheap_free.
int btk_condvar_create(btkCondVariable** out, int options);
/// Creates an event (options: BTK_EVENT_OPT_*) and stores its handle in the
/// record's first word; 0 or BTK_E_SYSTEM_ERROR (3).
int btk_condvar_event_create(void* record, int options);

// ---- reader/writer locks ----------------------------------------------------

/// The emulated re-entrant lock: readers' section, writer section, active
/// read locks, the writer's depth and the no-readers event (manual reset,
/// set while no read lock is held). Also the record of the custom APIs.
struct btk_rwlock_record {
  RWLockAPI* api;
  CRITICAL_SECTION readers;
  CRITICAL_SECTION writer;
  int read_count;
  int write_depth;
  HANDLE no_readers;
};

/// Record of SRWLockNativeAPI.
struct btk_srwlock_record {
  RWLockAPI* api;
  SRWLOCK* lock;
  btk_free_op free_op;
  SRWLOCK inline_lock;
};

enum class btk_rwlock_kind {
  reentrant,  // the emulated re-entrant lock, inside the object
  slim,       // slim locks when chosen, else the emulated lock behind their interface
};

class btkReRWLock {
 public:
  explicit btkReRWLock(btk_rwlock_kind kind = btk_rwlock_kind::reentrant);
  ~btkReRWLock();
  btkReRWLock(const btkReRWLock&) = delete;
  btkReRWLock& operator=(const btkReRWLock&) = delete;

  /// A writer may also read and write again; read locks cannot be upgraded.
  /// Each lock needs one Unlock; write levels are released first.
  void ReadLock();
  void WriteLock();
  void Unlock();

  uint32_t flags;
  void* impl;
  btk_rwlock_record record;
};

// ---- lock modules -----------------------------------------------------------
// Each starts lazily with a state word (33 not started, 162 starting, then
// the start's status) and a use count. The process holds one use of each
// from the first lock it creates to its exit.

/// The system's condition-variable functions (looked up in "kernel32.dll").
int btk_condvar_funcs_acquire();
void btk_condvar_funcs_release();
/// The system's slim-lock functions.
int btk_srwlock_funcs_acquire();
void btk_srwlock_funcs_release();
/// The slim-lock choice: slim locks when the system has them, unless
/// BTK_USE_NATIVE_SRWLCK is exactly "f".
int btk_srwlock_choice_acquire();
void btk_srwlock_choice_release();

/// Results of the three starts.
bool btk_condvar_system_available();
bool btk_srwlock_available();
bool btk_srwlock_chosen();

// ---- atomics ----------------------------------------------------------------
// Locked instructions, each a full barrier.

LONG btk_atomic_add(LONG volatile* address, LONG delta);  // the new value
LONG btk_atomic_increment(LONG volatile* address);
LONG btk_atomic_decrement(LONG volatile* address);
LONG btk_atomic_exchange(LONG volatile* address, LONG value);  // the previous value
/// Stores desired when the value equals expected; the previous value.
LONG btk_atomic_cas(LONG volatile* address, LONG expected, LONG desired);
LONGLONG btk_atomic_cas64(LONGLONG volatile* address, LONGLONG expected, LONGLONG desired);
/// The load, then a full barrier; a full barrier, then the store.
LONG btk_atomic_load(LONG volatile* address);
void btk_atomic_store(LONG volatile* address, LONG value);

// ---- processor affinity -----------------------------------------------------

/// Binds the calling thread to the processor of that index: BTK_E_OK,
/// BTK_E_INVALID_ARG (35) for an index not below the processor count,
/// BTK_E_NOT_ALLOWED (451) when the system refuses.
int btk_set_thread_affinity(int processor);
