// The thread library: thread objects that run on a pool of idle system
// threads, mutexes that catch self-deadlock and unlocking by the wrong
// thread, counting semaphores, thread-local value slots, functions run when
// a thread ends, a stack of traps with deferred signals, the names of
// static variables kept for diagnostics, and a plain-function interface
// (thr_*) over the same objects for the C parts of the system.
//
// Threading is off until a program calls thr_threading_enable(). While it
// is off, mutexes do not lock, semaphores neither wait nor release, waits
// return at once, and starting a thread stops the program with "Threading
// must be enabled before using threads": code that only ever runs on its
// callers' threads pays nothing for the locks it carries.
//
//   int main() {
//     thr_threading_enable();   // before the first thread is started
//     ...
//   }
#pragma once

#include <atomic>
#include <csetjmp>
#include <cstddef>
#include <cstdint>

#include "baselib/timeval.h"
#include "btkxarray.h"
#include "dscollection.h"
#include "plat/sync.h"
#include "plat/types.h"
#include "rtlcore/sync.h"
#include "rtlcore/thread_record.h"

class thrCThread;
class thrLocalObject;
class thrMutex;
class thrSemaphore;
class thrThread;

/// The fatal stop of the library, under the function name "thrAbortMsg".
void thrAbortMsg(const char* message);

// ---- the common base --------------------------------------------------------

/// Every object of the library; the casts let the plain-function interface
/// check the kind of a handle. A cast to another kind stops the program
/// ("Illegal casting from thrBaseObject to ...") and gives null when that
/// stop is cancelled.
class thrBaseObject {
 public:
  virtual operator thrCThread*();
  virtual operator thrLocalObject*();
  virtual operator thrMutex*();
  virtual operator thrSemaphore*();
  virtual ~thrBaseObject() = default;

  thrCThread* AsCThread() { return *this; }
  thrLocalObject* AsLocal() { return *this; }
  thrMutex* AsMutex() { return *this; }
  thrSemaphore* AsSemaphore() { return *this; }
};

// ---- mutexes ----------------------------------------------------------------

class thrMutex : public thrBaseObject {
 public:
  explicit thrMutex(bool recursive = true);
  ~thrMutex() override;
  thrMutex(const thrMutex&) = delete;
  thrMutex& operator=(const thrMutex&) = delete;

  operator thrMutex*() override { return this; }
  // The other kinds' casts stay visible (and still refuse).
  using thrBaseObject::operator thrCThread*;
  using thrBaseObject::operator thrLocalObject*;
  using thrBaseObject::operator thrSemaphore*;

  /// Nothing while threading is off. The owner locking a non-recursive
  /// mutex again is reported through thrAbortMsg.
  void Lock();
  /// Nothing while threading is off; a caller that is not the owner is
  /// reported through thrAbortMsg, and one that does not hold the run-time
  /// mutex either (another thread's lock) releases nothing.
  void Unlock();

  bool IsValid() const { return valid_ != 0; }
  bool IsRecursive() const { return recursive_ != 0; }
  /// The holder's thread id, 0 when free.
  DWORD Owner() const { return owner_.load(); }
  int Depth() const { return depth_; }

  /// Unlocks once every mutex the thread holds (the thread itself calls it).
  static void ReleaseAllOf(DWORD thread_id);

 private:
  btkMutexHandle* mutex_;  // the run-time mutex, private heap
  int32_t recursive_;
  int32_t depth_ = 0;      // extra locks by the owner
  uint8_t valid_ = 0;
  std::atomic<uint8_t> active_{0};  // threading was on when last looked at (any thread)
  std::atomic<DWORD> owner_{0};
  // The thread holding the run-time mutex and how often (a self-deadlock
  // report takes it again): only that thread may release it.
  std::atomic<DWORD> holder_{0};
  int32_t holds_ = 0;  // touched by the holder only
};

/// The recursive mutex kind that guards once-created library singletons.
class MT_LIBRARY_GUARD : public thrMutex {
 public:
  MT_LIBRARY_GUARD() : thrMutex(true) {}
};

/// The process-wide library guard.
MT_LIBRARY_GUARD* thr_library_guard();

/// Locks on construction and unlocks on Release (or destruction), each only
/// while the mutex is valid.
class thrMutexLock {
 public:
  explicit thrMutexLock(thrMutex* mutex);
  ~thrMutexLock() { Release(); }
  thrMutexLock(const thrMutexLock&) = delete;
  thrMutexLock& operator=(const thrMutexLock&) = delete;
  void Release();

