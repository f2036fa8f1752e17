#include "coreservices/ntio.h"

#include <atomic>
#include <cstring>

#include "coreservices/dbg.h"
#include "coreservices/runmode.h"
#include "plat/error.h"
#include "plat/file.h"
#include "plat/pipe.h"
#include "plat/signals.h"
#include "plat/thread.h"

namespace {

constexpr int kAlarmSignal = plat::kSigAlrm;
std::atomic<zel_signal_handler> g_alarm_handler{nullptr};

bool usable(HANDLE handle) { return handle != INVALID_HANDLE_VALUE; }

// One ReadFile of size * count bytes; the bytes, or -1.
int read_bytes(void* buffer, int size, int count, HANDLE handle) {
  DWORD got = 0;
  const DWORD wanted = static_cast<DWORD>(size) * static_cast<DWORD>(count);
  if (!ReadFile(handle, buffer, wanted, &got, nullptr)) return -1;
  return static_cast<int>(got);
}

}  // namespace

int nt_pipe_create(HANDLE pair[2]) {
  SECURITY_ATTRIBUTES sa{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  if (!CreatePipe(&pair[0], &pair[1], &sa, 2048)) return -1;
  if (get_run_mode() != 0) stdio_redirect_printf("Handles are 0x%p and 0x%p\n", pair[0], pair[1]);
  return 0;
}

int nt_handle_flush(HANDLE handle) {
  if (usable(handle)) FlushFileBuffers(handle);
  return 0;
}

int nt_handle_read(void* buffer, int size, int count, HANDLE handle) {
  if (size <= 0 || count <= 0) return 0;
  if (!usable(handle) || buffer == nullptr) return -1;
  const int got = read_bytes(buffer, size, count, handle);
  return got < 0 ? -1 : got / size;
}

int nt_pipe_read_1(void* buffer, int size, int count, HANDLE handle, int* bytes) {
  if (bytes != nullptr) *bytes = 0;
  if (size <= 0 || count <= 0) return 0;
  if (!usable(handle) || buffer == nullptr) return -1;
  const int got = read_bytes(buffer, size, count, handle);
  if (got < 0) {
    stdio_redirect_fprintf(stderr, "Error in nt_pipe_read_1, returned %d", static_cast<int>(GetLastError()));
    return -1;
  }
  if (bytes != nullptr) *bytes = got;
  return got;
}

int nt_handle_write_bytes(const void* buffer, int size, int count, HANDLE handle, int* bytes) {
  if (bytes != nullptr) *bytes = 0;
  if (size <= 0 || count <= 0) return 0;
  if (!usable(handle) || buffer == nullptr) return -1;
  DWORD put = 0;
  const DWORD wanted = static_cast<DWORD>(size) * static_cast<DWORD>(count);
  if (!WriteFile(handle, buffer, wanted, &put, nullptr)) return -1;
  if (bytes != nullptr) *bytes = static_cast<int>(put);
  return static_cast<int>(put);
}

int nt_handle_write(const void* buffer, int size, int count, HANDLE handle) {
  if (size <= 0 || count <= 0) return -1;
  const int put = nt_handle_write_bytes(buffer, size, count, handle, nullptr);
  return put < 0 ? -1 : put / size;
}

int nt_handle_seek(HANDLE handle, long offset, int whence) {
  if (!usable(handle)) return -1;
  DWORD method;
  switch (whence) {
    case 0: method = FILE_BEGIN; break;
    case 1: method = FILE_CURRENT; break;
    case 2: method = FILE_END; break;
    default: return 0;
  }
  LONG high = static_cast<LONG>(static_cast<int64_t>(offset) >> 32);
  SetFilePointer(handle, static_cast<LONG>(offset), &high, method);
  return 0;
}

int nt_handle_tell(HANDLE handle) {
  if (!usable(handle)) return -1;
  return static_cast<int>(SetFilePointer(handle, 0, nullptr, FILE_CURRENT));
}

int zel_sleep_seconds(int n) {
  Sleep(static_cast<DWORD>(n) * 1000u);
  return n;
}

zel_signal_handler zel_signal(int signal_number, zel_signal_handler handler) {
  if (signal_number == kAlarmSignal) {
    // Kept for the alarm emulation, never given to the C library.
    g_alarm_handler.store(handler);
    return handler;
  }
  return plat::set_signal_handler(signal_number, handler);
}

zel_signal_handler zel_alarm_handler() { return g_alarm_handler.load(); }

void zel_bcopy(const void* source, void* destination, size_t length) {
  if (length != 0) std::memmove(destination, source, length);
}

void zel_bzero(void* memory, size_t length) {
  if (length != 0) std::memset(memory, 0, length);
}
