// The event loop, the message processing and the hover tracking on the
// platform's window manager: real windows, injected input and the virtual
// clock; the window layer above the toolkit is a recording fake.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "baselib/thr.h"
#include "coreservices/dllaq.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/wm_input.h"
#include "plat/wm_timer.h"
#include "uikernel/actions.h"
#include "uikernel/attr.h"
#include "uikernel/event_loop.h"
#include "uikernel/main_thread.h"
#include "uikernel/mgr_upcalls.h"
#include "uikernel/platform_upcalls.h"
#include "uikernel/resources_upcalls.h"
#include "uikernel/window_upcalls.h"
#include "uip_test_support.h"
#include "uiplatform/timers.h"
#include "uiplatform/uint.h"

namespace {

const HINSTANCE kInstance = reinterpret_cast<HINSTANCE>(intptr_t{0x5a000});

struct Seen {
  std::vector<std::string> actions;         // queued actions that ran
  std::vector<MSG> window_msgs;             // what the toolkit windows' procedure got
  std::map<HWND, DBHandle> components;      // the window layer's components
  std::vector<std::pair<DBHandle, int>> accelerators;
  std::vector<std::pair<int, int>> wheels;  // key id, amount
  std::vector<int> beeps;
  int dismissed = 0;
  DBHandle active_menu = DB_HANDLE_ERROR;
  DBHandle gate_device = DB_HANDLE_ERROR;
  int blocked = 0;   // what the gate device answers about input
  int override_ = 0;
  int scroll_lines = 3;
  int global8 = 0;
  int global46 = 0;
  int reading = 0;
};
Seen& seen() {
  static Seen s;
  return s;
}

LRESULT record_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  seen().window_msgs.push_back(MSG{window, message, wparam, lparam, 0, {0, 0}});
  if (message == WM_PAINT) ValidateRect(window, nullptr);
  return DefWindowProcW(window, message, wparam, lparam);
}

DBHandle fake_comp(const MSG* m) {
  const auto it = seen().components.find(m->hwnd);
  return it == seen().components.end() ? DB_HANDLE_ERROR : it->second;
}
int fake_can_activate(HWND window, DBHandle* device) {
  if (device != nullptr) *device = seen().gate_device;
  return _uint_toolkit_ancestor(window) != nullptr ? 1 : 0;
}
int fake_accelerator(DBHandle c, int key) {
  seen().accelerators.emplace_back(c, key);
  return 0;
}
int fake_wheel(DBHandle /*c*/, int /*x*/, int /*y*/, int key, int amount) {
  seen().wheels.emplace_back((key >> 16) & 0xFF, amount);
  return 0;
}
void fake_beep(int kind) { seen().beeps.push_back(kind); }
DBHandle fake_menu() { return seen().active_menu; }
int fake_dismiss(DBHandle /*menu*/) {
  ++seen().dismissed;
  seen().active_menu = DB_HANDLE_ERROR;
  return 0;
}
int fake_lines() { return seen().scroll_lines; }
int fake_user_input(DBHandle device) { return device == seen().gate_device ? seen().blocked : 0; }
int fake_override(DBHandle device) { return device == seen().gate_device ? seen().override_ : 0; }
int fake_palette() { return 0; }
int fake_allow_event(DBHandle, const MSG*) { return 0; }
int fake_reading() { return seen().reading; }

void* global8(void*, void*) {
  ++seen().global8;
  return nullptr;
}
void* global46(void*, void*) {
  ++seen().global46;
  return nullptr;
}

// A queued action of the tests: a name, and what it does when it runs.
struct TestAction {
  std::string name;
  std::function<void()> body;
};
int test_action_type() {
  static const int type = aq_register_action_type(
      [](int, void* data) {
        auto* a = static_cast<TestAction*>(data);
        seen().actions.push_back(a->name);
        if (a->body) a->body();
        delete a;
        return 1;
      },
      [](int, void* data) { delete static_cast<TestAction*>(data); }, "loop test");
  return type;
}
void queue_action(const std::string& name, std::function<void()> body = {}) {
  aq_enqueue_action(test_action_type(), new TestAction{name, std::move(body)});
}