 private:
  thrMutex* mutex_;
};

/// Guards of the lower-level locks: enter on construction; on release, when
/// the pointer is not null, leave and clear it.
class btkRtlMutexGuard {
 public:
  explicit btkRtlMutexGuard(btkMutexHandle* mutex);
  ~btkRtlMutexGuard() { Release(); }
  btkRtlMutexGuard(const btkRtlMutexGuard&) = delete;
  btkRtlMutexGuard& operator=(const btkRtlMutexGuard&) = delete;
  void Release();

 private:
  btkMutexHandle* mutex_;
};

class btkCriticalSectionGuard {
 public:
  explicit btkCriticalSectionGuard(CRITICAL_SECTION* section);
  ~btkCriticalSectionGuard() { Release(); }
  btkCriticalSectionGuard(const btkCriticalSectionGuard&) = delete;
  btkCriticalSectionGuard& operator=(const btkCriticalSectionGuard&) = delete;
  void Release();

 private:
  CRITICAL_SECTION* section_;
};

/// A Win32 TLS index held for the object's life.
class thrTlsIndexHolder {
 public:
  thrTlsIndexHolder();
  ~thrTlsIndexHolder();
  thrTlsIndexHolder(const thrTlsIndexHolder&) = delete;
  thrTlsIndexHolder& operator=(const thrTlsIndexHolder&) = delete;
  DWORD Index() const { return index_; }

 private:
  DWORD index_;
};

// ---- threads ----------------------------------------------------------------

/// Priorities and the Win32 priorities they select.
enum thrThreadPriority : int {
  thrPriorityDefault = 0,      // leave the priority as it is
  thrPriorityLowest = 1,       // -2
  thrPriorityBelowNormal = 2,  // -1
  thrPriorityNormal = 3,       // 0; never applied
  thrPriorityAboveNormal = 4,  // 1
  thrPriorityHighest = 5,      // 2
};

/// Start modes: nobody waits for a thread started with mode 1 (its done
/// event is set at once and its system thread does not return to the pool).
constexpr int THR_MODE_DETACHED = 1;
constexpr int THR_MODE_JOINABLE = 2;

/// Thread states.
constexpr int THR_STATE_STARTING = 0;
constexpr int THR_STATE_STARTED = 1;
constexpr int THR_STATE_FINISHED = 2;
constexpr int THR_STATE_CRASHED = 3;

using thrRunFunc = void (*)(thrThread* thread);
using thrCrashFunc = void (*)(thrThread* thread, const char* message);
using thrFinishFunc = void (*)(thrThread* thread);

struct thrOnExitFuncReg {
  void* arg;
  void (*func)(void* arg);
};

struct thrSysThread;

class thrThread : public thrBaseObject {
 public:
  explicit thrThread(bool delete_when_done = false);
  ~thrThread() override;
  thrThread(const thrThread&) = delete;
  thrThread& operator=(const thrThread&) = delete;

  /// Calls the run function.
  virtual void Run();
  /// Calls the finish function, then each on-exit function newest first.
  virtual void Finish();
  /// Calls the crash function.
  virtual void OnCrash(const char* message);

  /// 1 when started, 0 when the system thread could not be made.
  int Start(int mode, size_t stack_size, int priority);
  int Start(int mode, int priority) { return Start(mode, 0, priority); }
  /// Returns at once while threading is off or when called on the thread
  /// itself; else waits until the run has ended.
  void Wait();

  thrRunFunc SetRunFunction(thrRunFunc run);
  thrCrashFunc SetCrashFunction(thrCrashFunc crash);
  thrFinishFunc SetFinishFunction(thrFinishFunc finish);
  bool AddOnExit(void (*func)(void*), void* arg);

  /// The Win32 priority of a thrThreadPriority; any other value stops the
  /// program with "Unrecognized thrThreadPriority" (0 when cancelled).
  static int GetWinPriority(int priority);

  int State() const;
  int Mode() const { return mode_; }
  intptr_t UserData() const { return user_data_; }
  void SetUserData(intptr_t data) { user_data_ = data; }
  /// The name of the system thread running it ("" while it does not run).
  const char* Name() const;
  /// The system thread's id (0 while it does not run).
  DWORD SystemThreadId() const;
  bool DeleteWhenDone() const { return delete_when_done_ != 0; }

  /// The thread object of the calling thread, null outside the library's threads.
  static thrThread* Current();

 protected:
  /// The default crash function: the published crash handler.
  static void DefaultCrash(thrThread* thread, const char* message);

