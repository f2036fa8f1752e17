// Values the run time reads from the system: the page size at start, the
// processor cores when first asked; thread identities.
#include <climits>
#include <cstdlib>

#include "plat/env.h"
#include "plat/error.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore_internal.h"

namespace {

std::atomic<DWORD> g_page_size{4096};
std::atomic<int> g_counted_cores{0};
std::atomic<int> g_cores{0};

int processors_from_system_info() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  return si.dwNumberOfProcessors > 0 ? static_cast<int>(si.dwNumberOfProcessors) : 1;
}

// Counting walks the system's processor topology (dozens of files on
// Linux), so it waits for the first question; most processes never ask.
int counted_cores() {
  int counted = g_counted_cores.load(std::memory_order_acquire);
  if (counted > 0) return counted;
  counted = rtl_count_cores();
  if (counted <= 0) counted = processors_from_system_info();
  g_counted_cores.store(counted, std::memory_order_release);
  return counted;
}

}  // namespace

int rtl_count_cores() {
  DWORD length = 0;
  SYSTEM_LOGICAL_PROCESSOR_INFORMATION* info = nullptr;
  while (GetLogicalProcessorInformation(info, &length) == FALSE) {
    std::free(info);
    info = nullptr;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return -1;
    info = static_cast<SYSTEM_LOGICAL_PROCESSOR_INFORMATION*>(std::malloc(length));
    if (info == nullptr) return -1;
  }
  int cores = 0;
  for (DWORD i = 0; i < length / sizeof *info; ++i)
    if (info[i].Relationship == RelationProcessorCore) ++cores;
  std::free(info);
  return cores;
}

void rtl_record_system_values() {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  if (si.dwPageSize != 0) g_page_size.store(si.dwPageSize, std::memory_order_release);
}

int rtl_cores_from(const char* value, int counted) {
  long long n = value != nullptr && value[0] != '\0' ? std::atoll(value) : 0;
  if (n <= 0) return counted;
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

int btk_num_processor_cores() {
  int cores = g_cores.load(std::memory_order_acquire);
  if (cores > 0) return cores;
  int computed = rtl_cores_from(plat::environment_storage("R_NUM_PROCESSOR_CORES"), counted_cores());
  // The first answer stays the process's answer.
  g_cores.compare_exchange_strong(cores, computed, std::memory_order_acq_rel);
  return g_cores.load(std::memory_order_acquire);
}

DWORD btk_page_size() { return g_page_size.load(std::memory_order_acquire); }

bool btk_is_main_thread() {
  // This client's run-time reference, taken once for the process's life.
  static std::atomic<bool> referenced{false};
  if (!referenced.exchange(true, std::memory_order_acq_rel)) rtlcore_once();
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  return ctx == nullptr || ctx->main_thread == GetCurrentThreadId();
}

DWORD btk_thread_id_of(HANDLE thread) { return GetThreadId(thread); }
