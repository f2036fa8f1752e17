// Atomic operations (locked instructions, full barriers) and processor
// affinity.
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/status.h"
#include "rtlcore/sync.h"

LONG btk_atomic_add(LONG volatile* address, LONG delta) { return InterlockedExchangeAdd(address, delta) + delta; }
LONG btk_atomic_increment(LONG volatile* address) { return InterlockedIncrement(address); }
LONG btk_atomic_decrement(LONG volatile* address) { return InterlockedDecrement(address); }
LONG btk_atomic_exchange(LONG volatile* address, LONG value) { return InterlockedExchange(address, value); }
LONG btk_atomic_cas(LONG volatile* address, LONG expected, LONG desired) {
  return InterlockedCompareExchange(address, desired, expected);
}
LONGLONG btk_atomic_cas64(LONGLONG volatile* address, LONGLONG expected, LONGLONG desired) {
  return InterlockedCompareExchange64(address, desired, expected);
}
LONG btk_atomic_load(LONG volatile* address) {
  LONG value = __atomic_load_n(address, __ATOMIC_SEQ_CST);
  MemoryBarrier();
  return value;
}
void btk_atomic_store(LONG volatile* address, LONG value) {
  MemoryBarrier();
  __atomic_store_n(address, value, __ATOMIC_SEQ_CST);
}

// The processor is set by its own index (bit `index` of the mask), so every
// processor of the system can be chosen, not only those below 32.
int btk_set_thread_affinity(int processor) {
  SYSTEM_INFO si{};
  GetSystemInfo(&si);
  if (processor < 0 || static_cast<DWORD>(processor) >= si.dwNumberOfProcessors) return BTK_E_INVALID_ARG;
  // A mask names processors 0 to 63; the system cannot bind to others.
  if (processor >= 64) return BTK_E_NOT_ALLOWED;
  DWORD_PTR mask = DWORD_PTR{1} << processor;
  return SetThreadAffinityMask(GetCurrentThread(), mask) != 0 ? BTK_E_OK : BTK_E_NOT_ALLOWED;
}