// Windows of one dialog: a layout filling most of it and two children side
// by side in the layout.
struct Windows {
  HWND dialog = nullptr, layout = nullptr, a = nullptr, b = nullptr;
};

class LoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    seen() = Seen{};
    plat::set_screen_size(800, 600);
    plat::use_virtual_clock(true);
    ASSERT_EQ(db_initialize(29), 1);
    const DBHandle ui = db_add_subkey(DB_ROOT_KEY, "UI", DB_STORAGE_PLAIN);
    ASSERT_EQ(_ui_krn_init_attr_db(ui), 0);
    uip_instance_root_start(ui);
    _uint_set_instance(kInstance);
    _uint_set_main_thread_id(GetCurrentThreadId());
    _ui_set_display_type(1);
    ASSERT_EQ(_uint_create_app_window(), 0);
    WNDCLASSW wc{};
    wc.lpfnWndProc = record_proc;
    wc.hInstance = kInstance;
    wc.lpszClassName = u"LoopTestWindow";
    atom_ = _uint_register_class(&wc);
    ASSERT_NE(atom_, 0);

    ui_window_upcalls fake{};
    fake.comp_from_msg = fake_comp;
    fake.window_can_activate = fake_can_activate;
    fake.accelerator = fake_accelerator;
    fake.mousewheel = fake_wheel;
    fake.do_beep = fake_beep;
    fake.top_active_menu = fake_menu;
    fake.dismiss_active_menus = fake_dismiss;
    fake.wheel_scroll_lines = fake_lines;
    fake.palette_update = fake_palette;
    fake.allow_event = fake_allow_event;
    saved_layer_ = ui_window_upcalls_install(fake);
    ui_platform_upcalls dialogs{};
    dialogs._ui_dlg_can_get_user_input = fake_user_input;
    dialogs._ui_dlg_modal_override = fake_override;
    saved_platform_ = ui_platform_upcalls_install(dialogs);
    ui_resources_upcalls trail{};
    trail.trail_reading = fake_reading;
    saved_trail_ = ui_resources_upcalls_install(trail);
    _ui_krn_global_add_action(8, global8, nullptr, nullptr);
    _ui_krn_global_add_action(46, global46, nullptr, nullptr);
  }
  void TearDown() override {
    for (HWND w : created_) DestroyWindow(w);
    drain();
    while (aq_count() > 0) aq_execute_next();
    _ui_krn_global_actions_reset();
    _ui_krn_loop_reset();
    _uint_messages_reset();
    _uint_hover_forget();
    ui_resources_upcalls_install(saved_trail_);
    ui_window_upcalls_install(saved_layer_);
    ui_platform_upcalls_install(saved_platform_);
    _uint_destroy_app_window();
    plat::use_virtual_clock(false);
    uip_instance_root_stop();
    db_terminate();
  }

  HWND window(DWORD style, int x, int y, int w, int h, HWND parent) {
    HWND made = CreateWindowExW(0, MAKEINTATOM(atom_), nullptr, style | WS_VISIBLE, x, y, w, h, parent, nullptr,
                                kInstance, nullptr);
    created_.insert(created_.begin(), made);
    return made;
  }
  Windows dialog() {
    Windows ws;
    ws.dialog = window(WS_POPUP, 100, 100, 300, 200, nullptr);
    ws.layout = window(WS_CHILD, 10, 10, 280, 180, ws.dialog);
    ws.a = window(WS_CHILD, 10, 10, 100, 100, ws.layout);
    ws.b = window(WS_CHILD, 150, 10, 100, 100, ws.layout);
    SetActiveWindow(ws.dialog);
    SetFocus(ws.dialog);
    return ws;
  }
  DBHandle component(const char* name, DBHandle device = DB_HANDLE_ERROR) {
    const DBHandle key = db_add_subkey(_ui_krn_instance_db_root(), name, DB_STORAGE_PLAIN);
    if (device != DB_HANDLE_ERROR) {
      db_add_value(key, 737, DB_TYPE_INT32, reinterpret_cast<const void*>(static_cast<intptr_t>(device)), 0);
    }
    return key;
  }
  // Processes every waiting message the way the loop takes them.
  void pump() {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE) != FALSE) _uint_krn_process_event(nullptr, nullptr, nullptr);
  }
  // Drops what is left without processing it.
  void drain() {
    MSG m{};
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE) != FALSE) {
    }
  }
  // Takes the wake-ups a trail coordinator's wake function may have posted.
  void drain_app_wakeups() {
    MSG m{};
    while (PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE) != FALSE) {
    }
  }
  std::vector<UINT> messages_of(HWND w) {
    std::vector<UINT> out;
    for (const MSG& m : seen().window_msgs) {
      if (m.hwnd == w) out.push_back(m.message);
    }
    return out;
  }
  bool got(HWND w, UINT message, WPARAM wparam) {
    for (const MSG& m : seen().window_msgs) {
      if (m.hwnd == w && m.message == message && m.wParam == wparam) return true;
    }
    return false;
  }
  // Hover notifications as "window enter|leave detail".
  std::vector<std::string> hover_log(const Windows& ws) {
    std::vector<std::string> out;
    const std::map<HWND, std::string> names{
        {ws.dialog, "dialog"}, {ws.layout, "layout"}, {ws.a, "a"}, {ws.b, "b"}};
    for (const MSG& m : seen().window_msgs) {
      if (m.message != UINT_POINTER_ENTER && m.message != UINT_POINTER_LEAVE) continue;
      out.push_back(names.at(m.hwnd) + (m.message == UINT_POINTER_ENTER ? " enter " : " leave ") +
                    std::to_string(HIWORD(m.wParam)));
    }
    seen().window_msgs.clear();
    return out;
  }

  ATOM atom_ = 0;
  std::vector<HWND> created_;
  ui_window_upcalls saved_layer_{};
  ui_platform_upcalls saved_platform_{};
  ui_resources_upcalls saved_trail_{};
};

