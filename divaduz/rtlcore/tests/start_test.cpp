/*
 * Checks how the run time starts, what it sets up and how it ends. The first call through a lazy
 * slot enters the gate, which runs the start once, builds the library context and publishes its
 * address in the environment under a name with the process id; another module of the process finds
 * the root there and joins it. Cases that need a run time not yet started use a fresh process. The
 * others share the test program's process, so they pair each rtlcore_acquire with a release and
 * take their hooks out again.
 */
#include <gtest/gtest.h>

#include "rtlcore/modreg.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "plat/handle.h"
#include "plat/process.h"
#include "plat/signals.h"
#include "plat/sysinfo.h"
#include "plat/thread.h"
#include "rtlcore/memmgr.h"
#include "rtlcore/rtlcore.h"
#include "rtlcore/xar.h"
#include "rtlcore_internal.h"
#include "test_support.h"
#include "testkit/env.h"

namespace {

// For LIBS_CTX in process 4321 this gives "BTK_LIBS_CTX:4321". A child process inherits the
// environment but has another id, so it does not take its parent's addresses for its own.
std::string published_name(const char* name) {
  return std::string("BTK_") + name + ":" + std::to_string(GetCurrentProcessId());
}

}  // namespace

// ---- Start and use count ----------------------------------------------------

TEST(Start, FirstCallThroughAnySlotStartsTheRunTimeOnce) {
  // The slot's content is saved before the first call, because that call replaces the lazy stub.
  // The gate counts uses: one from freemem, one from rtlcore_acquire, so two releases bring it to
  // 0 and shut down. ctx->users stays at 1 throughout, since it counts the modules that share the
  // context and not the uses. The private heap must have the same address after the restart, so
  // blocks taken from it before remain valid.
  ZVT_IN_FRESH_PROCESS({
    EXPECT_EQ(rtlcore_gate.state(), BTK_E_NOT_INITIALIZED);
    EXPECT_EQ(rtlcore_gate.uses(), 0);
    EXPECT_EQ(btk_get_libs_ctx(), nullptr);
    auto lazy_freemem = btk_memory_table.freemem.get();

    freemem(nullptr);  // the lazy stub starts the run time, then frees nothing

    EXPECT_EQ(rtlcore_gate.state(), BTK_E_OK);
    EXPECT_EQ(rtlcore_gate.uses(), 1);
    EXPECT_NE(btk_memory_table.freemem.get(), lazy_freemem);
    btk_libs_ctx* ctx = btk_get_libs_ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(btk_shared_get("LIBS_CTX"), reinterpret_cast<uintptr_t>(ctx));

    // A later use answers the stored state and does not start again.
    EXPECT_EQ(rtlcore_acquire(), BTK_E_OK);
    EXPECT_EQ(rtlcore_gate.uses(), 2);
    EXPECT_EQ(btk_get_libs_ctx(), ctx);
    EXPECT_EQ(ctx->users, 1);

    // Releasing every use shuts down; a new use starts again.
    rtlcore_release();
    rtlcore_release();
    EXPECT_EQ(rtlcore_gate.state(), BTK_E_NOT_INITIALIZED);
    EXPECT_EQ(btk_get_libs_ctx(), nullptr);
    EXPECT_EQ(btk_shared_get("LIBS_CTX"), 0u);
    uintptr_t heap = btk_shared_get("PVTHEAP");
    EXPECT_NE(heap, 0u);  // the private heap outlives the shut-down

    EXPECT_EQ(rtlcore_acquire(), BTK_E_OK);
    ASSERT_NE(btk_get_libs_ctx(), nullptr);
    EXPECT_EQ(btk_shared_get("LIBS_CTX"), reinterpret_cast<uintptr_t>(btk_get_libs_ctx()));
    EXPECT_EQ(btk_shared_get("PVTHEAP"), heap);
    rtlcore_release();
  });
}

// Count, element size and growth are three different values, so an argument lost or swapped on the
// way through the stub shows up.
TEST(Start, ArgumentsPassThroughTheLazyStub) {
  ZVT_IN_FRESH_PROCESS({
    // The very first call of the process goes through xar_alloc's lazy stub.
    void* a = xar_alloc(3, 12, 4);
    ASSERT_NE(a, nullptr);
    int size = 0, growth = 0, count = 0;
    xar_params(&a, &size, &growth, &count, nullptr);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(growth, 4);
    EXPECT_EQ(count, 3);
    xar_free(&a);
  });
}

