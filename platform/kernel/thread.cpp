// Threads over pthreads. A thread's end is signalled through an eventfd that
// stays readable, so its handle can be waited on with everything else; the
// thread object is shared by the handle table and the running thread.
#include "plat/thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <mutex>

#include "kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"

namespace {

// The object behind a thread handle, shared with the running thread.
class ThreadObject : public PlatObject {
 public:
  ThreadObject();
  ~ThreadObject() override;
  int wait_fd() const override { return efd; }
  int try_acquire() override;
  bool is_signalled() override;
  DWORD thread_id() const override { return tid.load(); }
  /// Marks the end and makes the descriptor readable for good.
  void finish();

  int efd;                          // readable once the thread has ended
  std::atomic<bool> ended{false};
  LPTHREAD_START_ROUTINE start = nullptr;
  LPVOID param = nullptr;
  std::atomic<DWORD> tid{0};        // set once the thread runs
  std::mutex gate;                  // guards suspend_count and the tid hand-over
  std::condition_variable gate_cv;
  DWORD suspend_count = 0;
};

thread_local DWORD cached_tid = 0;

void* trampoline(void* p) {
  // The thread's own reference; the creator's is handed over here.
  std::shared_ptr<ThreadObject> self(*static_cast<std::shared_ptr<ThreadObject>*>(p));
  delete static_cast<std::shared_ptr<ThreadObject>*>(p);
  PlatCrashStack crash_stack;
  {
    std::unique_lock<std::mutex> g(self->gate);
    self->tid = GetCurrentThreadId();
    self->gate_cv.notify_all();
    self->gate_cv.wait(g, [&] { return self->suspend_count == 0; });
  }
  self->start(self->param);
  self->finish();
  return nullptr;
}

int nice_of(int priority) {
  switch (priority) {
    case THREAD_PRIORITY_LOWEST: return 10;
    case THREAD_PRIORITY_BELOW_NORMAL: return 5;
    case THREAD_PRIORITY_NORMAL: return 0;
    case THREAD_PRIORITY_ABOVE_NORMAL: return -5;
    case THREAD_PRIORITY_HIGHEST: return -10;
    default: return 100;
  }
}

// Thread id behind a handle: the calling thread for the pseudo handle.
DWORD tid_of(HANDLE thread) {
  if (thread == plat_current_thread_pseudo()) return GetCurrentThreadId();
  auto t = plat_handle_get(thread);
  return t ? t->thread_id() : 0;
}

}  // namespace

ThreadObject::ThreadObject() : efd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

ThreadObject::~ThreadObject() {
  if (efd >= 0) close(efd);
}

void ThreadObject::finish() {
  ended.store(true, std::memory_order_release);
  uint64_t one = 1;
  [[maybe_unused]] ssize_t n = write(efd, &one, sizeof one);
}

int ThreadObject::try_acquire() { return ended.load(std::memory_order_acquire) ? 1 : 0; }

bool ThreadObject::is_signalled() { return ended.load(std::memory_order_acquire); }

HANDLE CreateThread(LPSECURITY_ATTRIBUTES, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                    LPVOID param, DWORD flags, LPDWORD thread_id) {
  if (start == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto obj = std::make_shared<ThreadObject>();
  if (obj->efd < 0) {
    SetLastError(plat_error_from_errno(errno));
    return nullptr;
  }
  obj->start = start;
  obj->param = param;
  obj->suspend_count = (flags & CREATE_SUSPENDED) ? 1 : 0;
  HANDLE h = plat_handle_open(obj);
  if (h == nullptr) return nullptr;

  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  if (stack_size != 0) {
    size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    size_t size = (stack_size + page - 1) / page * page;
    if (size < static_cast<size_t>(PTHREAD_STACK_MIN)) size = PTHREAD_STACK_MIN;
    pthread_attr_setstacksize(&attr, size);
  }
  auto* ref = new std::shared_ptr<ThreadObject>(obj);
  pthread_t pt;
  int rc = pthread_create(&pt, &attr, trampoline, ref);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    delete ref;
    CloseHandle(h);
    SetLastError(rc == EAGAIN ? ERROR_NOT_ENOUGH_MEMORY : plat_error_from_errno(rc));
    return nullptr;
  }
  // The id is the kernel's, known only once the thread runs.
  std::unique_lock<std::mutex> g(obj->gate);
  obj->gate_cv.wait(g, [&] { return obj->tid != 0; });
  if (thread_id != nullptr) *thread_id = obj->tid;
  return h;
}

uintptr_t _beginthreadex(void* security, unsigned stack_size, _beginthreadex_proc_type start,
                         void* arg, unsigned flags, unsigned* thread_id) {
  static_assert(sizeof(unsigned) == sizeof(DWORD));
  if (start == nullptr) {
    errno = EINVAL;
    return 0;
  }
  DWORD id = 0;
  HANDLE h = CreateThread(static_cast<LPSECURITY_ATTRIBUTES>(security), stack_size,
                          reinterpret_cast<LPTHREAD_START_ROUTINE>(start), arg, flags, &id);
  if (h == nullptr) {
    errno = GetLastError() == ERROR_NOT_ENOUGH_MEMORY ? EAGAIN : EINVAL;
    return 0;
  }
  if (thread_id != nullptr) *thread_id = id;
  return reinterpret_cast<uintptr_t>(h);
}