// ---- Loop ------------------------------------------------------------------------------

TEST_F(LoopTest, LoopReturnsAtTheFirstLevelTestAfterItsWordChanged) {
  struct Row {
    int start;  // the word when the loop starts at level 3
    std::vector<std::string> ran;
  };
  const Row rows[] = {
      {3, {"lower", "queued by lower"}},
      {2, {}},  // not holding the level: returns at once, running nothing
  };
  for (const Row& row : rows) {
    seen().actions.clear();
    int word = row.start;
    queue_action("lower", [&word] {
      word = 2;
      queue_action("queued by lower");
    });
    PostMessageW(_uint_get_app_window(), WM_USER, 0, 0);
    _ui_krn_event_loop(3, &word);
    EXPECT_EQ(seen().actions, row.ran) << row.start;
    // The waiting message was not taken.
    MSG m{};
    EXPECT_NE(PeekMessageW(&m, nullptr, WM_USER, WM_USER, PM_NOREMOVE), FALSE);
    drain();
    while (aq_count() > 0) aq_execute_next();
  }
}

TEST_F(LoopTest, ActionsOfMainThreadCallbacksRunBeforeTheWaitingTimerMessage) {
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  plat::advance_clock(10);
  std::thread other([] {
    main_thread_add_callback([](void*, void*) { queue_action("from callback"); }, nullptr, nullptr);
  });
  other.join();
  drain_app_wakeups();
  // The step hands back before taking the timer message.
  EXPECT_EQ(_uint_krn_process_event(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(_ui_queued_action_count(), 1);
  MSG m{};
  EXPECT_NE(PeekMessageW(&m, nullptr, WM_TIMER, WM_TIMER, PM_NOREMOVE), FALSE);
  KillTimer(nullptr, timer);
}


TEST_F(LoopTest, SubLoopProcessesInputUntilNoneIsPending) {
  const Windows ws = dialog();
  seen().window_msgs.clear();
  plat::inject_key('S', true);
  plat::inject_key('S', false);
  queue_action("queued");
  _ui_krn_sub_loop();
  MSG m{};
  EXPECT_EQ(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE), FALSE);
  EXPECT_TRUE(got(ws.dialog, WM_KEYDOWN, 'S'));
  EXPECT_TRUE(got(ws.dialog, WM_KEYUP, 'S'));
  EXPECT_EQ(seen().actions, std::vector<std::string>{"queued"});
  // During playback it only flushes what is pending, dropping input.
  seen().reading = 1;
  seen().window_msgs.clear();
  plat::inject_key('T', true);
  _ui_krn_sub_loop();
  EXPECT_FALSE(got(ws.dialog, WM_KEYDOWN, 'T'));
  EXPECT_EQ(seen().global8, 1);
  plat::inject_key('T', false);
}

TEST_F(LoopTest, KeyWaitingWhileAnInputSourceQueuesAnActionIsHeldBack) {
  const Windows ws = dialog();
  HANDLE event = CreateEventW(nullptr, FALSE, TRUE, nullptr);
  auto* source = new uint_input_source{event,
                                       [](void*, void*) {
                                         queue_action("from source");
                                         return 1;
                                       },
                                       nullptr, nullptr, 0};
  ASSERT_EQ(_uint_input_source_register(source, 1), 0);
  EXPECT_EQ(_uint_input_source_register(source, 1), -1);
  plat::inject_key('K', true);
  MSG m{};
  ASSERT_EQ(_uint_get_next_msg(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_NULL));
  EXPECT_EQ(m.hwnd, _uint_get_app_window());
  EXPECT_EQ(_ui_queued_action_count(), 1);
  EXPECT_EQ(_ui_process_queued_action() >= 0, true);
  EXPECT_EQ(seen().actions, std::vector<std::string>{"from source"});
  ASSERT_EQ(_uint_get_next_msg(&m, nullptr, 0, 0), 1);
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(m.hwnd, ws.dialog);
  EXPECT_EQ(_uint_input_source_free(source), 0);
  EXPECT_EQ(_uint_input_source_free(nullptr), -1);
  CloseHandle(event);
  plat::inject_key('K', false);
}

TEST_F(LoopTest, WorkingMessageComesWhenNoInputWaitsOrAfterThirtyOneTimerRounds) {
  const Windows ws = dialog();
  pump();  // their first paint
  HWND parts[1] = {ws.dialog};
  void* parts_word = parts;
  const DBHandle working = component("working");
  ASSERT_NE(db_add_value(working, 747, DB_TYPE_VOID, &parts_word, 0), DB_HANDLE_ERROR);
  struct Row {
    bool timers;
    int timer_messages;  // before the working message
  };
  for (const Row row : {Row{false, 0}, Row{true, 31}}) {
    ASSERT_EQ(_uint_set_working_dialog(working), 0);
    const UINT_PTR timer = row.timers ? SetTimer(nullptr, 0, 10, nullptr) : 0;
    int timer_messages = 0;
    for (int round = 0; round < 40; ++round) {
      if (row.timers) plat::advance_clock(10);
      MSG m{};
      ASSERT_EQ(_uint_get_next_msg(&m, nullptr, 0, 0), 1);
      if (m.message == UINT_WORKING_MESSAGE) {
        EXPECT_EQ(m.hwnd, _uint_get_app_window());
        break;
      }
      EXPECT_EQ(m.message, static_cast<UINT>(WM_TIMER));
      ++timer_messages;
    }
    EXPECT_EQ(timer_messages, row.timer_messages);
    if (timer != 0) KillTimer(nullptr, timer);
    drain();
  }
  // A component that is not realized cannot be a working dialog.
  EXPECT_EQ(_uint_set_working_dialog(component("unrealized")), -1);
}

TEST_F(LoopTest, PlaybackDropsClicksForTheInputActionAndDispatchesPaint) {
  const Windows ws = dialog();
  seen().reading = 1;
  seen().window_msgs.clear();
  plat::inject_mouse_move(150, 150);
  plat::inject_button(VK_LBUTTON, true);
  plat::inject_button(VK_LBUTTON, false);
  InvalidateRect(ws.dialog, nullptr, FALSE);
  _uint_process_pending();
  EXPECT_EQ(seen().global8, 1);
  const std::vector<UINT> got = messages_of(ws.a);
  EXPECT_EQ(std::count(got.begin(), got.end(), WM_LBUTTONDOWN), 0);
  const std::vector<UINT> dialog_got = messages_of(ws.dialog);
  EXPECT_NE(std::count(dialog_got.begin(), dialog_got.end(), WM_PAINT), 0);
}

TEST_F(LoopTest, IdleActionRunsOncePerIdleSpell) {
  // The idle timer is a toolkit timer of the Windows back end.
  _ui_set_display_type(2);
  ASSERT_EQ(_ui_timer_set_tracing(), 0);
  EXPECT_EQ(_ui_krn_set_idle_delay(-1), -1);
  ASSERT_EQ(_ui_krn_set_idle_delay(500), 0);
  EXPECT_EQ(_ui_krn_get_idle_delay(), 500);
  // A timer of its own gives the step a message to take once the idle
  // timer is armed.
  const UINT_PTR other = SetTimer(nullptr, 0, 10, nullptr);
  plat::advance_clock(10);
  EXPECT_EQ(_uint_krn_process_event(nullptr, nullptr, nullptr), 0);
  KillTimer(nullptr, other);
  EXPECT_EQ(seen().global46, 0);
  plat::advance_clock(500);
  EXPECT_EQ(_uint_krn_process_event(nullptr, nullptr, nullptr), 0);
  EXPECT_EQ(seen().global46, 1);
  // Nothing arrived since: the idle timer is not armed again.
  plat::advance_clock(1000);
  MSG m{};
  EXPECT_EQ(PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE), FALSE);
  EXPECT_EQ(seen().global46, 1);
  EXPECT_EQ(_ui_timer_count(), 0);
  _ui_set_display_type(1);
}

