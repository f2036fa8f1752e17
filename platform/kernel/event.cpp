// Events, semaphores and mutexes over eventfd(2).
//
// The descriptor's counter is the object's state, so the kernel decides who
// takes a signal: a non-blocking read succeeds for exactly one taker.
//   event:     counter > 0 = set; an auto-reset taker reads it to 0, a
//              manual-reset waiter only looks.
//   semaphore: EFD_SEMAPHORE, counter = free units, each read takes one.
//   mutex:     counter 1 = free; the owner's thread id and depth live beside.
#include "plat/event.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"
#include "plat/text.h"
#include "plat/thread.h"
#include "runtime_internal.h"

namespace {

bool take(int fd) {
  uint64_t v;
  return read(fd, &v, sizeof v) == static_cast<ssize_t>(sizeof v);
}

void put(int fd, uint64_t n) {
  [[maybe_unused]] ssize_t w = write(fd, &n, sizeof n);
}

class WaitableFdObject : public PlatObject {
 public:
  explicit WaitableFdObject(unsigned initial, int flags)
      : fd_(eventfd(initial, EFD_CLOEXEC | EFD_NONBLOCK | flags)) {}
  ~WaitableFdObject() override {
    if (fd_ >= 0) close(fd_);
  }
  int wait_fd() const override { return fd_; }
  bool ok() const { return fd_ >= 0; }

 protected:
  int fd_;
};

class EventObject : public WaitableFdObject {
 public:
  EventObject(bool manual, bool initial)
      : WaitableFdObject(initial ? 1 : 0, 0), manual_(manual), maybe_set_(initial) {}
  int try_acquire() override {
    if (manual_) {
      if (!plat_fd_readable(fd_)) return 0;
      sets_.load(std::memory_order_acquire);  // pairs with set(): poll alone orders nothing
      return 1;
    }
    // An auto-reset event that is not set is not read: most looks find it
    // unset, and a read that fails costs a system call. Under the lock the
    // flag is set exactly while the counter is; it is raised before the
    // counter, so a waiter that saw the descriptor readable finds it raised.
    if (!maybe_set_.load(std::memory_order_acquire)) return 0;
    std::lock_guard<std::mutex> g(lock_);
    maybe_set_.store(false, std::memory_order_relaxed);
    return take(fd_) ? 1 : 0;
  }
  bool is_signalled() override { return plat_fd_readable(fd_); }
  void give_back() override {
    if (manual_) return;
    std::lock_guard<std::mutex> g(lock_);
    maybe_set_.store(true, std::memory_order_release);
    put(fd_, 1);
  }
  void set() {
    // A set event stays at a counter of 1 however often it is set again.
    std::lock_guard<std::mutex> g(lock_);
    sets_.fetch_add(1, std::memory_order_release);
    maybe_set_.store(true, std::memory_order_release);
    if (!plat_fd_readable(fd_)) put(fd_, 1);
  }
  void reset() {
    std::lock_guard<std::mutex> g(lock_);
    if (maybe_set_.load(std::memory_order_relaxed)) take(fd_);
    maybe_set_.store(false, std::memory_order_relaxed);
  }

 private:
  bool manual_;
  std::mutex lock_;  // keeps set, reset and takes from interleaving
  // What a setter wrote before set() happens before a manual-reset waiter's
  // return, which only polls the descriptor.
  std::atomic<unsigned> sets_{0};
  // False when the event is surely not set (exact under the lock; a
  // manual-reset event only changes in set and reset).
  std::atomic<bool> maybe_set_;
};

class SemaphoreObject : public WaitableFdObject {
 public:
  SemaphoreObject(LONG initial, LONG maximum)
      : WaitableFdObject(static_cast<unsigned>(initial), EFD_SEMAPHORE), count_(initial), max_(maximum) {}
  int try_acquire() override {
    // The count rises before units are written and falls after they are
    // read, so at 0 there is surely nothing to read.
    if (count_.load() <= 0 || !take(fd_)) return 0;
    count_.fetch_sub(1);
    return 1;
  }
  bool is_signalled() override { return plat_fd_readable(fd_); }
  void give_back() override {
    count_.fetch_add(1);
    put(fd_, 1);
  }
  bool release(LONG n, LONG* previous) {
    std::lock_guard<std::mutex> g(lock_);
    LONG now = count_.load();
    if (n > max_ - now) return false;
    if (previous != nullptr) *previous = now;
    // Counted before the units become visible, so a taker never drives the
    // count below 0.
    count_.fetch_add(n);
    put(fd_, static_cast<uint64_t>(n));
    return true;
  }