TEST(Start, ConcurrentFirstCallsWaitForTheStart) {
  ZVT_IN_FRESH_PROCESS({
    constexpr int kThreads = 16;
    std::atomic<int> waiting{kThreads};
    std::vector<int> states(kThreads, -1);
    std::vector<int> worked(kThreads, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
      // i is captured by value because the loop changes it while the threads run. Each thread
      // writes only its own elements, which are read after the join.
      threads.emplace_back([&, i] {
        // The last thread to arrive brings the count to 0 and lets all 16 go at once, so their
        // first calls collide.
        waiting.fetch_sub(1);
        while (waiting.load() > 0) {
        }
        // Every thread's first call is another way in; each must find a
        // working run time, and a use taken meanwhile must see it started.
        switch (i % 4) {
          // Enters through the memory manager; the exact size shows that the block came from a
          // working one.
          case 0: {
            void* p = getmem(24);
            worked[i] = p != nullptr && memmgr_block_size(p) == 24;
            freemem(p);
            break;
          }
          // Enters through an array slot.
          case 1: {
            void* a = xar_alloc(2, 8, 1);
            worked[i] = xar_count(&a) == 2;
            xar_free(&a);
            break;
          }
          // Enters through the private heap's own record, past the memory manager.
          case 2: {
            void* p = btk_pvtheap_alloc(40);
            worked[i] = p != nullptr;
            btk_pvtheap_free(p);
            break;
          }
          // Makes no call here, so rtlcore_acquire below is the first one for these threads.
          default:
            worked[i] = 1;
            break;
        }
        // Holding the use until the end keeps the run time from stopping while other threads are
        // still at work.
        states[i] = rtlcore_acquire();  // released after all threads ended
      });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kThreads; ++i) {
      // BTK_E_IN_PROGRESS here would mean that a thread other than the starting one was let in
      // early.
      EXPECT_EQ(states[i], BTK_E_OK) << "thread " << i << " met a half-done start";
      EXPECT_TRUE(worked[i]) << i;
    }
    EXPECT_NE(btk_get_libs_ctx(), nullptr);
    for (int i = 0; i < kThreads; ++i) rtlcore_release();
  });
}

// A thread that finds a slot of the private-heap allocator filled calls it
// at once, without the gate, while the start goes on: the heap must be
// there by then. Threads spinning on the slot call it the moment it fills;
// a busy machine may keep them all off the processor for that moment, so
// the start is watched in five processes.
TEST(Start, AFirstCallMadeAsTheAllocatorFillsFindsTheHeap) {
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    // The slot changes from stub to real function during the first start, so each round needs a
    // new process to see it.
    ZVT_IN_FRESH_PROCESS({
      auto lazy = btk_pvtheap_record.alloc.get();
      constexpr int kThreads = 8;
      std::atomic<int> spinning{0};
      std::vector<int> worked(kThreads, 0);
      std::vector<std::thread> threads;
      for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&, i] {
          // Counted before the spin begins, so the main thread makes its starting call only when
          // all eight are at the loop.
          spinning.fetch_add(1);
          // Reads the slot without calling it; a call through the stub would wait at the gate and
          // miss the moment under test.
          while (btk_pvtheap_record.alloc.get() == lazy) {
          }
          void* p = btk_pvtheap_alloc(40);
          worked[i] = p != nullptr;
          btk_pvtheap_free(p);
        });
      }
      while (spinning.load() < kThreads) {
      }
      freemem(nullptr);  // the start
      for (std::thread& t : threads) t.join();
      for (int i = 0; i < kThreads; ++i) EXPECT_TRUE(worked[i]) << "thread " << i << " got no block";
    });
  }
}

// The gate on its own, with a start slow enough that every other caller
// arrives while it runs.
namespace gate_test {
// The gate is shared by slow_init, which enters it again from inside, and the test, which drives
// it from eight threads.
rtl_start_gate gate;
std::atomic<int> inits{0};
std::atomic<int> finis{0};
// True only while slow_init is at work; the test waits for it before letting the other seven
// callers loose.
std::atomic<bool> init_running{false};
// Written inside the start and read after the starter thread is joined, so it needs no atomic.
int nested_state = -1;

// Stands in for a real start that calls back into the run time. The nested acquire has to answer
// at once, as waiting for a start that this very thread is running would never end.
int slow_init() {
  init_running = true;
  ++inits;
  nested_state = gate.acquire(slow_init);  // the starting thread re-enters
  // Pairs with the nested acquire, so the count ends at 8 for the eight outer callers. No stop
  // function is needed, because the outer use is still held.
  gate.release(nullptr);
  // Long enough for the other seven threads to reach the gate while the start is still running.
  Sleep(100);
  // Cleared before the return, so a caller let through only after the start can never read true.
  init_running = false;
  // The value becomes the gate's state and every caller's result; 7 is told apart from the -1 the
  // results are preset to.
  return 7;
}
// Counts the stops; the test expects one, from the release that gives back the last use.
void fini() { ++finis; }
}  // namespace gate_test