// A blocking dialog's nested loop without graphics waits on the thread queue
// until another thread hands the main thread work.
int no_palettes() { return 0; }
int g_depth = 0;
DWORD g_ran_on = 0;

TEST(NoGraphicsLoop, NestedLoopSleepsUntilAnotherThreadQueuesWork) {
  ASSERT_EQ(thr_threading_enable(), 1);
  seen() = Seen{};
  _uint_set_main_thread_id(GetCurrentThreadId());
  main_thread_set_wakeup(_uint_wake_main_thread);
  _ui_set_display_type(0);
  ui_window_upcalls layer{};
  layer.palette_update = no_palettes;
  const ui_window_upcalls saved = ui_window_upcalls_install(layer);
  HANDLE idle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  // Run in the loop's first step: from then on it has nothing to do.
  main_thread_add_callback([](void* event, void*) { SetEvent(static_cast<HANDLE>(event)); }, idle, nullptr);
  MSG m{};
  while (PeekMessageW(&m, nullptr, WM_APP, WM_APP, PM_REMOVE) != FALSE) {
  }
  std::thread other([idle] {
    WaitForSingleObject(idle, INFINITE);
    main_thread_add_callback(
        [](void*, void*) {
          queue_action("dialog exit", [] {
            g_ran_on = GetCurrentThreadId();
            --g_depth;
          });
        },
        nullptr, nullptr);
  });
  g_depth = 1;
  _ui_krn_event_loop(1, &g_depth);
  other.join();
  EXPECT_EQ(g_depth, 0);
  EXPECT_EQ(seen().actions, std::vector<std::string>{"dialog exit"});
  EXPECT_EQ(g_ran_on, GetCurrentThreadId());
  CloseHandle(idle);
  ui_window_upcalls_install(saved);
}

