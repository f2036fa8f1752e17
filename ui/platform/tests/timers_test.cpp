// Toolkit timers and tweens on the platform's window manager with the
// virtual clock: WM_TIMER reaches the application window, the loop here
// dispatches it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "coreservices/dllaq.h"
#include "plat/thread.h"
#include "plat/wm_timer.h"
#include "uikernel/event_loop.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

namespace {

int g_timer_reading = 0;
int timer_reading() { return g_timer_reading; }
int g_timer_flushes = 0;
void timer_flush() { ++g_timer_flushes; }

class TimerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::use_virtual_clock(true);
    saved_type_ = _ui_display_type();
    _ui_set_display_type(2);
    _uint_set_main_thread_id(GetCurrentThreadId());
    ASSERT_EQ(_uint_create_app_window(), 0);
    ASSERT_EQ(_ui_timer_set_tracing(), 0);
    ui_resources_upcalls trail{};
    trail.trail_reading = timer_reading;
    saved_trail_ = ui_resources_upcalls_install(trail);
    ui_platform_upcalls platform{};
    platform._ui_flush_pending = timer_flush;
    saved_platform_ = ui_platform_upcalls_install(platform);
    g_timer_reading = 0;
    g_timer_flushes = 0;
  }
  void TearDown() override {
    _ui_timer_kill_all();
    pump();
    ui_resources_upcalls_install(saved_trail_);
    ui_platform_upcalls_install(saved_platform_);
    _uint_destroy_app_window();
    _ui_set_display_type(saved_type_);
    plat::use_virtual_clock(false);
  }
  // Dispatches what is queued; the number of WM_TIMER messages.
  static int pump() {
    int timers = 0;
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      if (m.message == WM_TIMER) ++timers;
      DispatchMessageW(&m);
    }
    return timers;
  }
  static void tick(DWORD ms) {
    plat::advance_clock(ms);
    pump();
  }

  int saved_type_ = 0;
  ui_resources_upcalls saved_trail_{};
  ui_platform_upcalls saved_platform_{};
};

struct Calls {
  int count = 0;
  int answer = 1;
  ui_timer_t* kill = nullptr;  // killed inside the callback
};

int counting(void* data, void* /*argument*/) {
  auto* calls = static_cast<Calls*>(data);
  ++calls->count;
  if (calls->kill != nullptr) _ui_timer_kill(calls->kill);
  return calls->answer;
}

TEST_F(TimerTest, ExpiriesRunTheCallbackUntilItAnswersZeroOrKillsItself) {
  Calls keep;
  Calls once{0, 0, nullptr};
  Calls self{0, 7, nullptr};
  ui_timer_t* kept = _ui_timer_add(10, counting, &keep, nullptr);
  ui_timer_t* ended = _ui_timer_add(10, counting, &once, nullptr);
  ui_timer_t* killer = _ui_timer_add(10, counting, &self, nullptr);
  ASSERT_NE(kept, nullptr);
  ASSERT_NE(ended, nullptr);
  ASSERT_NE(killer, nullptr);
  self.kill = killer;
  EXPECT_EQ(kept->id_flags & 0xFF, UI_TIMER_STARTED | UI_TIMER_ARMED);
  EXPECT_EQ(_ui_timer_count(), 3);
  tick(10);
  tick(10);
  tick(10);
  EXPECT_EQ(keep.count, 3);
  // A 0 ends the timer; one that killed itself and answered non-zero is
  // left alone (AddressSanitizer would see a touch of the freed record).
  EXPECT_EQ(once.count, 1);
  EXPECT_EQ(self.count, 1);
  EXPECT_EQ(_ui_timer_count(), 1);
  EXPECT_EQ(_ui_timer_kill(ended), 0) << "already gone";
  EXPECT_EQ(_ui_timer_kill(kept), 0);
  EXPECT_EQ(_ui_timer_count(), 0);
  tick(10);
  EXPECT_EQ(keep.count, 3);
}