// One thread begins the start, seven more arrive while it runs, and all eight must get the result
// 7 from a single run of slow_init. The uses are then given back one by one, and the eighth
// release is the one that stops the gate.
TEST(StartGate, LaterUsersWaitForTheStartAndShareItsResult) {
  using namespace gate_test;
  std::vector<int> results(8, -1);
  std::vector<bool> saw_running(8, false);
  std::thread starter([&] { results[0] = gate.acquire(slow_init); });
  while (!init_running) std::this_thread::yield();
  std::vector<std::thread> others;
  for (int i = 1; i < 8; ++i)
    others.emplace_back([&, i] {
      results[i] = gate.acquire(slow_init);
      // Read after acquire has returned: true would mean that the caller got past the gate during
      // the start.
      saw_running[i] = init_running;
    });
  starter.join();
  for (std::thread& t : others) t.join();
  EXPECT_EQ(inits, 1);
  EXPECT_EQ(nested_state, BTK_E_IN_PROGRESS);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(results[i], 7) << i;
    EXPECT_FALSE(saw_running[i]) << i;
  }
  EXPECT_EQ(gate.uses(), 8);
  // Release answers whether it stopped the gate, so the first seven of the eight say false.
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(gate.release(fini));
  EXPECT_EQ(finis, 0);
  EXPECT_TRUE(gate.release(fini));
  EXPECT_EQ(finis, 1);
  EXPECT_EQ(gate.state(), BTK_E_NOT_INITIALIZED);
  // An extra release is ignored rather than driving the count negative.
  EXPECT_FALSE(gate.release(fini));
  EXPECT_EQ(gate.uses(), 0);
  EXPECT_EQ(finis, 1);
}

// ---- Library context --------------------------------------------------------

TEST(Context, RootRecord) {
  // The first module to start becomes the root: it points to itself, holds slot 0 of the module
  // table and uses the lock of that slot as its module lock. The thread that made the start is
  // recorded as the main thread. The use added by btk_libs_ctx_addref is taken back by hand, so
  // that the release at the end finds the count at 1 again.
  ZVT_IN_FRESH_PROCESS({
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    btk_libs_ctx* ctx = btk_get_libs_ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->self, ctx);
    EXPECT_EQ(ctx->root, ctx);
    EXPECT_EQ(ctx->flags & (BTK_CTX_ROOT | BTK_CTX_COMPLETE), BTK_CTX_ROOT | BTK_CTX_COMPLETE);
    EXPECT_EQ(ctx->flags & BTK_CTX_NONINTERACTIVE, 0u);
    EXPECT_EQ(ctx->slot, 0);
    EXPECT_EQ(ctx->users, 1);
    EXPECT_EQ(ctx->main_thread, GetCurrentThreadId());
    EXPECT_NE(ctx->tls_index, TLS_OUT_OF_INDEXES);
    EXPECT_NE(ctx->rtl_lock, nullptr);
    ASSERT_NE(ctx->module_table, nullptr);
    EXPECT_EQ(ctx->module_table[0].owner, ctx);
    EXPECT_EQ(ctx->module_table[1].owner, nullptr);
    EXPECT_EQ(ctx->module_lock, &ctx->module_table[0].lock);
    WCHAR cwd[261];
    ASSERT_GT(GetCurrentDirectoryW(261, cwd), 0u);
    ASSERT_NE(ctx->initial_cwd, nullptr);
    EXPECT_EQ(std::u16string(ctx->initial_cwd), std::u16string(cwd));
    btk_libs_ctx_addref(ctx);
    EXPECT_EQ(ctx->users, 2);
    --ctx->users;
    rtlcore_release();
  });
}

// The variable is set before rtlcore_acquire, because the start turns it into a context flag that
// later code reads. The root record test expects the same flag to be clear without it.
TEST(Context, NoninteractiveWhenPresentEvenEmpty) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("NOINTERACT", "");
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    EXPECT_NE(btk_get_libs_ctx()->flags & BTK_CTX_NONINTERACTIVE, 0u);
    rtlcore_release();
  });
}