// ---- Messages --------------------------------------------------------------------------

TEST_F(LoopTest, LoneAltRunsTheMenuBarAcceleratorOnRelease) {
  struct Row {
    const char* name;
    bool repeat;
    bool click;
    bool menu_open;
    size_t accelerators;
  };
  const Row rows[] = {
      {"alone", false, false, false, 1},
      {"auto-repeated", true, false, false, 1},
      {"click between", false, true, false, 0},
      {"popup menu open", false, false, true, 0},
  };
  const Windows ws = dialog();
  const DBHandle c = component("dialog");
  seen().components[ws.dialog] = c;
  for (const Row& row : rows) {
    seen().accelerators.clear();
    seen().dismissed = 0;
    seen().active_menu = row.menu_open ? component("menu") : DB_HANDLE_ERROR;
    plat::inject_mouse_move(150, 150);
    plat::inject_key(VK_MENU, true);
    if (row.repeat) plat::inject_key(VK_MENU, true);
    pump();
    if (row.click) {
      plat::inject_button(VK_LBUTTON, true);
      plat::inject_button(VK_LBUTTON, false);
      pump();
      SetFocus(ws.dialog);
    }
    plat::inject_key(VK_MENU, false);
    pump();
    ASSERT_EQ(seen().accelerators.size(), row.accelerators) << row.name;
    if (row.accelerators == 1) {
      EXPECT_EQ(seen().accelerators[0].first, c);
      EXPECT_EQ(seen().accelerators[0].second, UINT_LONE_ALT_KEY);
    }
    EXPECT_EQ(seen().dismissed, row.menu_open ? 1 : 0) << row.name;
  }
}

