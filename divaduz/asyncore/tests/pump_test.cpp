// The wait pump's sets against real events, and the waiters of handlers.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "asyncore/btkevent.h"
#include "asyncore/btkevpump.h"
#include "plat/event.h"
#include "plat/handle.h"

namespace {

struct Events {
  std::vector<HANDLE> h;
  explicit Events(int n) {
    for (int i = 0; i < n; ++i) h.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
  }
  ~Events() {
    for (HANDLE e : h) CloseHandle(e);
  }
};

struct SetHolder {
  btkEvPumpAPI_Win32Wait* pump = btkEvPumpWin32Wait();
  btkEvWaitSet* set = pump->CreateSet();
  ~SetHolder() { pump->DestroySet(set); }
};

TEST(WaitPump, AddRefusalsAndTheSixtyFifthHandle) {
  SetHolder s;
  ASSERT_NE(s.set, nullptr);
  Events ev(65);
  btkEvWaitItem* item = nullptr;
  int status = 0;
  const struct {
    btkEvWaitSet* set;
    HANDLE handle;
    uint16_t options;
    btkEvWaitItem** out;
    int status;
  } refused[] = {
      {nullptr, ev.h[0], BTK_EV_ITEM_VALID, &item, 35}, {s.set, nullptr, BTK_EV_ITEM_VALID, &item, 35},
      {s.set, INVALID_HANDLE_VALUE, BTK_EV_ITEM_VALID, &item, 35}, {s.set, ev.h[0], BTK_EV_ITEM_VALID, nullptr, 35},
      {s.set, ev.h[0], BTK_EV_ITEM_PERSISTENT, &item, 34},
  };
  for (const auto& r : refused) {
    status = 0;
    EXPECT_EQ(s.pump->Add(r.set, r.handle, r.options, nullptr, r.out, &status), -1);
    EXPECT_EQ(status, r.status);
  }
  for (int i = 0; i < 64; ++i) ASSERT_EQ(s.pump->Add(s.set, ev.h[i], BTK_EV_ITEM_VALID, nullptr, &item, &status), 1);
  btkEvWaitItem* before = item;
  EXPECT_EQ(s.pump->Add(s.set, ev.h[64], BTK_EV_ITEM_VALID, nullptr, &item, &status), 0);
  EXPECT_EQ(item, before) << "nothing changes";
  EXPECT_EQ(s.pump->Count(s.set), 64);
  EXPECT_EQ(s.pump->HandleAt(s.set, 63), ev.h[63]);
}

TEST(WaitPump, WaitRefusals) {
  SetHolder s;
  btkEvWaitResult results[4];
  int count = -1, status = 0;
  EXPECT_EQ(s.pump->Wait(s.set, results, 4, &count, 0, &status), -1);
  EXPECT_EQ(status, 166) << "no handles";
  Events ev(1);
  btkEvWaitItem* item = nullptr;
  ASSERT_EQ(s.pump->Add(s.set, ev.h[0], BTK_EV_ITEM_VALID, nullptr, &item, &status), 1);
  EXPECT_EQ(s.pump->Wait(s.set, nullptr, 4, &count, 0, &status), -1);
  EXPECT_EQ(status, 35);
  EXPECT_EQ(s.pump->Wait(s.set, results, 0, &count, 0, &status), -1);
  EXPECT_EQ(status, 35);
  EXPECT_EQ(s.pump->Wait(nullptr, results, 4, &count, 0, &status), -1);
  EXPECT_EQ(status, 35);
  EXPECT_EQ(s.pump->Wait(s.set, results, 4, &count, 10, &status), 1);
  EXPECT_EQ(count, 0) << "timed out";
  EXPECT_TRUE(s.pump->Remove(s.set, item));
  EXPECT_FALSE(s.pump->Remove(s.set, item));
}

TEST(WaitPump, SignalledItemsLeaveAndPersistentOnesComeBackAtTheEnd) {
  SetHolder s;
  Events ev(4);
  int user[4] = {};
  btkEvWaitItem* items[4] = {};
  int status = 0;
  for (int i = 0; i < 4; ++i) {
    uint16_t options = BTK_EV_ITEM_VALID | (i == 0 ? BTK_EV_ITEM_PERSISTENT : 0);
    ASSERT_EQ(s.pump->Add(s.set, ev.h[i], options, &user[i], &items[i], &status), 1);
  }
  SetEvent(ev.h[0]);  // persistent, stays signalled
  SetEvent(ev.h[2]);
  btkEvWaitResult results[8];
  int count = 0;
  ASSERT_EQ(s.pump->Wait(s.set, results, 8, &count, 1000, &status), 1);
  ASSERT_EQ(count, 2) << "each ready item once";
  EXPECT_EQ(results[0].handle, ev.h[0]);
  EXPECT_EQ(results[0].user, &user[0]);
  EXPECT_EQ(results[0].flags, 4u);
  EXPECT_EQ(results[1].handle, ev.h[2]);
  ASSERT_EQ(s.pump->Count(s.set), 3);
  EXPECT_EQ(s.pump->HandleAt(s.set, 0), ev.h[1]);
  EXPECT_EQ(s.pump->HandleAt(s.set, 1), ev.h[3]);
  EXPECT_EQ(s.pump->HandleAt(s.set, 2), ev.h[0]) << "back at the end";
  // At most the requested number of results per wait.
  SetEvent(ev.h[1]);
  SetEvent(ev.h[3]);
  ASSERT_EQ(s.pump->Wait(s.set, results, 2, &count, 1000, &status), 1);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(results[0].handle, ev.h[1]);
  EXPECT_EQ(results[1].handle, ev.h[3]);
  ASSERT_EQ(s.pump->Count(s.set), 1) << "the ready persistent item waits for the next call";
  EXPECT_EQ(s.pump->HandleAt(s.set, 0), ev.h[0]);
}

void ignore_message(btkEvHandler*, int, btkEvMessage*, void*) {}

TEST(Waiters, SignalValuesAndTimeOuts) {
  btkEvWaiterAPI_Base* api = btkEvWaiterBase();
  btkEvHandler* pooled = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&pooled, ignore_message, nullptr, nullptr, btkEvModeOption(2), true));
  EXPECT_EQ(api->Create(pooled), nullptr) << "mode 2 has no waiter";
  pooled->Release();

  btkEvHandler* h = nullptr;
  ASSERT_TRUE(btkEvHandlerCreate(&h, ignore_message, nullptr, nullptr, btkEvModeOption(1), true));
  EvWaiter_BaseT* w = api->Create(h);
  ASSERT_NE(w, nullptr);
  intptr_t value = 0;
  EXPECT_EQ(api->WaitTimed(w, 10, &value), 131);
  EXPECT_EQ(api->Wait(nullptr, &value), 35);
  EXPECT_FALSE(api->Signal(nullptr, 1));
  const struct {
    intptr_t signal;
    int status;
  } cases[] = {{1, 0}, {-1, 160}};
  for (const auto& c : cases) {
    std::thread signaller([&] { api->Signal(w, c.signal); });
    EXPECT_EQ(api->Wait(w, &value), c.status) << c.signal;
    EXPECT_EQ(value, c.signal);
    signaller.join();
  }
  api->Destroy(w);
  h->Release();
}

}  // namespace
