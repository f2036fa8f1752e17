// Thread objects and the pool of idle system threads that runs them.
//
// A system thread runs one thread object after another: when a run ends it
// parks in the idle list (at most 15 of them) until a Start hands it the
// next object, and it retires after 60 idle seconds while more than three
// others wait. Threads started with a stack size of their own, or in mode 1,
// end with their run.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>

#include "baselib/procutil.h"
#include "baselib/sandbox.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/time.h"
#include "rtlcore/print.h"
#include "rtlcore/rtlcore.h"
#include "thr_internal.h"

namespace {

constexpr int kMaxIdle = 15;
constexpr int kRetireAbove = 3;

thrLibraryState g_state;
std::mutex g_enable_lock;

struct CountLock {
  CountLock() { EnterCriticalSection(&g_state.count_lock); }
  ~CountLock() { LeaveCriticalSection(&g_state.count_lock); }
};

struct StateLock {
  StateLock() { EnterCriticalSection(&g_state.state_lock); }
  ~StateLock() { LeaveCriticalSection(&g_state.state_lock); }
};

struct IdleLock {
  IdleLock() { WaitForSingleObject(g_state.idle_mutex, INFINITE); }
  ~IdleLock() { ReleaseMutex(g_state.idle_mutex); }
};

void remove_idle(thrSysThread* record) {
  btkXArray<thrSysThread*>* idle = g_state.idle;
  for (int i = 0; i < idle->Count(); ++i) {
    if ((*idle)[i] == record) {
      idle->RemoveAt(i);
      return;
    }
  }
}

// The calling thread's library thread, null for threads the library did
// not start.
thrThread* calling_thread() {
  if (g_state.current_tls == TLS_OUT_OF_INDEXES) return nullptr;
  return static_cast<thrThread*>(TlsGetValue(g_state.current_tls));
}

}  // namespace

// Reaches the private fields for the pool routines.
struct thrThreadAccess {
  static thrSysThread*& system(thrThread* t) { return t->system_; }
  static HANDLE& done_thread(thrThread* t) { return t->done_thread_; }
  static HANDLE done_event(thrThread* t) { return t->done_event_; }
  static int& state(thrThread* t) { return t->state_; }
  static int& mode(thrThread* t) { return t->mode_; }
};