TEST_F(LoopTest, ClickInABlockedDialogBeepsUnlessOverriddenOrCaptured) {
  struct Row {
    const char* name;
    int blocked;
    int override_;
    bool capture;
    bool delivered;
  };
  const Row rows[] = {
      {"blocked", 1, 0, false, false},
      {"override at level 1", 1, 1, false, true},
      {"override while inactive", 2, 1, false, false},
      {"capture", 1, 0, true, true},
      {"free", 0, 0, false, true},
  };
  const Windows ws = dialog();
  const DBHandle device = component("blocked dialog");
  seen().gate_device = device;
  seen().components[ws.dialog] = component("dialog", device);
  for (const Row& row : rows) {
    seen().blocked = row.blocked;
    seen().override_ = row.override_;
    seen().beeps.clear();
    seen().window_msgs.clear();
    if (row.capture) SetCapture(ws.dialog);
    plat::inject_mouse_move(105, 105);  // the dialog's own area
    plat::inject_button(VK_LBUTTON, true);
    plat::inject_button(VK_LBUTTON, false);
    pump();
    if (row.capture) ReleaseCapture();
    EXPECT_EQ(got(ws.dialog, WM_LBUTTONDOWN, MK_LBUTTON), row.delivered) << row.name;
    EXPECT_EQ(seen().beeps, row.delivered ? std::vector<int>{} : std::vector<int>{1}) << row.name;
  }
}

