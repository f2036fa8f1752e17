// The library sweep: a library that nothing uses is cleaned up and unloaded
// unless a load must stay; one busy under its lock is left alone; the
// sweep's timer comes and goes with the module "asyncore".
#include <gtest/gtest.h>

#include <thread>

#include "asyncore/asyncore.h"
#include "asyncore/btkevent.h"
#include "baselib/dlext.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/module.h"
#include "plat/sync.h"
#include "rtlcore/modreg.h"

namespace {

// The probe loaded into the process's list as its one record.
struct DlextProbeInList {
  btkDlExtRecord record{};
  btkDlExtList* list = btkDlExtListGet();
  int* used = nullptr;
  int* cleanups = nullptr;
  HMODULE own = nullptr;  // the test's own load keeps the probe readable

  DlextProbeInList() {
    InitializeCriticalSection(&record.lock);
    own = LoadLibraryA(ZV_DLEXT_PROBE);
    record.module = LoadLibraryA(ZV_DLEXT_PROBE);
    if (own != nullptr) {
      used = reinterpret_cast<int*>(GetProcAddress(own, "dlext_probe_used"));
      cleanups = reinterpret_cast<int*>(GetProcAddress(own, "dlext_probe_cleanups"));
    }
    EnterCriticalSection(&list->lock);
    list->records = &record;
    list->count = 1;
    LeaveCriticalSection(&list->lock);
  }
  ~DlextProbeInList() {
    EnterCriticalSection(&list->lock);
    list->records = nullptr;
    list->count = 0;
    LeaveCriticalSection(&list->lock);
    if (record.module != nullptr) FreeLibrary(record.module);
    if (own != nullptr) FreeLibrary(own);
    DeleteCriticalSection(&record.lock);
  }
  void Sweep() { btkDlExtSweep(nullptr, 0, list); }
};

TEST(LibrarySweep, UnloadsWhatNothingUsesUnlessALoadMustStay) {
  DlextProbeInList probe;
  ASSERT_NE(probe.record.module, nullptr);
  ASSERT_NE(probe.used, nullptr);
  ASSERT_NE(probe.cleanups, nullptr);

  probe.Sweep();  // in use: nothing happens
  EXPECT_EQ(*probe.cleanups, 0);
  EXPECT_NE(probe.record.module, nullptr);

  *probe.used = 0;
  probe.record.keep_loaded = 1;
  probe.Sweep();  // cleaned up, but a load must stay
  EXPECT_EQ(*probe.cleanups, 1);
  EXPECT_NE(probe.record.module, nullptr);

  {
    // busy under its own lock on another thread: skipped this round
    HANDLE held = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread user([&] {
      EnterCriticalSection(&probe.record.lock);
      SetEvent(held);
      WaitForSingleObject(done, INFINITE);
      LeaveCriticalSection(&probe.record.lock);
    });
    WaitForSingleObject(held, INFINITE);
    probe.record.keep_loaded = 0;
    probe.Sweep();
    SetEvent(done);
    user.join();
    CloseHandle(held);
    CloseHandle(done);
  }
  EXPECT_EQ(*probe.cleanups, 1);
  EXPECT_NE(probe.record.module, nullptr);

  probe.Sweep();  // free now: cleaned up and unloaded
  EXPECT_EQ(*probe.cleanups, 2);
  EXPECT_EQ(probe.record.module, nullptr);
  // Only the test's own load is left: dropping it unloads the library.
  FreeLibrary(probe.own);
  probe.own = nullptr;
  EXPECT_EQ(GetModuleHandleA(ZV_DLEXT_PROBE), nullptr);
}

TEST(LibrarySweep, ItsTimerRunsWhileTheModuleAsyncoreIsThere) {
  // The start and shut-down notices come once in a process.
  static bool seen = false;
  if (seen) GTEST_SKIP() << "seen in an earlier round";
  seen = true;
  btkDlExtList* list = btkDlExtListGet();
  static int module_object = 0;
  static void* module_record[2] = {nullptr, nullptr};
  int status = 0;
  const int id = btk_dlm_module_register("asyncore", &module_object, module_record, nullptr, &status);
  ASSERT_GE(id, 0);
  auto* timer = static_cast<btkEvTimer*>(list->sweep_timer);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(btkEvDispatchMode(timer), 1);
  EXPECT_EQ(btkEvStateOf(timer) & 1, 1);  // armed
  EXPECT_EQ(btk_dlm_module_unregister(id), 0);
  EXPECT_EQ(btkEvStateOf(timer) & 1, 0);
}

}  // namespace