namespace {

using A = thrThreadAccess;

// Start: a library thread names its children after itself.
void name_record(thrSysThread* record) {
  thrThread* caller = calling_thread();
  thrSysThread* parent = caller != nullptr ? A::system(caller) : nullptr;
  if (parent != nullptr) {
    ++parent->child_counter;
    // Deep descendants keep the front of the name: it holds the lineage.
    char name[sizeof record->name + 16];
    std::snprintf(name, sizeof name, "%.63s_%d", parent->name, parent->child_counter);
    std::snprintf(record->name, sizeof record->name, "%.63s", name);
  } else {
    LONG n = InterlockedIncrement(&g_state.outside_counter);
    std::snprintf(record->name, sizeof record->name, "0_%d", static_cast<int>(n));
  }
}

void apply_priority(thrSysThread* record, int priority) {
  record->priority = priority;
  SetThreadPriority(record->handle, thrThread::GetWinPriority(priority));
}

// Parks the record in the idle list until work or retirement comes; called
// and returns with the idle-list mutex held. True when work was assigned.
bool idle_wait(thrSysThread* record) {
  g_state.idle->Append(record);
  auto timeout = [] {
    return g_state.idle->Count() > kRetireAbove ? g_state.idle_timeout_ms.load() : INFINITE;
  };
  DWORD limit = timeout();
  for (;;) {
    ReleaseMutex(g_state.idle_mutex);
    DWORD r = WaitForSingleObject(record->wake_event, limit);
    WaitForSingleObject(g_state.idle_mutex, INFINITE);
    if (r == WAIT_OBJECT_0) {
      if (record->wake_state == THR_WAKE_WAITING) {
        limit = timeout();
        continue;
      }
      break;
    }
    // A signal that raced the time-out wins.
    if (WaitForSingleObject(record->wake_event, 0) == WAIT_OBJECT_0) {
      if (record->wake_state == THR_WAKE_WAITING) {
        limit = timeout();
        continue;
      }
      break;
    }
    if (g_state.idle->Count() > kRetireAbove) {
      record->wake_state = THR_WAKE_RETIRE;
      break;
    }
    record->wake_state = THR_WAKE_WAITING;
    limit = INFINITE;
  }
  if (record->wake_state == THR_WAKE_RETIRE) {
    record->keep = 0;
    remove_idle(record);
    return false;
  }
  return true;
}

unsigned thread_entry(void* arg) {
  auto* record = static_cast<thrSysThread*>(arg);
  btk_thread_rec* rt = btk_thread_record_create(nullptr);
  for (;;) {
    thrThread* thread = record->thread;
    TlsSetValue(g_state.current_tls, thread);
    if (rt != nullptr) rt->name = record->name;
    plat::set_thread_name(record->name);  // as far as the system holds it

    bool abandoned = false;
    bool crashed = false;
    try {
      thread->Run();
      thread->Finish();
      StateLock lock;
      A::state(thread) = THR_STATE_FINISHED;
    } catch (...) {
      crashed = true;
      std::printf("thrExceptionFilter continue from C++ exception\n");
      std::fflush(stdout);
      thrAbortMsg("Unhandled exception in secondary thread");
    }
    if (crashed) {
      bool call_crash = false;
      {
        StateLock lock;
        int& state = A::state(thread);
        if (state == THR_STATE_CRASHED) {
          abandoned = true;
        } else if (state != THR_STATE_FINISHED) {
          state = THR_STATE_CRASHED;
          call_crash = true;
        }
      }
      if (call_crash) thread->OnCrash(nullptr);
    }
    // Counted before anything here tells the starter the run is over.
    g_state.finishing.fetch_add(1);

    thr_local_thread_end();
    thrMutex::ReleaseAllOf(GetCurrentThreadId());
    TlsSetValue(g_state.current_tls, nullptr);

    int mode = A::mode(thread);
    // The system thread may retire and free its record once this run is
    // over; the object must not keep pointing at it.
    A::system(thread) = nullptr;
    if (mode != THR_MODE_DETACHED) {
      if (thread->DeleteWhenDone()) {
        delete thread;
        thread = nullptr;
      } else if (!abandoned) {
        SetEvent(A::done_event(thread));
      }
    }
    if (!abandoned) {
      CountLock lock;
      --g_state.running;
    }
    if (rt != nullptr) btk_thread_record_cleanup(rt, true);
    record->thread = nullptr;

    if (record->keep && !g_state.shutting_down.load() && g_state.idle != nullptr) {
      IdleLock lock;
      if (g_state.shutting_down.load() || g_state.idle->Count() >= kMaxIdle) {
        record->keep = 0;
      } else {
        // Parked, the shut-down finds it in the idle list instead.
        g_state.finishing.fetch_sub(1);
        if (idle_wait(record)) continue;
        g_state.finishing.fetch_add(1);  // retiring
      }
    } else {
      record->keep = 0;
    }
    if (!record->keep) break;
  }

  bool drained = record->drained != 0;
  CloseHandle(record->wake_event);
  CloseHandle(record->handle);
  std::free(record);
  btk_thread_record_destroy(rt);
  // The last of the threads the shut-down retired lets it go on.
  if (drained && InterlockedDecrement(&g_state.draining) == 0) SetEvent(g_state.pool_drained);
  g_state.finishing.fetch_sub(1);  // the run time is not touched after this
  return 0;
}

}  // namespace

thrLibraryState& thr_state() { return g_state; }

bool thr_enabled() { return g_state.enabled.load() != 0; }

