// The once-call under a race, and the event, handle and critical-section
// wrappers beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "baselib/btkevent.h"
#include "baselib/thr.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "rtlcore/status.h"

namespace {

struct Counted {
  std::atomic<int> runs{0};
  std::atomic<bool> finished{false};
};

void slow_init(void* object) {
  auto* c = static_cast<Counted*>(object);
  ++c->runs;
  // Long enough that every other caller arrives while this one works.
  Sleep(100);
  c->finished = true;
}

TEST(OnceTest, TenThreadsRunTheInitialiserOnce) {
  for (int round = 0; round < 5; ++round) {
    btk_once once{};
    Counted counted;
    std::atomic<int> ready{0};
    std::atomic<int> saw_unfinished{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 10; ++i) {
      threads.emplace_back([&] {
        ++ready;
        while (ready.load() < 10) {
        }
        void* r = thr_call_once(&once, &counted, slow_init, &ready);
        EXPECT_EQ(r, &counted);
        if (!counted.finished.load()) ++saw_unfinished;
      });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counted.runs.load(), 1);
    EXPECT_EQ(saw_unfinished.load(), 0);
    EXPECT_EQ(once.done, 1);
    EXPECT_EQ(once.user, &ready);
    EXPECT_EQ(once.tail, nullptr);
    // Later callers return at once without running it.
    thr_call_once(&once, &counted, slow_init, nullptr);
    EXPECT_EQ(counted.runs.load(), 1);
  }
}

TEST(OnceTest, StaticLocksAreCreatedOnceThroughTheHolderInitialiser) {
  static btk_once once{};
  static thr_handle lock = nullptr;
  std::vector<std::thread> threads;
  std::vector<thr_handle> seen(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&seen, i] {
      thr_call_once(&once, &lock, thr_mutex_holder_init, nullptr);
      seen[i] = lock;
    });
  }
  for (auto& t : threads) t.join();
  ASSERT_NE(lock, nullptr);
  for (thr_handle h : seen) EXPECT_EQ(h, lock);
  thr_object_delete_held(&lock);
}

TEST(EventTest, MembersWaitSetAndClose) {
  HANDLE member = nullptr;
  btk_event_create(&member, true, false);
  ASSERT_NE(member, nullptr);
  EXPECT_EQ(btk_event_wait_ms(&member, 0), BTK_E_TIMEDOUT);
  EXPECT_EQ(btk_event_wait_timeval(&member, btkTimeVal{0, 10000}), BTK_E_TIMEDOUT);
  std::thread setter([&] {
    Sleep(30);
    btk_event_set(&member);
  });
  EXPECT_EQ(btk_event_wait_ms(&member, -1), 0);
  setter.join();
  EXPECT_EQ(btk_event_wait_infinite(&member), 0);
  EXPECT_EQ(btk_event_wait_timeval(&member, btkTimeVal::Forever()), 0);
  btk_event_reset(&member);
  EXPECT_EQ(btk_event_wait_ms(&member, 0), BTK_E_TIMEDOUT);
  EXPECT_NE(btk_close_handle(&member), 0);
  EXPECT_EQ(member, nullptr);
  EXPECT_EQ(btk_close_handle(&member), 0);
  EXPECT_EQ(member, nullptr);

  HANDLE mutex = CreateMutexW(nullptr, TRUE, nullptr);
  EXPECT_EQ(btk_mutex_release(&mutex), 0);
  EXPECT_EQ(btk_mutex_release(&mutex), 1);
  btk_close_handle(&mutex);
}

TEST(EventTest, CInterfaceEvents) {
  EXPECT_EQ(btk_event_new(nullptr, false, false), BTK_E_INVALID_ARG);
  EXPECT_EQ(btk_event_wait(nullptr, 0), BTK_E_INVALID_ARG);
  btk_event_signal(nullptr);
  btk_event_close(nullptr);
  HANDLE* event = nullptr;
  ASSERT_EQ(btk_event_new(&event, false, false), BTK_E_OK);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(btk_event_wait(event, 0), BTK_E_TIMEDOUT);
  btk_event_signal(event);
  EXPECT_EQ(btk_event_wait(event, 0), 0);
  EXPECT_EQ(btk_event_wait(event, 0), BTK_E_TIMEDOUT);  // auto-reset
  btk_event_close(&event);
  EXPECT_EQ(event, nullptr);
  btk_event_close(&event);
}

TEST(EventTest, CriticalSectionHolders) {
  btk_cs_long holder;
  std::memset(&holder, 0x5A, sizeof holder);
  btk_cs_holder_init(&holder, 4000);
  ASSERT_NE(holder.head.section, nullptr);
  EXPECT_EQ(holder.head.owns, 1);
  EXPECT_EQ(holder.extra[0], 0u);
  EXPECT_EQ(holder.extra[1], 0u);
  btk_cs_lock(&holder);
  EXPECT_EQ(btk_cs_unlock(&holder), 0);
  btk_cs_holder_destroy(&holder);
  EXPECT_EQ(holder.head.section, nullptr);
  EXPECT_EQ(holder.extra[0], 0xDEADBEEFu);
  EXPECT_EQ(holder.extra[1], 0xDEADBEEFu);

  btk_cs_short plain;
  btk_cs_init(&plain, 0);
  ASSERT_NE(plain.section, nullptr);
  btk_cs_destroy(&plain);
  EXPECT_EQ(plain.section, nullptr);
  btk_cs_destroy(&plain);  // nothing left to do
}

}  // namespace
