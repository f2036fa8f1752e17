// Page allocations over anonymous mappings. Windows hands out 64-KB aligned
// regions and frees them by base address alone, so each region records its
// length in a table of live mappings.
#include "plat/virtmem.h"

#include <sched.h>
#include <sys/mman.h>

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include "plat/error.h"

namespace {

constexpr SIZE_T kGranule = 64 * 1024;

std::mutex g_map_lock;
std::unordered_map<uintptr_t, SIZE_T>& live_maps() {
  static auto* maps = new std::unordered_map<uintptr_t, SIZE_T>;
  return *maps;
}

}  // namespace

LPVOID VirtualAlloc(LPVOID address, SIZE_T size, DWORD type, DWORD protect) {
  if (address != nullptr || size == 0 || type != (MEM_RESERVE | MEM_COMMIT) || protect != PAGE_READWRITE ||
      size > (SIZE_MAX >> 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  SIZE_T length = (size + kGranule - 1) & ~(kGranule - 1);
  // Over-map by one granule and cut away the ends to get the alignment.
  void* raw = mmap(nullptr, length + kGranule, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  uintptr_t start = reinterpret_cast<uintptr_t>(raw);
  uintptr_t aligned = (start + kGranule - 1) & ~(uintptr_t{kGranule} - 1);
  if (aligned > start) munmap(raw, aligned - start);
  uintptr_t tail = aligned + length;
  uintptr_t end = start + length + kGranule;
  if (end > tail) munmap(reinterpret_cast<void*>(tail), end - tail);
  std::lock_guard<std::mutex> guard(g_map_lock);
  live_maps()[aligned] = length;
  return reinterpret_cast<LPVOID>(aligned);
}

BOOL VirtualFree(LPVOID address, SIZE_T size, DWORD type) {
  if (address == nullptr || size != 0 || type != MEM_RELEASE) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SIZE_T length = 0;
  {
    std::lock_guard<std::mutex> guard(g_map_lock);
    auto it = live_maps().find(reinterpret_cast<uintptr_t>(address));
    if (it == live_maps().end()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    length = it->second;
    live_maps().erase(it);
  }
  munmap(address, length);
  return TRUE;
}

BOOL SwitchToThread() {
  sched_yield();
  return TRUE;
}