int thr_threading_enable() {
  std::lock_guard<std::mutex> guard(g_enable_lock);
  if (g_state.enabled.load()) return 1;
  thr_global_mutex();  // the library's start comes with its first mutex
  DWORD tls = TlsAlloc();
  HANDLE idle_mutex = CreateMutexW(nullptr, FALSE, nullptr);
  HANDLE drained = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  auto* idle = new (std::nothrow) btkXArray<thrSysThread*>();
  if (tls == TLS_OUT_OF_INDEXES || idle_mutex == nullptr || drained == nullptr || idle == nullptr) {
    if (tls != TLS_OUT_OF_INDEXES) TlsFree(tls);
    if (idle_mutex != nullptr) CloseHandle(idle_mutex);
    if (drained != nullptr) CloseHandle(drained);
    delete idle;
    return 0;
  }
  InitializeCriticalSection(&g_state.count_lock);
  InitializeCriticalSection(&g_state.state_lock);
  g_state.current_tls = tls;
  g_state.idle_mutex = idle_mutex;
  g_state.pool_drained = drained;
  g_state.idle = idle;
  g_state.main_thread = GetCurrentThreadId();
  g_state.enabled.store(1);
  return 1;
}

// Runs from the C library's exit list rather than the module's: the
// module's exit handlers run under the run-time lock, which a retiring
// thread needs to release its run-time record.
void thr_threading_shutdown() {
  if (!g_state.enabled.load() || g_state.shutting_down.exchange(1)) return;
  LONG waiting = 0;
  {
    IdleLock lock;
    waiting = g_state.idle->Count();
    g_state.draining = waiting;
    for (int i = 0; i < g_state.idle->Count(); ++i) {
      thrSysThread* r = (*g_state.idle)[i];
      r->drained = 1;
      r->wake_state = THR_WAKE_RETIRE;
      SetEvent(r->wake_event);
    }
  }
  constexpr DWORD kDrainMs = 10000;
  ULONGLONG start = GetTickCount64();
  if (waiting > 0) WaitForSingleObject(g_state.pool_drained, kDrainMs);
  // Threads that ended their run just before are still releasing their
  // run-time records; the run time must outlive that.
  while (g_state.finishing.load() > 0 && GetTickCount64() - start < kDrainMs) Sleep(1);
}

int thr_pool_idle_count() {
  if (!g_state.enabled.load()) return 0;
  IdleLock lock;
  return g_state.idle->Count();
}

void thr_pool_set_idle_timeout(DWORD milliseconds) { g_state.idle_timeout_ms.store(milliseconds); }

// ---- thrThread --------------------------------------------------------------

thrThread::thrThread(bool delete_when_done)
    : delete_when_done_(delete_when_done ? 1 : 0),
      crash_(DefaultCrash),
      finish_(nullptr),
      done_event_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

thrThread::~thrThread() {
  for (int i = 0; i < on_exit_.Count(); ++i) btk_free(on_exit_[i]);
  if (done_event_ != nullptr) CloseHandle(done_event_);
}

void thrThread::Run() {
  if (run_ != nullptr) run_(this);
}

void thrThread::Finish() {
  if (finish_ != nullptr) finish_(this);
  for (int i = on_exit_.Count() - 1; i >= 0; --i) {
    thrOnExitFuncReg* reg = on_exit_[i];
    if (reg->func != nullptr) reg->func(reg->arg);
    btk_free(reg);
  }
  on_exit_.Clear();
}

void thrThread::OnCrash(const char* message) {
  if (crash_ != nullptr) crash_(this, message);
}

thrRunFunc thrThread::SetRunFunction(thrRunFunc run) {
  thrRunFunc old = run_;
  run_ = run;
  return old;
}

thrCrashFunc thrThread::SetCrashFunction(thrCrashFunc crash) {
  thrCrashFunc old = crash_;
  crash_ = crash;
  return old;
}