// The switch is decided anew by every start: it is 1 before the first, 0 after a start without the
// variable, and 1 after a stop and a second start with it. Setting the variable while the run time
// is up would have to wait for the next start.
TEST(Context, UnicodeSwitchCountsWhenPresent) {
  ZVT_IN_FRESH_PROCESS({
    EXPECT_EQ(btk_unicode_disabled, 1);  // legacy until the start decides
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    EXPECT_EQ(btk_unicode_disabled, 0);
    rtlcore_release();
    zvt::env_set("BTK_UNICODE_DISABLED", "");
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    EXPECT_EQ(btk_unicode_disabled, 1);
    rtlcore_release();
  });
}

// The main thread is the one that started the run time, so the first call has to be made here and
// not in the helper thread. other is preset to true, so a helper that never wrote its answer would
// fail the test.
TEST(Context, MainThread) {
  ZVT_IN_FRESH_PROCESS({
    EXPECT_TRUE(btk_is_main_thread());  // starts the run time on this thread
    bool other = true;
    std::thread([&] { other = btk_is_main_thread(); }).join();
    EXPECT_FALSE(other);
  });
}

TEST(Context, ThreadIdOfAHandle) {
  DWORD id = 0;
  // The handle stays valid after the thread has ended, until CloseHandle, so it does not matter
  // whether the thread is still running when its id is asked for.
  HANDLE t = CreateThread(nullptr, 0, [](LPVOID) -> DWORD { return 0; }, nullptr, 0, &id);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(btk_thread_id_of(t), id);
  WaitForSingleObject(t, INFINITE);
  CloseHandle(t);
  // The address of an ordinary variable is no thread handle; the answer is 0 rather than a stop.
  int not_a_handle = 0;
  EXPECT_EQ(btk_thread_id_of(&not_a_handle), 0u);
}

// ---- Published values -------------------------------------------------------

TEST(Published, NameCarriesThePidAndValueIsLowerCaseHex) {
  // The value needs 40 bits, so a path that cut it to 32 would lose the leading "ab".
  btk_shared_set("ZV_TEST_VALUE", 0xABCDEF1234u);
  // Reads the environment directly, as another module would, to fix the text form itself: no
  // prefix and no padding.
  const std::optional<std::string> text = zvt::env_get(published_name("ZV_TEST_VALUE").c_str());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, "abcdef1234");
  EXPECT_EQ(btk_shared_get("ZV_TEST_VALUE"), 0xABCDEF1234u);
  btk_shared_set("ZV_TEST_VALUE", 0x10);  // a replacement reads back too
  EXPECT_EQ(btk_shared_get("ZV_TEST_VALUE"), 0x10u);

  // An absent name and unreadable text both read as 0, so 0 can serve as "nothing published" and
  // setting 0 withdraws a value.
  EXPECT_EQ(btk_shared_get("ZV_TEST_ABSENT"), 0u);
  zvt::env_set(published_name("ZV_TEST_BAD").c_str(), "not hex");
  EXPECT_EQ(btk_shared_get("ZV_TEST_BAD"), 0u);
  // Another process's value is not ours.
  std::string foreign = "BTK_ZV_TEST_OTHER:" + std::to_string(GetCurrentProcessId() + 1);
  zvt::env_set(foreign.c_str(), "1234");
  EXPECT_EQ(btk_shared_get("ZV_TEST_OTHER"), 0u);
}

// ---- Fatal stop and hooks ---------------------------------------------------

namespace {
// A hook that returns 0 cancels the stop, and btk_abort returns to its caller.
int cancel_hook(const char*, const char*, int, const char*) { return 0; }
// Any stop this hook sees goes ahead.
int pass_hook(const char*, const char*, int, const char*) { return 1; }
// Gives 42 only if a message was passed, so the result shows both that the hook ran and what it
// was given.
int crash_hook_value(const char* message) { return message != nullptr ? 42 : 0; }
// Writes to stderr, which is the stream that EXPECT_EXIT matches.
void exit_hook(int code) { std::fprintf(stderr, "exit hook %d\n", code); }
// Adds 1 to the caller's value: 41 comes back as 42, which shows that the pointer went in and the
// result came out.
int traceback_hook(void* info) { return *static_cast<int*>(info) + 1; }
}  // namespace