 private:
  std::atomic<LONG> count_;
  const LONG max_;
  std::mutex lock_;  // serialises releases against the maximum
};

class MutexObject : public WaitableFdObject {
 public:
  explicit MutexObject(bool owned) : WaitableFdObject(owned ? 0 : 1, 0) {
    if (owned) {
      owner_ = GetCurrentThreadId();
      depth_ = 1;
    }
  }
  int try_acquire() override {
    DWORD self = GetCurrentThreadId();
    if (owner_.load() == self) {
      ++depth_;
      return 1;
    }
    if (!take(fd_)) return 0;
    owner_ = self;
    depth_ = 1;
    return 1;
  }
  bool is_signalled() override {
    return owner_.load() == GetCurrentThreadId() || plat_fd_readable(fd_);
  }
  void give_back() override { release(); }
  bool release() {
    if (owner_.load() != GetCurrentThreadId()) return false;
    if (--depth_ == 0) {
      owner_ = 0;
      put(fd_, 1);
    }
    return true;
  }

 private:
  std::atomic<DWORD> owner_{0};
  DWORD depth_ = 0;  // touched by the owner only
};

template <class T, class... Args>
HANDLE open_new(bool named, Args... args) {
  if (named) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto obj = std::make_shared<T>(args...);
  if (!obj->ok()) {
    SetLastError(plat_error_from_errno(errno));
    return nullptr;
  }
  return plat_handle_open(std::move(obj));
}

template <class T>
std::shared_ptr<T> object_or_error(HANDLE h) {
  auto obj = plat_handle_as<T>(h);
  if (!obj) SetLastError(ERROR_INVALID_HANDLE);
  return obj;
}

}  // namespace

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
  return open_new<EventObject>(name != nullptr, manual_reset != FALSE, initial_state != FALSE);
}

HANDLE CreateEventExW(LPSECURITY_ATTRIBUTES sa, LPCWSTR name, DWORD flags, DWORD) {
  return CreateEventW(sa, (flags & CREATE_EVENT_MANUAL_RESET) != 0,
                      (flags & CREATE_EVENT_INITIAL_SET) != 0, name);
}

BOOL SetEvent(HANDLE event) {
  auto e = object_or_error<EventObject>(event);
  if (!e) return FALSE;
  e->set();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  auto e = object_or_error<EventObject>(event);
  if (!e) return FALSE;
  e->reset();
  return TRUE;
}

HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES, LONG initial, LONG maximum, LPCWSTR name) {
  if (maximum <= 0 || initial < 0 || initial > maximum) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return open_new<SemaphoreObject>(name != nullptr, initial, maximum);
}

HANDLE CreateSemaphoreA(LPSECURITY_ATTRIBUTES sa, LONG initial, LONG maximum, LPCSTR name) {
  if (name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  return CreateSemaphoreW(sa, initial, maximum, nullptr);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previous) {
  auto s = object_or_error<SemaphoreObject>(semaphore);
  if (!s) return FALSE;
  if (count <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!s->release(count, previous)) {
    SetLastError(ERROR_TOO_MANY_POSTS);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCWSTR name) {
  if (name != nullptr && *name != 0) return plat_named_mutex(plat::to_utf8(name), true, initial_owner != FALSE);
  return open_new<MutexObject>(false, initial_owner != FALSE);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES, BOOL initial_owner, LPCSTR name) {
  if (name != nullptr && *name != 0) return plat_named_mutex(name, true, initial_owner != FALSE);
  return open_new<MutexObject>(false, initial_owner != FALSE);
}

BOOL ReleaseMutex(HANDLE mutex) {
  if (int r = plat_named_mutex_release(mutex); r >= 0) {
    if (r == 0) SetLastError(ERROR_NOT_OWNER);
    return r;
  }
  auto m = object_or_error<MutexObject>(mutex);
  if (!m) return FALSE;
  if (!m->release()) {
    SetLastError(ERROR_NOT_OWNER);
    return FALSE;
  }
  return TRUE;
}