 private:
  void mark_started();
  friend struct thrThreadAccess;
  uint8_t delete_when_done_;
  thrRunFunc run_ = nullptr;
  thrCrashFunc crash_;
  thrFinishFunc finish_;
  int state_ = THR_STATE_FINISHED;
  intptr_t user_data_ = 0;
  int mode_ = THR_MODE_JOINABLE;
  thrSysThread* system_ = nullptr;
  HANDLE done_event_;
  HANDLE done_thread_ = nullptr;
  btkXArray<thrOnExitFuncReg*> on_exit_;
};

/// The thread of the plain-function interface.
using thr_c_run_fn = void (*)(thrCThread* thread);
using thr_c_crash_fn = void (*)(thrCThread* thread, const char* message);
using thr_c_finish_fn = void (*)(thrCThread* thread);

class thrCThread : public thrThread {
 public:
  thrCThread();
  operator thrCThread*() override { return this; }
  using thrBaseObject::operator thrLocalObject*;
  using thrBaseObject::operator thrMutex*;
  using thrBaseObject::operator thrSemaphore*;
  void Run() override;
  void Finish() override;
  void OnCrash(const char* message) override;

  thr_c_run_fn SetCRun(thr_c_run_fn run);
  thr_c_crash_fn SetCCrash(thr_c_crash_fn crash);
  thr_c_finish_fn SetCFinish(thr_c_finish_fn finish);

 private:
  thr_c_run_fn c_run_ = nullptr;
  thr_c_crash_fn c_crash_;
  thr_c_finish_fn c_finish_;
};

// ---- semaphores -------------------------------------------------------------

class thrSemaphore : public thrBaseObject {
 public:
  thrSemaphore();
  ~thrSemaphore() override;
  thrSemaphore(const thrSemaphore&) = delete;
  thrSemaphore& operator=(const thrSemaphore&) = delete;
  operator thrSemaphore*() override { return this; }
  using thrBaseObject::operator thrCThread*;
  using thrBaseObject::operator thrLocalObject*;
  using thrBaseObject::operator thrMutex*;

  /// True when a unit was taken, false on time-out (forever: no limit) and
  /// at once while threading is off.
  bool SemDecrement(const btkTimeVal& timeout);
  /// Releases one unit; nothing while threading is off.
  void SemIncrement();
  LONG Waiting() const { return __atomic_load_n(&waiting_, __ATOMIC_SEQ_CST); }  // changed by locked operations

 private:
  HANDLE semaphore_;
  thrMutex mutex_;
  LONG volatile waiting_ = 0;
};

// ---- thread-local slots -----------------------------------------------------

class thrLocalObject : public thrBaseObject {
 public:
  /// A slot of the process-wide registry, or with own_index a slot with a
  /// TLS index of its own.
  explicit thrLocalObject(bool own_index = false);
  ~thrLocalObject() override;
  thrLocalObject(const thrLocalObject&) = delete;
  thrLocalObject& operator=(const thrLocalObject&) = delete;
  operator thrLocalObject*() override { return this; }
  using thrBaseObject::operator thrCThread*;
  using thrBaseObject::operator thrMutex*;
  using thrBaseObject::operator thrSemaphore*;

  /// The calling thread's value, null until set.
  void* Get() const;
  /// False only when memory ran out.
  bool Set(void* value);
  int Index() const { return index_; }

 private:
  void* registry_;   // the registry it belongs to
  void* indexed_;    // the registry again for an indexed slot, null for its own index
  int index_;        // slot index, or the TLS index of its own
};
using thrLocal = thrLocalObject;

/// The registry's next fresh index and freed indexes (oldest first); for tests.
int thr_local_next_index();
int thr_local_freed(int* indexes, int capacity);

// ---- traps ------------------------------------------------------------------

using thr_pending_fn = void (*)(intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t,
                                intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t, intptr_t);

/// A call that runs when a signal passes its trap.
struct thrPendingCall {
  thr_pending_fn function;
  intptr_t args[16];
  thrPendingCall* next;  // older calls
};

/// A place to return to: the signals it catches, the context to jump back
/// to, and the calls to run on the way (newest first).
struct trap {
  uint32_t mask;
  std::jmp_buf context;
  thrPendingCall* calls;
};

/// The process-wide trap stack (newest last); code outside the library
/// pushes and pops traps here.
struct thrTrapStack {
  dsXArray<trap> traps{4};
  uint8_t enabled = 1;
  uint8_t deferred = 0;
  uint32_t deferred_mask = 0;
  uint8_t busy = 0;
};