TEST(Abort, ACancellingHookReturnsToTheCaller) {
  ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
  btk_libs_ctx* ctx = btk_get_libs_ctx();
  ctx->abort_hook[0] = cancel_hook;
  testing::internal::CaptureStdout();
  // Has to return; a stop that was not cancelled would end the whole test program with exit code
  // 1.
  btk_abort("should not print", "fn", "file.cpp", 12);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Emptied first, so that only the published hook can cancel the next stop.
  ctx->abort_hook[0] = nullptr;
  // The published hook is found too.
  btk_shared_set("ABORT_HOOK", reinterpret_cast<uintptr_t>(&cancel_hook));
  btk_abort("nor this", "fn", "file.cpp", 13);
  // Withdraws the hook, or later stops in this process would be cancelled too.
  btk_shared_set("ABORT_HOOK", 0);
  rtlcore_release();
}

TEST(Abort, WithoutHookPrintsAndExitsWithOne) {
  // Earlier tests' threads may still be ending: a forked child could
  // inherit the allocator's lock held.
  zvt::DeathTestStyle fresh("threadsafe");
  ZVT_EXPECT_FATAL(
      {
        rtlcore_acquire();
        btk_get_libs_ctx()->abort_hook[1] = pass_hook;  // declines to cancel
        btk_abort("it went wrong", "fn", "file.cpp", 1);
      },
      "^it went wrong\n$");
  // A null message prints nothing but still ends with exit code 1.
  EXPECT_EXIT(btk_abort(nullptr, "fn", "file.cpp", 1), testing::ExitedWithCode(1), "^$");
  EXPECT_EXIT(btk_abort("x", "fn", "file.cpp", 1), testing::ExitedWithCode(1), "");
}

// In noninteractive mode btk_abort calls the crash instead of just printing and exiting, so the
// process dies by the abort signal. The mode is fixed by the start, which is why each child sets
// the variable before rtlcore_acquire.
TEST(Abort, NoninteractiveGoesThroughTheCrash) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        zvt::env_set("NOINTERACT", "1");
        rtlcore_acquire();
        btk_abort("stop", "fn", "file.cpp", 1);
      },
      testing::KilledBySignal(plat::kSigAbrt), "");
  // A crash hook that returns lets the stop end in exit code 1.
  EXPECT_EXIT(
      {
        zvt::env_set("NOINTERACT", "1");
        rtlcore_acquire();
        btk_get_libs_ctx()->crash_hook = crash_hook_value;
        btk_abort("stop", "fn", "file.cpp", 1);
      },
      testing::ExitedWithCode(1), "");
}

// With a crash hook set, btk_crash returns the hook's value; without one it raises the abort
// signal. The hook is therefore removed before the child that is expected to die. btk_exit calls
// its hook with the exit code first and then ends with that same code.
TEST(Abort, CrashAndExitHooks) {
  ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
  btk_get_libs_ctx()->crash_hook = crash_hook_value;
  EXPECT_EQ(btk_crash("boom"), 42);
  btk_get_libs_ctx()->crash_hook = nullptr;
  rtlcore_release();
  EXPECT_EXIT(btk_crash("boom"), testing::KilledBySignal(plat::kSigAbrt), "");
  EXPECT_EXIT(
      {
        rtlcore_acquire();
        btk_get_libs_ctx()->exit_hook = exit_hook;
        btk_exit(5);
      },
      testing::ExitedWithCode(5), "exit hook 5");
}

TEST(Abort, TracebackHookAndClaim) {
  ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
  int info = 41;
  EXPECT_EQ(btk_win_traceback(&info), 0);  // no hook: no effect
  // Stored in the context for this module and published for others, so both places are checked.
  btk_set_win_traceback(traceback_hook, 0);  // the root stores and publishes it
  EXPECT_EQ(btk_get_libs_ctx()->traceback_hook, &traceback_hook);
  EXPECT_EQ(btk_shared_get("WIN_TRACEBACK"), reinterpret_cast<uintptr_t>(&traceback_hook));
  EXPECT_EQ(btk_win_traceback(&info), 42);
  // Takes the hook back so that no later test calls it.
  btk_set_win_traceback(nullptr, 0);

  EXPECT_TRUE(btk_traceback_claim(1));   // a query does not claim
  EXPECT_TRUE(btk_traceback_claim(0));   // the first claim wins
  EXPECT_FALSE(btk_traceback_claim(0));
  // Nothing has given the claim back, so the query now answers false as well.
  EXPECT_FALSE(btk_traceback_claim(1));
  rtlcore_release();
}

// ---- System values ----------------------------------------------------------