thrFinishFunc thrThread::SetFinishFunction(thrFinishFunc finish) {
  thrFinishFunc old = finish_;
  finish_ = finish;
  return old;
}

bool thrThread::AddOnExit(void (*func)(void*), void* arg) {
  auto* reg = static_cast<thrOnExitFuncReg*>(btk_alloc(sizeof(thrOnExitFuncReg)));
  if (reg == nullptr) return false;
  reg->arg = arg;
  reg->func = func;
  if (!on_exit_.Append(reg)) {
    btk_free(reg);
    return false;
  }
  return true;
}

int thrThread::GetWinPriority(int priority) {
  switch (priority) {
    case thrPriorityDefault: return THREAD_PRIORITY_NORMAL;
    case thrPriorityLowest: return THREAD_PRIORITY_LOWEST;
    case thrPriorityBelowNormal: return THREAD_PRIORITY_BELOW_NORMAL;
    case thrPriorityNormal: return THREAD_PRIORITY_NORMAL;
    case thrPriorityAboveNormal: return THREAD_PRIORITY_ABOVE_NORMAL;
    case thrPriorityHighest: return THREAD_PRIORITY_HIGHEST;
    default:
      btk_abort("Unrecognized thrThreadPriority", "thrThread::GetWinPriority", __FILE__, __LINE__);
      return 0;
  }
}

int thrThread::State() const {
  if (!thr_enabled()) return state_;
  StateLock lock;
  return state_;
}

const char* thrThread::Name() const { return system_ != nullptr ? system_->name : ""; }

DWORD thrThread::SystemThreadId() const { return system_ != nullptr ? system_->thread_id : 0; }

thrThread* thrThread::Current() { return calling_thread(); }

void thrThread::DefaultCrash(thrThread*, const char* message) {
  thr_unhandled_fn hook = thr_unhandled_hook();
  if (hook != nullptr) {
    hook(message);
    return;
  }
  btk_crash(message != nullptr ? message : "Crash in secondary thread");
}

int thrThread::Start(int mode, size_t stack_size, int priority) {
  if (!thr_enabled()) {
    thrAbortMsg("Threading must be enabled before using threads");
    return 0;
  }
  {
    CountLock lock;
    ++g_state.running;
  }
  if (priority == thrPriorityNormal) priority = thrPriorityDefault;
  mode_ = mode;
  {
    StateLock lock;
    state_ = THR_STATE_STARTING;
  }
  if (mode == THR_MODE_DETACHED) SetEvent(done_event_);
  else ResetEvent(done_event_);

  bool assigned = false;
  {
    IdleLock lock;
    if (stack_size == 0 && !g_state.shutting_down.load() && !g_state.idle->IsEmpty()) {
      thrSysThread* record = (*g_state.idle)[0];
      g_state.idle->RemoveAt(0);
      done_thread_ = record->handle;
      name_record(record);
      record->thread = this;
      if (priority != record->priority) apply_priority(record, priority);
      system_ = record;
      record->wake_state = THR_WAKE_WORK;
      mark_started();
      SetEvent(record->wake_event);
      assigned = true;
    }
  }
  if (!assigned) {
    auto* record = static_cast<thrSysThread*>(std::calloc(1, sizeof(thrSysThread)));
    HANDLE wake = record != nullptr ? CreateEventW(nullptr, FALSE, FALSE, nullptr) : nullptr;
    if (record != nullptr && wake != nullptr) {
      record->keep = mode != THR_MODE_DETACHED && stack_size == 0 ? 1 : 0;
      record->thread = this;
      record->priority = thrPriorityDefault;
      record->wake_event = wake;
      record->wake_state = THR_WAKE_WORK;
      record->handle = INVALID_HANDLE_VALUE;
      name_record(record);
      unsigned id = 0;
      uintptr_t h = _beginthreadex(nullptr, static_cast<unsigned>(stack_size), thread_entry, record,
                                   CREATE_SUSPENDED, &id);
      if (h != 0) {
        record->handle = reinterpret_cast<HANDLE>(h);
        record->thread_id = id;
        done_thread_ = record->handle;
        system_ = record;
        if (priority != thrPriorityDefault) apply_priority(record, priority);
        mark_started();
        ResumeThread(record->handle);
        assigned = true;
      }
    }
    if (!assigned) {
      if (wake != nullptr) CloseHandle(wake);
      std::free(record);
      CountLock lock;
      --g_state.running;
      return 0;
    }
  }
  return 1;
}

