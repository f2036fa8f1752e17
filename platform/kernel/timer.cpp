// Waitable timers: the timerfd's expiry count is the signalled state.
#include "plat/timer.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <mutex>

#include "kernel_internal.h"
#include "plat/error.h"
#include "plat/handle.h"

namespace {

// 100-ns units between 1601-01-01 and 1970-01-01.
constexpr int64_t kFileTimeToUnix = 116444736000000000LL;

timespec from_100ns(int64_t units) {
  timespec t;
  t.tv_sec = static_cast<time_t>(units / 10000000);
  t.tv_nsec = static_cast<long>((units % 10000000) * 100);
  return t;
}

class TimerObject : public PlatObject {
 public:
  explicit TimerObject(bool manual) : fd_(timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)), manual_(manual) {}
  ~TimerObject() override {
    if (fd_ >= 0) close(fd_);
  }
  TimerObject(const TimerObject&) = delete;
  TimerObject& operator=(const TimerObject&) = delete;

  bool ok() const { return fd_ >= 0; }
  // A fired manual-reset timer keeps the descriptor readable by not reading it.
  int wait_fd() const override { return fd_; }
  int try_acquire() override {
    if (manual_) return plat_fd_readable(fd_) ? 1 : 0;
    uint64_t count;
    return read(fd_, &count, sizeof count) == static_cast<ssize_t>(sizeof count) ? 1 : 0;
  }
  bool is_signalled() override { return plat_fd_readable(fd_); }
  void give_back() override {
    // An expiry cannot be written back; the next period signals again.
  }

  bool arm(int64_t due, LONG period) {
    std::lock_guard<std::mutex> g(lock_);
    itimerspec when{};
    int flags = 0;
    if (due < 0) {
      when.it_value = from_100ns(-due);
    } else {
      // An absolute time is wall-clock time; the monotonic clock would drift from it.
      int fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
      if (fd < 0) return false;
      replace_fd(fd);
      when.it_value = from_100ns(due > kFileTimeToUnix ? due - kFileTimeToUnix : 1);
      flags = TFD_TIMER_ABSTIME;
    }
    // A zero it_value would disarm the timer: due now means due in 1 ns.
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) when.it_value.tv_nsec = 1;
    if (period > 0) when.it_interval = from_100ns(int64_t{period} * 10000);
    // Setting the timer discards the expiries not yet read: no read that
    // is known to fail (a pool's timer thread sets its timer on every pass).
    return timerfd_settime(fd_, flags, &when, nullptr) == 0;
  }

 private:
  // dup2 keeps the descriptor number, so a wait in progress polls the new clock.
  void replace_fd(int fd) {
    dup2(fd, fd_);
    close(fd);
  }

  int fd_;
  bool manual_;
  std::mutex lock_;
};

}  // namespace

HANDLE CreateWaitableTimerW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, LPCWSTR name) {
  if (name != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return nullptr;
  }
  auto timer = std::make_shared<TimerObject>(manual_reset != FALSE);
  if (!timer->ok()) {
    SetLastError(plat_error_from_errno(errno));
    return nullptr;
  }
  return plat_handle_open(std::move(timer));
}

BOOL SetWaitableTimer(HANDLE timer, const LARGE_INTEGER* due, LONG period, PTIMERAPCROUTINE routine, LPVOID,
                      BOOL) {
  auto t = plat_handle_as<TimerObject>(timer);
  if (!t) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (due == nullptr || period < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (routine != nullptr) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return FALSE;
  }
  if (!t->arm(due->QuadPart, period)) {
    SetLastError(plat_error_from_errno(errno));
    return FALSE;
  }
  return TRUE;
}