TEST_F(LoopTest, WheelNotchesBecomeLinesOrOnePage) {
  struct Row {
    int lines;
    int id;
    int amount;
  };
  const Windows ws = dialog();
  seen().components[ws.a] = component("list");
  for (const Row row : {Row{3, 7, 6}, Row{-1, 11, 1}}) {
    seen().scroll_lines = row.lines;
    seen().wheels.clear();
    plat::inject_mouse_move(150, 150);  // over a
    pump();
    plat::inject_wheel(-2 * WHEEL_DELTA);
    pump();
    ASSERT_EQ(seen().wheels.size(), 1u) << row.lines;
    EXPECT_EQ(seen().wheels[0], std::make_pair(row.id, row.amount));
  }
}

TEST_F(LoopTest, SystemKeyUpOfF10ReachesNoWindowAsAKey) {
  const Windows ws = dialog();
  seen().window_msgs.clear();
  plat::inject_key(VK_F10, true);
  plat::inject_key(VK_F10, false);
  pump();
  EXPECT_TRUE(got(ws.dialog, WM_SYSKEYDOWN, VK_F10));
  EXPECT_FALSE(got(ws.dialog, WM_SYSKEYUP, VK_F10));
  EXPECT_TRUE(got(ws.dialog, WM_NULL, VK_F10));
}

std::vector<int>& usage_kinds() {
  static std::vector<int> k;
  return k;
}
void record_usage(int kind) {
  if (kind != 1) usage_kinds().push_back(kind);  // READY comes with every wait
}

TEST_F(LoopTest, InputIsReportedToTheUsageLog) {
  const Windows ws = dialog();
  pump();
  plat::inject_mouse_move(150, 150);
  pump();
  _uint_set_usage_reporter(record_usage);
  struct Row {
    const char* name;
    std::function<void()> input;
    std::vector<int> kinds;
  };
  const Row rows[] = {
      {"key press and repeat", [] { plat::inject_key('A', true); plat::inject_key('A', true); }, {10}},
      {"key release", [] { plat::inject_key('A', false); }, {11}},
      {"click", [] { plat::inject_button(VK_LBUTTON, true); }, {6}},
      {"drag", [] { plat::inject_mouse_move(160, 150); }, {7}},
      {"release", [] { plat::inject_button(VK_LBUTTON, false); }, {8}},
      {"wheel", [] { plat::inject_wheel(WHEEL_DELTA); }, {9}},
  };
  for (const Row& row : rows) {
    usage_kinds().clear();
    row.input();
    pump();
    EXPECT_EQ(usage_kinds(), row.kinds) << row.name;
  }
  _uint_set_usage_reporter(nullptr);
  (void)ws;
}

// ---- Hover -----------------------------------------------------------------------------

TEST_F(LoopTest, PointerCrossingsTellEachWindowHowItWasLeftAndEntered) {
  const Windows ws = dialog();
  struct Row {
    POINT to;
    std::vector<std::string> log;
  };
  // Screen points: the layout at 110,110; a at 120,120; b at 260,120.
  const Row rows[] = {
      {{115, 250}, {"dialog enter 2", "layout enter 1"}},
      {{150, 150}, {"layout leave 4", "a enter 1"}},
      {{115, 250}, {"a leave 1", "layout enter 4"}},
      {{150, 150}, {"layout leave 4", "a enter 1"}},
      {{300, 150}, {"a leave 8", "b enter 8"}},
  };
  for (const Row& row : rows) {
    plat::inject_mouse_move(row.to.x, row.to.y);
    pump();
    EXPECT_EQ(hover_log(ws), row.log) << row.to.x << "," << row.to.y;
  }
  // A popup menu takes the pointer: every window of the chain is left,
  // innermost first, and none entered.
  _uint_hover_reset(nullptr);
  EXPECT_EQ(hover_log(ws), (std::vector<std::string>{"b leave 1", "layout leave 2", "dialog leave 2"}));
  EXPECT_EQ(_uint_get_hover_window(), nullptr);
}