/// Created on first use.
thrTrapStack* thr_trap_stack();

/// The calling thread's asynchronous-call switch (1 on, 0 off), kept in its
/// run-time thread record, which is made on first use with the switch on.
/// A raise on a thread whose switch is off holds back its delivery of the
/// traps' pending calls; unblock turns the switch on and runs that delivery
/// now, so it may jump to a trap.
///
///   int was_on = thr_async_calls_enabled();
///   if (was_on) thr_async_calls_block();
///   ...                                     // no queued call runs here
///   if (was_on) thr_async_calls_unblock();
int thr_async_calls_enabled();
void thr_async_calls_block();
void thr_async_calls_unblock();
/// Releases the caller's mutexes, then runs the pending calls of the traps
/// from the newest until one catches the signal and jumps to it; while
/// traps are disabled the signal waits for thr_traps_enable.
void thr_trap_raise(uint32_t mask);

// ---- statics set ------------------------------------------------------------

struct intStruct {
  int count;
};

/// Names of static variables with a count; at the program's end every name
/// still there is reported.
class thrMTSafeStaticsSet {
 public:
  thrMTSafeStaticsSet();
  ~thrMTSafeStaticsSet();
  btkNonOwnerStringMap<intStruct>& Names() { return names_; }
  bool Contains(const char* name) const;

 private:
  btkNonOwnerStringMap<intStruct> names_;
};

/// The process-wide set, filled by code outside the library.
thrMTSafeStaticsSet* thr_statics_set();
/// Hands thr_statics_contains to the older text layer as its statics guard
/// (the base library's start calls it); makes the set first, so that it
/// outlives the exit handlers registered after the start.
void thr_statics_guard_start();

// ---- enabling and shutting down ---------------------------------------------

/// Switches threading on: records the calling thread as the main thread and
/// makes the locks, the current-thread slot and the idle pool. Once on, it
/// stays on; later calls do nothing. 1, or 0 when the resources cannot be
/// had (threading stays off).
int thr_threading_enable();
/// Lets finishing threads leave the pool, retires the idle ones and waits
/// (up to ten seconds) until they are gone.
void thr_threading_shutdown();

// For tests: the idle pool's size, and the idle time after which a pooled
// thread retires while more than three wait (60 seconds).
int thr_pool_idle_count();
void thr_pool_set_idle_timeout(DWORD milliseconds);

// ---- the plain-function interface -------------------------------------------

using thr_handle = thrBaseObject*;

thr_handle thr_mutex_new();
thr_handle thr_mutex_new_recursive();
/// Initialisers for thr_call_once: store a new mutex into the holder (a thr_handle*).
void thr_mutex_holder_init(void* holder);
void thr_mutex_holder_init_recursive(void* holder);
void thr_mutex_lock(thr_handle mutex);
void thr_mutex_unlock(thr_handle mutex);
void thr_global_lock();
void thr_global_unlock();
void thr_object_delete(thr_handle object);
void thr_object_delete_held(thr_handle* holder);
thr_handle thr_local_object_new();
void* thr_local_object_get(thr_handle slot);
void thr_local_object_set(thr_handle slot, void* value);
/// 0 when the caller is not a library thread, else 1.
int thr_on_exit_register(void (*func)(void*), void* arg);
thr_handle thr_c_thread_new();
thr_c_run_fn thr_c_thread_set(thr_handle thread, thr_c_run_fn run);
int thr_thread_start(thr_handle thread, int mode);
void thr_thread_wait(thr_handle thread);
intptr_t thr_thread_data(thr_handle thread);
thr_handle thr_thread_set_data(thr_handle thread, intptr_t data);
thr_handle thr_semaphore_new();
void thr_semaphore_wait(thr_handle semaphore);
void thr_semaphore_signal(thr_handle semaphore);
int thr_is_mt();
int thr_threading_enabled();
DWORD thr_main_thread_id();
int thr_is_main_thread();
void thr_counter_add(int n);
void thr_counter_sub(int n);
int thr_counter_value();
int thr_running_threads();
int thr_processor_cores();
btk_thread_rec* thr_current_record();
int thr_statics_contains(const char* name);
int thr_traps_enabled();
void thr_traps_disable();
void thr_traps_enable();
/// The process's crash handler published as "THR_UNHANDLED", looked up once.
using thr_unhandled_fn = int (*)(const char* message);
thr_unhandled_fn thr_unhandled_hook();