TEST_F(TimerTest, AnEndedTimersQueuedMessageIsDiscardedAndAStaleOneIgnored) {
  Calls once{0, 0, nullptr};
  ui_timer_t* timer = _ui_timer_add(10, counting, &once, nullptr);
  ASSERT_NE(timer, nullptr);
  plat::advance_clock(10);
  MSG m{};
  ASSERT_NE(PeekMessageW(&m, _uint_get_app_window(), WM_TIMER, WM_TIMER, PM_NOREMOVE), FALSE);
  EXPECT_EQ(m.wParam, reinterpret_cast<WPARAM>(timer)) << "the record's address is the id";
  EXPECT_EQ(_ui_timer_fire(timer), 0);
  EXPECT_EQ(once.count, 1);
  EXPECT_EQ(PeekMessageW(&m, _uint_get_app_window(), WM_TIMER, WM_TIMER, PM_NOREMOVE), FALSE);
  // One that still arrives finds no record on the list.
  PostMessageW(_uint_get_app_window(), WM_TIMER, reinterpret_cast<WPARAM>(timer), 0);
  EXPECT_EQ(pump(), 1);
  EXPECT_EQ(once.count, 1);
}

int run_nothing(int /*type*/, void* /*data*/) { return 1; }

TEST_F(TimerTest, QueuedActionsSkipAnExpiryAndTheTimerStaysArmed) {
  static const int type = aq_register_action_type(run_nothing, nullptr, "timer test");
  Calls keep;
  ASSERT_NE(_ui_timer_add(10, counting, &keep, nullptr), nullptr);
  ASSERT_EQ(aq_enqueue_action(type, nullptr), 1);
  tick(10);
  EXPECT_EQ(keep.count, 0);
  EXPECT_EQ(_ui_timer_count(), 1);
  while (aq_count() > 0) aq_execute_next();
  tick(10);
  EXPECT_EQ(keep.count, 1);
}

TEST_F(TimerTest, DuringPlaybackTimersWaitForTheRestart) {
  g_timer_reading = 1;
  Calls keep;
  Calls other;
  ui_timer_t* held = nullptr;
  ui_timer_t* dropped = nullptr;
  const std::string err = uip_stderr_of([&] {
    held = _ui_timer_add(10, counting, &keep, nullptr);
    dropped = _ui_timer_add(10, counting, &other, nullptr);
  });
  ASSERT_NE(held, nullptr);
  char line[80];
  std::snprintf(line, sizeof line, "Timer (id = %08x) will not be processed until end of trail file",
                held->id_flags);
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(held->id_flags & UI_TIMER_STARTED, 0u);
  tick(10);
  EXPECT_EQ(keep.count, 0);
  EXPECT_EQ(_ui_timer_kill(dropped), 0) << "never started";
  EXPECT_EQ(_ui_timer_restart_timers(), -1);
  g_timer_reading = 0;
  const std::string restarted = uip_stderr_of([] { EXPECT_EQ(_ui_timer_restart_timers(), 0); });
  EXPECT_NE(restarted.find("Restarted timer"), std::string::npos) << restarted;
  tick(10);
  EXPECT_EQ(keep.count, 1);
  EXPECT_EQ(other.count, 0);
}

