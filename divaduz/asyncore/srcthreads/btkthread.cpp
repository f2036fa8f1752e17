// The toolkit's thread object over a thread of the thread library. The
// running thread holds one reference, which the join gives back: the
// library still uses its thread object after the routine returns, so the
// object may only go once the run is over.
#include <atomic>
#include <cstdio>
#include <new>

#include "asyncore/btkthr.h"
#include "baselib/thr.h"
#include "plat/process.h"
#include "plat/signals.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/status.h"

namespace {

// The traceback is taken by one faulting thread at a time.
std::atomic<bool> g_traceback_busy{false};

void thr_fault_traceback(int, const void*) {
  bool idle = false;
  if (!g_traceback_busy.compare_exchange_strong(idle, true)) return;
  btk_win_traceback(nullptr);
  g_traceback_busy.store(false);
}

constexpr uint32_t kAttrMagic = 0x62746b41;  // "btkA"
}

void btkThreadAttrInit(btkThreadAttr* attr) {
  attr->magic = kAttrMagic;
  attr->stack_size = 0;
}

btkThread* btkThread::Create() { return new (std::nothrow) btkThread; }

btkThread::~btkThread() {
  if (thread_ != nullptr) {
    thread_->Wait();
    thr_object_delete(thread_);
  }
  if (destructor_ != nullptr && arg_ != nullptr) destructor_(arg_);
}

void btkThread::Release() {
  if (users_.fetch_sub(1) == 1) delete this;
}

bool btkThread::SetRoutine(Routine routine, void* arg, ArgDestructor destructor) {
  int idle = kIdle;
  if (!state_.compare_exchange_strong(idle, kChanging)) return false;
  if (destructor_ != nullptr && arg_ != nullptr && arg_ != arg) destructor_(arg_);
  routine_ = routine;
  arg_ = arg;
  destructor_ = destructor;
  state_.store(kIdle);
  return true;
}

int btkThread::Start(const btkThreadAttr* attr) {
  if (attr != nullptr && attr->magic != kAttrMagic) return BTK_E_INVALID_ARG;
  int idle = kIdle;
  if (!state_.compare_exchange_strong(idle, kChanging)) return BTK_E_INVALID_STATE;
  if (thread_ != nullptr) {
    thr_object_delete(thread_);
    thread_ = nullptr;
  }
  if (thr_threading_enable() == 1) thread_ = new (std::nothrow) thrCThread;
  if (thread_ == nullptr) {
    state_.store(kIdle);
    return BTK_E_NO_MEMORY;
  }
  thread_->SetCRun(Entry);
  thread_->SetUserData(reinterpret_cast<intptr_t>(this));
  AddRef();
  state_.store(kRunning);
  if (thread_->Start(THR_MODE_JOINABLE, attr != nullptr ? attr->stack_size : 0, thrPriorityDefault) != 1) {
    state_.store(kIdle);
    users_.fetch_sub(1);
    return BTK_E_ERROR;
  }
  return 0;
}

void btkThread::Entry(thrCThread* thread) {
  auto* self = reinterpret_cast<btkThread*>(thread->UserData());
  auto body = [](void* me) {
    auto* t = static_cast<btkThread*>(me);
    try {
      if (t->routine_ != nullptr) t->routine_(t->arg_);
    } catch (...) {
      btk_abort("Non-handled C++ exception in a secondary thread", "thrExceptionFilter", __FILE__, __LINE__);
    }
  };
  if (!plat::run_fault_guarded(body, self, thr_fault_traceback)) {
    // A fault: a thread someone joins, or one already finished, just ends;
    // otherwise nothing can carry on from it and the process ends with 3.
    int running = kRunning;
    if (self->state_.compare_exchange_strong(running, kFinishing)) {
      self->state_.store(kJoining);
      std::fflush(nullptr);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    return;
  }
  int running = kRunning;
  if (self->state_.compare_exchange_strong(running, kFinishing)) self->state_.store(kFinished);
}

int btkThread::Join() {
  if (thread_ == nullptr || thrThread::Current() == thread_) return BTK_E_INVALID_STATE;
  int expected = kRunning;
  if (!state_.compare_exchange_strong(expected, kJoining)) {
    // A thread that already ran to its end is joined as well, so that its
    // run is reaped and the object can start again.
    expected = kFinished;
    if (!state_.compare_exchange_strong(expected, kJoining)) return BTK_E_INVALID_STATE;
  }
  thread_->Wait();
  state_.store(kIdle);
  Release();
  return 0;
}