TEST(SystemValues, InitialCwdIsAlwaysEmpty) {
  WCHAR buffer[261];
  // A non-zero first character shows that the call really writes the terminator.
  buffer[0] = u'x';
  EXPECT_EQ(btk_get_initial_cwd(buffer, 261), 0);
  EXPECT_EQ(buffer[0], 0);
  // A size of 0 answers 1 whatever the buffer, as the last line shows again; a null buffer with a
  // size above 0 is an error, -1. The directory that the context recorded plays no part in this
  // call.
  EXPECT_EQ(btk_get_initial_cwd(nullptr, 0), 1);
  EXPECT_EQ(btk_get_initial_cwd(nullptr, 5), -1);
  EXPECT_EQ(btk_get_initial_cwd(buffer, 0), 1);
}

// The second argument, 4, is the counted number of cores and is used when the text gives no
// positive number. Leading digits are enough, so "12abc" gives 12, while a number too large for an
// int is held at 2147483647.
TEST(SystemValues, CoreCountFallbacks) {
  const struct {
    const char* value;
    int expected;  // 0: the counted cores
  } cases[] = {{"8", 8}, {"1", 1}, {"0", 0}, {"-1", 0}, {"abc", 0}, {"", 0},
               {nullptr, 0}, {"12abc", 12}, {"99999999999", 2147483647}};
  for (const auto& c : cases)
    EXPECT_EQ(rtl_cores_from(c.value, 4), c.expected != 0 ? c.expected : 4)
        << (c.value != nullptr ? c.value : "(unset)");
}

// The unusable text "abc" makes the first call fall back to the counted cores, and that answer is
// kept. The later "3" is a good value but comes too late to matter.
TEST(SystemValues, CoreCountIsCountedAndFixedByTheFirstCall) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("R_NUM_PROCESSOR_CORES", nullptr);
    int counted = rtl_count_cores();
    EXPECT_GT(counted, 0);
    zvt::env_set("R_NUM_PROCESSOR_CORES", "abc");
    EXPECT_EQ(btk_num_processor_cores(), counted);
    zvt::env_set("R_NUM_PROCESSOR_CORES", "3");
    EXPECT_EQ(btk_num_processor_cores(), counted);  // fixed by the first call
  });
  // Needs another process, because the first one has its answer fixed already.
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("R_NUM_PROCESSOR_CORES", "3");
    EXPECT_EQ(btk_num_processor_cores(), 3);
  });
}

// Before the start the call answers a built-in 4096; the start replaces it with the size the
// system reports.
TEST(SystemValues, PageSize) {
  ZVT_IN_FRESH_PROCESS({
    EXPECT_EQ(btk_page_size(), 4096u);  // before the start
    rtlcore_acquire();
    SYSTEM_INFO si{};
    GetSystemInfo(&si);
    EXPECT_EQ(btk_page_size(), si.dwPageSize);
    rtlcore_release();
  });
}

// Tests the name check alone, without starting a manager; a null style stands for the variable not
// being set and means the default manager.
TEST(SystemValues, MemoryManagerStyle) {
  const struct {
    const char* style;
    bool slim;
  } cases[] = {{"slim", true},   {"purify", true}, {"Slim", false}, {" slim", false},
               {"slim ", false}, {"", false},      {nullptr, false}, {"default", false}};
  for (const auto& c : cases)
    EXPECT_EQ(rtl_memmgr_style_is_slim(c.style), c.slim) << (c.style ? c.style : "(unset)");
}

// ---- Private heap, heap pool, allocator records -----------------------------

TEST(PrivateHeap, AllocatorRecord) {
  ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
  EXPECT_EQ(btk_shared_get("PVTHEAP"), reinterpret_cast<uintptr_t>(rtl_private_heap()));
  // Size 0 still gives a real block of at least one byte, so a null result can only mean failure.
  void* p = btk_pvtheap_alloc(0);
  ASSERT_NE(p, nullptr);
  EXPECT_GE(btk_pvtheap_size(p), 1u);
  auto* q = static_cast<unsigned char*>(btk_pvtheap_realloc(p, 300));
  ASSERT_NE(q, nullptr);
  // Touches the last byte of the grown block to show that all 300 are usable.
  q[299] = 1;
  btk_pvtheap_free(q);
  btk_pvtheap_free(nullptr);
  void* r = btk_pvtheap_realloc(nullptr, 10);  // a null block is an allocation
  ASSERT_NE(r, nullptr);
  btk_pvtheap_free_entry(r);
  rtlcore_release();
}