TEST_F(TimerTest, RefusalsAndTheSerialWrap) {
  Calls keep;
  std::string err = uip_stderr_of([&] {
    EXPECT_EQ(_ui_timer_add(0, counting, &keep, nullptr), nullptr);
    EXPECT_EQ(_ui_timer_add(10, nullptr, &keep, nullptr), nullptr);
    EXPECT_EQ(_ui_timer_kill(nullptr), -1);
  });
  EXPECT_NE(err.find("_ui_timer_set: duration must be > 0"), std::string::npos) << err;
  EXPECT_NE(err.find("_ui_timer_set: function must not be NULL"), std::string::npos) << err;
  EXPECT_NE(err.find("_ui_timer_kill: timer_id must not be NULL"), std::string::npos) << err;
  _ui_timer_set_next_serial(0xFFFFFF);
  ui_timer_t* last = _ui_timer_add(10, counting, &keep, nullptr);
  ui_timer_t* first = _ui_timer_add(10, counting, &keep, nullptr);
  EXPECT_EQ(last->id_flags >> 8, 0xFFFFFFu);
  EXPECT_EQ(first->id_flags >> 8, 0u);
  // Without graphics no timer starts.
  _ui_set_display_type(0);
  err = uip_stderr_of([&] { EXPECT_EQ(_ui_timer_add(10, counting, &keep, nullptr), nullptr); });
  EXPECT_NE(err.find("_ui_timer_set: Failed to start timer"), std::string::npos) << err;
  _ui_set_display_type(2);
}

TEST_F(TimerTest, AnApplicationTimerIsFollowedByTheFlush) {
  Calls keep;
  ASSERT_NE(_ui_timer_add_traced(10, counting, &keep, nullptr), nullptr);
  ASSERT_NE(_ui_timer_add(10, counting, &keep, nullptr), nullptr);
  tick(10);
  EXPECT_EQ(keep.count, 2);
  EXPECT_EQ(g_timer_flushes, 1);
}

// ---- Tweens ---------------------------------------------------------------------------------

int record_value(int value, void* data) {
  static_cast<std::vector<int>*>(data)->push_back(value);
  return 1;
}

TEST_F(TimerTest, ATweenStepsOnEachTickAndEndsExactlyAtItsEnd) {
  struct Case {
    int kind, start, end, duration, rate;
    std::vector<int> values;
  };
  const Case cases[] = {
      {0, 0, 255, 300, 20, {42, 85, 127, 170, 212, 255}},
      {0, 255, 0, 300, 20, {213, 170, 128, 85, 43, 0}},
      {2, 0, 100, 200, 20, {38, 70, 92, 100}},
      {1, 0, 100, 200, 20, {14, 49, 85, 100}},  // cos(1.5 pi) is a hair below 0
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    ui_animation_t* tween = _ui_animation_start(c.kind, c.start, c.end, c.duration, c.rate, record_value, &seen);
    ASSERT_NE(tween, nullptr);
    const int frame = 1000 / c.rate;
    for (int i = 0; i < 10; ++i) tick(static_cast<DWORD>(frame));
    EXPECT_EQ(seen, c.values) << c.kind << " " << c.start;
    EXPECT_EQ(tween->active, 0);
    EXPECT_EQ(_ui_timer_count(), 0);
    EXPECT_EQ(_ui_animation_stop(tween), -1);
  }
}

TEST_F(TimerTest, ATweenThatWouldNotAnimateIsRefused) {
  std::vector<int> seen;
  EXPECT_EQ(_ui_animation_start(0, 0, 255, 50, 20, record_value, &seen), nullptr) << "one frame";
  EXPECT_EQ(_ui_animation_start(0, 0, 255, 300, 0, record_value, &seen), nullptr);
  EXPECT_EQ(_ui_animation_start(0, 0, 255, 300, 1001, record_value, &seen), nullptr) << "frames of 0 ms";
  EXPECT_EQ(_ui_animation_start(0, 0, 255, 0, 20, record_value, &seen), nullptr);
  EXPECT_EQ(_ui_animation_start(0, 0, 255, 300, 20, nullptr, &seen), nullptr);
  std::vector<ui_animation_t*> running;
  for (int i = 0; i < 256; ++i) {
    running.push_back(_ui_animation_start(0, 0, 255, 300, 20, record_value, &seen));
    ASSERT_NE(running.back(), nullptr) << i;
  }
  EXPECT_EQ(_ui_animation_start(0, 0, 255, 300, 20, record_value, &seen), nullptr);
  for (ui_animation_t* t : running) EXPECT_EQ(_ui_animation_stop(t), 0);
  EXPECT_EQ(_ui_timer_count(), 0);
  tick(50);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