// The last step of Start, taken just before the system thread may touch the
// object: once it runs, the object may finish and even delete itself.
void thrThread::mark_started() {
  StateLock lock;
  if (state_ == THR_STATE_STARTING) state_ = THR_STATE_STARTED;
}

void thrThread::Wait() {
  if (!thr_enabled()) return;
  if (calling_thread() == this) return;  // the thread waiting for itself
  if (WaitForSingleObject(done_event_, 0) == WAIT_OBJECT_0) return;
  HANDLE handles[2] = {done_event_, done_thread_};
  DWORD n = done_thread_ != nullptr && done_thread_ != INVALID_HANDLE_VALUE ? 2 : 1;
  WaitForMultipleObjects(n, handles, FALSE, INFINITE);
}

// ---- thrCThread -------------------------------------------------------------

thrCThread::thrCThread() : thrThread(false), c_crash_(nullptr), c_finish_(nullptr) {}

void thrCThread::Run() {
  if (c_run_ != nullptr) c_run_(this);
}

void thrCThread::Finish() {
  thrThread::Finish();
  if (c_finish_ != nullptr) c_finish_(this);
}

void thrCThread::OnCrash(const char* message) {
  if (c_crash_ != nullptr) c_crash_(this, message);
  else DefaultCrash(this, message);
}

thr_c_run_fn thrCThread::SetCRun(thr_c_run_fn run) {
  thr_c_run_fn old = c_run_;
  c_run_ = run;
  return old;
}

thr_c_crash_fn thrCThread::SetCCrash(thr_c_crash_fn crash) {
  thr_c_crash_fn old = c_crash_;
  c_crash_ = crash;
  return old;
}

thr_c_finish_fn thrCThread::SetCFinish(thr_c_finish_fn finish) {
  thr_c_finish_fn old = c_finish_;
  c_finish_ = finish;
  return old;
}

// ---- counters and identity --------------------------------------------------

int thr_is_mt() { return 1; }
int thr_threading_enabled() { return thr_enabled() ? 1 : 0; }
DWORD thr_main_thread_id() { return thr_enabled() ? g_state.main_thread : 1; }
int thr_is_main_thread() { return !thr_enabled() || GetCurrentThreadId() == g_state.main_thread ? 1 : 0; }

void thr_counter_add(int n) {
  if (!thr_enabled()) {
    g_state.counter += n;
    return;
  }
  CountLock lock;
  g_state.counter += n;
}

void thr_counter_sub(int n) { thr_counter_add(-n); }

int thr_counter_value() {
  if (!thr_enabled()) return g_state.counter;
  CountLock lock;
  return g_state.counter;
}

int thr_running_threads() {
  if (!thr_enabled()) return 0;
  CountLock lock;
  return g_state.running;
}

int thr_processor_cores() { return btk_num_processor_cores(); }

btk_thread_rec* thr_current_record() {
  btkSbThreadSuspend(0);
  return btk_thread_record();
}

int thr_on_exit_register(void (*func)(void*), void* arg) {
  thrThread* t = calling_thread();
  if (t == nullptr) return 0;
  t->AddOnExit(func, arg);
  return 1;
}

thr_unhandled_fn thr_unhandled_hook() {
  static thr_unhandled_fn hook = reinterpret_cast<thr_unhandled_fn>(btk_shared_get("THR_UNHANDLED"));
  return hook;
}