TEST(PrivateHeap, ToolkitAllocator) {
  auto* p = static_cast<unsigned char*>(btk_alloc(0));  // 0 is taken as 1
  ASSERT_NE(p, nullptr);
  // The request for 1 byte is rounded up to 8, and the whole 8 bytes are zeroed, not just the one
  // asked for.
  EXPECT_EQ(memmgr_block_size(p), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0);
  p = static_cast<unsigned char*>(btk_realloc(p, 0));  // still a block, not a free
  ASSERT_NE(p, nullptr);
  btk_free(p);
  btk_allocator* a = btk_default_allocator();
  EXPECT_EQ(a->alloc.get(), &btk_getmem_nonzero);
  EXPECT_EQ(a->free.get(), &freemem);
  // A null block is accepted whatever size is given with it.
  freemem_sized(nullptr, 5);
  freemem_sized(btk_getmem_nonzero(3), 3);
}

// 64 heaps are asked for but the process counts 4 cores, so the pool gets 4. The published value
// is the address of an array: its first word is the number of heaps, and the heaps' addresses
// follow. The starting thread's own entry is the private heap itself, and the other entries must
// be filled as well. Both variables have to be set before the start, which builds the pool.
TEST(PrivateHeap, PoolSizeIsCappedByTheCores) {
  ZVT_IN_FRESH_PROCESS({
    zvt::env_set("R_NUM_PROCESSOR_CORES", "4");
    zvt::env_set("BTK_PVTHEAP_POOL_SIZE", "64");
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    auto* pool = reinterpret_cast<uintptr_t*>(btk_shared_get("PVTHEAP_POOL"));
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(pool[0], 4u);
    int own = btk_pvtheap_pool_index();
    EXPECT_GE(own, 0);
    EXPECT_LT(own, 4);
    EXPECT_EQ(pool[1 + own], reinterpret_cast<uintptr_t>(rtl_private_heap()));
    for (int i = 0; i < 4; ++i) EXPECT_NE(pool[1 + i], 0u);

    // Large blocks now come from the pool's heaps, from every thread.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([] {
        memmgr_current_clump();
        for (int i = 0; i < 200; ++i) {
          void* p = getmem(static_cast<size_t>(1 + i * 37));
          // The first sizes run from 1 to 7364 and the second from 5000 to 5199, so blocks grow up
          // to i = 138 (5107 to 5138) and shrink from i = 139 on (5144 to 5139).
          p = relocmem(p, static_cast<size_t>(5000 + i));
          freemem(p);
        }
      });
    for (std::thread& t : threads) t.join();
    void* raw = btk_pvtheap_pool_alloc(-1, 100);
    ASSERT_NE(raw, nullptr);
    raw = btk_pvtheap_pool_realloc(-1, raw, 10000);
    ASSERT_NE(raw, nullptr);
    btk_pvtheap_pool_free(raw);
    rtlcore_release();
  });
}