// The filter of an open gallery menu sees the thread's pointer and key
// messages with their screen points, and only those; what it stops never
// reaches a window.
struct Filtered {
  HWND window;
  UINT message;
  POINT at;
};
std::vector<Filtered>& filtered() {
  static std::vector<Filtered> list;
  return list;
}
int keep_all_but_x(HWND window, UINT message, WPARAM wparam, POINT at, DWORD /*time*/) {
  filtered().push_back({window, message, at});
  return message == WM_KEYDOWN && wparam == 'X' ? 0 : 1;
}

TEST_F(LoopTest, TheMouseFilterSeesPointerAndKeysAndMayStopThem) {
  const Windows ws = dialog();
  ASSERT_EQ(_uint_set_mouse_filter(keep_all_but_x), nullptr);
  filtered().clear();
  plat::inject_mouse_move(150, 150);
  plat::inject_key('Y', true);
  plat::inject_key('X', true);
  PostMessageW(ws.a, WM_USER, 0, 0);
  seen().window_msgs.clear();
  pump();
  auto reached = [](UINT message, WPARAM w) {
    for (const MSG& m : seen().window_msgs)
      if (m.message == message && (message != WM_KEYDOWN || m.wParam == w)) return true;
    return false;
  };
  EXPECT_TRUE(reached(WM_USER, 0));
  EXPECT_TRUE(reached(WM_KEYDOWN, 'Y'));
  EXPECT_FALSE(reached(WM_KEYDOWN, 'X'));
  std::vector<UINT> kinds;
  for (const Filtered& f : filtered()) {
    kinds.push_back(f.message);
    if (f.message == WM_MOUSEMOVE) {
      EXPECT_EQ(f.window, ws.a);
      EXPECT_EQ(f.at.x, 150);
      EXPECT_EQ(f.at.y, 150);
    }
  }
  EXPECT_EQ(kinds, (std::vector<UINT>{WM_MOUSEMOVE, WM_KEYDOWN, WM_CHAR, WM_KEYDOWN}));
  // Removed, it sees nothing more.
  EXPECT_EQ(_uint_set_mouse_filter(nullptr), keep_all_but_x);
  filtered().clear();
  plat::inject_key('X', false);
  plat::inject_key('Y', false);
  pump();
  EXPECT_TRUE(filtered().empty());
}

// A move is made up at the pointer for the window under it, with the
// buttons held now.
TEST_F(LoopTest, AMadeUpPointerMoveGoesToTheWindowUnderThePointer) {
  const Windows ws = dialog();
  plat::inject_mouse_move(280, 150);
  plat::inject_button(VK_LBUTTON, true);
  pump();
  ReleaseCapture();
  seen().window_msgs.clear();
  _uint_post_pointer_move();
  pump();
  std::vector<MSG> moves;
  for (const MSG& m : seen().window_msgs)
    if (m.message == WM_MOUSEMOVE) moves.push_back(m);
  ASSERT_EQ(moves.size(), 1U);
  EXPECT_EQ(moves[0].hwnd, ws.b);
  EXPECT_EQ(moves[0].lParam, MAKELPARAM(280 - 260, 150 - 120));
  EXPECT_EQ(moves[0].wParam & MK_LBUTTON, WPARAM{MK_LBUTTON});
  plat::inject_button(VK_LBUTTON, false);
  pump();
}

TEST_F(LoopTest, TheSameMouseMoveTwiceIsProcessedOnce) {
  const Windows ws = dialog();
  MSG move{ws.a, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5), 0, {125, 125}};
  MSG first = move;
  _uint_track_hover(&first);  // enters a
  MSG second = move;
  second.time = 99;  // the time does not count
  _uint_track_hover(&second);
  EXPECT_EQ(second.message, static_cast<UINT>(WM_NULL));
  MSG moved = move;
  moved.lParam = MAKELPARAM(6, 5);
  _uint_track_hover(&moved);
  EXPECT_EQ(moved.message, static_cast<UINT>(WM_MOUSEMOVE));
}

}  // namespace
