// Private to platform/: the handle table and helpers shared by its files.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <ctime>
#include <memory>
#include <string>

#include "plat/types.h"

/// CLOCK_MONOTONIC now plus ms milliseconds.
timespec plat_deadline_after(DWORD ms);
/// Milliseconds left until a CLOCK_MONOTONIC deadline, rounded up, 0 when past.
DWORD plat_ms_until(const timespec& deadline);
/// The window manager's virtual clock, which tests turn on and move
/// (wm/wm_timer.cpp): whether it is on, and its tick count.
extern std::atomic<bool> plat_virtual_clock_on;
extern std::atomic<ULONGLONG> plat_virtual_clock_now;
/// The tick count of the virtual clock while it is on.
bool plat_virtual_ticks(ULONGLONG& now);
/// This process's id without a system call (kept up to date in a forked
/// child).
pid_t plat_current_pid();

/// A kernel object behind one or more handles.
class PlatObject {
 public:
  virtual ~PlatObject() = default;
  /// Descriptor that polls readable while the object may be signalled; -1
  /// for objects that cannot be waited on.
  virtual int wait_fd() const { return -1; }
  /// Takes the signal when the object is signalled: 0 not signalled,
  /// 1 taken, 2 taken from an abandoned owner.
  virtual int try_acquire() { return 0; }
  /// Whether a try_acquire would succeed now, taking nothing.
  virtual bool is_signalled() { return false; }
  /// Gives back what try_acquire took (a wait for all that lost a race).
  virtual void give_back() {}
  /// Descriptor for reading and writing (files, pipes), -1 for none; a child
  /// started with standard handles gets these.
  virtual int io_fd() const { return -1; }
  /// Thread id for thread objects, 0 for others.
  virtual DWORD thread_id() const { return 0; }
};
using PlatRef = std::shared_ptr<PlatObject>;

/// A new handle for obj; null with ERROR_NO_SYSTEM_RESOURCES when the table is full.
HANDLE plat_handle_open(PlatRef obj);
/// The object behind an open handle, or null (pseudo handles included).
PlatRef plat_handle_get(HANDLE h);
template <class T>
std::shared_ptr<T> plat_handle_as(HANDLE h) {
  return std::dynamic_pointer_cast<T>(plat_handle_get(h));
}

/// Whether the descriptor polls readable right now.
bool plat_fd_readable(int fd);

/// 100-ns units since 1601 and back (time.cpp).
FILETIME plat_filetime_from(const timespec& t);
timespec plat_timespec_from(const FILETIME& ft);

/// Copies text with its terminator when it fits `size` units: the length
/// without the terminator; otherwise the size needed with it, buffer untouched.
template <class Ch>
DWORD plat_copy_or_size(const std::basic_string<Ch>& text, Ch* buffer, DWORD size) {
  if (buffer == nullptr || size < text.size() + 1) return static_cast<DWORD>(text.size() + 1);
  for (size_t i = 0; i < text.size(); ++i) buffer[i] = text[i];
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}

/// The pseudo handles of GetCurrentProcess and GetCurrentThread.
inline HANDLE plat_current_process_pseudo() { return reinterpret_cast<HANDLE>(intptr_t{-1}); }
inline HANDLE plat_current_thread_pseudo() { return reinterpret_cast<HANDLE>(intptr_t{-2}); }

/// Keeps err as the errno behind the Win32 error number (one chosen
/// otherwise than by plat_error_from_errno), for plat::error_text; returns
/// the number.
DWORD plat_error_noting_errno(DWORD error, int err);

/// While it lives, the calling thread has an alternate signal stack of its
/// own if a crash handler is installed; the stack it had before comes back
/// at the end (a sanitizer releases its own there).
class PlatCrashStack {
 public:
  PlatCrashStack();
  ~PlatCrashStack();
  PlatCrashStack(const PlatCrashStack&) = delete;
  PlatCrashStack& operator=(const PlatCrashStack&) = delete;

 private:
  void* memory_ = nullptr;
  void* previous_sp_ = nullptr;
  size_t previous_size_ = 0;
  int previous_flags_ = 0;
};