TEST(PrivateHeap, NoPoolForZeroNegativeOrJunk) {
  for (const char* value : {"0", "-2", "abc"}) {
    // The child is a new run of the program that walks this loop again up to its own round, so it
    // sees the right value and makes its own start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 only if no pool was published and the thread's
    // pool index is 0.
    EXPECT_EXIT(
        {
          zvt::env_set("BTK_PVTHEAP_POOL_SIZE", value);
          rtlcore_acquire();
          std::exit(btk_shared_get("PVTHEAP_POOL") == 0 && btk_pvtheap_pool_index() == 0 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "")
        << value;
  }
}

// ---- A second module of the process -----------------------------------------

namespace {

// What another module's start would have published as the root.
btk_libs_ctx* make_foreign_root(uint32_t flag_byte) {
  // Zeroed memory leaves the unset fields and the owners of all later slots null, which marks
  // those slots as free.
  auto* root = static_cast<btk_libs_ctx*>(std::calloc(1, sizeof(btk_libs_ctx)));
  auto* table = static_cast<btk_module_entry*>(std::calloc(BTK_MODULE_TABLE_SIZE, sizeof(btk_module_entry)));
  // Every lock is set up, not only the root's, because a joining module uses the lock of the slot
  // it is given.
  for (int i = 0; i < BTK_MODULE_TABLE_SIZE; ++i) InitializeCriticalSection(&table[i].lock);
  root->self = root;
  root->root = root;
  // flag_byte adds modes, such as noninteractive, that a joining module should take over.
  root->flags = BTK_CTX_ROOT | BTK_CTX_COMPLETE | flag_byte;
  root->users = 1;
  // A made-up id: the joining module must copy it, and then finds that its own thread is not the
  // main one.
  root->main_thread = 4242;
  root->tls_index = TlsAlloc();
  root->rtl_lock = static_cast<CRITICAL_SECTION*>(std::calloc(1, sizeof(CRITICAL_SECTION)));
  InitializeCriticalSection(root->rtl_lock);
  root->module_table = table;
  // The root takes slot 0, so the next module gets slot 1.
  table[0].owner = root;
  // Published by hand: btk_shared_set would start this module's run time first.
  char hex[32];
  // The same form that btk_shared_set writes: lower-case hex without a prefix.
  std::snprintf(hex, sizeof hex, "%lx", reinterpret_cast<unsigned long>(root));
  zvt::env_set(published_name("LIBS_CTX").c_str(), hex);
  return root;
}

// To be called only after the module under test has been released, since its context shares the
// root's thread-local index, run-time lock and module table. The locks are deleted before the
// memory that holds them is freed.
void drop_foreign_root(btk_libs_ctx* root) {
  btk_dlm_tables_free(root);
  for (int i = 0; i < BTK_MODULE_TABLE_SIZE; ++i) DeleteCriticalSection(&root->module_table[i].lock);
  DeleteCriticalSection(root->rtl_lock);
  TlsFree(root->tls_index);
  std::free(root->rtl_lock);
  std::free(root->module_table);
  std::free(root);
}

}  // namespace

// The joining module gets a context of its own in slot 1 but shares the root's run-time lock and
// thread-local index, and takes its main thread and noninteractive mode from the root. Leaving
// undoes just its own part: the slot is emptied and the root's user count drops from 2 to 1. The
// published address stays, because it belongs to the root, which is still in use.
TEST(SecondModule, JoinsThePublishedRootAndLeavesIt) {
  ZVT_IN_FRESH_PROCESS({
    btk_libs_ctx* root = make_foreign_root(BTK_CTX_NONINTERACTIVE);
    zvt::env_set("NOINTERACT", nullptr);  // the root's mode wins over this module's environment
    ASSERT_EQ(rtlcore_acquire(), BTK_E_OK);
    btk_libs_ctx* ctx = btk_get_libs_ctx();
    ASSERT_NE(ctx, nullptr);
    EXPECT_NE(ctx, root);
    EXPECT_EQ(ctx->root, root);
    EXPECT_EQ(ctx->slot, 1);
    EXPECT_EQ(root->module_table[1].owner, ctx);
    EXPECT_EQ(ctx->module_lock, &root->module_table[1].lock);
    EXPECT_EQ(root->users, 2);
    EXPECT_EQ(ctx->flags & BTK_CTX_ROOT, 0u);
    EXPECT_NE(ctx->flags & BTK_CTX_NONINTERACTIVE, 0u);
    EXPECT_NE(ctx->flags & BTK_CTX_COMPLETE, 0u);
    EXPECT_EQ(ctx->main_thread, 4242u);
    EXPECT_EQ(ctx->tls_index, root->tls_index);
    EXPECT_EQ(ctx->rtl_lock, root->rtl_lock);
    EXPECT_FALSE(btk_is_main_thread());
    rtlcore_release();  // the uses btk_is_main_thread took stay until exit
    rtlcore_release();
    EXPECT_EQ(btk_get_libs_ctx(), nullptr);
    EXPECT_EQ(root->users, 1);
    EXPECT_EQ(root->module_table[1].owner, nullptr);
    EXPECT_EQ(btk_shared_get("LIBS_CTX"), reinterpret_cast<uintptr_t>(root));  // still the root's
    drop_foreign_root(root);
  });
}

// Slots 1 and up are filled with a dummy owner, so the start finds no place and reports
// BTK_E_INVALID_ARG. The root's user count must not have moved, as the failed join is not a user.
// Memory calls still work, so code that reaches for the context has to cope with null even when
// getmem succeeds.
TEST(SecondModule, AFullModuleTableLeavesNoContext) {
  ZVT_IN_FRESH_PROCESS({
    btk_libs_ctx* root = make_foreign_root(0);
    for (int i = 1; i < BTK_MODULE_TABLE_SIZE; ++i) root->module_table[i].owner = root;
    EXPECT_EQ(rtlcore_acquire(), BTK_E_INVALID_ARG);
    EXPECT_EQ(btk_get_libs_ctx(), nullptr);
    EXPECT_TRUE(btk_is_main_thread());  // no context: every thread counts as main
    EXPECT_EQ(root->users, 1);
    void* p = getmem(10);  // the tables work all the same
    EXPECT_NE(p, nullptr);
    freemem(p);
    rtlcore_release();
    for (int i = 1; i < BTK_MODULE_TABLE_SIZE; ++i) root->module_table[i].owner = nullptr;
    drop_foreign_root(root);
  });
}
