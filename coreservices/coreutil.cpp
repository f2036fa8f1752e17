// Small core utilities (see coreservices/coreutil.h).
#include "coreservices/coreutil.h"

#include <cpuid.h>

#include <cstdio>
#include <cstring>

#include "baselib/thr.h"
#include "coreservices/dbg.h"
#include "plat/stack.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/stdio_ops.h"
#include "rtlcore/wstr.h"
#include "rtlcore/xar.h"

namespace {

constexpr int kByteGrowth = 256;
constexpr int kMaxFrames = 256;
constexpr int kMaxWorkers = 8;

int append(uint8_t** buffer, int n, const void* source) {
  if (buffer == nullptr || *buffer == nullptr || n < 0 || (n > 0 && source == nullptr)) return 0;
  return xar_append(buffer, n, source) != nullptr || n == 0 ? 1 : 0;
}

char g_vendor[13];

}  // namespace

uint8_t* byte_xar_new() { return static_cast<uint8_t*>(xar_alloc(0, 1, kByteGrowth)); }

int byte_xar_append_padded(uint8_t** buffer, int n, const void* source) {
  int pad = (4 - n % 4) % 4;
  if (buffer == nullptr || *buffer == nullptr || n < 0 || (n > 0 && source == nullptr)) return 0;
  int before = xar_count(buffer);
  if (!append(buffer, n, source)) return 0;
  if (pad > 0) {
    static const uint8_t kZeros[4] = {0, 0, 0, 0};
    if (xar_append(buffer, pad, kZeros) == nullptr) {
      xar_resize(buffer, before);  // all or nothing
      return 0;
    }
  }
  return 1;
}

int byte_xar_append_double(uint8_t** buffer, double value) { return append(buffer, sizeof value, &value); }

int byte_xar_append_int(uint8_t** buffer, int32_t value) { return append(buffer, sizeof value, &value); }

void byte_xar_free(uint8_t** buffer) {
  if (buffer != nullptr) xar_free(buffer);
}

void xar_drop_all(void* array) {
  if (array != nullptr) xar_resize(&array, 0);
}

char* safe_strncpy(char* destination, const char* source, int n) {
  if (n <= 0) return destination;
  std::strncpy(destination, source, static_cast<size_t>(n));
  destination[n - 1] = '\0';
  return destination;
}

WCHAR* safe_wcsncpy(WCHAR* destination, const WCHAR* source, int n) {
  if (n <= 0) return destination;
  int i = 0;
  for (; i < n && source[i] != 0; ++i) destination[i] = source[i];
  for (; i < n; ++i) destination[i] = 0;
  destination[n - 1] = 0;
  return destination;
}

int wstr_copy_checked(const WCHAR* source, int capacity, WCHAR* destination) {
  size_t len = source != nullptr ? std::char_traits<WCHAR>::length(source) : 0;
  if (capacity <= 0 || len >= static_cast<size_t>(capacity)) {
    if (capacity > 0 && destination != nullptr) destination[0] = 0;
    return 1;
  }
  if (destination == nullptr) return 1;
  std::char_traits<WCHAR>::copy(destination, source != nullptr ? source : u"", len + 1);
  return 0;
}

WCHAR* wstr_dup_wrap(const WCHAR* source) { return source != nullptr ? btk_wcsdup(source) : nullptr; }

int cpu_hypervisor_present() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (__get_cpuid(1, &a, &b, &c, &d) == 0) return 0;
  return (c >> 31) & 1;
}

const char* cpu_hypervisor_vendor() {
  g_vendor[0] = '\0';
  if (!cpu_hypervisor_present()) return g_vendor;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0x40000000, a, b, c, d);
  std::memcpy(g_vendor, &b, 4);
  std::memcpy(g_vendor + 4, &c, 4);
  std::memcpy(g_vendor + 8, &d, 4);
  g_vendor[12] = '\0';
  return g_vendor;
}

int storage_worker_count() {
  if (memmgr_special_mode() != nullptr) return 1;
  int cores = thr_processor_cores();
  if (cores < 1) cores = 1;
  return cores < kMaxWorkers ? cores : kMaxWorkers;
}

void stack_trace_print_current(int n) {
  if (n <= 0) return;
  if (n > kMaxFrames) n = kMaxFrames;
  void* frames[kMaxFrames];
  int count = plat::capture_stack(frames, n, 0);
  FILE* out = btk_stderr();
  for (int i = 0; i < count; ++i) {
    plat::AddressInfo info{};
    if (plat::describe_address(frames[i], &info) && info.symbol_name != nullptr) {
      unsigned long long offset = static_cast<unsigned long long>(
          static_cast<const char*>(frames[i]) - static_cast<const char*>(info.symbol_address));
      stdio_redirect_fprintf(out, "%s + 0x%llx\n", info.symbol_name, offset);
    } else {
      stdio_redirect_fprintf(out, "UnNamed : 0x%llX\n",
                             static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(frames[i])));
    }
  }
}