DWORD ResumeThread(HANDLE thread) {
  auto t = plat_handle_as<ThreadObject>(thread);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return static_cast<DWORD>(-1);
  }
  std::lock_guard<std::mutex> g(t->gate);
  DWORD prev = t->suspend_count;
  if (prev > 0 && --t->suspend_count == 0) t->gate_cv.notify_all();
  return prev;
}

namespace {

// This process's id, kept so that a look needs no system call: it changes
// only in a forked child, which the fork handler tells. (The forking
// thread's id stays as it was in the child: the program's own record of
// which thread is which, the toolkit's main thread among them, goes on
// naming it.)
std::atomic<pid_t> g_pid{0};

void forked_child() { g_pid.store(getpid(), std::memory_order_relaxed); }

}  // namespace

pid_t plat_current_pid() {
  static std::once_flag registered;
  std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, forked_child); });
  pid_t pid = g_pid.load(std::memory_order_relaxed);
  if (pid == 0) {
    pid = getpid();
    g_pid.store(pid, std::memory_order_relaxed);
  }
  return pid;
}

DWORD GetCurrentThreadId() {
  if (cached_tid == 0) cached_tid = static_cast<DWORD>(syscall(SYS_gettid));
  return cached_tid;
}

HANDLE GetCurrentThread() { return plat_current_thread_pseudo(); }

DWORD GetThreadId(HANDLE thread) {
  DWORD tid = tid_of(thread);
  if (tid == 0) SetLastError(ERROR_INVALID_HANDLE);
  return tid;
}

BOOL SetThreadPriority(HANDLE thread, int priority) {
  int nice = nice_of(priority);
  if (nice == 100) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD tid = tid_of(thread);
  auto t = plat_handle_get(thread);
  if (tid == 0 || (t && t->is_signalled())) {  // an ended thread's id may be reused
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice) != 0) {
    SetLastError(errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED
                                                   : plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}

int GetThreadPriority(HANDLE thread) {
  DWORD tid = tid_of(thread);
  auto t = plat_handle_get(thread);
  if (tid == 0 || (t && t->is_signalled())) {  // an ended thread's id may be reused
    SetLastError(ERROR_INVALID_HANDLE);
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  errno = 0;  // -1 is also a nice value
  int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
  if (nice == -1 && errno != 0) {
    SetLastError(plat_error_from_errno(errno));
    return THREAD_PRIORITY_ERROR_RETURN;
  }
  // The levels lie 5 apart, so no nice value is as near to two of them.
  const int levels[] = {THREAD_PRIORITY_LOWEST, THREAD_PRIORITY_BELOW_NORMAL, THREAD_PRIORITY_NORMAL,
                        THREAD_PRIORITY_ABOVE_NORMAL, THREAD_PRIORITY_HIGHEST};
  int best = THREAD_PRIORITY_NORMAL;
  for (int level : levels) {
    if (std::abs(nice_of(level) - nice) < std::abs(nice_of(best) - nice)) best = level;
  }
  return best;
}

DWORD_PTR SetThreadAffinityMask(HANDLE thread, DWORD_PTR mask) {
  DWORD tid = tid_of(thread);
  auto t = plat_handle_get(thread);
  if (tid == 0 || (t && t->is_signalled())) {  // an ended thread's id may be reused
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  cpu_set_t old_set;
  CPU_ZERO(&old_set);
  if (sched_getaffinity(static_cast<pid_t>(tid), sizeof old_set, &old_set) != 0) {
    SetLastError(plat_error_from_errno(errno));
    return 0;
  }
  // Windows refuses a mask that names processors the system does not have.
  long online = sysconf(_SC_NPROCESSORS_ONLN);
  DWORD_PTR system_mask = online >= 64 ? ~DWORD_PTR{0} : ((DWORD_PTR{1} << online) - 1);
  if (mask == 0 || (mask & ~system_mask) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  cpu_set_t set;
  CPU_ZERO(&set);
  for (int i = 0; i < 64; ++i)
    if (mask & (DWORD_PTR{1} << i)) CPU_SET(i, &set);
  if (sched_setaffinity(static_cast<pid_t>(tid), sizeof set, &set) != 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DWORD_PTR prev = 0;
  for (int i = 0; i < 64; ++i)
    if (CPU_ISSET(i, &old_set)) prev |= DWORD_PTR{1} << i;
  return prev;
}

void Sleep(DWORD ms) {
  if (ms == 0) {
    sched_yield();
    return;
  }
  if (ms == INFINITE) {
    for (;;) pause();
  }
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
}

namespace plat {

void sleep_microseconds(int64_t us) {
  if (us <= 0) return;
  timespec ts{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &ts, &ts) == EINTR) {
  }
}

void set_thread_name(const char* name) {
  if (name == nullptr) return;
  // The kernel keeps 15 bytes and a terminator.
  char shortened[16];
  size_t n = 0;
  while (n < sizeof shortened - 1 && name[n] != 0) ++n;
  // Back off a character cut in two: continuation bytes look like 10xxxxxx.
  if (name[n] != 0) {
    while (n > 0 && (static_cast<unsigned char>(name[n]) & 0xC0) == 0x80) --n;
  }
  for (size_t i = 0; i < n; ++i) shortened[i] = name[i];
  shortened[n] = 0;
  pthread_setname_np(pthread_self(), shortened);
}

double thread_cpu_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

}  // namespace plat
