// The library's base object, mutexes, scoped guards and TLS-index holders.
#include <cstdlib>
#include <mutex>
#include <new>

#include "baselib/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/rtlcore.h"
#include "thr_internal.h"

namespace {

// Every live mutex, so that a thread's held mutexes can be found and given
// back when it ends.
std::mutex g_list_lock;
btkXArray<thrMutex*>* g_all = nullptr;

void library_exit() { thr_threading_shutdown(); }

// The library's exit routine goes to the C library's exit list after the
// base library's start, so it runs while the run time still stands and
// without the run-time lock that the module's exit handlers hold.
void first_construction() {
  static std::once_flag once;
  std::call_once(once, [] {
    asyncore_once();
    std::atexit(library_exit);
  });
}

void list_add(thrMutex* m) {
  std::lock_guard<std::mutex> guard(g_list_lock);
  if (g_all == nullptr) g_all = new btkXArray<thrMutex*>();
  g_all->Append(m);
}

void list_remove(thrMutex* m) {
  std::lock_guard<std::mutex> guard(g_list_lock);
  if (g_all == nullptr) return;
  for (int i = g_all->Count() - 1; i >= 0; --i) {
    if ((*g_all)[i] == m) {
      g_all->RemoveAt(i);
      break;
    }
  }
  if (g_all->IsEmpty()) {
    delete g_all;
    g_all = nullptr;
  }
}

constexpr const char* kTwice = "Thread can't lock non-recursive mutex twice or unlock non-locked mutex";

}  // namespace

void thrAbortMsg(const char* message) { btk_abort(message, "thrAbortMsg", __FILE__, __LINE__); }

// ---- base casts -------------------------------------------------------------

thrBaseObject::operator thrCThread*() {
  btk_abort("Illegal casting from thrBaseObject to thrCThread", "thrBaseObject::operator class thrCThread *",
            __FILE__, __LINE__);
  return nullptr;
}

thrBaseObject::operator thrLocalObject*() {
  btk_abort("Illegal casting from thrBaseObject to thrLocalObject",
            "thrBaseObject::operator class thrLocalObject *", __FILE__, __LINE__);
  return nullptr;
}

thrBaseObject::operator thrMutex*() {
  btk_abort("Illegal casting from thrBaseObject to thrMutex", "thrBaseObject::operator class thrMutex *", __FILE__,
            __LINE__);
  return nullptr;
}

thrBaseObject::operator thrSemaphore*() {
  btk_abort("Illegal casting from thrBaseObject to thrSemaphore", "thrBaseObject::operator class thrSemaphore *",
            __FILE__, __LINE__);
  return nullptr;
}

// ---- thrMutex ---------------------------------------------------------------

thrMutex::thrMutex(bool recursive) : recursive_(recursive ? 1 : 0) {
  first_construction();
  mutex_ = static_cast<btkMutexHandle*>(btk_pvtheap_alloc(sizeof(btkMutexHandle)));
  if (mutex_ != nullptr) btk_mutex_init(mutex_, 0);
  list_add(this);
  valid_ = mutex_ != nullptr && mutex_->impl != nullptr ? 1 : 0;
}

thrMutex::~thrMutex() {
  valid_ = 0;
  list_remove(this);
  if (mutex_ != nullptr) {
    btk_mutex_destroy(mutex_);
    btk_pvtheap_free(mutex_);
    mutex_ = nullptr;
  }
}

void thrMutex::Lock() {
  if (!valid_) return;
  if (!active_) {
    active_ = thr_enabled() ? 1 : 0;
    if (!active_) return;
  }
  DWORD me = GetCurrentThreadId();
  if (owner_.load() == me) {
    if (recursive_) {
      ++depth_;
      return;
    }
    thrAbortMsg(kTwice);
  }
  btk_mutex_lock(mutex_);
  if (holder_.load() == me) {
    ++holds_;
  } else {
    holder_.store(me);
    holds_ = 1;
  }
  owner_.store(me);
}

void thrMutex::Unlock() {
  if (!valid_ || !active_) return;
  DWORD me = GetCurrentThreadId();
  if (owner_.load() != me) {
    thrAbortMsg(kTwice);
    // Releasing another thread's lock is undefined; the report is all.
    if (holder_.load() != me) return;
  }
  if (recursive_ && depth_ > 0) {
    --depth_;
    return;
  }
  owner_.store(0);
  if (--holds_ == 0) holder_.store(0);
  btk_mutex_unlock(mutex_);
}

void thrMutex::ReleaseAllOf(DWORD thread_id) {
  btkXArray<thrMutex*> held;
  {
    std::lock_guard<std::mutex> guard(g_list_lock);
    if (g_all != nullptr) {
      for (int i = 0; i < g_all->Count(); ++i)
        if ((*g_all)[i]->Owner() == thread_id) held.Append((*g_all)[i]);
    }
  }
  for (int i = 0; i < held.Count(); ++i) held[i]->Unlock();
}

MT_LIBRARY_GUARD* thr_library_guard() {
  // Never destroyed: exit handlers of other modules may still take it.
  static MT_LIBRARY_GUARD* guard = new MT_LIBRARY_GUARD();
  return guard;
}

thrMutex* thr_global_mutex() {
  static thrMutex* global = new thrMutex(false);
  return global;
}

// ---- guards -----------------------------------------------------------------

thrMutexLock::thrMutexLock(thrMutex* mutex) : mutex_(mutex) {
  if (mutex_ != nullptr && mutex_->IsValid()) mutex_->Lock();
}

void thrMutexLock::Release() {
  if (mutex_ != nullptr && mutex_->IsValid()) mutex_->Unlock();
  mutex_ = nullptr;
}

btkRtlMutexGuard::btkRtlMutexGuard(btkMutexHandle* mutex) : mutex_(mutex) {
  if (mutex_ != nullptr) btk_mutex_lock(mutex_);
}

void btkRtlMutexGuard::Release() {
  if (mutex_ != nullptr) btk_mutex_unlock(mutex_);
  mutex_ = nullptr;
}

btkCriticalSectionGuard::btkCriticalSectionGuard(CRITICAL_SECTION* section) : section_(section) {
  if (section_ != nullptr) EnterCriticalSection(section_);
}

void btkCriticalSectionGuard::Release() {
  if (section_ != nullptr) LeaveCriticalSection(section_);
  section_ = nullptr;
}

thrTlsIndexHolder::thrTlsIndexHolder() : index_(TlsAlloc()) {}

thrTlsIndexHolder::~thrTlsIndexHolder() {
  if (index_ != TLS_OUT_OF_INDEXES) TlsFree(index_);
}
