// Restacking the dialogs' real windows from the stacking list: one move
// brings a group to the front in the list's order, the owners and raise
// states come back, and the answer is the window the dialog belongs behind;
// activating behind another thread's window; hover help over a dialog
// embedded in another thread's window; enabling and disabling that
// spreads over the dialog windows; a press that activates a dialog.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comp_fixture.h"
#include "plat/nonclient.h"
#include "plat/event.h"
#include "plat/handle.h"
#include "plat/thread.h"
#include "plat/window.h"
#include "plat/wm_input.h"
#include "uicomponents/dialog.h"
#include "uicomponents/dialog_blocking.h"
#include "uicomponents/dialog_stacking.h"
#include "uicomponents/uint_dialog.h"
#include "uikernel/appl_modify.h"
#include "uikernel/arglist.h"
#include "uiplatform/help.h"

namespace dialog_restack_tests {

using comp_tests::CompTest;
using comp_tests::Mode;
using comp_tests::order_of;

constexpr int kAttachLeft = 59, kAttachRight = 60, kAttachTop = 61, kAttachBottom = 62, kAssociate = 159,
              kAutoRaise = 274, kDialogStyle = 16, kModeless = 1, kSystemFunction = 524, kDelayedSelect = 565;

class RestackTest : public CompTest {
 protected:
  ui_get_methods_fn dialog_provider() const override { return _ui_dialog_get_methods; }
  void SetUp() override {
    CompTest::SetUp();
    _ui_block_lists_reset();
    _ui_stack_reset();
  }
  void TearDown() override {
    _ui_block_lists_reset();
    _ui_stack_reset();
    CompTest::TearDown();
  }
  // A shown modeless dialog with one box in its grid.
  DBHandle shown(const char* name) {
    const DBHandle d = add(_ui_krn_get_desktop(), name, "Dialog");
    EXPECT_NE(d, DB_HANDLE_ERROR);
    set(d, kDialogStyle, kModeless);
    const DBHandle b = add(d, (std::string(name) + "_box").c_str(), "Slider");
    for (auto [id, v] : {std::pair{comp_tests::kInitWidth, 80}, {comp_tests::kInitHeight, 40},
                         {kAttachLeft, 1}, {kAttachRight, 1}, {kAttachTop, 1}, {kAttachBottom, 1}}) {
      set(b, id, v);
    }
    EXPECT_EQ(_ui_krn_grid_insert(b, nullptr, 0, 0, 1, 1, 1, 1), 0);
    comp_tests::stderr_of([&] {
      EXPECT_EQ(_ui_krn_realize_sub_tree(d, nullptr), 0);
      EXPECT_EQ(_ui_krn_manage_sub_tree(d), 0);
    });
    EXPECT_TRUE(IsWindowVisible(window(d)));
    return d;
  }
  static HWND window(DBHandle d) {
    const auto* parts = static_cast<HWND const*>(_ui_attr_retrieve_ptr(d, comp_tests::kClassParts));
    return parts != nullptr ? parts[0] : nullptr;
  }
  // Fills the stacking list, front first.
  static void list(const std::vector<DBHandle>& front_first) {
    _ui_stack_reset();
    for (size_t i = front_first.size(); i-- > 0;) _ui_stack_raise(front_first[i], 1, 0, nullptr);
  }
  // Puts the windows in this top-level order, front first (each window
  // raised alone comes to the front: fill the list afterwards).
  static void stack(const std::vector<HWND>& front_first) {
    for (size_t i = front_first.size(); i-- > 0;) {
      SetWindowPos(front_first[i], HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
    }
  }
};

TEST_P(RestackTest, TheListsOrderReachesTheWindowsInOneMove) {
  const DBHandle a = shown("a"), b = shown("b"), c = shown("c");
  const HWND wa = window(a), wb = window(b), wc = window(c);
  const HWND owners[3] = {GetWindow(wa, GW_OWNER), GetWindow(wb, GW_OWNER), GetWindow(wc, GW_OWNER)};
  ASSERT_NE(owners[0], nullptr) << "the hidden owner";
  struct Case {
    const char* name;
    std::vector<DBHandle> list;  // before the restack, front first
    DBHandle dialog;
    int moving, whole;
    std::vector<HWND> order;  // afterwards, front first
    HWND answer;
  };
  const Case cases[] = {
      // The whole list, the dialog in front: nothing before it.
      {"whole", {a, b, c}, a, 0, 1, {wa, wb, wc}, nullptr},
      // The dialog is raised in the list first, then the whole list moves.
      {"whole, raised", {c, a, b}, b, 0, 1, {wb, wc, wa}, nullptr},
      // Raising b alone keeps only b: nothing moves, no answer.
      {"alone", {a, b, c}, b, 0, 0, {wc, wb, wa}, nullptr},
      // The moving flag: the same.
      {"alone, moving", {c, b, a}, a, 1, 0, {wc, wb, wa}, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    stack({wc, wb, wa});
    list(k.list);
    EXPECT_EQ(_uint_dialog_restack(k.dialog, k.moving, k.whole), k.answer);
    EXPECT_EQ(order_of({wa, wb, wc}), k.order);
    const HWND after[3] = {GetWindow(wa, GW_OWNER), GetWindow(wb, GW_OWNER), GetWindow(wc, GW_OWNER)};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(after[i], owners[i]) << "the owners come back";
    for (HWND w : {wa, wb, wc}) EXPECT_EQ(_uint_dialog_raise_state(w), 0);
  }
}

TEST_P(RestackTest, AssociatesComeAlongHiddenAndTopmostWindowsStay) {
  const DBHandle a = shown("a"), b = shown("b"), c = shown("c");
  const HWND wa = window(a), wb = window(b), wc = window(c);
  // b travels with a: raising a brings b directly in front of it, and a
  // belongs behind b.
  stack({wc, wb, wa});
  list({c, b, a});
  set(b, kAssociate, static_cast<int>(a));
  EXPECT_EQ(_uint_dialog_restack(a, 0, 0), wb);
  EXPECT_EQ(order_of({wa, wb, wc}), (std::vector<HWND>{wb, wa, wc}));
  set(b, kAssociate, static_cast<int>(DB_HANDLE_ERROR));
  // A hidden window is left out of the move.
  stack({wc, wa, wb});
  list({b, a, c});
  ShowWindow(wb, SW_HIDE);
  EXPECT_EQ(_uint_dialog_restack(a, 0, 1), nullptr);
  EXPECT_EQ(order_of({wa, wc}), (std::vector<HWND>{wa, wc}));
  ShowWindow(wb, SW_SHOWNA);
  // A topmost window keeps its band and is not chained.
  SetWindowPos(wc, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  stack({wb, wa});
  list({a, b, c});
  EXPECT_EQ(_uint_dialog_restack(b, 0, 1), nullptr);
  EXPECT_EQ(order_of({wa, wb, wc}), (std::vector<HWND>{wc, wb, wa}));
  EXPECT_NE(GetWindowLongPtrW(wc, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // A dialog whose AutoRaise is off still moves as a free window.
  set(a, kAutoRaise, 0);
  SetWindowPos(wc, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  stack({wb, wa, wc});
  list({c, a, b});
  EXPECT_EQ(_uint_dialog_restack(b, 0, 1), nullptr);
  EXPECT_EQ(order_of({wa, wb, wc}), (std::vector<HWND>{wb, wc, wa}));
}

// What the other thread's window saw when it lost the activation.
std::atomic<HWND> g_active_seen{nullptr};
LRESULT foreign_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_ACTIVATE && LOWORD(wparam) == WA_INACTIVE) g_active_seen = GetActiveWindow();
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(w, message, wparam, lparam);
}

TEST_P(RestackTest, ActivatingBehindAnotherThreadsWindowJoinsItsInputForTheMoment) {
  const DBHandle a = shown("a"), b = shown("b");
  const HWND wa = window(a), wb = window(b);
  // b travels with a.
  list({b, a});
  set(b, kAssociate, static_cast<int>(a));
  WNDCLASSW wc{};
  wc.lpfnWndProc = foreign_proc;
  wc.lpszClassName = u"ForeignFront";
  RegisterClassW(&wc);
  // Another thread's window is in front and active; its thread pumps
  // messages until its window goes.
  std::atomic<HWND> foreign{nullptr};
  std::atomic<DWORD> foreign_thread{0};
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread other([&] {
    HWND f = CreateWindowExW(0, u"ForeignFront", u"front", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
    SetForegroundWindow(f);
    foreign_thread = GetCurrentThreadId();
    foreign = f;
    SetEvent(ready);
    MSG msg{};
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
  });
  ASSERT_EQ(WaitForSingleObject(ready, 60000), WAIT_OBJECT_0);
  ASSERT_EQ(GetForegroundWindow(), foreign.load());
  EXPECT_EQ(GetActiveWindow(), nullptr) << "another thread's active window";
  g_active_seen = nullptr;
  EXPECT_EQ(_ui_krn_do_operation(a, 2010), 0);
  EXPECT_EQ(GetForegroundWindow(), wa);
  EXPECT_EQ(g_active_seen.load(), wa) << "the input was joined while the activation moved";
  EXPECT_EQ(AttachThreadInput(foreign_thread, GetCurrentThreadId(), FALSE), FALSE) << "and parted again";
  // a's group came forward in front of the other thread's window.
  EXPECT_EQ(order_of({wa, wb, foreign.load()}), (std::vector<HWND>{wb, wa, foreign.load()}));
  PostMessageW(foreign, WM_CLOSE, 0, 0);
  other.join();
  CloseHandle(ready);
}

// The queued messages (the help timers') and actions.
void pump_help() {
  MSG msg{};
  comp_tests::stderr_of([&] {
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    while (_ui_process_queued_action() != 0) {
    }
  });
}

// With another program's window in front, hover help shows only for a
// dialog embedded in that program's window (its window a child of one of
// that thread's windows).
TEST_P(RestackTest, HelpShowsOverADialogEmbeddedInTheFrontProgramsWindow) {
  constexpr int kHelpTimer = 26, kHelpReset = 27, kHelpType = 28;
  _ui_set_windowless(0);  // the popup of the display type's row
  comp_tests::fonts_start();  // the popup measures its text
  ASSERT_EQ(_ui_help_init_popup(), 0);
  const DBHandle d = shown("embedded");
  const HWND w = window(d);
  ASSERT_NE(w, nullptr);
  for (auto [id, v] : {std::pair{kHelpType, 0}, {kHelpTimer, 1000}, {kHelpReset, 500}}) set(d, id, v);
  const DBHandle box = _ui_krn_find_in_device(d, "embedded_box");
  ASSERT_NE(box, DB_HANDLE_ERROR);
  _ui_help_set_text_override(u"Help of the box");
  HANDLE made = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  static HWND front;
  std::thread other([&] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"ProcTestFront";
    RegisterClassW(&wc);
    front = CreateWindowExW(0, u"ProcTestFront", u"", WS_OVERLAPPED | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                            nullptr, nullptr);
    SetForegroundWindow(front);
    SetEvent(made);
    WaitForSingleObject(done, INFINITE);
    DestroyWindow(front);
  });
  WaitForSingleObject(made, INFINITE);
  const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
  for (const bool embedded : {false, true}) {
    if (embedded) {
      SetWindowLongPtrW(w, GWL_STYLE, (style & ~static_cast<LONG_PTR>(WS_POPUP)) | WS_CHILD);
      SetParent(w, front);
    }
    ASSERT_EQ(GetForegroundWindow(), front) << embedded;
    _ui_help_event(box, UI_HELP_ENTER);
    _ui_help_event(box, UI_HELP_MOVE);
    plat::advance_clock(1000);
    pump_help();
    EXPECT_EQ(IsWindowVisible(_uint_help_window()) != FALSE, embedded) << embedded;
    EXPECT_EQ(_ui_help_is_shown() != 0, embedded) << embedded;
    _ui_help_event(box, UI_HELP_LEAVE);
    plat::advance_clock(1000);
    pump_help();
  }
  SetParent(w, nullptr);
  SetWindowLongPtrW(w, GWL_STYLE, style);
  SetEvent(done);
  other.join();
  CloseHandle(made);
  CloseHandle(done);
  _ui_help_set_text_override(nullptr);
  _ui_help_free_popup();
  comp_tests::fonts_stop();
}

TEST_P(RestackTest, AnApplicationWideDisableReachesEveryShownDialogWindow) {
  const DBHandle a = shown("a"), b = shown("b"), c = shown("c");
  const HWND wa = window(a), wb = window(b), wc = window(c);
  const auto user_input = [](DBHandle d, int value) {
    const intptr_t words[] = {30, value, 0};
    ui_arg_cursor args(words);
    EXPECT_EQ(_ui_krn_appl_vmodify(d, 1, &args), 0);
  };
  // c takes no input: its own window is disabled.
  user_input(c, 2);
  EXPECT_FALSE(IsWindowEnabled(wc));
  struct Step {
    HWND window;
    BOOL enable;
    bool a, b, c;  // enabled afterwards
  };
  const Step steps[] = {
      {wb, FALSE, false, false, false},
      {wa, TRUE, true, true, false},  // c stays disabled by its input
  };
  for (const Step& st : steps) {
    SCOPED_TRACE(st.enable);
    EnableWindow(st.window, st.enable);
    EXPECT_EQ(IsWindowEnabled(wa) != FALSE, st.a);
    EXPECT_EQ(IsWindowEnabled(wb) != FALSE, st.b);
    EXPECT_EQ(IsWindowEnabled(wc) != FALSE, st.c);
  }
  // Input allowed again, the application's enable holding: c is enabled.
  user_input(c, 0);
  EXPECT_TRUE(IsWindowEnabled(wc));
  // With the application's disable holding, allowing input does not enable.
  EnableWindow(wa, FALSE);
  user_input(c, 2);
  user_input(c, 0);
  EXPECT_FALSE(IsWindowEnabled(wc));
  EnableWindow(wa, TRUE);
  EXPECT_TRUE(IsWindowEnabled(wc));
}

TEST_P(RestackTest, ClickingABackgroundDialogActivatesItAndPassesOnlyAFirstClickTheComponentTakes) {
  const DBHandle a = shown("a");
  const HWND wa = window(a);
  struct Case {
    const char* name;
    int accept_first_mouse;
    bool on_button;  // else on the box
    int button_function;  // the button's SystemFunction
    int virtual_key;
    bool press_arrives;
    int delayed_select;  // the dialog's select waits for the press
  };
  const Case cases[] = {
      {"on the dialog itself", 0, false, 0, VK_LBUTTON, true, 1},
      {"a right press only activates", 0, false, 0, VK_RBUTTON, false, 0},
      {"a plain button", 0, true, 0, VK_LBUTTON, false, 0},
      {"a close button", 0, true, 4, VK_LBUTTON, true, 1},
      {"a minimize button, flagged maximised", 0, true, 5 | 0x20, VK_LBUTTON, true, 1},
      {"a button group", 0, true, 8, VK_LBUTTON, false, 0},
      {"accepting the first mouse", 1, true, 0, VK_LBUTTON, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh b each time: a press that reaches the button leaves the
    // toolkit focus in b. b holds a windowless box (its presses are the
    // dialog's own) and a button with a window of its own.
    const DBHandle b = add(_ui_krn_get_desktop(), "b", "Dialog");
    set(b, kDialogStyle, kModeless);
    set(b, 142, c.accept_first_mouse);
    const DBHandle box = add(b, "b_box", "Slider");
    const DBHandle button = add(b, "b_button", "PushButton");
    for (const DBHandle k : {box, button}) {
      for (auto [id, v] : {std::pair{comp_tests::kInitWidth, 80}, {comp_tests::kInitHeight, 40}, {kAttachLeft, 1},
                           {kAttachRight, 1}, {kAttachTop, 1}, {kAttachBottom, 1}}) {
        set(k, id, v);
      }
    }
    set(button, kSystemFunction, c.button_function);
    ASSERT_EQ(_ui_krn_grid_insert(box, nullptr, 0, 0, 1, 1, 1, 1), 0);
    ASSERT_EQ(_ui_krn_grid_insert(button, nullptr, 0, 1, 1, 1, 1, 1), 0);
    comp_tests::stderr_of([&] {
      ASSERT_EQ(_ui_krn_realize_sub_tree(b, nullptr), 0);
      ASSERT_EQ(_ui_krn_manage_sub_tree(b), 0);
    });
    const HWND wb = window(b);
    SetWindowPos(wb, nullptr, 400, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    POINT at{4, 4};
    ClientToScreen(wb, &at);
    if (c.on_button) {
      const HWND wbutton = GetWindow(wb, GW_CHILD);
      ASSERT_NE(wbutton, nullptr) << "the button's window";
      RECT r{};
      GetWindowRect(wbutton, &r);
      at = POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    } else {
      ASSERT_EQ(WindowFromPoint(at), wb);
    }
    SetActiveWindow(wa);
    ASSERT_EQ(GetActiveWindow(), wa);
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    plat::inject_mouse_move(at.x, at.y);
    plat::inject_button(c.virtual_key, true);
    plat::inject_button(c.virtual_key, false);
    // The press activates as the thread takes it.
    bool pressed = false;
    const UINT down = c.virtual_key == VK_LBUTTON ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      pressed = pressed || msg.message == down || msg.message == down + 2;  // or its double click
      DispatchMessageW(&msg);
    }
    EXPECT_EQ(GetActiveWindow(), wb);
    EXPECT_EQ(pressed, c.press_arrives);
    EXPECT_EQ(get(b, kDelayedSelect), c.delayed_select);
    ASSERT_EQ(_ui_krn_destroy_tree(b), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Windows, RestackTest, ::testing::Values(Mode{2, false}));

}  // namespace dialog_restack_tests
